#!/usr/bin/env bash
# The lines a change adds or edits must be laid out as .clang-format says; lines nobody
# touched stay as they are (reformatting whole files would bury every real change).
# "Changed" means: differing from the base commit in .format-base, in commits and in the
# working tree, with moved files followed. Prints each offending file with clang-format's
# complaint and fails if there is one; with --fix, formats those lines in place instead.
#
#   scripts/check-format.sh [--fix] [base]
set -euo pipefail
cd "$(dirname "$0")/.."

fix=false
if [ "${1:-}" = "--fix" ]; then
    fix=true
    shift
fi

base=${1:-$(cat .format-base)}
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "format check: the base $base is not in this clone; checking the last commit only"
    base=HEAD~1
fi

# "file --lines=a:b --lines=c:d ..." for every added or modified C++ file under src, tests and tools.
changed_ranges() {
    git diff -M -U0 --no-color --diff-filter=AMR "$base" -- \
        'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' |
    awk '
        /^\+\+\+ b\// { if (file != "" && ranges != "") print file ranges; file = substr($0, 7); ranges = ""; next }
        /^@@ / {
            split($3, added, ",")
            start = substr(added[1], 2) + 0
            count = (2 in added) ? added[2] + 0 : 1
            if (count > 0) ranges = ranges " --lines=" start ":" (start + count - 1)
        }
        END { if (file != "" && ranges != "") print file ranges }'
}

failures=0
while read -r file ranges; do
    [ -f "$file" ] || continue
    # shellcheck disable=SC2086 # the ranges are separate arguments
    if $fix; then
        clang-format -i --style=file $ranges "$file"
    elif ! complaint=$(clang-format --dry-run -Werror --style=file $ranges "$file" 2>&1); then
        echo "$complaint" | head -20
        failures=$((failures + 1))
    fi
done < <(changed_ranges)

if [ "$failures" -ne 0 ]; then
    echo "$failures files have changed lines that .clang-format lays out differently;"
    echo "scripts/check-format.sh --fix formats just those lines"
    exit 1
fi

$fix || echo "every changed line is formatted"

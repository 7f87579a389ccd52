#!/usr/bin/env bash
# Runs the whole test suite of a built tree, then the same tests in sanitizer builds of
# their own, picking them by their ctest labels (unit, editor, threads, formats, render,
# end-to-end, checks):
#   1. the release tree's ctest: every label, the layering check included;
#   2. the tests labelled "threads" under ThreadSanitizer (build-tsan/, which compiles only
#      the test files that hold them);
#      the sanitizer trees build only the test executables, so the tests that load the
#      built plug-ins (end-to-end) run in stage 1 alone;
#   3. the "unit", "editor" and "threads" tests under AddressSanitizer, UndefinedBehaviorSanitizer
#      and LeakSanitizer, in a clang tree (build-asan/) that also builds the fuzzers;
#   4. each libFuzzer target for a bounded time on its seed corpus (tests/fuzz/corpus/).
# Every stage runs even if an earlier one failed; any failure, sanitizer report or fuzzer
# crash makes the script fail at the end, after a summary of the stages and their times.
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
tsan_dir="$root/build-tsan"
asan_dir="$root/build-asan"

# Fuzzing time per target, in seconds.
state_fuzz_seconds=${WOBBLOR_STATE_FUZZ_SECONDS:-60}
other_fuzz_seconds=${WOBBLOR_OTHER_FUZZ_SECONDS:-40}

release_tests () {
    (cd "$build_dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

tsan_tests () {
    # -O1 with line tables: TSan's reports keep their lines and the tree builds in half the time.
    cmake -S "$root" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
          -DWOBBLOR_SANITIZE=thread -DWOBBLOR_THREADED_TESTS_ONLY=ON > /dev/null || return 1
    cmake --build "$tsan_dir" --target wobblor_unit_tests || return 1
    (cd "$tsan_dir" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest -L threads -LE end-to-end --output-on-failure -j "$jobs" --timeout 900)
}

asan_tests () {
    # Line tables are enough for the reports; -O1 keeps the fuzzers fast and the build short.
    cmake -S "$root" -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
          -DWOBBLOR_SANITIZE=address > /dev/null || return 1
    cmake --build "$asan_dir" --target wobblor_unit_tests wobblor_fuzzers || return 1
    (cd "$asan_dir" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_stack_use_after_return=1" \
        ctest -L "unit|editor|threads" -LE end-to-end --output-on-failure -j "$jobs" --timeout 900)
}

fuzz () {
    local name=$1 seconds=$2
    local work="$asan_dir/fuzz/$name" artifacts="$asan_dir/fuzz/artifacts-$name" log="$asan_dir/fuzz/$name.log"
    mkdir -p "$work" "$artifacts" || return 1
    # New inputs go to the work folder; the seeds in the repository stay as they are.
    # A crash, a sanitizer report, a leak or a failed check stops the run with an error
    # and leaves the input in the artifacts folder.
    if ! "$asan_dir/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
            -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$root/tests/fuzz/corpus/$name" 2> "$log"; then
        grep -v "^ALSA lib" "$log" | tail -n 60
        return 1
    fi
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)" "$log"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
summary=()
run_stage () {
    local title=$1
    shift
    local start=$SECONDS result=passed
    echo
    echo "==== $title"
    "$@" || result=FAILED
    local line
    line=$(printf '%-60s %-7s %5d s' "$title" "$result" $((SECONDS - start)))
    echo "==== $line"
    summary+=("$line")
    [ "$result" = passed ] || failed+=("$title")
}

run_stage "release tree: ctest" release_tests
run_stage "ThreadSanitizer: tests labelled threads (build-tsan)" tsan_tests
run_stage "ASan+UBSan+LSan: unit, editor and threads tests (build-asan)" asan_tests
run_stage "fuzz_state for ${state_fuzz_seconds} s" fuzz state "$state_fuzz_seconds"
run_stage "fuzz_midi for ${other_fuzz_seconds} s" fuzz midi "$other_fuzz_seconds"
run_stage "fuzz_automation for ${other_fuzz_seconds} s" fuzz automation "$other_fuzz_seconds"

echo
echo "==== summary (total $SECONDS s)"
printf '  %s\n' "${summary[@]}"
echo "stages: $(( ${#summary[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"

if [ ${#failed[@]} -ne 0 ]; then
    echo "==== failed: ${failed[*]}"
    exit 1
fi

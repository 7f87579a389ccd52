#!/usr/bin/env bash
# The layers of src/ include only downwards:
#
#   wavemodel  <-  engine  <-  editor  <-  plugin
#
# and inside the engine: base <- events <- core <- dsp <- voice <- midi (the note
# segmentation of the audio path in voice, the system's MIDI ports in midi).
# The wave model includes no JUCE header, and the engine none of JUCE's GUI modules
# (juce_gui_*, juce_graphics): it must run with no window system. Prints every include that
# breaks a rule and fails if there is one.
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/../src}" && pwd)

# The rank of a file's layer, left in $ranked; files may include from their own rank or
# below. (Helpers set variables rather than print: a subshell per include is slow.)
rank() {
    case "$1" in
        wavemodel/*)      ranked=1 ;;
        engine/base/*)    ranked=2 ;;
        engine/events/*)  ranked=3 ;;
        engine/core/*)    ranked=4 ;;
        engine/dsp/*)     ranked=5 ;;
        engine/voice/*)   ranked=6 ;;
        engine/midi/*)    ranked=7 ;;
        editor/*)         ranked=8 ;;
        plugin/*)         ranked=9 ;;
        *)                ranked=0 ;;
    esac
}

# Folds "dir/../" and "./" out of a path, left in $normalised.
normalise() {
    local out=() part parts
    IFS=/ read -ra parts <<< "$1"
    for part in "${parts[@]}"; do
        case "$part" in
            ''|.) ;;
            ..) [ ${#out[@]} -gt 0 ] && unset 'out[${#out[@]}-1]' ;;
            *) out+=("$part") ;;
        esac
    done
    local IFS=/
    normalised="/${out[*]}"
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">]'
violations=0
while IFS= read -r -d '' file; do
    rel=${file#"$src"/}
    rank "$rel"
    own=$ranked

    while IFS= read -r line; do
        [[ $line =~ $include_pattern ]] || continue
        target=${BASH_REMATCH[1]}

        if [[ $line =~ \<juce_ ]]; then
            if [ "$own" -eq 1 ]; then
                echo "$rel: the wave model includes JUCE: $target"
                violations=$((violations + 1))
            elif [ "$own" -ge 2 ] && [ "$own" -le 6 ] && [[ $target =~ ^juce_(gui_|graphics) ]]; then
                echo "$rel: the engine includes a JUCE GUI module: $target"
                violations=$((violations + 1))
            fi
            continue
        fi

        [[ $line =~ \" ]] || continue

        # Beside the including file first, as the compiler looks, then from src/.
        if [ -e "${file%/*}/$target" ]; then
            normalise "${file%/*}/$target"
        elif [ -e "$src/$target" ]; then
            normalise "$src/$target"
        else
            continue
        fi

        resolved=$normalised
        rank "${resolved#"$src"/}"
        theirs=$ranked

        if [ "$theirs" -gt "$own" ]; then
            echo "$rel: includes ${resolved#"$src"/}, a layer above its own"
            violations=$((violations + 1))
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$violations" -ne 0 ]; then
    echo "$violations includes break the layering"
    exit 1
fi

echo "every include runs downwards"

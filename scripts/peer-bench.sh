#!/usr/bin/env bash
# Times Wobblor2's LV2 build beside two other panners in one run of the plain lilv host:
# TAP AutoPanner (LADSPA, at 2 Hz and full depth) and Calf Pulsator (LV2), installing them
# first when they are missing. Three rounds; prints each plug-in's best time per block of
# the rounds, its ratio to TAP AutoPanner's, and the machine's load before and after.
# BEFORE=DIR (an older build's LV2 folder) times that build too, as "before".
#
#   scripts/peer-bench.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
bench=$build_dir/wobblor-lv2-bench
ours=$build_dir/Wobblor2_artefacts/Release/LV2
uri=https://quillmark.audio/plugins/wobblor2
tap=ladspa:/usr/lib/ladspa/tap_autopan.so:tap_autopan
calf=http://calf.sourceforge.net/plugins/Pulsator

missing=()
[ -e /usr/lib/ladspa/tap_autopan.so ] || missing+=(tap-plugins)
[ -d /usr/lib/lv2/calf.lv2 ] || missing+=(calf-plugins)

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The best of a plug-in's runs in one invocation, in ns per block.
best() {
    awk '/^  run [0-9]+:/ { ns = $(NF - 3); if (best == "" || ns < best) best = ns } END { print best }'
}

declare -A results
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

for round in 1 2 3; do
    runs=("ours:$ours")
    [ -n "${BEFORE:-}" ] && runs+=("before:$BEFORE")

    for entry in "${runs[@]}"; do
        name=${entry%%:*}
        dir=${entry#*:}
        ns=$(LV2_PATH=$dir "$bench" --seconds 3 --repeat 5 "$uri" 2>/dev/null | best)
        results[$name]="${results[$name]:-} $ns"
    done

    out=$(LV2_PATH=/usr/lib/lv2 "$bench" --seconds 3 --repeat 5 --control "Frequency [Hz]=2" \
              --control "Depth [%]=100" "$tap" "$calf" 2>/dev/null)
    results[tap]="${results[tap]:-} $(sed -n '/TAP AutoPanner/,/min /p' <<< "$out" | best)"
    results[calf]="${results[calf]:-} $(sed -n '/Calf Pulsator/,/min /p' <<< "$out" | best)"
    echo "round $round: Wobblor2 ${results[ours]##* } ns, TAP AutoPanner ${results[tap]##* } ns, Calf Pulsator ${results[calf]##* } ns"
done

minimum() { tr ' ' '\n' | grep -v '^$' | sort -n | head -1; }
tapBest=$(minimum <<< "${results[tap]}")

echo "best of three rounds, ns per 512-sample block at 48 kHz (ratio to TAP AutoPanner):"
for name in ours before tap calf; do
    [ -n "${results[$name]:-}" ] || continue
    b=$(minimum <<< "${results[$name]}")
    printf '  %-8s %8s  %s\n' "$name" "$b" "$(awk -v a="$b" -v t="$tapBest" 'BEGIN { printf "%.2f", a / t }')"
done

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Fingerprints of what the plug-in plays: every factory program under every speed type at
# two block sizes (512 and an odd 300), on the built-in test signal with two notes, 32-bit
# float output, one sha256 per render. Run it before and after a change that must not
# change the sound and compare the two lists (diff prints nothing when every render is
# byte-identical).
#
#   scripts/render-fingerprints.sh [BUILD_DIR] [vst|vst3|lv2] > before.txt
#   ... change, rebuild ...
#   scripts/render-fingerprints.sh [BUILD_DIR] [vst|vst3|lv2] > after.txt && diff before.txt after.txt
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}
format=${2:-vst}
tool=$build_dir/wobblor-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

speed_types=("Beat Synced" "Beat Retrig." "Beat 1-Shot" "Hertz Synced" "Hertz Retrig." "Hertz 1-Shot" "Pitch -> Rate")

for program in $(seq 0 15); do
    for speed_type in "${speed_types[@]}"; do
        for block in 512 300; do
            out=$work/render.wav
            "$tool" -q --format "$format" --float --bars 2 --sample-rate 48000 --block-size "$block" \
                --program "$program" --param "Speed Type=$speed_type" \
                --note 1.5:C4 --note 5:E4:64 -o "$out" > /dev/null
            printf '%s\t%s\t%s\t%s\n' "$program" "$speed_type" "$block" "$(sha256sum < "$out" | cut -c1-64)"
        done
    done
done

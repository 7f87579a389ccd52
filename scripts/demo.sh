#!/usr/bin/env bash
# The main job: render the built-in test signal (a stereo drum pattern) through contrasting
# factory programs of the installed plug-ins - each of the three formats once - with
# wobblor-render, into demo/: a WAV file and a plot of the pan position per program.
set -euo pipefail

build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
tool="$build_dir/wobblor-render"
out="$root/demo"

fail() {
    echo "demo: error: $*" >&2
    exit 1
}

[ -x "$tool" ] || fail "$tool was not built (run: make build)"

vst2="$HOME/.vst/Wobblor2.so"
vst3="$HOME/.vst3/Wobblor2.vst3"
lv2="$HOME/.lv2/Wobblor2.lv2"

for plugin in "$vst2" "$vst3" "$lv2"; do
    [ -e "$plugin" ] || fail "$plugin is not installed (run: make install)"
done

mkdir -p "$out"
rendered=()

# name, plug-in, then the setting
render() {
    local name=$1 plugin=$2
    shift 2
    echo
    echo "== $name"
    rm -f "$out/$name.wav" "$out/$name.png"
    "$tool" --plugin "$plugin" --bars 8 --bpm 120 -o "$out/$name.wav" --plot "$out/$name.png" "$@" \
        || fail "rendering $name failed"
    [ -s "$out/$name.wav" ] || fail "$out/$name.wav was not written"
    [ -s "$out/$name.png" ] || fail "$out/$name.png was not written"
    rendered+=("$name")
}

# Beat-synced: a slow sweep across two bars.
render left-to-right "$vst2" --program "Left to Right"
# Beat-synced: a rhythmic pattern every half note.
render ryhthm "$vst3" --program "Ryhthm"
# Hertz-synced: a cycle of about 7 s that runs fast, then slow.
render fast-to-slow "$lv2" --program "Fast to Slow"
# Retriggered by notes: one pass of the wave from each note, then it rests.
render swoosh-one-shot "$vst2" --program "Swoosh" --param "Speed Type=Beat 1-Shot" \
    --note 0:C4 --note 6:C4 --note 16:C4 --note 22:C4

echo
echo "Demo renders (WAV, 24-bit) and plots of the pan position:"
for name in "${rendered[@]}"; do
    echo "  $out/$name.wav"
    echo "  $out/$name.png"
done
echo
echo "Installed plug-ins:"
echo "  VST 2  $vst2"
echo "  VST3   $vst3"
echo "  LV2    $lv2"
echo
echo "More: $tool --help"

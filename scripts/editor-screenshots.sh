#!/usr/bin/env bash
# Opens the editor in real windows on a virtual display and saves what they show into
# docs/images (the pictures the README shows): the VST 2 build in our own test host, the
# way a DAW opens it; the LV2 build in jalv.gtk3; the Standalone. Each at 100 % and 200 %.
# Installs what it needs itself (Xvfb, JACK for jalv, ImageMagick, xdotool).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
out="$root/docs/images"
artefacts="$build_dir/Wobblor2_artefacts/Release"

need=(xvfb xauth jackd2 jalv imagemagick xdotool x11-utils)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
    sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$out"
work=$(mktemp -d)
display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1400x1400x24 > /dev/null 2>&1 &
xvfb=$!
jackd -d dummy -r 48000 -p 512 > /dev/null 2>&1 &
jack=$!
trap 'kill $xvfb $jack 2> /dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 2

# The user's size setting, kept apart from the real one.
settings () {
    export XDG_CONFIG_HOME="$work/config-$1"
    mkdir -p "$XDG_CONFIG_HOME/Quillmark"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="editorScale" val="%s"/>\n</PROPERTIES>\n' "$1" \
        > "$XDG_CONFIG_HOME/Quillmark/Wobblor2.settings"
}

# Waits for a window with this name, then saves it.
grab () {
    local name=$1 file=$2 id=""
    for _ in $(seq 50); do
        id=$(xdotool search --name "$name" 2> /dev/null | tail -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.2
    done
    [ -n "$id" ] || { echo "no window named $name" >&2; return 1; }
    sleep 3
    import -window "$id" "$file"
    echo "$file"
}

# VST 2 in our own host: 100 %, and 200 % as a HiDPI host asks for it. The input triggers
# ("Trigger" = Input, threshold -24 dB, hold 50 ms), so the trigger meter shows the test
# signal's drums.
settings 1
"$build_dir/wobblor-editorshot" "$artefacts/VST/Wobblor2.so" "$work/vst2-100.ppm" --seconds 3 --set 7=0.5 --set 13=0.6 --set 15=0.35
convert "$work/vst2-100.ppm" "$out/editor-vst2-100.png" && echo "$out/editor-vst2-100.png"
"$build_dir/wobblor-editorshot" "$artefacts/VST/Wobblor2.so" "$work/vst2-200.ppm" --seconds 3 --host-scale 2 --set 7=0.5 --set 13=0.6 --set 15=0.35
convert "$work/vst2-200.ppm" "$out/editor-vst2-200.png" && echo "$out/editor-vst2-200.png"

# LV2 in jalv.gtk3, and the Standalone, at the sizes a user picks in the editor.
for scale in 1 2; do
    settings "$scale"
    LV2_PATH="$artefacts/LV2" jalv.gtk3 https://quillmark.audio/plugins/wobblor2 > /dev/null 2>&1 &
    pid=$!
    grab Wobblor2 "$out/editor-lv2-${scale}00.png"
    kill $pid 2> /dev/null || true
    wait $pid 2> /dev/null || true

    "$artefacts/Standalone/Wobblor2" > /dev/null 2>&1 &
    pid=$!
    grab Wobblor2 "$out/editor-standalone-${scale}00.png"
    kill $pid 2> /dev/null || true
    wait $pid 2> /dev/null || true
done

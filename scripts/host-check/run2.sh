#!/usr/bin/env bash
# usage: ART=<plug-in artefact folder> [W=<work folder>] run2.sh TAG vst2|vst3|lv2 create|load|texts|presets
# env: RT_PRE RT_EDIT RT_PRESET_LABEL RT_WAIT RT_LEN RT_START RT_START2 RT_TIMEOUT (see rt2.lua)
# Runs Ardour 7's headless luasession under gdb (a crash leaves a backtrace in logs/TAG-MODE.txt).
# gdb's thread start/exit notices are off: they land in the middle of the value dump lines.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
: "${ART:?set ART to the folder holding VST/, VST3/ and LV2/}"
W=${W:-$HERE}
export HOME=$W/home
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.config/ardour7/export"
cp -n "$HERE/rt_tone.lua" "$HOME/.config/ardour7/scripts/" 2>/dev/null
cp -n "$HERE/w2float.preset" "$HOME/.config/ardour7/export/" 2>/dev/null   # 32-bit float WAV export
for f in rt2.lua lv2map.lua; do [ -f "$W/$f" ] || cp "$HERE/$f" "$W/"; done
TAG=$1 FMT=$2 MODE=$3
case $FMT in
  vst2) PTYPE=LXVST ID=1264211505 ;;
  vst3) PTYPE=VST3 ID=ABCDEF019182FAEB516D726B4B5A5631 ;;
  lv2)  PTYPE=LV2 ID=https://quillmark.audio/plugins/wobblor2 ;;
esac
# Ardour lists VST 2 and VST3 plug-ins only after its scanners have cached them; a plug-in
# that hangs while being scanned must not stall the run forever.
export LD_LIBRARY_PATH=/usr/lib/ardour7
case $FMT in
  vst2) timeout -k 10 "${RT_SCAN_TIMEOUT:-60}" /usr/lib/ardour7/ardour-vst-scanner -f "$ART/VST/Wobblor2.so" >/dev/null 2>&1 ;;
  vst3) timeout -k 10 "${RT_SCAN_TIMEOUT:-60}" /usr/lib/ardour7/ardour-vst3-scanner -f "$ART/VST3/Wobblor2.vst3" >/dev/null 2>&1 ;;
esac
[ "$MODE" != load ] && rm -rf "$W/sess-$TAG"
mkdir -p "$W/out" "$W/logs"
VST3DIR=; [ "$FMT" = vst3 ] && VST3DIR=$ART/VST3
env LXVST_PATH="$ART/VST" ${VST3DIR:+RT_VST3_DIR="$VST3DIR"} LV2_PATH="$ART/LV2:/usr/lib/lv2" LADSPA_PATH=/usr/lib/ladspa \
  RT_W=$W RT_MODE=$MODE RT_DIR="$W/sess-$TAG" RT_OUT="$W/out" RT_PTYPE=$PTYPE RT_ID="$ID" RT_TAG=$TAG \
  RT_PRESET_LABEL="${RT_PRESET_LABEL-Left to Right Shy}" \
  LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 \
  timeout -s INT -k 30 "${RT_TIMEOUT:-300}" nice -n 10 gdb -q -batch -ex "set print thread-events off" -ex "handle SIGPIPE nostop noprint" -ex "handle SIG32 nostop noprint" -ex "handle SIG33 nostop noprint" -ex run -ex "bt 40" -ex "thread apply all bt 30" --args /usr/lib/ardour7/luasession "$W/rt2.lua" > "$W/logs/$TAG-$MODE.txt" 2>&1
echo "rc=$?"

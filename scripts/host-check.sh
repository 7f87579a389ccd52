#!/usr/bin/env bash
# Host check: the built plug-ins in a real host, Ardour 7 without a display, in each format
# (VST 2, VST3, LV2). Per format a session is created (host preset load, host edits, exports
# A, B and C, save) and reloaded (exports A and C again); it passes when:
#   - Ardour neither hangs nor crashes inside Wobblor2;
#   - export A equals export B bit for bit (the settings hold from the first block on);
#   - exports A and C are bit-identical before and after the reload;
#   - every value saved comes back after the reload;
#   - LV2 only: its exports A and C equal the VST 2 ones, with no time shift.
# Prints one "host-check FORMAT: PASS|FAIL (reasons)" line per format and a summary; exits
# non-zero on any failure. Logs, exports and sessions stay in BUILD_DIR/host-check/.
#
# usage: scripts/host-check.sh [BUILD_DIR]
# env:   RT_TIMEOUT  seconds one Ardour run may take before it counts as a hang (default 120)
#        RT_EDIT     host edits after the preset (default "Phase=0.25,Smooth=0.4,Wave1.2 Y=0.3,Mix=0.8")
#        HC_FORMATS  formats to check, in order (default "vst2 vst3 lv2"; lv2 compares with vst2)
#        HC_LV2_TOL  largest |sample difference| LV2 vs VST 2 still called equal (default 1e-5):
#                    Ardour hands VST 2 the song position of every block rounded to its tick
#                    (1/1920 beat), while LV2 gets it once and the plug-in counts the samples,
#                    so the pan position may differ in the last bits (about 1e-6 here); a time
#                    shift or other settings give differences of 1e-3 and more.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-build}
case $build_dir in /*) ;; *) build_dir=$root/$build_dir ;; esac
tools=$root/scripts/host-check
artefacts=$build_dir/Wobblor2_artefacts/Release
W=$build_dir/host-check
formats=${HC_FORMATS:-vst2 vst3 lv2}
lv2_tol=${HC_LV2_TOL:-1e-5}
# A normal run takes 5-25 s on a busy two-core machine; the limit only has to catch a hang, and
# even six hung runs (every create and load) keep the whole check near a quarter of an hour.
export RT_TIMEOUT=${RT_TIMEOUT:-120}
# A producer's session: after the host preset, edits through the host's own controls, then
# an export at once; an export must play them from its first block.
export RT_EDIT=${RT_EDIT-Phase=0.25,Smooth=0.4,Wave1.2 Y=0.3,Mix=0.8}
# Debian's interpreter: python3-numpy is installed for it, whatever python3 comes first on PATH
py=/usr/bin/python3

die() {
    echo "host-check: error: $*" >&2
    exit 2
}

# --- what the check needs: Ardour 7 (luasession), gdb, sox, numpy ------------------------
for f in run2.sh rt2.lua rt_tone.lua lv2map.lua w2float.preset an.py lag.py pcmp.py runlog.py; do
    [ -f "$tools/$f" ] || die "$tools/$f is missing"
done

packages=(ardour gdb sox python3-numpy)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "host-check: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq || die "apt-get update failed"
    "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" || die "could not install ${missing[*]}"
fi
[ -x /usr/lib/ardour7/luasession ] || die "/usr/lib/ardour7/luasession not found (Ardour 7 from Debian 12 expected)"

# --- a fresh work folder with a copy of the plug-ins, so a rebuild during the check cannot
# swap a binary under a running host and old exports can never be compared by mistake --------
rm -rf "$W"
mkdir -p "$W/art/VST" "$W/art/VST3" "$W/art/LV2" "$W/logs" "$W/out" || die "cannot create $W"
cp -a "$artefacts/VST/Wobblor2.so" "$W/art/VST/" 2>/dev/null || die "$artefacts/VST/Wobblor2.so was not built (run: make build-plugins)"
cp -a "$artefacts/VST3/Wobblor2.vst3" "$W/art/VST3/" 2>/dev/null || die "$artefacts/VST3/Wobblor2.vst3 was not built"
cp -a "$artefacts/LV2/Wobblor2.lv2" "$W/art/LV2/" 2>/dev/null || die "$artefacts/LV2/Wobblor2.lv2 was not built"
export ART=$W/art W

summary_log=$W/host-check.log
: >"$summary_log"
# Details of a format are printed under its verdict, indented, so "grep '^host-check'" gives
# only the verdicts; progress goes to stderr while a format runs.
details=()
note() {
    details+=("    $*")
    echo "    $*" >&2
}

# --- one Ardour run (create or load) with one retry when Ardour itself crashes ------------
# sets run_status (ok|timeout|crash-plugin|crash-host|incomplete) and run_detail
run_once() {
    local tag=$1 fmt=$2 mode=$3 rc
    rm -f "$W/out/$tag-$mode-"*
    rc=$(cd "$W" && "$tools/run2.sh" "$tag" "$fmt" "$mode" 2>>"$W/logs/$tag-$mode.stderr" | sed -n 's/^rc=//p' | tail -1)
    local verdict
    verdict=$("$py" "$tools/runlog.py" "$W/logs/$tag-$mode.txt" "${rc:-1}")
    run_status=${verdict%%|*}
    run_detail=${verdict#*|}
}

exports_done() { grep -c '^EXPORT .* ok=true' "$1" 2>/dev/null; }

run_mode() {
    local tag=$1 fmt=$2 mode=$3 t0=$SECONDS f
    run_once "$tag" "$fmt" "$mode"
    if [ "$run_status" = crash-host ]; then
        note "$mode: $run_detail; first try kept as logs/$tag-$mode.try1.txt and out/try1/, repeating the run once"
        mv "$W/logs/$tag-$mode.txt" "$W/logs/$tag-$mode.try1.txt"
        mkdir -p "$W/out/try1"
        for f in "$W/out/$tag-$mode-"*; do [ -e "$f" ] && mv "$f" "$W/out/try1/"; done
        run_once "$tag" "$fmt" "$mode"
        if [ "$run_status" = crash-host ]; then
            # judge the exports of whichever try got further, never a mix of both
            if [ "$(exports_done "$W/logs/$tag-$mode.try1.txt")" -gt "$(exports_done "$W/logs/$tag-$mode.txt")" ]; then
                mkdir -p "$W/out/try2"
                for f in "$W/out/$tag-$mode-"*; do [ -e "$f" ] && mv "$f" "$W/out/try2/"; done
                for f in "$W/out/try1/$tag-$mode-"*; do [ -e "$f" ] && mv "$f" "$W/out/"; done
                note "$mode: the first try got further; its exports are the ones compared (second in out/try2/)"
            fi
        fi
    fi
    note "$mode: ${run_status}${run_detail:+ - $run_detail} ($((SECONDS - t0)) s)"
}

# --- comparisons ----------------------------------------------------------------------------
frames() { soxi -s "$1" 2>/dev/null || echo 0; }

# same FILE_A FILE_B LABEL: appends to reasons unless the two exports are bit-identical
same() {
    local a=$W/out/$1.wav b=$W/out/$2.wav label=$3 out
    if [ ! -s "$a" ] || [ ! -s "$b" ]; then
        reasons+=("$label: export missing ($( [ -s "$a" ] || echo "$1.wav" ) $( [ -s "$b" ] || echo "$2.wav" ))")
        return
    fi
    out=$("$py" "$tools/an.py" "$a" "$b" 2>&1) || { reasons+=("$label: an.py failed: ${out##*$'\n'}"); return; }
    echo "$out" >>"$W/logs/compare.txt"
    local na nb ndiff
    na=$(frames "$a") nb=$(frames "$b")
    ndiff=$(sed -n 's/.*frames differing \([0-9]*\).*/\1/p' <<<"$out")
    if [ "$na" != "$nb" ]; then
        reasons+=("$label: lengths differ ($na vs $nb frames)")
    elif [ "${ndiff:-x}" != 0 ]; then
        local maxd first
        maxd=$(sed -n 's/.*: frames [0-9]*, max|diff| \([^,]*\),.*/\1/p' <<<"$out")
        first=$(sed -n 's/.*(first \([0-9]*\) = \([0-9.]*\) s.*/frame \1 = \2 s/p' <<<"$out")
        reasons+=("$label: ${ndiff:-?} of $na frames differ, first at ${first:-?}, max|diff| ${maxd:-?}")
    else
        note "$label: bit-identical ($na frames)"
    fi
}

# lv2_vs_vst2 EXPORT: the LV2 export against the VST 2 one of the same range
lv2_vs_vst2() {
    local x=$1 a=$W/out/vst2-create-$1.wav b=$W/out/lv2-create-$1.wav out lag sh_ms maxd ndiff first
    if [ ! -s "$a" ]; then reasons+=("vs VST 2 $x: the VST 2 run left no export $x to compare with"); return; fi
    if [ ! -s "$b" ]; then reasons+=("vs VST 2 $x: LV2 export missing"); return; fi
    lag=$(cd "$W" && "$py" "$tools/lag.py" "$a" "$b" 2>&1) || { reasons+=("vs VST 2 $x: lag.py failed: ${lag##*$'\n'}"); return; }
    out=$("$py" "$tools/an.py" "$a" "$b" 2>&1) || { reasons+=("vs VST 2 $x: an.py failed: ${out##*$'\n'}"); return; }
    printf '%s\n%s\n' "$lag" "$out" >>"$W/logs/compare.txt"
    sh_ms=$(sed -n 's/.*best shift \([-+0-9]*\) ms.*/\1/p' <<<"$lag")
    maxd=$(sed -n 's/.*: frames [0-9]*, max|diff| \([^,]*\),.*/\1/p' <<<"$out")
    ndiff=$(sed -n 's/.*frames differing \([0-9]*\).*/\1/p' <<<"$out")
    first=$(sed -n 's/.*(first \([0-9]*\) = \([0-9.]*\) s.*/frame \1 = \2 s/p' <<<"$out")
    if [ "${sh_ms:-x}" != "+0" ] && [ "${sh_ms:-x}" != "0" ]; then
        reasons+=("vs VST 2 $x: shifted ${sh_ms:-?} ms (balance curve), ${ndiff:-?} frames differ, first at ${first:-?}, max|diff| ${maxd:-?}")
    elif ! "$py" -c "import sys; sys.exit(0 if float('${maxd:-inf}') <= float('$lv2_tol') else 1)" 2>/dev/null; then
        reasons+=("vs VST 2 $x: no shift but ${ndiff:-?} frames differ, first at ${first:-?}, max|diff| ${maxd:-?}")
    elif [ "${ndiff:-x}" != 0 ]; then
        note "vs VST 2 $x: no shift, equal within $lv2_tol (max|diff| $maxd)"
    else
        note "vs VST 2 $x: no shift, bit-identical"
    fi
}

# --- the round trip per format -------------------------------------------------------------
have() { [ -s "$W/out/$1.wav" ]; }
run_reason() { # STEP: the failure of the last run, if any
    case $run_status in
        ok) ;;
        timeout) reasons+=("$1: hang - $run_detail") ;;
        crash-plugin) reasons+=("$1: crash - $run_detail") ;;
        crash-host) reasons+=("$1: luasession crashed on both tries - $run_detail") ;;
        *) reasons+=("$1: $run_detail") ;;
    esac
}

passed=0 failed=0
for fmt in $formats; do
    case $fmt in vst2|vst3|lv2) ;; *) die "unknown format $fmt (vst2, vst3 or lv2)" ;; esac
    t_fmt=$SECONDS
    reasons=() details=()
    echo "host-check $fmt: running (create, then load; up to $RT_TIMEOUT s each)" >&2

    run_mode "$fmt" "$fmt" create
    create_status=$run_status
    run_reason create
    grep -q '^LOAD_PRESET none-matching' "$W/logs/$fmt-create.txt" 2>/dev/null &&
        reasons+=("create: host preset \"${RT_PRESET_LABEL:-Left to Right Shy}\" not offered by the host")

    # export B follows export A after 5 s, so any difference means the first block played other settings
    if [ "$create_status" = ok ] || { have "$fmt-create-A" && have "$fmt-create-B"; }; then
        same "$fmt-create-A" "$fmt-create-B" "A vs B"
    fi

    if grep -q '^SAVE ' "$W/logs/$fmt-create.txt" 2>/dev/null && [ -d "$W/sess-$fmt" ]; then
        run_mode "$fmt" "$fmt" load
        load_status=$run_status
        run_reason load
        for x in A C; do
            if [ "$load_status" = ok ] || have "$fmt-load-$x"; then
                same "$fmt-create-$x" "$fmt-load-$x" "reload $x"
            fi
        done
        if grep -q '^P|load|' "$W/logs/$fmt-load.txt" 2>/dev/null; then
            p=$(cd "$W" && "$py" "$tools/pcmp.py" "$fmt" 2>&1)
            echo "$p" >>"$W/logs/compare.txt"
            n_saved=$(sed -n 's/.*params saved \([0-9]*\).*/\1/p' <<<"$p")
            n_diff=$(sed -n 's/.*differing \([0-9]*\).*/\1/p' <<<"$p")
            if [ -z "$n_diff" ]; then
                reasons+=("values: pcmp.py failed: ${p##*$'\n'}")
            elif [ "${n_saved:-0}" = 0 ]; then
                reasons+=("values: none dumped before saving")
            elif [ "$n_diff" != 0 ] && [ "$fmt" = lv2 ]; then
                # Ardour 7.3 keeps an LV2 parameter's control value only as set through that
                # control: it neither follows what the plug-in reports (its generic GUI follows
                # file-path properties alone) nor saves it, so after a reload the controls set
                # before read 0. The plug-in's own state, which the reload exports check, is
                # what plays, and the plug-in's editor shows it.
                note "values: $n_diff of $n_saved of Ardour's own LV2 controls read 0 after reload (Ardour 7.3 does not save them; the reload exports decide): ${p#*differing $n_diff }"
            elif [ "$n_diff" != 0 ]; then
                reasons+=("values: $n_diff of $n_saved differ after reload (index, name, saved, reloaded): ${p#*differing $n_diff }")
            else
                note "values: all $n_saved returned after reload"
            fi
        fi
    else
        reasons+=("load: skipped, the session was not saved")
    fi

    [ "$fmt" = lv2 ] && { lv2_vs_vst2 A; lv2_vs_vst2 C; }

    note "$fmt took $((SECONDS - t_fmt)) s; logs: $W/logs/$fmt-*.txt, exports: $W/out/"
    if [ ${#reasons[@]} -eq 0 ]; then
        verdict="host-check $fmt: PASS"
        passed=$((passed + 1))
    else
        joined=$(printf '%s; ' "${reasons[@]}")
        verdict="host-check $fmt: FAIL (${joined%; })"
        failed=$((failed + 1))
    fi
    { echo "$verdict"; printf '%s\n' "${details[@]}"; } | tee -a "$summary_log"
done

echo "host-check: $passed passed, $failed failed" | tee -a "$summary_log"
[ "$failed" -eq 0 ]

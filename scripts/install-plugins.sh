#!/usr/bin/env bash
# Copies the built plug-ins into the current user's plug-in folders, where Linux hosts
# look for them: ~/.vst (VST 2), ~/.vst3 (VST3), ~/.lv2 (LV2).
set -euo pipefail

build_dir=${1:-build}
artefacts="$build_dir/Wobblor2_artefacts/Release"

install_item() {
    local source=$1 dest_dir=$2
    if [ ! -e "$source" ]; then
        echo "error: $source was not built" >&2
        exit 1
    fi
    mkdir -p "$dest_dir"
    rm -rf "${dest_dir:?}/$(basename "$source")"
    cp -R "$source" "$dest_dir/"
    echo "  $dest_dir/$(basename "$source")"
}

echo "Installing Wobblor2:"
# Earlier builds named the VST 2 file libWobblor2.so, which hosts showed as "libWobblor2".
rm -f "$HOME/.vst/libWobblor2.so"
install_item "$artefacts/VST/Wobblor2.so" "$HOME/.vst"
install_item "$artefacts/VST3/Wobblor2.vst3" "$HOME/.vst3"
install_item "$artefacts/LV2/Wobblor2.lv2" "$HOME/.lv2"
echo "  standalone: $artefacts/Standalone/Wobblor2"

#!/usr/bin/env bash
# The main job: load the installed VST 2 build the way a host does and run audio through it.
set -euo pipefail
build_dir=${1:-build}
"$build_dir/tests/host/wobblor-smoke" "$HOME/.vst/libWobblor2.so"

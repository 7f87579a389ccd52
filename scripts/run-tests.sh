#!/usr/bin/env bash
# Runs the whole test suite of a built tree, then the multi-threaded tests again in a
# ThreadSanitizer build of their own.
set -euo pipefail
build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)

(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)" --timeout 600)

tsan_dir="$root/build-tsan"
cmake -S "$root" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBLOR_SANITIZE=thread > /dev/null
cmake --build "$tsan_dir" --target wobblor_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "$tsan_dir/tests/wobblor_tests" --gtest_filter='ThreadStress.*:EventDispatcherGui.*:Linked.*'

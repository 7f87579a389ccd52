#!/usr/bin/env bash
# The vector kernels for the wider instruction sets are compiled with those sets enabled.
# A weak (inline, shared) function defined there could be the copy the linker keeps for
# every unit using the same function, and then run on a processor without those
# instructions. Fails if such a unit of the engine library defines any weak function.
#
#   scripts/check-simd-symbols.sh path/to/libwobblor_engine.a
set -euo pipefail

lib=${1:?usage: check-simd-symbols.sh LIBRARY}
units=(SimdKernelsAvx2.cpp.o SimdKernelsAvx512.cpp.o)
status=0
found=0

for unit in "${units[@]}"; do
    ar t "$lib" | grep -qx "$unit" || continue
    found=$((found + 1))

    # nm -A prints "library:unit:address type name"; weak code is W (or u, unique).
    weak=$(nm -A -C --defined-only "$lib" | grep -F ":$unit:" | awk '$2 == "W" || $2 == "u"' || true)

    if [ -n "$weak" ]; then
        echo "$unit defines weak functions:"
        echo "$weak"
        status=1
    fi
done

if [ "$found" -eq 0 ]; then
    echo "no wider kernel units in $lib (not an x86-64 build): nothing to check"
    exit 0
fi

[ "$status" -eq 0 ] && echo "$found wider kernel units, no weak functions"
exit "$status"

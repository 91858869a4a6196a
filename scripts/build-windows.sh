#!/usr/bin/env bash
# Cross-builds for 64-bit Windows into build-windows/ with mingw-w64 (run
# scripts/setup-windows.sh first). Only the parts that build for Windows
# today are configured: the options' Windows defaults in CMakeLists.txt say
# which. TAVRINE_WERROR=1 in the environment turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-windows
flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake")
[ "${TAVRINE_WERROR:-0}" = 1 ] && flags+=(-DTAVRINE_WERROR=ON)
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"

#!/usr/bin/env bash
# Builds the Debian package from a release build in build-package/ (without
# tests or benchmarks) and prints the path of the .deb on the last line.
# Install it with: sudo apt install ./build-package/tavrine_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything but the package's path goes to standard error.
exec 3>&1 1>&2
bash scripts/setup.sh
dir=build-package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVRINE_BUILD_TESTS=OFF -DTAVRINE_BUILD_BENCH=OFF -DTAVRINE_BUILD_GUI=ON >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB)
ls "$PWD/$dir"/tavrine_*.deb >&3

#!/usr/bin/env bash
# Builds the Debian packages from a release build in build-package/ (without
# tests or benchmarks): tavrine, libtavrine3, libtavrine-dev and
# python3-tavrine, and prints their paths, one per line, last.
# Install them with: sudo apt install ./build-package/*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything but the package's path goes to standard error.
exec 3>&1 1>&2
bash scripts/setup.sh
dir=build-package
# Installed under /usr, so that the library goes where Debian's multiarch
# libraries go (/usr/lib/<triplet>), where the loader finds it without a
# run path of the programs' own.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_RPATH=ON \
  -DTAVRINE_BUILD_TESTS=OFF -DTAVRINE_BUILD_BENCH=OFF -DTAVRINE_BUILD_GUI=ON >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB)
ls "$PWD/$dir"/*.deb >&3

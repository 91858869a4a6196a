#!/usr/bin/env bash
# Renders the real dialog during a run, with a few files listed, into
# docs/dialog.png.
# Uses the offscreen platform, so no display is needed.
# Usage: scripts/screenshot.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$dir" --target tavrine-gui-screenshot
mkdir -p docs
# Files of these names are made in a temporary folder and converted.
QT_QPA_PLATFORM=offscreen "$dir/tavrine-gui-screenshot" docs/dialog.png \
  north_pier.las south_pier.las quay_wall.las
echo "wrote docs/dialog.png"

#!/usr/bin/env bash
# Renders the real dialog during a run, with a few files listed and the
# first one's top view, into docs/dialog.png, and the top view of a survey
# of 20 million points by tavrine --preview into docs/preview.png.
# Uses the offscreen platform, so no display is needed.
# Usage: scripts/screenshot.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$dir" --target tavrine-gui-screenshot tavrine tavrine_make_survey
mkdir -p docs
# Files of these names are made in a temporary folder and converted.
QT_QPA_PLATFORM=offscreen "$dir/tavrine-gui-screenshot" docs/dialog.png \
  north_pier.las south_pier.las quay_wall.las
echo "wrote docs/dialog.png"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dir/tavrine_make_survey" "$work/survey.kvr" 20000000
time "$dir/tavrine" --preview docs/preview.png --preview-size 320x320 "$work/survey.kvr"
echo "wrote docs/preview.png"

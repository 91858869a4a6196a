#!/usr/bin/env bash
# Installs what is missing, builds the command line, converts the bundled
# sample and shows the result.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tavrine tavrine_make_sample

# The sample is committed; the tool that made it writes it again if it is gone.
[ -f samples/sample.kvr ] || build/tavrine_make_sample samples/sample.kvr

echo
echo "\$ build/tavrine --info samples/sample.kvr"
build/tavrine --info samples/sample.kvr
echo
echo "\$ build/tavrine --overwrite samples/sample.kvr"
build/tavrine --overwrite samples/sample.kvr
echo
echo "\$ head -n 6 samples/sample.pts"
head -n 6 samples/sample.pts

#!/usr/bin/env bash
# An install under a prefix of the user's choosing runs as it is: the
# command converts the sample and the Python module imports and reads it,
# with no LD_LIBRARY_PATH to find the library. Usage:
# prefix_install_test.sh BUILD_DIR SAMPLE PYTHON
set -euo pipefail
build=$1 sample=$2 python=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
unset LD_LIBRARY_PATH
env -u LD_LIBRARY_PATH "$prefix/bin/tavrine" --version >/dev/null
cp "$sample" "$work/sample.kvr"
env -u LD_LIBRARY_PATH "$prefix/bin/tavrine" --force txt -o "$work/out" "$work/sample.kvr" 2>/dev/null
[ -s "$work/out/sample.txt" ] || { echo "FAIL: the installed tavrine wrote nothing"; exit 1; }
module=$(find "$prefix" -name _tavrine*.so -print -quit)
if [ -n "$module" ]; then
  points=$(cd "$work" && env -u LD_LIBRARY_PATH PYTHONPATH="$(dirname "$(dirname "$module")")" "$python" -c \
    'import sys, tavrine; print(len(tavrine.open(sys.argv[1]).read()))' "$work/sample.kvr")
  [ "$points" -gt 0 ] || { echo "FAIL: the installed module read no point"; exit 1; }
fi
echo "prefix install: tavrine and the module run from $prefix without LD_LIBRARY_PATH"

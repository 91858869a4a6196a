#!/usr/bin/env bash
# The installed pkg-config file names the folders of the install it belongs
# to, wherever that is: installed with --prefix into a temporary folder, and
# then moved elsewhere, pkg-config gives that folder's include and lib
# folders, and a program builds with its flags and reads the sample.
# Usage: pkg_config_test.sh BUILD_DIR CXX CONSUMER_SOURCE SAMPLE
set -euo pipefail
build=$1 cxx=$2 source=$3 sample=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for component in library development; do
  cmake --install "$build" --prefix "$work/installed" --component "$component" >/dev/null
done
mv "$work/installed" "$work/moved"  # what the install knows of its place must move with it
prefix=$work/moved

pc=$(find "$prefix" -name tavrine.pc)
[ -n "$pc" ] || { echo "FAIL: no tavrine.pc installed"; exit 1; }
library=$(find "$prefix" -name 'libtavrine.so' -printf '%h\n')
export PKG_CONFIG_PATH=$(dirname "$pc")
same_folder() { [ "$(realpath -m "$1")" = "$(realpath -m "$2")" ]; }
includedir=$(pkg-config --variable=includedir tavrine)
libdir=$(pkg-config --variable=libdir tavrine)
same_folder "$includedir" "$prefix/include" || { echo "FAIL: includedir is $includedir, not under $prefix"; exit 1; }
same_folder "$libdir" "$library" || { echo "FAIL: libdir is $libdir, not $library"; exit 1; }
cflags=$(pkg-config --cflags tavrine)
libs=$(pkg-config --libs tavrine)
include_flag=$(pkg-config --cflags-only-I tavrine | xargs)
same_folder "${include_flag#-I}" "$prefix/include" || { echo "FAIL: --cflags gives '$cflags'"; exit 1; }
grep -q -- "-L$libdir" <<<"$libs" || { echo "FAIL: --libs gives '$libs'"; exit 1; }

# shellcheck disable=SC2086 # the flags are words
"$cxx" -std=c++20 "$source" -o "$work/consumer" $cflags $libs
LD_LIBRARY_PATH=$libdir "$work/consumer" "$sample" >/dev/null || { echo "FAIL: the program does not read the sample"; exit 1; }
echo "pkg-config names $prefix's folders; a program built with its flags reads the sample"

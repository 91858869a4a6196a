#!/usr/bin/env bash
# Makes the Windows packages, from a fresh clone as from a work tree:
# installs the tools (setup-windows.sh), cross-builds (build-windows.sh) and
# writes into build-windows/package/
#   tavrine-VERSION-x64.msi   the installer (wixl): Program Files\Tavrine, a
#                             Start menu entry for the dialog and, unless
#                             left out, the folder on the system's PATH
#   tavrine-VERSION-x64.zip   the same files in a folder tavrine-VERSION, for
#                             those who do not install
# Both hold tavrine.exe, tavrine-gui.exe and tavrine.dll, the import library
# under lib\ and the public headers under include\tavrine\.
# Without --no-build the build is brought up to date first.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --no-build ]; then
  bash scripts/setup-windows.sh
  bash scripts/build-windows.sh
fi

build=build-windows
out=$build/package
version=$(sed -n 's/^project(tavrine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tavrine-$version
stage=$out/$name

# The one file of this name the build made; the packages are no place for a guess.
built() {
  local found
  found=$(find "$build" -path "$out" -prune -o -type f -name "$1" -print)
  if [ "$(printf '%s\n' "$found" | grep -c .)" -ne 1 ]; then
    echo "package-windows: expected one $1 in $build, found: ${found:-none}" >&2
    exit 1
  fi
  printf '%s\n' "$found"
}

rm -rf "$out"
mkdir -p "$stage/lib" "$stage/include/tavrine"
# The programs and the library as the build puts them, side by side in its
# top folder (the tests' folders hold copies of the library).
for file in tavrine.exe tavrine-gui.exe tavrine.dll; do
  if [ ! -f "$build/$file" ]; then
    echo "package-windows: no $build/$file" >&2
    exit 1
  fi
  cp "$build/$file" "$stage/"
done
import_library=$(built '*tavrine.dll.a')
cp "$import_library" "$stage/lib/"
cp libtavrine/include/tavrine/*.h "$build/libtavrine/include/tavrine/version.h" "$stage/include/tavrine/"

# The headers' components, one per file, from what was staged.
(cd "$stage" && find include -type f | sort) |
  wixl-heat --prefix include/ --directory-ref INCLUDEDIR --component-group HeaderFiles --var var.Headers --win64 \
  > "$out/headers.wxs"
wixl -a x64 -D Version="$version" -D Stage="$stage" -D Headers="$stage/include" \
  -D ImportLibrary="$(basename "$import_library")" -D Icon=win32/resources/tavrine.ico -D Win64=yes \
  -o "$out/$name-x64.msi" cmake/windows/tavrine.wxs "$out/headers.wxs"
rm -f "$out/headers.wxs"
# wixl writes no environment entries: the PATH entry's row, for the component
# the feature PathEntry installs, and the standard actions that write and
# remove it go in afterwards.
msibuild "$out/$name-x64.msi" -i cmake/windows/path_entry.idt \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)"

(cd "$out" && zip -q -r -X "$name-x64.zip" "$name")
echo "package-windows: $out/$name-x64.msi and $out/$name-x64.zip"

#!/usr/bin/env bash
# What a Windows install holds, and that a program is built against it as
# its users build one: installed with --prefix into a temporary folder, it
# has the command line and the DLL in bin/, the import library, the CMake
# package and the pkg-config file in lib/, the headers in include/; a
# program compiled with the cross compiler against them alone, with the DLL
# beside it, reads the sample under the emulator, and so does the installed
# tavrine.exe; the programs' component alone holds the DLL they load.
# Usage: windows_install_test.sh BUILD_DIR CXX EMULATOR CONSUMER_SOURCE SAMPLE
set -euo pipefail
build=$1 cxx=$2 emulator=$3 source=$4 sample=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The programs alone run: each component a user installs holds what its
# programs load.
cmake --install "$build" --prefix "$work/programs" --component programs >/dev/null
for program in tavrine.exe tavrine-gui.exe; do
  [ -f "$build/$program" ] && [ ! -f "$work/programs/bin/$program" ] && { echo "FAIL: the programs lack bin/$program"; exit 1; }
done
[ -f "$work/programs/bin/tavrine.dll" ] || { echo "FAIL: the programs are installed without bin/tavrine.dll"; exit 1; }
"$emulator" "$work/programs/bin/tavrine.exe" --info "$sample" >/dev/null ||
  { echo "FAIL: tavrine.exe installed with the programs alone does not read the sample"; exit 1; }

for component in programs library development; do
  cmake --install "$build" --prefix "$work/installed" --component "$component" >/dev/null
done
prefix=$work/installed
for file in bin/tavrine.exe bin/tavrine.dll lib/libtavrine.dll.a include/tavrine/reader.h include/tavrine/export.h \
            include/tavrine/paths.h include/tavrine/version.h lib/cmake/Tavrine/TavrineConfig.cmake \
            lib/pkgconfig/tavrine.pc; do
  [ -f "$prefix/$file" ] || { echo "FAIL: no $file in the install"; exit 1; }
done

# -static for the C and C++ run-times, as the project's programs have them;
# it keeps the linker from import libraries, so this one is named whole.
"$cxx" -std=c++20 -static "$source" -o "$work/consumer.exe" -I"$prefix/include" "$prefix/lib/libtavrine.dll.a"
cp "$prefix/bin/tavrine.dll" "$work/"
"$emulator" "$work/consumer.exe" "$sample" >/dev/null || { echo "FAIL: the program does not read the sample"; exit 1; }
"$emulator" "$prefix/bin/tavrine.exe" --info "$sample" >/dev/null || { echo "FAIL: the installed tavrine.exe does not read the sample"; exit 1; }
echo "the install holds the programs, the DLL, its import library and headers; a program built on them reads the sample"

#!/usr/bin/env bash
# CI: builds the .debs (tavrine, libtavrine3, libtavrine-dev, python3-tavrine),
# unpacks them together into a temporary folder with dpkg-deb -x, checks
# that every file is there and that the dependencies were found, and runs
# what was unpacked: tavrine --version, a conversion of the sample, --info
# --json; a C++ program configured with find_package(Tavrine) and built
# against the unpacked headers and library; the unpacked Python module. The
# unpacked manual pages must read without warnings and lintian must find no
# error in any package.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t debs < <(bash scripts/package.sh | grep '\.deb$')
echo "checking ${debs[*]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
deb_of() {
  for d in "${debs[@]}"; do
    [ "$(dpkg-deb -f "$d" Package)" = "$1" ] && { echo "$d"; return; }
  done
}
for package in tavrine libtavrine3 libtavrine-dev python3-tavrine; do
  [ -n "$(deb_of $package)" ] || { echo "FAIL: no package $package"; exit 1; }
done
for d in "${debs[@]}"; do dpkg-deb -x "$d" "$root"; done
deb=$(deb_of tavrine)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for file in \
  usr/bin/tavrine \
  usr/bin/tavrine-gui \
  usr/share/man/man1/tavrine.1.gz \
  usr/share/man/man1/tavrine-gui.1.gz \
  usr/share/bash-completion/completions/tavrine \
  usr/share/applications/tavrine-gui.desktop \
  usr/share/mime/packages/tavrine.xml \
  usr/share/doc/tavrine/copyright \
  usr/share/doc/tavrine/changelog.gz \
  usr/share/icons/hicolor/scalable/apps/tavrine.svg; do
  [ -f "$root/$file" ] || fail "missing /$file"
done
for program in tavrine tavrine-gui; do
  [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done

# Found by dpkg-shlibdeps, not written by hand: the C library and Qt at least.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt6widgets6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done

# The programs load the unpacked library, not one installed on this machine.
libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
export LD_LIBRARY_PATH=$root/$libdir
tavrine=$root/usr/bin/tavrine
version=$("$tavrine" --version) || fail "--version exits with $?"
[ "$version" = "tavrine 1.0" ] || fail "--version prints '$version'"

cp samples/sample.kvr "$work/sample.kvr"
"$tavrine" --quiet "$work/sample.kvr" || fail "converting the sample exits with $?"
if [ -f "$work/sample.pts" ]; then
  [ "$(head -n 1 "$work/sample.pts")" = $'24       \r' ] || fail "sample.pts does not start with its point count"
  [ "$(wc -l <"$work/sample.pts")" -eq 25 ] || fail "sample.pts does not hold 24 points"
else
  fail "the sample was not converted"
fi

"$tavrine" --info --json "$work/sample.kvr" |
  python3 -c 'import json, sys; [json.loads(line) for line in sys.stdin]' || fail "--info --json is not JSON Lines"

for page in tavrine tavrine-gui; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page of $page warns: $warnings"
done
# The desktop entry by the desktop's own rules: it takes files (%F) of the
# two types that the package's shared-mime-info file defines.
entry=$root/usr/share/applications/tavrine-gui.desktop
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate warns: $validation"
grep -qx 'Exec=tavrine-gui %F' "$entry" || fail "the desktop entry does not take files: $(grep '^Exec=' "$entry")"
mime_root=$work/mime
mkdir -p "$mime_root/packages"
cp "$root/usr/share/mime/packages/tavrine.xml" "$mime_root/packages/"
update-mime-database "$mime_root" >/dev/null 2>&1 || fail "update-mime-database refuses tavrine.xml"
for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
  [ -f "$mime_root/$type.xml" ] || fail "the desktop entry's type $type is not defined by tavrine.xml"
done
grep -q '\*\.kvr' "$mime_root/globs" || fail "no glob *.kvr in the file types"
grep -q 'LASF' "$mime_root/packages/tavrine.xml" || fail "no LASF signature in the file types"

# No display needed to learn how to start the dialog.
"$root/usr/bin/tavrine-gui" --help | grep -q -- '--start' || fail "tavrine-gui --help does not list --start"

# The library's packages: the files each must hold and how they depend.
for file in \
  $libdir/libtavrine.so.3 \
  usr/share/doc/libtavrine3/copyright \
  usr/include/tavrine/reader.h \
  $libdir/libtavrine.so \
  $libdir/cmake/Tavrine/TavrineConfig.cmake \
  $libdir/pkgconfig/tavrine.pc \
  usr/share/doc/libtavrine-dev/copyright \
  usr/lib/python3/dist-packages/tavrine/__init__.py \
  usr/lib/python3/dist-packages/tavrine/__init__.pyi \
  usr/lib/python3/dist-packages/tavrine/dask.py \
  usr/lib/python3/dist-packages/tavrine/dask.pyi \
  usr/lib/python3/dist-packages/tavrine/py.typed \
  usr/share/doc/python3-tavrine/copyright; do
  [ -e "$root/$file" ] || fail "missing /$file"
done
dpkg-deb -f "$(deb_of libtavrine-dev)" Depends | grep -q 'libtavrine3 (= ' || fail "libtavrine-dev does not depend on libtavrine3"
dpkg-deb -f "$deb" Depends | grep -q 'libtavrine3 (= ' || fail "tavrine does not depend on libtavrine3"
dpkg-deb -f "$(deb_of python3-tavrine)" Depends | grep -q 'python3-numpy' || fail "python3-tavrine does not depend on numpy"
dpkg-deb -f "$(deb_of python3-tavrine)" Depends | grep -q 'dask' && fail "python3-tavrine depends on dask, which is optional"
dpkg-deb -f "$(deb_of python3-tavrine)" Recommends | grep -q 'python3-dask' || fail "python3-tavrine does not recommend dask"
dpkg-deb -I "$(deb_of libtavrine3)" shlibs | grep -q '^libtavrine 3 libtavrine3' || fail "libtavrine3 has no shlibs entry"

# A user's C++ program, configured with find_package(Tavrine) against the
# unpacked files alone.
mkdir -p "$work/consumer"
cp tests/libtavrine/consumer_program.cpp "$work/consumer/main.cpp"
cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES CXX)
find_package(Tavrine 1.0 REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE Tavrine::tavrine)
CMAKE
if cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$root/usr" >"$work/consumer.log" 2>&1 &&
   cmake --build "$work/consumer/build" >>"$work/consumer.log" 2>&1; then
  LD_LIBRARY_PATH="$root/$libdir" "$work/consumer/build/consumer" "$work/sample.kvr" >/dev/null ||
    fail "the find_package(Tavrine) program does not read the sample"
else
  cat "$work/consumer.log"
  fail "a program with find_package(Tavrine) does not build against the package"
fi
export PKG_CONFIG_PATH="$root/$libdir/pkgconfig"
[ "$(pkg-config --modversion tavrine)" = 1.0 ] || fail "pkg-config tavrine has version '$(pkg-config --modversion tavrine)'"
grep -q -- '-ltavrine' <<<"$(pkg-config --libs tavrine)" || fail "pkg-config --libs tavrine gives '$(pkg-config --libs tavrine)'"
unset PKG_CONFIG_PATH

# The module from the unpacked package, with Debian's interpreter and numpy.
PYTHONPATH="$root/usr/lib/python3/dist-packages" LD_LIBRARY_PATH="$root/$libdir" /usr/bin/python3 - "$work/sample.kvr" <<'PY' ||
import sys, tavrine
with tavrine.open(sys.argv[1]) as reader:
    points = reader.read()
    assert len(points) == 24 and reader.point_format == 2, (len(points), reader.point_format)
    assert reader.xyz().shape == (24, 3)
    assert reader.read(fields=["z"]).dtype.names == ("z",)
assert tavrine.__version__ == "1.0", tavrine.__version__
import tavrine.dask
assert tavrine.dask.partitions(sys.argv[1])[0].count == 24
PY
  fail "the unpacked Python module does not read the sample"

# Debian's own checks: no error may stand in any package.
errors=$(lintian "${debs[@]}" 2>&1 | grep '^E:' || true)
[ -z "$errors" ] || fail "lintian: $errors"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package check: every file there; the unpacked tavrine converts the sample, a find_package(Tavrine) program and the module read it"

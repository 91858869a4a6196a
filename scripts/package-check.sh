#!/usr/bin/env bash
# CI: builds the .deb, unpacks it into a temporary folder with dpkg-deb -x,
# checks that every file is there and that the dependencies were found, and
# runs the unpacked tavrine: --version, a conversion of the sample, --info
# --json; the unpacked manual pages must read without warnings and lintian
# must find no error.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(bash scripts/package.sh | tail -n 1)
echo "checking $deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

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
# No display needed to learn how to start the dialog.
"$root/usr/bin/tavrine-gui" --help | grep -q -- '--start' || fail "tavrine-gui --help does not list --start"

# Debian's own checks: no error may stand.
errors=$(lintian "$deb" 2>&1 | grep '^E:' || true)
[ -z "$errors" ] || fail "lintian: $errors"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package check: every file there, the unpacked tavrine converts the sample"

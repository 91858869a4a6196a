#!/usr/bin/env bash
# Each folder includes only from the folders below it, so that no link runs
# back up: what differs between the systems at the bottom, then the format's
# vocabulary, decoding, reading and writing, the conversion engine, the
# public library, and the faces on top, which see nothing of the project but
# the public headers and their own folder. Usage: layers_test.sh SOURCE_ROOT
set -uo pipefail
cd "$1" || exit 1
failures=0

# folder: the folders (include prefixes) its files may include from.
declare -A allowed=(
    [platform]="platform"
    [las]="las platform"
    [decode]="decode las platform"
    [lasread]="lasread decode las platform"
    [textwrite]="textwrite las platform"
    [crs]="crs las platform"
    [convert]="convert crs lasread textwrite decode las platform"
    [libtavrine/src]="tavrine convert crs lasread textwrite decode las platform"
    [libtavrine/include]="tavrine"
    [app/src]="tavrine"
    [app/include]="tavrine"
    [cli]="cli tavrine"
    [gui]="gui tavrine"
    [win32]="win32 tavrine"
    [python]="tavrine"
)

for folder in "${!allowed[@]}"; do
    [[ -d $folder ]] || continue
    while IFS=: read -r file _ include; do
        target=$(sed -E 's/^#include "([^"]*)".*/\1/' <<<"$include")
        # A header of the file's own folder, named without a folder.
        [[ $target != */* ]] && continue
        prefix=${target%%/*}
        ok=0
        for permitted in ${allowed[$folder]}; do
            [[ $prefix == "$permitted" ]] && ok=1
        done
        if ((!ok)); then
            echo "FAIL: $file includes $target, above or beside $folder"
            failures=$((failures + 1))
        fi
    done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$folder")
done

# What differs between the systems is platform/'s alone (and the Windows
# dialog's); only the public headers' export macro, which the compiler
# needs before any of our code runs, tests for a system above it.
while IFS= read -r hit; do
    echo "FAIL: $hit: a test for the system above platform/"
    failures=$((failures + 1))
done < <(grep -rnE --include='*.h' --include='*.cpp' '^\s*#\s*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__linux__|__APPLE__|_MSC_VER|__MINGW)' \
             las decode lasread textwrite convert libtavrine app cli gui python 2>/dev/null |
         grep -v '^libtavrine/include/tavrine/export.h:')

if ((failures)); then
    echo "$failures include(s) or system test(s) against the layers"
    exit 1
fi
echo "layers: every include points down"

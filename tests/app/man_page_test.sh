#!/usr/bin/env bash
# A manual page reads without a warning from man and groff, documents every
# option that the built program's help lists, and has the sections named.
# Usage: man_page_test.sh MANUAL_PAGE PROGRAM [SECTION...]
set -uo pipefail
page=$1
program=$2
shift 2
failures=0

# Several widths: a line that cannot be broken only shows at some of them.
for width in 80 60 120; do
    warnings=$(MANWIDTH=$width LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
        echo "FAIL: man warns at width $width:"
        echo "$warnings"
        failures=$((failures + 1))
    fi
done

for option in $("$program" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '-{1,2}[a-z-]+'); do
    # roff writes each hyphen of an option as \-.
    if ! grep -qF -- "${option//-/\\-}" "$page"; then
        echo "FAIL: $option of --help is not in the manual page"
        failures=$((failures + 1))
    fi
done

for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "$@"; do
    if ! grep -qx -- ".SH \"\\?$section\"\\?" "$page"; then
        echo "FAIL: no section $section"
        failures=$((failures + 1))
    fi
done

if ((failures)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "manual page: no warnings, every option documented"

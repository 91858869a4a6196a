#!/usr/bin/env bash
# The dialog's manual page reads without a warning from man and groff, and
# documents every option that the built program's help lists.
# Usage: man_page_test.sh MANUAL_PAGE TAVRINE_GUI
set -uo pipefail
page=$1
program=$2
failures=0

for width in 80 60 120; do
    warnings=$(MANWIDTH=$width LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
        echo "FAIL: man warns at width $width:"
        echo "$warnings"
        failures=$((failures + 1))
    fi
done

help=$("$program" --help) || { echo "FAIL: --help exits with $?"; exit 1; }
for option in $(grep -oE -- '--[a-z-]+' <<<"$help" | sort -u); do
    if ! grep -qF -- "${option//-/\\-}" "$page"; then
        echo "FAIL: $option of --help is not in the manual page"
        failures=$((failures + 1))
    fi
done

if ((failures)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "manual page: no warnings, every option documented"

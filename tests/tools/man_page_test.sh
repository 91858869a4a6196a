#!/usr/bin/env bash
# A manual page reads without a warning from man and groff, documents every
# option that the built program's help lists, and has the sections named.
# Usage: man_page_test.sh [--values] MANUAL_PAGE PROGRAM [SECTION...]
# With --values, PROGRAM lists the values of its options (--values OPTION),
# and the page must name each of them.
set -uo pipefail
check_values=0
if [[ ${1-} == --values ]]; then
    check_values=1
    shift
fi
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

# Every line fits a terminal of 80 columns.
long=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" 2>/dev/null | awk 'length > 80')
if [[ -n $long ]]; then
    echo "FAIL: lines wider than 80 columns at MANWIDTH=80:"
    echo "$long"
    failures=$((failures + 1))
fi

# Each form of the usage that --help gives (a line starting with the program's
# name, with the lines that continue it) has a synopsis in the page naming at
# least its options.
name=$(basename "$program")
synopses=$(awk '/^\.SH SYNOPSIS/ {on = 1; next} /^\.SH/ {on = 0} on' "$page" | sed 's/\\-/-/g' |
    awk '/^\.SY/ {n++} {print n "\t" $0}')
forms=$("$program" --help | awk -v name="$name" '
    /^Usage:/ {on = 1; sub(/^Usage:/, "")}
    on && /^ *$/ {on = 0}
    on {
        line = $0; sub(/^ +/, "", line)
        if (line ~ "^[^ ]*" name "( |$)") n++
        print n "\t" line
    }')
for form in $(cut -f1 <<<"$forms" | sort -u); do
    wanted=$(awk -F'\t' -v n="$form" '$1 == n {print $2}' <<<"$forms" | grep -oE -- '--[a-z-]+' | sort -u)
    found=0
    for synopsis in $(cut -f1 <<<"$synopses" | sort -u); do
        named=$(awk -F'\t' -v n="$synopsis" '$1 == n {print $2}' <<<"$synopses" | grep -oE -- '--[a-z-]+' | sort -u)
        if [[ -z $(comm -23 <(echo "$wanted") <(echo "$named")) ]]; then found=1; fi
    done
    if ((!found)); then
        echo "FAIL: no synopsis names all of:" $wanted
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

# Every value an option takes, as the program lists it, is named in the page.
rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" 2>/dev/null)
for option in precision force separator parse; do
    ((check_values)) || break
    values=$("$program" --values "$option")
    [[ -n $values ]] || { echo "FAIL: the program lists no value of --$option"; failures=$((failures + 1)); }
    for value in $values; do
        if ! grep -qwF -- "$value" <<<"$rendered"; then
            echo "FAIL: $value of --$option is not in the manual page"
            failures=$((failures + 1))
        fi
    done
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
echo "manual page: no warnings, every option and value documented"

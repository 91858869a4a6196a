#!/usr/bin/env bash
# The text as spreadsheet and script users take it: each recipe a user types
# (README, "for spreadsheets and scripts"), run through the shell's own tools
# and compared with what the same file says another way.
# Usage: text_recipes_test.sh TAVRINE MAKE_FIDELITY_FILES
set -euo pipefail
tavrine=$1
make_files=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_files" "$work" >/dev/null
cd "$work"

failures=0
check() {  # check NAME GOT WANT
    if [[ $2 != "$3" ]]; then
        echo "FAIL: $1"
        echo "  want: $(printf '%q' "$3")"
        echo "  got:  $(printf '%q' "$2")"
        failures=$((failures + 1))
    fi
}

for file in format6.las format8.las format6_raw.kvr; do
    # The classes, one per line, as the points store them.
    classes=$("$tavrine" --quiet --stdout --force txt --parse c --stored-values --line-end lf "$file")
    ground=$(grep -cx 2 <<<"$classes" || true)
    high=$(awk '$1 > 31' <<<"$classes" | wc -l)
    check "$file: ground and high classes to find" "$((ground > 0 && high > 0))" 1

    # The filter that matched nothing while every line ended in CR.
    got=$("$tavrine" --quiet --stdout --force txt --parse xyzc --separator , --line-end lf "$file" --stored-values |
          awk -F, '$4 == 2' | wc -l)
    check "$file: awk on the last column" "$got" "$ground"
    got=$("$tavrine" --quiet --stdout --force csv --parse xyzc --line-end lf "$file" | awk -F, 'NR > 1 && $4 > 31' | wc -l)
    check "$file: CSV classes beyond 31" "$got" "$high"
    crlf=$("$tavrine" --quiet --stdout --force txt --parse xyzc --separator , "$file" --stored-values |
           awk -F, '$4 == 2' | wc -l)
    check "$file: CR LF keeps the CR in the last column" "$crlf" 0

    # Columns by a separator of the user's choice, cut by name from the header.
    want=$("$tavrine" --quiet --stdout --force txt --parse z --line-end lf "$file")
    got=$("$tavrine" --quiet --stdout --force csv --parse xyzi --separator '|' --line-end lf "$file" |
          awk -F'|' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "z") c = i; next } { print $c }')
    check "$file: z by its name" "$got" "$want"

    # Standard input, through a pipe and redirected, and a named output.
    want=$("$tavrine" --quiet --stdout --force csv --line-end lf "$file")
    got=$(cat "$file" | "$tavrine" --quiet --stdout --force csv --line-end lf -)
    check "$file: through a pipe" "$got" "$want"
    got=$("$tavrine" --quiet --stdout --force csv --line-end lf - <"$file")
    check "$file: redirected" "$got" "$want"
    "$tavrine" --quiet --overwrite --force csv --line-end lf --output "table.csv" - <"$file"
    check "$file: named output" "$(cat table.csv)" "$want"
    check "$file: names line" "$(head -1 table.csv)" "$(head -1 <<<"$want")"
done

# A quiet run that goes well says nothing; one that does not says why.
check "quiet success" "$("$tavrine" --quiet --overwrite --force csv format6.las 2>&1)" ""
err=$("$tavrine" --quiet --force csv format6.las 2>&1 || true)
check "quiet skip" "${err%% - took*}" $'WARNING: file exists, enable overwrite.\n0 of 1 file converted, 1 skipped (existing output)'

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi

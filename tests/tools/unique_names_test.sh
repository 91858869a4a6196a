#!/usr/bin/env bash
# A source file's name says which file it is: below the faces no two share
# one, and no face's file takes a name from below, so that a name read in a
# message, a debugger or a search leads to one file. The faces are programs
# apart and may each have their main.cpp. Usage: unique_names_test.sh SOURCE_ROOT
set -uo pipefail
cd "$1" || exit 1
below=(platform las decode lasread textwrite convert libtavrine app)
faces=(cli gui win32 python)

# name<TAB>folder, for every source file of the product.
listing=$(for folder in "${below[@]}" "${faces[@]}"; do
    [[ -d $folder ]] || continue
    find "$folder" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.py' \) -printf '%f\t%h\n'
done | sort)

is_face() {
    local top=${1%%/*} face
    for face in "${faces[@]}"; do [[ $top == "$face" ]] && return 0; done
    return 1
}

failures=0
for name in $(cut -f1 <<<"$listing" | uniq -d); do
    folders=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' <<<"$listing")
    below_count=0
    while read -r folder; do is_face "$folder" || below_count=$((below_count + 1)); done <<<"$folders"
    if ((below_count > 0)); then
        echo "FAIL: $name in $(tr '\n' ' ' <<<"$folders")"
        failures=$((failures + 1))
    fi
done

if ((failures)); then
    echo "$failures file name(s) shared across folders"
    exit 1
fi
echo "names: each file name below the faces is unique"

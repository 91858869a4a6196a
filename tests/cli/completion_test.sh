#!/usr/bin/env bash
# Drives the bash completion as bash does on TAB, in a folder of sample
# files, and checks the words it offers; every option of the built binary's
# help must be among them.
# Usage: completion_test.sh COMPLETION_SCRIPT TAVRINE
set -uo pipefail
script=$(realpath "$1")
tavrine=$(realpath "$2")

# The completion asks the program it completes for (the command's first
# word) what its options take.
PATH=$(dirname "$tavrine"):$PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p "sub dir" out
touch a.las B.LAS c.Kvr d.txt e.pts "sub dir/f.las" "with space.kvr"

# shellcheck source=/dev/null
source "$script"

failures=0

# The words offered for the command line "$1" with the cursor at its end,
# split as bash splits it (COMP_WORDBREAKS), sorted, one per line.
offered() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    # Split on blanks not escaped, with "=" a word of its own, as bash does.
    COMP_WORDS=()
    local word= i c
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $c == '\' ]]; then
            word+=$c${line:i+1:1}
            ((i++))
        elif [[ $c == ' ' ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=
        elif [[ $c == = ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            COMP_WORDS+=(=)
            word=
        else
            word+=$c
        fi
    done
    # Right after "=", bash's current word is the "=" itself.
    [[ $line != *= ]] && COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tavrine tavrine "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort -u
}

expect() {
    local line=$1
    shift
    local want got
    want=$(printf '%s\n' "$@" | sort -u)
    got=$(offered "$line")
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line'"
        echo "  want: $(echo "$want" | tr '\n' ' ')"
        echo "  got:  $(echo "$got" | tr '\n' ' ')"
        failures=$((failures + 1))
    fi
}

expect 'tavrine --prec' --precision
expect 'tavrine --precision ' cm mm 0.1mm 0.01mm 0.001mm original
expect 'tavrine --precision 0.0' 0.01mm 0.001mm
expect 'tavrine --precision=m' mm
expect 'tavrine --force ' csv pts txt
expect 'tavrine --force=' csv pts txt
expect 'tavrine --separator ' comma tab dot period colon semicolon hyphen minus space
expect 'tavrine --separator s' semicolon space
expect 'tavrine --parse xyzi' xyzi xyziRGB
expect 'tavrine ' a.las B.LAS c.Kvr "sub dir" out "with space.kvr"
expect 'tavrine --quiet a' a.las
expect 'tavrine b' ''
expect 'tavrine B' B.LAS
expect 'tavrine sub\ dir/' "sub dir/f.las"
expect 'tavrine --output-dir ' "sub dir" out
expect 'tavrine -o o' out
expect 'tavrine --files-from d' d.txt
expect 'tavrine --files-from -' -
expect 'tavrine --threads 1' "$(seq 1 "$(getconf _NPROCESSORS_ONLN)" | grep '^1')"
expect 'tavrine --info --' --json
expect 'tavrine -- -' ''
expect 'tavrine --st' --stdout --stored-values
expect 'tavrine --line-end ' crlf lf
expect 'tavrine --output o' out
expect 'tavrine --files' --files-from
expect 'tavrine --return ' first last single
expect 'tavrine --area ' rect: tile: circle:
expect 'tavrine --drop-flag ' withheld synthetic key-point overlap
expect 'tavrine --drop-flag withheld,s' withheld,synthetic
expect 'tavrine --class ' ''
expect 'tavrine --ev' --every

# Every option the program itself lists.
all=$(offered 'tavrine -')
for option in $("$tavrine" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '-{1,2}[a-z-]+'); do
    if ! grep -qx -- "$option" <<<"$all"; then
        echo "FAIL: $option of --help is not completed"
        failures=$((failures + 1))
    fi
done

# Installed where bash-completion looks for it, it is loaded on the first TAB.
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
    mkdir -p data/bash-completion/completions
    cp "$script" data/bash-completion/completions/tavrine
    got=$(XDG_DATA_DIRS=$work/data bash -c '
        source /usr/share/bash-completion/bash_completion
        complete -r tavrine 2>/dev/null
        __load_completion tavrine && complete -p tavrine')
    if [[ $got != "complete -F _tavrine tavrine" ]]; then
        echo "FAIL: bash-completion does not load it from share/bash-completion/completions: '$got'"
        failures=$((failures + 1))
    fi
fi

if ((failures)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "completion: all cases pass"

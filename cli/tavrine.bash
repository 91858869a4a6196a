# bash completion for tavrine                               -*- shell-script -*-
# Options, their values, and .las/.kvr files (any letter case) for FILE.
# Needs nothing of the bash-completion package, so that it also works when
# sourced on its own.

_tavrine_files() {
    # The letter case of the extension varies with the scanner's software.
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$1")
                $(compgen -f -X '!*.[lL][aA][sS]' -- "$1")
                $(compgen -f -X '!*.[kK][vV][rR]' -- "$1"))
}

# The values an option takes, as the program itself lists them: the one it
# is asked to complete for, so that the words always match what it accepts.
_tavrine_values() {
    local program=${COMP_WORDS[0]}
    program=${program/#\~/$HOME}
    "$program" --values "$1" 2>/dev/null
}

# The word as typed, without its quoting: compgen matches names literally.
_tavrine_dequote() {
    local word=$1 plain= i
    case $word in
        \'*) plain=${word#\'} ;;
        \"*) plain=${word#\"} ;;
        *)
            for ((i = 0; i < ${#word}; i++)); do
                if [[ ${word:i:1} == \\ ]]; then
                    ((i++))
                fi
                plain+=${word:i:1}
            done ;;
    esac
    printf '%s' "$plain"
}

_tavrine() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--precision=mm" reaches us as three words: the option, "=" and the value.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    else
        [[ $prev == --*=* ]] && prev=${prev%%=*}
    fi
    cur=$(_tavrine_dequote "$cur")
    COMPREPLY=()

    case $prev in
        --precision | --force | --separator | --line-end)
            COMPREPLY=($(compgen -W "$(_tavrine_values "${prev#--}")" -- "$cur"))
            return ;;
        --return | --area)
            COMPREPLY=($(compgen -W "$(_tavrine_values "${prev#--}")" -- "$cur"))
            [[ $prev == --area ]] && compopt -o nospace 2>/dev/null
            return ;;
        --drop-flag)
            # A list: the names after the last comma typed.
            local done=
            [[ $cur == *,* ]] && done=${cur%,*},
            COMPREPLY=($(compgen -P "$done" -W "$(_tavrine_values drop-flag)" -- "${cur##*,}"))
            return ;;
        --class | --drop-class | --z-range | --time-range | --every | --to-crs | --from-crs)
            # Numbers: nothing to offer, and no file name either.
            return ;;
        --parse)
            # Any string of symbols goes; these are the usual ones.
            COMPREPLY=($(compgen -W "$(_tavrine_values parse)" -- "$cur"))
            return ;;
        --threads)
            COMPREPLY=($(compgen -W "$(seq 1 "$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)")" -- "$cur"))
            return ;;
        --output)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --output-dir | -o)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
        --preview)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[pP][nN][gG]' -- "$cur"))
            return ;;
        --preview-size)
            COMPREPLY=($(compgen -W "128x128 256x256 512x512 1024x1024" -- "$cur"))
            return ;;
        --files-from)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            [[ - == "$cur"* ]] && COMPREPLY+=(-)
            return ;;
    esac

    # After "--" every word is a FILE.
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            compopt -o filenames 2>/dev/null
            _tavrine_files "$cur"
            return
        fi
    done

    if [[ $cur == -* ]]; then
        local options='--parse --precision --force --overwrite --separator --line-end --stored-values
                       --output-dir -o --output --stdout
                       --recursive --files-from --null -0 --threads --quiet --info --json --help -h --version
                       --preview --preview-size --class --drop-class --return --drop-flag --area
                       --z-range --time-range --every --to-crs --from-crs --index'
        for ((i = 1; i < COMP_CWORD; i++)); do
            # --info converts nothing: only --json goes with it.
            [[ ${COMP_WORDS[i]} == --info ]] && options='--json'
            # --index converts nothing either.
            [[ ${COMP_WORDS[i]} == --index ]] && options='--recursive --files-from --null -0'
            # --preview converts nothing either: only its size and
            # --overwrite go with it.
            [[ ${COMP_WORDS[i]} == --preview ]] && options='--preview-size --overwrite'
        done
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    compopt -o filenames 2>/dev/null
    _tavrine_files "$cur"
}

complete -F _tavrine tavrine

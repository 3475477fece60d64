# bash completion for configctl: its commands and options, and the group and
# choice names of the settings file the command would use (with the --data
# directory typed earlier on the line, as configctl itself would take it).
#
# Names come from a settings file that others may write, so they are only
# ever text here: read NUL-separated from "configctl list --null", matched
# as strings byte for byte, offered quoted byte by byte, never handed to
# compgen -W or to an unquoted expansion, which would run, split or glob
# them. Words typed on the line are unquoted the same way, by hand. The
# user's shell options are the user's: _configctl sets those its words rely
# on for its own run only.

# Reads the names of "configctl [--data DIR] list --null" for the line being
# completed into _configctl_groups, and the choices of group $1 (if given)
# into _configctl_choices. The names come NUL-separated and are read byte for
# byte (the caller has LC_ALL=C), so no byte of a name can end it early.
_configctl_names()
{
    local record in_group=
    local -a data=()
    _configctl_groups=()
    _configctl_choices=()
    [[ -n $_configctl_data ]] && data=(--data "$_configctl_data")
    while IFS= read -r -d '' record; do
        if [[ $record == G* ]]; then
            _configctl_groups+=("${record:1}")
            in_group=
            [[ $# -gt 0 && ${record:1} == "$1" ]] && in_group=1
        elif [[ -n $in_group ]]; then
            _configctl_choices+=("${record:1}")
        fi
    done < <("$_configctl_program" "${data[@]}" list --null 2>/dev/null)
    return 0
}

# Splits the line up to the cursor into _configctl_words as the shell would
# split it: at blanks outside quotes and not after a backslash. The words
# keep their quotes; the last is the one being completed (empty after a
# blank). Of that word readline replaces only the end: what follows a quote
# left open (its character in _configctl_open, '$' for $'...'), or else
# what follows the last character of COMP_WORDBREAKS neither quoted nor
# escaped. Where that end begins is _configctl_start.
_configctl_split()
{
    local line=${COMP_LINE:0:COMP_POINT} word= quote= c i opened=0
    _configctl_words=()
    _configctl_start=0
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $quote ]]; then
            word+=$c
            if [[ $c == \\ && $quote != "'" ]]; then
                word+=${line:i+1:1}
                ((i++))
            elif [[ $c == "${quote/\$/\'}" ]]; then
                quote=
            fi
        elif [[ $c == [[:blank:]] ]]; then
            [[ -n $word ]] && _configctl_words+=("$word")
            word=
            _configctl_start=0
        else
            word+=$c
            if [[ $c == [\"\'] ]]; then
                quote=$c
                opened=${#word}
            elif [[ $c == \$ && ${line:i+1:1} == "'" ]]; then
                word+="'"
                ((i++))
                quote=$c
                opened=${#word}
            elif [[ $c == \\ ]]; then
                word+=${line:i+1:1}
                ((i++))
            elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then
                _configctl_start=${#word}
            fi
        fi
    done
    _configctl_words+=("$word")
    _configctl_open=$quote
    if [[ -n $quote ]]; then
        _configctl_start=$opened
    fi
    return 0
}

# Sets _configctl_char to the character that the escape at the start of $1
# stands for between $'...', and _configctl_length to the escape's length.
_configctl_escape()
{
    local code='^\\([0-7]{1,3}|x[0-9A-Fa-f]{1,2}|u[0-9A-Fa-f]{1,4}|U[0-9A-Fa-f]{1,8}|[abeEfnrtv])'
    local sequence=${1:0:2}
    if [[ $1 =~ $code ]]; then
        sequence=${BASH_REMATCH[0]}
        printf -v _configctl_char %b "$sequence"
    elif [[ $sequence == \\[\\\'\"?] ]]; then
        _configctl_char=${sequence:1}
    else
        _configctl_char=$sequence
    fi
    _configctl_length=${#sequence}
}

# Sets _configctl_word to word $1 as the shell would pass it on, with its
# quotes and backslashes taken away; nothing in it is expanded.
_configctl_unquote()
{
    local word=$1 quote= c i _configctl_char _configctl_length
    _configctl_word=
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == \$ ]]; then
            if [[ $c == "'" ]]; then
                quote=
            elif [[ $c == \\ ]]; then
                _configctl_escape "${word:i}"
                _configctl_word+=$_configctl_char
                ((i += _configctl_length - 1))
            else
                _configctl_word+=$c
            fi
        elif [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote= || _configctl_word+=$c
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=
            elif [[ $c == \\ && ${word:i+1:1} == [\$\`\"\\] ]]; then
                _configctl_word+=${word:i+1:1}
                ((i++))
            else
                _configctl_word+=$c
            fi
        elif [[ $c == [\"\'] ]]; then
            quote=$c
        elif [[ $c == \$ && ${word:i+1:1} == "'" ]]; then
            quote=$c
            ((i++))
        elif [[ $c == \\ ]]; then
            _configctl_word+=${word:i+1:1}
            ((i++))
        else
            _configctl_word+=$c
        fi
    done
}

# As _configctl_unquote, and a leading unquoted ~ or ~USER (up to the first
# '/') becomes that home directory, as the shell would make it of a path.
_configctl_path()
{
    local word=$1 home=
    if [[ $word =~ ^~([A-Za-z0-9._-]*)(/.*)?$ ]]; then
        if [[ -z ${BASH_REMATCH[1]} ]]; then
            home=$HOME
        else
            home=$(getent passwd -- "${BASH_REMATCH[1]}" 2>/dev/null | cut -d: -f6)
        fi
        if [[ -n $home ]]; then
            _configctl_unquote "${BASH_REMATCH[2]}"
            _configctl_word=$home$_configctl_word
            return
        fi
    fi
    _configctl_unquote "$word"
}

# Sets _configctl_char to byte $1 quoted for the shell outside quotes: as
# itself where nothing in it is special, else after a backslash, a control
# byte as $'\NNN'. With $2 "last", a backquote, ';', '|', '&', '{' or '(' is
# written as $'\NNN' too: bash takes a word that ends in one of them, quoted
# or not, for the end of a command, and would not complete the word after
# it. With $2 "other", a special byte goes between single quotes: two
# candidates quoted the same way would share the start of their quoting.
_configctl_quote_byte()
{
    if [[ $1 == [[:alnum:]_./:@%+=-] || $1 != [[:print:][:cntrl:]] ]]; then
        _configctl_char=$1
    elif [[ $2 == other ]]; then
        [[ $1 == "'" ]] && _configctl_char=\"\'\" || _configctl_char="'$1'"
    elif [[ $1 == [[:cntrl:]] || ($2 == last && $1 == [\`\;\|\&\{\(]) ]]; then
        printf -v _configctl_char "\$'\\\\%03o'" "'$1"
    else
        _configctl_char=\\$1
    fi
    return 0
}

# Sets _configctl_word to text $1 quoted so that the shell reads it back as
# the same text, byte by byte; its byte at offset $2 (if given) is put
# between single quotes. Inside a quote left open (_configctl_open) it is
# quoted as that quote needs it; between $'...' control bytes are written as
# octal escapes.
_configctl_quote()
{
    local text=$1 c i code _configctl_char
    _configctl_word=
    case $_configctl_open in
        \')
            _configctl_word=${text//\'/\'\\\'\'} ;;
        \")
            text=${text//\\/\\\\}
            text=${text//\"/\\\"}
            text=${text//\$/\\\$}
            text=${text//\`/\\\`}
            # history expansion would take a '!' even between double quotes
            _configctl_word=${text//!/\"\\!\"} ;;
        \$)
            for ((i = 0; i < ${#text}; i++)); do
                c=${text:i:1}
                if [[ $c == [\\\'] ]]; then
                    _configctl_word+=\\$c
                elif [[ $c == [[:cntrl:]] ]]; then
                    printf -v code '\\%03o' "'$c"
                    _configctl_word+=$code
                else
                    _configctl_word+=$c
                fi
            done
            return 0 ;;
        *)
            for ((i = 0; i < ${#text}; i++)); do
                c=${text:i:1}
                if [[ $i == "${2-}" ]]; then
                    _configctl_quote_byte "$c" other
                elif ((i == ${#text} - 1)); then
                    _configctl_quote_byte "$c" last
                else
                    _configctl_quote_byte "$c" ""
                fi
                _configctl_word+=$_configctl_char
            done
            return 0 ;;
    esac
    # readline takes a quote that begins the text for the one left open
    # before it and drops one of the two: give it one to drop.
    if [[ $_configctl_word == "$_configctl_open"* ]]; then
        _configctl_word=$_configctl_open$_configctl_word
    fi
    return 0
}

# Adds to _configctl_texts those of the words $2... that begin with $1, the
# word being completed unquoted, without the beginning of the word that
# readline keeps (_configctl_kept). A name that begins with '-' gets "-- "
# in front while no "--" ends the options, so that configctl takes it for a
# name.
_configctl_add()
{
    local cur=$1 word
    shift
    for word; do
        [[ -n $word && $word == "$cur"* ]] || continue
        _configctl_texts+=("${word:${#_configctl_kept}}")
        if [[ $word == -* && -z $_configctl_kept && -z $_configctl_options_ended && -n $_configctl_naming ]]; then
            _configctl_dashes+=(1)
        else
            _configctl_dashes+=("")
        fi
    done
    return 0
}

# The bytes that all of _configctl_texts begin with, as a length in
# _configctl_common; and whether each text goes on behind them with a byte
# quoted with the same first character (_configctl_alike), in which case
# readline would insert that part of a quoting.
_configctl_common_start()
{
    local text first=${_configctl_texts[0]} n c leader=
    _configctl_common=${#first}
    for text in "${_configctl_texts[@]}"; do
        for ((n = 0; n < _configctl_common && n < ${#text}; n++)); do
            [[ ${text:n:1} == "${first:n:1}" ]] || break
        done
        _configctl_common=$n
    done
    _configctl_alike=1
    for text in "${_configctl_texts[@]}"; do
        c=${text:_configctl_common:1}
        if [[ -z $c || $c == [[:alnum:]_./:@%+=-] || $c != [[:print:][:cntrl:]] ]]; then
            _configctl_alike=
        else
            [[ $c == [[:cntrl:]] ]] && c=\$ || c=\\
            [[ -z $leader || $leader == "$c" ]] || _configctl_alike=
            leader=$c
        fi
    done
    return 0
}

# Fills COMPREPLY with _configctl_texts, each quoted so that the shell reads
# it back as the same text. Where readline would insert the start of a
# quoting common to all, the first text's byte there is quoted otherwise.
_configctl_reply()
{
    local i at= _configctl_common _configctl_alike
    COMPREPLY=()
    ((${#_configctl_texts[@]} > 0)) || return 0
    _configctl_common_start
    if [[ ${#_configctl_texts[@]} -gt 1 && -n $_configctl_alike && -z $_configctl_open ]]; then
        at=$_configctl_common
    fi
    for ((i = 0; i < ${#_configctl_texts[@]}; i++)); do
        _configctl_quote "${_configctl_texts[i]}" "$at"
        at=
        [[ -n ${_configctl_dashes[i]} ]] && _configctl_word="-- $_configctl_word"
        COMPREPLY+=("$_configctl_word")
    done
    return 0
}

# Offers the names (files or directories, by compgen's option $1) that
# begin with $2; readline quotes them as it quotes file names.
_configctl_files()
{
    compopt -o filenames 2>/dev/null
    local name
    while IFS= read -r name; do
        COMPREPLY+=("$name")
    done < <(compgen "$1" -- "$2")
    return 0
}

# Reads the line: the program, its --data directory, the command and its
# arguments, and the word being completed.
_configctl_read_line()
{
    local i n
    _configctl_split
    n=${#_configctl_words[@]}
    _configctl_path "${_configctl_words[0]}"
    _configctl_program=$_configctl_word
    _configctl_unquote "${_configctl_words[n - 1]}"
    _configctl_cur=$_configctl_word
    _configctl_raw=${_configctl_words[n - 1]}
    _configctl_prev=
    ((n > 1)) && _configctl_prev=${_configctl_words[n - 2]}
    _configctl_unquote "${_configctl_raw:0:_configctl_start}"
    _configctl_kept=$_configctl_word
    for ((i = 1; i < n - 1; i++)); do
        _configctl_unquote "${_configctl_words[i]}"
        if [[ -n $_configctl_command ]]; then
            if [[ -n $_configctl_options_ended || $_configctl_word != -* ]]; then
                _configctl_args+=("$_configctl_word")
            elif [[ $_configctl_word == -- ]]; then
                _configctl_options_ended=1
            fi
        elif [[ $_configctl_word == --data ]]; then
            if ((i + 1 < n - 1)); then
                _configctl_path "${_configctl_words[i + 1]}"
                _configctl_data=$_configctl_word
            fi
            ((i++))
        elif [[ $_configctl_word == --file || $_configctl_word == --wait ]]; then
            ((i++))
        elif [[ $_configctl_word != -* ]]; then
            _configctl_command=$_configctl_word
        fi
    done
    return 0
}

# The candidates of set's arguments.
_configctl_set()
{
    local cur=$_configctl_cur
    local -a args=("${_configctl_args[@]}")
    _configctl_naming=1
    if [[ $cur == *=* ]]; then
        local choice
        local -a pairs=()
        _configctl_names "${cur%%=*}"
        for choice in "${_configctl_choices[@]}"; do
            pairs+=("${cur%%=*}=$choice")
        done
        _configctl_add "$cur" "${pairs[@]}"
    elif ((${#args[@]} == 0)) || [[ ${args[0]} == *=* ]]; then
        _configctl_names
        _configctl_add "$cur" "${_configctl_groups[@]}"
    elif ((${#args[@]} == 1)); then
        _configctl_names "${args[0]}"
        _configctl_add "$cur" "${_configctl_choices[@]}"
    fi
    [[ -n $_configctl_options_ended || $cur == *=* ]] && return 0
    _configctl_naming=
    _configctl_add "$cur" --dry-run
}

# The candidates of the command's arguments.
_configctl_arguments()
{
    local cur=$_configctl_cur ended=$_configctl_options_ended
    case $_configctl_command in
        list) [[ -n $ended ]] || _configctl_add "$cur" --json ;;
        export) [[ -n $ended ]] || _configctl_add "$cur" --json ;;
        get)
            if ((${#_configctl_args[@]} == 0)); then
                _configctl_names
                _configctl_naming=1
                _configctl_add "$cur" "${_configctl_groups[@]}"
                _configctl_naming=
            fi
            [[ -n $ended ]] || _configctl_add "$cur" --json ;;
        reset)
            _configctl_names
            _configctl_naming=1
            _configctl_add "$cur" "${_configctl_groups[@]}"
            _configctl_naming=
            [[ -n $ended ]] || _configctl_add "$cur" --dry-run ;;
        watch)
            _configctl_names
            _configctl_naming=1
            _configctl_add "$cur" "${_configctl_groups[@]}"
            _configctl_naming=
            [[ -n $ended ]] || _configctl_add "$cur" --json ;;
        import)
            _configctl_add "$cur" - --dry-run
            _configctl_reply
            _configctl_path "$_configctl_raw"
            _configctl_files -f "$_configctl_word"
            return 0 ;;
        set) _configctl_set ;;
    esac
    _configctl_reply
}

_configctl_complete()
{
    local _configctl_word _configctl_program _configctl_data= _configctl_start _configctl_open _configctl_kept
    local _configctl_cur _configctl_raw _configctl_prev _configctl_command= _configctl_options_ended=
    local _configctl_naming=
    local -a _configctl_words _configctl_args=() _configctl_texts=() _configctl_dashes=()
    local -a _configctl_groups=() _configctl_choices=()
    _configctl_read_line
    COMPREPLY=()
    if [[ -n $_configctl_command ]]; then
        _configctl_arguments
        return 0
    fi
    case $_configctl_prev in
        --data) _configctl_path "$_configctl_raw"; _configctl_files -d "$_configctl_word"; return 0 ;;
        --file) _configctl_path "$_configctl_raw"; _configctl_files -f "$_configctl_word"; return 0 ;;
        --wait) return 0 ;;
    esac
    _configctl_add "$_configctl_cur" list get export set import reset check watch \
        --data --file --wait --verbose --help --version
    _configctl_reply
}

# The entry point. The user's shell options stay the user's: those that
# would end the shell at a failed test (errexit, nounset, pipefail) or make
# a match ignore case are off while it runs, the bytes of names are read as
# bytes (LC_ALL=C) and words are split as this script expects (IFS).
_configctl()
{
    local - _configctl_nocasematch=
    set +o errexit +o errtrace +o nounset +o pipefail
    if shopt -q nocasematch; then
        _configctl_nocasematch=1
        shopt -u nocasematch
    fi
    local LC_ALL=C IFS=$' \t\n'
    _configctl_complete
    [[ -n $_configctl_nocasematch ]] && shopt -s nocasematch
    return 0
}

complete -F _configctl configctl

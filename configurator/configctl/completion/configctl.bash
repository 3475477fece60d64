# bash completion for configctl: its commands and options, and the group and
# choice names of the settings file the command would use (with the --data
# directory typed earlier on the line, as configctl itself would take it).
#
# Names come from a settings file that others may write, so they are only
# ever text here: matched as strings, offered quoted with printf %q, never
# handed to compgen -W or to an unquoted expansion, which would run, split or
# glob them. Words typed on the line are unquoted the same way, by hand.

# The lines of "configctl [--data DIR] list" for the line being completed.
_configctl_list()
{
    local -a data=()
    [[ -n $_configctl_data ]] && data=(--data "$_configctl_data")
    "$_configctl_program" "${data[@]}" list 2>/dev/null
}

# The group names, one a line.
_configctl_groups()
{
    local line
    _configctl_list | while IFS= read -r line; do
        [[ $line == " "* ]] || printf '%s\n' "$line"
    done
}

# The choice names of group $1, one a line, each after $2.
_configctl_choices()
{
    local line in_group=
    _configctl_list | while IFS= read -r line; do
        if [[ $line != " "* ]]; then
            [[ $line == "$1" ]] && in_group=1 || in_group=
        elif [[ -n $in_group ]]; then
            line=${line:4}
            printf '%s%s\n' "$2" "${line%% *}"
        fi
    done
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
    [[ -n $quote ]] && _configctl_start=$opened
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

# Sets _configctl_word to text $1 quoted so that the shell reads it back as
# the same text: with printf %q, or for the inside of a quote left open
# (_configctl_open) as that quote needs it; between $'...' control bytes are
# written as octal escapes.
_configctl_quote()
{
    local text=$1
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
            local c i code
            _configctl_word=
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
            return ;;
        *)
            printf -v _configctl_word %q "$text"
            return ;;
    esac
    # readline takes a quote that begins the text for the one left open
    # before it and drops one of the two: give it one to drop.
    [[ $_configctl_word == "$_configctl_open"* ]] && _configctl_word=$_configctl_open$_configctl_word
}

# Offers those of the words on standard input (one a line) that begin with
# $1, the word being completed unquoted; each is quoted so that the shell
# reads it back as the same text, and given without the beginning of the
# word that readline keeps (_configctl_kept: the word up to _configctl_start,
# unquoted).
_configctl_offer()
{
    local word
    while IFS= read -r word; do
        [[ $word == "$1"* ]] || continue
        _configctl_quote "${word:${#_configctl_kept}}"
        COMPREPLY+=("$_configctl_word")
    done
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
}

_configctl()
{
    local _configctl_word _configctl_program _configctl_data= _configctl_start _configctl_open _configctl_kept
    local -a _configctl_words args=()
    _configctl_split
    local n=${#_configctl_words[@]} command= i
    _configctl_path "${_configctl_words[0]}"
    _configctl_program=$_configctl_word
    _configctl_unquote "${_configctl_words[n - 1]}"
    local cur=$_configctl_word raw=${_configctl_words[n - 1]} prev=${_configctl_words[n - 2]}
    _configctl_unquote "${raw:0:_configctl_start}"
    _configctl_kept=$_configctl_word
    for ((i = 1; i < n - 1; i++)); do
        _configctl_unquote "${_configctl_words[i]}"
        if [[ -n $command ]]; then
            [[ $_configctl_word == -* ]] || args+=("$_configctl_word")
        elif [[ $_configctl_word == --data ]]; then
            ((i + 1 < n - 1)) && _configctl_path "${_configctl_words[i + 1]}" && _configctl_data=$_configctl_word
            ((i++))
        elif [[ $_configctl_word == --file || $_configctl_word == --wait ]]; then
            ((i++))
        elif [[ $_configctl_word != -* ]]; then
            command=$_configctl_word
        fi
    done
    COMPREPLY=()
    if [[ -z $command ]]; then
        case $prev in
            --data) _configctl_path "$raw"; _configctl_files -d "$_configctl_word"; return ;;
            --file) _configctl_path "$raw"; _configctl_files -f "$_configctl_word"; return ;;
            --wait) return ;;
        esac
        _configctl_offer "$cur" < <(printf '%s\n' list get export set import reset check \
            --data --file --wait --verbose --help --version)
        return
    fi
    case $command in
        list | export) _configctl_offer "$cur" <<<--json ;;
        get)
            ((${#args[@]} == 0)) && _configctl_offer "$cur" < <(_configctl_groups)
            _configctl_offer "$cur" <<<--json ;;
        reset) _configctl_offer "$cur" < <(_configctl_groups; echo --dry-run) ;;
        import)
            _configctl_path "$raw"
            _configctl_files -f "$_configctl_word"
            _configctl_offer "$cur" < <(printf '%s\n' - --dry-run) ;;
        set)
            if [[ $cur == *=* ]]; then
                _configctl_offer "$cur" < <(_configctl_choices "${cur%%=*}" "${cur%%=*}=")
            elif ((${#args[@]} == 0)) || [[ ${args[0]} == *=* ]]; then
                _configctl_offer "$cur" < <(_configctl_groups; echo --dry-run)
            elif ((${#args[@]} == 1)); then
                _configctl_offer "$cur" < <(_configctl_choices "${args[0]}"; echo --dry-run)
            else
                _configctl_offer "$cur" <<<--dry-run
            fi ;;
    esac
}

complete -F _configctl configctl

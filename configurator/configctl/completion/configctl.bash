# bash completion for configctl: its commands and options, and the group and
# choice names of the settings file the command would use (with the --data
# directory typed earlier on the line, as configctl itself would take it).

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
    _configctl_list | while IFS= read -r line; do
        [[ $line == " "* ]] || printf '%s\n' "$line"
    done
}

# The choice names of group $1, one a line.
_configctl_choices()
{
    local line in_group=
    _configctl_list | while IFS= read -r line; do
        if [[ $line != " "* ]]; then
            [[ $line == "$1" ]] && in_group=1 || in_group=
        elif [[ -n $in_group ]]; then
            line=${line:4}
            printf '%s\n' "${line%% *}"
        fi
    done
}

_configctl()
{
    # The words up to the cursor, split at blanks only: GROUP=CHOICE stays one word.
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -ra words <<<"$line"
    [[ -z $line || $line == *[[:blank:]] ]] && words+=("")
    local cur=${words[-1]} prev=${words[-2]} command= i word
    local -a args=()
    _configctl_program=${words[0]} _configctl_data=
    for ((i = 1; i < ${#words[@]} - 1; i++)); do
        word=${words[i]}
        if [[ -n $command ]]; then
            [[ $word == -* ]] || args+=("$word")
            continue
        fi
        case $word in
            --data) _configctl_data=${words[i + 1]}; ((i++)) ;;
            --file | --wait) ((i++)) ;;
            -*) ;;
            *) command=$word ;;
        esac
    done
    COMPREPLY=()
    if [[ -z $command ]]; then
        case $prev in
            --data) COMPREPLY=($(compgen -d -- "$cur")); return ;;
            --file) COMPREPLY=($(compgen -f -- "$cur")); return ;;
            --wait) return ;;
        esac
        COMPREPLY=($(compgen -W "list get export set import reset check
            --data --file --wait --verbose --help --version" -- "$cur"))
        return
    fi
    local candidates=
    case $command in
        list | export) candidates=--json ;;
        get) ((${#args[@]} == 0)) && candidates="$(_configctl_groups) --json" || candidates=--json ;;
        reset) candidates="$(_configctl_groups) --dry-run" ;;
        import)
            COMPREPLY=($(compgen -f -- "$cur") $(compgen -W "- --dry-run" -- "$cur"))
            return ;;
        set)
            if [[ $cur == *=* ]]; then
                local group=${cur%%=*} prefix=
                # bash takes the word apart at '=' unless told otherwise.
                [[ $COMP_WORDBREAKS == *=* ]] || prefix=$group=
                COMPREPLY=($(compgen -P "$prefix" -W "$(_configctl_choices "$group")" -- "${cur#*=}"))
                return
            fi
            if ((${#args[@]} == 0)) || [[ ${args[0]} == *=* ]]; then
                candidates="$(_configctl_groups) --dry-run"
            elif ((${#args[@]} == 1)); then
                candidates="$(_configctl_choices "${args[0]}") --dry-run"
            else
                candidates=--dry-run
            fi ;;
    esac
    COMPREPLY=($(compgen -W "$candidates" -- "$cur"))
}

complete -F _configctl configctl

# fish completion for configctl: its commands and options, and the group and
# choice names of the settings file the command would use (with the --data
# directory typed earlier on the line, as configctl itself would take it).
#
# Names come from a settings file that others may write, so they are only
# ever text here: they are read NUL-separated from "configctl list --null",
# fish escapes what it inserts, and the word being completed is unescaped
# with string unescape, which expands nothing. fish cannot insert a name
# that holds a control character as itself (a tab would split it into
# candidate and description; ESC or BEL can abort fish 3.6), so such names
# are left out of what it offers.

# A path as the shell would take it: a leading ~ or ~USER (up to the first
# '/') made that home directory; nothing else in it is expanded.
function __configctl_path -a word
    if string match -qr '^~[A-Za-z0-9._-]*(/|$)' -- $word
        set -l user (string replace -r '^~([^/]*).*' '$1' -- $word)
        set -l home $HOME
        test -n "$user"; and set home (getent passwd -- $user 2>/dev/null | string split -f6 :)
        if test -n "$home"
            echo $home(string replace -r '^~[^/]*' '' -- $word)
            return
        end
    end
    echo $word
end

# The words before the cursor; then the command word and its arguments, and
# whether a "--" has ended the options.
function __configctl_parse
    set -l words (commandline -opc)
    set -g __configctl_program (__configctl_path $words[1])
    set -g __configctl_data
    set -g __configctl_command
    set -g __configctl_args
    set -g __configctl_options_ended
    set -l skip 0
    for i in (seq 2 (count $words))
        set -l word $words[$i]
        if test $skip = 1
            set skip 0
        else if test -n "$__configctl_command"
            if test -n "$__configctl_options_ended"; or not string match -q -- '-*' $word
                set -a __configctl_args $word
            else if test "$word" = --
                set __configctl_options_ended 1
            end
        else if test "$word" = --data
            set -q words[(math $i + 1)]; and set __configctl_data (__configctl_path $words[(math $i + 1)])
            set skip 1
        else if contains -- $word --file --wait
            set skip 1
        else if not string match -q -- '-*' $word
            set __configctl_command $word
        end
    end
end

# The records of "configctl [--data DIR] list --null", one an element.
function __configctl_list
    command -q -- $__configctl_program; or return
    if test -n "$__configctl_data"
        $__configctl_program --data $__configctl_data list --null 2>/dev/null | string split0
    else
        $__configctl_program list --null 2>/dev/null | string split0
    end
end

# The names it can offer, one a line: those with no control character.
function __configctl_offerable
    # With no names, string would read names from standard input.
    set -q argv[1]; or return
    string match -rv -- '[\x00-\x1f\x7f-\x9f]' $argv
end

function __configctl_groups
    __configctl_offerable (__configctl_list | string match -r -- '^G.*' | string sub -s 2)
end

function __configctl_choices -a group
    set -l in_group 0
    for record in (__configctl_list)
        if string match -q -- 'G*' $record
            test (string sub -s 2 -- $record) = "$group"; and set in_group 1; or set in_group 0
        else if test $in_group = 1
            __configctl_offerable (string sub -s 2 -- $record)
        end
    end
end

# The names of the arguments: one that begins with '-' is offered only
# after a "--" (configctl would take it for an option before it, and fish
# cannot insert two words as one candidate); "--" stands for them before.
function __configctl_names
    for name in $argv
        if test -n "$__configctl_options_ended"; or not string match -q -- '-*' $name
            printf '%s\n' $name
        else
            printf '%s\tthen names beginning with -\n' --
        end
    end | sort -u
end

# Whether the command is one of the arguments (no arguments: no command yet).
function __configctl_command_is
    __configctl_parse
    if test (count $argv) = 0
        test -z "$__configctl_command"
    else
        contains -- "$__configctl_command" $argv
    end
end

# What the word under the cursor names: groups, choices or pairs (GROUP=CHOICE).
function __configctl_wants -a what
    __configctl_parse
    set -l n (count $__configctl_args)
    set -l raw (commandline -ct)
    set -l token (string unescape -- "$raw")
    switch $__configctl_command
        case get
            test $what = groups -a $n = 0
        case reset watch
            test $what = groups
        case set
            if string match -q -- '*=*' $token
                test $what = pairs
            else if test $n = 0; or string match -q -- '*=*' $__configctl_args[1]
                test $what = groups
            else
                test $what = choices -a $n = 1
            end
        case '*'
            return 1
    end
end

function __configctl_pairs
    set -l raw (commandline -ct)
    set -l group (string unescape -- "$raw" | string split -m1 -f1 =)
    string match -qr -- '[\x00-\x1f\x7f-\x9f]' $group; and return
    for choice in (__configctl_choices $group)
        echo $group=$choice
    end
end

complete -c configctl -f
complete -c configctl -n '__configctl_command_is' -a 'list get export set import reset check watch'
complete -c configctl -n '__configctl_command_is' -l data -x -a '(__fish_complete_directories)' -d 'data directory'
complete -c configctl -n '__configctl_command_is' -l file -r -F -d 'settings file to check'
complete -c configctl -n '__configctl_command_is' -l wait -x -d 'seconds to wait for another writer'
complete -c configctl -n '__configctl_command_is' -l verbose -d 'say which files are used'
complete -c configctl -n '__configctl_command_is' -l help -d 'print the usage'
complete -c configctl -n '__configctl_command_is' -l version -d 'print the version'
complete -c configctl -n '__configctl_command_is list get export watch' -l json -d 'print JSON'
complete -c configctl -n '__configctl_command_is set import reset' -l dry-run -d 'print the diff, write nothing'
complete -c configctl -n '__configctl_command_is import' -F -a -
complete -c configctl -n '__configctl_wants groups' -a '(__configctl_names (__configctl_groups))'
complete -c configctl -n '__configctl_wants choices' -a '(__configctl_names (__configctl_choices $__configctl_args[1]))'
complete -c configctl -n '__configctl_wants pairs' -a '(__configctl_pairs)'

# shellcheck shell=bash
# How a command of the checkout (the benchmarks) answers its arguments: --help (or -h)
# prints the usage on standard output and exits 0; a wrong argument prints it
# on standard error and exits 2.

# command_usage <synopsis>: "usage: <command> <synopsis>", then the opening
# comment of the running script, which says what it does.
command_usage() {
    echo "usage: $(basename "$0") $1"
    sed -n '2,/^[^#]/{/^#/!d;/^# shellcheck/d;s/^# \{0,1\}//;p}' "$0"
}

# usage_error <synopsis>: the usage on standard error; exits 2.
usage_error() {
    command_usage "$1" >&2
    exit 2
}

# answer_help <synopsis> [argument...]: exits 0 with the usage when the first
# argument asks for help.
answer_help() {
    case ${2:-} in
        -h | --help)
            command_usage "$1"
            exit 0 ;;
    esac
}

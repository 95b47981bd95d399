# shellcheck shell=bash
# Helpers the scripts in this folder share. A script sources it once it stands in the checkout:
#
#     cd "$(dirname "$0")/.."
#     . scripts/lib.sh
#
# Sourcing defines the functions and the values they keep, and runs nothing; each function says
# what it changes in the caller.

# The folder of the scripts, as the caller named it when it sourced this file.
glow_scripts_dir=${BASH_SOURCE[0]%/*}

# A script's help is its header comment, the comment lines under its #! line; the usage is the
# paragraph of that comment that starts with "Usage:", so that each exists once. A script answers
# and refuses its command line before it does any work:
#
#     glow_answer_help "$@"
#     [ $# -le 1 ] || glow_refuse "takes one build folder"
glow_help() {
    awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$glow_scripts_dir/${0##*/}"
}

glow_usage() {
    glow_help | awk '/^Usage:/ { shown = 1 } shown && /^$/ { exit } shown'
}

# With --help or -h as the first argument, prints the help on standard output and exits with 0.
# Any other argument is left to the script, which may pass it on (to CMake, to a test suite).
glow_answer_help() {
    case "${1:-}" in
        --help | -h)
            glow_help
            exit 0
            ;;
    esac
}

# Prints "<script>: <reason>" and the usage on standard error and exits with 2.
glow_refuse() {
    {
        echo "${0##*/}: $*"
        glow_usage
    } >&2
    exit 2
}

# Refuses any argument, for a script that takes none.
glow_take_no_arguments() {
    [ $# -eq 0 ] || glow_refuse "takes no arguments, not '$1'"
}

# Processes the script started and that end with it, whichever way it exits (its end, an error
# under set -e, Ctrl-C). The first call sets the script's EXIT trap.
glow_started_pids=()

glow_end_on_exit() {
    [ ${#glow_started_pids[@]} -gt 0 ] || trap glow_end_started EXIT
    glow_started_pids+=("$@")
}

glow_end_started() {
    [ ${#glow_started_pids[@]} -eq 0 ] || kill "${glow_started_pids[@]}" 2>/dev/null || true
}

# Without a display (DISPLAY unset or empty), starts a private Xvfb with scripts/start-xvfb,
# exports DISPLAY and ends the server when the script exits. Returns 1 when there was a display
# already, so that the caller can say what it started:
#
#     if glow_start_xvfb; then echo "name: started Xvfb on $DISPLAY"; fi
#
# When the server does not come up, start-xvfb has said why and the script exits with status 1.
glow_start_xvfb() {
    [ -z "${DISPLAY:-}" ] || return 1
    local display pid
    read -r display pid < <(./scripts/start-xvfb) || exit 1
    glow_end_on_exit "$pid"
    export DISPLAY="$display"
}

# A build or a package of one commit is the same wherever and whenever it is made: the times it
# carries (the compiler's __DATE__ and __TIME__, the package's file times) are the last commit's,
# unless the caller set SOURCE_DATE_EPOCH. Outside a git checkout it stays unset.
glow_default_source_date_epoch() {
    [ -z "${SOURCE_DATE_EPOCH:-}" ] || return 0
    unset SOURCE_DATE_EPOCH
    local epoch
    if epoch=$(git log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
        export SOURCE_DATE_EPOCH=$epoch
    fi
}

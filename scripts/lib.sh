# shellcheck shell=bash
# Helpers the scripts in this folder share. A script sources it once it stands in the checkout:
#
#     cd "$(dirname "$0")/.."
#     . scripts/lib.sh
#
# Sourcing defines the functions and the list they keep, and runs nothing; each function says what
# it changes in the caller.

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

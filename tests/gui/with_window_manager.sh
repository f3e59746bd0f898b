#!/usr/bin/env bash
# Runs a GUI test program on an X display of its own, as a dispatcher's desktop
# has it: Xvfb of the given size with openbox managing the windows. The display
# number is the first free one Xvfb finds (-displayfd), so parallel runs never
# share a display; both servers stop when the command ends.
#   with_window_manager.sh WIDTHxHEIGHT command [argument...]
set -euo pipefail

size=${1:?usage: with_window_manager.sh WIDTHxHEIGHT command [argument...]}
shift
[ $# -gt 0 ] || {
    echo "usage: with_window_manager.sh WIDTHxHEIGHT command [argument...]" >&2
    exit 2
}

work=$(mktemp -d "${TMPDIR:-/tmp}/veks-display.XXXXXX")
xvfb_pid=
wm_pid=
stop() {
    local pid
    for pid in $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

# wait_until WHAT TEST...: up to 20 s for the test to hold, else fails naming WHAT.
wait_until() {
    local what=$1 tries
    shift
    for ((tries = 0; tries < 200; tries++)); do
        "$@" && return 0
        sleep 0.1
    done
    echo "with_window_manager.sh: $what did not start" >&2
    cat "$work/log" >&2
    exit 1
}

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/log" 2>&1 &
xvfb_pid=$!
wait_until Xvfb test -s "$work/display"
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
# openbox runs its start-up command once it manages the screen.
HOME=$work openbox --sm-disable --startup "touch $work/managed" >>"$work/log" 2>&1 &
wm_pid=$!
wait_until openbox test -e "$work/managed"

QT_QPA_PLATFORM=xcb "$@"

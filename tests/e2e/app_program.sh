# Shared by the whole-program tests of the real host and App: sourced after `host=$1` (and
# `display_depth`, when the server is to be other than 24 bits deep). Starts a virtual X server, a
# temporary HOME and the helpers the tests read the screen with.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/xvfb.sh"
start_virtual_display "${display_depth:-24}"

work=$(mktemp -d)
app_pid=""
trap 'kill "$app_pid" 2>/dev/null || true; rm -rf "$work"; kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT
# A command that fails outside a check ends the script (`set -e`): it says which.
trap 'echo "FAIL: stopped at line $LINENO (status $?): $BASH_COMMAND" >&2' ERR
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export HOME=$work/home
mkdir -p "$HOME"
log="$HOME/Library/Application Support/Corvane Board/logs/corvane-release.log"

shot() { import -window root "$1"; }
hex() { convert "$1" -format "%[hex:p{$2,$3}]" info:; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# wait_pixel X Y OP COLOUR: takes screenshots (into $work/now.png) for up to 30 s until the pixel
# at (X, Y) does (=) or does not (!=) equal COLOUR (as `hex` gives it); the page paints on its own
# time.
wait_pixel() {
    wait_until 30 shows_pixel "$@"
}
shows_pixel() {
    shot "$work/now.png"
    if [ "$3" = "=" ]; then
        [ "$(hex "$work/now.png" "$1" "$2")" = "$4" ]
    else
        [ "$(hex "$work/now.png" "$1" "$2")" != "$4" ]
    fi
}

# draw_test_stroke: a drag from (600,500) to (900,650) in four straight steps, so the stroke runs
# through the middle of each step: (650,525), (750,575), (850,625).
draw_test_stroke() {
    xdotool mousemove 600 500 mousedown 1
    for point in "700 550" "800 600" "900 650"; do
        sleep 0.05
        # shellcheck disable=SC2086
        xdotool mousemove $point
    done
    xdotool mouseup 1
}

# shoot_test_stroke SHOT BACKGROUND: the page paints on its own time, so this shoots until none
# of the middles of the stroke's three steps shows BACKGROUND any more (at most 30 s), leaving the
# last screenshot in SHOT.
shoot_test_stroke() {
    wait_until 30 shows_test_stroke "$@" || true
}
shows_test_stroke() {
    shot "$1"
    for point in "650 525" "750 575" "850 625"; do
        # shellcheck disable=SC2086
        [ "$(pixel "$1" $point)" != "$2" ] || return 1
    done
}

# start_program_and_find_toolbar SHOT: starts the host (app_pid) and waits (60 s at most) until
# the toolbar shows, leaving the screenshot in SHOT and the toolbar's box (WxH+X+Y) in `toolbar`
# and BASH_REMATCH; exits on failure. Without a compositing manager the board's clear pixels
# show black, so the toolbar is the one box in the top band that is not black.
start_program_and_find_toolbar() {
    "$host" >"$work/out.txt" 2>"$work/err.txt" &
    app_pid=$!
    toolbar=""
    wait_until 60 toolbar_shows_or_program_ended "$1" || true
    [ -n "$toolbar" ] && return 0
    echo "FAIL: the toolbar did not show: $(cat "$work/err.txt")"
    exit 1
}
toolbar_shows_or_program_ended() {
    kill -0 "$app_pid" 2>/dev/null || return 0
    grep -qs runtime_diagnostics.export "$log" || return 1
    shot "$1"
    local box
    box=$(convert "$1" -crop 1920x300+0+0 +repage -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 600 ] &&
        toolbar=$box
}

# started_or_ended PID LOGS: whether the host PID has finished its start-up (a log in the folder
# LOGS holds the diagnostics export that ends it) or is gone.
started_or_ended() {
    grep -qs runtime_diagnostics.export "$2"/*.log || ! kill -0 "$1" 2>/dev/null
}

# program_ended: whether the host (app_pid) is gone.
program_ended() {
    ! kill -0 "$app_pid" 2>/dev/null
}

# stop_program: ends the host (app_pid) with SIGTERM and fails unless it exits with status 0.
stop_program() {
    kill -TERM "$app_pid"
    local status=0
    wait "$app_pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err.txt")"
}

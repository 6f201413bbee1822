#!/usr/bin/env bash
# The real host with the real App under a virtual X server, HOME in a temporary folder: the board
# comes up with its toolbar, a mouse drag draws a stroke, and nothing the page asked of the host
# failed on the way.
set -euo pipefail
host=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xvfb.sh"
start_virtual_display

work=$(mktemp -d)
trap 'kill "$app_pid" 2>/dev/null || true; rm -rf "$work"; kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export HOME=$work/home
mkdir -p "$HOME"
log="$HOME/Library/Application Support/Corvane Board/logs/corvane-release.log"

shot() { import -window root "$1"; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# The mean brightness of a rectangle, 0 for a black one.
mean() { convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }

"$host" >"$work/out.txt" 2>"$work/err.txt" &
app_pid=$!

# The toolbar sits at the top middle of the screen; without a compositing manager the board's
# clear pixels show black, so anything brighter there is the toolbar.
toolbar='600x140+660+0'
shown=no
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    if grep -qs runtime_diagnostics.export "$log"; then
        shot "$work/before.png"
        if awk -v m="$(mean "$work/before.png" "$toolbar")" 'BEGIN { exit !(m > 0.02) }'; then
            shown=yes
            break
        fi
    fi
    sleep 0.1
done
[ "$shown" = yes ] || fail "the toolbar did not show: $(cat "$work/err.txt")"

# A drag in four straight steps: the stroke runs through the middle of each step.
xdotool mousemove 600 500 mousedown 1
for point in "700 550" "800 600" "900 650"; do
    sleep 0.05
    # shellcheck disable=SC2086
    xdotool mousemove $point
done
xdotool mouseup 1

# The page paints on its own time: wait for the middle of the stroke, then look at all of it.
background=$(pixel "$work/before.png" 1500 900)
for _ in $(seq 50); do
    shot "$work/after.png"
    [ "$(pixel "$work/after.png" 750 575)" != "$background" ] && break
    sleep 0.1
done
for point in "650 525" "750 575" "850 625"; do
    # shellcheck disable=SC2086
    set -- $point
    [ "$(pixel "$work/before.png" "$1" "$2")" = "$background" ] ||
        fail "$1,$2 was not clear before the drag"
    drawn=$(pixel "$work/after.png" "$1" "$2")
    [ "$drawn" != "$background" ] || fail "no stroke at $1,$2 after the drag"
done
[ "$(pixel "$work/after.png" 1500 900)" = "$background" ] || fail "the drag drew away from its path"

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err.txt")"
if grep -q '"name":"native.failure"' "$log"; then
    fail "the log has host failures: $(grep '"name":"native.failure"' "$log" | head -3)"
fi
tail -n 1 "$log" | grep -q '"name":"app.shutdown"' || fail "the log does not end with app.shutdown"

[ "$failures" -eq 0 ] && echo "app draws: all checks passed"
exit "$failures"

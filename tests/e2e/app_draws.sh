#!/usr/bin/env bash
# The real host with the real App under a virtual X server, HOME in a temporary folder: the board
# comes up with its toolbar, a mouse drag draws a stroke, and nothing the page asked of the host
# failed on the way.
set -euo pipefail
host=$1
. "$(dirname "$0")/app_program.sh"

pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

start_program_and_find_toolbar "$work/before.png"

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

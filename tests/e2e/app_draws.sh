#!/usr/bin/env bash
# The real host with the real App under a virtual X server, HOME in a temporary folder: the board
# comes up with its toolbar, a mouse drag draws a stroke, and nothing the page asked of the host
# failed on the way.
set -euo pipefail
host=$1
. "$(dirname "$0")/app_program.sh"

start_program_and_find_toolbar "$work/before.png"
draw_test_stroke
background=$(pixel "$work/before.png" 1500 900)
shoot_test_stroke "$work/after.png" "$background"
for point in "650 525" "750 575" "850 625"; do
    # shellcheck disable=SC2086
    set -- $point
    [ "$(pixel "$work/before.png" "$1" "$2")" = "$background" ] ||
        fail "$1,$2 was not clear before the drag"
    drawn=$(pixel "$work/after.png" "$1" "$2")
    [ "$drawn" != "$background" ] || fail "no stroke at $1,$2 after the drag"
done
[ "$(pixel "$work/after.png" 1500 900)" = "$background" ] || fail "the drag drew away from its path"

stop_program
if grep -q '"name":"native.failure"' "$log"; then
    fail "the log has host failures: $(grep '"name":"native.failure"' "$log" | head -3)"
fi
grep -q '"name":"app.shutdown"' <<<"$(tail -n 1 "$log")" || fail "the log does not end with app.shutdown"

[ "$failures" -eq 0 ] && echo "app draws: all checks passed"
exit "$failures"

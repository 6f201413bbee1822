#!/usr/bin/env bash
# The real host with the real App under a virtual X server, HOME in a temporary folder, driven
# through its own toolbar: a drawn stroke goes away with Undo, the whiteboard button paints the
# background white, and the power button ends the program with status 0.
set -euo pipefail
host=$1
. "$(dirname "$0")/app_program.sh"

start_program_and_find_toolbar "$work/before.png"
# The two rows of buttons start after the toolbar's padding and drag handle (4 + 28 + 4 across,
# 12 down); the rows are 36 high with 8 between them. Buttons by their centres within the rows.
left=$((BASH_REMATCH[3] + 36))
top=$((BASH_REMATCH[4] + 12))
primary=$((top + 18))
secondary=$((top + 36 + 8 + 18))
undo_x=$((left + 640))
whiteboard_x=$((left + 520))
exit_x=$((left + 680))
press() { xdotool mousemove "$1" "$2" click 1; }

background=$(hex "$work/before.png" 1500 900)

# A stroke, then Undo takes it away again.
draw_test_stroke
wait_pixel 750 575 '!=' "$background" || fail "no stroke after the drag"

press "$undo_x" "$primary"
wait_pixel 750 575 = "$background" || fail "Undo left the stroke on the board"
for point in "650 525" "850 625"; do
    # shellcheck disable=SC2086
    set -- $point
    [ "$(hex "$work/now.png" "$1" "$2")" = "$background" ] || fail "Undo left ink at $1,$2"
done

# The whiteboard fills the whole board with white, away from the toolbar too.
press "$whiteboard_x" "$secondary"
wait_pixel 1500 900 = FFFFFF || fail "the whiteboard button did not turn the board white"
[ "$(hex "$work/now.png" 20 1060)" = FFFFFF ] || fail "the whiteboard does not reach the corner"

# The power button ends the program on its own.
press "$exit_x" "$secondary"
if ! wait_until 30 program_ended; then
    fail "the power button did not end the program"
    kill -TERM "$app_pid"
fi
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err.txt")"
if grep -q '"name":"native.failure"' "$log"; then
    fail "the log has host failures: $(grep '"name":"native.failure"' "$log" | head -3)"
fi
grep -q '"name":"app.shutdown"' <<<"$(tail -n 1 "$log")" || fail "the log does not end with app.shutdown"

[ "$failures" -eq 0 ] && echo "app board: all checks passed"
exit "$failures"

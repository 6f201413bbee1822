#!/usr/bin/env bash
# The real host with the real App under a virtual X server and a window manager (Openbox), with
# an xev window holding the keyboard focus as the presenter's application: a drag in drawing mode,
# a toolbar click and a stroke drawn while holding Space in pointer mode leave the focus where it
# was, so the keys typed next reach xev; a hold that loses the focus drops its stroke; text typed
# in place and into a settings field still reaches the board, and once the typing ends (Enter,
# Save, a press on the toolbar or on the board) the keys reach xev again and Space starts a hold.
# Hovering a toolbar button shows its tooltip while xev has the focus.
set -euo pipefail
host=$1
for tool in openbox xev; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps)"; exit 77; }
done
. "$(dirname "$0")/app_program.sh"

start_window_manager || { echo "FAIL: no window manager"; exit 1; }

# The presenter's application: its window lies below the overlay, away from the top band where
# the toolbar is looked for.
xev -event keyboard -geometry 300x200+1500+800 >"$work/xev.txt" 2>/dev/null &
xev_pid=$!
# A window mapped while the manager is still starting up can be left unmapped by it: ask again.
xev=$(timeout 30 xdotool search --sync --name '^Event Tester$' | head -n 1)
grep -q IsViewable <<<"$(xwininfo -id "$xev")" || timeout 30 xdotool windowmap --sync "$xev"

start_program_and_find_toolbar "$work/start.png"
left=$((BASH_REMATCH[3] + 36))
top=$((BASH_REMATCH[4] + 12))
primary=$((top + 18))
pen_x=$((left + 18))
text_x=$((left + 258))
press() { xdotool mousemove "$1" "$2" click 1; }
background=$(hex "$work/start.png" 1500 900)

# xev logs each key with its name, as in "(keysym 0x71, q)".
xev_got() { grep -q "(keysym 0x[0-9a-f]*, $1)" "$work/xev.txt"; }
# typed_reaches_xev KEY: types KEY and waits (30 s at most) until xev has logged it.
typed_reaches_xev() {
    xdotool key "$1"
    wait_until 30 xev_got "$1"
}
focus_now() { printf '%s' "$(xdotool getwindowfocus 2>/dev/null || true)"; }

xdotool windowactivate --sync "$xev"
typed_reaches_xev a || fail "xev does not get the keys before the test begins"

# The pointer rests on the pen button: its tooltip shows, although the overlay is not the active
# window.
tooltip_shows() {
    local window
    for window in $(xdotool search --onlyvisible --class '^Corvane Board$' 2>/dev/null); do
        xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP &&
            return 0
    done
    return 1
}
xdotool mousemove "$pen_x" "$primary"
xdotool mousemove "$((pen_x + 1))" "$primary"
wait_until 30 tooltip_shows || fail "hovering a toolbar button shows no tooltip while xev has the focus"

# A drag in drawing mode.
draw_test_stroke
wait_pixel 750 575 '!=' "$background" || fail "no stroke after the drag"
typed_reaches_xev b || fail "after a drag in drawing mode the keys do not reach xev (focus on $(focus_now), xev is $xev)"

# A click on a toolbar button (the pen).
press "$pen_x" "$primary"
typed_reaches_xev c || fail "after a toolbar click the keys do not reach xev (focus on $(focus_now))"

# Pointer mode (Control+P), then a stroke while Space is held.
xdotool key ctrl+p
typed_reaches_xev d || fail "after the pointer-mode hotkey the keys do not reach xev"
# In pointer mode a press reaches the window below until the hold has taken the pointer back:
# the server's window under the pointer tells (its place is worked out again as the pointer moves).
pointer_window() { xdotool mousemove "$1" "$2" getmouselocation --shell | sed -n 's/^WINDOW=//p'; }
# hold_space_at X Y: presses Space with the pointer at X,Y and waits (30 s at most) until the
# overlay takes the pointer there.
hold_space_at() {
    local passed_through
    passed_through=$(pointer_window "$1" "$2")
    xdotool keydown space
    wait_until 30 pointer_taken_from "$passed_through" "$1" "$2"
}
# pointer_taken_from WINDOW X Y: another window than WINDOW lies under the pointer at X,Y and
# beside it.
pointer_taken_from() {
    [ "$(pointer_window "$(($2 + 1))" "$3")" != "$1" ] && [ "$(pointer_window "$2" "$3")" != "$1" ]
}
hold_space_at 300 300 || fail "holding Space in pointer mode did not take the pointer back"
xdotool mousedown 1
for x in 350 400 450 500; do
    sleep 0.05
    xdotool mousemove "$x" 300
done
xdotool mouseup 1
xdotool keyup space
wait_pixel 400 300 '!=' "$background" || fail "no stroke from the hold in pointer mode"
typed_reaches_xev e || fail "after a hold-key stroke in pointer mode the keys do not reach xev (focus on $(focus_now))"

# Still in pointer mode, the overlay has the focus (given by hand) while Space is held and a
# stroke drawn; the focus goes to xev before Space comes up: the hold ends as lost, not released,
# and the stroke is dropped.
xdotool windowfocus --sync "$(xdotool search --class '^Corvane Board$' | head -n 1)"
hold_space_at 300 400 || fail "holding Space with the focus did not take the pointer back"
xdotool mousedown 1
for x in 350 400 450 500; do
    sleep 0.05
    xdotool mousemove "$x" 400
done
wait_pixel 400 400 '!=' "$background" || fail "no stroke while Space is held with the focus"
# The focus loss alone ends the hold and drops the stroke, before Space comes up. (The focus
# loss and the key's release reach the host on two X connections, so a test that sends both at
# once cannot say in which order the host reads them.)
xdotool windowfocus "$xev"
wait_pixel 400 400 = "$background" || fail "the stroke of a hold that lost the focus stayed on the board"
xdotool keyup space mouseup 1
# A stated half second for a late key-up to bring the stroke back, which it must not.
sleep 0.5
shows_pixel 400 400 = "$background" || fail "the stroke came back when Space came up after the focus loss"
typed_reaches_xev h || fail "after the focus went back to xev the keys do not reach it"

xdotool key ctrl+p
typed_reaches_xev f || fail "after leaving pointer mode the keys do not reach xev"

# Text typed in place goes to the board, not to xev; when the editing ends (Enter), the keys go
# to xev again.
area=700x300+1000+600
ink() { convert "$1" -crop "$area" +repage -format '%[fx:maxima]' info:; }
press "$text_x" "$primary"
press 1100 700
xdotool mousemove 1900 1060
editor_shows() {
    shot "$work/now.png"
    [ "$(ink "$work/now.png")" != 0 ]
}
wait_until 30 editor_shows || fail "the text editor did not open"
xdotool type --delay 40 "Hello board"
xdotool key Return
typed_text_shows() {
    local box
    shot "$work/now.png"
    box=$(convert "$work/now.png" -crop "$area" +repage -format '%@' info:)
    [[ $box =~ ^([0-9]+)x ]] && [ "${BASH_REMATCH[1]}" -ge 100 ]
}
wait_until 30 typed_text_shows || fail "the text typed in place does not show on the board"
! xev_got H || fail "the text typed in place reached xev"
typed_reaches_xev g || fail "after the text editing ended the keys do not reach xev (focus on $(focus_now))"

# A settings field: typed into once the host has given the overlay the focus (the field is
# read-only until then: keys go on until one shows in it), then Save moves the focus off the
# field and the keys reach xev again.
press "$((left + 188))" "$((top + 36 + 8 + 18))"
sessions="$HOME/Documents/Corvane Board/Sessions"
# The top of the settings panel's first blue full-width button (save session), looked for in a
# column left of its label.
save_top=""
save_button_shows() {
    shot "$work/panel.png"
    save_top=$(convert "$work/panel.png" -crop "1x900+$((left - 36 + 24))+130" +repage -depth 8 txt:- |
        awk 'NR > 1 { split($1, at, /[,:]/); blue = ($3 == "#5B8CFF")
                      if (blue && !was) from = at[2]; if (!blue && was && at[2] - from >= 20 && !found) { print from + 130; found = 1 }
                      was = blue }')
    [ -n "$save_top" ]
}
if ! wait_until 30 save_button_shows; then
    fail "the settings panel did not show its save button"
else
    # The session title field lies just above the button.
    title_x=$((left - 36 + 136))
    title_y=$((save_top - 28))
    field=260x20+$((title_x - 130))+$((title_y - 10))
    # Types one more x on every try: the field shows the first that it takes.
    field_takes_keys() {
        xdotool key x
        shot "$work/now.png"
        convert "$work/now.png" -crop "$field" +repage "$work/field-now.png"
        [ "$(compare -metric AE "$work/field-before.png" "$work/field-now.png" null: 2>&1)" != 0 ]
    }
    # focus_title_field: clicks the title field and waits (30 s at most) until it takes the keys.
    focus_title_field() {
        shot "$work/now.png"
        convert "$work/now.png" -crop "$field" +repage "$work/field-before.png"
        press "$title_x" "$title_y"
        wait_until 30 field_takes_keys
    }
    # The title names the session's file.
    session_saved_as() { [ -n "$(find "$sessions" -name "$1-*.corvane-board.json" 2>/dev/null)" ]; }
    focus_title_field || fail "the session title field never took the keys"
    xdotool key ctrl+a
    xdotool type --delay 40 "Kept"
    press "$((left - 36 + 136))" "$((save_top + 10))"
    wait_until 30 session_saved_as Kept || fail "the title typed into the settings field was not saved: $(ls "$sessions" 2>&1)"
    ! xev_got K || fail "the text typed into the settings field reached xev"
    typed_reaches_xev i || fail "after Save the keys do not reach xev (focus on $(focus_now))"

    # Enter in the field saves the session under the title typed and ends the typing.
    focus_title_field || fail "the session title field never took the keys again"
    xdotool key ctrl+a
    xdotool type --delay 40 "Entered"
    xdotool key Return
    wait_until 30 session_saved_as Entered || fail "Enter in the title field did not save the session: $(ls "$sessions" 2>&1)"
    ! xev_got E || fail "the text typed into the settings field reached xev"
    typed_reaches_xev j || fail "after Enter in the title field the keys do not reach xev (focus on $(focus_now))"

    # A press on the toolbar (the pen), and one on the board, end the typing too.
    focus_title_field || fail "the session title field never took the keys before the toolbar press"
    press "$pen_x" "$primary"
    typed_reaches_xev k || fail "after a toolbar click the keys typed into the title field do not reach xev (focus on $(focus_now))"
    focus_title_field || fail "the session title field never took the keys before the board press"
    press 1200 500
    typed_reaches_xev l || fail "after a press on the board the keys typed into the title field do not reach xev (focus on $(focus_now))"
    # Space is the hold key again, not a space in the field: in pointer mode the hold takes the
    # pointer back.
    xdotool key ctrl+p
    typed_reaches_xev m || fail "after the pointer-mode hotkey the keys do not reach xev"
    hold_space_at 1200 300 || fail "after the typing in the title field ended, Space did not start a hold"
    xdotool keyup space
    xdotool key ctrl+p
fi

stop_program
kill "$xev_pid" "$WINDOW_MANAGER_PID" 2>/dev/null || true
if grep -q '"name":"native.failure"' "$log"; then
    fail "the log has host failures: $(grep '"name":"native.failure"' "$log" | head -3)"
fi

[ "$failures" -eq 0 ] && echo "app keeps focus: all checks passed"
exit "$failures"

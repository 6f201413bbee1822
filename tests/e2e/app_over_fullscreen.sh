#!/usr/bin/env bash
# The real host with the real App over a focused full-screen xterm (the stand-in for a slideshow)
# under a window manager (Openbox) that stacks a focused full-screen window above the windows it
# keeps above, with a compositing manager: the toolbar shows over the xterm; in pointer mode a
# click outside the toolbar reaches the xterm; a stroke drawn while Space is held shows, and
# neither its clicks nor a key typed during it reach the xterm; the whiteboard covers the xterm,
# also after the xterm took the focus again and after the board was toggled off and on.
set -euo pipefail
host=$1
for tool in openbox xcompmgr xterm; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps)"; exit 77; }
done
. "$(dirname "$0")/app_program.sh"

start_window_manager || { echo "FAIL: no window manager"; exit 1; }
xcompmgr >/dev/null 2>&1 &
compositor_pid=$!
# The compositing manager paints the bare root grey: the board starts translucent only after that.
compositing() {
    shot "$work/now.png"
    [ "$(hex "$work/now.png" 1500 900)" = 808080 ]
}
wait_until 30 compositing || { echo "FAIL: the compositing manager did not start"; exit 1; }

start_program_and_find_toolbar "$work/start.png"
left=$((BASH_REMATCH[3] + 36))
top=$((BASH_REMATCH[4] + 12))
# The pen button, in the toolbar's first row.
toolbar_x=$((left + 18))
toolbar_y=$((top + 18))
toolbar_colour=$(hex "$work/start.png" "$toolbar_x" "$toolbar_y")

# The slideshow: a full-screen xterm whose program writes down every byte the terminal sends it.
# Mouse reporting on, each click reaches it as an escape sequence, as a key reaches it as itself.
slide=336699
xterm -fullscreen -bg "#$slide" -e sh -c \
    "printf '\\033[?1000h'; stty raw -echo; exec cat >'$work/xterm.log'" >/dev/null 2>&1 &
xterm_pid=$!
xterm=$(timeout 30 xdotool search --sync --pid "$xterm_pid" | head -n 1)
wait_until 30 test -e "$work/xterm.log" || fail "the xterm's program did not start"
xdotool windowactivate --sync "$xterm"
focused_fullscreen() {
    [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$xterm" ] &&
        grep -q _NET_WM_STATE_FULLSCREEN <<<"$(xprop -id "$xterm" _NET_WM_STATE)"
}
wait_until 30 focused_fullscreen || fail "the xterm is not focused and full-screen"
wait_pixel 1500 900 = "$slide" || fail "the xterm does not show through the clear board"
wait_pixel "$toolbar_x" "$toolbar_y" = "$toolbar_colour" ||
    fail "the toolbar does not show over the full-screen xterm ($(xprop -root _NET_CLIENT_LIST_STACKING))"

received() { wc -c <"$work/xterm.log"; }
received_since() { tail -c +"$(($1 + 1))" "$work/xterm.log"; }
# sentinel_after COUNT: types z and waits (30 s at most) until the xterm received it; prints what
# it received after its first COUNT bytes, the z included. Keys reach the xterm in order, so
# whatever reached it before the z is in that text.
sentinel_after() {
    xdotool key z
    wait_until 30 sentinel_arrived "$1" || return 1
    received_since "$1" | od -An -c | tr -s ' \n' ' '
}
sentinel_arrived() { received_since "$1" | grep -q z; }

# Pointer mode (Control+P; hotkeys reach the focused window as well): a click away from the toolbar
# reaches the xterm as a mouse report.
xdotool key ctrl+p
before=$(received)
clicked_through() { received_since "$before" | grep -q $'\033\\[M'; }
xdotool mousemove 1200 700 click 1
wait_until 30 clicked_through || fail "in pointer mode a click did not reach the full-screen xterm"

# In pointer mode a press reaches the xterm until the hold has taken the pointer back: the
# server's window under the pointer tells.
pointer_window() { xdotool mousemove "$1" "$2" getmouselocation --shell | sed -n 's/^WINDOW=//p'; }
pointer_taken() { [ "$(pointer_window 600 500)" != "$1" ] && [ "$(pointer_window 601 500)" != "$1" ]; }
under_pointer=$(pointer_window 600 500)
before=$(received)
xdotool keydown space
wait_until 30 pointer_taken "$under_pointer" ||
    fail "holding Space did not take the pointer from the full-screen xterm"
xdotool mousedown 1
for point in "700 550" "800 600" "900 650"; do
    sleep 0.05
    # shellcheck disable=SC2086
    xdotool mousemove $point
done
xdotool key q
xdotool mouseup 1
xdotool keyup space
wait_pixel 750 575 '!=' "$slide" || fail "the stroke drawn while holding Space does not show"
got=$(sentinel_after "$before") || fail "the xterm did not get a key after the hold"
[ "$got" = " z " ] || fail "during the hold the xterm received: $got"

# Drawing mode again, then the whiteboard (Control+W) covers the xterm, also once the xterm has
# been given the focus again (a window manager raises the window it focuses).
xdotool key ctrl+p
xdotool key ctrl+w
wait_pixel 1500 900 = FFFFFF || fail "the whiteboard does not show over the full-screen xterm"
xdotool windowactivate --sync "$xterm"
wait_until 30 focused_fullscreen || fail "the xterm did not take the focus again"
wait_pixel 1500 900 = FFFFFF || fail "the whiteboard went under the xterm when it took the focus"
# The board toggled off and on again (Control+H) comes back over the xterm.
xdotool key ctrl+h
wait_pixel 1500 900 = "$slide" || fail "the board toggled off still shows"
xdotool key ctrl+h
wait_pixel 1500 900 = FFFFFF || fail "the board toggled on again does not show over the xterm"

stop_program
kill "$xterm_pid" "$compositor_pid" "$WINDOW_MANAGER_PID" 2>/dev/null || true
if grep -q '"name":"native.failure"' "$log"; then
    fail "the log has host failures: $(grep '"name":"native.failure"' "$log" | head -3)"
fi

[ "$failures" -eq 0 ] && echo "over a full-screen window: all checks passed"
exit "$failures"

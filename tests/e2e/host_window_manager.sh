#!/usr/bin/env bash
# The overlay under a reparenting window manager (Openbox) and a compositing manager (xcompmgr):
# the manager leaves the overlay alone (a managed window would go under a focused full-screen
# one), so it is in no client list (no task bar or pager lists it), shows on every desktop and
# stays above the window the manager activates; with the compositor the window is layer-backed
# (without one it is not, and the host says so on standard error, as it does when the compositor
# goes away); clicks outside the interactive regions still reach the window below; a second start
# brings the overlay to the front; keyboard focus comes and goes; moved from a narrow
# monitor to a wide one on its left, the overlay lands where it was sent.
set -euo pipefail
host=$1 toolkit=$2 probe=$3 stacking=$4
for tool in openbox xcompmgr xrandr; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps)"; exit 77; }
done
. "$(dirname "$0")/probe_host.sh"
probe_test_begin

start_window_manager || { echo "FAIL: no window manager"; exit 1; }

xev -event button -geometry 1900x1000+0+0 >"$work/below.txt" &
below_pid=$!
# A window mapped while the manager was still starting up can be left unmapped by it (seen on a
# busy machine): ask for the map again once the manager runs.
below=$(timeout 30 xdotool search --sync --name '^Event Tester$' | head -n 1)
grep -q IsViewable <<<"$(xwininfo -id "$below")" || timeout 30 xdotool windowmap --sync "$below"
click_reaches_below() { click_reaches "$work/below.txt" "$1" "$2"; }

probe_tree "$work/tree" "$host" "$toolkit" "$probe"
probe_start overlay "$work/tree"
probe_call overlay configureOverlay >/dev/null
probe_call overlay setOverlayBounds '{"x":100,"y":280,"width":800,"height":600}' >/dev/null
probe_call overlay setInteractiveRegions \
    '{"regions":[{"left":0,"top":0,"right":200,"bottom":100}]}' >/dev/null
probe_call overlay setClickThrough '{"enabled":true}' >/dev/null
overlay=$(overlay_window)

grep -q '"layerBacked":false' <<<"$(probe_call overlay currentWindowState)" ||
    fail "layer-backed before a compositing manager runs"
# Not holding the overlay's input open, which would keep the host from ever seeing its end.
xcompmgr {overlay_fd}>&- >/dev/null 2>&1 &
compositor_pid=$!
layer_backed() { grep -q '"layerBacked":true' <<<"$(probe_call overlay currentWindowState)"; }
wait_until 30 layer_backed || fail "not layer-backed with a compositing manager"

clients=$(xprop -root _NET_CLIENT_LIST)
! grep -qw "$(printf '0x%x' "$overlay")" <<<"$clients" || fail "the manager manages the overlay: $clients"
xdotool windowactivate --sync "$below"
wait_until 30 on_top "$overlay" || fail "the window the manager activated went above the overlay"
# On another desktop the manager hides the window below, never the overlay.
xdotool set_desktop 1
viewable() { grep -q "Map State: IsViewable" <<<"$(xwininfo -id "$1")"; }
hidden() { ! viewable "$1"; }
wait_until 30 hidden "$below" || fail "the manager did not switch to another desktop"
viewable "$overlay" || fail "the overlay is not on the other desktop"
xdotool set_desktop 0
wait_until 30 viewable "$below" || fail "the manager did not switch back to the first desktop"

click_reaches_below 700 700 || fail "a click outside the regions did not pass the overlay"
region_answer=0
click_reaches_below 150 250 || region_answer=$?
[ "$region_answer" -eq 1 ] || fail "a click on a region passed through (or got no answer)"

# Another window takes the focus and another program's menu, which the manager does not manage
# either, lies above the overlay; a second start brings the overlay above it and leaves the
# keyboard with that window, since the overlay takes the focus only while its text entries are
# typed into.
xdotool windowactivate --sync "$below"
"$stacking" unmanaged 1200 100 300 200 {overlay_fd}>&- >"$work/menu.txt" &
menu_pid=$!
wait_until 30 test -s "$work/menu.txt" || fail "the menu did not show"
wait_until 30 on_top "$(cat "$work/menu.txt")" || fail "the menu is not on top"
second_status=0
echo '{"call":"currentWindowState"}' | "$work/tree/bin/corvane-board" >/dev/null 2>&1 ||
    second_status=$?
[ "$second_status" -eq 0 ] || fail "the second start exited $second_status"
wait_until 30 on_top "$overlay" || fail "the second start did not bring the overlay to the front"
kill "$menu_pid"
[ "$(xdotool getactivewindow 2>/dev/null || true)" = "$below" ] ||
    fail "the second start took the focus from the presenter's window ($(xdotool getactivewindow 2>/dev/null))"

probe_send overlay '{"listen":"system_events"}'
grep -q '"value":true' <<<"$(probe_call overlay requestTextInputFocus)" || fail "no keyboard focus"
before=$(probe_lines overlay)
xdotool windowactivate "$below"
probe_wait overlay "$before" '{"event":"system_events","value":{"type":"app:deactivated"}}' \
    >/dev/null || fail "no app:deactivated when the manager gave the focus away"

# Openbox takes a move and a resize in one request that keeps the right edge where it was for a
# resize from the left edge, and keeps the window's left edge on the monitor it was on.
xrandr --setmonitor CORVANE-LEFT 1280/338x1080/285+0+0 none
xrandr --setmonitor CORVANE-RIGHT 640/169x1080/285+1280+0 none
# The overlay's place on the screen, as "X Y WIDTH HEIGHT", once it is WANTED (at most 30 s).
wait_overlay_at() {
    wait_until 30 window_at "$overlay" "$1" && return 0
    window_geometry "$overlay"
    return 1
}
probe_call overlay setOverlayBounds '{"x":1280,"y":0,"width":640,"height":1080}' >/dev/null
at=$(wait_overlay_at "1280 0 640 1080") || fail "not on the narrow monitor: $at"
probe_call overlay setOverlayBounds '{"x":0,"y":0,"width":1920,"height":1080}' >/dev/null
at=$(wait_overlay_at "0 0 1920 1080") || fail "not over the whole screen from the narrow monitor: $at"

probe_stop overlay
[ "$probe_status" -eq 0 ] || fail "the host exited $probe_status"
missing_notice="^corvane-board: no compositing manager is running"
gone_notice="^corvane-board: the compositing manager has gone away, .* until one runs again\.$"
[ "$(grep -c "$missing_notice" "$work/overlay.err")" -eq 1 ] ||
    fail "started before the compositing manager: no single notice of it: $(cat "$work/overlay.err")"
grep -q "$gone_notice" "$work/overlay.err" &&
    fail "a compositing manager that came is told as gone: $(cat "$work/overlay.err")"

# Started while the compositing manager runs, the host says nothing of it; when the manager goes
# away, it says so once.
probe_start composited "$work/tree"
grep -q '"layerBacked":true' <<<"$(probe_call composited currentWindowState)" ||
    fail "not layer-backed at a start with a compositing manager"
kill "$compositor_pid"
wait "$compositor_pid" 2>/dev/null || true
wait_until 30 grep -q "$gone_notice" "$work/composited.err" ||
    fail "no notice when the compositing manager went away: $(cat "$work/composited.err")"
probe_stop composited
grep -q "$missing_notice" "$work/composited.err" &&
    fail "started with a compositing manager, the host says it misses one: $(cat "$work/composited.err")"
[ "$(grep -c "$gone_notice" "$work/composited.err")" -eq 1 ] ||
    fail "the manager's going told other than once: $(cat "$work/composited.err")"
kill "$below_pid" "$WINDOW_MANAGER_PID" 2>/dev/null || true
probe_test_end "under a window manager"

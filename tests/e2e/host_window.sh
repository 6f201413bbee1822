#!/usr/bin/env bash
# The overlay window as the window system sees it: hidden until the App shows it; a 32-bit
# (alpha) visual; frameless, above, sticky on every desktop and out of task bars and pagers; kept
# above windows that come up or are raised later;
# placed by "setOverlayBounds" in the channel's coordinates (y up from the first screen's bottom
# edge); the virtual display's screen by its RandR output; keyboard focus on request, and
# "app:deactivated" when another window takes it.
set -euo pipefail
host=$1 toolkit=$2 probe=$3 stacking=$4
. "$(dirname "$0")/probe_host.sh"
probe_test_begin

probe_tree "$work/tree" "$host" "$toolkit" "$probe"
probe_start overlay "$work/tree"
grep -q '"visible":false' <<<"$(probe_call overlay currentWindowState)" ||
    fail "the overlay did not start hidden"
window=$(overlay_window)
[ -n "$window" ] || fail "no overlay window"
grep -q "Map State: IsUnMapped" <<<"$(xwininfo -id "$window")" || fail "the overlay window is mapped"

probe_call overlay configureOverlay >/dev/null
probe_call overlay setOverlayBounds '{"x":100,"y":200,"width":640,"height":480}' >/dev/null
# y = 1080 - (200 + 480)
wait_until 30 window_at "$window" "100 400 640 480" ||
    fail "geometry after setOverlayBounds: $(window_geometry "$window")"
info=$(xwininfo -id "$window")
grep -q "Depth: 32" <<<"$info" || fail "not a 32-bit visual: $(echo "$info" | grep Depth)"

properties=$(xprop -id "$window" _NET_WM_STATE _NET_WM_DESKTOP _MOTIF_WM_HINTS WM_CLASS)
for state in _NET_WM_STATE_ABOVE _NET_WM_STATE_STICKY _NET_WM_STATE_SKIP_TASKBAR \
    _NET_WM_STATE_SKIP_PAGER; do
    grep -q "$state" <<<"$properties" || fail "no $state: $properties"
done
grep -q "_NET_WM_DESKTOP(CARDINAL) = 4294967295" <<<"$properties" ||
    fail "not on every desktop: $properties"
grep -q "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x[0-9a-f]*, 0x0" <<<"$properties" ||
    fail "decorated: $properties"

xprop -id "$window" _NET_WM_ICON >"$work/icon.txt"
icon=$(head -n 1 "$work/icon.txt")
[[ "$icon" == "_NET_WM_ICON(CARDINAL) = "*Icon* ]] || fail "no window icon: $icon"

# The key-event channel takes a positive integer subscription and nothing else.
before=$(probe_lines overlay)
probe_send overlay '{"keys":5}'
probe_wait overlay "$before" '{"reply":"listen","result":null}' >/dev/null ||
    fail "a key subscription was refused"
before=$(probe_lines overlay)
probe_send overlay '{"keys":2.5}'
probe_wait overlay "$before" '{"reply":"listen","error":{"code":"invalidConfig"' >/dev/null ||
    fail "a fractional key subscription was taken"

# The one screen of the virtual display, named by its RandR output.
probe_call overlay getDisplayTopology |
    grep -Eq '"value":\[\{"id":"screen-[0-9]+","nativeDisplayId":[0-9]+,"name":"[^"]+","x":0.0,"y":0.0,"width":1920.0,"height":1080.0,.*"scaleFactor":1.0,"primary":true\}\]' ||
    fail "display topology: $(probe_call overlay getDisplayTopology)"
probe_call overlay getVirtualDesktopBounds |
    grep -q '"value":{"x":0.0,"y":0.0,"width":1920.0,"height":1080.0}' ||
    fail "virtual desktop: $(probe_call overlay getVirtualDesktopBounds)"

# Without a compositing manager the clear pixels show black: the window is not layer-backed.
grep -q '"layerBacked":false' <<<"$(probe_call overlay currentWindowState)" ||
    fail "layer-backed without a compositing manager"

# Kept above: without a window manager a window that comes up later, or one raised, goes to the
# very top; the overlay comes back above it.
xev -geometry 200x200+1500+800 {overlay_fd}>&- >/dev/null &
xev_pid=$!
xev_window >/dev/null
wait_until 30 on_top "$window" || fail "a window that came up later stayed above the overlay"
xdotool windowraise "$(xev_window)"
wait_until 30 on_top "$window" || fail "a window raised later stayed above the overlay"
grep -q "Override Redirect State: yes" <<<"$(xwininfo -id "$window")" ||
    fail "the overlay is left to a window manager to stack"
# Another program's menu above the overlay stays above it when the overlay goes back above a
# window stacked over it (right above the overlay, as a window manager stacks its windows).
"$stacking" unmanaged 150 450 300 200 >"$work/menu.txt" {overlay_fd}>&- &
menu_pid=$!
wait_until 30 test -s "$work/menu.txt" || fail "the menu did not show"
menu=$(cat "$work/menu.txt")
xev=$(xev_window)
"$stacking" above "$xev" "$window"
# stacked_above A B: window A lies above window B.
stacked_above() {
    local order
    order=$(xwininfo -root -children | awk '/^     0x/ {print NR, $1}')
    [ "$(awk -v id="$(printf '0x%x' "$1")" '$2 == id {print $1}' <<<"$order")" -lt \
        "$(awk -v id="$(printf '0x%x' "$2")" '$2 == id {print $1}' <<<"$order")" ]
}
wait_until 30 stacked_above "$window" "$xev" || fail "a window stacked over the overlay stayed above it"
on_top "$menu" || fail "the overlay went above another program's menu"
kill "$menu_pid"

# Keyboard focus, then another window takes it.
probe_send overlay '{"listen":"system_events"}'
grep -q '"value":true' <<<"$(probe_call overlay requestTextInputFocus)" || fail "no keyboard focus"
before=$(probe_lines overlay)
xdotool windowfocus "$(xev_window)"
probe_wait overlay "$before" '{"event":"system_events","value":{"type":"app:deactivated"}}' \
    >/dev/null || fail "no app:deactivated when another window took the focus"
kill "$xev_pid"

grep -q '"visible":false' <<<"$(probe_call overlay hideOverlay)" || fail "hideOverlay"
unmapped() { xwininfo -id "$(overlay_window)" | grep -q "Map State: IsUnMapped"; }
wait_until 30 unmapped || fail "the overlay window stayed mapped"

probe_stop overlay
[ "$probe_status" -eq 0 ] || fail "the host exited $probe_status"

probe_test_end "overlay window"

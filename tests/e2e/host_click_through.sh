#!/usr/bin/env bash
# Pointer mode: clicks outside the interactive regions reach the window below the overlay, clicks
# on them do not, with the regions' edges as whole pixels from the overlay's top-left corner;
# with pointer mode off the overlay takes every click. The input shape survives the new native
# window the toolkit makes when the overlay comes back from a lower level.
set -euo pipefail
host=$1 toolkit=$2 probe=$3
. "$(dirname "$0")/probe_host.sh"
probe_test_begin

# The window below: it counts the button presses that reach it.
xev -event button -geometry 1920x1080+0+0 >"$work/below.txt" &
below_pid=$!
xev_window >/dev/null
click_reaches_below() { click_reaches "$work/below.txt" "$1" "$2"; }
expect_below() {
    click_reaches_below "$1" "$2" || fail "a click at $1,$2 did not reach the window below ($3)"
}
expect_overlay() {
    local answer=0
    click_reaches_below "$1" "$2" || answer=$?
    [ "$answer" -ne 0 ] || fail "a click at $1,$2 passed through the overlay ($3)"
    [ "$answer" -eq 1 ] || fail "no answer for a click at $1,$2 ($3)"
}

probe_tree "$work/tree" "$host" "$toolkit" "$probe"
probe_start overlay "$work/tree"
probe_call overlay configureOverlay >/dev/null
# 800x600 with its top-left corner at (100, 200) from the screen's top-left: in the channel's
# coordinates (y up from the screen's bottom edge) y = 1080 - 200 - 600 = 280.
probe_call overlay setOverlayBounds '{"x":100,"y":280,"width":800,"height":600}' >/dev/null
probe_call overlay setInteractiveRegions \
    '{"regions":[{"left":0,"top":0,"right":200,"bottom":100}],"devicePixelRatio":1}' >/dev/null

expect_overlay 150 250 "pointer mode off"
expect_overlay 700 700 "pointer mode off"

grep -q '"clickThrough":true' <<<"$(probe_call overlay setClickThrough '{"enabled":true}')" ||
    fail "pointer mode did not switch on"
expect_overlay 100 200 "the overlay's top-left pixel lies on the region"
expect_overlay 299 299 "the region's last pixel"
expect_below 300 250 "just right of the region"
expect_below 150 300 "just below the region"
expect_below 700 700 "outside every region"
expect_below 50 50 "outside the overlay"

xdotool mousemove 700 700
grep -q '"mousePassthroughActive":true' <<<"$(probe_call overlay currentWindowState)" ||
    fail "pass-through not reported outside the regions"
xdotool mousemove 150 250
grep -q '"mousePassthroughActive":false' <<<"$(probe_call overlay currentWindowState)" ||
    fail "pass-through reported over a region"

# Down from the overlay level and back: the toolkit makes a new native window on the next show.
before=$(overlay_window)
probe_call overlay setAlwaysOnTop '{"enabled":false}' >/dev/null
probe_call overlay hideOverlay >/dev/null
probe_call overlay setAlwaysOnTop '{"enabled":true}' >/dev/null
probe_call overlay showOverlay >/dev/null
wait_until 30 overlay_viewable || fail "the overlay did not show again"
echo "native window before $before, after $(overlay_window)"
expect_overlay 150 250 "the region, on the new native window"
expect_below 700 700 "outside the regions, on the new native window"

probe_call overlay setClickThrough '{"enabled":false}' >/dev/null
expect_overlay 700 700 "pointer mode switched off again"

probe_stop overlay
[ "$probe_status" -eq 0 ] || fail "the host exited $probe_status"
kill "$below_pid"

probe_test_end "click-through"

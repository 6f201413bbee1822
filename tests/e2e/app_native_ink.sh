#!/usr/bin/env bash
# The real host with the real App under a virtual X server and a compositing manager: a stroke
# drawn with the mouse while the host's native ink layer paints the board's ink shows at the same
# pixels as the stroke the in-app surface paints with native ink off, and the log holds the
# submit of a frame with the stroke that the layer painted.
set -euo pipefail
host=$1
command -v xcompmgr >/dev/null || { echo "xcompmgr is not installed (scripts/install-deps)"; exit 77; }
. "$(dirname "$0")/app_program.sh"
logs=$(dirname "$log")

# The native layer needs per-pixel alpha, which reaches the screen only through a compositor;
# it is up long before the second start, the one that asks whether the overlay can show ink.
xcompmgr >/dev/null 2>&1 &
compositor_pid=$!
trap 'kill "$app_pid" "$compositor_pid" 2>/dev/null || true; rm -rf "$work"; kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT

# Where the stroke runs, short of the drawn cursor at its end. The two paths may blend the
# pen's colour a shade apart; which pixels carry ink must be the same.
area=300x150+590+490
# ink_mask SHOT MASK: white where the area differs from the clear board, black elsewhere.
ink_mask() {
    convert "$1" -crop "$area" +repage -fuzz 10% -fill black -opaque "$background" \
        -fill white +opaque black -colorspace gray "$2"
}
# same_ink SHOT: shoots into SHOT and tells whether its ink covers the same pixels as the
# stroke the in-app surface drew; the number of differing pixels is left in `differing`.
same_ink() {
    shot "$1"
    ink_mask "$1" "$work/native-mask.png"
    differing=$(compare -metric AE "$work/surface-mask.png" "$work/native-mask.png" null: 2>&1 || true)
    [ "$differing" = 0 ]
}
# settled SHOT: shoots into SHOT and tells whether the area is as it was in the shot before.
settled() {
    cp "$1" "$work/previous.png"
    shot "$1"
    [ "$(compare -metric AE -extract "$area" "$work/previous.png" "$1" null: 2>&1 || true)" = 0 ]
}

# draw_and_shoot SHOT SETTLED: starts the program, draws one stroke, waits until it shows and
# then until SETTLED SHOT (the committed stroke reaches the native layer through a re-sync a
# little after the drag), leaving the screenshot in SHOT, then ends the program.
draw_and_shoot() {
    start_program_and_find_toolbar "$work/before.png"
    draw_test_stroke
    background=$(pixel "$work/before.png" 1500 900)
    shoot_test_stroke "$1" "$background"
    wait_until 30 "$2" "$1" || true
    stop_program
}

draw_and_shoot "$work/surface.png" settled
ink_mask "$work/surface.png" "$work/surface-mask.png"
rm -rf "$logs"

# The development profile keeps the submit events; its log's name carries the start time, so
# the start-up's wait reads it through a link under the usual name.
export CORVANE_ENABLE_MACOS_NATIVE_INK=1 CORVANE_LOG_PROFILE=development
link_development_log() {
    local found
    found=$(find "$logs" -name 'corvane-development-*.log' 2>/dev/null | head -n 1 || true)
    [ -n "$found" ] && ln -sf "$found" "$log"
}
wait_until 60 link_development_log &
draw_and_shoot "$work/native.png" same_ink

grep -q '"name":"overlay_compositor.capability".*"supportsPerPixelAlpha":true' "$log" ||
    fail "the overlay has no per-pixel alpha: $(grep overlay_compositor.capability "$log")"
grep -q '"name":"overlay_compositor.ink_frame_submit".*"nativePainting":true' "$log" ||
    fail "no frame painted by the native layer: $(grep ink_frame_submit "$log" | tail -n 2)"
# Begin, clear and commit make the empty board's three commands; the stroke adds one.
grep -q '"name":"overlay_compositor.ink_frame_submit".*"nativePainting":true,"commandCount":[4-9]' "$log" ||
    fail "the native layer painted no frame with the stroke"

ink_mask "$work/native.png" "$work/native-mask.png"
inked=$(convert "$work/surface-mask.png" -format '%[fx:round(mean*w*h)]' info:)
[ "$inked" -gt 500 ] || fail "the surface drew only $inked pixels of the stroke"
differing=$(compare -metric AE "$work/surface-mask.png" "$work/native-mask.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "$differing of $inked stroke pixels differ with native ink"

[ "$failures" -eq 0 ] && echo "app native ink: all checks passed"
exit "$failures"

#!/usr/bin/env bash
# The native ink layer drawn on screen: a frame submitted through the probe App shows its ink
# at the expected pixels of the overlay, a tile frame places its pixels unscaled, the eraser of
# a later frame clears the ink, and a refused frame leaves nothing drawn. Without a compositing
# manager clear pixels show black, so black is read as clear.
set -euo pipefail
host=$1 toolkit=$2 probe=$3
here=$(dirname "$0")
. "$here/probe_host.sh"
probe_test_begin

# shoot: the overlay's 400 × 300 pixels as raw rgb24 in $work/shot.rgb.
shoot() {
    ffmpeg -loglevel error -y -f x11grab -video_size 400x300 -i "$DISPLAY+$left,$top" \
        -frames:v 1 -f rawvideo -pix_fmt rgb24 "$work/shot.rgb" {overlay_fd}>&- </dev/null
}

# pixel X Y: the last shot's colour at the overlay's X,Y as six hex digits (rrggbb).
pixel() {
    od -An -tx1 -j $((($2 * 400 + $1) * 3)) -N3 "$work/shot.rgb" | tr -d ' \n'
}

# expect_pixel X Y COLOUR WHAT: the overlay's pixel X,Y shows COLOUR, in the last shot or in a
# new one within 10 s (the layer paints on the next pass of the host's event loop).
expect_pixel() {
    [ "$(pixel "$1" "$2")" = "$3" ] || wait_until 10 overlay_shows "$1" "$2" "$3" ||
        fail "$4: pixel ($1, $2) is $(pixel "$1" "$2"), not $3"
}
overlay_shows() {
    shoot
    [ "$(pixel "$1" "$2")" = "$3" ]
}

# One line of JSON from a golden frame map.
fixture() {
    tr -d '\n' <"$here/../data/channel/$1"
}

dab() {
    echo "{\"x\":$1,\"y\":$2,\"radius\":$3,\"opacity\":1.0,\"velocity\":0.0,\"rotation\":0.0,\"aspectRatio\":1.0,\"hardness\":1.0,\"grain\":0.0}"
}

# stroke_frame COMMANDS: a processed stroke frame over the whole overlay.
stroke_frame() {
    echo "{\"type\":\"processedStrokeFrame\",\"formatVersion\":1,\"strokeId\":\"s\",\"sequence\":1,\"coordinateSpace\":\"boardLogical\",\"dirtyBounds\":{\"left\":0.0,\"top\":0.0,\"right\":400.0,\"bottom\":300.0},\"inputAlphaFormat\":\"straightSrgb\",\"outputAlphaFormat\":\"premultipliedNative\",\"frameOwnership\":\"loomCurrentInputNativeFrameCache\",\"commands\":[$1]}"
}

brush() {
    echo "{\"kind\":\"$1\",\"blendMode\":\"$2\",\"argbColor\":$3,\"opacity\":1.0,\"strokeCap\":\"round\",\"strokeJoin\":\"round\",\"dabs\":[$4]}"
}

probe_tree "$work/tree" "$host" "$toolkit" "$probe"
probe_start overlay "$work/tree"
probe_call overlay configureOverlay >/dev/null
# 400 × 300 at the top-left corner of the 1080-high screen (the channel's y is upwards).
probe_call overlay setOverlayBounds '{"x":0,"y":780,"width":400,"height":300}' >/dev/null
probe_call overlay showOverlay >/dev/null
probe_call overlay initializeNativeInkRenderTarget \
    '{"displayId":"screen-1","bounds":{"x":0.0,"y":0.0,"width":400.0,"height":300.0},"dpiScale":1.0}' |
    grep -q '"lastRendererReasonCode":"macos_blank_layer_ready"' || fail "the layer is not ready"
window=$(overlay_window)
shown_at_size() { overlay_viewable && [[ "$(window_geometry "$window")" == *" 400 300" ]]; }
wait_until 30 shown_at_size || fail "the overlay does not show at 400 × 300: $(window_geometry "$window")"
read -r left top _ _ <<<"$(window_geometry "$window")"
shoot
expect_pixel 100 100 000000 "before any ink"

# A red ribbon from (80, 100) to (200, 100), 20 wide, and the golden tile at (256, 0).
ribbon=$(brush ribbon sourceOver 4294901760 "$(dab 80.0 100.0 10.0),$(dab 200.0 100.0 10.0)")
answer=$(probe_call overlay submitNativeInkFrame \
    "{\"sequence\":5,\"commands\":[$(stroke_frame "$ribbon"),$(fixture ink-tile-frame.json)]}")
grep -q '"ok":true' <<<"$answer" || fail "the frame was refused: $answer"
grep -q '"lastParsedCommandCount":2' <<<"$answer" || fail "parsed count: $answer"
expect_pixel 140 100 ff0000 "on the ribbon"
expect_pixel 140 108 ff0000 "inside the ribbon's width"
expect_pixel 140 115 000000 "beside the ribbon"
expect_pixel 256 0 ff0000 "the tile's opaque red pixel"
expect_pixel 257 0 008000 "the tile's half-transparent green pixel over black"
expect_pixel 256 1 000000 "the tile's clear pixel"
expect_pixel 258 0 000000 "beyond the tile"

# A frame erasing the ribbon's middle replaces the first.
eraser=$(brush eraseMask eraseMask 4278190080 "$(dab 140.0 100.0 15.0)")
answer=$(probe_call overlay submitNativeInkFrame \
    "{\"sequence\":6,\"commands\":[$(stroke_frame "$ribbon,$eraser")]}")
grep -q '"ok":true' <<<"$answer" || fail "the erasing frame was refused: $answer"
expect_pixel 140 100 000000 "under the eraser"
expect_pixel 100 100 ff0000 "the ribbon beside the eraser"
expect_pixel 256 0 000000 "the tile of the replaced frame"

# A refused frame leaves nothing drawn.
answer=$(probe_call overlay submitNativeInkFrame \
    "{\"sequence\":7,\"commands\":[$(fixture ink-tile-frame-over-budget.json)]}")
grep -q '"code":"invalidConfig"' <<<"$answer" || fail "the over-budget frame: $answer"
expect_pixel 100 100 000000 "after a refused frame"

probe_stop overlay
[ "$probe_status" -eq 0 ] || fail "the host exited with $probe_status"
probe_test_end host_native_ink

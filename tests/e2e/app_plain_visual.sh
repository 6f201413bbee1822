#!/usr/bin/env bash
# The real host with the real App on a 16-bit X server, which has no visual with alpha: the board
# cannot be see-through there and lies over black, and what the cursor's halo painted where the
# pointer was goes when the pointer moves on, instead of staying as a trail.
set -euo pipefail
host=$1
display_depth=16
. "$(dirname "$0")/app_program.sh"

start_program_and_find_toolbar "$work/before.png"
background=$(pixel "$work/before.png" 1500 900)
[ "$background" = "srgb(0,0,0)" ] || fail "the board is $background, not black, before the drag"
draw_test_stroke
xdotool mousemove 1500 900
shoot_test_stroke "$work/after.png" "$background"
# Beside the stroke, within the halo's reach where the pointer stopped on its way, and far from
# where it is now: black again once the page has followed the pointer.
black=$(hex "$work/before.png" 1500 900)
for point in "700 535" "800 585" "600 485"; do
    # shellcheck disable=SC2086
    set -- $point
    wait_pixel "$1" "$2" = "$black" ||
        fail "$1,$2 is $(hex "$work/now.png" "$1" "$2") after the pointer left"
done
[ "$(hex "$work/now.png" 750 575)" != "$black" ] || fail "no stroke at 750,575"

stop_program

[ "$failures" -eq 0 ] && echo "app plain visual: all checks passed"
exit "$failures"

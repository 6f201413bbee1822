#!/usr/bin/env bash
# The real host with the real App under a virtual X server, HOME in a temporary folder, driven
# through its toolbar and settings panel: text typed in place shows on the board, a saved session
# loaded after a clear brings the same pixels back, and the export writes a PNG of the board.
set -euo pipefail
host=$1
. "$(dirname "$0")/app_program.sh"
sessions="$HOME/Documents/Corvane Board/Sessions"
exported="$HOME/Documents/Corvane Board/Exports/corvane-board.png"

# The board area checked throughout: the typed text and a stroke, clear of the toolbar and panel.
area=700x300+1000+600
crop() { convert "$1" -crop "$area" +repage "$2"; }
# Brightest channel value in the area: 0 while the board there is clear (black without a
# compositing manager).
ink() { convert "$1" -crop "$area" +repage -format '%[fx:maxima]' info:; }
# Takes screenshots for up to 30 s until the command, run on the newest one, succeeds.
wait_shot() {
    wait_until 30 shot_shows "$@"
}
shot_shows() {
    shot "$work/now.png"
    "$@" "$work/now.png"
}
has_ink() { [ "$(ink "$1")" != 0 ]; }
no_ink() { [ "$(ink "$1")" = 0 ]; }
same_as_before() {
    crop "$1" "$work/now-area.png"
    [ "$(compare -metric AE "$work/before-area.png" "$work/now-area.png" null: 2>&1)" = 0 ]
}
has_file() { [ -n "$(find "$1" -type f -name "$2" 2>/dev/null)" ]; }

start_program_and_find_toolbar "$work/start.png"
# Buttons by their centres: after the padding and drag handle, tool buttons are 36 wide with 4
# between them, colour swatches 30 wide; rows 36 high with 8 between them.
panel_left=${BASH_REMATCH[3]}
left=$((BASH_REMATCH[3] + 36))
top=$((BASH_REMATCH[4] + 12))
primary=$((top + 18))
secondary=$((top + 36 + 8 + 18))
pen_x=$((left + 18))
text_x=$((left + 258))
settings_x=$((left + 188))
clear_x=$((left + 227))
press() { xdotool mousemove "$1" "$2" click 1; }
# The cursor halo follows the pointer; park it away from the checked area before each look.
park() { xdotool mousemove 1900 1060; }

# 1. Text typed in place: the editor opens on "Text", all selected, and the typed words replace
# it. After Enter the editor's box is gone and the ink is as wide as the words, not as the
# placeholder.
press "$text_x" "$primary"
press 1100 700
park
wait_shot has_ink || fail "the text editor did not open"
xdotool type --delay 40 "Hello board"
xdotool key Return
typed_text_shows() {
    local box
    [ "$(hex "$1" 1330 740)" = 000000 ] || return 1
    box=$(convert "$1" -crop "$area" +repage -format '%@' info:)
    [[ $box =~ ^([0-9]+)x ]] && [ "${BASH_REMATCH[1]}" -ge 100 ]
}
wait_shot typed_text_shows ||
    fail "the typed text does not show on the board (ink box $(convert "$work/now.png" -crop "$area" +repage -format '%@' info:))"

# A stroke next to it, so the session holds two kinds of item.
press "$pen_x" "$primary"
xdotool mousemove 1200 850 mousedown 1
for point in "1300 870" "1400 880" "1500 860"; do
    sleep 0.05
    # shellcheck disable=SC2086
    xdotool mousemove $point
done
xdotool mouseup 1
park
# The click highlight fades out over a few frames: the board is settled once two looks in a row
# show the same area with the stroke in it.
touch "$work/before-area.png"
settled_with_stroke() {
    [ "$(convert "$1" -crop 40x30+1280+855 +repage -format '%[fx:maxima]' info:)" != 0 ] || return 1
    cp "$work/before-area.png" "$work/previous-area.png"
    crop "$1" "$work/before-area.png"
    [ "$(compare -metric AE "$work/previous-area.png" "$work/before-area.png" null: 2>&1)" = 0 ]
}
wait_shot settled_with_stroke || fail "no stroke after the drag"

# The settings panel's full-width blue buttons, top to bottom: save session, export. Looked for
# in a column left of their labels; prints the top of each.
panel_x=$((panel_left + 136))
blue_buttons() {
    convert "$1" -crop "1x900+$((panel_left + 24))+130" +repage -depth 8 txt:- |
        awk 'NR > 1 { split($1, at, /[,:]/); blue = ($3 == "#5B8CFF")
                      if (blue && !was) from = at[2]; if (!blue && was && at[2] - from >= 20) print from + 130
                      was = blue }'
}
buttons=()
buttons_show() {
    shot "$work/panel.png"
    mapfile -t buttons < <(blue_buttons "$work/panel.png")
    [ "${#buttons[@]}" -ge 2 ]
}
find_buttons() { wait_until 30 buttons_show; }
press "$settings_x" "$secondary"
if ! find_buttons; then
    fail "the settings panel did not show its save and export buttons"
else
    # 3. Export writes a PNG of the board's size.
    press "$panel_x" "$((buttons[-1] + 10))"
    size=""
    exported_size() { size=$(identify -format '%wx%h' "$exported" 2>/dev/null); }
    wait_until 30 exported_size || true
    [ "$size" = 1920x1080 ] || fail "export wrote no 1920x1080 PNG (${size:-no readable file})"

    # 2. Save, clear, load: the same pixels come back.
    press "$panel_x" "$((buttons[-2] + 10))"
    wait_until 30 has_file "$sessions" '*.corvane-board.json' || fail "saving wrote no session file"
    press "$clear_x" "$secondary"
    park
    wait_shot no_ink || fail "Clear left ink on the board"
    find_buttons || fail "the settings panel lost its buttons"
    # "load session" sits 60 above the export button and opens the list of saved sessions,
    # whose first row shows about 30 below it.
    load_y=$((buttons[-1] - 60))
    press "$((panel_left + 58))" "$load_y"
    # The opened list pushes the export button down.
    export_button_pushed_down() { buttons_show && [ "${buttons[-1]}" -gt $((load_y + 60)) ]; }
    wait_until 30 export_button_pushed_down || fail "the list of saved sessions did not open"
    press "$panel_x" "$((load_y + 30))"
    park
    wait_shot same_as_before || fail "the loaded session does not show the pixels saved"
fi

stop_program
[ "$failures" -eq 0 ] && echo "app files: all checks passed"
exit "$failures"

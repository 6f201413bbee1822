#!/usr/bin/env bash
# Global hotkeys, the hold key and native pen samples, with another program focused: a
# registered shortcut reaches both the App and the focused window; the hold key held long enough
# to repeat gives exactly one key-down and one key-up on the key-event channel and never reaches
# the focused window; mouse movements give samples with rising sequence numbers.
set -euo pipefail
host=$1 toolkit=$2 probe=$3
. "$(dirname "$0")/probe_host.sh"
probe_test_begin
export CORVANE_NATIVE_INPUT=1

# The focused window: it logs the keys that reach it.
xev -event keyboard -geometry 400x300+1200+100 >"$work/focused.txt" &
focused_pid=$!
focused=$(xev_window)
reached_focused() { grep -c "keysym 0x[0-9a-f]*, $1)" "$work/focused.txt" || true; }
# reaches_focused KEY COUNT: whether more than COUNT presses of KEY have reached the focused window.
reaches_focused() { [ "$(reached_focused "$1")" -gt "$2" ]; }
# after_keys_settle: types x, which nobody withholds, and waits until the focused window has it.
# The server hands keys on in the order they were pressed, so any key pressed before it that was
# going to reach that window has reached it by then: a key that did not, never will.
after_keys_settle() {
    local before
    before=$(reached_focused x)
    xdotool key x
    wait_until 30 reaches_focused x "$before" || fail "x never reached the focused window"
}

probe_tree "$work/tree" "$host" "$toolkit" "$probe"
probe_start board "$work/tree"
probe_call board currentWindowState >/dev/null
grep -q 'hotkeys and pen samples are off' "$work/board.err" &&
    fail "the host could not watch input: $(cat "$work/board.err")"

before=$(probe_lines board)
probe_send board '{"keys":7}'
probe_wait board "$before" '{"reply":"listen"' >/dev/null
probe_call board registerGlobalHotkey \
    '{"action":"boardToggle","keyCode":66,"control":true,"shift":false,"alt":false,"meta":false}' |
    grep -q '"registered":true,"registration":2' || fail "Ctrl+B was not registered"
grep -q '"holdPolling":true' <<<"$(probe_call board startGlobalHotkeyMonitor)" ||
    fail "the hold key cannot be withheld"
xdotool windowactivate --sync "$focused" 2>/dev/null || xdotool windowfocus --sync "$focused"
has_focus() { [ "$(xdotool getwindowfocus)" = "$focused" ]; }
wait_until 30 has_focus || fail "the other program did not get the keyboard focus"

# A product hotkey is reported and still reaches the focused window.
before=$(probe_lines board)
xdotool key ctrl+b
grep -q '"keyCode":66,' <<<"$(probe_wait board "$before" '"type":"hotkey:boardToggle"')" ||
    fail "Ctrl+B did not carry its legacy key code"
wait_until 30 reaches_focused b 0 || fail "Ctrl+B did not reach the focused window"

# The hold key, held for 1.5 s: one down, one up, and nothing for the focused window.
before=$(probe_lines board)
xdotool keydown space
sleep 1.5 # the time the key is held, long enough for the server to repeat it
xdotool keyup space
probe_wait board "$before" '"type":"poll:keyUp"' >/dev/null || fail "no poll:keyUp"
# Nothing more is to come: a second down or up would show within half a second of the first up.
sleep 0.5
after_keys_settle
held=$(tail -n +"$((before + 1))" "$work/board.out")
downs=$(grep -c '"type":"poll:keyDown"' <<<"$held" || true)
ups=$(grep -c '"type":"poll:keyUp"' <<<"$held" || true)
[ "$downs" -eq 1 ] && [ "$ups" -eq 1 ] || fail "the hold gave $downs downs and $ups ups"
[ "$(reached_focused space)" -eq 0 ] || fail "the held Space reached the focused window"
# Held again: withheld again.
xdotool key space
after_keys_settle
[ "$(reached_focused space)" -eq 0 ] || fail "the second Space reached the focused window"
# Once the App cancels its subscription, Space is nobody's: it goes to the focused window.
probe_send board '{"cancelKeys":7}'
probe_wait board "$before" '{"reply":"cancel"' >/dev/null
xdotool key space
wait_until 30 reaches_focused space 0 || fail "Space stayed withheld without a subscription"

# Pointer samples while the App listens on the system events.
probe_send board '{"listen":"system_events"}'
probe_call board currentWindowState >/dev/null
xdotool mousemove 500 500
before=$(probe_lines board)
for step in 1 2 3 4; do
    xdotool mousemove_relative 5 "$step"
    sleep 0.05
done
samples() {
    tail -n +"$((before + 1))" "$work/board.out" | grep '"type":"input:sample"' |
        sed -E 's/.*"sequence":([0-9]+).*/\1/'
}
four_samples() { [ "$(samples | wc -l)" -ge 4 ]; }
wait_until 30 four_samples || fail "only $(samples | wc -l) samples for four moves"
sequences=$(samples || true)
count=$(wc -w <<<"$sequences")
sort -n -c <<<"$sequences" 2>/dev/null && [ "$(sort -u <<<"$sequences" | wc -l)" -eq "$count" ] ||
    fail "sequence numbers do not rise: $(tr '\n' ' ' <<<"$sequences")"

probe_stop board
[ "$probe_status" -eq 0 ] || fail "the host exited $probe_status: $(cat "$work/board.err")"
kill "$focused_pid"

probe_test_end hotkeys

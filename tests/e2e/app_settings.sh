#!/usr/bin/env bash
# The real host with the real App under a virtual X server, HOME in a temporary folder: a
# settings file that cannot be used is left exactly as it was by a start and a stop, and the log
# says why its settings are not in force.
set -euo pipefail
host=$1
. "$(dirname "$0")/app_program.sh"

# Starts the host with a fresh HOME whose settings file holds $1, waits until start-up is done,
# stops it with SIGTERM and checks the file is byte for byte what it was. Leaves $log and
# $settings.
run_with_settings() {
    local label=$1 content=$2
    local home=$work/home-$RANDOM$RANDOM
    local folder="$home/Library/Application Support/Corvane Board"
    settings="$folder/settings/settings.json"
    log="$folder/logs/corvane-release.log"
    mkdir -p "$(dirname "$settings")"
    printf '%s' "$content" >"$settings"
    cp "$settings" "$work/before"
    HOME=$home "$host" >/dev/null 2>"$work/err.txt" &
    local pid=$!
    wait_until 60 started_or_ended "$pid" "$(dirname "$log")" || true
    kill -TERM "$pid" 2>/dev/null || true
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$label: exit status $status: $(cat "$work/err.txt")"
    [ -f "$log" ] || { fail "$label: no log at $log"; return; }
    cmp -s "$work/before" "$settings" || fail "$label: the settings file changed"
    local others
    others=$(ls -A "$(dirname "$settings")" | grep -vx settings.json || true)
    [ -z "$others" ] || fail "$label: files next to the settings file: $others"
}
expect_event() {  # label, event name, fixed text that its line holds
    grep -qF -- "$3" <<<"$(grep -F "\"name\":\"$2\"" "$log")" ||
        fail "$1: no $2 event with '$3' in the log"
}

# Cut off in the middle: the defaults are in force and their hotkeys registered.
run_with_settings truncated '{"background_mode": 2, "pen_thickness": 4.5, "board_toggle_hot'
expect_event truncated settings.load_failed '"code":"invalidJson"'
expect_event truncated settings.operation_failed '"properties":{"code":"loadFailed"}'
expect_event truncated hotkey.registration '"action":"temporaryAnnotate","registered":true'

# Two actions on Control+Z: the rest of the file is in force, the hotkeys are the defaults.
run_with_settings duplicate '{
  "background_mode": 1,
  "pen_hotkey": {"key_code": 90, "requires_ctrl": true, "requires_shift": false, "requires_alt": false},
  "undo_hotkey": {"key_code": 90, "requires_ctrl": true, "requires_shift": false, "requires_alt": false},
  "future_setting": [1, 2, 3]
}
'
expect_event duplicate settings.operation_failed '"properties":{"code":"invalidHotkeys"}'
count=$(grep -c '"name":"hotkey.registration"' "$log" || true)
[ "$count" -eq 17 ] || fail "duplicate: $count registration records, not the defaults' 17"
grep -q '"name":"settings.load_failed"' "$log" && fail "duplicate: the file counted as unreadable"

[ "$failures" -eq 0 ] && echo "app settings: all checks passed"
exit "$failures"

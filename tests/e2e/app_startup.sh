#!/usr/bin/env bash
# The real host with the real App under a virtual X server, HOME in a temporary folder: what
# start-up writes to the log and the launch snapshot, with and without options, and how the
# process records its shut-down.
set -euo pipefail
host=$1 app=$2 toolkit=$3
. "$(dirname "$0")/app_program.sh"

# Runs the host with a fresh HOME until the snapshot is written, then sends SIGTERM as many
# times as asked and waits for the exit. Leaves $home, $logs, $out and $status.
run_app() {
    local terms=$1
    shift
    home=$work/home-$RANDOM$RANDOM
    logs="$home/Library/Application Support/Corvane Board/logs"
    out=$work/out.txt
    mkdir -p "$home"
    HOME=$home "$host" "$@" >"$out" 2>"$work/err.txt" &
    local pid=$!
    wait_until 60 started_or_ended "$pid" "$logs" || true
    for _ in $(seq "$terms"); do
        kill -TERM "$pid" 2>/dev/null || true
    done
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$*: exit status $status: $(cat "$work/err.txt")"
}

# The start-up's own events in the order they were logged. What the board page records once it
# is up is not start-up's business; the shut-down must still be the last line.
startup_events='^(diagnostics\.log_profile_fallback|overlay_compositor\.capability|ink_engine\.fallback|app\.start|runtime_diagnostics\.export|app\.shutdown)$'
event_names() {
    grep -o '"name":"[^"]*"' "$1" | cut -d'"' -f4 | grep -E "$startup_events" | tr '\n' ' '
    grep -q '"name":"app.shutdown"' <<<"$(tail -n 1 "$1")" || echo "(app.shutdown is not the last line)"
}
expect_in() {  # label, file, fixed text
    grep -qF -- "$3" "$2" || fail "$1: '$3' is missing from $(basename "$2")"
}

# A default start: the events in order, one shut-down, the snapshot at the logs folder.
run_app 1
log="$logs/corvane-release.log"
snapshot="$logs/runtime-diagnostics.json"
[ -f "$snapshot" ] || fail "default: no snapshot at $snapshot"
names=$(event_names "$log")
[ "$names" = "overlay_compositor.capability app.start runtime_diagnostics.export app.shutdown " ] ||
    fail "default: log events were '$names'"
expect_in default "$snapshot" '"logProfileSource": "buildModeDefault",'
expect_in default "$snapshot" '"diagnosticsLogPathHint": ".../logs/corvane-release.log",'
expect_in default "$snapshot" '"nativeRendererEnabled": false,'
[ "$(tail -c 2 "$snapshot" | od -An -c | tr -d ' ')" = '}\n' ] ||
    fail "default: the snapshot does not end with a newline"
[ -s "$out" ] && fail "default: something was printed: $(head -c 200 "$out")"

# An unknown profile on the command line: release, with the fallback warning first.
run_app 1 --corvane-log-profile=loud
names=$(event_names "$logs/corvane-release.log")
[ "$names" = "diagnostics.log_profile_fallback overlay_compositor.capability app.start runtime_diagnostics.export app.shutdown " ] ||
    fail "bad profile: log events were '$names'"
snapshot="$logs/runtime-diagnostics.json"
expect_in "bad profile" "$snapshot" '"logProfileSource": "fallback",'
expect_in "bad profile" "$snapshot" '"warningReason": "invalid_log_profile"'
expect_in "bad profile" "$snapshot" '"invalid_log_profile": 1'

# A development profile logs to a file stamped with the start time.
run_app 1 --corvane-log-profile=DEV
ls "$logs"/corvane-development-*.log >/dev/null 2>&1 || fail "development: no stamped log file"

# The standard-output copy: the file's exact text between the two marker lines.
CORVANE_LOG_STDOUT=1 run_app 1
snapshot="$logs/runtime-diagnostics.json"
expect_in stdout "$snapshot" '"stdout"'
sed -n '/^CORVANE_RUNTIME_DIAGNOSTICS_BEGIN$/,/^CORVANE_RUNTIME_DIAGNOSTICS_END$/p' "$out" |
    sed '1d;$d' >"$work/printed.json"
cmp -s "$work/printed.json" "$snapshot" || fail "stdout: the printed copy differs from the file"
[ "$(grep -c CORVANE_RUNTIME_DIAGNOSTICS_BEGIN "$out")" -eq 1 ] || fail "stdout: not printed once"

# A snapshot path of its own, trimmed.
CORVANE_RUNTIME_DIAGNOSTICS_PATH=" $work/elsewhere/snapshot.json " run_app 1
[ -f "$work/elsewhere/snapshot.json" ] || fail "snapshot path: no file at the given path"

# Two quick termination requests: one shut-down record.
run_app 2
count=$(grep -c '"name":"app.shutdown"' "$logs/corvane-release.log" || true)
[ "$count" -eq 1 ] || fail "two SIGTERMs: $count shut-down records"

# The pen-dynamics library is found beside the program: the snapshot says where, as a hint.
run_app 1
snapshot="$logs/runtime-diagnostics.json"
expect_in "library found" "$snapshot" '"status": "available",'
expect_in "library found" "$snapshot" '"lookupPathHint": ".../Frameworks/libcorvane_ink.so"'
grep -q '"name":"ink_engine.fallback"' "$logs/corvane-release.log" &&
    fail "library found: a fallback was recorded"

# An installation without the pen-dynamics library: the in-app engine serves, the fallback is
# recorded once, and no folder of the installation shows in the snapshot.
mkdir -p "$work/tree/bin" "$work/tree/lib"
cp "$host" "$work/tree/bin/"
cp "$app" "$work/tree/lib/libApp.so"
cp "$toolkit" "$work/tree/lib/"
host=$work/tree/bin/corvane-board run_app 1
snapshot="$logs/runtime-diagnostics.json"
count=$(grep -c '"name":"ink_engine.fallback"' "$logs/corvane-release.log" || true)
[ "$count" -eq 1 ] || fail "no library: $count fallback records"
expect_in "no library" "$logs/corvane-release.log" '"reason":"kilnDynamicLibraryMissing"'
expect_in "no library" "$snapshot" '"status": "dynamicLibraryMissing",'
expect_in "no library" "$snapshot" '"fallbackReason": "kilnDynamicLibraryMissing",'
expect_in "no library" "$snapshot" '"kilnDynamicLibraryMissing": 1'
grep -qF "$work" "$snapshot" && fail "no library: the snapshot shows a folder: $(grep -F "$work" "$snapshot")"

# A library file that does not load: its full path in the error is shortened in the snapshot.
mkdir -p "$work/tree/Frameworks"
echo "not a library" >"$work/tree/Frameworks/libcorvane_ink.so"
host=$work/tree/bin/corvane-board run_app 1
snapshot="$logs/runtime-diagnostics.json"
expect_in "broken library" "$snapshot" '"status": "loadFailed",'
expect_in "broken library" "$snapshot" '.../libcorvane_ink.so'
expect_in "broken library" "$snapshot" '"lookupPathHint": ".../Frameworks/libcorvane_ink.so"'
grep -qF "$work" "$snapshot" && fail "broken library: the snapshot shows a folder: $(grep -F "$work" "$snapshot")"

[ "$failures" -eq 0 ] && echo "app start-up: all checks passed"
exit "$failures"

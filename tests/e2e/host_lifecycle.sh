#!/usr/bin/env bash
# The host starts under X11, stays up, and exits 0 on SIGTERM; a missing or broken App library
# ends it with status 1 and a clear message, and so does an App whose start-up failed or an X
# server that is not there. Without a compositing manager it says so on standard error. Asked
# for its usage or version it answers and starts nothing.
set -euo pipefail
host=$1 app=$2 toolkit=$3 probe=$4
. "$(dirname "$0")/app_program.sh"

# Starts, stays up, exits 0 on SIGTERM.
"$host" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
# On a loaded machine loading its libraries alone may take seconds: wait for the App's start-up
# to be over rather than for a fixed time. Then it must stay up, which is checked for a stated
# second: a host that ends on its own after its start-up does so within that.
wait_until 60 started_or_ended "$pid" "$(dirname "$log")" || fail "the start-up did not finish"
sleep 1
if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit status after SIGTERM was $status: $(cat "$work/err.txt")"
else
    status=0
    wait "$pid" || status=$?
    fail "the host did not stay up (status $status): $(cat "$work/err.txt")"
fi
# No compositing manager runs on this server: the host says so, once, and what helps.
[ "$(grep -c "^corvane-board: no compositing manager is running, .*Starting one" "$work/err.txt")" -eq 1 ] ||
    fail "no single notice of the missing compositing manager: $(cat "$work/err.txt")"

# No X server to connect to: status 1 and a message naming the display, not the toolkit's abort.
# Display numbers are handed out from 0 up, so none of the tests' own servers is at 65000.
check_no_display() {
    local label=$1 display=$2 expected=$3
    local status=0
    env -u QT_QPA_PLATFORM DISPLAY="$display" timeout 30 "$host" >/dev/null 2>"$work/err.txt" ||
        status=$?
    [ "$status" -eq 1 ] || fail "$label: exit status $status, expected 1"
    grep -qF -- "$expected" "$work/err.txt" || fail "$label: stderr was '$(cat "$work/err.txt")'"
}
check_no_display "no server" ":65000" 'cannot connect to the X11 display ":65000"'
check_no_display "empty DISPLAY" "" "no X11 display: DISPLAY is not set"

# An installation tree without a usable App library.
check_broken_app() {
    local label=$1 expected=$2
    local status=0
    "$work/tree/bin/corvane-board" >/dev/null 2>"$work/err.txt" || status=$?
    [ "$status" -eq 1 ] || fail "$label: exit status $status, expected 1"
    grep -q "$expected" "$work/err.txt" || fail "$label: stderr was '$(cat "$work/err.txt")'"
}
mkdir -p "$work/tree/bin" "$work/tree/lib"
cp "$host" "$work/tree/bin/"
cp "$toolkit" "$work/tree/lib/"
check_broken_app "missing App" "App library is missing"
echo "not a library" >"$work/tree/lib/libApp.so"
check_broken_app "garbage App" "App library could not be loaded"
cp "$toolkit" "$work/tree/lib/libApp.so"
check_broken_app "App without entry point" "has no entry point corvane_app_main"
# The current folder is never searched: a good App there does not help.
rm "$work/tree/lib/libApp.so"
cp "$app" "$work/libApp.so"
(cd "$work" && check_broken_app "App only in the current folder" "App library is missing")

# Asked for its usage or its version, the program answers on standard output with status 0 and
# starts nothing: not in a tree without an App, not without a display, and its home stays empty.
check_answers() {
    local label=$1 expected=$2
    shift 2
    local status=0 home=$work/answer-home
    mkdir -p "$home"
    env -u DISPLAY HOME="$home" timeout 30 "$work/tree/bin/corvane-board" "$@" \
        >"$work/out.txt" 2>"$work/err.txt" || status=$?
    [ "$status" -eq 0 ] || fail "$label: exit status $status: $(cat "$work/err.txt")"
    grep -qE -- "$expected" "$work/out.txt" || fail "$label: standard output was '$(cat "$work/out.txt")'"
    [ ! -s "$work/err.txt" ] || fail "$label: standard error was '$(cat "$work/err.txt")'"
    [ -z "$(ls -A "$home")" ] || fail "$label: the program wrote into its home: $(ls -AR "$home")"
}
for option in --help -h "--corvane-log-profile=support --help"; do
    # shellcheck disable=SC2086
    check_answers "$option" '^Usage: corvane-board ' $option
    grep -qF CORVANE_NATIVE_INPUT "$work/out.txt" || fail "$option: the usage names no variable"
done
check_answers "--version" '^corvane-board [0-9]+\.[0-9]+\.[0-9]+$' --version
[ "$(wc -l <"$work/out.txt")" -eq 1 ] || fail "--version printed more than one line: $(cat "$work/out.txt")"

# An App whose start-up failed asks to exit with status 1 (the probe stands in for it): the
# host must end with that status, not with the 0 of an ordinary quit.
mkdir -p "$work/probe/bin" "$work/probe/lib"
cp "$host" "$work/probe/bin/"
cp "$toolkit" "$work/probe/lib/"
cp "$probe" "$work/probe/lib/libApp.so"
status=0
echo '{"exit":1}' | timeout 60 "$work/probe/bin/corvane-board" >/dev/null 2>"$work/err.txt" ||
    status=$?
[ "$status" -eq 1 ] || fail "an App whose start failed: exit status $status, expected 1"

[ "$failures" -eq 0 ] && echo "host lifecycle: all checks passed"
exit "$failures"

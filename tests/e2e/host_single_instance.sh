#!/usr/bin/env bash
# One host per user: a second start brings the running host to the front and exits 0 before its
# App starts, and the first keeps running, also when its lock file was deleted under it, when the
# first has no window yet and when several start at once; a lock that cannot be taken at all (a
# folder or a symbolic link in its place) ends the host with status 1 and the reason.
set -euo pipefail
host=$1 toolkit=$2 probe=$3
. "$(dirname "$0")/probe_host.sh"
probe_test_begin

probe_tree "$work/tree" "$host" "$toolkit" "$probe"
probe_start first "$work/tree"
probe_call first configureOverlay >/dev/null || fail "the first host did not answer"
lock="$HOME/Library/Application Support/Corvane Board/instance.lock"
[ -f "$lock" ] || fail "no lock file at $lock"

# Another window over the overlay, so that the activation has something to do.
xev -geometry 400x300+0+0 {first_fd}>&- >/dev/null &
xev_pid=$!
xev_window >/dev/null
overlay=$(overlay_window)
# xwininfo lists the root's children from the top down.
topmost() { xwininfo -root -children | awk '/^     0x/ {print $1}' | head -n 1; }
# The first host raises its window on its own time, after the second has gone.
overlay_on_top() { [ "$(printf '0x%x' "$(topmost)")" = "$(printf '0x%x' "$overlay")" ]; }

second_status=0
echo '{"call":"currentWindowState"}' | "$work/tree/bin/corvane-board" >"$work/second.out" \
    2>"$work/second.err" || second_status=$?
[ "$second_status" -eq 0 ] || fail "second host exited $second_status: $(cat "$work/second.err")"
[ ! -s "$work/second.out" ] || fail "the second host's App ran: $(cat "$work/second.out")"
wait_until 30 overlay_on_top || fail "the running overlay was not raised above the other window"
kill "$xev_pid"

kill -0 "$first_pid" 2>/dev/null || fail "the first host did not keep running"
grep -q '"visible":true' <<<"$(probe_call first currentWindowState)" ||
    fail "the first host lost its state"

# A cleaner deletes the lock file under the running host: later starts still hand over to it,
# also one that finds the file they made themselves.
rm "$lock"
for start in after-deletion after-that; do
    status=0
    echo '{"call":"currentWindowState"}' | "$work/tree/bin/corvane-board" >"$work/$start.out" \
        2>"$work/$start.err" || status=$?
    [ "$status" -eq 0 ] || fail "the start $start exited $status: $(cat "$work/$start.err")"
    [ ! -s "$work/$start.out" ] || fail "the start $start ran its App: $(cat "$work/$start.out")"
done
kill -0 "$first_pid" 2>/dev/null || fail "the first host did not outlive its lock file"
probe_call first currentWindowState >/dev/null || fail "the first host stopped answering"
probe_stop first
[ "$probe_status" -eq 0 ] || fail "the first host exited $probe_status at the end of its input"
[ -f "$lock" ] || fail "the lock file was deleted"

# A lock file left by an ended host is taken over.
probe_start again "$work/tree"
probe_call again currentWindowState >/dev/null || fail "a host after an ended one did not start"
probe_stop again

# Several starts at once: one host runs, each of the others hands over to it and exits 0.
export HOME=$work/together
mkdir -p "$HOME"
together=(t1 t2 t3 t4)
for name in "${together[@]}"; do
    probe_start "$name" "$work/tree"
done
running() {
    local name pid_var count=0
    for name in "${together[@]}"; do
        pid_var="${name}_pid"
        ! kill -0 "${!pid_var}" 2>/dev/null || count=$((count + 1))
    done
    [ "$count" -eq "${1}" ]
}
wait_until 60 running 1 || fail "not exactly one of the starts at once kept running"
for name in "${together[@]}"; do
    pid_var="${name}_pid"
    if kill -0 "${!pid_var}" 2>/dev/null; then
        probe_call "$name" currentWindowState >/dev/null || fail "the host that won did not answer"
        probe_stop "$name"
        [ "$probe_status" -eq 0 ] || fail "the host that won exited $probe_status"
    else
        probe_stop "$name"
        [ "$probe_status" -eq 0 ] ||
            fail "a start that lost exited $probe_status: $(cat "$work/$name.err")"
        [ ! -s "$work/$name.out" ] || fail "a start that lost ran its App: $(cat "$work/$name.out")"
    fi
done

# The host that holds the lock has no window yet (this shell holds it): a second start waits
# until that host can be asked, then brings it to the front. The window that stands in for it
# becomes the host's only once the second start is seen waiting.
export HOME=$work/early
lock="$HOME/Library/Application Support/Corvane Board/instance.lock"
mkdir -p "$(dirname "$lock")"
exec {held}<>"$lock"
flock -n "$held" || fail "this shell could not take the lock"
xev -name stand-in -geometry 300x200+0+0 {held}>&- >/dev/null &
stand_in_pid=$!
stand_in=$(timeout 30 xdotool search --sync --onlyvisible --name '^stand-in$' | head -n 1)
xev -geometry 400x300+0+0 {held}>&- >/dev/null &
xev_pid=$!
xev_window >/dev/null
echo '{"call":"currentWindowState"}' | "$work/tree/bin/corvane-board" >"$work/early.out" \
    2>"$work/early.err" {held}>&- &
early_pid=$!
opened_lock() { ls -l "/proc/$early_pid/fd" 2>/dev/null | grep -q 'instance\.lock$'; }
wait_until 30 opened_lock || fail "the second start never opened the lock"
xdotool set_window --class 'Corvane Board' "$stand_in"
xprop -id "$stand_in" -f _NET_WM_PID 32c -set _NET_WM_PID "$$"
early_status=0
wait "$early_pid" || early_status=$?
[ "$early_status" -eq 0 ] || fail "the waiting start exited $early_status: $(cat "$work/early.err")"
[ ! -s "$work/early.out" ] || fail "the waiting start ran its App: $(cat "$work/early.out")"
stand_in_on_top() { [ "$(printf '0x%x' "$(topmost)")" = "$(printf '0x%x' "$stand_in")" ]; }
wait_until 30 stand_in_on_top || fail "the waiting start did not bring the host to the front"
kill "$xev_pid" "$stand_in_pid"
exec {held}>&-

# A folder where the lock file belongs.
export HOME=$work/blocked
mkdir -p "$HOME/Library/Application Support/Corvane Board/instance.lock"
blocked_status=0
echo '{"call":"currentWindowState"}' | "$work/tree/bin/corvane-board" >"$work/blocked.out" \
    2>"$work/blocked.err" || blocked_status=$?
[ "$blocked_status" -eq 1 ] || fail "a blocked lock gave status $blocked_status"
grep -q "^Board instance lock unavailable: .*instance.lock" "$work/blocked.err" ||
    fail "the blocked lock's message was: $(cat "$work/blocked.err")"
[ ! -s "$work/blocked.out" ] || fail "the App ran despite the blocked lock"

# A symbolic link where the lock file belongs is not followed.
export HOME=$work/linked
lock="$HOME/Library/Application Support/Corvane Board/instance.lock"
mkdir -p "$(dirname "$lock")"
ln -s "$work/planted" "$lock"
linked_status=0
echo '{"call":"currentWindowState"}' | "$work/tree/bin/corvane-board" >"$work/linked.out" \
    2>"$work/linked.err" || linked_status=$?
[ "$linked_status" -eq 1 ] || fail "a linked lock gave status $linked_status"
grep -q "^Board instance lock unavailable: .*instance.lock: it is a symbolic link" \
    "$work/linked.err" || fail "the linked lock's message was: $(cat "$work/linked.err")"
[ ! -e "$work/planted" ] || fail "the lock was made at the link's target"
[ ! -s "$work/linked.out" ] || fail "the App ran despite the linked lock"

probe_test_end "single instance"

# Sourced by whole-program tests that drive the real host through the probe App (probe/README.md).

# probe_test_begin: a virtual display, a scratch folder $work removed at exit, HOME inside it,
# and fail() counting into $failures. A command that fails outside a check ends the script (the
# tests run with `set -e`): it says which, or a failure on a busy machine would leave no trace.
probe_test_begin() {
    . "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
    start_virtual_display
    work=$(mktemp -d)
    trap 'rm -rf "$work"; kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT
    trap 'echo "FAIL: stopped at line $LINENO (status $?): $BASH_COMMAND" >&2' ERR
    export HOME=$work/home
    mkdir -p "$HOME"
    failures=0
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# probe_test_end LABEL: says so when every check passed; exits with the number of failures.
probe_test_end() {
    [ "$failures" -eq 0 ] && echo "$1: all checks passed"
    exit "$failures"
}

# probe_tree DIR HOST TOOLKIT PROBE: a copy of the install layout with the probe as the App.
probe_tree() {
    mkdir -p "$1/bin" "$1/lib"
    cp "$2" "$1/bin/"
    cp "$3" "$1/lib/"
    cp "$4" "$1/lib/libApp.so"
}

# probe_start NAME TREE: starts TREE's host with its input from a pipe this shell keeps open;
# its output goes to $work/NAME.out and $work/NAME.err. Sets NAME_pid and NAME_fd. A process
# started in the background afterwards inherits the pipe and keeps the host from seeing the end
# of its input unless it closes it: `tool {NAME_fd}>&- &`.
probe_start() {
    local name=$1 tree=$2 fd
    mkfifo "$work/$name.in"
    # Made here: the opening of the pipe below waits for the host to open its input, not its
    # output, which a busy machine may leave for later than the first look at it.
    : >"$work/$name.out"
    : >"$work/$name.err"
    "$tree/bin/corvane-board" <"$work/$name.in" >>"$work/$name.out" 2>>"$work/$name.err" &
    printf -v "${name}_pid" %s "$!"
    exec {fd}>"$work/$name.in"
    printf -v "${name}_fd" %s "$fd"
}

# probe_send NAME LINE: one request line.
probe_send() {
    local fd_var="${1}_fd"
    printf '%s\n' "$2" >&"${!fd_var}"
}

# probe_lines NAME: how many lines NAME has printed so far.
probe_lines() {
    wc -l <"$work/$1.out"
}

# probe_wait NAME AFTER TEXT: waits (30 s at most) for a line after the first AFTER lines that
# holds TEXT, and prints it.
probe_wait() {
    if wait_until 30 probe_has_line "$@"; then
        printf '%s\n' "$probe_line"
        return 0
    fi
    echo "timed out waiting for $3 from $1" >&2
    return 1
}

# probe_has_line NAME AFTER TEXT: whether NAME printed a line holding TEXT after its first AFTER
# lines; the first such line is left in probe_line.
probe_has_line() {
    probe_line=$(grep -F -m1 -- "$3" < <(tail -n +"$(($2 + 1))" "$work/$1.out"))
}

# probe_call NAME METHOD [ARGS]: calls METHOD (ARGS a JSON value) and prints its answer line.
probe_call() {
    local name=$1 method=$2 args=${3:-} before
    before=$(probe_lines "$name")
    if [ -n "$args" ]; then
        probe_send "$name" "{\"call\":\"$method\",\"args\":$args}"
    else
        probe_send "$name" "{\"call\":\"$method\"}"
    fi
    probe_wait "$name" "$before" "{\"reply\":\"$method\""
}

# probe_stop NAME: ends NAME's input, so the probe asks the host to exit, waits for it and sets
# probe_status to its exit status. (Not in a subshell: the pipe and the process are this shell's.)
probe_stop() {
    local fd_var="${1}_fd" pid_var="${1}_pid" fd
    fd=${!fd_var}
    exec {fd}>&-
    probe_status=0
    wait "${!pid_var}" || probe_status=$?
}

# xev_window: waits (30 s at most: a machine busy with other tests can take long to start a
# client and have a window manager frame it) until an xev window is mapped and prints its id.
xev_window() {
    timeout 30 xdotool search --sync --onlyvisible --name '^Event Tester$' | head -n 1
}

# click_reaches LOG X Y: clicks at X,Y and tells whether the xev window writing LOG (started with
# -event button) saw the press. A second click follows at a sentinel point (1000,900: below and
# right of every overlay these tests place) whose press always reaches that window. The server
# delivers presses in order, so once the sentinel's press is logged the answer is known: there is
# no waiting for a press that never comes, and a busy machine only makes the answer later.
click_reaches() {
    local log=$1 sentinel='root:(1000,900)' before sentinels_before presses
    before=$(lines_with "$log" "ButtonPress event")
    sentinels_before=$(lines_with "$log" "$sentinel")
    xdotool mousemove "$2" "$3" click 1 mousemove 1000 900 click 1
    if ! wait_until 30 more_lines_with "$log" "$sentinel" "$sentinels_before"; then
        echo "the sentinel click at 1000,900 never reached the window below" >&2
        return 2
    fi
    presses=$(lines_with "$log" "ButtonPress event")
    [ "$presses" -ge $((before + 2)) ]
}

# lines_with FILE TEXT: how many lines of FILE hold the fixed TEXT.
lines_with() {
    grep -cF -- "$2" "$1" || true
}

# more_lines_with FILE TEXT COUNT: whether more than COUNT lines of FILE hold TEXT.
more_lines_with() {
    [ "$(lines_with "$1" "$2")" -gt "$3" ]
}

# overlay_window: the id of the overlay's window (the one with the host's window class).
overlay_window() {
    xdotool search --class '^Corvane Board$' | head -n 1
}

# overlay_viewable: whether a window of the host's class is mapped and shows on the screen.
overlay_viewable() {
    local window
    for window in $(xdotool search --class '^Corvane Board$'); do
        xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
    done
    return 1
}

# on_top ID: whether window ID is the topmost shown window on the root (xwininfo lists the root's
# children from the top down, hidden ones among them).
on_top() {
    local child
    for child in $(xwininfo -root -children | awk '/^     0x/ {print $1}'); do
        if xwininfo -id "$child" 2>/dev/null | grep -q "Map State: IsViewable"; then
            [ "$child" = "$(printf '0x%x' "$1")" ]
            return
        fi
    done
    return 1
}

# window_geometry ID: where window ID lies on the screen, as "X Y WIDTH HEIGHT".
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$NF} /Absolute upper-left Y:/ {y=$NF}
        /^  Width:/ {w=$NF} /^  Height:/ {h=$NF} END {print x, y, w, h}'
}

# window_at ID "X Y WIDTH HEIGHT": whether window ID lies there (the server moves it on its own
# time after the host asked).
window_at() {
    [ "$(window_geometry "$1")" = "$2" ]
}

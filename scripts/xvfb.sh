# Sourced: start_virtual_display [depth] starts an Xvfb (24 bits deep unless told) on a free
# display number, exports DISPLAY and stops the server when the calling shell exits. Without
# -noreset the server resets whenever its last client leaves, and a client connecting in that
# moment (a window manager starting while a script polls with xprop) loses its connection.
#
# The programs started afterwards see that server and nothing of the caller's session: a
# platform plugin chosen by the caller (QT_QPA_PLATFORM=offscreen, as a headless run of the unit
# tests sets it) would give them no X window at all, a Wayland session would make the host say
# that it cannot watch input, and a scale factor would move every pixel the tests read.
start_virtual_display() {
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE QT_SCALE_FACTOR \
        QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "1920x1080x${1:-24}" -nolisten tcp -noreset 3>"$numberFile" \
        2>/dev/null &
    VIRTUAL_DISPLAY_PID=$!
    trap 'kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT
    if ! wait_until 30 test -s "$numberFile"; then
        echo "could not start a virtual X server (Xvfb)" >&2
        rm -f "$numberFile"
        return 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$numberFile")"
    rm -f "$numberFile"
}

# wait_until SECONDS COMMAND [ARGUMENTS...]: runs COMMAND every twentieth of a second until it
# succeeds (status 0), or gives up with status 1 once SECONDS of wall-clock time have passed.
# The deadline is time, not a count of tries, so that a busy machine, on which each try (a
# screenshot, a client connecting) takes longer, makes a check later but not wrong. Deadlines
# are generous: they cost time only when the check fails anyway.
wait_until() {
    local seconds=$1
    shift
    local deadline=$((${EPOCHREALTIME/[.,]/} + seconds * 1000000))
    until "$@"; do
        ((${EPOCHREALTIME/[.,]/} < deadline)) || return 1
        sleep 0.05
    done
}

# start_window_manager: starts Openbox on the display and waits (30 s at most) until it has
# taken the screen; WINDOW_MANAGER_PID names it. A window mapped before that can be left
# unmapped by it.
start_window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    WINDOW_MANAGER_PID=$!
    if ! wait_until 30 window_manager_runs; then
        echo "the window manager (Openbox) did not start within 30 s" >&2
        return 1
    fi
}
window_manager_runs() {
    grep -q "window id" <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)"
}

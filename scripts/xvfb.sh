# Sourced: start_virtual_display [depth] starts an Xvfb (24 bits deep unless told) on a free
# display number, exports DISPLAY and stops the server when the calling shell exits. Without
# -noreset the server resets whenever its last client leaves, and a client connecting in that
# moment (a window manager starting while a script polls with xprop) loses its connection.
start_virtual_display() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "1920x1080x${1:-24}" -nolisten tcp -noreset 3>"$numberFile" \
        2>/dev/null &
    VIRTUAL_DISPLAY_PID=$!
    trap 'kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        [ -s "$numberFile" ] && break
        sleep 0.1
    done
    if [ ! -s "$numberFile" ]; then
        echo "could not start a virtual X server (Xvfb)" >&2
        rm -f "$numberFile"
        return 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$numberFile")"
    rm -f "$numberFile"
}

#!/usr/bin/env bash
# Start-up of Corvane Board side by side with gromit-mpx, the lightest annotation overlay of the
# same kind (Debian's; installed here with apt-get when missing, as is the session bus). On a
# virtual display of 1920x1080 with Openbox and xcompmgr, in ROUNDS interleaved rounds (the order
# rotates), each start with a fresh HOME and runtime folder and no sound server, StartupProbe times
#   exec -> the first window of the process mapped,
#   exec -> the first pixels drawn in the top band of the screen (Corvane Board's toolbar),
# and reads the resident memory and the loaded shared objects after REST seconds. Prints each
# start, the medians and the ratios to gromit-mpx's figures. The programs' own output is dropped.
# BareOverlayWindow (built beside the probe) runs in the same rounds: a toolkit window of the same
# kind and nothing else, the floor that our own start-up adds to. Every program gets a session
# bus of the run's own, as a desktop session has one: without it both toolkits' accessibility
# bridges try to start one, and Qt's waits for that on its first turn of the event loop.
# A machine busy with other work inflates both programs' times, not always alike: compare runs
# made on an idle machine.
#
#   bench/startup_against_peer.sh [-r ROUNDS] [-s REST] HOST PROBE
#     HOST: build/bin/corvane-board (its lib/ beside bin/); PROBE: build/bench/StartupProbe
#     (scripts/bench builds both helpers)
set -euo pipefail
rounds=6 rest=10
while getopts r:s: option; do
    case $option in
    r) rounds=$OPTARG ;;
    s) rest=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { sed -n '/^#   bench/,/^set/p' "$0" | grep -v '^set' >&2; exit 2; }
host=$(realpath "$1") probe=$(realpath "$2")
bare=$(dirname "$probe")/BareOverlayWindow
[ -x "$bare" ] || { echo "$bare is missing: scripts/bench builds it" >&2; exit 2; }

missing=()
for package in gromit-mpx dbus-daemon; do
    command -v "$package" >/dev/null || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing ${missing[*]} from Debian" >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi
for tool in Xvfb openbox xcompmgr xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done

. "$(dirname "$0")/../scripts/xvfb.sh"
start_virtual_display
work=$(mktemp -d)
WINDOW_MANAGER_PID="" compositor_pid="" bus_pid=""
trap 'kill $compositor_pid $WINDOW_MANAGER_PID $bus_pid 2>/dev/null || true; rm -rf "$work"
      kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT
start_window_manager
xcompmgr >/dev/null 2>&1 &
compositor_pid=$!
bus=$(dbus-daemon --session --fork --nopidfile --address="unix:path=$work/bus" --print-address=1 \
    --print-pid=1 | tr '\n' ' ')
bus_address=${bus%% *} bus_pid=${bus#* }

# run NAME [PROBE OPTIONS] -- PROGRAM...: one start in a fresh HOME; appends its line to NAME's file.
run() {
    local name=$1 home
    shift
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -m 700 "$home/runtime"
    local line
    line=$(env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
        PULSE_SERVER="unix:$home/runtime/no-sound-server" DBUS_SESSION_BUS_ADDRESS="$bus_address" \
        LANG=C.UTF-8 \
        "$probe" --rest "$rest" "$@" 2>>"$work/$name.err") || { cat "$work/$name.err" >&2; exit 1; }
    echo "$name: $line"
    echo "$line" >>"$work/$name"
    rm -rf "$home"
}

# start N [NAME]: the Nth of the three programs, its figures filed under NAME.
start() {
    case $1 in
    0) run "${2:-corvane}" --pixels 400 -- "$host" ;;
    1) run "${2:-gromit}" -- gromit-mpx -a ;;
    2) run "${2:-bare}" -- "$bare" ;;
    esac
}
# Each program's first start on the new display and bus pays once for what a desktop session has
# done long before (the accessibility bus started on demand, caches written): it is not counted.
for place in 0 1 2; do
    start $place warm-up >/dev/null
done
# Each program takes each place in the order in turn.
for round in $(seq "$rounds"); do
    for place in 0 1 2; do
        start $(((round + place) % 3))
    done
done

# median NAME KEY
median() {
    sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" "$work/$1" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2];
             else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
awk -v cm="$(median corvane map_ms)" -v gm="$(median gromit map_ms)" -v bm="$(median bare map_ms)" \
    -v cp="$(median corvane pixels_ms)" -v cr="$(median corvane rss_kb)" \
    -v gr="$(median gromit rss_kb)" -v br="$(median bare rss_kb)" \
    -v co="$(median corvane shared_objects)" -v go="$(median gromit shared_objects)" \
    -v bo="$(median bare shared_objects)" -v n="$rounds" 'BEGIN {
    printf "\nmedians of %d rounds          Corvane Board   gromit-mpx   ratio   target   Qt window alone\n", n
    printf "exec -> window mapped (ms)    %13.1f %12.1f %7.2f   <= 1.20 %17.1f\n", cm, gm, cm / gm, bm
    printf "exec -> toolbar pixels (ms)   %13.1f %12s %7.2f   <= 1.50 (of its window map)\n", cp, "-", cp / gm
    printf "resident at rest (MB)         %13.1f %12.1f %7.2f   <= 1.00 %17.1f\n", cr / 1024, gr / 1024, cr / gr, br / 1024
    printf "shared objects loaded         %13d %12d %24d\n", co, go, bo
}'

#!/usr/bin/env bash
# The installed program: the build tree installed with `cmake --install` into a temporary DESTDIR
# under a prefix of its own, then started under a virtual X server from a folder outside both
# trees, by name through PATH (as the desktop entry starts it) and through a link of the user's
# own to bin/corvane-board. Each start must show the overlay and take the App, the toolkit and the
# pen-dynamics library from the installed folder, never from the build tree.
set -euo pipefail
build=$1 cmake=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xvfb.sh"
start_virtual_display

work=$(mktemp -d)
pid=""
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"; kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix=/opt/corvane-test
root=$work/root
installed=$root$prefix
own=$installed/lib/corvane-board
if ! DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1; then
    echo "FAIL: cmake --install: $(cat "$work/install.txt")"
    exit 1
fi

# The layout: the program's own folder under lib/ and nothing else there, a relative link in bin/.
[ "$(readlink "$installed/bin/corvane-board")" = "../lib/corvane-board/bin/corvane-board" ] ||
    fail "bin/corvane-board is not the relative link to the host: $(ls -l "$installed/bin")"
for file in bin/corvane-board lib/libApp.so lib/libcorvane_toolkit.so lib/libcorvane_recorder.so \
    Frameworks/libcorvane_ink.so; do
    [ -f "$own/$file" ] || fail "lib/corvane-board/$file was not installed"
done
others=$(find "$installed/lib" -mindepth 1 -maxdepth 1 ! -name corvane-board)
[ -z "$others" ] || fail "installed into lib/ beside the program's folder: $others"

# The desktop entry is valid and names a program in bin/ and an icon in the theme.
entry=$installed/share/applications/corvane-board.desktop
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
[ -x "$installed/bin/$(sed -n 's/^Exec=//p' "$entry")" ] || fail "the entry's Exec is not in bin/"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 48 256; do
    picture=$installed/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ "$(identify -format '%wx%h' "$picture" 2>&1)" = "${size}x${size}" ] ||
        fail "no ${size}x${size} icon at $picture"
done

# snapshot_exported_or_ended PID LOGS: the program's log says its start-up snapshot is written,
# or the program is gone.
snapshot_exported_or_ended() {
    grep -qs runtime_diagnostics.export "$2/corvane-release.log" || ! kill -0 "$1" 2>/dev/null
}

# start WAY PROGRAM...: starts the installed program with a fresh HOME from a folder outside the
# trees, waits (at most 30 s) until its overlay window shows and its start-up snapshot is written,
# checks where its libraries came from, and ends it.
start() {
    local way=$1
    shift
    export HOME=$work/home-$way
    mkdir -p "$HOME"
    local logs="$HOME/Library/Application Support/Corvane Board/logs"
    "$@" >"$work/out.txt" 2>"$work/err.txt" &
    pid=$!
    if ! timeout 30 xdotool search --sync --class '^Corvane Board$' >/dev/null 2>&1; then
        fail "$way: no overlay window within 30 s: $(cat "$work/err.txt")"
    fi
    wait_until 30 snapshot_exported_or_ended "$pid" "$logs" || true
    grep -qF '"status": "available",' "$logs/runtime-diagnostics.json" ||
        fail "$way: the pen-dynamics library was not found: $(grep -s -A3 '"status"' "$logs/runtime-diagnostics.json")"
    for library in libApp.so libcorvane_toolkit.so libcorvane_ink.so; do
        local from
        from=$(awk '{print $6}' "/proc/$pid/maps" | grep -m1 "/$library\$" || true)
        case $from in
            "$own"/*) ;;
            *) fail "$way: $library was loaded from '${from:-nowhere}', not from $own" ;;
        esac
    done
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$way: exit status $status: $(cat "$work/err.txt")"
    pid=""
}

mkdir -p "$work/elsewhere" "$work/links"
cd "$work/elsewhere"
PATH=$installed/bin:$PATH start "by-name" corvane-board
ln -s "$installed/bin/corvane-board" "$work/links/board"
start "user-link" "$work/links/board"

[ "$failures" -eq 0 ] && echo "installed program: all checks passed"
exit "$failures"

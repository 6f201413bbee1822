#!/usr/bin/env bash
# The Debian package, built once with `cpack -G DEB` from the build tree into a temporary folder:
# the files it installs (dpkg-deb -c) and what it declares (dpkg-deb -f), read without installing.
set -euo pipefail
build=$1 cpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1; then
    echo "FAIL: cpack: $(cat "$work/cpack.txt")"
    exit 1
fi
packages=("$work"/out/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || { echo "FAIL: not one package: ${packages[*]}"; exit 1; }
package=${packages[0]}

# The fields, and the dependencies: what the binaries link, found by dpkg-shlibdeps (Qt, the
# C++ runtime, X11, FFmpeg, PulseAudio), and the font asked for by name. The program's own
# libraries are in the package, never dependencies.
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = corvane-board ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Version)" ] || fail "no Version"
depends=$(field Depends)
for needed in libc6 'libstdc\+\+6' libqt6core6 libqt6gui6 libqt6widgets6 libx11-6 libxi6 \
    'libavdevice[0-9]+' 'libavcodec[0-9]+' libpulse0 fonts-dejavu-core; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
grep -qi corvane <<<"$depends" && fail "Depends names the program's own libraries: $depends"

# The files: the layout of `cmake --install` under /usr, nothing else anywhere.
dpkg-deb -c "$package" >"$work/listing.txt"
awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$work/listing.txt" >"$work/files.txt"
for entry in \
    "./usr/bin/corvane-board -> ../lib/corvane-board/bin/corvane-board" \
    ./usr/lib/corvane-board/bin/corvane-board \
    ./usr/lib/corvane-board/lib/libApp.so \
    ./usr/lib/corvane-board/lib/libcorvane_toolkit.so \
    ./usr/lib/corvane-board/lib/libcorvane_recorder.so \
    ./usr/lib/corvane-board/Frameworks/libcorvane_ink.so \
    ./usr/share/applications/corvane-board.desktop \
    ./usr/share/icons/hicolor/48x48/apps/corvane-board.png; do
    grep -qxF -- "$entry" "$work/files.txt" || fail "the package lacks $entry"
done
places='usr/|usr/bin/|usr/bin/corvane-board -> .*|usr/lib/|usr/lib/corvane-board/.*|usr/share/'
places+='|usr/share/applications/.*|usr/share/icons/.*'
strays=$(grep -vE "^\./($places)?\$" "$work/files.txt" || true)
[ -z "$strays" ] || fail "files outside the program's places: $strays"
grep -q '^-rwxr-xr-x .* \./usr/lib/corvane-board/bin/corvane-board$' "$work/listing.txt" ||
    fail "the host is not executable: $(grep '/bin/corvane-board$' "$work/listing.txt")"

[ "$failures" -eq 0 ] && echo "package: all checks passed"
exit "$failures"

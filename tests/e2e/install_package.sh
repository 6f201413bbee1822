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

# The fields, and the dependencies: what the binaries link, found by dpkg-shlibdeps, and the font
# asked for by name. What the program needs to start is required (Qt, the C++ runtime, X11); what
# only the recording module it loads on first use links (FFmpeg, PulseAudio) is recommended, so
# that the program installs without them (it then starts and reports recording unavailable). The
# program's own libraries are in the package, never dependencies. The version is the one the
# program itself says.
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = corvane-board ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
# Without a display: the answer needs none (and a program that started instead would not stay).
says=$(env -u DISPLAY timeout 30 "$build/bin/corvane-board" --version 2>&1 || true)
[ "corvane-board $(field Version)" = "$says" ] || fail "Version is '$(field Version)', the program says '$says'"
# has FIELD PACKAGE: whether the field names PACKAGE (an extended regular expression).
has() { grep -qE "(^|, )$2( |,|$)" <<<"$(field "$1")"; }
for needed in libc6 'libstdc\+\+6' libqt6core6 libqt6gui6 libqt6widgets6 libx11-6 libxi6 \
    fonts-dejavu-core; do
    has Depends "$needed" || fail "Depends lacks $needed: $(field Depends)"
done
for recording in 'libavdevice[0-9]+' 'libavcodec[0-9]+' 'libavformat[0-9]+' libpulse0; do
    has Recommends "$recording" || fail "Recommends lacks $recording: $(field Recommends)"
done
if grep -qiE 'corvane|libav|libsw|libpulse' <<<"$(field Depends)"; then
    fail "Depends names the program's own libraries or recording's: $(field Depends)"
fi
grep -qi corvane <<<"$(field Recommends)" && fail "Recommends names the program's own libraries: $(field Recommends)"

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

#!/usr/bin/env bash
# The build scripts, run as they are with cmake, cpack and the package query standing in on
# PATH (nothing is built, installed or started): scripts/run builds into and starts from
# $CORVANE_BUILD_DIR as scripts/build does, and scripts/package configures its build with the
# batched options of the tests' build.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The stand-ins: every package counts as installed; cmake and cpack note their arguments, cmake
# makes the build folder and cpack a package in it.
mkdir "$work/stand-ins"
cat >"$work/stand-ins/dpkg-query" <<'STAND_IN'
#!/bin/sh
echo "install ok installed"
STAND_IN
cat >"$work/stand-ins/cmake" <<STAND_IN
#!/bin/sh
echo "\$*" >>"$work/cmake.txt"
while [ \$# -gt 0 ]; do
    [ "\$1" = -B ] && mkdir -p "\$2"
    shift
done
exit 0
STAND_IN
cat >"$work/stand-ins/cpack" <<STAND_IN
#!/bin/sh
echo "\$*" >>"$work/cpack.txt"
touch corvane-board_0_test.deb
STAND_IN
chmod +x "$work/stand-ins"/*
export PATH=$work/stand-ins:$PATH

# scripts/run with a build folder of its own: it builds there and starts the program found there.
build=$work/own-build
mkdir -p "$build/bin"
cat >"$build/bin/corvane-board" <<STAND_IN
#!/bin/sh
echo "\$*" >"$work/started.txt"
STAND_IN
chmod +x "$build/bin/corvane-board"
if ! CORVANE_BUILD_DIR=$build DISPLAY=:0 "$root/scripts/run" --one two >"$work/run.txt" 2>&1; then
    fail "scripts/run failed: $(cat "$work/run.txt")"
fi
grep -qF -- "-B $build " "$work/cmake.txt" || fail "scripts/run did not build into $build: $(cat "$work/cmake.txt")"
grep -qF -- "--build $build" "$work/cmake.txt" || fail "scripts/run did not build $build: $(cat "$work/cmake.txt")"
[ "$(cat "$work/started.txt" 2>/dev/null)" = "--one two" ] ||
    fail "scripts/run did not start $build/bin/corvane-board with its arguments"

# scripts/package: configured with every option of the batched build the tests use.
: >"$work/cmake.txt"
package=$work/package-build
if ! CORVANE_PACKAGE_BUILD_DIR=$package "$root/scripts/package" >"$work/package.txt" 2>&1; then
    fail "scripts/package failed: $(cat "$work/package.txt")"
fi
. "$root/scripts/batched-build.sh"
configure=$(grep -F -- "-B $package " "$work/cmake.txt" || true)
[ -n "$configure" ] || fail "scripts/package did not configure $package: $(cat "$work/cmake.txt")"
for option in "${BATCHED_BUILD[@]}" -DCORVANE_BUILD_TESTS=OFF; do
    grep -qE -- "(^| )$option( |$)" <<<"$configure" || fail "scripts/package configures without $option: $configure"
done
grep -qxF -- "-G DEB" "$work/cpack.txt" || fail "scripts/package did not pack: $(cat "$work/cpack.txt" 2>/dev/null)"

[ "$failures" -eq 0 ] && echo "scripts: all checks passed"
exit "$failures"

#!/bin/sh
# Regenerates the rendering goldens (NAME.png beside each NAME.corvane-board.json listed in
# goldens.txt) through corvane-devtool render, the application's own export.
# Usage: tests/rendering/golden/regenerate.sh BUILD_DIR     (e.g. build-render)
set -eu
build=${1:?usage: regenerate.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
devtool="$build/bin/corvane-devtool"
grep -v '^#' "$here/goldens.txt" | while read -r name width height ratio; do
    [ -n "$name" ] || continue
    QT_QPA_PLATFORM=offscreen "$devtool" render "$here/$name.corvane-board.json" "$here/$name.png" \
        --width "$width" --height "$height" --ratio "$ratio" --now 2025-01-01T12:00:00
done

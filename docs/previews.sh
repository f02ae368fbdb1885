#!/usr/bin/env bash
# Makes the previews in docs/ from the sample scene: Box01 and Pyramid,
# converted with normals (eye_distance 800, z_offset 400) and rendered by
# qmxtool. Usage: docs/previews.sh [BUILD_FOLDER], default build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/scene.asc "$work/"
preview() {  # object, output, render options...
    local object=$1 output=$2
    shift 2
    (cd "$work" && printf '%s\ny' "$object" | "$build/polyfold" scene.asc 256 800 400 >/dev/null)
    "$build/qmxtool" render "$work/scene.qmx" "$output" "$@"
}
preview Box01 docs/box01.png --tilt 20 --turn 30
preview Pyramid docs/pyramid.png --tilt 110 --turn 30

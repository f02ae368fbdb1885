#!/usr/bin/env bash
# Whole-run benchmark of polyfold on generated scenes, beside `wc -l` and
# assimp: times (min/median/max), ratios, peak RSS, the bytes sent to an 80x25
# terminal and callgrind instruction counts, printed as Markdown tables.
#
#   bench/run.sh [build-dir] [--runs N] [--seed N] [--profile] [--keep]
#
# build-dir holds the polyfold binary (default: build). --profile adds the
# top functions of the XL and L runs (perf where the CPU's counters can be
# read, callgrind otherwise); --keep leaves the generated files in place.
# Installs assimp-utils, valgrind, python3, g++ and time with apt-get when missing,
# and needs about 1 GB in the temporary folder. Not part of the test command.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=build
if [[ $# -gt 0 && $1 != --* ]]; then
    build=$1
    shift
fi
keep=0
pass=()
for arg in "$@"; do
    if [[ $arg == --keep ]]; then keep=1; else pass+=("$arg"); fi
done

polyfold=$build/polyfold
if [[ ! -x $polyfold ]]; then
    echo "no $polyfold: build it first, e.g." >&2
    echo "  cmake -B $build -S . -DCMAKE_BUILD_TYPE=Release && cmake --build $build -j8 --target polyfold" >&2
    exit 2
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [[ -z $build_type ]]; then
    # No type given when configuring: the project's own default applies.
    build_type=$(sed -n 's/^ *set(CMAKE_BUILD_TYPE \([A-Za-z]*\)).*/\1/p' "$here/../CMakeLists.txt")
    build_type="${build_type:-unknown}, the default"
fi

missing=()
command -v assimp >/dev/null || missing+=(assimp-utils)
command -v valgrind >/dev/null || missing+=(valgrind)
command -v python3 >/dev/null || missing+=(python3)
command -v g++ >/dev/null || missing+=(g++)
[[ -x /usr/bin/time ]] || missing+=(time)
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/polyfold-bench.XXXXXX")
if [[ $keep -eq 0 ]]; then
    trap 'rm -rf "$work"' EXIT
else
    echo "files kept in $work" >&2
fi

g++ -O2 -std=c++20 -Wall -Wextra -o "$work/make_scene" "$here/tools/make_scene.cpp"
python3 "$here/measure.py" --polyfold "$polyfold" --make-scene "$work/make_scene" \
    --work "$work" --build-type "$build_type" "${pass[@]}"

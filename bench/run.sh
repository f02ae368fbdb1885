#!/usr/bin/env bash
# Whole-run benchmark of polyfold on generated scenes, beside a bare read of
# the same file, `wc -l`, assimp and qmxtool: every figure a ratio of two
# commands timed in the same run, round by round (median, min and max of the
# per-round ratios), peak RSS, the bytes sent to an 80x25 terminal and
# callgrind instruction counts, printed as Markdown tables. It fails (status
# 1) when a command's exit status is not the expected one.
#
#   bench/run.sh [build-dir] [--runs N] [--seed N] [--profile] [--keep]
#                [--before OLD-build-dir]
#
# build-dir holds the polyfold and qmxtool binaries (default: build).
# --before times the binaries of OLD-build-dir too, each command right
# behind its twin in every round, and prints every figure for both.
# --runs sets the rounds (default 21); --profile adds the top functions of
# the XL and L runs (perf where the CPU's counters can be read, callgrind
# otherwise); --keep leaves the generated files in place. Installs
# assimp-utils, valgrind, python3, g++, time and util-linux (taskset) with
# apt-get when missing, and needs about 1.3 GB in the temporary folder and
# 60 MB on /dev/shm (the temporary folder when there is none). Not part of
# the test command.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=build
if [[ $# -gt 0 && $1 != --* ]]; then
    build=$1
    shift
fi
keep=0
before=
pass=()
while [[ $# -gt 0 ]]; do
    case $1 in
    --keep) keep=1 ;;
    --before)
        [[ $# -ge 2 ]] || { echo "--before needs a build folder" >&2; exit 2; }
        before=$2
        shift
        ;;
    *) pass+=("$1") ;;
    esac
    shift
done
if [[ -n $before ]]; then
    if [[ ! -x $before/polyfold || ! -x $before/qmxtool ]]; then
        echo "no $before/polyfold or $before/qmxtool" >&2
        exit 2
    fi
    pass+=(--before-polyfold "$before/polyfold" --before-qmxtool "$before/qmxtool")
fi

polyfold=$build/polyfold
qmxtool=$build/qmxtool
if [[ ! -x $polyfold || ! -x $qmxtool ]]; then
    echo "no $polyfold or $qmxtool: build them first, e.g." >&2
    echo "  cmake -B $build -S . -DCMAKE_BUILD_TYPE=Release && cmake --build $build -j8 --target polyfold qmxtool" >&2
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
command -v taskset >/dev/null || missing+=(util-linux)
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/polyfold-bench.XXXXXX")
# The --all figure writes 20,000 files a round: on a tmpfs, so that the
# disk's own time is not what it measures.
if [[ -d /dev/shm && -w /dev/shm ]]; then
    shm=$(mktemp -d /dev/shm/polyfold-bench.XXXXXX)
else
    shm=$(mktemp -d "$work/shm.XXXXXX")
fi
if [[ $keep -eq 0 ]]; then
    trap 'rm -rf "$work" "$shm"' EXIT
else
    echo "files kept in $work and $shm" >&2
fi

g++ -O2 -std=c++20 -Wall -Wextra -o "$work/make_scene" "$here/tools/make_scene.cpp"
g++ -O2 -std=c++20 -Wall -Wextra -o "$work/bare_read" "$here/tools/bare_read.cpp"
python3 "$here/measure.py" --polyfold "$polyfold" --qmxtool "$qmxtool" \
    --make-scene "$work/make_scene" --bare-read "$work/bare_read" \
    --work "$work" --shm "$shm" --build-type "$build_type" "${pass[@]}"

#!/usr/bin/env bash
# Compares whole runs of two polyfold binaries byte for byte: for every
# scene and every mode, the transcript (standard output through a pipe, the
# digits of the free-memory lines masked), standard error, the exit status
# and every file the run leaves in its folder (the .qmx files, and the scene
# itself, which must stay as it was). A restructuring must leave them all
# alike.
#
#   tools/compare_runs.sh POLYFOLD_A POLYFOLD_B OUT_DIR [SCENE.asc ...]
#       Without scenes: the repository's examples/scene.asc, and every .asc
#       of the folder $POLYFOLD_CORPUS when that is set. Exit status 0 when
#       every run is alike, 1 when any differs (the differences are listed),
#       2 for a wrong command line.
#   tools/compare_runs.sh --check-planted POLYFOLD OUT_DIR [SCENE.asc ...]
#       Shows that the comparison can fail: compares POLYFOLD with a wrapper
#       of it that appends one byte to standard output; status 0 only when
#       that difference is found.
#
# The runs of each binary go to OUT_DIR/a and OUT_DIR/b, one folder per scene
# and mode, each holding the run's files and its stdout, stderr and status.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    sed -n '9,17p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

if [ "${1:-}" = "--check-planted" ]; then
    [ $# -ge 3 ] || usage
    real=$(realpath "$2")
    out=$3
    shift 3
    mkdir -p "$out"
    wrapper="$(realpath "$out")/planted-polyfold"
    printf '#!/bin/sh\n"%s" "$@"\nstatus=$?\nprintf x\nexit $status\n' "$real" >"$wrapper"
    chmod +x "$wrapper"
    if "$0" "$real" "$wrapper" "$out/planted" "$@" >"$out/planted.log" 2>&1; then
        echo "the planted difference went unnoticed (see $out/planted.log)"
        exit 1
    fi
    echo "the planted difference was found:"
    grep -m 3 -E '^(diff|Only in|Binary files)' "$out/planted.log" || true
    exit 0
fi

[ $# -ge 3 ] || usage
bin_a=$(realpath "$1")
bin_b=$(realpath "$2")
out=$3
shift 3
for bin in "$bin_a" "$bin_b"; do
    [ -x "$bin" ] || { echo "not an executable: $bin" >&2; exit 2; }
done

scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
    scenes=("$repo/examples/scene.asc")
    if [ -n "${POLYFOLD_CORPUS:-}" ]; then
        scenes+=("$POLYFOLD_CORPUS"/*.asc)
    fi
fi

rm -rf "$out/a" "$out/b"
mkdir -p "$out/a" "$out/b"

# The free memory differs from run to run: its digits are masked.
mask() {
    sed -E '/Memory available|KBytes/ s/[0-9]+/N/g' "$1" >"$1.masked"
    mv "$1.masked" "$1"
}

# run BIN DIR INPUT ARGS...: one run in DIR (its working folder), INPUT on
# standard input through a pipe, standard output through a pipe too.
run() {
    local bin=$1 dir=$2 input=$3
    shift 3
    set +e
    (cd "$dir" && printf '%s' "$input" | "$bin" "$@" 2>stderr | cat >stdout
     echo "${PIPESTATUS[1]}" >status)
    set -e
    mask "$dir/stdout"
    mask "$dir/stderr"
}

# The first object's name (by --list of binary A, lenient when the strict
# scan finds none), for the dialogue's answer.
first_name() {
    local scene=$1 line
    line=$("$bin_a" --list "$scene" 2>/dev/null | head -n 1) ||
        true
    if [ -z "$line" ]; then
        line=$("$bin_a" --lenient --list "$scene" 2>/dev/null | head -n 1) || true
    fi
    printf '%b' "${line%%$'\t'*}"
}

runs=0
for scene in "${scenes[@]}"; do
    file=$(basename "$scene")
    name=$(first_name "$scene")
    for side in a b; do
        bin=$bin_a
        [ $side = b ] && bin=$bin_b
        # mode|input|arguments (the scene's name stands for @)
        while IFS='|' read -r mode input args; do
            dir="$out/$side/$file/$mode"
            mkdir -p "$dir"
            cp "$scene" "$dir/$file"
            read -r -a words <<<"$args"
            for i in "${!words[@]}"; do
                [ "${words[$i]}" = @ ] && words[$i]=$file
            done
            [[ " $args " == *" -o out "* ]] && mkdir -p "$dir/out"
            run "$bin" "$dir" "$(printf "$input" "$name")" "${words[@]}"
            [ $side = a ] && runs=$((runs + 1))
        done <<'MODES'
list||--list @
lenient-list||--lenient --list @
all-normals||--all --normals -o out @
lenient-all-no-normals||--lenient --all --no-normals -o out @
dialogue|%s\ny|@
numbers|%s\ny|@ 100 -1 $200 2
threads-1-list||--threads 1 --lenient --list @
threads-8-list||--threads 8 --lenient --list @
threads-3-all||--threads 3 --lenient --all --normals -o out @
multiply-all||--lenient --multiply 100 --all --normals -o out @
MODES
    done
done

# The usage errors need no scene.
for side in a b; do
    bin=$bin_a
    [ $side = b ] && bin=$bin_b
    for mode in no-arguments unknown-option output-without-value; do
        dir="$out/$side/usage/$mode"
        mkdir -p "$dir"
        case $mode in
            no-arguments) run "$bin" "$dir" "" ;;
            unknown-option) run "$bin" "$dir" "" --bogus scene.asc ;;
            output-without-value) run "$bin" "$dir" "" -o ;;
        esac
        [ $side = a ] && runs=$((runs + 1))
    done
done

if diff -r "$out/a" "$out/b" >"$out/differences"; then
    echo "$runs runs of each binary over ${#scenes[@]} scenes: alike"
    exit 0
fi
echo "$runs runs of each binary over ${#scenes[@]} scenes: they differ"
head -n 40 "$out/differences"
exit 1

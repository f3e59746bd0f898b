# shellcheck shell=bash
# shellcheck disable=SC2154 # veks_root: set by the script that sources this file
# Configures and builds the program into a build folder.
# Sourced by ./run and ./test.

# build_tree <build dir> [cmake option...]: the one build of a checkout
# (./run, ./test, the package and the benchmarks all use build/app with these
# options), so that a tree built by one is up to date for the others. One
# build at a time. Options given come after these (the sanitizer build).
# VEKS_BUILD_TARGETS (names separated by blanks) builds only those targets
# and what they need.
build_tree() {
    local dir=$1 lock status=0 targets=()
    shift
    read -r -a targets <<<"${VEKS_BUILD_TARGETS:-all}"
    mkdir -p "$dir"
    exec {lock}>"$dir/.build.lock"
    if ! flock -n "$lock"; then
        echo "Another build is busy in $dir; waiting for it..."
        flock "$lock"
    fi
    echo "Building in $dir"
    # Compiled through ccache, so that a build of sources compiled before (a
    # fresh clone, the sanitizer builds CI makes again on every run) takes
    # them from the cache. Every build leaves the checkout's path out of its
    # objects, so a clone anywhere finds the objects of another one.
    if ! { CCACHE_BASEDIR=$veks_root CCACHE_NOHASHDIR=1 cmake -S "$veks_root" -B "$dir" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEKS_WERROR=ON \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" &&
        CCACHE_BASEDIR=$veks_root CCACHE_NOHASHDIR=1 \
            cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"; } >"$dir/build.log" 2>&1; then
        cat "$dir/build.log" >&2
        echo "The build failed (log: $dir/build.log)." >&2
        status=1
    fi
    exec {lock}>&-
    return "$status"
}

# require_writable <folder>...: stops at once, saying why, when this user may
# not write to one of the folders that exist.
require_writable() {
    local folder
    for folder in "$@"; do
        if [ -e "$folder" ] && [ ! -w "$folder" ]; then
            echo "$(basename "$0"): you ($(id -un)) may not write to $folder." >&2
            echo "It builds into build/ and keeps its files in var/ of the checkout: run it as the user" >&2
            echo "who owns the checkout, or clone the repository into a folder of your own." >&2
            exit 1
        fi
    done
}

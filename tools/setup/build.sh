# Configures and builds the program into a build folder.
# Sourced by ./run and ./test.

# build_tree <build dir> [extra cmake arguments...]
build_tree() {
    local dir=$1
    shift
    mkdir -p "$dir"
    echo "Building in $dir"
    if ! { cmake -S "$veks_root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
        cmake --build "$dir" --parallel "$(nproc)"; } >"$dir/build.log" 2>&1; then
        cat "$dir/build.log" >&2
        echo "The build failed (log: $dir/build.log)." >&2
        return 1
    fi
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

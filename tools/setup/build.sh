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

#!/usr/bin/env bash
# Builds the Debian package of the program into build/package and prints its
# path. Install it on a workstation with:  apt install ./veks_<version>_amd64.deb
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/.." && pwd)
for lib in packages build; do
    source "$veks_root/tools/setup/$lib.sh"
done
ensure_packages
dir=$veks_root/build/package
build_tree "$dir" -DCMAKE_BUILD_TYPE=Release
(cd "$dir" && cpack -G DEB >"$dir/cpack.log" 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
ls "$dir"/veks_*.deb

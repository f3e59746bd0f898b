#!/usr/bin/env bash
# Builds the Debian packages of the program (veks and its debug symbols,
# veks-dbgsym) into build/package from the build of ./run and ./test, and
# prints their paths. Install on a workstation with:
#   apt install ./veks_<version>_amd64.deb
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/setup/packages.sh
source "$veks_root/tools/setup/packages.sh"
# shellcheck source=tools/setup/build.sh
source "$veks_root/tools/setup/build.sh"
require_writable "$veks_root" "$veks_root/build" "$veks_root/build/app"
ensure_packages
build_tree "$veks_root/build/app"
# The operator's manual with the program's own pictures goes into the package.
"$veks_root/tools/manual/build" >/dev/null
dir=$veks_root/build/package
mkdir -p "$dir"
(cd "$veks_root/build/app" && cpack -G DEB -B "$dir" >"$dir/cpack.log" 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
ls "$dir"/veks_*.deb "$dir"/veks-dbgsym_*.ddeb 2>/dev/null || ls "$dir"/veks*.deb

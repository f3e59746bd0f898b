#!/usr/bin/env bash
# Two builds of one commit give the same packages byte for byte: the build
# tree of ./test (VEKS_BUILD_DIR, packed as tools/package.sh packs it) and
# the commit cloned into a folder of another path, configured, built and
# packed as a package build is (without the tests). Both pack the one
# operator's manual that ./test made: its pictures show the demo rack on the
# day and at the minute they were taken, so the manual is an input of the
# package here, not something a build can make twice the same.
# Needs VEKS_SOURCE_DIR and VEKS_BUILD_DIR.
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
work=$(mktemp -d /tmp/veks-reproducible.XXXXXX)
trap '[ -n "${VEKS_KEEP:-}" ] || rm -rf "$work"' EXIT
commit=$(git -C "$VEKS_SOURCE_DIR" rev-parse HEAD)
if [ -n "$(git -C "$VEKS_SOURCE_DIR" status --porcelain --untracked-files=no)" ]; then
    echo "# the checkout has changes of its own: its build is not of commit $commit alone" >&2
fi

# pack <build dir> <package dir>
pack() {
    (cd "$1" && cpack -G DEB -B "$2") >"$2.log" 2>&1 || { tail -n 30 "$2.log" >&2; return 1; }
}
pack "$VEKS_BUILD_DIR" "$work/first"

second=$work/second/and/longer/veks
git clone -q --no-checkout "$VEKS_SOURCE_DIR" "$second"
git -C "$second" checkout -q "$commit"
# build/app, built as ./test and tools/package.sh build it (the build
# folder's path within the checkout is in the debug information), but
# compiled anew: ccache stores what it compiles and takes nothing stored.
tree=$second/build/app
# shellcheck source=tools/setup/build.sh
source "$VEKS_SOURCE_DIR/tools/setup/build.sh"
veks_root=$second VEKS_BUILD_TARGETS=all CCACHE_RECACHE=1 build_tree "$tree" -DBUILD_TESTING=OFF >&2
# Copied anew, so that they are newer than the sources they are made of and
# the pack's build of every target leaves them as they are.
cp -r "$VEKS_BUILD_DIR/manual/shots" "$VEKS_BUILD_DIR/manual/html" "$VEKS_BUILD_DIR/manual/veks-manual.pdf" "$tree/manual/"
pack "$tree" "$work/second-package"

for kind in deb ddeb; do
    first=$(ls "$work"/first/*."$kind")
    other=$(ls "$work"/second-package/*."$kind")
    differ=
    if ! cmp -s "$first" "$other"; then
        dpkg-deb -R "$first" "$work/first-$kind"
        dpkg-deb -R "$other" "$work/second-$kind"
        differ=$(diff -rq "$work/first-$kind" "$work/second-$kind" | sed "s|$work/||g" || true)
        differ=${differ:-the files are the same, the archives not}
    fi
    check "two builds of one commit make the same .$kind" "$(basename "$first")" "$(basename "$other")${differ:+: $differ}"
done
tap_finish

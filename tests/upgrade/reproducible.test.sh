#!/usr/bin/env bash
# Two builds of one commit give the same packages byte for byte: the commit
# of this checkout cloned twice, into folders of different paths, and each
# configured, built and packed as tools/package.sh would (without the tests).
# Needs VEKS_SOURCE_DIR.
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
work=$(mktemp -d /tmp/veks-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$VEKS_SOURCE_DIR" rev-parse HEAD)

build() {
    local checkout=$1
    git clone -q --no-checkout "$VEKS_SOURCE_DIR" "$checkout"
    git -C "$checkout" checkout -q "$commit"
    if ! { cmake -S "$checkout" -B "$checkout/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
        cmake --build "$checkout/build" --parallel "$(nproc)" &&
        (cd "$checkout/build" && cpack -G DEB -B "$checkout/package"); } >"$checkout.log" 2>&1; then
        tail -n 30 "$checkout.log" >&2
        return 1
    fi
}
build "$work/one/veks"
build "$work/second/and/longer/veks"
for kind in deb ddeb; do
    first=$(ls "$work"/one/veks/package/*."$kind")
    second=$(ls "$work"/second/and/longer/veks/package/*."$kind")
    differ=
    if ! cmp -s "$first" "$second"; then
        dpkg-deb -R "$first" "$work/first-$kind"
        dpkg-deb -R "$second" "$work/second-$kind"
        differ=$(diff -rq "$work/first-$kind" "$work/second-$kind" | sed "s|$work/||g" || true)
        differ=${differ:-the files are the same, the archives not}
    fi
    check "two builds of one commit make the same .$kind" "$(basename "$first")" "$(basename "$second")${differ:+: $differ}"
done
tap_finish

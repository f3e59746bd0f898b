#!/usr/bin/env bash
# ./run in a copy of the checkout, in the cases that stop before the build:
# a data folder that holds something but no cluster, a checkout the user may
# not write to, --stop and what it says, and a second ./run that waits for
# the first. Needs the environment of ./test (VEKS_SOURCE_DIR).
set -euo pipefail

veks_root=$VEKS_SOURCE_DIR
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"
# shellcheck source=tests/db/fixtures/tap.sh
source "$veks_root/tests/db/fixtures/tap.sh"
work=$(mktemp -d /tmp/veks-run.XXXXXX)
chmod 755 "$work"
checkout=$work/checkout
data=$checkout/var/pgdata
trap 'cluster_stop "$data" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
mkdir -p "$checkout/tools"
cp "$veks_root/run" "$checkout/"
cp -r "$veks_root/tools/setup" "$checkout/tools/"

# run_as_self / run_as_other <arguments>: ./run's output (both streams) and
# then its exit status on a line of its own. "Other" is a user who may read
# the checkout but write nothing in it.
run_as_self() { (cd "$checkout" && ./run "$@" 2>&1; echo "status $?") || true; }
run_as_other() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd "$checkout" && runuser -u nobody -- ./run "$@" 2>&1; echo "status $?") || true
    else
        chmod -R a-w "$checkout"
        run_as_self "$@"
        chmod -R u+w "$checkout"
    fi
}

mkdir -p "$data"
echo "kept" >"$data/precious.txt"
answer=$(run_as_self --no-gui)
check "a data folder with files but no cluster stops ./run" "status 1" "$(tail -n1 <<<"$answer")"
check "saying what is wrong" "yes" \
    "$(grep -q "is not empty, but holds no database cluster (PG_VERSION is missing)" <<<"$answer" && echo yes)"
check "and how to start afresh" "yes" "$(grep -q "rm -rf \"$data\" and ./run again" <<<"$answer" && echo yes)"
check "and the folder keeps what it held" "kept" "$(cat "$data/precious.txt")"
rm -rf "$data"

answer=$(run_as_other --no-gui)
check "a checkout the user may not write to stops ./run at once" "status 1" "$(tail -n1 <<<"$answer")"
check "saying so" "yes" "$(grep -q "may not write to $checkout" <<<"$answer" && echo yes)"

check "--stop without a local database says so" \
    "There is no local database in $data, so no server to stop.|status 0" "$(run_as_self --stop | paste -sd '|')"
cluster_init "$data" "$checkout/var/pgsocket" "fsync = off"
cluster_start "$data"
check "--stop stops a running server and says so" "Local database server stopped.|status 0" \
    "$(run_as_self --stop | paste -sd '|')"
check "the server is down" "no" "$(cluster_running "$data" && echo yes || echo no)"
check "--stop again says it was not running" "The local database server was not running.|status 0" \
    "$(run_as_self --stop | paste -sd '|')"
cluster_start "$data"
if [ "$(id -u)" -ne 0 ]; then chmod 000 "$data"; fi
answer=$(run_as_other --stop)
if [ "$(id -u)" -ne 0 ]; then chmod 700 "$data"; fi
check "--stop by a user who cannot reach the server says so and fails" "yes|status 1" \
    "$(grep -q "Could not reach the local database server in $data" <<<"$answer" && echo yes)|$(tail -n1 <<<"$answer")"
check "and leaves it running" "yes" "$(cluster_running "$data" && echo yes || echo no)"

# A second ./run waits while the first holds the lock of the checkout.
exec {held}>"$checkout/var/run.lock"
flock "$held"
(cd "$checkout" && ./run --stop >"$work/second" 2>&1) &
second=$!
# Once it says so, a little time for it to go on if it did not wait.
for _ in $(seq 100); do
    grep -q 'waiting for it' "$work/second" && break
    sleep 0.1
done
sleep 0.3
check "a second ./run waits for the first" "running|Another ./run is busy with this checkout; waiting for it..." \
    "$(kill -0 "$second" 2>/dev/null && echo running)|$(cat "$work/second")"
flock -u "$held"
wait "$second"
check "and goes on when the first is done" "Local database server stopped." "$(tail -n1 "$work/second")"

# Without a display ./run says what to run instead, before it builds
# anything (this checkout has nothing to build).
answer=$( (cd "$checkout" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./run 2>&1; echo "status $?") || true)
check "without a display ./run stops before the build and names --no-gui" "yes|status 1" \
    "$(grep -q "Run ./run --no-gui" <<<"$answer" && ! grep -q "Building" <<<"$answer" && echo yes)|$(tail -n1 <<<"$answer")"

# A checkout in a folder the server's user cannot enter (root's home, a
# folder of mktemp -d): the cluster lives in a folder of its own that the
# checkout's var/pgdata and var/pgsocket name, found again by --stop.
if [ "$(id -u)" -eq 0 ]; then
    hidden=$(mktemp -d /tmp/veks-hidden.XXXXXX)
    trap 'cluster_stop "$data" >/dev/null 2>&1 || true; cluster_stop "${outside:-/nonexistent}" >/dev/null 2>&1 || true
        rm -rf "$work" "$hidden" "${outside_home:-}"' EXIT
    mkdir -p "$hidden/checkout/var"
    cp -r "$checkout/run" "$checkout/tools" "$hidden/checkout/"
    local_cluster_folders "$hidden/checkout/var"
    outside=$data outside_socket=$socket outside_home=$(dirname "$data")
    check "the cluster goes where the server's user can reach it" "yes yes" \
        "$(runuser -u postgres -- test -x "$outside_home" && echo yes) $(case $outside in "$hidden"/*) echo no ;; *) echo yes ;; esac)"
    local_cluster_folders "$hidden/checkout/var"
    check "and is found there again" "$outside $outside_socket" "$data $socket"
    cluster_init "$outside" "$outside_socket" "fsync = off"
    cluster_start "$outside"
    check "--stop of that checkout stops its server" "Local database server stopped.|status 0" \
        "$( (cd "$hidden/checkout" && ./run --stop 2>&1; echo "status $?") | paste -sd '|')"
    data=$checkout/var/pgdata
fi

# --simulate needs the number of operations to load, and nothing else.
for bad in "" 0 abc 1000 "3 4"; do
    # shellcheck disable=SC2086 # "3 4" is two arguments
    answer=$(run_as_self --simulate $bad)
    check "--simulate ${bad:-without a number} prints the usage and fails" \
        "usage: ./run [--no-gui | --stop | --simulate N | --help]|status 2" "$(head -n1 <<<"$answer")|$(tail -n1 <<<"$answer")"
done
answer=$(run_as_self --help)
check "--help prints the usage and succeeds" "usage: ./run [--no-gui | --stop | --simulate N | --help]|status 0" \
    "$(head -n1 <<<"$answer")|$(tail -n1 <<<"$answer")"

tap_finish

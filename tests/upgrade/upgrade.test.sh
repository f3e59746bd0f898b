#!/usr/bin/env bash
# An upgrade as a site makes it: the package of the last release before the
# schema versions (built from its commit) installed in a throw-away Debian 12
# root, its central database set up and a user logged in through the
# program's own code of that release; then this package installed over it
# and its schema step run. The old program, still logged in, is told that the
# database was upgraded, and after a new login that it is too old; this
# version's program logs in and saves; nothing of the data is lost.
# The root comes from debootstrap, the packages from Debian's archive; both,
# and the old package, are kept in VEKS_TEST_CACHE (default
# /var/cache/veks-test) for the next run. Needs the environment of ./test,
# VEKS_BUILD_DIR and VEKS_SESSION_DRIVER, and root.
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "# skipped: a Debian root needs root (debootstrap, chroot, mount)"
    exit 77
fi
old_commit=b2e562f
cache=${VEKS_TEST_CACHE:-/var/cache/veks-test}
mkdir -p "$cache"
work=$(mktemp -d /tmp/veks-upgrade.XXXXXX)
chmod 755 "$work"
root=$work/root
db=upgrade_$$
mounts=()
old_driver_pid=
cleanup() {
    if [ -n "$old_driver_pid" ]; then kill "$old_driver_pid" 2>/dev/null || true; fi
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
    dropdb --if-exists "$db" 2>/dev/null || true
    # Never remove through a mount that is still there (the host's /dev, the
    # test server's socket).
    if grep -q " $work/" /proc/self/mounts; then
        echo "# $work is left as it is: something is still mounted in it" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT
# logged <log> <command...>: quiet, but for the end of the log when it fails.
logged() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        echo "# failed: $*" >&2
        tail -n 30 "$log" >&2
        return 1
    fi
}

# The old package and the old program's login, built once from its commit.
old_deb=$cache/veks-$old_commit.deb
old_driver=$cache/session_driver-$old_commit
if [ ! -f "$old_deb" ] || [ ! -x "$old_driver" ]; then
    git clone -q --no-checkout "$VEKS_SOURCE_DIR" "$work/old"
    git -C "$work/old" checkout -q "$old_commit"
    cat >>"$work/old/CMakeLists.txt" <<CMAKE
add_executable(upgrade_session_driver $VEKS_SOURCE_DIR/tests/upgrade/session_driver.cpp)
target_link_libraries(upgrade_session_driver PRIVATE veks_db Qt6::Gui)
CMAKE
    logged "$work/old-build.log" cmake -S "$work/old" -B "$work/old/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=OFF
    logged "$work/old-build.log" cmake --build "$work/old/build" --parallel "$(nproc)"
    (cd "$work/old/build" && logged "$work/old-cpack.log" cpack -G DEB -B "$work/old/package")
    cp "$(ls "$work"/old/package/veks_*.deb)" "$old_deb"
    cp "$work/old/build/upgrade_session_driver" "$old_driver"
    rm -rf "$work/old"
fi
(cd "$VEKS_BUILD_DIR" && logged "$work/cpack.log" cpack -G DEB -B "$work/new")
new_deb=$(ls "$work"/new/veks_*.deb)

# A Debian 12 root with its package lists; the packages it downloads stay in
# the cached root for the next run.
base=$cache/bookworm-root
if [ ! -f "$base/.complete" ]; then
    rm -rf "$base"
    logged "$work/debootstrap.log" debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian
    cp /etc/resolv.conf "$base/etc/resolv.conf"
    logged "$work/apt.log" chroot "$base" apt-get update
    touch "$base/.complete"
fi
cp -a "$base" "$root"
bind() {
    mkdir -p "$root$2"
    mount "${@:3}" "$1" "$root$2"
    mounts+=("$root$2")
}
bind proc /proc -t proc
bind /dev /dev --bind
# The test's database server, at the same path inside.
bind "$PGHOST" "$PGHOST" --bind
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
apt_install() {
    cp "$1" "$root/tmp/"
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$1")"
}
keep_downloads() { cp -n "$root"/var/cache/apt/archives/*.deb "$base/var/cache/apt/archives/" 2>/dev/null || true; }

logged "$work/install-old.log" apt_install "$old_deb"
keep_downloads
check "the old package is installed" "1.0.0" "$(in_root dpkg-query -W veks | cut -f 2)"

# The old release sets up the central database and its first administrator.
answer=$(printf 'chief\nстарый-пароль\nстарый-пароль\n' |
    in_root veks-central-db --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db" 2>&1) || true
check "the old veks-central-db sets up the database" yes "$(grep -q 'The administrator chief was created' <<<"$answer" && echo yes)"
cat >"$root/etc/odbc.ini" <<INI
[to_VEKS]
Driver   = PostgreSQL Unicode
Servername = $PGHOST
Port     = $PGPORT
Database = $db
Username = $VEKS_APP_LOGIN
INI
# The installation check as the menu's program makes it; its whole report
# when it is not ready.
check_installation() {
    mkdir -p "$root/run/user/0"
    chmod 700 "$root/run/user/0"
    local report
    report=$(in_root env XDG_RUNTIME_DIR=/run/user/0 veks --user-folder --check-installation 2>&1) || true
    if [ "$(tail -n 1 <<<"$report")" = ready ]; then echo ready; else echo "$report"; fi
}
check "the old program's installation is ready" ready "$(check_installation)"

# The old program logs in and saves; it stays logged in across the upgrade.
coproc old_driver { exec "$old_driver" "DSN=to_VEKS;Database=$db" 2>"$work/old-driver.log"; }
# shellcheck disable=SC2154 # old_driver_PID: set by coproc
old_driver_pid=$old_driver_PID
ask_old() {
    echo "$1" >&"${old_driver[1]}"
    local reply
    read -r -t 60 reply <&"${old_driver[0]}" || reply="(no answer)"
    echo "$reply"
}
check "the old program logs in" accepted "$(ask_old "login chief старый-пароль")"
check "and saves" accepted "$(ask_old "save У-1")"

# This version's package over it, and its schema step.
logged "$work/install-new.log" apt_install "$new_deb"
keep_downloads
check "the new package replaces it" "$(dpkg-deb -f "$new_deb" Version)" "$(in_root dpkg-query -W veks | cut -f 2)"
answer=$(in_root veks-central-db --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db" </dev/null 2>&1) || true
check "its veks-central-db brings the schema up to date and keeps the users" yes \
    "$(grep -q 'users were left as they are' <<<"$answer" && echo yes)"
schema=$(sed -n 's/^version //p' "$VEKS_SOURCE_DIR/database/postgresql/schema-version")
check "the database records the schema version" "$schema" \
    "$(psql -X -At -d "$db" -c "SELECT SV_VERSION FROM dbo.V_SCHEMA_VERSION")"

ended="refused База данных обновлена до версии схемы $schema, сеанс работы завершен. Зарегистрируйтесь снова!"
too_old="refused База данных обновлена до версии схемы $schema, а программа на этом рабочем месте старше и с ней \
не работает. Установите на это рабочее место новую версию программы."
check "the old program, still logged in, is told the database was upgraded" "$ended" "$(ask_old "save У-2")"
check "after a new login it is told it is too old" "accepted|$too_old" \
    "$(ask_old "login chief старый-пароль")|$(ask_old "save У-3")"
input=${old_driver[1]}
exec {input}>&-
wait "$old_driver_pid" || true
old_driver_pid=

# This version's program works, and so does its installation.
new=$(printf 'login chief старый-пароль\nsave У-4\n' | "$VEKS_SESSION_DRIVER" "DSN=to_VEKS;Database=$db" 2>&1 | paste -sd '|')
check "this version's program logs in and saves" "accepted|accepted" "$new"
check "its installation is ready" ready "$(check_installation)"
check "the data is kept" "1 У-1,У-4" \
    "$(psql -X -At -d "$db" -c "SELECT (SELECT count(*) FROM dbo.USERS) || ' ' || string_agg(ST_CODE, ',' ORDER BY ST_CODE)
                              FROM dbo.V_SEALTYPE WHERE ST_CODE LIKE 'У-%'")"
tap_finish

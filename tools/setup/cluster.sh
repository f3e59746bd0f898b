# shellcheck shell=bash
# A private PostgreSQL cluster in a folder of its own, reached only through a
# Unix socket in that folder. Sourced by ./run and ./test.

veks_pg_bin=/usr/lib/postgresql/15/bin
veks_db_superuser=veks_admin
veks_db_port=5432

# server_cwd: the `env` options for a command of the server's user whose
# output a script reads. Where that user may not enter this folder (a clone
# in a folder only root may enter), the command runs in / instead, so that
# it writes no complaint about the folder into what is read; a relative path
# could not have reached it there anyway.
server_cwd=()
# shellcheck disable=SC2034 # used by the scripts that source this file
if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$PWD" 2>/dev/null; then
    server_cwd=(-C /)
fi

# PostgreSQL refuses to run as root; root runs it as the postgres system user.
as_server_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# cluster_watchdog_conf <data dir>: adds the settings of the watchdog
# (veks_watchdog_conf in schema.sh) to a cluster made
# before they were; true when it added them (the server must then restart).
# shellcheck disable=SC2154 # veks_watchdog_conf comes from schema.sh
cluster_watchdog_conf() {
    local data=$1 line
    if as_server_user grep -q "^shared_preload_libraries = 'pg_cron'" "$data/postgresql.conf"; then
        return 1
    fi
    for line in "${veks_watchdog_conf[@]}"; do echo "$line"; done | as_server_user tee -a "$data/postgresql.conf" >/dev/null
}

# local_cluster_folders <var folder>: sets data and socket to the folders of
# the local cluster of ./run: <var>/pgdata and <var>/pgsocket, or, where the
# server's user (postgres, when root runs it) cannot reach into <var> (a
# checkout in root's home or in a folder of mktemp -d), folders of their own
# under /var/lib/veks-run that <var>/pgdata and <var>/pgsocket link to, so
# that --stop and the next ./run find them again. A cluster already in
# <var>/pgdata stays where it is.
local_cluster_folders() {
    local var=$1 home
    data=$var/pgdata socket=$var/pgsocket
    if [ -L "$data" ]; then
        data=$(readlink -m "$data") socket=$(readlink -m "$socket")
        return
    fi
    if [ "$(id -u)" -ne 0 ] || [ -e "$data" ] || runuser -u postgres -- test -x "$var"; then
        return
    fi
    home=/var/lib/veks-run/$(basename "$(dirname "$var")")-$(printf '%s' "$var" | sha256sum | cut -c 1-12)
    mkdir -p "$home"
    chmod 755 /var/lib/veks-run "$home"
    ln -sfn "$home/pgdata" "$var/pgdata"
    ln -sfn "$home/pgsocket" "$var/pgsocket"
    data=$home/pgdata socket=$home/pgsocket
}

# cluster_init <data dir> <socket dir> [extra postgresql.conf lines...]:
# with the settings of the watchdog (veks_watchdog_conf in schema.sh).
# shellcheck disable=SC2154 # veks_watchdog_conf comes from schema.sh
cluster_init() {
    local data=$1 socket=$2
    shift 2
    mkdir -p "$data" "$socket"
    chmod 700 "$data" "$socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$data" "$socket"
        if ! runuser -u postgres -- test -x "$data"; then
            echo "The postgres system user cannot reach $data; move the checkout to a folder that other users may traverse." >&2
            return 1
        fi
    fi
    as_server_user "$veks_pg_bin/initdb" -D "$data" -U "$veks_db_superuser" --auth=trust \
        --encoding=UTF8 --locale=C.UTF-8 >/dev/null
    {
        echo "listen_addresses = ''"
        echo "unix_socket_directories = '$socket'"
        echo "unix_socket_permissions = 0700"
        echo "port = $veks_db_port"
        local line
        for line in "${veks_watchdog_conf[@]}" "$@"; do echo "$line"; done
    } | as_server_user tee -a "$data/postgresql.conf" >/dev/null
}

cluster_running() {
    as_server_user "$veks_pg_bin/pg_ctl" -D "$1" status >/dev/null 2>&1
}

# cluster_stop_reporting <data dir>: stops the server and says what became of
# it: stopped, not running, or not reachable (then with pg_ctl's reason, and
# a failure status).
cluster_stop_reporting() {
    local data=$1 answer status=0
    if [ ! -d "$data" ]; then
        echo "There is no local database in $data, so no server to stop."
        return 0
    fi
    answer=$(as_server_user "$veks_pg_bin/pg_ctl" -D "$data" status 2>&1) || status=$?
    case $status in
        0)
            if ! answer=$(as_server_user "$veks_pg_bin/pg_ctl" -D "$data" -m fast -w -t 60 stop 2>&1); then
                echo "Could not stop the local database server: $answer" >&2
                return 1
            fi
            echo "Local database server stopped." ;;
        3) echo "The local database server was not running." ;;
        *)
            echo "Could not reach the local database server in $data: $answer" >&2
            echo "Stop it as the user who started it." >&2
            return 1 ;;
    esac
}

# cluster_start <data dir>; the server log is the file server.log beside it.
cluster_start() {
    local data=$1
    as_server_user "$veks_pg_bin/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 start >/dev/null
}

cluster_stop() {
    local data=$1
    if cluster_running "$data"; then
        as_server_user "$veks_pg_bin/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
    fi
}

# Points psql and the other client programs at the cluster whose socket is in $1.
use_cluster() {
    export PGHOST=$1 PGPORT=$veks_db_port PGUSER=$veks_db_superuser
    unset PGPASSWORD PGDATABASE PGSERVICE
}

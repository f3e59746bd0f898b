#!/usr/bin/env bash
# Restores a backup of tools/setup/backup.sh into a new data folder: to the
# last transaction the repository holds, or to a chosen time (the last
# transaction committed at or before it). Run it as root or as the server's
# system user, on the host of the new server.
#
#   restore.sh --pgdata DIR [--time 'YYYY-MM-DD HH:MM:SS[+ZZ]'] [--config FILE]
#              [--stanza NAME] [--start --socket DIR [--port PORT] [--db-user ROLE]]
#
# DIR must be missing or empty. The restored server does not archive into the
# repository (the server it was taken from may still do so); once it serves
# the workstations, run backup.sh setup for it. A backup of a formation's
# node (formation.sh) is restored as a server of its own: it waits for no
# standby before it acknowledges a commit, and finds its certificate in its
# own folder. With --start the script starts it on that socket and port (no
# TCP), waits until it has replayed to the target, and proves that it
# accepts changes with a commit of its own.
set -euo pipefail

# Installed, the command is a link to this file beside its libraries.
veks_root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
source "$veks_root/tools/setup/cluster.sh"
# The server and psql would take their defaults from these (a server refuses
# to start with a list of ports in PGPORT); every step names what it uses.
unset PGHOST PGPORT PGUSER PGDATABASE PGSERVICE PGOPTIONS PGTARGETSESSIONATTRS PGPASSWORD PGDATA

# usage_text [all]: the synopsis of this file's head, under the name it was
# called by, or the whole head.
usage_text() {
    local name
    name=$(basename "$0")
    echo "usage: $name --pgdata DIR [options]"
    local lines='/^#   restore.sh/,/^#  /p'
    [ -z "${1:-}" ] || lines='2,/^set -euo/p'
    sed -n "$lines" "$(readlink -f "$0")" |
        sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' -e "s/restore\.sh/$name/g"
}
usage() {
    usage_text >&2
    exit 2
}
case ${1:-} in
    -h | --help)
        usage_text all
        exit 0
        ;;
esac

config=/etc/pgbackrest/pgbackrest.conf stanza=veks pgdata='' time='' start=no socket='' port=5432 db_user=postgres
while [ $# -gt 0 ]; do
    case $1 in
        --start) start=yes; shift; continue ;;
    esac
    [ $# -ge 2 ] || usage
    case $1 in
        --pgdata) pgdata=$2 ;;
        --time) time=$2 ;;
        --config) config=$2 ;;
        --stanza) stanza=$2 ;;
        --socket) socket=$2 ;;
        --port) port=$2 ;;
        --db-user) db_user=$2 ;;
        *) usage ;;
    esac
    shift 2
done
[ -n "$pgdata" ] || usage
if [ $start = yes ] && [ -z "$socket" ]; then usage; fi
# The time goes into the server's recovery settings: only a plain time.
if [ -n "$time" ] && ! [[ $time =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?([+-][0-9]{2}(:?[0-9]{2})?)?$ ]]; then
    echo "$0: the time is YYYY-MM-DD HH:MM:SS, optionally with fractions and a zone (+03): $time" >&2
    exit 2
fi
if [ -n "$(ls -A "$pgdata" 2>/dev/null)" ]; then
    echo "$0: $pgdata is not empty; restore into a new folder." >&2
    exit 1
fi
mkdir -p "$pgdata"
chmod 700 "$pgdata"
if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$pgdata"
fi

target=(--type=default)
if [ -n "$time" ]; then
    target=(--type=time "--target=$time" --target-action=promote)
fi
as_server_user pgbackrest --config="$config" --stanza="$stanza" --pg1-path="$pgdata" \
    --archive-mode=off "${target[@]}" restore
# A node's settings that a server of its own must not keep; the lines of
# postgresql.auto.conf come last and win.
if [ -f "$pgdata/postgresql-auto-failover.conf" ]; then
    {
        echo "# Restored from a node of a formation (restore.sh): a server of its own"
        echo "synchronous_standby_names = ''"
        if [ -f "$pgdata/server.crt" ] && [ -f "$pgdata/server.key" ]; then
            echo "ssl_cert_file = 'server.crt'"
            echo "ssl_key_file = 'server.key'"
        fi
    } | as_server_user tee -a "$pgdata/postgresql.auto.conf" >/dev/null
    # It replays the archive and then takes writes; it follows no primary.
    as_server_user rm -f "$pgdata/standby.signal"
    if [ -f "$pgdata/postgresql-auto-failover-standby.conf" ]; then
        as_server_user truncate -s 0 "$pgdata/postgresql-auto-failover-standby.conf"
    fi
fi
echo "Restored into $pgdata${time:+ up to $time}."

if [ $start = yes ]; then
    mkdir -p "$socket"
    chmod 700 "$socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$socket"
    fi
    if ! as_server_user "$veks_pg_bin/pg_ctl" -D "$pgdata" -l "$pgdata/restore.log" -w -t 120 \
        -o "-c listen_addresses='' -k $socket -p $port" start >/dev/null; then
        echo "$0: the restored server did not start; the end of $pgdata/restore.log:" >&2
        as_server_user tail -n 15 "$pgdata/restore.log" >&2
        exit 1
    fi
    deadline=$((SECONDS + 120))
    until [ "$(as_server_user psql -X -At -h "$socket" -p "$port" -U "$db_user" -d postgres -c "SELECT pg_is_in_recovery()" 2>/dev/null)" = f ]; do
        if [ $SECONDS -ge $deadline ]; then
            echo "$0: the restored server did not finish its recovery (log: $pgdata/restore.log)." >&2
            exit 1
        fi
        sleep 0.3
    done
    # A commit that writes WAL, as every change does, and stores nothing that
    # outlives the connection; it would wait for a standby that is not there.
    if ! written=$(as_server_user timeout 30 psql -X -At -q -v ON_ERROR_STOP=1 -h "$socket" -p "$port" \
        -U "$db_user" -d postgres -c "CREATE TEMPORARY TABLE restore_check (checked boolean)" 2>&1); then
        echo "$0: the restored server does not accept a change: ${written:-its commit waits}" >&2
        exit 1
    fi
    echo "The restored server runs on $socket, port $port, and accepts changes."
fi

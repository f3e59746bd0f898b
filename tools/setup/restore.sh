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
# the workstations, run backup.sh setup for it. With --start the script starts
# it on that socket and port (no TCP) and waits until it has replayed to the
# target and accepts changes.
set -euo pipefail

# Installed, the command is a link to this file beside its libraries.
veks_root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
# shellcheck source=tools/setup/usage.sh
source "$veks_root/tools/setup/usage.sh"
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"

synopsis="--pgdata DIR [--time 'YYYY-MM-DD HH:MM:SS[+ZZ]'] [options] (below)"
usage() { usage_error "$synopsis"; }
answer_help "$synopsis" "$@"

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
echo "Restored into $pgdata${time:+ up to $time}."

if [ $start = yes ]; then
    mkdir -p "$socket"
    chmod 700 "$socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$socket"
    fi
    as_server_user "$veks_pg_bin/pg_ctl" -D "$pgdata" -l "$pgdata/restore.log" -w -t 120 \
        -o "-c listen_addresses='' -k $socket -p $port" start >/dev/null
    deadline=$((SECONDS + 120))
    until [ "$(as_server_user psql -X -At -h "$socket" -p "$port" -U "$db_user" -d postgres -c "SELECT pg_is_in_recovery()" 2>/dev/null)" = f ]; do
        if [ $SECONDS -ge $deadline ]; then
            echo "$0: the restored server did not finish its recovery (log: $pgdata/restore.log)." >&2
            exit 1
        fi
        sleep 0.3
    done
    echo "The restored server runs on $socket, port $port."
fi

#!/usr/bin/env bash
# Backups of the program's database server with point-in-time recovery, by
# pgBackRest: full and differential backups in a repository, and every WAL
# segment archived there as the server finishes it, so that a restore
# (tools/setup/restore.sh) replays to any moment since the oldest backup
# kept. Run it as root or as the server's system user, on the server's host.
#
#   backup.sh setup --pgdata DIR --repo DIR [--socket DIR] [--port PORT]
#                   [--db-user ROLE] [--config FILE] [--stanza NAME] [--keep N]
#   backup.sh run [--type full|diff|incr] [--config FILE] [--stanza NAME]
#   backup.sh info [--config FILE] [--stanza NAME]
#
# `setup` writes the configuration (default /etc/pgbackrest/pgbackrest.conf)
# and turns on the server's WAL archiving; archiving starts with the next
# restart of the server: the script says so, and run again after the restart
# it creates the repository and makes the first full backup. --keep is the
# number of full backups kept (default 2; older backups and the WAL they
# need are removed after each backup). WAL is archived at least every
# minute (archive_timeout), which bounds what a restore from the repository
# alone can miss when the server is lost.
set -euo pipefail

# Installed, the command is a link to this file beside its libraries.
veks_root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
# shellcheck source=tools/setup/usage.sh
source "$veks_root/tools/setup/usage.sh"
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"

synopsis='setup | run | info [options] (below)'
usage() { usage_error "$synopsis"; }
answer_help "$synopsis" "$@"

config=/etc/pgbackrest/pgbackrest.conf stanza=veks pgdata='' repo='' socket=/var/run/postgresql
port=5432 db_user=postgres keep=2 type=diff

# backrest <command> [options]: as the server's user, who owns the files.
backrest() {
    as_server_user pgbackrest --config="$config" --stanza="$stanza" "$@"
}

server_sql() {
    as_server_user psql -X -At -v ON_ERROR_STOP=1 -h "$socket" -p "$port" -U "$db_user" -d postgres -c "$1"
}

write_config() {
    local folder
    folder=$(dirname "$config")
    mkdir -p "$folder" "$repo" "$folder/log" "$folder/lock"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$repo" "$folder/log" "$folder/lock"
    fi
    chmod 750 "$repo"
    cat >"$config" <<CONF
[global]
repo1-path=$repo
repo1-retention-full=$keep
start-fast=y
log-path=$folder/log
lock-path=$folder/lock
log-level-console=warn

[$stanza]
pg1-path=$pgdata
pg1-socket-path=$socket
pg1-port=$port
pg1-user=$db_user
CONF
    chmod 644 "$config"
}

setup() {
    if [ -z "$pgdata" ] || [ -z "$repo" ]; then usage; fi
    write_config
    server_sql "ALTER SYSTEM SET archive_mode = 'on'" >/dev/null
    server_sql "ALTER SYSTEM SET archive_command = 'pgbackrest --config=$config --stanza=$stanza archive-push %p'" >/dev/null
    server_sql "ALTER SYSTEM SET archive_timeout = '60s'" >/dev/null
    server_sql "SELECT pg_reload_conf()" >/dev/null
    if [ "$(server_sql "SHOW archive_mode")" != on ]; then
        echo "WAL archiving is set up and starts when the server restarts. Restart it"
        echo "(for example: systemctl restart postgresql@15-main), then run this again."
        return 0
    fi
    backrest stanza-create
    backrest check
    backrest backup --type=full
    echo "Backups are set up; the first full backup is in $repo."
}

[ $# -ge 1 ] || usage
command=$1
shift
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case $1 in
        --config) config=$2 ;;
        --stanza) stanza=$2 ;;
        --pgdata) pgdata=$2 ;;
        --repo) repo=$2 ;;
        --socket) socket=$2 ;;
        --port) port=$2 ;;
        --db-user) db_user=$2 ;;
        --keep) keep=$2 ;;
        --type) type=$2 ;;
        *) usage ;;
    esac
    shift 2
done
if ! [[ $keep =~ ^[1-9][0-9]{0,2}$ ]]; then
    echo "$0: --keep is a number of full backups from 1 to 999: $keep" >&2
    exit 2
fi
case $command in
    setup) setup ;;
    run)
        case $type in full | diff | incr) ;; *) usage ;; esac
        backrest backup --type="$type"
        ;;
    info) backrest info ;;
    *) usage ;;
esac

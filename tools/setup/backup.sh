#!/usr/bin/env bash
# Backups of the program's database server with point-in-time recovery, by
# pgBackRest: full and differential backups in a repository, and every WAL
# segment archived there as the server finishes it, so that a restore
# (tools/setup/restore.sh) replays to any moment since the oldest backup
# kept. Run it as root or as the server's system user, on the server's host.
#
#   backup.sh setup --pgdata DIR[,DIR...] --repo DIR [--socket DIR] [--port PORT[,PORT...]]
#                   [--db-user ROLE] [--config FILE] [--stanza NAME] [--keep N] [--encrypt]
#   backup.sh run [--type full|diff|incr] [--config FILE] [--stanza NAME]
#   backup.sh info [--config FILE] [--stanza NAME] [--backup-warn AGE] [--archive-warn AGE]
#
# `setup` writes the configuration (default /etc/pgbackrest/pgbackrest.conf),
# creates the repository and makes the first full backup. For one server it
# turns on the server's WAL archiving first, which starts with the next
# restart of the server: the script says so, and run again after the restart
# it goes on. For the nodes of a formation (several folders and ports, the
# nodes of formation.sh, which archive from their first start) the
# configuration names every node, and each backup is taken from whichever is
# the primary then, so backups go on after a failover. --keep is the number
# of full backups kept (default 2; older backups and the WAL they need are
# removed after each backup). --encrypt encrypts the repository with a new
# passphrase kept in the configuration (copy it to a safe place: without it
# no backup can be restored). WAL is archived at least every minute
# (archive_timeout), which bounds what a restore from the repository alone
# can miss when the server is lost.
#
# `run` makes a backup; on a host whose configuration names one server that
# is a standby now, it makes none and says so (the primary's host does).
# `info` lists the backups and the archived WAL, and fails (status 1) when
# the last backup is older than --backup-warn (default 26h), when WAL has
# waited longer than --archive-warn (default 5m) to be archived, or when
# archiving fails.
set -euo pipefail

veks_root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
source "$veks_root/tools/setup/cluster.sh"
# The server and psql would take their defaults from these (a server refuses
# to start with a list of ports in PGPORT); every step names what it uses.
unset PGHOST PGPORT PGUSER PGDATABASE PGSERVICE PGOPTIONS PGTARGETSESSIONATTRS PGPASSWORD PGDATA
# shellcheck source=tools/setup/backup_status.sh
source "$veks_root/tools/setup/backup_status.sh"

# usage_text [all]: the synopsis of this file's head, under the name it was
# called by, or the whole head.
usage_text() {
    local name
    name=$(basename "$0")
    echo "usage: $name setup|run|info [options]"
    local lines='/^#   backup.sh setup/,/^#   backup.sh info/p'
    [ -z "${1:-}" ] || lines='2,/^set -euo/p'
    sed -n "$lines" "$(readlink -f "$0")" |
        sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' -e "s/backup\.sh/$name/g"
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

config=/etc/pgbackrest/pgbackrest.conf stanza=veks pgdata='' repo='' socket=/var/run/postgresql
port=5432 db_user=postgres keep=2 type=diff encrypt=no

# backrest <command> [options]: as the server's user, who owns the files.
backrest() {
    as_server_user env "${server_cwd[@]}" pgbackrest --config="$config" --stanza="$stanza" "$@"
}

server_psql() {
    as_server_user env "${server_cwd[@]}" psql -X -At -v ON_ERROR_STOP=1 -U "$db_user" "$@"
}
server_pgbackrest() {
    as_server_user env "${server_cwd[@]}" pgbackrest "$@"
}

server_sql() {
    server_psql -h "$socket" -p "$1" -d postgres -c "$2"
}

write_config() {
    local folder
    folder=$(dirname "$config")
    mkdir -p "$folder" "$repo" "$folder/log" "$folder/lock"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$repo" "$folder/log" "$folder/lock"
    fi
    chmod 750 "$repo"
    local i=0 path ports=() pgdatas=()
    IFS=, read -r -a pgdatas <<<"$pgdata"
    IFS=, read -r -a ports <<<"$port"
    if [ ${#ports[@]} -ne ${#pgdatas[@]} ]; then
        echo "$0: give one port for each data folder." >&2
        exit 2
    fi
    (
        umask 027
        {
            echo "[global]"
            echo "repo1-path=$repo"
            echo "repo1-retention-full=$keep"
            if [ $encrypt = yes ]; then
                echo "repo1-cipher-type=aes-256-cbc"
                echo "repo1-cipher-pass=$(od -An -N32 -tx1 /dev/urandom | tr -d ' \n')"
            fi
            echo "start-fast=y"
            echo "log-path=$folder/log"
            echo "lock-path=$folder/lock"
            echo "log-level-console=warn"
            echo
            echo "[$stanza]"
            for path in "${pgdatas[@]}"; do
                i=$((i + 1))
                echo "pg$i-path=$path"
                echo "pg$i-socket-path=$socket"
                echo "pg$i-port=${ports[i - 1]}"
                echo "pg$i-user=$db_user"
            done
        } >"$config"
    )
    # The passphrase, if any, is the server user's to read alone.
    if [ "$(id -u)" -eq 0 ]; then
        chown root:postgres "$config"
    fi
    chmod 640 "$config"
}

# The port of the server that takes writes, among those of the options.
primary_port() {
    local p
    for p in ${port//,/ }; do
        if [ "$(server_sql "$p" "SELECT pg_is_in_recovery()" 2>/dev/null)" = f ]; then
            echo "$p"
            return 0
        fi
    done
    return 1
}

setup() {
    if [ -z "$pgdata" ] || [ -z "$repo" ]; then usage; fi
    write_config
    local primary
    if ! primary=$(primary_port); then
        echo "$0: no server on $socket, port $port, takes writes." >&2
        exit 1
    fi
    if [[ $pgdata == *,* ]]; then
        if [ "$(server_sql "$primary" "SHOW archive_mode")" != on ]; then
            echo "$0: the nodes do not archive their WAL; they are not nodes of formation.sh." >&2
            exit 1
        fi
    else
        server_sql "$primary" "ALTER SYSTEM SET archive_mode = 'on'" >/dev/null
        server_sql "$primary" "ALTER SYSTEM SET archive_command = 'pgbackrest --config=$config --stanza=$stanza archive-push %p'" >/dev/null
        server_sql "$primary" "ALTER SYSTEM SET archive_timeout = '60s'" >/dev/null
        server_sql "$primary" "SELECT pg_reload_conf()" >/dev/null
        if [ "$(server_sql "$primary" "SHOW archive_mode")" != on ]; then
            echo "WAL archiving is set up and starts when the server restarts. Restart it"
            echo "(for example: systemctl restart postgresql@15-main), then run this again."
            return 0
        fi
    fi
    backrest stanza-create
    backrest check
    backrest backup --type=full
    echo "Backups are set up; the first full backup is in $repo."
    if [ $encrypt = yes ]; then
        echo "The repository is encrypted; its passphrase is in $config. Keep a copy of that"
        echo "file apart from the repository: without it no backup can be restored."
    fi
}

# config_value <key>: a line of the configuration this script wrote.
config_value() {
    sed -n "s/^$1=//p" "$config" | head -n 1
}

run_backup() {
    case $type in full | diff | incr) ;; *) usage ;; esac
    if [ -r "$config" ] && [ -z "$(config_value pg2-path)" ] && [ -n "$(config_value pg1-port)" ] && [ -z "$(config_value pg1-host)" ]; then
        socket=$(config_value pg1-socket-path) db_user=$(config_value pg1-user)
        if [ "$(server_sql "$(config_value pg1-port)" "SELECT pg_is_in_recovery()" 2>/dev/null)" = t ]; then
            echo "This server is a standby now: the primary's host makes the backup."
            return 0
        fi
    fi
    backrest backup --type="$type"
}

info() {
    backrest info
    local i p found=no
    for i in $(seq 1 256); do
        p=$(config_value "pg$i-port")
        [ -n "$p" ] || break
        [ -z "$(config_value "pg$i-host")" ] || continue
        socket=$(config_value "pg$i-socket-path") db_user=$(config_value "pg$i-user")
        [ "$(server_sql "$p" "SELECT pg_is_in_recovery()" 2>/dev/null)" = f ] || continue
        archive_status "$socket" "$p"
        found=yes
        break
    done
    local summary
    if [ $found = no ]; then
        # No primary on this host: archiving is proven from end to end.
        if backrest check --archive-timeout=30 >/dev/null 2>&1; then
            archive_summary='archiving works'
        else
            raise 2 "archiving fails: $(backrest check --archive-timeout=30 2>&1 | grep -m 1 ERROR || echo 'see pgbackrest check')"
            archive_summary='archiving fails'
        fi
    fi
    backup_status "$config"
    summary="$archive_summary; $backup_summary"
    if [ "$level" -eq 0 ]; then
        echo "Backups and archiving: OK - $summary"
        return 0
    fi
    local text
    text=$(printf '%s; ' "${problems[@]}")
    echo "Backups and archiving: FAILED - ${text%; }" >&2
    echo "($summary)" >&2
    return 1
}

[ $# -ge 1 ] || usage
command=$1
shift
while [ $# -gt 0 ]; do
    case $1 in
        --encrypt) encrypt=yes; shift; continue ;;
    esac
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
        --backup-warn) backup_threshold --backup-warn "$2" || exit 2 ;;
        --archive-warn) backup_threshold --archive-warn "$2" || exit 2 ;;
        *) usage ;;
    esac
    shift 2
done
if ! [[ $keep =~ ^[1-9][0-9]{0,2}$ ]]; then
    echo "$0: --keep is a number of full backups from 1 to 999: $keep" >&2
    exit 2
fi
# info fails at a warning: its thresholds are the warnings'.
archive_crit=$archive_warn backup_crit=$backup_warn
case $command in
    setup) setup ;;
    run) run_backup ;;
    info) info ;;
    *) usage ;;
esac

#!/usr/bin/env bash
# A central database that fails over by itself: a pg_auto_failover formation
# of a monitor, a primary and one or two synchronous standbys. A commit is
# acknowledged only once a standby has it, so a failover loses no acknowledged
# change; the workstations' data source names every node and libpq keeps the
# one that accepts writes.
#
# On the hosts of a site (run each step as root or as the postgres system
# user; each prints what comes next):
#   formation.sh monitor --pgdata DIR --hostname HOST [--port PORT]
#   formation.sh node --pgdata DIR --hostname HOST --monitor URI [--port PORT]
#       (on the host of the primary first, then on each standby's host)
#   formation.sh run --pgdata DIR
#       (the node's service under systemd: pg_autoctl, watched)
#   formation.sh unit --pgdata DIR
#       (prints that service's systemd unit)
#   formation.sh check --pgdata DIR [thresholds]
#       (a monitoring plugin: state, lag, archiving, backups; exit 0/1/2/3)
#
# On one machine, for a demo and for the tests, on free loopback ports:
#   formation.sh local --folder DIR [--nodes 2|3] [--quick]
#   formation.sh state --folder DIR
#   formation.sh autoctl --folder DIR <pg_autoctl command> [--pgdata DIR/servers/nodeN]
#   formation.sh check --folder DIR [thresholds]
#   formation.sh stop-node --folder DIR --node N
#   formation.sh start-node --folder DIR --node N
#   formation.sh stop --folder DIR
# `local` starts the servers in the background, applies the schema, creates
# the workstations' login veks_app, sets up encrypted backups of every node
# into DIR/backup and prints the data source. The passwords are in
# DIR/pgpass (for PGPASSFILE), the program's administrator in
# DIR/admin-login.txt; DIR/formation.env has the ports, the monitor's
# address and the process groups of the nodes. --quick lets the monitor act
# on a lost node within seconds (for the tests); without it the formation
# has the timing of a site. `stop` stops the servers and removes DIR.
set -euo pipefail

# Installed, the command is a link to this file beside its libraries.
veks_root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"
# shellcheck source=tools/setup/odbc.sh
source "$veks_root/tools/setup/odbc.sh"
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"
# shellcheck source=tools/setup/backup_status.sh
source "$veks_root/tools/setup/backup_status.sh"

# pg_autoctl and psql take their defaults from these; every step here names
# what it connects to.
unset PGHOST PGPORT PGUSER PGDATABASE PGSERVICE PGOPTIONS PGTARGETSESSIONATTRS PGPASSWORD PGDATA

# The usage: the head of this file, from its "On the hosts" line, under the
# name it was called by.
usage_text() {
    local name
    name=$(basename "$0")
    echo "usage: $name monitor|node|run|unit|check|local|state|autoctl|stop-node|start-node|stop [options]"
    sed -n '/^# On the hosts/,/^set -euo/p' "$(readlink -f "$0")" |
        sed -e '$d' -e 's/^# \{0,1\}//' -e "s/formation\.sh/$name/g"
}
usage() {
    usage_text >&2
    exit 2
}
case ${1:-} in
    -h | --help)
        usage_text
        exit 0
        ;;
esac

# The environment of pg_autoctl and of the servers it starts. A formation on
# one machine keeps pg_autoctl's files and the servers' password file in a
# folder of its own (use_home); on a site they are the postgres user's own
# (~/.config, ~/.local/share, ~/.pgpass).
server_env=(PATH="$veks_pg_bin:/usr/sbin:/usr/bin:/sbin:/bin")
use_home() {
    server_env+=(XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/share" XDG_RUNTIME_DIR="$1/run"
        PGPASSFILE="$1/pgpass")
}

autoctl() {
    as_server_user env "${server_cwd[@]}" "${server_env[@]}" pg_autoctl "$@"
}

# What the check reads, as the server's user.
server_psql() {
    as_server_user env "${server_cwd[@]}" "${server_env[@]}" psql -X -At "$@"
}
server_pgbackrest() {
    as_server_user env "${server_cwd[@]}" "${server_env[@]}" pgbackrest "$@"
}

# As the server's user, for a command that setsid runs: setpriv becomes the
# command itself, so that the process group's leader is the service and a
# stop reaches it first (runuser would stay its parent and kill it).
server_user_prefix=()
if [ "$(id -u)" -eq 0 ]; then
    server_user_prefix=(setpriv --reuid=postgres --regid=postgres --init-groups -- env HOME="$(getent passwd postgres | cut -d: -f6)")
fi

# A TCP port on the loopback that nobody listens on now.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 40000))
        if [ -z "$(ss -Htln "sport = :$port")" ]; then
            echo "$port"
            return
        fi
    done
}

# logged <log file> <command...>: the command's output goes to the log; when
# it fails, the end of the log is shown.
logged() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        echo "$0: $1 $2 failed; the end of $log:" >&2
        tail -n 15 "$log" >&2
        return 1
    fi
}

# server_folder <dir>: a folder the server's user owns.
server_folder() {
    mkdir -p "$1"
    chmod 700 "$1"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$1"
    fi
}

# monitor_sql <uri> <statement>: as the nodes' role, with the caller's
# password file.
monitor_sql() {
    psql -X -At -d "$1" -c "$2"
}

# wait_until <seconds> <what> <command...>: until the command succeeds, or
# fails saying what did not happen in time.
wait_until() {
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        if [ $SECONDS -ge $deadline ]; then
            echo "$0: $what within the time allowed." >&2
            return 1
        fi
        sleep 0.3
    done
}

# nodes_in <monitor uri> <count> <state...>: whether that many nodes have
# reached one of the states, as the monitor assigned them.
nodes_in() {
    local uri=$1 count=$2 states
    shift 2
    states=$(printf "'%s'," "$@")
    [ "$(monitor_sql "$uri" "SELECT count(*) FROM pgautofailover.node
          WHERE reportedstate = goalstate AND reportedstate::text IN (${states%,})")" = "$count" ]
}

# init_server <pgdata>: a new cluster whose first start already refuses
# everyone but the server's own system user on its socket (peer) and asks
# every other connection for a SCRAM-SHA-256 password; initdb's default
# trusts every local user as any role. pg_autoctl keeps the lines and adds
# its own for the formation's roles.
init_server() {
    server_folder "$1"
    as_server_user "$veks_pg_bin/initdb" -D "$1" -U "$(as_server_user id -un)" --auth-local=peer \
        --auth-host=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >/dev/null
}

# private_sql <pgdata> <database> <statement>: as the server's own user, on
# its socket; a stopped server is started for this alone, on a socket of its
# own. The statement reads secrets from the settings veks.*, which come with
# the connection (PGOPTIONS), never in its text.
private_sql() {
    local pgdata=$1 database=$2 statement=$3 socket='' status=0
    if ! as_server_user "$veks_pg_bin/pg_ctl" -D "$pgdata" status >/dev/null 2>&1; then
        socket=$(as_server_user mktemp -d)
        as_server_user "$veks_pg_bin/pg_ctl" -D "$pgdata" -l "$socket/log" -w -t 60 \
            -o "-c listen_addresses='' -c unix_socket_directories='$socket'" start >/dev/null
    fi
    as_server_user env PGOPTIONS="${PGOPTIONS:-}" psql -X -q -v ON_ERROR_STOP=1 -h "$(sed -n 5p "$pgdata/postmaster.pid")" \
        -p "$(sed -n 4p "$pgdata/postmaster.pid")" -d "$database" -c "$statement" || status=$?
    if [ -n "$socket" ]; then
        as_server_user "$veks_pg_bin/pg_ctl" -D "$pgdata" -m fast -w -t 60 stop >/dev/null
        as_server_user rm -rf "$socket"
    fi
    return $status
}

# set_password <pgdata> <database> <role> <password>: the role's SCRAM
# password, set by the server.
set_password() {
    PGOPTIONS="-c veks.role=$3 -c veks.password=$4" private_sql "$1" "$2" \
        "DO \$\$ BEGIN EXECUTE format('ALTER ROLE %I PASSWORD %L', current_setting('veks.role'),
             current_setting('veks.password')); END \$\$"
}

# Timing of failover. The monitor checks every node's server each second
# (a connection, 1 s at most, two more tries a second apart) and acts on a
# node that fails them and whose pg_autoctl has not reported for 6 s: a lost
# standby is dropped from the synchronous standbys (commits wait for it that
# long), a lost primary is demoted, and the standby promoted once the old
# primary had 12 s to stop by itself. A primary cut off from the monitor and
# from its standbys stops taking writes after 10 s, before that.
# pg_auto_failover's defaults (5 s between checks, 20 s, 30 s, 20 s) are
# kinder to a slow network and take about twice as long.
site_failover_settings() {
    cat <<'CONF'
# Failover timing of the site (formation.sh); the administrator's guide says
# what each costs. ALTER SYSTEM on the monitor overrides these.
pgautofailover.health_check_period = 1000
pgautofailover.health_check_timeout = 1000
pgautofailover.health_check_max_retries = 2
pgautofailover.health_check_retry_delay = 1000
pgautofailover.node_considered_unhealthy_timeout = 6000
pgautofailover.primary_demote_timeout = 12000
CONF
}
site_network_partition_timeout=10

# For the tests: the monitor acts on a lost node within seconds.
quick_failover_settings() {
    cat <<'CONF'
pgautofailover.health_check_period = 1000
pgautofailover.health_check_timeout = 1000
pgautofailover.health_check_max_retries = 1
pgautofailover.health_check_retry_delay = 500
pgautofailover.node_considered_unhealthy_timeout = 2000
pgautofailover.primary_demote_timeout = 3000
pgautofailover.startup_grace_period = 1000
CONF
}
quick_network_partition_timeout=2

# A server of a demo takes little of a shared machine; pg_auto_failover sizes
# its memory for the whole machine otherwise.
small_server_settings() {
    printf '%s\n' "shared_buffers = '32MB'" "effective_cache_size = '256MB'" \
        "work_mem = '4MB'" "maintenance_work_mem = '64MB'" "wal_keep_size = '256MB'"
}

# The settings of the watchdog that ends stalled transactions of the
# workstations (veks_watchdog_conf of schema.sh), which central-db.sh
# installs; pg_auto_failover's own preloaded library stays.
watchdog_settings() {
    echo "# The watchdog of stalled transactions (formation.sh)"
    printf '%s\n' "${veks_watchdog_conf[@]}" |
        sed "s/^shared_preload_libraries = 'pg_cron'$/shared_preload_libraries = 'pg_stat_statements,pg_cron'/"
}

# archive_settings <pgbackrest config>: every node archives its WAL into the
# repository of tools/setup/backup.sh once it is primary, from its first
# start. The lines are the same on every node (an archive command runs in
# the node's data folder, which $PWD names), so that a node rebuilt from
# another, or rewound after a failover, archives as before: pg_basebackup
# and pg_rewind copy the other node's configuration files.
archive_settings() {
    cat <<CONF
# WAL archiving into the backup repository (formation.sh)
archive_mode = on
archive_timeout = '60s'
archive_command = 'pgbackrest --config=$1 --stanza=veks --pg1-path="\$PWD" archive-push %p'
CONF
}
site_backup_config=/etc/pgbackrest/pgbackrest.conf

append_conf() {
    as_server_user tee -a "$1/postgresql.conf" >/dev/null
}

# create_monitor <pgdata> <hostname> <port> <failover settings>
create_monitor() {
    local pgdata=$1 hostname=$2 port=$3 settings=$4
    init_server "$pgdata"
    autoctl create monitor --pgctl "$veks_pg_bin/pg_ctl" --pgdata "$pgdata" --pgport "$port" \
        --hostname "$hostname" --auth scram-sha-256 --ssl-self-signed
    autoctl config set --pgdata "$pgdata" postgresql.listen_addresses "$hostname" >/dev/null
    # pg_autoctl logs in to its own monitor on the socket as the nodes' role.
    as_server_user sed -i '1i local pg_auto_failover autoctl_node scram-sha-256' "$pgdata/pg_hba.conf"
    "$settings" | append_conf "$pgdata"
}

# create_node <pgdata> <hostname> <port> <monitor uri> <database>
#             <network partition timeout> <first: yes|no> <server settings...>
# The first node is a new cluster of init_server, which pg_autoctl takes as
# it is, or a stopped cluster that restore.sh restored from a node's backup
# (a formation restored whole), which archives again; the others are copies
# of the primary, its pg_hba.conf and configuration included.
create_node() {
    local pgdata=$1 hostname=$2 port=$3 monitor=$4 database=$5 partition=$6 first=$7
    shift 7
    if [ "$first" = yes ] && [ -f "$pgdata/PG_VERSION" ]; then
        private_sql "$pgdata" postgres "ALTER SYSTEM RESET archive_mode" >/dev/null
    elif [ "$first" = yes ]; then
        init_server "$pgdata"
        local settings
        for settings in "$@"; do "$settings" | append_conf "$pgdata"; done
    elif [ -e "$pgdata" ]; then
        echo "$0: $pgdata exists; a standby is made anew from the primary into a missing folder." >&2
        return 1
    fi
    autoctl create postgres --pgctl "$veks_pg_bin/pg_ctl" --pgdata "$pgdata" --pgport "$port" \
        --hostname "$hostname" --listen "$hostname" --dbname "$database" --monitor "$monitor" \
        --auth scram-sha-256 --ssl-self-signed
    autoctl config set --pgdata "$pgdata" timeout.network_partition_timeout "$partition" >/dev/null
}

# The monitor's address for a node: its database as the nodes' role.
monitor_uri() {
    echo "postgres://autoctl_node@$1:$2/pg_auto_failover?sslmode=require"
}

# pgpass_line <host> <port> <database> <role> <password>, escaped as the
# password file wants it.
pgpass_line() {
    local field fields=()
    for field in "$@"; do
        field=${field//\\/\\\\}
        fields+=("${field//:/\\:}")
    done
    (
        IFS=:
        echo "${fields[*]}"
    )
}

# add_server_pgpass <file> <line>: the password file of the server's user.
add_server_pgpass() {
    # shellcheck disable=SC2016 # expanded by that shell
    as_server_user bash -c 'umask 077; cat >>"$1"' _ "$1" <<<"$2"
}

# site_step <monitor|node> <options>: one step on a host of the site.
site_step() {
    local step=$1 pgdata='' hostname='' port=5432 monitor='' database=veks
    shift
    while [ $# -gt 0 ]; do
        [ $# -ge 2 ] || usage
        case $1 in
            --pgdata) pgdata=$2 ;;
            --hostname) hostname=$2 ;;
            --port) port=$2 ;;
            --monitor) monitor=$2 ;;
            --database) database=$2 ;;
            *) usage ;;
        esac
        shift 2
    done
    if [ -z "$pgdata" ] || [ -z "$hostname" ]; then usage; fi
    local pgpass password
    # shellcheck disable=SC2016 # the server user's home
    pgpass=${PGPASSFILE:-$(as_server_user bash -c 'echo ~/.pgpass')}
    password=$(random_password)
    if [ "$step" = monitor ]; then
        create_monitor "$pgdata" "$hostname" "$port" site_failover_settings
        set_password "$pgdata" pg_auto_failover autoctl_node "$password"
        local line
        line=$(pgpass_line '*' "$port" pg_auto_failover autoctl_node "$password")
        add_server_pgpass "$pgpass" "$line"
        cat <<TEXT
The monitor is set up; the nodes name it with --monitor $(monitor_uri "$hostname" "$port")

Its password for the nodes is in $pgpass here. Put this line into the file
~/.pgpass of the postgres user on every node's host (chmod 600) before its
node step:

$line

TEXT
        print_unit_steps "$pgdata"
        return
    fi
    [ -n "$monitor" ] || usage
    if ! as_server_user psql -X -At -d "$monitor" -c "SELECT 1" >/dev/null; then
        echo "$0: the monitor does not let this host in; is the line for autoctl_node in $pgpass?" >&2
        return 1
    fi
    local first=no
    if [ "$(as_server_user psql -X -At -d "$monitor" -c "SELECT count(*) FROM pgautofailover.node")" = 0 ]; then
        first=yes
    fi
    create_node "$pgdata" "$hostname" "$port" "$monitor" "$database" "$site_network_partition_timeout" "$first" \
        watchdog_settings site_archive_settings
    echo "The node is set up."
    if [ "$first" = yes ]; then
        local line
        set_password "$pgdata" postgres pgautofailover_replicator "$password"
        line=$(pgpass_line '*' '*' '*' pgautofailover_replicator "$password")
        add_server_pgpass "$pgpass" "$line"
        cat <<TEXT
It is the first node, the primary. The standbys replicate with a password
that is in $pgpass here: put this line into the file ~/.pgpass of the postgres
user on every other node's host too, before its node step:

$line

TEXT
    fi
    print_unit_steps "$pgdata"
    echo "Then set up the backups of every node: see \"Backups\" in the administrator's guide."
}

site_archive_settings() {
    archive_settings "$site_backup_config"
}

print_unit_steps() {
    cat <<TEXT
Keep it running as a service of systemd:
  $(basename "$0") unit --pgdata $1 > /etc/systemd/system/veks-formation.service
  systemctl daemon-reload && systemctl enable --now veks-formation
TEXT
}

# The systemd unit of a node or the monitor: `run` as the postgres user. A
# stop goes to `run` alone, which stops pg_autoctl and with it the server
# (a fast shutdown); systemd kills what is left after a minute.
print_unit() {
    local pgdata=$1 command
    command=$(readlink -f "$0")
    [ -n "$pgdata" ] || usage
    cat <<UNIT
[Unit]
Description=pg_auto_failover node of the loading rack's database ($pgdata)
After=network-online.target
Wants=network-online.target

[Service]
User=postgres
WorkingDirectory=$pgdata
ExecStart=$command run --pgdata $pgdata
ExecReload=/usr/bin/pg_autoctl reload --pgdata $pgdata
Restart=always
RestartSec=2
KillMode=mixed
TimeoutStopSec=60

[Install]
WantedBy=multi-user.target
UNIT
}

# --- The node's service ----------------------------------------------------

# A server that takes longer than this to answer `SELECT 1` on its own
# socket, twice in a row, is taken for hung (seconds).
hang_probe_timeout=3
hang_probes=2

# probe <pgdata>: 0 when the server answered or is not running (or starting,
# stopping: pg_autoctl sees to that), 1 when it did not answer in time. An
# error is an answer: a server refusing connections is alive.
probe() {
    local pid_file=$1/postmaster.pid pid port socket status
    [ -f "$pid_file" ] || return 0
    { read -r pid; read -r _; read -r _; read -r port; read -r socket; read -r _; read -r _; read -r status; } <"$pid_file" || return 0
    case $status in ready | standby) ;; *) return 0 ;; esac
    kill -0 "$pid" 2>/dev/null || return 0
    local answer=0
    PGCONNECT_TIMEOUT=$hang_probe_timeout timeout -k 1 "$hang_probe_timeout" \
        psql -X -At -h "$socket" -p "$port" -d postgres -c 'SELECT 1' >/dev/null 2>&1 || answer=$?
    [ "$answer" -ne 124 ] && [ "$answer" -ne 137 ]
}

# descendants <pid>: every process below it.
descendants() {
    local -A children=()
    local pid ppid queue=("$1") found=()
    while read -r pid ppid; do children[$ppid]+=" $pid"; done < <(ps -e -o pid=,ppid=)
    while [ ${#queue[@]} -gt 0 ]; do
        pid=${queue[0]}
        queue=("${queue[@]:1}")
        for ppid in ${children[$pid]:-}; do
            found+=("$ppid")
            queue+=("$ppid")
        done
    done
    echo "${found[@]}"
}

# A postmaster.pid whose process is not a server of this folder is left over
# from a server that was killed, its number perhaps taken since by another
# process: the server would refuse to start.
clear_stale_pid_file() {
    local pgdata=$1 pid
    pid=$(head -n 1 "$pgdata/postmaster.pid" 2>/dev/null) || return 0
    if [ "$(readlink -f "/proc/$pid/cwd" 2>/dev/null)" != "$(readlink -f "$pgdata")" ]; then
        echo "formation: removing the stale postmaster.pid of a server that is gone ($pid)" >&2
        rm -f "$pgdata/postmaster.pid"
    fi
}

# still_primary <pgdata>: whether the monitor still has this node as the
# primary (it has not failed over from it yet).
still_primary() {
    local pgdata=$1 uri name
    uri=$(pg_autoctl config get --pgdata "$pgdata" pg_autoctl.monitor 2>/dev/null) || return 1
    name=$(pg_autoctl config get --pgdata "$pgdata" pg_autoctl.name 2>/dev/null) || return 1
    [ "$(PGCONNECT_TIMEOUT=3 psql -X -At -d "$uri" -v name="$name" 2>/dev/null <<'SQL'
SELECT count(*) FROM pgautofailover.node
WHERE nodename = :'name' AND goalstate::text IN ('single', 'primary', 'wait_primary', 'join_primary', 'apply_settings')
SQL
)" = 1 ]
}

# run_service <pgdata>: pg_autoctl run for the node, as the server's user.
# pg_auto_failover acts on a node whose server died, not on one whose server
# hangs while its pg_autoctl goes on reporting it alive; and connections to
# a hung server wait for as long as it hangs. So when the server stops
# answering, this kills pg_autoctl and every server process of the node
# (their connections break at once), waits until the monitor has failed
# over from it (or a minute) and starts again: the node rejoins as a
# standby. A server whose processes cannot be killed (stuck in the kernel)
# keeps the node down.
run_service() {
    local pgdata=$1 child='' stopping=no misses=0 role
    role=$(pg_autoctl config get --pgdata "$pgdata" pg_autoctl.role 2>/dev/null || echo keeper)
    trap 'stopping=yes; if [ -n "$child" ]; then kill -TERM "$child" 2>/dev/null || true; fi' TERM INT HUP
    while [ $stopping = no ]; do
        clear_stale_pid_file "$pgdata"
        pg_autoctl run --pgdata "$pgdata" &
        child=$!
        misses=0
        while kill -0 "$child" 2>/dev/null && [ $stopping = no ]; do
            if [ "$role" = keeper ] && ! probe "$pgdata"; then
                misses=$((misses + 1))
            else
                misses=0
            fi
            [ $misses -ge $hang_probes ] && break
            sleep 1 &
            wait $! || true
        done
        if [ $misses -lt $hang_probes ]; then
            local status=0
            wait "$child" || status=$?
            [ $stopping = yes ] && return 0
            return $status
        fi
        local postmaster victims
        postmaster=$(head -n 1 "$pgdata/postmaster.pid" 2>/dev/null || true)
        victims=$(descendants "$child")
        echo "formation: the server of $pgdata has not answered for $((hang_probes * hang_probe_timeout)) s;" \
            "stopping the node (pg_autoctl $child, processes $victims)" >&2
        # shellcheck disable=SC2086 # a list of numbers
        kill -KILL "$child" $victims 2>/dev/null || true
        wait "$child" 2>/dev/null || true
        child=''
        local deadline=$((SECONDS + 60))
        while [ $stopping = no ] && [ -n "$postmaster" ] && kill -0 "$postmaster" 2>/dev/null; do
            if [ $SECONDS -ge $deadline ]; then
                echo "formation: the server process $postmaster does not end; the node stays down" >&2
                deadline=$((SECONDS + 60))
            fi
            sleep 1
        done
        deadline=$((SECONDS + 60))
        while [ $stopping = no ] && [ $SECONDS -lt $deadline ] && still_primary "$pgdata"; do sleep 1; done
        echo "formation: starting the node again" >&2
    done
}

# --- On one machine ---------------------------------------------------------

# The formation.env of a folder, with its checks.
load_folder() {
    local folder=$1
    if [ ! -f "$folder/formation.env" ]; then
        echo "$0: no formation in $folder." >&2
        exit 1
    fi
    # shellcheck source=/dev/null
    source "$folder/formation.env"
    use_home "$folder/servers/home"
}

folder_option() {
    if [ $# -ne 2 ] || [ "$1" != --folder ]; then usage; fi
    (cd "$2" 2>/dev/null && pwd) || {
        echo "$0: no formation in $2." >&2
        exit 1
    }
}

# start_service <pgdata> <log>: run_service in a process group of its own,
# in the background; prints the group's id.
start_service() {
    setsid "${server_user_prefix[@]}" env "${server_cwd[@]}" "${server_env[@]}" \
        "${service_script:-$veks_root/tools/setup/formation.sh}" run --pgdata "$1" >>"$2" 2>&1 </dev/null &
    echo $!
}

# service_script_for <folder>: the script the servers' user runs as a
# node's service: this one, or where that user may not read the checkout (a
# clone in a folder only root may enter) a copy of its scripts' folder in
# the formation's folder.
service_script_for() {
    if [ ${#server_user_prefix[@]} -eq 0 ] ||
        "${server_user_prefix[@]}" test -r "$veks_root/tools/setup/formation.sh" 2>/dev/null; then
        echo "$veks_root/tools/setup/formation.sh"
        return
    fi
    mkdir -p "$1/scripts/tools"
    cp -r "$veks_root/tools/setup" "$1/scripts/tools/"
    chmod -R a+rX "$1/scripts"
    echo "$1/scripts/tools/setup/formation.sh"
}

# set_env <folder> <name> <value>: one line of formation.env.
set_env() {
    if grep -q "^$2=" "$1/formation.env"; then
        sed -i "s|^$2=.*|$2=$3|" "$1/formation.env"
    else
        echo "$2=$3" >>"$1/formation.env"
    fi
}

local_formation() {
    local folder='' quick=no nodes=2
    while [ $# -gt 0 ]; do
        case $1 in
            --folder) [ $# -ge 2 ] || usage; folder=$2; shift ;;
            --nodes) [ $# -ge 2 ] || usage; nodes=$2; shift ;;
            --quick) quick=yes ;;
            *) usage ;;
        esac
        shift
    done
    [ -n "$folder" ] || usage
    case $nodes in 2 | 3) ;; *) usage ;; esac
    if [ -e "$folder" ]; then
        echo "$0: $folder exists already; give a new folder." >&2
        exit 1
    fi
    mkdir -p "$folder"
    chmod 755 "$folder"
    folder=$(cd "$folder" && pwd)
    # pg_autoctl keeps backups beside each data folder: all in one folder of
    # the server's user.
    local servers=$folder/servers
    server_folder "$servers"
    server_folder "$servers/home"
    use_home "$servers/home"
    local host=127.0.0.1 monitor_port uri node ports=() used settings=site_failover_settings
    local partition=$site_network_partition_timeout
    if [ $quick = yes ]; then
        settings=quick_failover_settings
        partition=$quick_network_partition_timeout
    fi
    monitor_port=$(free_port)
    used=" $monitor_port "
    for node in $(seq 1 "$nodes"); do
        local port
        port=$(free_port)
        while [[ $used == *" $port "* ]]; do port=$(free_port); done
        used+="$port "
        ports+=("$port")
    done
    {
        echo "nodes=$nodes"
        echo "monitor_port=$monitor_port"
        for node in $(seq 1 "$nodes"); do echo "node${node}_port=${ports[node - 1]}"; done
        echo "backup_config=$folder/backup/pgbackrest.conf"
    } >"$folder/formation.env"
    service_script=$(service_script_for "$folder")
    set_env "$folder" service_script "$service_script"
    # The passwords: the servers' own (the nodes' role at the monitor, the
    # standbys' replication), and the administrator's, for the caller.
    local pw_monitor pw_replication pw_admin pw_app admin
    pw_monitor=$(random_password)
    pw_replication=$(random_password)
    pw_admin=$(random_password)
    pw_app=$(random_password)
    admin=$(as_server_user id -un)
    add_server_pgpass "$servers/home/pgpass" "$(pgpass_line '*' "$monitor_port" pg_auto_failover autoctl_node "$pw_monitor")"
    add_server_pgpass "$servers/home/pgpass" "$(pgpass_line '*' '*' '*' pgautofailover_replicator "$pw_replication")"
    (
        umask 077
        {
            pgpass_line "$host" "$monitor_port" pg_auto_failover autoctl_node "$pw_monitor"
            pgpass_line "$host" '*' '*' "$admin" "$pw_admin"
            pgpass_line "$host" '*' veks "$veks_app_login" "$pw_app"
        } >"$folder/pgpass"
    )
    export PGPASSFILE=$folder/pgpass

    logged "$folder/monitor-create.log" create_monitor "$servers/monitor" "$host" "$monitor_port" "$settings"
    small_server_settings | append_conf "$servers/monitor"
    set_password "$servers/monitor" pg_auto_failover autoctl_node "$pw_monitor" >/dev/null
    set_env "$folder" monitor_group "$(start_service "$servers/monitor" "$folder/monitor.log")"
    uri=$(monitor_uri "$host" "$monitor_port")
    wait_until 60 "the monitor did not start (log: $folder/monitor.log)" monitor_sql "$uri" "SELECT 1"
    set_env "$folder" monitor_uri "'$uri'"

    # The backup repository, before the first node archives into it.
    local backup_setup=("$veks_root/tools/setup/backup.sh" setup --config "$folder/backup/pgbackrest.conf"
        --repo "$folder/backup/repo" --socket /var/run/postgresql --db-user "$admin" --encrypt)
    mkdir -p "$folder/backup"
    chmod 755 "$folder/backup"

    local_backup_config=$folder/backup/pgbackrest.conf
    for node in $(seq 1 "$nodes"); do
        local first=no node_settings=()
        [ "$node" = 1 ] && first=yes node_settings=(small_server_settings watchdog_settings local_archive_settings)
        logged "$folder/node$node-create.log" create_node "$servers/node$node" "$host" "${ports[node - 1]}" "$uri" \
            veks "$partition" "$first" "${node_settings[@]}"
        if [ "$first" = yes ]; then
            set_password "$servers/node1" postgres pgautofailover_replicator "$pw_replication" >/dev/null
            set_password "$servers/node1" postgres "$admin" "$pw_admin" >/dev/null
        fi
        set_env "$folder" "node${node}_group" "$(start_service "$servers/node$node" "$folder/node$node.log")"
        # The first node is the primary before the others join.
        if [ "$node" = 1 ]; then
            wait_until 60 "the first node did not start (log: $folder/node1.log)" nodes_in "$uri" 1 single
        fi
    done
    wait_until 180 "the standbys did not catch up (log: $folder/node2.log)" \
        nodes_in "$uri" "$nodes" primary secondary

    local hosts ports_list password
    hosts=$(printf "$host,%.0s" $(seq 1 "$nodes"))
    hosts=${hosts%,}
    ports_list=$(
        IFS=,
        echo "${ports[*]}"
    )
    password=$(random_password)
    printf 'admin\n%s\n%s\n' "$password" "$password" |
        logged "$folder/central-db.log" "$veks_root/tools/setup/central-db.sh" --host "$hosts" \
            --port "$ports_list" --admin "$admin" --database veks
    (
        umask 077
        echo "Administrator of the program: admin $password" >"$folder/admin-login.txt"
    )
    PGHOST=$hosts PGPORT=$ports_list PGUSER=$admin PGTARGETSESSIONATTRS=read-write PGDATABASE=veks create_app_login
    PGHOST=$hosts PGPORT=$ports_list PGUSER=$admin PGTARGETSESSIONATTRS=read-write PGDATABASE=veks \
        PGOPTIONS="-c veks.role=$veks_app_login -c veks.password=$pw_app" psql -X -q -v ON_ERROR_STOP=1 \
        -c "DO \$\$ BEGIN EXECUTE format('ALTER ROLE %I PASSWORD %L', current_setting('veks.role'),
                current_setting('veks.password')); END \$\$"

    local pgdatas
    pgdatas=$(printf "$servers/node%s," $(seq 1 "$nodes"))
    logged "$folder/backup-setup.log" "${backup_setup[@]}" --pgdata "${pgdatas%,}" --port "$ports_list"

    echo "The formation runs: monitor on port $monitor_port, nodes on ports ${ports[*]} of $host."
    echo "The passwords are in $folder/pgpass (PGPASSFILE), the program's administrator in"
    echo "$folder/admin-login.txt. The data source:"
    echo
    # The nodes' certificates are pg_auto_failover's self-signed ones, which
    # no root certificate vouches for: encrypted, unverified, on the loopback.
    odbc_data_source to_VEKS "$hosts" "$ports_list" veks "$veks_app_login" require
}

local_backup_config=
local_archive_settings() {
    archive_settings "$local_backup_config"
}

# The process groups of a folder's services, the monitor's last.
service_names() {
    local node
    for node in $(seq "${nodes:-2}" -1 1); do echo "node$node"; done
    echo monitor
}

# stop_groups <folder> <name...>: those services, as systemd stops them:
# TERM to the service alone, which stops pg_autoctl and with it the server
# (a fast shutdown: a smart one would wait for every program to disconnect),
# then KILL to what is left of its process group.
stop_groups() {
    local folder=$1 name group
    shift
    for name in "$@"; do
        group=$(sed -n "s/^${name}_group=//p" "$folder/formation.env")
        if [ -n "$group" ]; then
            kill -TERM "$group" 2>/dev/null || true
        fi
    done
    local deadline=$((SECONDS + 30))
    for name in "$@"; do
        group=$(sed -n "s/^${name}_group=//p" "$folder/formation.env")
        [ -n "$group" ] || continue
        while kill -0 -- "-$group" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
        kill -KILL -- "-$group" 2>/dev/null || true
        set_env "$folder" "${name}_group" ''
    done
}

stop_formation() {
    local folder=$1
    load_folder "$folder"
    # shellcheck disable=SC2046 # names without blanks
    stop_groups "$folder" $(service_names)
    rm -rf "$folder"
}

# node_service <stop|start> <folder> --node N
node_service() {
    local action=$1 folder=$2 node
    shift 2
    if [ $# -ne 2 ] || [ "$1" != --node ] || ! [[ $2 =~ ^[1-3]$ ]]; then usage; fi
    node=$2
    load_folder "$folder"
    if [ "$action" = stop ]; then
        stop_groups "$folder" "node$node"
    else
        local group
        group=$(sed -n "s/^node${node}_group=//p" "$folder/formation.env")
        if [ -n "$group" ] && kill -0 -- "-$group" 2>/dev/null; then
            echo "$0: node $node runs already." >&2
            return 1
        fi
        set_env "$folder" "node${node}_group" "$(start_service "$folder/servers/node$node" "$folder/node$node.log")"
    fi
}

# --- State and check ----------------------------------------------------------

# check_formation <monitor uri> <local pgdata...> [thresholds]: a monitoring
# plugin's answer, in the convention of Nagios, Icinga and Zabbix: one line
# with the state and what is wrong, then the performance data after '|';
# exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.
check_formation() {
    local uri=$1 backup_config=$2
    shift 2
    local pgdatas=() lag_warn=16777216 lag_crit=134217728
    while [ $# -gt 0 ]; do
        if [ $# -lt 2 ]; then
            echo "VEKS FORMATION UNKNOWN - $1 wants a value"
            return 3
        fi
        case $1 in
            --lag-warn | --lag-crit)
                local size
                if ! size=$(bytes "$2"); then
                    echo "VEKS FORMATION UNKNOWN - $1 takes a size such as 16MB: $2"
                    return 3
                fi
                if [ "$1" = --lag-warn ]; then lag_warn=$size; else lag_crit=$size; fi
                ;;
            --archive-warn | --archive-crit | --backup-warn | --backup-crit)
                backup_threshold "$1" "$2" 2>/dev/null || { echo "VEKS FORMATION UNKNOWN - $1 takes an age: $2"; return 3; } ;;
            --pgdata) pgdatas+=("$2") ;;
            *) echo "VEKS FORMATION UNKNOWN - unknown option $1"; return 3 ;;
        esac
        shift 2
    done
    local nodes
    if ! nodes=$(PGCONNECT_TIMEOUT=5 server_psql -F ' ' -d "$uri" -c "
            SELECT nodename, reportedstate, goalstate, health, reportedlsn - '0/0'::pg_lsn
            FROM pgautofailover.node ORDER BY nodeid" 2>&1); then
        echo "VEKS FORMATION UNKNOWN - the monitor does not answer: $(head -n 1 <<<"$nodes")"
        return 3
    fi
    local level=0 problems=() name reported goal health lsn primary='' primary_lsn=0 standbys=0 in_sync=0 lag=0
    while read -r name reported goal health lsn; do
        [ -n "$name" ] || continue
        if [[ " primary wait_primary single " == *" $reported "* && $reported == "$goal" ]]; then
            primary=$name primary_lsn=$lsn
            [ "$reported" = primary ] || raise 1 "$name is $reported: commits wait for no standby"
        elif [ "$reported" = secondary ] && [ "$goal" = secondary ]; then
            standbys=$((standbys + 1))
        else
            standbys=$((standbys + 1))
            raise 1 "$name is $reported, assigned $goal"
        fi
        [ "$health" = 1 ] || raise 1 "the monitor does not reach $name"
    done <<<"$nodes"
    while read -r name reported goal health lsn; do
        if [ "$reported" != secondary ] || [ "$goal" != secondary ]; then continue; fi
        in_sync=$((in_sync + 1))
        [ -n "$primary" ] && [ $((primary_lsn - lsn)) -gt $lag ] && lag=$((primary_lsn - lsn))
    done <<<"$nodes"
    [ -n "$primary" ] || raise 2 "no node takes writes"
    [ $in_sync -gt 0 ] || raise 1 "no standby is in sync"
    [ $lag -le "$lag_crit" ] || raise 2 "a standby is $lag bytes behind"
    [ $lag -le "$lag_warn" ] || [ $lag -gt "$lag_crit" ] || raise 1 "a standby is $lag bytes behind"
    local summary="primary $primary, $in_sync of $standbys standbys in sync, lag $lag B" perf
    perf="lag=${lag}B;$lag_warn;$lag_crit;0 standbys_in_sync=$in_sync;;;0"

    # Archiving and backups: on this host's node that is the primary.
    local pgdata archived_here=no
    for pgdata in "${pgdatas[@]}"; do
        archive_status_of "$pgdata" || continue
        archived_here=yes
        summary+=", $archive_summary"
        perf+=" $archive_perf"
    done
    if [ $archived_here = no ]; then
        summary+=", archiving checked on the primary's host"
    fi
    if backup_status "$backup_config"; then
        summary+=", $backup_summary"
        perf+=" $backup_perf"
    fi
    local words=(OK WARNING CRITICAL UNKNOWN) text
    text="VEKS FORMATION ${words[level]} - "
    if [ ${#problems[@]} -gt 0 ]; then
        text+=$(
            IFS=';'
            echo "${problems[*]}"
        )
        text=${text//;/; }"; "
    fi
    echo "$text$summary | $perf"
    return $level
}

# archive_status_of <pgdata>: archive_status of the node's server when it
# runs here and is the primary; false otherwise.
archive_status_of() {
    local pid_file=$1/postmaster.pid port socket
    [ -r "$pid_file" ] || return 1
    port=$(sed -n 4p "$pid_file")
    socket=$(sed -n 5p "$pid_file")
    [ "$(server_psql -h "$socket" -p "$port" -d postgres -c 'SELECT pg_is_in_recovery()' 2>/dev/null)" = f ] || return 1
    archive_status "$socket" "$port"
}

# bytes <number[kB|MB|GB]>: the bytes, or nothing for another text.
bytes() {
    local number=${1%[kMG]B} unit=${1##*[0-9]}
    [[ $number =~ ^[0-9]{1,12}$ ]] || return 1
    case $unit in
        '') echo "$number" ;;
        kB) echo $((number * 1024)) ;;
        MB) echo $((number * 1048576)) ;;
        GB) echo $((number * 1073741824)) ;;
        *) return 1 ;;
    esac
}

check_command() {
    local uri='' backup_config=$site_backup_config pgdatas=()
    # A monitoring system reads a check that breaks as one that knows nothing.
    trap 'echo "VEKS FORMATION UNKNOWN - the check itself failed (line $LINENO)"; exit 3' ERR
    if [ "${1:-}" = --folder ]; then
        [ $# -ge 2 ] || usage
        local folder node
        folder=$(folder_option --folder "$2")
        shift 2
        load_folder "$folder"
        # shellcheck disable=SC2154 # from formation.env
        uri=$monitor_uri
        for node in $(seq 1 "$nodes"); do pgdatas+=(--pgdata "$folder/servers/node$node"); done
        check_formation "$uri" "$backup_config" "${pgdatas[@]}" "$@" || return $?
        return 0
    fi
    local args=() pgdata=''
    while [ $# -gt 0 ]; do
        [ $# -ge 2 ] || { echo "VEKS FORMATION UNKNOWN - $1 wants a value"; return 3; }
        case $1 in
            --pgdata) pgdata=$2; args+=(--pgdata "$2") ;;
            --backup-config) backup_config=$2 ;;
            *) args+=("$1" "$2") ;;
        esac
        shift 2
    done
    if [ -z "$pgdata" ] || [ ! -d "$pgdata" ]; then
        echo "VEKS FORMATION UNKNOWN - give the node's data folder (--pgdata)"
        return 3
    fi
    if ! uri=$(autoctl config get --pgdata "$pgdata" pg_autoctl.monitor 2>/dev/null); then
        echo "VEKS FORMATION UNKNOWN - no pg_autoctl configuration for $pgdata (run it as the postgres user)"
        return 3
    fi
    check_formation "$uri" "$backup_config" "${args[@]}" || return $?
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
    monitor | node) site_step "$command" "$@" ;;
    run)
        if [ $# -ne 2 ] || [ "$1" != --pgdata ]; then usage; fi
        run_service "$2"
        ;;
    unit)
        if [ $# -ne 2 ] || [ "$1" != --pgdata ]; then usage; fi
        print_unit "$2"
        ;;
    local) local_formation "$@" ;;
    state)
        folder=$(folder_option "$@")
        load_folder "$folder"
        autoctl show state --pgdata "$folder/servers/monitor"
        ;;
    autoctl)
        [ $# -ge 2 ] || usage
        folder=$(folder_option "$1" "$2")
        shift 2
        load_folder "$folder"
        # pg_autoctl names no node of its own here: the first node's folder.
        (cd /tmp && PGDATA=$folder/servers/node1 autoctl "$@")
        ;;
    check) check_command "$@" ;;
    stop-node | start-node)
        [ $# -ge 2 ] || usage
        folder=$(folder_option "$1" "$2")
        shift 2
        node_service "${command%-node}" "$folder" "$@"
        ;;
    stop)
        stop_formation "$(folder_option "$@")"
        ;;
    *) usage ;;
esac

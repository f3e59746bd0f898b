#!/usr/bin/env bash
# A central database that fails over by itself: a pg_auto_failover formation
# of a monitor, a primary and a synchronous standby. A commit is acknowledged
# only once the standby has it, so a failover loses no acknowledged change;
# the workstations' data source names both nodes and libpq keeps the one that
# accepts writes.
#
# On the hosts of a site (run each step as the postgres system user, or as
# root, which runs it as postgres):
#   formation.sh monitor --pgdata DIR --hostname HOST [--port PORT] [--auth METHOD]
#   formation.sh node --pgdata DIR --hostname HOST --monitor URI [--port PORT] [--auth METHOD]
#       (on the host of the primary first, then on the host of the standby;
#        each prints how to keep its service running)
#   central-db.sh --host HOST1,HOST2 --port PORT1,PORT2 --admin ROLE [--database NAME]
#       (applies the schema on the primary and prints the data source)
#
# On one machine, for a demo and for the tests, on free loopback ports:
#   formation.sh local --folder DIR [--quick]
#   formation.sh stop --folder DIR
# `local` starts the three servers in the background, applies the schema,
# creates the workstations' login veks_app and prints the data source; the
# administrator's password is kept in DIR/admin-login.txt. It writes
# DIR/formation.env (the ports, the monitor's address and the process groups
# of the nodes). --quick lets the monitor find a lost primary within seconds
# (for the tests). `stop` stops the servers and removes DIR.
set -euo pipefail

# Installed, the command is a link to this file beside its libraries.
veks_root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
# shellcheck source=tools/setup/usage.sh
source "$veks_root/tools/setup/usage.sh"
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"
# shellcheck source=tools/setup/odbc.sh
source "$veks_root/tools/setup/odbc.sh"
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"

# pg_autoctl and psql take their defaults from these; every step here names
# what it connects to.
unset PGHOST PGPORT PGUSER PGDATABASE PGSERVICE PGOPTIONS PGTARGETSESSIONATTRS PGPASSWORD PGDATA

synopsis='monitor | node | local | stop [options] (below)'
usage() { usage_error "$synopsis"; }
answer_help "$synopsis" "$@"

# autoctl <pg_autoctl arguments>: as the server's user; with $autoctl_home
# set, pg_autoctl keeps its configuration and state under it instead of the
# user's home.
autoctl_home=
autoctl() {
    local env=(PATH="$veks_pg_bin:/usr/sbin:/usr/bin:/sbin:/bin")
    if [ -n "$autoctl_home" ]; then
        env+=(XDG_CONFIG_HOME="$autoctl_home/config" XDG_DATA_HOME="$autoctl_home/share"
            XDG_RUNTIME_DIR="$autoctl_home/run")
    fi
    as_server_user env "${env[@]}" pg_autoctl "$@"
}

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

# start_service <pgdata> <log>: pg_autoctl run in a process group of its own,
# in the background; prints the group's id.
start_service() {
    setsid bash -c "$(declare -f as_server_user autoctl); veks_pg_bin='$veks_pg_bin' autoctl_home='$autoctl_home' \
        autoctl run --pgdata '$1'" >"$2" 2>&1 </dev/null &
    echo $!
}

# monitor_sql <uri> <statement>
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

create_monitor() {
    local pgdata=$1 hostname=$2 port=$3 auth=$4
    autoctl create monitor --pgctl "$veks_pg_bin/pg_ctl" --pgdata "$pgdata" --pgport "$port" \
        --hostname "$hostname" --auth "$auth" --ssl-self-signed
    autoctl config set --pgdata "$pgdata" postgresql.listen_addresses "$hostname" >/dev/null
}

create_node() {
    local pgdata=$1 hostname=$2 port=$3 monitor=$4 auth=$5 database=$6
    autoctl create postgres --pgctl "$veks_pg_bin/pg_ctl" --pgdata "$pgdata" --pgport "$port" \
        --hostname "$hostname" --listen "$hostname" --dbname "$database" --monitor "$monitor" \
        --auth "$auth" --ssl-self-signed
}

# The monitor's address for a node: its database as the nodes' role.
monitor_uri() {
    echo "postgres://autoctl_node@$1:$2/pg_auto_failover?sslmode=require"
}

# site_step <monitor|node> <options>: one step on a host of the site.
site_step() {
    local step=$1 pgdata='' hostname='' port=5432 monitor='' auth=scram-sha-256 database=veks
    shift
    while [ $# -gt 0 ]; do
        [ $# -ge 2 ] || usage
        case $1 in
            --pgdata) pgdata=$2 ;;
            --hostname) hostname=$2 ;;
            --port) port=$2 ;;
            --monitor) monitor=$2 ;;
            --auth) auth=$2 ;;
            --database) database=$2 ;;
            *) usage ;;
        esac
        shift 2
    done
    if [ -z "$pgdata" ] || [ -z "$hostname" ]; then usage; fi
    if [ "$step" = monitor ]; then
        create_monitor "$pgdata" "$hostname" "$port" "$auth"
        echo "The monitor is set up; the nodes name it with --monitor $(monitor_uri "$hostname" "$port")"
    else
        [ -n "$monitor" ] || usage
        create_node "$pgdata" "$hostname" "$port" "$monitor" "$auth" "$database"
        echo "The node is set up."
    fi
    echo "Keep it running as a service of systemd:"
    echo "  pg_autoctl show systemd --pgdata $pgdata > /etc/systemd/system/pgautofailover.service"
    echo "  systemctl daemon-reload && systemctl enable --now pgautofailover"
}

# Settings that let the monitor act on a lost primary within seconds.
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

# A server of a demo takes little of a shared machine; pg_auto_failover sizes
# its memory for the whole machine otherwise.
small_server_settings() {
    printf '%s\n' "shared_buffers = '32MB'" "effective_cache_size = '256MB'" \
        "work_mem = '4MB'" "maintenance_work_mem = '64MB'" "wal_keep_size = '256MB'"
}

append_conf() {
    as_server_user tee -a "$1/postgresql.conf" >/dev/null
}

local_formation() {
    local folder='' quick=no
    while [ $# -gt 0 ]; do
        case $1 in
            --folder) [ $# -ge 2 ] || usage; folder=$2; shift ;;
            --quick) quick=yes ;;
            *) usage ;;
        esac
        shift
    done
    [ -n "$folder" ] || usage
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
    autoctl_home=$servers/home
    server_folder "$autoctl_home"
    local host=127.0.0.1 monitor_port port1 port2 uri node
    monitor_port=$(free_port)
    port1=$(free_port)
    port2=$(free_port)
    while [ "$port2" = "$port1" ] || [ "$port2" = "$monitor_port" ]; do port2=$(free_port); done
    {
        echo "monitor_port=$monitor_port"
        echo "node1_port=$port1"
        echo "node2_port=$port2"
    } >"$folder/formation.env"

    # On one machine the nodes trust one another on the loopback only.
    logged "$folder/monitor-create.log" create_monitor "$servers/monitor" "$host" "$monitor_port" trust
    small_server_settings | append_conf "$servers/monitor"
    if [ $quick = yes ]; then
        quick_failover_settings | append_conf "$servers/monitor"
    fi
    echo "monitor_group=$(start_service "$servers/monitor" "$folder/monitor.log")" >>"$folder/formation.env"
    uri="postgres://autoctl_node@$host:$monitor_port/pg_auto_failover?sslmode=require"
    wait_until 60 "the monitor did not start (log: $folder/monitor.log)" monitor_sql "$uri" "SELECT 1"
    echo "monitor_uri='$uri'" >>"$folder/formation.env"

    for node in 1 2; do
        local port_var=port$node
        logged "$folder/node$node-create.log" create_node "$servers/node$node" "$host" "${!port_var}" "$uri" trust veks
        small_server_settings | append_conf "$servers/node$node"
        echo "node${node}_group=$(start_service "$servers/node$node" "$folder/node$node.log")" >>"$folder/formation.env"
        # The first node is the primary before the second joins.
        if [ $node = 1 ]; then
            wait_until 60 "the first node did not start (log: $folder/node1.log)" nodes_in "$uri" 1 single
        fi
    done
    wait_until 120 "the standby did not catch up (log: $folder/node2.log)" nodes_in "$uri" 2 primary secondary

    local admin password
    admin=$(as_server_user id -un)
    password=$(random_password)
    printf 'admin\n%s\n%s\n' "$password" "$password" |
        logged "$folder/central-db.log" "$veks_root/tools/setup/central-db.sh" --host "$host,$host" \
            --port "$port1,$port2" --admin "$admin" --database veks
    (
        umask 077
        echo "Administrator of the program: admin $password" >"$folder/admin-login.txt"
    )
    PGHOST=$host,$host PGPORT=$port1,$port2 PGUSER=$admin PGTARGETSESSIONATTRS=read-write \
        PGDATABASE=veks create_app_login
    echo "The formation runs: monitor on port $monitor_port, nodes on ports $port1 and $port2 of $host."
    echo "The administrator's login is in $folder/admin-login.txt. The data source:"
    echo
    # The nodes' certificates are pg_auto_failover's self-signed ones, which
    # no root certificate vouches for: encrypted, unverified, on the loopback.
    odbc_data_source to_VEKS "$host,$host" "$port1,$port2" veks "$veks_app_login" require
}

# stop_formation <folder>: every process group started there, then the folder.
stop_formation() {
    local folder=$1 name group
    if [ ! -f "$folder/formation.env" ]; then
        echo "$0: no formation in $folder." >&2
        return 1
    fi
    for name in node2 node1 monitor; do
        group=$(sed -n "s/^${name}_group=//p" "$folder/formation.env")
        if [ -n "$group" ]; then
            kill -TERM -- "-$group" 2>/dev/null || true
        fi
    done
    local deadline=$((SECONDS + 20))
    for name in node2 node1 monitor; do
        group=$(sed -n "s/^${name}_group=//p" "$folder/formation.env")
        [ -n "$group" ] || continue
        while kill -0 -- "-$group" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
        kill -KILL -- "-$group" 2>/dev/null || true
    done
    rm -rf "$folder"
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
    monitor | node) site_step "$command" "$@" ;;
    local) local_formation "$@" ;;
    stop)
        if [ $# -ne 2 ] || [ "$1" != --folder ]; then usage; fi
        stop_formation "$2"
        ;;
    *) usage ;;
esac

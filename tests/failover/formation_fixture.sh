# shellcheck shell=bash
# A formation of tools/setup/formation.sh on this machine for one test, in a
# folder of its own that goes when the test ends, and the writers that create
# operations through its ODBC data source while a test breaks a node.
# Sourced by the failover tests; needs the environment of ./test
# (VEKS_SOURCE_DIR, ODBCSYSINI).

# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tools/setup/cluster.sh
source "$VEKS_SOURCE_DIR/tools/setup/cluster.sh"
setup=$VEKS_SOURCE_DIR/tools/setup/formation.sh
work=$(mktemp -d)
chmod 755 "$work"
formation=$work/formation
cleanup() {
    touch "$work/stop"
    # A node a test froze must take the stop.
    if [ -s "$work/frozen" ]; then
        # shellcheck disable=SC2046 # a list of numbers
        kill -CONT $(cat "$work/frozen") 2>/dev/null || true
    fi
    "$setup" stop --folder "$formation" >/dev/null 2>&1 || true
    # Servers a test restored into $work/restored-*.
    local data
    for data in "$work"/restored-*; do
        [ -f "$data/postmaster.pid" ] && cluster_stop "$data" 2>/dev/null
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# start_formation [options of formation.sh local]: the formation with the
# test users and catalog, psql pointed at the node that accepts writes as
# the nodes' superuser, and the operator's session in $secret.
start_formation() {
    cc -std=c11 -Wall -Wextra -Werror -o "$work/odbc_call" "$VEKS_SOURCE_DIR/tests/db/odbc_call.c" -lodbc -lcrypto
    if ! "$setup" local --folder "$formation" "$@" >"$work/local.out"; then
        # The folder goes with the test: its logs are shown now.
        tail -n 20 "$formation"/*.log >&2
        return 1
    fi
    sed -n '/^\[to_VEKS\]/,$p' "$work/local.out" >"$work/odbc.ini"
    # The ports and process groups of the nodes (node1_port, node1_group, ...).
    # shellcheck source=/dev/null
    source "$formation/formation.env"
    # shellcheck disable=SC2154 # from formation.env
    ports=$node1_port,$node2_port
    [ "${node3_port:-}" ] && ports+=,$node3_port
    export ODBCINI=$work/odbc.ini PGPASSFILE=$formation/pgpass
    PGHOST=127.0.0.1,127.0.0.1
    [ "${node3_port:-}" ] && PGHOST+=,127.0.0.1
    export PGHOST PGPORT=$ports PGDATABASE=veks PGTARGETSESSIONATTRS=read-write PGCONNECT_TIMEOUT=3
    # The nodes' superuser is the system user that runs them.
    if [ "$(id -u)" -eq 0 ]; then export PGUSER=postgres; else export PGUSER=$USER; fi
    unset PGSERVICE PGOPTIONS PGPASSWORD
    local ids
    ids=$(psql -X -At -q -v ON_ERROR_STOP=1 <<SQL
\\i '$VEKS_SOURCE_DIR/tests/db/fixtures/users.sql'
\\i '$VEKS_SOURCE_DIR/tests/db/fixtures/catalog.sql'
SELECT :oper, :wagon, :charge, :order, :st;
SQL
    )
    IFS='|' read -r oper wagon charge order st <<<"$(tail -n 1 <<<"$ids")"
    secret=$("$work/odbc_call" "DSN=to_VEKS" '{call dbo.Proc_USER_REGISTRATION(?, ?)}' s:t_oper s:t_oper-pw | cut -f6)
}

sql() { psql -X -At -q -v ON_ERROR_STOP=1 -c "$1"; }

# start_program <test program>: a program of the real windows beside the
# script (they meet through files in $work), once it says it is ready.
start_program() {
    VEKS_FAILOVER_WORK=$work VEKS_FAILOVER_PORTS=$ports "$1" >"$work/program.log" 2>&1 &
    program=$!
    local deadline=$((SECONDS + 60))
    until [ -e "$work/program-ready" ] || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
}

# wait_program: once the program ended, its exit status in $program_status
# and its output in the test's log. (Not in a command substitution, whose
# shell cannot wait for the script's own child.)
# shellcheck disable=SC2034 # read by the test
wait_program() {
    program_status=0
    wait "$program" || program_status=$?
    sed 's/^/# program: /' "$work/program.log"
}

# primary_node: the number of the node that accepts writes now.
primary_node() {
    local port node
    port=$(sql "SELECT inet_server_port()")
    for node in 1 2 3; do
        if [ "$(eval echo "\${node${node}_port:-}")" = "$port" ]; then
            echo "$node"
            return
        fi
    done
}

node_group() { sed -n "s/^node$1_group=//p" "$formation/formation.env"; }

# server_pids <node>: the node's postmaster and every process it started.
server_pids() {
    local postmaster
    postmaster=$(head -n 1 "$formation/servers/node$1/postmaster.pid")
    # shellcheck disable=SC2046 # a list of numbers
    echo "$postmaster" $(ps -o pid= --ppid "$postmaster")
}

now_ns() { date +%s%N; }

# writer <n>: creates operations with the seal numbers w<n>-1, w<n>-2, ...
# until told to stop. An accepted create is written to acked.<n> with the
# times it was sent and answered and its identifier; a create whose answer
# did not come is never repeated: the writer goes on with the next number.
writer() {
    local n=$1 i=0 answer sent
    while [ ! -e "$work/stop" ]; do
        i=$((i + 1))
        sent=$(now_ns)
        if answer=$("$work/odbc_call" --session "$secret" "DSN=to_VEKS" \
            '{call dbo.Proc_Ins_OPERATION(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)}' \
            "i:$wagon" "i:$charge" "i:$order" "i:$st" i:1 i:1 d:60000 d:0 d:20 d:950 "s:w$n-$i" s: i:1 "i:$oper" \
            2>/dev/null) && [ "$(cut -f2 <<<"$answer")" = 0 ]; then
            echo "$sent $(now_ns) w$n-$i $(cut -f1 <<<"$answer")" >>"$work/acked.$n"
        else
            sleep 0.05
        fi
    done
}

writers=()
start_writers() {
    local n
    rm -f "$work/stop"
    for n in 1 2 3 4 5 6 7 8; do
        touch "$work/acked.$n"
        writer "$n" &
        writers+=($!)
    done
}

# writers_go_on_after <ns> <seconds>: until every writer had three creates
# accepted that it sent after that moment; prints how many did.
writers_go_on_after() {
    local since=$1 deadline=$((SECONDS + $2)) going_on n after
    while :; do
        going_on=0
        for n in 1 2 3 4 5 6 7 8; do
            after=$(awk -v t="$since" '$1 > t' "$work/acked.$n" | wc -l)
            [ "$after" -ge 3 ] && going_on=$((going_on + 1))
        done
        if [ $going_on -eq 8 ] || [ $SECONDS -ge $deadline ]; then break; fi
        sleep 0.5
    done
    echo "$going_on"
}

stop_writers() {
    touch "$work/stop"
    wait "${writers[@]}" || true
    writers=()
}

# check_writes <ns> <what happened>: no create the writers saw accepted is
# lost or stored twice; prints the time from that moment to the first create
# sent after it and accepted, and sets $first_write to it.
check_writes() {
    local since=$1 what=$2 acked lost duplicated first
    cat "$work"/acked.* | cut -d ' ' -f 3 | sort >"$work/acked"
    sql "SELECT OP_SEAL_NOMER FROM dbo.OPERS" | sort >"$work/stored"
    acked=$(wc -l <"$work/acked")
    lost=$(comm -23 "$work/acked" <(sort -u "$work/stored") | wc -l)
    duplicated=$(uniq -d "$work/stored" | wc -l)
    first=$(cat "$work"/acked.* | awk -v t="$since" '$1 > t { print $2 }' | sort -n | head -n 1)
    first_write=$(awk -v a="${first:-0}" -v b="$since" 'BEGIN { printf "%.2f", (a > 0 ? (a - b) / 1e9 : -1) }')
    echo "# $what: first accepted create $first_write s after it; acknowledged creates $acked, lost $lost, duplicated $duplicated"
    check "no acknowledged create is lost" 0 "$lost"
    check "no create is stored twice" 0 "$duplicated"
}

# within <seconds> <limit>: whether 0 <= seconds <= limit.
within() {
    awk -v s="$1" -v l="$2" 'BEGIN { exit !(s >= 0 && s <= l) }' && echo yes || echo "no ($1 s)"
}

#!/usr/bin/env bash
# The formation of tools/setup/formation.sh on this machine: eight writers
# create operations through the ODBC data source that names both nodes, the
# primary is killed in the middle (kill -9 of its server and its keeper), and
# the writers go on against the promoted standby. No create that a writer saw
# accepted may be lost or stored twice. Prints the time from the kill to the
# first accepted create. Needs the environment of ./test (VEKS_SOURCE_DIR,
# ODBCSYSINI); the program's part runs when VEKS_FAILOVER_PROGRAM names the
# test program that drives the real windows during the failover.
set -euo pipefail

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
setup=$VEKS_SOURCE_DIR/tools/setup/formation.sh
work=$(mktemp -d)
chmod 755 "$work"
formation=$work/formation
cleanup() {
    touch "$work/stop"
    "$setup" stop --folder "$formation" >/dev/null 2>&1 || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cc -std=c11 -Wall -Wextra -Werror -o "$work/odbc_call" "$VEKS_SOURCE_DIR/tests/db/odbc_call.c" -lodbc -lcrypto
"$setup" local --folder "$formation" --quick | sed -n '/^\[to_VEKS\]/,$p' >"$work/odbc.ini"
# The ports and process groups of the nodes (node1_port, node1_group, ...).
# shellcheck source=/dev/null
source "$formation/formation.env"
export ODBCINI=$work/odbc.ini
# psql reaches whichever node accepts writes, as the workstations do.
# shellcheck disable=SC2154 # from formation.env
export PGHOST=127.0.0.1,127.0.0.1 PGPORT=$node1_port,$node2_port PGDATABASE=veks
# The nodes' superuser is the system user that runs them.
if [ "$(id -u)" -eq 0 ]; then export PGUSER=postgres; else export PGUSER=$USER; fi
export PGTARGETSESSIONATTRS=read-write PGCONNECT_TIMEOUT=3
unset PGSERVICE PGOPTIONS PGPASSWORD

ids=$(psql -X -At -q -v ON_ERROR_STOP=1 <<SQL
\\i '$VEKS_SOURCE_DIR/tests/db/fixtures/users.sql'
\\i '$VEKS_SOURCE_DIR/tests/db/fixtures/catalog.sql'
SELECT :oper, :wagon, :charge, :order, :st;
SQL
)
IFS='|' read -r oper wagon charge order st <<<"$(tail -n 1 <<<"$ids")"
sql() { psql -X -At -q -v ON_ERROR_STOP=1 -c "$1"; }

check "the primary waits for its standby before it acknowledges a commit" "on ANY 1 (pgautofailover_standby_2)" \
    "$(sql "SELECT current_setting('synchronous_commit') || ' ' || current_setting('synchronous_standby_names')")"

check "the workstations' login of the formation has the timeouts and keeps parameters out of the log" \
    "idle_in_transaction_session_timeout=5s lock_timeout=3s log_parameter_max_length=0 log_parameter_max_length_on_error=0 plan_cache_mode=force_generic_plan statement_timeout=60s temp_file_limit=256MB" \
    "$(sql "SELECT array_to_string(ARRAY(SELECT c FROM pg_db_role_setting s, unnest(s.setconfig) c
             WHERE s.setrole = 'veks_app'::regrole AND s.setdatabase = 0 ORDER BY c), ' ')")"
check "the printed data source reaches the node with TLS" tls \
    "$("$work/odbc_call" "DSN=to_VEKS" \
        "SELECT CASE WHEN ssl THEN 'tls' ELSE 'plain' END FROM pg_stat_ssl WHERE pid = pg_backend_pid()")"

secret=$("$work/odbc_call" "DSN=to_VEKS" '{call dbo.Proc_USER_REGISTRATION(?, ?)}' s:t_oper s:t_oper-pw | cut -f6)

# writer <n>: creates operations with the seal numbers w<n>-1, w<n>-2, ...
# until told to stop. An accepted create is written to acked.<n> with the
# times it was sent and answered and its identifier; a create whose answer did not come is never repeated:
# the writer goes on with the next number.
writer() {
    local n=$1 i=0 answer sent
    while [ ! -e "$work/stop" ]; do
        i=$((i + 1))
        sent=$(date +%s%N)
        if answer=$("$work/odbc_call" --session "$secret" "DSN=to_VEKS" \
            '{call dbo.Proc_Ins_OPERATION(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)}' \
            "i:$wagon" "i:$charge" "i:$order" "i:$st" i:1 i:1 d:60000 d:0 d:20 d:950 "s:w$n-$i" s: i:1 "i:$oper" \
            2>/dev/null) && [ "$(cut -f2 <<<"$answer")" = 0 ]; then
            echo "$sent $(date +%s%N) w$n-$i $(cut -f1 <<<"$answer")" >>"$work/acked.$n"
        else
            sleep 0.05
        fi
    done
}

program_status=0
if [ -n "${VEKS_FAILOVER_PROGRAM:-}" ]; then
    VEKS_FAILOVER_WORK=$work "$VEKS_FAILOVER_PROGRAM" >"$work/program.log" 2>&1 &
    program=$!
    deadline=$((SECONDS + 60))
    until [ -e "$work/program-ready" ] || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
fi

writers=()
for n in 1 2 3 4 5 6 7 8; do
    touch "$work/acked.$n"
    writer "$n" &
    writers+=($!)
done
sleep 3

primary_before=$(sql "SELECT inet_server_port()")
check "the first node is the primary" "$node1_port" "$primary_before"
killed_at=$(date +%s%N)
# shellcheck disable=SC2154 # from formation.env
kill -KILL -- "-$node1_group"
touch "$work/killed"

# Every writer goes on: three accepted creates each after the kill.
deadline=$((SECONDS + 90))
while [ $SECONDS -lt $deadline ]; do
    going_on=0
    for n in 1 2 3 4 5 6 7 8; do
        after=$(awk -v t="$killed_at" '$1 > t' "$work/acked.$n" | wc -l)
        [ "$after" -ge 3 ] && going_on=$((going_on + 1))
    done
    [ $going_on -eq 8 ] && break
    sleep 0.5
done
touch "$work/stop"
wait "${writers[@]}" || true
check "all eight writers go on after the failover" 8 "$going_on"
check "the standby is the primary now" "$node2_port" "$(sql "SELECT inet_server_port()")"

cat "$work"/acked.* | cut -d ' ' -f 3 | sort >"$work/acked"
sql "SELECT OP_SEAL_NOMER FROM dbo.OPERS" | sort >"$work/stored"
acked=$(wc -l <"$work/acked")
lost=$(comm -23 "$work/acked" <(sort -u "$work/stored") | wc -l)
duplicated=$(uniq -d "$work/stored" | wc -l)
# The first create sent after the kill and accepted, at its answer.
first_after=$(cat "$work"/acked.* | awk -v t="$killed_at" '$1 > t { print $2 }' | sort -n | head -n 1)
seconds=$(awk -v a="$first_after" -v b="$killed_at" 'BEGIN { printf "%.2f", (a - b) / 1e9 }')
echo "# failover: first accepted create $seconds s after the kill; acknowledged creates $acked, lost $lost, duplicated $duplicated"
check "no acknowledged create is lost" 0 "$lost"
check "no create is stored twice" 0 "$duplicated"

if [ -n "${VEKS_FAILOVER_PROGRAM:-}" ]; then
    cat "$work"/acked.* | cut -d ' ' -f 4 >"$work/program-expects"
    touch "$work/program-check"
    wait "$program" || program_status=$?
    sed 's/^/# program: /' "$work/program.log"
    check "the running program goes on after the failover and lists every acknowledged create" 0 "$program_status"
fi
tap_finish

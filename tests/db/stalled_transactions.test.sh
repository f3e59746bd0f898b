#!/usr/bin/env bash
# A workstation that leaves a transaction open, or runs past its limits,
# holds nobody up: with two real connections, the second gets its answer
# within the limits and the server (its watchdog, started by pg_cron) ends
# the first's transaction, even when the first lifted its own timeouts. Also
# the bounds of temporary files and of connections per workstation login.
# Needs the environment of ./test (PGHOST, VEKS_TEMPLATE_DB, VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" stalled_transactions
stations="t_stall_$$ t_other_$$ t_rack_$$"
end_test() {
    jobs -p | xargs -r kill 2>/dev/null || true
    wait 2>/dev/null || true
    scratch_end
    for login in $stations; do psql -X -q -d postgres -c "DROP ROLE IF EXISTS $login" 2>/dev/null || true; done
}
trap end_test EXIT
ids=$(psql -X -At -q -v ON_ERROR_STOP=1 -d "$db" <<SQL
\\i $VEKS_SOURCE_DIR/tests/db/fixtures/users.sql
\\i $VEKS_SOURCE_DIR/tests/db/fixtures/catalog.sql
SELECT :admin, :oper, :wagon, :charge, :order, :st;
SQL
)
IFS='|' read -r admin oper wagon charge order st <<<"$(tail -n 1 <<<"$ids")"
stall=t_stall_$$ other=t_other_$$ rack=t_rack_$$
sql "UPDATE dbo.SETTINGS SET S_VALUE = 5 WHERE S_NAME = 'WORKSTATION_CONNECTIONS';
     CREATE ROLE $stall LOGIN IN ROLE veks_user; CREATE ROLE $other LOGIN IN ROLE veks_user;
     CREATE ROLE $rack LOGIN IN ROLE veks_rack;
     SELECT dbo.apply_login_limits(r) FROM unnest(ARRAY['$stall', '$other', '$rack']::name[]) AS r" >/dev/null

# The proof of a session's secret for a connection's value, made by the owner.
cat >"$work/proof" <<SCRIPT
#!/bin/sh
exec psql -X -At -q -d "$db" -v secret="\$1" -v nonce="\$2" <<'SQL'
SELECT encode(dbo.xor_bytes(public.hmac(convert_to('Client Key', 'UTF8'), convert_to(:'secret', 'UTF8'), 'sha256'),
                            public.hmac(decode(:'nonce', 'hex'), dbo.secret_verifier(:'secret'), 'sha256')), 'hex');
SQL
SCRIPT
chmod 755 "$work/proof"
# The statements that present a session on a connection, as the program does.
presenting() {
    printf '%s\n' "SELECT res_nonce AS nonce FROM dbo.Proc_USER_SESSION_NONCE() \\gset" \
        "\\set proof \`$work/proof '$1' :'nonce'\`" \
        "SELECT res_code FROM dbo.Proc_USER_SESSION(:'proof') \\g /dev/null"
}

# hold <name> <login> <secret or empty> <statements>: a connection of the
# login that lifts its own timeouts, opens a transaction, runs the
# statements and leaves the transaction open; its server process is in
# $work/<name>.pid once the statements are done.
hold() {
    local name=$1 login=$2 secret=$3 statements=$4
    {
        [ -z "$secret" ] || presenting "$secret"
        echo "SET idle_in_transaction_session_timeout = 0; SET statement_timeout = 0; SET lock_timeout = 0;"
        echo "BEGIN;"
        echo "$statements"
        echo "SELECT pg_backend_pid() \\g $work/$name.pid"
        sleep 60
    } | psql -X -At -q -U "$login" -d "$db" >"$work/$name.out" 2>&1 &
    for _ in $(seq 200); do
        [ -s "$work/$name.pid" ] && return 0
        sleep 0.05
    done
    echo "# the connection $name did not get to hold: $(cat "$work/$name.out")"
}
# as <login> <secret or empty> <statement>: a second connection's answer.
as() {
    { [ -z "$2" ] || presenting "$2"; echo "$3"; } | psql -X -At -q -U "$1" -d "$db" 2>&1
}
# within <seconds> <command...>: the command's output, then "in time" or
# "late" by how long it took.
within() {
    local limit=$1 start answer
    shift
    start=$(date +%s%N)
    answer=$("$@")
    echo "$answer $([ $(( ($(date +%s%N) - start) / 1000000 )) -le $((limit * 1000)) ] && echo "in time" || echo late)"
}
# ended <name>: whether the server ended the connection's transaction
# within 15 seconds of its start (the idle limit is 5 s).
ended() {
    local pid
    pid=$(cat "$work/$1.pid")
    for _ in $(seq 150); do
        [ "$(sql "SELECT count(*) FROM pg_stat_activity WHERE pid = $pid")" = 0 ] && { echo ended; return; }
        sleep 0.1
    done
    echo "still open"
}

# pg_cron starts the watchdog at the next full minute after the server started.
for _ in $(seq 75); do
    [ "$(sql "SELECT count(*) FROM pg_stat_activity WHERE query LIKE 'CALL dbo.end_stalled_transactions%'")" != 0 ] && break
    sleep 1
done
check "the watchdog runs" 1 \
    "$(sql "SELECT count(*) FROM pg_stat_activity WHERE query LIKE 'CALL dbo.end_stalled_transactions%'")"

# secret <database login> <user>: a session of the user opened over that login.
secret() { as "$1" "" "SELECT res_session FROM dbo.Proc_USER_REGISTRATION('$2', '$2-pw')"; }
admin_secret=$(secret "$other" t_admin)
oper_secret=$(secret "$other" t_oper)
stall_secret=$(secret "$stall" t_oper)

hold login "$stall" "" "SELECT res_code FROM dbo.Proc_USER_REGISTRATION('t_admin', 'x');"
check "the administrator logs in while a login of his is held open elsewhere" "0 in time" \
    "$(within 15 as "$other" "" "SELECT res_code FROM dbo.Proc_USER_REGISTRATION('t_admin', 't_admin-pw')")"
check "and the transaction that held it is ended" ended "$(ended login)"

hold users "$stall" "" "SELECT res_code FROM dbo.Proc_Ins_USER('t_x', '', '', 1, 'pw-x', $admin);"
check "a refused user change held open holds up no administrator" "0 in time" \
    "$(within 2 as "$other" "$admin_secret" "SELECT res_code FROM dbo.Proc_Ins_USER('t_y', '', '', 1, 'pw-y', $admin)")"
check "and is ended" ended "$(ended users)"

sql "INSERT INTO dbo.CONNECTION_SESSIONS (CS_TOKEN, CS_PID) VALUES ('gone', 2147483000)" >/dev/null
hold nonce "$stall" "" "SELECT 1 FROM dbo.Proc_USER_SESSION_NONCE();"
check "a proof value asked for and held open fails no other connection's proof" "0 in time" \
    "$(within 2 as "$other" "$oper_secret" "SELECT res_code FROM dbo.Proc_Ins_SEALTYPE('Н1', 'Пломба', $oper)")"
check "and is ended" ended "$(ended nonce)"

op=$(as "$other" "$oper_secret" \
    "SELECT res_id FROM dbo.Proc_Ins_OPERATION($wagon, $charge, $order, $st, 1, 1, 50000, 0, 50, 845, 'Р-1', '', 1, $oper)")
nomer=$(sql "SELECT OP_NOMER FROM dbo.OPERS WHERE OP_ID = $op")
hold delete "$stall" "$stall_secret" "SELECT res_code FROM dbo.Proc_Del_OPERATION($op, $oper);"
check "a refused delete held open does not hold up the rack" "0 in time" \
    "$(within 4 as "$rack" "" "SELECT res_code FROM dbo.rack_select_for_loading($nomer, $oper)")"
check "and is ended" ended "$(ended delete)"

create="SELECT res_code FROM dbo.Proc_Ins_OPERATION($wagon, $charge, $order, $st, 1, 1, 50000, 0, 50, 845, 'Р-2', '', 1, $oper)"
hold seal "$stall" "$stall_secret" "$create;"
check "a creation held open keeps another of its seal number waiting no longer than the lock timeout" \
    "55P03 in time" \
    "$(within 5 as "$other" "$oper_secret" "\\set VERBOSITY sqlstate
$create" | grep -o '55P03 in time')"
check "and is ended, its seal number free again" "ended 0" "$(ended seal) $(as "$other" "$oper_secret" "$create")"

check "a workstation login cannot lift its bound of temporary files" "42501" \
    "$(as "$stall" "" "\\set VERBOSITY sqlstate
SET temp_file_limit = -1" | grep -o 42501)"
check "which stops a query that writes more" "53400" \
    "$(as "$stall" "" "\\set VERBOSITY sqlstate
SET statement_timeout = 0;
SELECT count(*) FROM (SELECT md5(g::text) AS m FROM generate_series(1, 6000000) AS g ORDER BY 1) AS s" | grep -o 53400)"

for _ in 1 2 3 4 5; do
    { echo "SELECT 1;"; sleep 60; } | psql -X -At -q -U "$stall" -d "$db" >/dev/null 2>&1 &
done
for _ in $(seq 100); do
    [ "$(sql "SELECT count(*) FROM pg_stat_activity WHERE usename = '$stall'")" = 5 ] && break
    sleep 0.05
done
check "a workstation login opens no more connections than its bound" "too many connections for role" \
    "$(psql -X -At -U "$stall" -d "$db" -c "SELECT 1" 2>&1 | grep -o 'too many connections for role')"
check "while the rack and another workstation still connect" "1 1" \
    "$(as "$rack" "" "SELECT 1") $(as "$other" "" "SELECT 1")"
tap_finish

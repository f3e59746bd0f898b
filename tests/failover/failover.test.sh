#!/usr/bin/env bash
# The formation of tools/setup/formation.sh on this machine, with the
# monitor's quick timing of the tests: eight writers create operations
# through the ODBC data source that names both nodes, the primary is killed
# in the middle (kill -9 of its server and its keeper), and the writers go on
# against the promoted standby. No create that a writer saw accepted may be
# lost or stored twice. Prints the time from the kill to the first accepted
# create. Needs the environment of ./test; the program's part runs when
# VEKS_FAILOVER_PROGRAM names the test program that drives the real windows
# during the failover.
set -euo pipefail
source "$VEKS_SOURCE_DIR/tests/failover/formation_fixture.sh"
start_formation --quick

check "the primary waits for its standby before it acknowledges a commit" "on ANY 1 (pgautofailover_standby_2)" \
    "$(sql "SELECT current_setting('synchronous_commit') || ' ' || current_setting('synchronous_standby_names')")"
check "the workstations' login of the formation has the timeouts and keeps parameters out of the log" \
    "idle_in_transaction_session_timeout=5s lock_timeout=3s log_parameter_max_length=0 log_parameter_max_length_on_error=0 plan_cache_mode=force_generic_plan statement_timeout=60s temp_file_limit=256MB" \
    "$(sql "SELECT array_to_string(ARRAY(SELECT c FROM pg_db_role_setting s, unnest(s.setconfig) c
             WHERE s.setrole = 'veks_app'::regrole AND s.setdatabase = 0 ORDER BY c), ' ')")"
check "the nodes run the watchdog of stalled transactions and the relay of announcements" \
    "veks-announcements veks veks-watchdog veks" \
    "$(psql -X -At -d postgres -c "SELECT string_agg(jobname || ' ' || database, ' ' ORDER BY jobname) FROM cron.job")"
check "the printed data source reaches the node with TLS" tls \
    "$("$work/odbc_call" "DSN=to_VEKS" \
        "SELECT CASE WHEN ssl THEN 'tls' ELSE 'plain' END FROM pg_stat_ssl WHERE pid = pg_backend_pid()")"

# Nobody but the servers' own system user gets in without a password: not
# on the socket, not on the loopback, at the monitor or at a node.
# refused <psql connection options...>: what psql says, as nobody.
refused() {
    local answer
    if [ "$(id -u)" -eq 0 ]; then
        answer=$(runuser -u nobody -- env -u PGPASSFILE psql -X -At -w "$@" -c 'SELECT 1' 2>&1) && echo "let in"
    else
        answer=$(env -u PGPASSFILE psql -X -At -w "$@" -c 'SELECT 1' 2>&1) && echo "let in"
    fi
    grep -o -m 1 'Peer authentication failed\|password authentication failed\|no password supplied\|let in' <<<"$answer" ||
        echo "$answer"
}
# shellcheck disable=SC2154 # from formation.env
for target in "monitor $monitor_port pg_auto_failover" "node1 $node1_port veks" "node2 $node2_port veks"; do
    read -r name port database <<<"$target"
    if [ "$(id -u)" -eq 0 ]; then
        check "$name: another system user is refused on the socket as the superuser" "Peer authentication failed" \
            "$(refused -h /var/run/postgresql -p "$port" -U postgres -d "$database")"
    fi
    check "$name: without the password nobody gets in on the loopback as the superuser" "no password supplied" \
        "$(refused -h 127.0.0.1 -p "$port" -U "$PGUSER" -d "$database")"
done

if [ -n "${VEKS_FAILOVER_PROGRAM:-}" ]; then
    start_program "$VEKS_FAILOVER_PROGRAM"
fi

start_writers
check "the writers are writing before the fault" 8 "$(writers_go_on_after 0 60)"
check "the first node is the primary" 1 "$(primary_node)"
killed_at=$(now_ns)
kill -KILL -- "-$(node_group 1)"
touch "$work/killed"

check "all eight writers go on after the failover" 8 "$(writers_go_on_after "$killed_at" 90)"
stop_writers
check "the standby is the primary now" 2 "$(primary_node)"
check_writes "$killed_at" "failover"

if [ -n "${VEKS_FAILOVER_PROGRAM:-}" ]; then
    cat "$work"/acked.* | cut -d ' ' -f 4 >"$work/program-expects"
    touch "$work/program-check"
    wait_program
    check "the running program goes on after the failover and lists every acknowledged create" 0 "$program_status"
fi

# The check command as a monitoring system runs it: the state, the exit
# status (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN) and the performance data.
plugin() {
    local status=0
    "$setup" check --folder "$formation" "$@" >"$work/plugin.out" 2>&1 || status=$?
    sed 's/^/# check: /' "$work/plugin.out" >&2
    echo "$status $(head -n 1 "$work/plugin.out" | cut -d ' ' -f 3)"
}
check "check: the lost standby is a warning" "1 WARNING" "$(plugin)"
check "check: performance data after the state, as monitoring plugins give it" yes \
    "$(grep -Eq '^VEKS FORMATION WARNING - .* \| lag=[0-9]+B;[0-9]+;[0-9]+;0 .*archive_oldest_waiting=[0-9]+s;300;900;0 backup_age=[0-9]+s;93600;180000;0$' \
        "$work/plugin.out" && echo yes || echo no)"
check "check: a backup older than its limit is critical" "2 CRITICAL" "$(plugin --backup-crit 0)"
check "check: a threshold it cannot read leaves the state unknown" "3 UNKNOWN" "$(plugin --lag-warn much)"

# Archiving that fails on the primary is told by the check and by backup.sh info.
sql "ALTER SYSTEM SET archive_command = '/bin/false'"
sql "SELECT pg_reload_conf()" >/dev/null
sql "CREATE TABLE public.more_wal AS SELECT 1 AS one"
sql "SELECT pg_switch_wal()" >/dev/null
deadline=$((SECONDS + 30))
until [ "$(sql "SELECT failed_count > 0 FROM pg_stat_archiver")" = t ] || [ $SECONDS -ge $deadline ]; do sleep 0.3; done
check "check: archiving that fails is a warning, with its reason" "1 yes" \
    "$(plugin | cut -d ' ' -f 1) $(grep -q 'archiving fails' "$work/plugin.out" && echo yes || echo no)"
status=0
# shellcheck disable=SC2154 # from formation.env
"$VEKS_SOURCE_DIR/tools/setup/backup.sh" info --config "$backup_config" >"$work/info.out" 2>&1 || status=$?
check "backup.sh info fails when archiving fails" "1 yes" \
    "$status $(grep -q 'FAILED - archiving fails' "$work/info.out" && echo yes || echo no)"

# shellcheck disable=SC2154 # from formation.env
kill -KILL -- "-$monitor_group"
check "check: without the monitor the state is unknown" "3 UNKNOWN" "$(plugin)"
tap_finish

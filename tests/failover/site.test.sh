#!/usr/bin/env bash
# The formation with a site's timing (formation.sh local without --quick):
# eight writers create operations, the primary is killed (kill -9 of its
# server and its keeper), and the first create accepted after the kill must
# come within 30 s, with no acknowledged create lost or stored twice. Then
# the old primary rejoins, the formation fails back to it, and the backups go
# on: a backup taken after the failover and a restore to a moment after it
# hold every operation created before that moment and none after, and the
# restored server takes writes. Needs the environment of ./test.
set -euo pipefail
source "$VEKS_SOURCE_DIR/tests/failover/formation_fixture.sh"
# shellcheck disable=SC2119 # a site's timing: no options
start_formation

# check_status: the exit status of the check command; its line goes to the
# test's log.
check_status() {
    local status=0
    "$setup" check --folder "$formation" >"$work/check.out" || status=$?
    sed 's/^/# check: /' "$work/check.out" >&2
    echo "$status"
}
# A fresh standby may still be replaying the set-up's WAL (the first backup's
# among it): the formation is well once it has caught up, within a bound.
settled_status() {
    local status tries=30
    status=$(check_status)
    while [ "$status" != 0 ] && [ "$tries" -gt 0 ]; do
        sleep 1
        tries=$((tries - 1))
        status=$(check_status)
    done
    echo "$status"
}
check "the check command finds the formation well" 0 "$(settled_status)"

start_writers
check "the writers are writing before the fault" 8 "$(writers_go_on_after 0 60)"
killed_at=$(now_ns)
kill -KILL -- "-$(node_group 1)"
check "all eight writers go on after the failover" 8 "$(writers_go_on_after "$killed_at" 120)"
stop_writers
check "the standby is the primary now" 2 "$(primary_node)"
check_writes "$killed_at" "failover with a site's timing"
check "the first create is accepted within 30 s of the primary's loss" yes "$(within "$first_write" 30)"
check "the check command warns while commits wait for no standby" "1 yes" \
    "$(check_status) $(grep -q 'WARNING.*node_2 is wait_primary' "$work/check.out" && echo yes || echo no)"

# The old primary rejoins as a standby, and the formation fails back to it.
"$setup" start-node --folder "$formation" --node 1
both_in_sync() {
    # shellcheck disable=SC2154 # from formation.env
    [ "$(psql -X -At -d "$monitor_uri" -c "SELECT count(*) FROM pgautofailover.node
          WHERE reportedstate = goalstate AND reportedstate IN ('primary', 'secondary')")" = 2 ]
}
deadline=$((SECONDS + 120))
until both_in_sync || [ $SECONDS -ge $deadline ]; do sleep 0.5; done
"$setup" autoctl --folder "$formation" perform switchover >"$work/switchover.log" 2>&1
deadline=$((SECONDS + 120))
until { both_in_sync && [ "$(primary_node)" = 1 ]; } || [ $SECONDS -ge $deadline ]; do sleep 0.5; done
check "the formation fails back to the first node" 1 "$(primary_node)"

# Backups after the failover and the fail-back: from the node that is the
# primary now, into the one repository.
backup=("$VEKS_SOURCE_DIR/tools/setup/backup.sh")
# shellcheck disable=SC2154 # from formation.env
config=(--config "$backup_config")
check "a backup after the failover" 0 "$("${backup[@]}" run --type full "${config[@]}" >"$work/backup.log" 2>&1; echo $?)"
check "backup.sh info finds archiving and the backup well" 0 \
    "$("${backup[@]}" info "${config[@]}" >"$work/info.log" 2>&1; echo $?)"
grep 'Backups and archiving' "$work/info.log" | sed 's/^/# /'
check "the repository is encrypted" aes-256-cbc \
    "$(as_server_user pgbackrest "${config[@]}" --stanza=veks --output=json info | jq -r '.[0].cipher')"

# pgBackRest keeps a backup's stop time in whole seconds and restores to a
# moment only from a backup that stopped in an earlier second.
sleep 1
# create <seal number>: one operation, committed on its own.
create() {
    "$work/odbc_call" --session "$secret" "DSN=to_VEKS" \
        '{call dbo.Proc_Ins_OPERATION(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)}' \
        "i:$wagon" "i:$charge" "i:$order" "i:$st" i:1 i:1 d:60000 d:0 d:20 d:950 "s:$1" s: i:1 "i:$oper" >/dev/null
}
for i in 1 2 3; do create "before-$i"; done
chosen=$(sql "SELECT to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.US+00')")
sleep 0.2
for i in 1 2 3; do create "after-$i"; done
# The last segment goes to the repository now, not within the minute.
as_server_user pgbackrest "${config[@]}" --stanza=veks check

restored=$work/restored-1
socket=$work/restored-socket
"$VEKS_SOURCE_DIR/tools/setup/restore.sh" "${config[@]}" --pgdata "$restored" --time "$chosen" \
    --start --socket "$socket" --port 5432 --db-user "$PGUSER" >"$work/restore.log" 2>&1 || true
sed 's/^/# restore: /' "$work/restore.log"
on_restored() {
    as_server_user psql -X -At -h "$socket" -p 5432 -U "$PGUSER" -d veks -c "$1"
}
check "restored to a moment after the failover: every operation before it, none after" \
    "before-1 before-2 before-3" \
    "$(on_restored "SELECT string_agg(OP_SEAL_NOMER, ' ' ORDER BY OP_SEAL_NOMER) FROM dbo.OPERS
                    WHERE OP_SEAL_NOMER ~ '^(before|after)-'")"
check "restore.sh proves that the restored server takes changes" yes \
    "$(grep -q 'accepts changes' "$work/restore.log" && echo yes || echo no)"
check "the restored server stores a change at once" 1 \
    "$(as_server_user timeout 20 psql -X -At -q -h "$socket" -p 5432 -U "$PGUSER" -d veks \
        -c "CREATE TABLE public.after_restore AS SELECT 1 AS one" -c "SELECT count(*) FROM public.after_restore")"
tap_finish

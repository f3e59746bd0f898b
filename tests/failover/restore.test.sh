#!/usr/bin/env bash
# Backups that restore: a server of its own with tools/setup/backup.sh, a
# full backup, operations created before and after a chosen moment, and
# tools/setup/restore.sh into new servers: up to the moment (every operation
# before it, none after) and up to the last transaction archived (all).
# Needs the environment of ./test (VEKS_SOURCE_DIR).
set -euo pipefail

veks_root=$VEKS_SOURCE_DIR
# shellcheck source=tests/db/fixtures/tap.sh
source "$veks_root/tests/db/fixtures/tap.sh"
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
    local data
    for data in "$work/pgdata" "$work/at-time" "$work/latest"; do
        cluster_stop "$data" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cluster_init "$work/pgdata" "$work/sock"
cluster_start "$work/pgdata"
use_cluster "$work/sock"
createdb veks
schema_migrate veks >/dev/null

backup=("$veks_root/tools/setup/backup.sh")
options=(--config "$work/backrest/pgbackrest.conf")
first=$("${backup[@]}" setup "${options[@]}" --pgdata "$work/pgdata" --repo "$work/repo" \
    --socket "$work/sock" --port "$veks_db_port" --db-user "$veks_db_superuser")
check "the first setup asks for a restart of the server" yes \
    "$(grep -q 'starts when the server restarts' <<<"$first" && echo yes || echo no)"
cluster_stop "$work/pgdata"
cluster_start "$work/pgdata"
"${backup[@]}" setup "${options[@]}" --pgdata "$work/pgdata" --repo "$work/repo" \
    --socket "$work/sock" --port "$veks_db_port" --db-user "$veks_db_superuser" >/dev/null

# pgBackRest keeps a backup's stop time in whole seconds and restores to a
# moment only from a backup that stopped in an earlier second.
sleep 1
psql -X -q -v ON_ERROR_STOP=1 -d veks -f "$veks_root/tests/db/fixtures/users.sql" \
    -f "$veks_root/tests/db/fixtures/catalog.sql" >/dev/null

# create <seal number>: one operation by the operator, committed on its own.
create() {
    psql -X -At -q -v ON_ERROR_STOP=1 -d veks <<SQL >/dev/null
SELECT U_ID AS oper FROM dbo.USERS WHERE U_LOGIN = 't_oper' \\gset
SELECT res_session AS secret FROM dbo.Proc_USER_REGISTRATION('t_oper', 't_oper-pw') \\gset
\i '$veks_root/tests/db/fixtures/present.sql'
SELECT pg_temp.present_session(:'secret');
SELECT res_code FROM dbo.Proc_Ins_OPERATION(
    (SELECT W_ID FROM dbo.WAGONS WHERE W_KEY_ACTIVE = 1 LIMIT 1),
    (SELECT CH_ID FROM dbo.CHARGES WHERE CH_KEY_ACTIVE = 1 LIMIT 1),
    (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_KEY_ACTIVE = 1 LIMIT 1),
    (SELECT ST_ID FROM dbo.SEALTYPE LIMIT 1), 1, 1, 60000, 0, 20, 950, '$1', '', 1, :oper);
SQL
}
for i in 1 2 3; do create "before-$i"; done
chosen=$(psql -X -At -d veks -c "SELECT to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS.US+00') FROM (SELECT set_config('timezone', 'UTC', true)) s")
sleep 0.2
for i in 1 2 3; do create "after-$i"; done
# The last segment goes to the repository now, not within the minute.
as_server_user pgbackrest --config="$work/backrest/pgbackrest.conf" --stanza=veks check

restore=("$veks_root/tools/setup/restore.sh" "${options[@]}" --start --db-user "$veks_db_superuser")
seals() { psql -X -At -h "$1" -p "$veks_db_port" -d veks -c "SELECT string_agg(OP_SEAL_NOMER, ' ' ORDER BY OP_SEAL_NOMER) FROM dbo.OPERS"; }

"${restore[@]}" --pgdata "$work/at-time" --time "$chosen" --socket "$work/sock-at-time" >/dev/null
check "restored to the chosen moment: every operation before it, none after" "before-1 before-2 before-3" \
    "$(seals "$work/sock-at-time")"
"${restore[@]}" --pgdata "$work/latest" --socket "$work/sock-latest" >/dev/null
check "restored to the last transaction: all of them" "after-1 after-2 after-3 before-1 before-2 before-3" \
    "$(seals "$work/sock-latest")"
status=0
"${restore[@]}" --pgdata "$work/bad" --time "$chosen'"$'\n'"recovery_target_action = 'shutdown'" \
    --socket "$work/sock-bad" >/dev/null 2>&1 || status=$?
check "a time that is not a plain time is refused before anything is restored" "2 no" \
    "$status $([ -e "$work/bad" ] && echo yes || echo no)"
tap_finish

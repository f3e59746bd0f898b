#!/usr/bin/env bash
# Two dispatchers save the same seal number at the same moment, from two
# connections: the second save waits for the first, finds its operation and
# is refused with the question's facts, so that one of them is asked.
# Needs the environment of ./test (PGHOST, VEKS_TEMPLATE_DB, VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" seal_race
first_pid=
trap '[ -z "$first_pid" ] || kill "$first_pid" 2>/dev/null || true; scratch_end' EXIT
load_fixture users.sql
load_fixture catalog.sql
# A lost wake-up fails the test instead of hanging it.
export PGOPTIONS="-c lock_timeout=30s"

oper=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_oper'")
admin=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin'")
secret() { sql "SELECT res_session FROM dbo.Proc_USER_REGISTRATION('$1', '$1-pw')"; }
secret_oper=$(secret t_oper)
secret_admin=$(secret t_admin)
rack="(SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'), (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2401'),
      (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045), (SELECT ST_ID FROM dbo.SEALTYPE)"
someone_waits="EXISTS (SELECT 1 FROM pg_locks
                       WHERE locktype = 'advisory' AND NOT granted
                         AND database = (SELECT oid FROM pg_database WHERE datname = current_database()))"

# The first saves and keeps his transaction open until the second waits for
# it, or for five seconds.
psql -X -At -q -v ON_ERROR_STOP=1 -d "$db" >"$work/first" <<SQL &
\i $VEKS_SOURCE_DIR/tests/db/fixtures/present.sql
SELECT pg_temp.present_session('$secret_oper') \g /dev/null
BEGIN;
SELECT res_code || '|' || res_msg FROM dbo.Proc_Ins_OPERATION($rack, 1, 1, 50000, 0, 50, 845.3, 'ЗП-500', '', 1, $oper);
DO \$\$
BEGIN
    FOR i IN 1..100 LOOP
        EXIT WHEN $someone_waits;
        PERFORM pg_sleep(0.05);
    END LOOP;
END
\$\$;
COMMIT;
SQL
first_pid=$!
for _ in $(seq 200); do
    [ "$(sql "SELECT count(*) FROM pg_stat_activity
              WHERE datname = current_database() AND state = 'active' AND query LIKE 'DO%'")" -gt 0 ] && break
    sleep 0.05
done

second=$(psql -X -At -q -v ON_ERROR_STOP=1 -d "$db" <<SQL
\i $VEKS_SOURCE_DIR/tests/db/fixtures/present.sql
SELECT pg_temp.present_session('$secret_admin') \g /dev/null
SELECT res_code || '|' || res_msg FROM dbo.Proc_Ins_OPERATION($rack, 1, 1, 50000, 0, 50, 845.3, ' зп-500', '', 1, $admin);
SQL
)
wait "$first_pid"
first_pid=

number=$(sql "SELECT OP_NOMER FROM dbo.OPERS")
day=$(sql "SELECT to_char(OP_DISPO_DATE, 'DD.MM.YYYY') FROM dbo.OPERS")
check "the first saves the number" "0|" "$(cat "$work/first")"
check "the second, saving the same number meanwhile, is asked" \
    "7|Пломба № зп-500 уже стоит на операции № $number (вагон 50012343, дата $day)." "$second"
check "one operation holds the number" "1" "$(sql "SELECT count(*) FROM dbo.OPERS")"
tap_finish

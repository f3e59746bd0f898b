#!/usr/bin/env bash
# The last two active administrators block each other at the same moment,
# from two connections: the second change waits for the first, finds its
# administrator blocked and is refused, so one administrator stays active.
# Needs the environment of ./test (PGHOST, VEKS_TEMPLATE_DB, VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" user_admin_race
first_pid=
trap '[ -z "$first_pid" ] || kill "$first_pid" 2>/dev/null || true; scratch_end' EXIT
load_fixture users.sql
# A lost wake-up fails the test instead of hanging it.
export PGOPTIONS="-c lock_timeout=30s"

sql "UPDATE dbo.USERS SET U_KEY_ACTIVE = 0 WHERE U_ID = 1"
sql "INSERT INTO dbo.USERS (U_LOGIN, U_ACCESS_ID, U_PSW_HASH) VALUES
         ('t_admin2', 3, public.crypt('t_admin2-pw', public.gen_salt('bf', 4))),
         ('t_admin3', 3, public.crypt('t_admin3-pw', public.gen_salt('bf', 4)))"
admin2=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin2'")
admin3=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin3'")
secret() { sql "SELECT res_session FROM dbo.Proc_USER_REGISTRATION('$1', '$1-pw')"; }
secret2=$(secret t_admin2)
secret3=$(secret t_admin3)
# Another connection of this database waits for a lock that a change of
# users holds (other tests run beside this one).
someone_waits="EXISTS (SELECT 1 FROM pg_locks
                       WHERE locktype = 'advisory' AND NOT granted
                         AND database = (SELECT oid FROM pg_database WHERE datname = current_database()))"

# The first administrator blocks the second and keeps his transaction open
# until the second's change waits for it, or for five seconds.
psql -X -At -q -v ON_ERROR_STOP=1 -d "$db" >"$work/first" <<SQL &
\i $VEKS_SOURCE_DIR/tests/db/fixtures/present.sql
SELECT pg_temp.present_session('$secret2') \g /dev/null
BEGIN;
SELECT res_code || '|' || res_msg FROM dbo.Proc_Upd_USER($admin3, 't_admin3', '', '', 3, 0, $admin2);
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
# The second starts once the first has blocked him and waits.
for _ in $(seq 200); do
    [ "$(sql "SELECT count(*) FROM pg_stat_activity
              WHERE datname = current_database() AND state = 'active' AND query LIKE 'DO%'")" -gt 0 ] && break
    sleep 0.05
done

second=$(psql -X -At -q -v ON_ERROR_STOP=1 -d "$db" <<SQL
\i $VEKS_SOURCE_DIR/tests/db/fixtures/present.sql
SELECT pg_temp.present_session('$secret3') \g /dev/null
SELECT res_code || '|' || res_msg FROM dbo.Proc_Upd_USER($admin2, 't_admin2', '', '', 3, 0, $admin3);
SQL
)
wait "$first_pid"
first_pid=

check "the first administrator blocks the second" "0|" "$(cat "$work/first")"
check "the second, blocked meanwhile, cannot block the first" \
    "1|Пользователь не зарегистрирован на этом рабочем месте!" "$second"
check "one administrator stays active" "t_admin2" \
    "$(sql "SELECT string_agg(U_LOGIN, ' ') FROM dbo.USERS WHERE U_ACCESS_ID >= 3 AND U_KEY_ACTIVE = 1")"
tap_finish

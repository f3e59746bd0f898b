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
# shellcheck source=tests/db/fixtures/race.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/race.sh"
trap scratch_end EXIT
load_fixture users.sql

sql "UPDATE dbo.USERS SET U_KEY_ACTIVE = 0 WHERE U_ID = 1"
sql "INSERT INTO dbo.USERS (U_LOGIN, U_ACCESS_ID, U_PSW_HASH) VALUES
         ('t_admin2', 3, public.crypt('t_admin2-pw', public.gen_salt('bf', 4))),
         ('t_admin3', 3, public.crypt('t_admin3-pw', public.gen_salt('bf', 4)))"
admin2=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin2'")
admin3=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin3'")
secret2=$(secret t_admin2)
secret3=$(secret t_admin3)

# The first administrator blocks the second and keeps his transaction open
# until the second's change waits for it, or for five seconds.
second=$(race "$secret2" \
    "SELECT res_code || '|' || res_msg FROM dbo.Proc_Upd_USER($admin3, 't_admin3', '', '', 3, 0, $admin2)" \
    "$secret3" \
    "SELECT res_code || '|' || res_msg FROM dbo.Proc_Upd_USER($admin2, 't_admin2', '', '', 3, 0, $admin3)")

check "the first administrator blocks the second" "0|" "$(cat "$work/first")"
check "the second, blocked meanwhile, cannot block the first" \
    "1|Пользователь не зарегистрирован на этом рабочем месте!" "$second"
check "one administrator stays active" "t_admin2" \
    "$(sql "SELECT string_agg(U_LOGIN, ' ') FROM dbo.USERS WHERE U_ACCESS_ID >= 3 AND U_KEY_ACTIVE = 1")"
tap_finish

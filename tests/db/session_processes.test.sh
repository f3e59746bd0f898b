#!/usr/bin/env bash
# Sessions across real client processes on one database login and one
# address, as on a terminal server: two programs (their connections are
# processes of the ODBC client, each presenting its program's session) and a
# plain psql of the same login. Needs the environment of ./test (PGHOST,
# VEKS_TEMPLATE_DB, VEKS_APP_LOGIN, ODBCINI, VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" session_processes
cc -std=c11 -Wall -Wextra -Werror -o "$work/odbc_call" "$VEKS_SOURCE_DIR/tests/db/odbc_call.c" -lodbc -lcrypto
load_fixture users.sql

admin=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin'")
oper=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_oper'")
guest=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_guest'")

# connection <secret> <statement> <params...>: a new connection of a program
# with that session (none when empty); prints "code<TAB>message".
connection() {
    local secret=$1
    shift
    "$work/odbc_call" ${secret:+--session "$secret"} "DSN=to_VEKS;Database=$db" "$@" | cut -f2-
}
log_in() { "$work/odbc_call" "DSN=to_VEKS;Database=$db" '{call dbo.Proc_USER_REGISTRATION(?, ?)}' "s:$1" "s:$1-pw" | cut -f6; }
# The hostile process: psql with the same database login, no password, no secret.
intruder() { psql -X -At -F $'\t' -U "$VEKS_APP_LOGIN" -d "$db" -c "$1"; }
raise_guest="SELECT res_code, res_msg FROM dbo.Proc_Upd_USER($guest, 't_guest', 'Иван', 'Гостев', 3, 1, $admin)"
new_password="SELECT res_code, res_msg FROM dbo.Proc_Upd_Psw_USER($oper, 'чужой', $admin)"
not_here="1	Пользователь не зарегистрирован на этом рабочем месте!"

first=$(log_in t_admin)
check "the intruder cannot raise the guest while the administrator's program runs" "$not_here" \
    "$(intruder "$raise_guest")"
check "nor give the operator a new password" "$not_here" "$(intruder "$new_password")"
check "a connection of the administrator's program acts for him" "0	" \
    "$(connection "$first" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:А-1 s:Пломба "i:$admin")"

second=$(log_in t_oper)
check "a second program of the same login acts for its operator" "0	" \
    "$(connection "$second" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:Б-1 s:Пломба "i:$oper")"
check "and not for the administrator of the first" "$not_here" \
    "$(connection "$second" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:Б-2 s:Пломба "i:$admin")"
check "while the first still acts for its administrator" "0	" \
    "$(connection "$first" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:А-2 s:Пломба "i:$admin")"

check "the administrator's logout ends one session" "1	0" \
    "$("$work/odbc_call" --session "$first" "DSN=to_VEKS;Database=$db" '{call dbo.Proc_USER_LOGOUT()}' | cut -f1-2)"
check "after it the intruder still cannot raise the guest" "$not_here" "$(intruder "$raise_guest")"
check "nor can a connection that presents the ended session" "$not_here" \
    "$(connection "$first" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:А-3 s:Пломба "i:$admin")"
check "the second program is not disturbed" "0	" \
    "$(connection "$second" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:Б-3 s:Пломба "i:$oper")"
check "the guest and the operator's password are as they were, and only the accepted seal types exist" \
    "1 true А-1 А-2 Б-1 Б-3" \
    "$(sql "SELECT (SELECT U_ACCESS_ID FROM dbo.USERS WHERE U_ID = $guest) || ' '
                   || (SELECT U_PSW_HASH = public.crypt('t_oper-pw', U_PSW_HASH) FROM dbo.USERS WHERE U_ID = $oper)
                   || ' ' || (SELECT string_agg(ST_CODE, ' ' ORDER BY ST_CODE) FROM dbo.SEALTYPE)")"

# The operator's program left unused overnight: each of its connections, also
# one opened afterwards for a new window, tells why it no longer acts.
sql "UPDATE dbo.USER_SESSIONS SET US_LAST_USED = localtimestamp - interval '13 hours'" >/dev/null
expired="1	Сеанс работы пользователя истек, зарегистрируйтесь снова!"
check "a new window's connection of an idle session is told it has ended" "$expired" \
    "$(connection "$second" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:Б-4 s:Пломба "i:$oper")"
check "and so is the next one" "$expired" \
    "$(connection "$second" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:Б-5 s:Пломба "i:$oper")"

tap_finish

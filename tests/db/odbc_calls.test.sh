#!/usr/bin/env bash
# Every procedure the program calls, through the real ODBC data source and the
# workstations' login, in the program's form {call dbo.Name(?, ...)} with
# bound parameters, and a list query with bound parameters. Needs the
# environment of ./test (PGHOST, VEKS_TEMPLATE_DB, ODBCINI, VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" odbc_calls
cc -std=c11 -Wall -Wextra -Werror -o "$work/odbc_call" "$VEKS_SOURCE_DIR/tests/db/odbc_call.c" -lodbc -lcrypto
load_fixture users.sql
admin=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin'")

# Each call is a connection of its own, as each window of the program has,
# and presents the session of the last login, as the program does.
session=
odbc() { "$work/odbc_call" ${session:+--session "$session"} "DSN=to_VEKS;Database=$db" "$@"; }

# run <procedure> <params...>: calls it; the status row's identifier goes to
# $id, "code<TAB>message" to $result.
id=0
result=
run() {
    local proc=$1 marks="" answer
    shift
    for _ in "$@"; do marks="$marks${marks:+, }?"; done
    answer=$(odbc "{call dbo.$proc($marks)}" "$@")
    id=${answer%%$'\t'*}
    result=${answer#*$'\t'}
}
accepted() { # accepted <procedure> <params...>
    run "$@"
    check "$1 is accepted through ODBC" "0	" "$result"
}
# log_in <login> <password>: the login answer without its secret goes to
# $login_answer; when accepted, the secret becomes the session of the
# following calls.
login_answer=
log_in() {
    local answer
    answer=$(odbc '{call dbo.Proc_USER_REGISTRATION(?, ?)}' "s:$1" "s:$2")
    login_answer=$(cut -f1-5 <<<"$answer")
    if [ "$(cut -f4 <<<"$answer")" = 0 ]; then
        session=$(cut -f6 <<<"$answer")
    fi
}

log_in t_admin t_admin-pw
check "the login answers its five columns" "$admin	Админов Олег	3	0	" "$login_answer"
check "and the secret of its session as the sixth" "64" "$(tr -dc 0-9a-f <<<"$session" | wc -c)"
log_in t_admin wrong
check "a wrong password is refused with the database's Russian message" \
    "1	Неверное имя пользователя или пароль!" "$(cut -f4- <<<"$login_answer")"

# Catalogs, created and updated; the identifiers for the operation are kept.
accepted Proc_Ins_SEALTYPE s:ЗПУ-1 "s:Спрут «777»" "i:$admin"; st=$id
check "a seal type name with Cyrillic and typographic quotes is stored exactly" "Спрут «777»" \
    "$(sql "SELECT ST_NAME FROM dbo.SEALTYPE WHERE ST_ID = $st")"
answer=$(odbc '{call dbo.Proc_Ins_SEALTYPE(st_name => ?, st_code => ?, u_id => ?)}' s:Именованный s:ЗПУ-9 "i:$admin")
check "a procedure called with its parameters' names through ODBC is accepted" "0	" "${answer#*$'\t'}"
check "and takes each value by its name" "ЗПУ-9 Именованный" \
    "$(sql "SELECT ST_CODE || ' ' || ST_NAME FROM dbo.SEALTYPE WHERE ST_ID = ${answer%%$'\t'*}")"
run Proc_Ins_SEALTYPE s:ЗПУ-1 s:Другой "i:$admin"
check "a refusal comes back by position with its message" \
    "4	Тип ЗПУ с кодом «ЗПУ-1» уже существует!" "$result"
accepted Proc_Upd_SEALTYPE s:ЗПУ-1 s:Спрут-М "i:$st" "i:$admin"
accepted Proc_Ins_WAGONTYPE s:15-1443 s:Цистерна d:23700 d:93500 d:69800 d:73.1 d:72.6 i:1 "i:$admin"; wt=$id
accepted Proc_Upd_WAGONTYPE s:15-1443 s:Цистерна d:23700 d:93500 d:69800 d:73.1 d:72.6 i:1 "i:$wt" "i:$admin"
accepted Proc_Ins_WAGON "i:$wt" s:50012343 s:П-1 s: d:23700 d:93500 d:69800 d:73.1 d:72.6 i:1 i:1 s: "i:$admin"; wagon=$id
accepted Proc_Upd_WAGON "i:$wt" s:50012343 s:П-1 s: d:23700 d:93500 d:69800 d:73.1 d:72.6 i:1 i:1 s:новая "i:$wagon" "i:$admin"
accepted Proc_Ins_TANK i:5 s:Р-5 s:Резервуар "i:$admin"; tank=$id
accepted Proc_Upd_TANK i:5 s:Р-5 "s:Резервуар 5" "i:$tank" "i:$admin"
accepted Proc_Ins_PRODUCT i:1 s:М100 s:Мазут d:965.5 i:1 i:1 "i:$admin"; product=$id
accepted Proc_Upd_PRODUCT i:1 s:М100 "s:Мазут М-100" d:965.5 i:1 i:1 "i:$product" "i:$admin"
accepted Proc_Ins_CHARGE s:2401 "i:$product" s:Январь d:950.5 "i:$tank" s:ПК-1 i:1 i:0 s: "i:$admin"; charge=$id
accepted Proc_Upd_CHARGE s:2401 "i:$product" s:Январь d:950.5 "i:$tank" s:ПК-1 i:1 i:0 s: "i:$charge" "i:$admin"
accepted Proc_Ins_ORDERDAT s: s: s:1045 s:05.03.2007 s:Ярославль s: s: s: s: "i:$admin"; order=$id
accepted Proc_Upd_ORDERDAT s: s: s:1045 s:2007-03-05 s:Ярославль s: s: s: s: s:1 "i:$order" "i:$admin"
accepted Proc_Ins_USER s:t_new s:Мария s:Новикова i:2 "s:секрет 1" "i:$admin"; user=$id
accepted Proc_Upd_Psw_USER "i:$user" "s:секрет 2" "i:$admin"
admin_session=$session
log_in t_new "секрет 2"
check "the new password logs in" "0" "$(cut -f4 <<<"$login_answer")"
run Proc_Upd_USER "i:$user" s:t_new s:Мария s:Новикова i:3 i:1 "i:$admin"
check "the operator logged in now cannot raise his level with the administrator's identifier" \
    "1	Пользователь не зарегистрирован на этом рабочем месте!" "$result"
check "his level is unchanged" "2" "$(sql "SELECT U_ACCESS_ID FROM dbo.USERS WHERE U_ID = $user")"
session=$admin_session
# blocked, so that it can be deleted at the end
accepted Proc_Upd_USER "i:$user" s:t_new s:Мария s:Новикова i:2 i:0 "i:$admin"

# The operation, its report parameters, then every delete in reverse order.
accepted Proc_Ins_OPERATION "i:$wagon" "i:$charge" "i:$order" "i:$st" i:1 i:2 d:61369 d:0 d:50 d:845.3 s:0012345 s: i:1 "i:$admin"; op=$id
accepted Proc_Upd_OPERATION "i:$op" "i:$wagon" "i:$charge" "i:$order" i:1 i:2 d:61000 d:0 d:50 "i:$admin" d:845.3 i:0 i:1 i:0 d:0 d:0 d:0 d:0 d:0 d:0 "i:$st" s:0012345 s: d:0 "i:$admin"
check "the edited operation is stored" "61000|0" \
    "$(sql "SELECT OP_MASSA_PRESET || '|' || OP_IS_ACTIVE FROM dbo.OPERS WHERE OP_ID = $op")"
accepted Proc_Upd_Report_Param i:1 "i:$op"
accepted Proc_Upd_Report_Param2 i:3 "s:2007-03-05 00:00:00" "s:2007-03-05 23:59:59"
check "a list query with bound parameters reads the view" "50012343	15-1443" \
    "$(odbc 'SELECT W_NOMER, WT_CODE FROM dbo.V_WAGONS WHERE LEFT(W_NOMER, ?) = ?' i:4 s:5001)"
check "a period query with bound texts reads the view" "1" \
    "$(odbc 'SELECT count(*) FROM dbo.V_OPERS WHERE dbo.dt19(OP_DISPO_DATE) BETWEEN ? AND ?' \
        "s:2000-01-01 00:00:00" "s:2099-12-31 23:59:59")"

accepted Proc_Del_OPERATION "i:$op" "i:$admin"
accepted Proc_Del_ORDERDAT "i:$order" "i:$admin"
accepted Proc_Del_CHARGE "i:$charge" "i:$admin"
accepted Proc_Del_PRODUCT "i:$product" "i:$admin"
accepted Proc_Del_TANK "i:$tank" "i:$admin"
run Proc_Del_WAGON "i:$wagon" "i:$admin"
check "an active car is refused through ODBC" "5" "${result%%$'\t'*}"
accepted Proc_Upd_WAGON "i:$wt" s:50012343 s:П-1 s: d:23700 d:93500 d:69800 d:73.1 d:72.6 i:1 i:0 s: "i:$wagon" "i:$admin"
accepted Proc_Del_WAGON "i:$wagon" "i:$admin"
accepted Proc_Del_WAGONTYPE "i:$wt" "i:$admin"
accepted Proc_Del_SEALTYPE "i:$st" "i:$admin"
accepted Proc_Del_USER "i:$user" "i:$admin"

check "the workstation login cannot read a table" "42501" \
    "$(odbc 'SELECT * FROM dbo.USERS' 2>&1 | grep -o 42501 | head -n1)"

tap_finish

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
# shellcheck source=tests/db/fixtures/race.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/race.sh"
trap scratch_end EXIT
load_fixture users.sql
load_fixture catalog.sql

oper=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_oper'")
admin=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin'")
secret_oper=$(secret t_oper)
secret_admin=$(secret t_admin)
rack="(SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'), (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2401'),
      (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045), (SELECT ST_ID FROM dbo.SEALTYPE)"

# The first saves and keeps his transaction open until the second waits for
# it, or for five seconds.
second=$(race "$secret_oper" \
    "SELECT res_code || '|' || res_msg FROM dbo.Proc_Ins_OPERATION($rack, 1, 1, 50000, 0, 50, 845.3, 'ЗП-500', '', 1, $oper)" \
    "$secret_admin" \
    "SELECT res_code || '|' || res_msg FROM dbo.Proc_Ins_OPERATION($rack, 1, 1, 50000, 0, 50, 845.3, ' зп-500', '', 1, $admin)")

number=$(sql "SELECT OP_NOMER FROM dbo.OPERS")
day=$(sql "SELECT to_char(OP_DISPO_DATE, 'DD.MM.YYYY') FROM dbo.OPERS")
check "the first saves the number" "0|" "$(cat "$work/first")"
check "the second, saving the same number meanwhile, is asked" \
    "7|Пломба № зп-500 уже стоит на операции № $number (вагон 50012343, дата $day)." "$second"
check "one operation holds the number" "1" "$(sql "SELECT count(*) FROM dbo.OPERS")"
tap_finish

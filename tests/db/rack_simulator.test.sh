#!/usr/bin/env bash
# The rack simulator, with only the control system's rights, loads the next
# ready operation through the control-system functions. Needs the environment
# of ./test (PGHOST, VEKS_TEMPLATE_DB, VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" rack_sim

{
    echo "\\i $VEKS_SOURCE_DIR/tests/db/fixtures/users.sql"
    echo "\\i $VEKS_SOURCE_DIR/tests/db/fixtures/catalog.sql"
    echo "SELECT pg_temp.login_as('t_oper');"
    echo "SELECT * FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 60000, 0, 55, 920.5, 'С-1', '', 0, :oper);"
    echo "SELECT * FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61000, 0, 55, 920.5, 'С-2', '', 1, :oper);"
} | psql -X -q -o /dev/null -v ON_ERROR_STOP=1 -d "$db"
oper=$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_oper'")

sim() {
    PGDATABASE=$db PGOPTIONS='-c role=veks_rack' \
        "$VEKS_SOURCE_DIR/tools/simulator/rack-sim.sh" --once --interval 0 --steps 4 "$@"
}
check "the simulator loads one car and stops" "0" \
    "$(sim --user t_oper --error-every 1 >/dev/null 2>&1; echo $?)"
check "the active operation is closed by the operator, a little under its preset" "3 true true $oper" \
    "$(sql "SELECT OP_LSTATE || ' ' || (OP_END_TIME >= OP_START_TIME) || ' '
                   || (OP_MASSA_SHIP BETWEEN 60880 AND 61000) || ' ' || OP_LOAD_USER_ID
            FROM dbo.OPERS WHERE OP_SEAL_NOMER = 'С-2'")"
check "the inactive one is left alone" "1" \
    "$(sql "SELECT OP_LSTATE FROM dbo.OPERS WHERE OP_SEAL_NOMER = 'С-1'")"
check "select, start, four reports, error, resumption and end are journaled" \
    "Выбран для налива|Начало налива|Налив|Налив|Ошибка N, налив приостановлен|Налив возобновлен|Налив|Налив|Окончание налива" \
    "$(sql "SELECT string_agg(regexp_replace(Status_N, '[0-9]+', 'N'), '|' ORDER BY Event_Time)
            FROM dbo.V_Journal_Events")"
check "with nothing ready it says so and fails" "1" "$(sim >/dev/null 2>&1; echo $?)"

# What ./run --simulate does: ready operations made up to the number, then
# that many loaded.
ready() { psql -X -q -At -v ON_ERROR_STOP=1 -d "$db" -v count="$1" -f "$VEKS_SOURCE_DIR/tools/simulator/ready-operations.sql"; }
check "the missing ready operations are made, from the active car, charge and order" "2|2" \
    "$(ready 2)|$(sql "SELECT count(*) FROM dbo.OPERS WHERE OP_LSTATE = 1 AND OP_IS_ACTIVE = 1
                        AND OP_WAGON_ID = $(sql "SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'")
                        AND OP_MASSA_PRESET <= 69800")"
check "none when enough are ready" "0" "$(ready 1)"
sql "UPDATE dbo.OPERS SET OP_DENSITY_SET = 921 WHERE OP_LSTATE = 1 AND OP_IS_ACTIVE = 1"
check "--count 2 loads both and stops" "0|0" \
    "$(sim --count 2 >/dev/null 2>&1; echo $?)|$(sql "SELECT count(*) FROM dbo.OPERS WHERE OP_IS_ACTIVE = 1 AND OP_LSTATE = 1")"
check "a whole density still gives the shipped volume to the litre" "2" \
    "$(sql "SELECT count(*) FROM dbo.OPERS WHERE OP_DENSITY_SET = 921
            AND OP_VOLUM_SHIP = round((OP_MASSA_SHIP / 921)::numeric, 3)")"
check "a count that is not a number prints the usage" "2" "$(sim --count x >/dev/null 2>&1; echo $?)"
for bad in "--steps 0" "--interval 1s" "--error-every -1" "--user"; do
    # shellcheck disable=SC2086 # an option and its value
    check "$bad prints the usage" "2" "$(sim $bad >/dev/null 2>&1; echo $?)"
done
check "a number that is a command is refused, not run" "2 no" \
    "$(sim --steps "x[\$(touch $work/ran)]" >/dev/null 2>&1; echo $?) $([ -e "$work/ran" ] && echo yes || echo no)"

tap_finish

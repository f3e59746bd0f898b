#!/usr/bin/env bash
# Benchmark: the seal lookup of the operation dialogs and a save with its
# seal check, at a million operations (800,000 current, 200,000 archived,
# every other one with a second seal). Prints the average time of the
# lookup that the dialog calls before saving, of a save of a new operation
# (the procedure's lookup under its lock included), and of the seal
# journal's search of one number over all time.
#   tools/bench/seals.sh [calls, default 2000]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
bench_arguments "calls" 2000 "$@"
calls=${1:-2000}

ensure_packages
bench_cluster "fsync = off"

echo "Filling a million operations..."
bench_catalog
vpsql -d veks <<SQL
INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES ('ЗПУ-2', 'Спрут-777');
INSERT INTO dbo.TANKS (T_NOMER, T_CODE, T_NAME) VALUES (5, 'Р-5', 'Резервуар 5');
INSERT INTO dbo.CHARGES (CH_NOMER, CH_NAME, CH_PRODUCT_ID, CH_DENSITY15, CH_TANK_ID, CH_PASSPORT)
SELECT '2401', 'Мазут', p.P_ID, 950.5, t.T_ID, 'ПК-1' FROM dbo.TANKS t CROSS JOIN dbo.PRODUCTS p;
INSERT INTO dbo.ORDERDAT (OD_ORDER_NOMER, OD_ORDER_DATE, OD_DEST_STATION)
VALUES (1045, DATE '2024-01-05', 'Ярославль-Главный');
-- The data of years, loaded as a data move would: without the history.
SET session_replication_role = replica;
INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET, OP_TEMPER_SET,
                       OP_DENSITY_SET, OP_SEAL_NOMER, OP_SEAL_NOMER2, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID,
                       OP_START_TIME, OP_END_TIME, OP_MASSA_SHIP, OP_EMPTY_REAL)
SELECT w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, 61369, 50, 845.3, 'С-' || g.i,
       CASE WHEN g.i % 2 = 0 THEN 'Д-' || g.i ELSE '' END, 3, g.dispo, u.U_ID,
       g.dispo + interval '1 hour', g.dispo + interval '1 hour 40 minutes', 61300, 23750
FROM (SELECT i, TIMESTAMP '2020-01-01' + i * interval '2 minutes' AS dispo
      FROM generate_series(200001, 1000000) AS i) AS g
JOIN (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.WAGONS) AS w ON w.k = g.i % 100
CROSS JOIN dbo.CHARGES c CROSS JOIN dbo.ORDERDAT o CROSS JOIN dbo.USERS u
JOIN (SELECT ST_ID, row_number() OVER (ORDER BY ST_ID) - 1 AS k FROM dbo.SEALTYPE) AS s ON s.k = 0;
INSERT INTO dbo.OPERS_ARCHIV (OP_ID, OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID,
                              OP_TRACK_NOMER, OP_RASCH_NOMER, OP_MASSA_PRESET, OP_TEMPER_SET, OP_DENSITY_SET,
                              OP_SEAL_NOMER, OP_SEAL_NOMER2, OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE,
                              OP_DISPO_USER_ID, OP_END_TIME)
SELECT nextval(pg_get_serial_sequence('dbo.opers', 'op_id')), nextval('dbo.opers_nomer_seq'), w.W_ID, c.CH_ID,
       o.OD_ID, s.ST_ID, 1, 1, 61369, 50, 845.3, 'С-' || g.i, CASE WHEN g.i % 2 = 0 THEN 'Д-' || g.i ELSE '' END,
       0, 3, g.dispo, u.U_ID, g.dispo + interval '2 hours'
FROM (SELECT i, TIMESTAMP '2019-01-01' + i * interval '2 minutes' AS dispo
      FROM generate_series(1, 200000) AS i) AS g
JOIN (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.WAGONS) AS w ON w.k = g.i % 100
CROSS JOIN dbo.CHARGES c CROSS JOIN dbo.ORDERDAT o CROSS JOIN dbo.USERS u
JOIN (SELECT ST_ID, row_number() OVER (ORDER BY ST_ID) - 1 AS k FROM dbo.SEALTYPE) AS s ON s.k = 0;
RESET session_replication_role;
ANALYZE;
SQL
bench_proof_function "$veks_app_login"
st=$(vpsql -d veks -At -c "SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-1'")
echo "== $(vpsql -d veks -At -c "SELECT (SELECT count(*) FROM dbo.OPERS) + (SELECT count(*) FROM dbo.OPERS_ARCHIV)") operations"

# average <label> <statement with :i for the call's number>: the mean time of
# `calls` calls in one session logged in as the dispatcher, in milliseconds
# (the saves in one transaction).
average() {
    psql -X -q -At -v ON_ERROR_STOP=1 -d veks <<SQL
SELECT dbo.Proc_USER_SESSION(public.bench_proof(n.res_nonce, r.res_session))
FROM dbo.Proc_USER_REGISTRATION('bench', 'bench-pw') r, dbo.Proc_USER_SESSION_NONCE() n \g /dev/null
DO \$\$
DECLARE
    v_start timestamptz := clock_timestamp();
    v_answer record;
BEGIN
    FOR i IN 1..$calls LOOP
        $2;
    END LOOP;
    RAISE NOTICE '$1: % ms a call (% calls)',
        round((extract(epoch FROM clock_timestamp() - v_start) * 1000 / $calls)::numeric, 3), $calls;
END
\$\$;
SQL
}
rack="(SELECT W_ID FROM dbo.WAGONS LIMIT 1), (SELECT CH_ID FROM dbo.CHARGES), (SELECT OD_ID FROM dbo.ORDERDAT), $st"
# Numbers found on a current and on an archived operation, then numbers used
# nowhere.
average "lookup, both numbers found" \
    "SELECT * INTO v_answer FROM dbo.Proc_Find_SEAL_REUSE(0, $st, 'с-' || (200000 + i * 7), ' Д-' || (2 * i))" 2>&1
average "lookup, neither number found" \
    "SELECT * INTO v_answer FROM dbo.Proc_Find_SEAL_REUSE(0, $st, 'Н-' || i, 'Н2-' || i)" 2>&1
average "save of a new operation with two new numbers" \
    "SELECT * INTO v_answer FROM dbo.Proc_Ins_OPERATION($rack, 1, 1, 50000, 0, 50, 845.3, 'Н-' || i, 'Н2-' || i, 1,
         (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'bench'))" 2>&1
# The journal's statement, planned anew each time as the program's is.
average "journal search of a number over all time" \
    "EXECUTE format('SELECT count(*) FROM (SELECT ST_NAME, SEAL_NOMER, OP_NOMER, W_NOMER, OP_END_TIME,
         OP_DISPO_DATE, USER_DS, SEAL_REUSED, OP_ID, OP_ARCHIVED FROM dbo.V_SEALS
         WHERE SEAL_KEY = dbo.seal_key(%L) ORDER BY OP_NOMER, SEAL_POS) AS s', 'С-' || (i * 401)) INTO v_answer" 2>&1

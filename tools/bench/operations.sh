#!/usr/bin/env bash
# Benchmark: the operations list over a busy period. Fills a throw-away
# cluster with 100,000 operations, 20,000 of them created within the period
# the list proposes (yesterday and today), and times opening the list and
# choosing "Все" until every row is in the grid, beside psql copying the same
# rows and a plain ODBC fetch of them (isql, and a QODBC query loop); and the
# whole process of the list (bench_lists: started, the window opened, "Все"
# chosen, every row in) against the whole process of psql \copy.
#   tools/bench/operations.sh [runs, default 3]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
bench_arguments "runs" 3 "$@"
runs=${1:-3}
today=2024-06-15
start='2024-06-14 00:00:00'
end='2024-06-15 23:59:59'

ensure_packages
build_tree "$veks_root/build/app"

bench_cluster "fsync = off"

# 100 cars, two charges, two orders; 80,000 operations before the period,
# one every two minutes from 1 January, and 20,000 within its two days.
bench_catalog
bench_charges
vpsql -d veks <<SQL
INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET, OP_TEMPER_SET,
                       OP_DENSITY_SET, OP_SEAL_NOMER, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID,
                       OP_START_TIME, OP_END_TIME, OP_MASSA_SHIP, OP_EMPTY_REAL)
SELECT w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, 61369, 50, 845.3, 'С-' || g.i, 3, g.dispo, u.U_ID,
       g.dispo + interval '1 hour', g.dispo + interval '1 hour 40 minutes', 61300, 23750
FROM (SELECT i, CASE WHEN i <= 80000 THEN TIMESTAMP '2024-01-01' + i * interval '2 minutes'
                     ELSE TIMESTAMP '$start' + (i - 80001) * interval '8.64 seconds' END AS dispo
      FROM generate_series(1, 100000) AS i) AS g
JOIN (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.WAGONS) AS w ON w.k = g.i % 100
JOIN (SELECT CH_ID, row_number() OVER (ORDER BY CH_ID) - 1 AS k FROM dbo.CHARGES) AS c ON c.k = g.i % 2
JOIN (SELECT OD_ID, row_number() OVER (ORDER BY OD_ID) - 1 AS k FROM dbo.ORDERDAT) AS o ON o.k = g.i % 2
CROSS JOIN dbo.SEALTYPE s CROSS JOIN dbo.USERS u
ORDER BY g.i;
ANALYZE;
SQL

query="SELECT OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_W_EMPTY, OP_MASSA_SHIP, OP_MASSA_BRUTTO, OP_END_TIME, CH_NOMER, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_DISPO_DATE, OP_ID, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_LSTATE, W_SIZE, OP_IS_ACTIVE FROM dbo.V_OPERS WHERE (dbo.dt19(OP_DISPO_DATE) >= '$start') AND (dbo.dt19(OP_DISPO_DATE) <= '$end') ORDER BY OP_NOMER"

# milliseconds <command...>: the wall time of the command.
milliseconds() {
    local before after
    before=$(date +%s%N)
    "$@" >/dev/null
    after=$(date +%s%N)
    echo $(((after - before) / 1000000))
}

echo "== 100,000 operations, 20,000 of them from $start to $end"
for run in $(seq 1 "$runs"); do
    psql_ms=$(milliseconds vpsql -d veks -c "\\copy ($query) TO '/dev/null'")
    isql_ms=$(milliseconds sh -c "echo \"$query\" | isql -b -d'|' to_VEKS")
    figures=$(QT_QPA_PLATFORM=offscreen "$veks_root/build/app/tools/bench/bench_operations" to_VEKS "$today" 1)
    list_ms=$(sed -E 's/.*"Все" [0-9]+ rows ([0-9.]+) ms.*/\1/' <<<"$figures")
    process_ms=$(milliseconds env QT_QPA_PLATFORM=offscreen "$veks_root/build/app/tools/bench/bench_lists" operations \
        to_VEKS "$today")
    echo "run $run: ${figures#run 1: }; psql \\copy $psql_ms ms; isql $isql_ms ms; list process $process_ms ms"
    awk -v list="$list_ms" -v psql="$psql_ms" -v isql="$isql_ms" -v process="$process_ms" \
        'BEGIN { printf "       the list takes %.1f times psql \\copy and %.2f times isql; process / process %.2f\n",
                 list / psql, list / isql, process / psql }'
done

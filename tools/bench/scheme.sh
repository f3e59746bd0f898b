#!/usr/bin/env bash
# Benchmark: the scheme of the rack under a burst of the rack's reports.
# Fills a throw-away cluster with 20,000 closed operations and 100 ready ones
# spread over the eight posts, opens the scheme (bench_scheme) and runs 1,000
# reports of the rack's control system in another process, with the rack's
# role, each its own transaction: eight cars at a time are selected, started,
# filled in seven steps and ended, post by post. Prints, for each run, how
# long the scheme took after the burst to show its last change, the longest
# the window stood still meanwhile, and whether the scheme then equalled a
# fresh read; the last line reads `live-scheme freeze_ms=Z settle_ms=S`
# (medians).
#   tools/bench/scheme.sh [runs, default 3]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
bench_arguments runs 3 "$@"
runs=${1:-3}
closed=20000
cars=100
sentinel=$((closed + cars + 1))

ensure_packages
build_tree "$veks_root/build/app"

bench_cluster "fsync = off" "synchronous_commit = off"

bench_charge_and_order
vpsql -d veks <<SQL
CREATE TEMPORARY TABLE plan AS
SELECT g.i, CASE WHEN g.i <= $closed THEN 3 ELSE 1 END AS lstate FROM generate_series(1, $sentinel) AS g (i);
INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_TRACK_NOMER, OP_RASCH_NOMER,
                       OP_MASSA_PRESET, OP_TEMPER_SET, OP_DENSITY_SET, OP_SEAL_NOMER, OP_IS_ACTIVE, OP_LSTATE,
                       OP_DISPO_DATE, OP_DISPO_USER_ID)
SELECT w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, 1 + p.i % 2, 1 + (p.i / 2) % 4, 61369, 50, 845.3, 'С-' || p.i,
       CASE WHEN p.lstate = 3 THEN 0 ELSE 1 END, p.lstate,
       TIMESTAMP '2024-06-14 00:00:00' + p.i * interval '8.64 seconds', u.U_ID
FROM plan p
JOIN (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.WAGONS) AS w ON w.k = p.i % 100
CROSS JOIN dbo.CHARGES c CROSS JOIN dbo.ORDERDAT o CROSS JOIN dbo.SEALTYPE s CROSS JOIN dbo.USERS u
ORDER BY p.i;
ANALYZE;
SQL

# The reports, as the rack makes them at eight posts at once: each car is
# selected, started, filled in seven steps and ended a little short of its
# preset mass (closed). A refused report stops the burst. The last report
# selects the sentinel, which the scheme waits for.
cat >"$work/burst.sql" <<SQL
SELECT format('SELECT 1 / (res_code = 0)::integer FROM dbo.%s', CASE
    WHEN s = 0 THEN format('rack_select_for_loading(%s, %s)', n, u)
    WHEN s = 1 THEN format('rack_start_loading(%s, %s, 0)', n, u)
    WHEN s < 9 THEN format('rack_loading_progress(%s, %s, %s, 50, 845.3)', n, 61369 * (s - 1) / 8,
                           round(61369 * (s - 1) / 8 / 845.3, 3))
    ELSE format('rack_end_loading(%s, 61300, %s, 50, 845.3, 230)', n, round(61300 / 845.3, 3))
    END)
FROM (SELECT $closed + c + 1 AS n, c / 8 AS batch, c % 8 AS post FROM generate_series(0, $cars - 1) AS c) AS cars
CROSS JOIN generate_series(0, 9) AS s
CROSS JOIN (SELECT U_ID AS u FROM dbo.V_RACK_OPERATORS WHERE U_LOGIN = 'bench') AS operator
ORDER BY batch, s, post \gexec
SELECT 1 / (res_code = 0)::integer FROM dbo.rack_select_for_loading($sentinel,
    (SELECT U_ID FROM dbo.V_RACK_OPERATORS WHERE U_LOGIN = 'bench'));
SQL

freezes=()
settles=()
for run in $(seq 1 "$runs"); do
    # Every car back to waiting: each run starts from the same rack.
    vpsql -d veks -c "UPDATE dbo.OPERS SET OP_LSTATE = 1, OP_IS_ACTIVE = 1, OP_START_TIME = NULL,
        OP_END_TIME = NULL, OP_MASSA_SHIP = NULL, OP_VOLUM_SHIP = NULL, OP_LOAD_USER_ID = NULL,
        OP_EMPTY_REAL = NULL, OP_TEMPER_LOAD = NULL, OP_DENSITY_LOAD = NULL, OP_LEVEL_POS = NULL
        WHERE OP_NOMER > $closed" >/dev/null
    figures=$(QT_QPA_PLATFORM=offscreen "$veks_root/build/app/tools/bench/bench_scheme" to_VEKS "$work/burst.sql" \
        veks "$sentinel")
    echo "run $run: $figures"
    freezes+=("$(sed -E 's/.*freeze_ms=([0-9]+).*/\1/' <<<"$figures")")
    settles+=("$(sed -E 's/.*settle_ms=([0-9]+).*/\1/' <<<"$figures")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "live-scheme freeze_ms=$(median "${freezes[@]}") settle_ms=$(median "${settles[@]}")"

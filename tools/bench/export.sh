#!/usr/bin/env bash
# Benchmark: "Экспорт" of a million tank cars. Fills a throw-away cluster
# with 1,000,000 cars, fetches the list's rows as its window does and writes
# them to XLSX and to CSV (bench_export), printing each file's time and size
# and the process's peak memory before and after.
#   tools/bench/export.sh [cars, default 1000000]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
cars=${1:-1000000}

ensure_packages
build_tree "$veks_root/build/app"
bench_cluster "fsync = off"
vpsql -d veks <<SQL
INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_VOLUME, WT_LOADVOL, WT_SIZE)
VALUES ('15-1443', 'Цистерна 4-осная', 23700, 93500, 69800, 73.1, 72.6, 1);
INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, W_LOAD_VOL, W_SIZE,
                        W_KEY_ACTIVE, W_COMMENT, W_PASS_NOMER, W_ZEUGN_NOMER)
SELECT g.n || dbo.wagon_check_digit(g.n), t.WT_ID, 23700 + g.i % 500, 93500, 69800 - g.i % 500, 73.1, 72.6, 1, 1,
       CASE WHEN g.i % 3 = 0 THEN 'после осмотра ' || g.i ELSE '' END, 'П-' || g.i, ''
FROM (SELECT i, (6000000 + i)::text AS n FROM generate_series(1, $cars) AS i) AS g
JOIN dbo.WAGONTYPE t ON t.WT_CODE = '15-1443';
VACUUM ANALYZE dbo.WAGONS;
SQL
"$veks_root/build/app/tools/bench/bench_export" "$work"

#!/usr/bin/env bash
# Benchmark: how fast a list of many tank cars reaches the grid, against
# psql copying the same rows. Runs on a throw-away cluster of its own.
#   tools/bench/list-fetch.sh [number of cars, default 100000]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
for lib in packages build cluster schema; do
    source "$veks_root/tools/setup/$lib.sh"
done
cars=${1:-100000}

ensure_packages
build_tree "$veks_root/build/app"

work=$(mktemp -d /tmp/veks-bench.XXXXXX)
chmod 755 "$work"
trap 'cluster_stop "$work/pgdata" || true; rm -rf "$work"' EXIT
cluster_init "$work/pgdata" "$work/sock" "fsync = off"
cluster_start "$work/pgdata"
use_cluster "$work/sock"
createdb veks
schema_migrate veks >/dev/null
create_app_login
write_odbc_config "$work" "$work/sock" veks "$veks_app_login"

# Numbers 6000001.. with their check digits; every tenth car blocked.
vpsql -d veks <<SQL
INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_VOLUME, WT_LOADVOL, WT_SIZE)
VALUES ('15-1443', 'Цистерна 4-осная', 23700, 93500, 69800, 73.1, 72.6, 1);
INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, W_LOAD_VOL, W_SIZE,
                        W_KEY_ACTIVE, W_COMMENT, W_PASS_NOMER)
SELECT g.n || dbo.wagon_check_digit(g.n), t.WT_ID, 23700, 93500, 69800, 73.1, 72.6, 1,
       (g.i % 10 <> 0)::int, 'после осмотра ' || g.i, 'П-' || g.i
FROM (SELECT i, (6000000 + i)::text AS n FROM generate_series(1, $cars) AS i) AS g
JOIN dbo.WAGONTYPE t ON t.WT_CODE = '15-1443';
ANALYZE;
SQL

echo "== $cars tank cars: the program's list fetch through ODBC (3 runs)"
ODBCINI=$work/odbc.ini ODBCSYSINI=$work "$veks_root/build/app/tools/bench/bench_list_fetch" to_VEKS 3
echo "== the same rows copied by psql (a lower bound)"
time vpsql -d veks -c "\\copy (SELECT W_NOMER, WT_CODE, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_LOAD_VOL, W_VOLUME, W_SIZE, W_KEY, W_COMMENT, W_ID, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_KEY_ACTIVE FROM dbo.V_WAGONS) TO '/dev/null'"

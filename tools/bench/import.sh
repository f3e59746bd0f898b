#!/usr/bin/env bash
# Benchmark: veks-import of 10,000 tank cars from a CSV file, on a cluster
# that commits as a server does (fsync on). Prints the whole process's time
# (login, reading, checks, the calls) of the first import (10,000 new cars,
# once), of an import that changes all 10,000, of one that changes nothing,
# and of a dry run (every row also tried in the database and rolled back).
#   tools/bench/import.sh [runs, default 3]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
runs=${1:-3}
cars=10000

ensure_packages
build_tree "$veks_root/build/app"
import=$veks_root/build/app/src/exchange/veks-import
# A server's own commits: each row's transaction waits for the disk.
bench_cluster "synchronous_commit = on"
bench_catalog
# No settings file of the user's: the data source of the benchmark.
export XDG_CONFIG_HOME=$work/config

# Two versions of the same 10,000 cars, differing in their comments, as the
# list's own export writes them: UTF-8 with its mark, ";", decimal comma.
write_cars() { # <file> <comment>
    {
        printf '\xEF\xBB\xBF'
        vpsql -d veks -At -F ';' <<SQL
SELECT '№ цистерны', 'Тип', 'Вес тары, кг', 'Макс.вес брутто, кг', 'Макс.вес нетто, кг', 'Объем взлива, м3',
       'Объем цистерны, м3', 'Размер', 'Блокировка', 'Комментарий'
UNION ALL
SELECT n || dbo.wagon_check_digit(n), '15-1443', '23700', '93500', '69800', '72,6', '73,1', '1', 'Нет', '$2 ' || n
FROM (SELECT (5000000 + i)::text AS n FROM generate_series(1, $cars) AS i) AS g;
SQL
    } | sed 's/$/\r/' >"$1"
}
write_cars "$work/a.csv" "первый"
write_cars "$work/b.csv" "второй"
printf 'bench\nbench-pw\n' >"$work/login"
run_import() { # <file> [options]: one import, its output kept
    "$import" wagons "$@" <"$work/login" >>"$work/import.log" 2>&1
}

cd "$work"
start=$(date +%s%N)
status=0
run_import a.csv || status=$?
end=$(date +%s%N)
echo "first import, $cars new cars: $(((end - start) / 1000000)) ms (exit $status; $(grep '^Создано' import.log))"
echo "== $(vpsql -d veks -At -c "SELECT count(*) FROM dbo.WAGONS") cars"

# Each run changes every car: the files take turns.
cat >"$work/alternate.sh" <<EOF2
if [ -e "$work/turn" ]; then rm "$work/turn"; file=a.csv; else touch "$work/turn"; file=b.csv; fi
exec "$import" wagons "\$file" <"$work/login" >>"$work/import.log" 2>&1
EOF2
echo "-- an import that changes all $cars cars"
farm-bench -n "$runs" --warmup 0 --timeout 3600 -- sh "$work/alternate.sh"
echo "-- an import that changes nothing"
farm-bench -n "$runs" --warmup 1 --timeout 3600 -- sh -c "exec '$import' wagons b.csv <'$work/login' >>'$work/import.log' 2>&1"
echo "-- a dry run of $cars changes"
farm-bench -n "$runs" --warmup 0 --timeout 3600 -- sh -c "exec '$import' wagons a.csv --dry-run <'$work/login' >>'$work/import.log' 2>&1"
grep -E '^(Создано|Будет)' "$work/import.log" | sort | uniq -c
echo "== history rows: $(vpsql -d veks -At -c "SELECT count(*) FROM dbo.CHANGE_HISTORY WHERE H_TABLE = 'WAGONS'")"

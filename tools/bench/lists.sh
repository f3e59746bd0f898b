#!/usr/bin/env bash
# Benchmark: how long lists of many rows take to reach the screen through the
# program's whole path (window, query, fetch, model, a real grid under the
# event loop, offscreen), against psql copying the same rows as text, in
# turns, whole process against whole process: 100,000 and 1,000,000 tank
# cars, 1,000,000 journal events, the operations list on "Все" with 200,000
# operations in its period out of 1,000,000, the archive's default month over
# the same million, 3,000,000 journal events, and the journal once the
# retention job has removed the oldest two thirds of them. Prints min and
# median of each figure, and for each list a line of medians:
#   <list> ratio=R cpu_ratio=C first_screen_ms=F freeze_ms=Z memory_ratio=M ...
# R: the program's whole process against psql's; C: the processor time the
# list costs the program (all its threads, from the window's opening to the
# last row painted) a row, against psql's whole process a row, which the
# machine's load hardly moves; M: the memory the list took (the process's
# peak less what it held before) against the text of its rows. The last line
# carries the worst list's of each:
#   worst ratio=R@list cpu_ratio=C@list first_screen_ms=F@list freeze_ms=Z@list memory_ratio=M@list
# Runs on a throw-away cluster of its own.
#   tools/bench/lists.sh [repetitions, default 3]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
bench_arguments "repetitions" 3 "$@"
reps=${1:-3}

ensure_packages
build_tree "$veks_root/build/app"
bench=$veks_root/build/app/tools/bench/bench_lists

bench_cluster "fsync = off" "synchronous_commit = off" "full_page_writes = off"
export QT_QPA_PLATFORM=offscreen

wagons_sql="SELECT W_NOMER, WT_CODE, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_LOAD_VOL, W_VOLUME, W_SIZE, W_KEY, W_COMMENT,
    W_ID, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_KEY_ACTIVE FROM dbo.V_WAGONS Where (W_KEY_ACTIVE = 1)"
journal_sql="SELECT Event_T, W_NOMER, OP_NOMER, Status_N, UW_Famaly, MASSA, VOLUME, TEMPER, DENSITY, Event_Time
    FROM dbo.V_Journal_Events WHERE (dbo.dt19(Event_Time) >= '2000-01-01 00:00:00')
    AND (dbo.dt19(Event_Time) <= '2099-12-31 23:59:59') ORDER BY dbo.dt19(Event_Time) DESC, Event_Time DESC"
# The operations lists as the program queries them on $today: "Все" of the
# active operations over yesterday and today, and the archive's month.
today=2024-06-15
operation_columns="OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_W_EMPTY, OP_MASSA_SHIP,
    OP_MASSA_BRUTTO, OP_END_TIME, CH_NOMER, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_DISPO_DATE, OP_ID, OP_WAGON_ID,
    OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_LSTATE, W_SIZE, OP_IS_ACTIVE"
operations_sql="SELECT $operation_columns FROM dbo.V_OPER_Active
    WHERE (dbo.dt19(OP_DISPO_DATE) >= '2024-06-14 00:00:00') AND (dbo.dt19(OP_DISPO_DATE) <= '2024-06-15 23:59:59')
    ORDER BY OP_NOMER"
archive_sql="SELECT $operation_columns FROM dbo.V_OPERS_A
    WHERE (dbo.dt19(OP_END_TIME) >= '2024-03-15 00:00:00') AND (dbo.dt19(OP_END_TIME) <= '2024-04-15 23:59:59')
    ORDER BY OP_NOMER"

# Active tank cars up to <count>: numbers 6000001.. with their check digits.
# The tables are vacuumed after filling, as autovacuum soon leaves them, so
# that no run meets its work half done. The cluster commits asynchronously,
# and vacuum marks no page all-visible whose rows' commit is not on disk yet:
# a fill commits synchronously, so that index-only scans read no table.
fill_wagons() {
    vpsql -d veks <<SQL
SET synchronous_commit = on;
INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_VOLUME, WT_LOADVOL, WT_SIZE)
VALUES ('15-1443', 'Цистерна 4-осная', 23700, 93500, 69800, 73.1, 72.6, 1) ON CONFLICT DO NOTHING;
INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, W_LOAD_VOL, W_SIZE,
                        W_KEY_ACTIVE, W_COMMENT, W_PASS_NOMER, W_ZEUGN_NOMER)
SELECT g.n || dbo.wagon_check_digit(g.n), t.WT_ID, 23700 + g.i % 500, 93500, 69800 - g.i % 500, 73.1, 72.6, 1, 1,
       CASE WHEN g.i % 3 = 0 THEN 'после осмотра ' || g.i ELSE '' END, 'П-' || g.i,
       CASE WHEN g.i % 2 = 0 THEN 'С-' || g.i ELSE '' END
FROM (SELECT i, (6000000 + i)::text AS n
      FROM generate_series((SELECT count(*) FROM dbo.WAGONS) + 1, $1) AS i) AS g
JOIN dbo.WAGONTYPE t ON t.WT_CODE = '15-1443';
VACUUM ANALYZE dbo.WAGONS;
SQL
}

# A year of a busy rack: events up to <count>, every fifth one of a shipment
# with the user who chose it, the others with the measured figures of the
# moment.
fill_journal() {
    vpsql -d veks <<SQL
SET synchronous_commit = on;
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_PSW_HASH) VALUES
    ('bench1', 'Иванов', 'Петр', 2, '-'), ('bench2', 'Смирнова', 'Анна', 2, '-') ON CONFLICT DO NOTHING;
INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, OP_ID, OP_NOMER, W_NOMER, STATUS_N, U_ID,
                                MASSA, VOLUME, TEMPER, DENSITY)
SELECT timestamp '2025-01-01' + g.i * interval '31 seconds' + (g.i % 997) * interval '1 millisecond',
       c.code, g.i / 5, g.i / 5, '6' || lpad((g.i / 5 % 999999)::text, 7, '0'), c.status,
       CASE WHEN c.code = 1 THEN (SELECT min(U_ID) FROM dbo.USERS) + g.i % 2 END,
       CASE WHEN c.code <> 1 THEN (g.i % 69800) + (g.i % 10) / 10.0 END,
       CASE WHEN c.code <> 1 THEN round(((g.i % 69800) / 0.93)::numeric, 1) END,
       CASE WHEN c.code <> 1 THEN 40 + (g.i % 300) / 10.0 END,
       CASE WHEN c.code <> 1 THEN 930 + (g.i % 600) / 10.0 END
FROM generate_series((SELECT count(*) FROM dbo.JOURNAL_EVENTS) + 1, $1) AS g (i)
JOIN (VALUES (0, 1, 'Выбран для налива'), (1, 2, 'Начало налива'), (2, 3, 'Налив'),
             (3, 3, 'Налив'), (4, 5, 'Окончание налива')) AS c (slot, code, status) ON c.slot = g.i % 5;
VACUUM ANALYZE dbo.JOURNAL_EVENTS;
SQL
}

# <count> closed operations of a busy rack on 100 of the tank cars: all but
# 200,000 from 1 January, one every 17 seconds, and those 200,000 within
# the two days before $today, each loaded 100 minutes after it was created.
fill_operations() {
    vpsql -d veks <<SQL
SET synchronous_commit = on;
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_PSW_HASH)
VALUES ('bench1', 'Иванов', 'Петр', 2, '-') ON CONFLICT DO NOTHING;
INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES ('ЗПУ-1', 'Замок-пломба «Клещ-60»');
INSERT INTO dbo.PRODUCTS (P_NOMER, P_CODE, P_NAME, P_DENSITY, P_PIPE_NOMER, P_SORT_NOMER)
VALUES (1, 'М100', 'Мазут топочный М-100', 965, 1, 1);
SQL
    bench_charges
    vpsql -d veks <<SQL
SET synchronous_commit = on;
INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET, OP_TEMPER_SET,
                       OP_DENSITY_SET, OP_SEAL_NOMER, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID,
                       OP_START_TIME, OP_END_TIME, OP_MASSA_SHIP, OP_EMPTY_REAL)
SELECT w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, 61369, 50, 845.3, 'С-' || g.i, 3, g.dispo, u.U_ID,
       g.dispo + interval '1 hour', g.dispo + interval '1 hour 40 minutes', 61300 + g.i % 97, 23750
FROM (SELECT i, CASE WHEN i <= $1 - 200000 THEN TIMESTAMP '2024-01-01' + i * interval '17 seconds'
                     ELSE TIMESTAMP '2024-06-14' + (i - $1 + 199999) * interval '0.864 seconds' END AS dispo
      FROM generate_series(1, $1) AS i) AS g
JOIN (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.WAGONS WHERE W_ID <= 100) AS w
  ON w.k = g.i % 100
JOIN (SELECT CH_ID, row_number() OVER (ORDER BY CH_ID) - 1 AS k FROM dbo.CHARGES) AS c ON c.k = g.i % 2
JOIN (SELECT OD_ID, row_number() OVER (ORDER BY OD_ID) - 1 AS k FROM dbo.ORDERDAT) AS o ON o.k = g.i % 2
CROSS JOIN dbo.SEALTYPE s CROSS JOIN (SELECT min(U_ID) AS U_ID FROM dbo.USERS) u
ORDER BY g.i;
VACUUM ANALYZE dbo.OPERS;
SQL
}

# The values of <key>=... in <file>, one a line.
values_of() {
    grep -o "\b$2=[^ ]*" "$1" | cut -d= -f2
}

# The processor time in ms (user and system) of the command, whose output
# goes nowhere.
cpu_ms_of() {
    local TIMEFORMAT='%3U %3S' times
    times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    awk '{ printf "%.0f", ($1 + $2) * 1000 }' <<<"$times"
}

# measure <name> <list> <sql>: <reps> turns of the program and of \copy, then
# min and median of each figure and the line of medians, which $work/summary
# collects.
measure() {
    local name=$1 list=$2 sql=$3 start line wall copy copy_cpu key
    local figures=$work/$name.figures text_bytes
    text_bytes=$(psql -X -q -d veks -c "\\copy ($sql) TO STDOUT" | wc -c)
    : >"$figures"
    for _ in $(seq "$reps"); do
        start=${EPOCHREALTIME/./}
        line=$("$bench" "$list" to_VEKS "$today")
        wall=$(ms_since "$start")
        start=${EPOCHREALTIME/./}
        copy_cpu=$(cpu_ms_of psql -X -q -d veks -c "\\copy ($sql) TO '/dev/null'")
        copy=$(ms_since "$start")
        echo "$line wall_ms=$wall copy_ms=$copy copy_cpu_ms=$copy_cpu" \
            "ratio=$(awk -v a="$wall" -v b="$copy" 'BEGIN { printf "%.2f", a / b }')" \
            "cpu_ratio=$(awk -v a="$(grep -o '\bcpu_ms=[^ ]*' <<<"$line" | cut -d= -f2)" -v b="$copy_cpu" \
                'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')" \
            "memory_ratio=$(awk -v m="$(grep -o '\blist_mb=[^ ]*' <<<"$line" | cut -d= -f2)" -v b="$text_bytes" \
                'BEGIN { printf "%.2f", m * 1048576 / b }')" >>"$figures"
    done
    local rows
    rows=$(values_of "$figures" rows | head -n 1)
    echo "== $name: $rows rows, $reps runs; min, median"
    for key in wall_ms copy_ms ratio cpu_ms window_cpu_ms copy_cpu_ms cpu_ratio first_screen_ms all_rows_ms \
        freeze_ms peak_mb list_mb memory_ratio; do
        printf '  %-16s %10s %10s\n' "$key" "$(values_of "$figures" $key | min_of)" "$(values_of "$figures" $key | median_of)"
    done
    printf '  %-16s %10.1f\n' text_mb "$(awk -v b="$text_bytes" 'BEGIN { print b / 1048576 }')"
    printf '  %-16s %10.0f %10.0f\n' cpu_ns_row \
        "$(awk -v c="$(values_of "$figures" cpu_ms | median_of)" -v r="$rows" 'BEGIN { print c * 1e6 / r }')" \
        "$(awk -v c="$(values_of "$figures" copy_cpu_ms | median_of)" -v r="$rows" 'BEGIN { print c * 1e6 / r }')"
    echo "$name ratio=$(values_of "$figures" ratio | median_of)" \
        "cpu_ratio=$(values_of "$figures" cpu_ratio | median_of)" \
        "first_screen_ms=$(values_of "$figures" first_screen_ms | median_of)" \
        "freeze_ms=$(values_of "$figures" freeze_ms | median_of)" \
        "memory_ratio=$(values_of "$figures" memory_ratio | median_of)" \
        "list_mb=$(values_of "$figures" list_mb | median_of)" \
        "peak_mb=$(values_of "$figures" peak_mb | median_of)" \
        "text_mb=$(awk -v b="$text_bytes" 'BEGIN { printf "%.0f", b / 1048576 }')" | tee -a "$work/summary"
}

# worst <key>: the largest median of the key over the lists, with its list.
worst() {
    awk -v key="$1" '{ for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key && (best == "" || kv[2] + 0 > best + 0)) { best = kv[2]; list = $1 } } }
        END { printf "%s=%s@%s", key, best, list }' "$work/summary"
}

echo "load before: $(cut -d ' ' -f 1-3 /proc/loadavg)"
fill_wagons 100000
measure wagons-100k wagons "$wagons_sql"
fill_wagons 1000000
measure wagons-1m wagons "$wagons_sql"
fill_journal 1000000
measure journal-1m journal "$journal_sql"
fill_operations 1000000
measure operations-1m operations "$operations_sql"
measure archive-1m archive "$archive_sql"
fill_journal 3000000
measure journal-3m journal "$journal_sql"
# The retention job removes the oldest two thirds of the events, as a site's
# does after years of them, and keeps the journal's indexes fit.
keep_days=$(vpsql -d veks -At -c "SELECT floor(extract(epoch FROM localtimestamp - EVENT_TIME) / 86400)
    FROM dbo.JOURNAL_EVENTS ORDER BY EVENT_TIME OFFSET 2000000 LIMIT 1")
"$veks_root/tools/setup/retention.sh" --database veks --journal-days "$keep_days"
measure journal-purged journal "$journal_sql"
echo "load after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "worst $(worst ratio) $(worst cpu_ratio) $(worst first_screen_ms) $(worst freeze_ms) $(worst memory_ratio)"

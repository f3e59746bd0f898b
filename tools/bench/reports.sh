#!/usr/bin/env bash
# Benchmark: printing at a busy rack's volume. Fills a throw-away cluster with
# 1,000,000 and then 10,000,000 operations (all but the last 2,000 in the
# archive, one every three minutes, so that a day holds 480 shipments) and
# prints, as the program does, the waybill of a current operation, the
# waybill of an archived one, the registry of a day of current operations and
# that of an archived day: the parameters stored by their procedure, then
# veks-report writing the PDF file (the whole process). Prints for each the
# time of the report's view alone (psql, its rows read as veks-report reads
# them) and of the whole print, min and median; the last line reads
#   reports worst_query_ms=Q worst_print_ms=P
# (the worst median of each at the largest volume).
#   tools/bench/reports.sh [repetitions, default 3]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
reps=${1:-3}

ensure_packages
build_tree "$veks_root/build/app"
report=$veks_root/build/app/src/app/veks-report

bench_cluster "fsync = off" "synchronous_commit = off" "full_page_writes = off" "max_wal_size = 4GB"
bench_catalog
bench_charges

# The 2,000 current operations: created from 10 June 2024 every three
# minutes, all loaded. Their identifiers and numbers follow every archived
# one's.
vpsql -d veks <<'SQL'
SET synchronous_commit = on;
SET session_replication_role = replica; -- a fill: no history rows, no announcements
INSERT INTO dbo.OPERS (OP_ID, OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET,
                       OP_TEMPER_SET, OP_DENSITY_SET, OP_SEAL_NOMER, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID,
                       OP_START_TIME, OP_END_TIME, OP_MASSA_SHIP, OP_VOLUM_SHIP, OP_EMPTY_REAL)
SELECT 100000000 + g.i, 100000000 + g.i, w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, 61369, 50, 845.3, 'С-' || g.i, 3,
       g.dispo, u.U_ID, g.dispo + interval '1 hour', g.dispo + interval '1 hour 40 minutes', 61300 + g.i % 97,
       72.5, 23750
FROM (SELECT i, TIMESTAMP '2024-06-09 22:20' + i * interval '3 minutes' AS dispo
      FROM generate_series(1, 2000) AS i) AS g
JOIN (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.WAGONS) AS w ON w.k = g.i % 100
JOIN (SELECT CH_ID, row_number() OVER (ORDER BY CH_ID) - 1 AS k FROM dbo.CHARGES) AS c ON c.k = g.i % 2
JOIN (SELECT OD_ID, row_number() OVER (ORDER BY OD_ID) - 1 AS k FROM dbo.ORDERDAT) AS o ON o.k = g.i % 2
CROSS JOIN dbo.SEALTYPE s CROSS JOIN (SELECT min(U_ID) AS U_ID FROM dbo.USERS) u;
VACUUM ANALYZE dbo.OPERS;
SQL

# fill_archive <count>: archived operations up to <count>, each ended three
# minutes before the one before it, back from 10 June 2024.
fill_archive() {
    vpsql -d veks <<SQL
SET synchronous_commit = on;
SET session_replication_role = replica;
SET maintenance_work_mem = '512MB';
INSERT INTO dbo.OPERS_ARCHIV (OP_ID, OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID,
                              OP_TRACK_NOMER, OP_RASCH_NOMER, OP_MASSA_PRESET, OP_TEMPER_SET, OP_DENSITY_SET,
                              OP_SEAL_NOMER, OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID,
                              OP_START_TIME, OP_END_TIME, OP_MASSA_SHIP, OP_VOLUM_SHIP, OP_EMPTY_REAL)
SELECT g.i, g.i, w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, 1, 1, 61369, 50, 845.3, 'С-' || g.i, 0, 3,
       g.ended - interval '1 hour 40 minutes', u.U_ID, g.ended - interval '40 minutes', g.ended,
       61300 + g.i % 97, 72.5, 23750
FROM (SELECT i, TIMESTAMP '2024-06-10 00:00' - i * interval '3 minutes' AS ended
      FROM generate_series((SELECT count(*) FROM dbo.OPERS_ARCHIV) + 1, $1) AS i) AS g
JOIN (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.WAGONS) AS w ON w.k = g.i % 100
JOIN (SELECT CH_ID, row_number() OVER (ORDER BY CH_ID) - 1 AS k FROM dbo.CHARGES) AS c ON c.k = g.i % 2
JOIN (SELECT OD_ID, row_number() OVER (ORDER BY OD_ID) - 1 AS k FROM dbo.ORDERDAT) AS o ON o.k = g.i % 2
CROSS JOIN dbo.SEALTYPE s CROSS JOIN (SELECT min(U_ID) AS U_ID FROM dbo.USERS) u;
VACUUM ANALYZE dbo.OPERS_ARCHIV;
SQL
}

# The program's working folder: its settings file names the data source.
folder=$work/workstation
mkdir -p "$folder"
printf '%s\n%s\n%s\n' "$(dirname "$report")" "$veks_root/src/report/templates" to_VEKS >"$folder/Project_VEKS.INI"

# As the workstation: the same login and address as veks-report.
as_workstation() {
    # shellcheck disable=SC2154 # set by schema.sh
    psql -X -q -v ON_ERROR_STOP=1 -U "$veks_app_login" -d veks "$@"
}

# measure <name> <template> <procedure call> <view query>: stores the
# parameters, then <reps> turns of the view's query and of the whole print.
measure() {
    local name=$1 template=$2 call=$3 view=$4 start rows queries=() prints=()
    as_workstation -c "SELECT * FROM dbo.$call" >/dev/null
    rows=$(as_workstation -At -c "SELECT count(*) FROM ($view) AS v")
    for _ in $(seq "$reps"); do
        queries+=("$(as_workstation -At -c '\timing on' -c "$view" \
            | sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' | tail -n 1)")
        start=${EPOCHREALTIME/./}
        (cd "$folder" && "$report" "$template" /pdf "$work/$name.pdf")
        prints+=("$(ms_since "$start")")
    done
    printf '  %-28s rows=%-5s query_ms min=%-8s median=%-8s print_ms min=%-6s median=%s\n' "$name" "$rows" \
        "$(printf '%s\n' "${queries[@]}" | min_of)" "$(printf '%s\n' "${queries[@]}" | median_of)" \
        "$(printf '%s\n' "${prints[@]}" | min_of)" "$(printf '%s\n' "${prints[@]}" | median_of)" \
        | tee -a "$work/figures"
}

for count in 1000000 10000000; do
    fill_archive $((count - 2000))
    : >"$work/figures"
    echo "== $count operations, $reps runs"
    measure waybill-current Waybill_4.fr3 "Proc_Upd_Report_Param(1, 100001000)" \
        "SELECT * FROM dbo.V_REPORT_WAYBILL"
    measure waybill-archived Waybill_4.fr3 "Proc_Upd_Report_Param(1, $((count / 2)))" \
        "SELECT * FROM dbo.V_REPORT_WAYBILL"
    measure registry-current-day Reestr.fr3 \
        "Proc_Upd_Report_Param2(3, '2024-06-12 00:00:00', '2024-06-12 23:59:59')" \
        "SELECT * FROM dbo.V_REPORT_REGISTRY ORDER BY OP_END_TIME, OP_NOMER"
    measure registry-archived-day Reestr.fr3 \
        "Proc_Upd_Report_Param2(3, '2024-05-01 00:00:00', '2024-05-01 23:59:59')" \
        "SELECT * FROM dbo.V_REPORT_REGISTRY ORDER BY OP_END_TIME, OP_NOMER"
done
echo "reports worst_query_ms=$(grep -o 'median=[0-9.]*' "$work/figures" | awk 'NR % 2 == 1' | cut -d= -f2 | sort -g | tail -n 1)" \
    "worst_print_ms=$(grep -o 'median=[0-9.]*' "$work/figures" | awk 'NR % 2 == 0' | cut -d= -f2 | sort -g | tail -n 1)"

#!/usr/bin/env bash
# Benchmark: a live operations list under a burst of changes. Fills a
# throw-away cluster with 20,000 operations created within the period the
# list proposes (yesterday and today), opens the list on "Все" (bench_live)
# and runs 1,000 changes of their own transactions in another process:
# states and shipped figures of operations, new operations and deleted ones,
# as a busy rack and its dispatchers make them. Prints, for each run, how
# long the list took after the burst to show its last change, the longest the
# window stood still meanwhile, and whether the list then equalled a fresh
# query. The same for floods of 100,000 and 2,000,000 identifiers announced
# on the list's channel by another login, with how much the program's peak
# memory grew. The last line reads `live-burst freeze_ms=Z settle_ms=S
# peak_growth_mb=M` (medians).
#   tools/bench/live.sh [runs, default 3]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
bench_arguments "runs" 3 "$@"
runs=${1:-3}
today=2024-06-15

ensure_packages
build_tree "$veks_root/build/app"

bench_cluster "fsync = off" "synchronous_commit = off"

bench_period_operations 20000

# 999 changes, each its own transaction, then the one the list waits for on
# its first operation (active, so never deleted).
cat >"$work/burst.sql" <<'SQL'
SELECT CASE
    WHEN i % 20 = 0 THEN format('DELETE FROM dbo.OPERS WHERE OP_NOMER = %s AND OP_IS_ACTIVE = 0', 2 + (i * 37) % 20000)
    WHEN i % 20 = 1 THEN format('INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, '
        'OP_MASSA_PRESET, OP_SEAL_NOMER, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID) SELECT OP_WAGON_ID, '
        'OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, %s, ''Н-%s'', 1, OP_DISPO_DATE, '
        'OP_DISPO_USER_ID FROM dbo.OPERS WHERE OP_NOMER = 1', 60000 + i, i)
    ELSE format('UPDATE dbo.OPERS SET OP_LSTATE = %s, OP_MASSA_SHIP = %s WHERE OP_NOMER = %s',
        1 + i % 6, 60000 + i, 2 + (i * 7919) % 20000)
    END
FROM generate_series(1, 999) AS i \gexec
UPDATE dbo.OPERS SET OP_MASSA_SHIP = 424242 WHERE OP_NOMER = 1;
SQL

# Floods of identifiers on the list's channel from another login, as anyone
# may send them, then the change the list waits for.
for ids in 100000 2000000; do
    cat >"$work/flood-$ids.sql" <<SQL
SELECT count(pg_notify('veks_operations', i::text)) FROM generate_series(1, $ids) AS i;
UPDATE dbo.OPERS SET OP_MASSA_SHIP = 424242 WHERE OP_NOMER = 1;
SQL
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
figure() { sed -E "s/.*$1=([0-9]+).*/\1/" <<<"$2"; }
# scenario <name> <file>: the runs of one file, then its line of medians.
scenario() {
    local freezes=() settles=() peaks=() figures run
    for run in $(seq 1 "$runs"); do
        vpsql -d veks -c "UPDATE dbo.OPERS SET OP_MASSA_SHIP = NULL WHERE OP_NOMER = 1" >/dev/null
        figures=$(QT_QPA_PLATFORM=offscreen "$veks_root/build/app/tools/bench/bench_live" to_VEKS "$today" "$2" veks) ||
            { echo "$1 run $run failed: $figures" >&2; exit 1; }
        echo "$1 run $run: $figures"
        freezes+=("$(figure freeze_ms "$figures")")
        settles+=("$(figure settle_ms "$figures")")
        peaks+=("$(($(figure peak_mb "$figures") - $(figure before_mb "$figures")))")
    done
    echo "$1 freeze_ms=$(median "${freezes[@]}") settle_ms=$(median "${settles[@]}")" \
        "peak_growth_mb=$(median "${peaks[@]}")"
}
scenario live-flood-100k "$work/flood-100000.sql"
scenario live-flood-2m "$work/flood-2000000.sql"
scenario live-burst "$work/burst.sql"

#!/usr/bin/env bash
# Benchmark: dispatchers saving operations at once, with the live lists on.
# Starts a cluster of its own that commits as a site's server does (fsync and
# synchronous commit on), fills 10,000 operations and lets pgbench clients,
# each a workstation's connection with the dispatcher's session proved on
# it, save edits of random operations with dbo.Proc_Upd_OPERATION for a
# while: 1, 8 and 32 clients, in turns, with a live operations list (a
# listener of veks_operations) open meanwhile: with the relay of the
# announcements running (dbo.relay_announcements, as pg_cron runs it), without
# it (each saving transaction announces, as before the relay), and without
# announcements (their trigger off). Prints for each run the saves
# a second, the 99th percentile of a save's time and what the saving
# connections waited for most (a sample ten times a second: CPU when they
# waited for nothing), then their medians; the
# medians, then whether the listener heard every save; the last line reads
# `saves-32 per_s=S p99_ms=P` (32 clients, the relay running, medians).
#   tools/bench/saves.sh [runs, default 3] [seconds a run, default 10]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
runs=${1:-3}
seconds=${2:-10}
[[ $runs =~ ^[1-9][0-9]*$ && $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [runs] [seconds]" >&2; exit 2; }
operations=10000

ensure_packages
build_tree "$veks_root/build/app"
bench_cluster "fsync = on" "synchronous_commit = on" "max_connections = 100"

bench_period_operations "$operations"

# The 32 clients stand for workstations of their own, each of which may keep
# WORKSTATION_CONNECTIONS connections; here they share one login.
vpsql -d veks -c "ALTER ROLE $veks_app_login CONNECTION LIMIT -1" >/dev/null

bench_proof_function "$veks_app_login"

# What pgbench sends: the same edit the dialog saves, of a random operation
# (its own car, charge, order and seal), as the dispatcher of a session that
# the login answered once and each connection proves for itself.
secret=$(psql -X -At -d veks -U "$veks_app_login" \
    -c "SELECT res_session FROM dbo.Proc_USER_REGISTRATION('bench', 'bench-pw')")
read -r user charge order sealtype < <(psql -X -At -F ' ' -d veks -c \
    "SELECT u.U_ID, c.CH_ID, o.OD_ID, s.ST_ID FROM dbo.USERS u, dbo.CHARGES c, dbo.ORDERDAT o, dbo.SEALTYPE s")
cat >"$work/save.sql" <<SQL
\\set i random(1, $operations)
\\set preset random(50000, 65000)
SELECT (coalesce(current_setting('veks.connection', true), '') <> '')::int AS proved \\gset
\\if :proved = 0
SELECT dbo.Proc_USER_SESSION(public.bench_proof(n.res_nonce, '$secret')) FROM dbo.Proc_USER_SESSION_NONCE() n;
\\endif
SELECT r.RES_CODE AS code, r.RES_MSG AS message
FROM (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.V_WAGONS) AS w,
     dbo.Proc_Upd_OPERATION(:i, w.W_ID, $charge, $order, 1, 1, :preset, 0, 50, $user, 845.3, 1, 1, 0, NULL, NULL,
                            NULL, NULL, NULL, NULL, $sealtype, 'С-' || :i, '', NULL, $user) AS r
WHERE w.k = :i % 100 \\gset
\\if :code != 0
\\shell echo "refused: :message" >&2
\\endif
SQL

# The live list's part: the program's listener, counting what it hears
# during the run; -1 ends it.
listen_start() {
    history_mark=$(vpsql -d veks -At -c "SELECT coalesce(max(H_ID), 0) FROM dbo.CHANGE_HISTORY")
    coproc listener { "$veks_root/build/app/tools/bench/bench_listen" to_VEKS veks_operations "$work/heard"; }
    # Its own copy: bash forgets the coprocess's descriptors once it ends.
    exec {listen_in}<&"${listener[0]}"
    # shellcheck disable=SC2154 # set by coproc
    listen_pid=$listener_PID
    local line=''
    read -r -t 30 line <&"$listen_in" || true
    if [ "$line" != listening ]; then
        echo "the listener did not listen" >&2
        exit 1
    fi
}
# listen_end: sets missed to the number of operations saved since
# listen_start of which the listener heard nothing (an operation saved twice
# in a moment is announced once).
listen_end() {
    local line=''
    # What the relay has yet to announce comes first.
    for _ in $(seq 1 100); do
        [ "$(vpsql -d veks -At -c "SELECT count(*) FROM dbo.LIVE_QUEUE")" = 0 ] && break
        sleep 0.1
    done
    vpsql -d veks -c "NOTIFY veks_operations, '-1'"
    read -r -t 60 line <&"$listen_in" || true
    wait "$listen_pid" || true
    exec {listen_in}<&-
    [ "${line%% *}" = heard ] || { echo "the listener did not answer" >&2; exit 1; }
    vpsql -d veks -At -c "SELECT DISTINCT H_ROW_ID FROM dbo.CHANGE_HISTORY
        WHERE H_TABLE = 'OPERS' AND H_ID > $history_mark" | sort >"$work/saved"
    missed=$(sort "$work/heard" | comm -23 "$work/saved" - | wc -l)
}

# sample_waits <seconds>: what the saving connections wait for, sampled ten
# times a second: the most frequent waits and their share of the samples.
sample_waits() {
    vpsql -d veks -At -v login="$veks_app_login" <<SQL
CREATE TEMP TABLE waits (w text);
DO \$\$
BEGIN
    FOR i IN 1..($1 * 10) LOOP
        INSERT INTO waits SELECT coalesce(wait_event_type || ':' || wait_event, 'CPU') FROM pg_stat_activity
        WHERE usename = '$veks_app_login' AND state = 'active' AND query LIKE '%Proc_Upd_OPERATION%';
        PERFORM pg_sleep(0.1);
        PERFORM pg_stat_clear_snapshot();
    END LOOP;
END
\$\$;
SELECT string_agg(w || '=' || share || '%', ' ' ORDER BY n DESC)
FROM (SELECT w, count(*) AS n, round(100.0 * count(*) / sum(count(*)) OVER ()) AS share
      FROM waits GROUP BY w ORDER BY n DESC LIMIT 5) AS top;
SQL
}

# The relay of the announcements, as pg_cron runs it on a site's server
# (install_watchdog), but for as long as the benchmark wants it.
relay_start() {
    PGAPPNAME=relay psql -X -q -d veks -c "CALL dbo.relay_announcements(100000)" >/dev/null 2>&1 &
    relay_pid=$!
    for _ in $(seq 1 100); do
        [ "$(vpsql -d veks -At -c "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted
            AND classid::integer = hashtext('veks-announce-relay')")" = 1 ] && return
        sleep 0.1
    done
    echo "the relay did not start" >&2
    exit 1
}
relay_stop() {
    vpsql -d veks -At -c "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'relay'" \
        >/dev/null
    wait "$relay_pid" || true
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A rates p99s
lost=
# Each run saves with the announcements of the live lists, then without them
# (the trigger that announces off), so that their cost shows beside.
for run in $(seq 1 "$runs"); do
    for mode in relay direct quiet; do
        case $mode in
            relay)
                vpsql -d veks -c "ALTER TABLE dbo.OPERS ENABLE TRIGGER opers_announce"
                relay_start
                ;;
            direct) relay_stop ;;
            quiet) vpsql -d veks -c "ALTER TABLE dbo.OPERS DISABLE TRIGGER opers_announce" ;;
        esac
        for clients in 1 8 32; do
            rm -f "$work"/pgbench_log.*
            [ "$mode" = quiet ] || listen_start
            sample_waits "$((seconds - 1))" >"$work/waits" &
            waits_pid=$!
            out=$(cd "$work" && pgbench -n -U "$veks_app_login" -d veks -f "$work/save.sql" -c "$clients" \
                -j "$((clients < 8 ? clients : 8))" -T "$seconds" -l --log-prefix=pgbench_log 2>&1) ||
                { echo "$out" >&2; exit 1; }
            if grep -q refused <<<"$out"; then
                grep refused <<<"$out" | head -n 3 >&2
                exit 1
            fi
            if [ "$mode" != quiet ]; then
                listen_end
                [ "$missed" = 0 ] || lost+=" run $run, $mode, $clients clients: $missed operations not heard;"
            fi
            rate=$(sed -nE 's/^tps = ([0-9.]+) .*/\1/p' <<<"$out" | head -n 1)
            # The third field of pgbench's log of each transaction: its time in microseconds.
            p99=$(cat "$work"/pgbench_log.* | awk '{ print $3 }' | sort -n |
                awk '{ v[NR] = $1 } END { printf "%.1f", v[int(NR * 0.99 + 0.5)] / 1000 }')
            wait "$waits_pid"
            echo "run $run $mode clients=$clients per_s=${rate%.*} p99_ms=$p99 waits: $(cat "$work/waits")"
            rates[$mode-$clients]+=" ${rate%.*}"
            p99s[$mode-$clients]+=" $p99"
        done
    done
done
echo "load: $(cut -d ' ' -f 1-3 /proc/loadavg)"
for mode in quiet direct relay; do
    for clients in 1 8 32; do
        case $mode in
            quiet) label="without announcements " ;;
            direct) label="each save announcing " ;;
            relay) label= ;;
        esac
        # shellcheck disable=SC2086 # the figures, one word each
        echo "${label}saves-$clients per_s=$(median ${rates[$mode-$clients]})" \
            "p99_ms=$(median ${p99s[$mode-$clients]})"
    done
    [ "$mode" != direct ] || echo "announcements: ${lost:-every operation saved was heard}"
done

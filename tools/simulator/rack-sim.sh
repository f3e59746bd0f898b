#!/usr/bin/env bash
# Simulates the rack's control system: takes the active operations that are
# ready for loading, one after the other, and reports to the database what
# the rack would: selection, start, progress, sometimes an error and the
# resumption, and the end with the shipped figures. For demonstrations and
# tests; it connects with psql's usual settings (PGHOST, PGDATABASE, ...).
#
#   tools/simulator/rack-sim.sh [--once | --count N] [--interval SECONDS]
#                               [--steps N] [--user LOGIN] [--error-every N]
#
#   --once           load one operation and stop (default: keep taking the next)
#   --count N        load N operations and stop; it fails when fewer are ready
#                    or the rack's calls are refused
#   --interval S     seconds between two reports (default 2; 0 for tests)
#   --steps N        progress reports per car (default 10)
#   --user LOGIN     the rack operator (default: the first operator the rack may use)
#   --error-every N  every N-th car stops once with an error and resumes (default 0: never)
set -euo pipefail

usage() {
    echo "usage: $0 [--once | --count N] [--interval S] [--steps N] [--user LOGIN] [--error-every N]" >&2
    exit 2
}

count=0
interval=2
steps=10
login=
error_every=0
# The numbers go into arithmetic and into the calls' SQL: only digits pass.
while [ $# -gt 0 ]; do
    case $1 in
        --once) count=1 ;;
        --count | --interval | --steps | --user | --error-every)
            [ $# -ge 2 ] || usage
            case $1 in
                --count) count=$2; [[ $count =~ ^[1-9][0-9]*$ ]] || usage ;;
                --interval) interval=$2; [[ $interval =~ ^[0-9]+(\.[0-9]+)?$ ]] || usage ;;
                --steps) steps=$2; [[ $steps =~ ^[1-9][0-9]*$ ]] || usage ;;
                --user) login=$2 ;;
                --error-every) error_every=$2; [[ $error_every =~ ^[0-9]+$ ]] || usage ;;
            esac
            shift ;;
        *) usage ;;
    esac
    shift
done

q() { psql -X -q -At -F ' ' -v ON_ERROR_STOP=1 -c "$1"; }

# call <function> <arguments>: one report; prints it and what the database answered.
call() {
    local answer
    answer=$(q "SELECT res_code, res_msg FROM dbo.$1($2)")
    echo "$(date '+%F %T')  $1($2) -> $answer"
    [ "${answer%% *}" = 0 ]
}

user_id=$(psql -X -q -At -v ON_ERROR_STOP=1 -v login="$login" <<'SQL'
SELECT U_ID FROM dbo.V_RACK_OPERATORS
WHERE :'login' = '' OR U_LOGIN = :'login' ORDER BY U_ACCESS_ID, U_ID LIMIT 1
SQL
)
if [ -z "$user_id" ]; then
    echo "$0: no active user of level 2 or more${login:+ with the login $login}" >&2
    exit 1
fi

# A refusal that would come again (the operator blocked) must not keep a
# counted run going round.
refused() {
    if [ "$count" -gt 0 ]; then
        echo "The rack's call was refused; the simulator stops." >&2
        exit 1
    fi
}

cars=0
while :; do
    read -r nomer preset temper density _ tare < <(q "
        SELECT OP_NOMER, OP_MASSA_PRESET, OP_TEMPER_SET,
               CASE WHEN OP_DENSITY_SET > 0 THEN OP_DENSITY_SET ELSE CH_DENSITY15 END,
               W_LOAD_VOL, W_EMPTY_W
        FROM dbo.V_RACK_QUEUE WHERE OP_LSTATE = 1 ORDER BY OP_NOMER LIMIT 1") || true
    if [ -z "${nomer:-}" ]; then
        [ "$count" -gt 0 ] && { echo "No operation is ready for loading."; exit 1; }
        sleep 5  # look at the queue again
        continue
    fi
    cars=$((cars + 1))
    call rack_select_for_loading "$nomer, $user_id" || { refused; continue; }
    sleep "$interval"
    call rack_start_loading "$nomer, $user_id, $tare + $((RANDOM % 200)) - 100" || { refused; continue; }
    for ((k = 1; k <= steps; k++)); do
        sleep "$interval"
        mass="$preset * $k / ($steps + 1)"
        call rack_loading_progress "$nomer, round($mass), round(($mass) / ($density)::numeric, 3), \
$temper + $((RANDOM % 10)) * 0.1 - 0.5, $density" || true
        if [ "$error_every" -gt 0 ] && [ $((cars % error_every)) -eq 0 ] && [ "$k" -eq $((steps / 2)) ]; then
            call rack_report_error "$nomer, $((10 + RANDOM % 20))" || true
            sleep "$interval"
            call rack_start_loading "$nomer, $user_id, 0" || true
        fi
    done
    sleep "$interval"
    # a little short of the preset mass, as a real valve closes; a whole
    # density must not make the volume a whole number too
    mass="$preset - $((RANDOM % 120))"
    call rack_end_loading "$nomer, $mass, round(($mass) / ($density)::numeric, 3), $temper, $density, \
$((190 + RANDOM % 60))" || true
    [ "$cars" -eq "$count" ] && exit 0
done

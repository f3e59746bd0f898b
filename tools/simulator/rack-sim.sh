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

# report <what> <function> <value...>: one report of the rack with the
# figures it measured; prints what it reported, in those figures, and what
# the database answered. Fails when it was refused.
report() {
    local what=$1 function=$2 answer
    shift 2
    answer=$(q "SELECT res_code, res_msg FROM dbo.$function($(IFS=,; echo "$*"))")
    if [ "${answer%% *}" = 0 ]; then
        echo "$(date '+%F %T')  operation $nomer: $what: accepted"
        return 0
    fi
    echo "$(date '+%F %T')  operation $nomer: $what: refused (${answer:-no answer})"
    return 1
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
    report "selected for loading by the operator $user_id" rack_select_for_loading "$nomer" "$user_id" ||
        { refused; continue; }
    sleep "$interval"
    read -r weighed < <(q "SELECT $tare + $((RANDOM % 200)) - 100")
    report "loading started, tare $weighed kg" rack_start_loading "$nomer" "$user_id" "$weighed" || { refused; continue; }
    for ((k = 1; k <= steps; k++)); do
        sleep "$interval"
        read -r mass volume temperature < <(q "SELECT round($preset * $k / ($steps + 1)),
            round(($preset * $k / ($steps + 1)) / ($density)::numeric, 3), $temper + $((RANDOM % 10)) * 0.1 - 0.5")
        report "loading $k of $steps: $mass kg, $volume m³ at $temperature °C, $density kg/m³" \
            rack_loading_progress "$nomer" "$mass" "$volume" "$temperature" "$density" || true
        if [ "$error_every" -gt 0 ] && [ $((cars % error_every)) -eq 0 ] && [ "$k" -eq $((steps / 2)) ]; then
            error=$((10 + RANDOM % 20))
            report "error $error, loading stopped" rack_report_error "$nomer" "$error" || true
            sleep "$interval"
            report "loading resumed" rack_start_loading "$nomer" "$user_id" 0 || true
        fi
    done
    sleep "$interval"
    # a little short of the preset mass, as a real valve closes; a whole
    # density must not make the volume a whole number too
    short=$((RANDOM % 120))
    read -r mass volume < <(q "SELECT $preset - $short, round(($preset - $short) / ($density)::numeric, 3)")
    level=$((190 + RANDOM % 60))
    report "loading ended: $mass kg, $volume m³ at $temper °C, $density kg/m³, level position $level" \
        rack_end_loading "$nomer" "$mass" "$volume" "$temper" "$density" "$level" || true
    [ "$cars" -eq "$count" ] && exit 0
done

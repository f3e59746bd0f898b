#!/usr/bin/env bash
# The formation with a site's timing while its primary hangs: every process
# of the primary's server is stopped (SIGSTOP) and its keeper goes on
# reporting it alive. The node's service takes the server for hung, stops
# the node, and the monitor fails over to the standby; the writers go on
# with nothing lost or stored twice. A running program whose save waited on
# the hung server reports the lost server within its bound, its window
# going on meanwhile, and saves once the formation has failed over; the
# hung node comes back as the standby. Needs the environment of ./test;
# VEKS_HUNG_PROGRAM names the test program that drives the real windows.
set -euo pipefail
source "$VEKS_SOURCE_DIR/tests/failover/formation_fixture.sh"
# shellcheck disable=SC2119 # a site's timing: no options
start_formation

start_program "$VEKS_HUNG_PROGRAM"

start_writers
check "the writers are writing before the fault" 8 "$(writers_go_on_after 0 60)"
check "the first node is the primary" 1 "$(primary_node)"
server_pids 1 >"$work/frozen"
frozen_at=$(now_ns)
# shellcheck disable=SC2046 # a list of numbers
kill -STOP $(cat "$work/frozen")
touch "$work/froze"
echo "# froze the primary's server: processes $(tr '\n' ' ' <"$work/frozen")"

check "all eight writers go on after the failover" 8 "$(writers_go_on_after "$frozen_at" 120)"
touch "$work/failed-over"
stop_writers
check "the standby is the primary now" 2 "$(primary_node)"
check_writes "$frozen_at" "failover from a hung primary"
grep -h 'formation:' "$formation/node1.log" | sed 's/^/# node 1: /'
check "the node's service stopped the hung server" yes \
    "$(grep -q 'has not answered' "$formation/node1.log" && echo yes || echo no)"

wait_program
check "the program reported the hung server within its bound and saved after the failover" 0 "$program_status"

# The hung node, stopped and started again by its service, rejoins.
# shellcheck disable=SC2154 # from formation.env
rejoined() {
    [ "$(psql -X -At -d "$monitor_uri" -c "SELECT count(*) FROM pgautofailover.node
          WHERE reportedstate = goalstate AND reportedstate IN ('primary', 'secondary')")" = 2 ]
}
deadline=$((SECONDS + 120))
until rejoined || [ $SECONDS -ge $deadline ]; do sleep 0.5; done
check "the hung node is the standby again" yes "$(rejoined && echo yes || echo no)"
tap_finish

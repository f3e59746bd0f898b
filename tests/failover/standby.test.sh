#!/usr/bin/env bash
# The formation with a site's timing when its standby is lost (kill -9 of
# its server and its keeper): commits wait for it until the monitor drops it
# from the synchronous standbys, at most 10 s, and prints the longest wait.
# Programs opening their sessions meanwhile are never refused as busy: the
# session step waits on no other connection's held-up commit. Needs the
# environment of ./test.
set -euo pipefail
source "$VEKS_SOURCE_DIR/tests/failover/formation_fixture.sh"
# shellcheck disable=SC2119 # a site's timing: no options
start_formation

# One connection commits a row every 50 ms; the longest time between two
# commits is the longest a commit waited.
sql "CREATE TABLE public.commits (n serial PRIMARY KEY, at timestamptz NOT NULL DEFAULT clock_timestamp())"
(while [ ! -e "$work/stop" ]; do
    echo "INSERT INTO public.commits DEFAULT VALUES;"
    sleep 0.05
done) | psql -X -q -v ON_ERROR_STOP=1 >"$work/commits.log" 2>&1 &
committer=$!

# Connections that open a session, as every window of a program does, and
# leave rows of ended connections behind for the next ones to clear.
presenter() {
    local n=$1
    while [ ! -e "$work/stop" ]; do
        if ! "$work/odbc_call" --session "$secret" "DSN=to_VEKS" "SELECT 1" >/dev/null 2>>"$work/refused.$n"; then
            echo "--" >>"$work/refused.$n"
        fi
    done
}
presenters=()
for n in 1 2 3 4 5 6; do
    presenter "$n" &
    presenters+=($!)
done
sleep 3

check "the second node is the standby" 1 "$(primary_node)"
killed_at=$(date +%s.%N)
kill -KILL -- "-$(node_group 2)"
sleep 20
touch "$work/stop"
wait "$committer" "${presenters[@]}" || true

stall=$(sql "SELECT round(max(extract(epoch FROM at - before))::numeric, 2)
             FROM (SELECT at, lag(at) OVER (ORDER BY n) AS before FROM public.commits) c
             WHERE at > to_timestamp($killed_at)")
echo "# standby lost: the longest commit waited $stall s; $(sql "SELECT count(*) FROM public.commits") commits"
check "a lost standby holds up commits for 10 s at most" yes "$(within "$stall" 10)"
check "the committing connection saw no error" "" "$(grep -v '^$' "$work/commits.log" || true)"
cat "$work"/refused.* >"$work/refused"
echo "# session steps that failed: $(grep -c '^--$' "$work/refused" || true)"
grep -v '^--$' "$work/refused" | sort | uniq -c | head -n 5 | sed 's/^/# refused: /' || true
refusals=$(grep -c -i 'lock timeout' "$work/refused" || true)
check "no session step was refused for another connection's lock while commits waited" 0 "$refusals"
tap_finish

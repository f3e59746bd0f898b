#!/usr/bin/env bash
# The retention job (tools/setup/retention.sh) removes the journal's old
# events and leaves the journal's list its plan: after most of the events are
# gone, the whole journal, newest first, still streams from the period index
# instead of being read whole and sorted, as it is after the same removal
# followed by a plain VACUUM ANALYZE. Needs the environment of ./test
# (PGHOST, VEKS_TEMPLATE_DB, VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" retention
control="${db}_control"
trap 'dropdb --if-exists "$control"; scratch_end' EXIT

# 400,000 events between 11 and 98 days ago and 100,000 within the last 9
# days, every fifth of a dispatcher, without the announcements of the live
# lists, which nobody listens to here.
load_fixture users.sql
psql -X -q -v ON_ERROR_STOP=1 -d "$db" <<'SQL'
SET session_replication_role = replica;
INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, OP_NOMER, W_NOMER, STATUS_N, U_ID, MASSA, VOLUME, TEMPER,
                                DENSITY)
SELECT CASE WHEN i <= 400000 THEN localtimestamp - interval '11 days' - i * interval '18 seconds'
            ELSE localtimestamp - (i - 400000) * interval '7 seconds' END,
       CASE WHEN i % 5 = 0 THEN 1 ELSE 3 END, i / 5, '50012343', 'Налив',
       CASE WHEN i % 5 = 0 THEN (SELECT min(U_ID) FROM dbo.USERS) END, i % 69800, i % 74000, 55, 846
FROM generate_series(1, 500000) AS i;
VACUUM ANALYZE dbo.JOURNAL_EVENTS, dbo.USERS;
SQL
createdb -T "$db" "$control"

# The journal's list as the program asks for it: every event, newest first.
journal_plan() {
    psql -X -At -q -v ON_ERROR_STOP=1 -d "$1" -c "EXPLAIN SELECT Event_T, W_NOMER, OP_NOMER, Status_N, UW_Famaly,
        MASSA, VOLUME, TEMPER, DENSITY, Event_Time FROM dbo.V_Journal_Events
        WHERE (dbo.dt19(Event_Time) >= '2000-01-01 00:00:00') AND (dbo.dt19(Event_Time) <= '2099-12-31 23:59:59')
        ORDER BY dbo.dt19(Event_Time) DESC, Event_Time DESC"
}
period_index_pages() {
    psql -X -At -q -d "$1" -c "SELECT pg_relation_size('dbo.journal_events_period_idx') / 8192"
}
pages_before=$(period_index_pages "$db")

# The same removal without the job's care, for comparison.
psql -X -q -v ON_ERROR_STOP=1 -d "$control" \
    -c "DELETE FROM dbo.JOURNAL_EVENTS WHERE EVENT_TIME < localtimestamp - interval '10 days'" \
    -c "VACUUM ANALYZE dbo.JOURNAL_EVENTS"
check "without the job, the journal is read whole and sorted" "t" \
    "$(journal_plan "$control" | grep -qw Sort && echo t || echo f)"

report=$(PGDATABASE='' "$VEKS_SOURCE_DIR/tools/setup/retention.sh" --database "$db" --journal-days 10)
check "the job removes the events older than its period and builds the journal's indexes anew" \
    "dbo.journal_events: 400000 rows removed, 100000 left; vacuumed, indexed anew, analyzed" \
    "$(grep '^dbo.journal_events:' <<<"$report")"
check "and leaves the other tables alone" "dbo.change_history: 0 rows removed" \
    "$(grep -o '^dbo.change_history: 0 rows removed' <<<"$report")"
left=$(sql "SELECT count(*) FROM dbo.JOURNAL_EVENTS")
recent=$(sql "SELECT count(*) FROM dbo.JOURNAL_EVENTS WHERE EVENT_TIME >= localtimestamp - interval '9 days'")
check "the journal's events of the last ten days are all there" "100000 100000" "$left $recent"
plan=$(journal_plan "$db")
streams=$(grep -q 'Index Only Scan Backward using journal_events_period_idx' <<<"$plan" && echo t || echo f)
sorts=$(grep -qw Sort <<<"$plan" && echo t || echo f)
check "after the job the journal streams newest first from its period index, unsorted" "t f" "$streams $sorts"
pages_after=$(period_index_pages "$db")
check "the period index holds about the pages of the events left" "t" \
    "$([ $((pages_after * 5)) -lt "$pages_before" ] && echo t || echo f)"

check "a number of days that is no number is refused" "2" \
    "$(PGDATABASE='' "$VEKS_SOURCE_DIR/tools/setup/retention.sh" --database "$db" --days 'x; DROP' \
        >/dev/null 2>&1; echo $?)"
tap_finish

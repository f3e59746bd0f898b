#!/usr/bin/env bash
# Many connections of one workstation try wrong passwords of one login at the
# same moment: the throttle still lets only five of them check a password.
# Needs the environment of ./test (PGHOST, VEKS_TEMPLATE_DB, VEKS_APP_LOGIN,
# VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" login_burst
load_fixture users.sql

attempts=50
for i in $(seq "$attempts"); do
    psql -X -At -U "$VEKS_APP_LOGIN" -d "$db" \
        -c "SELECT res_code FROM dbo.Proc_USER_REGISTRATION('t_admin', 'wrong-$i')" >"$work/answer-$i" &
done
wait
check "five wrong passwords are checked, the others refused unchecked" "5 $((attempts - 5))" \
    "$(cat "$work"/answer-* | sort | uniq -c | awk '{ printf "%s%s", sep, $1; sep = " " }')"
check "one row records them all" "1 $attempts 5" \
    "$(sql "SELECT count(*) || ' ' || sum(LR_COUNT) || ' ' || sum(LR_CHECKS) FROM dbo.LOGIN_REFUSALS WHERE LR_KEY = 't_admin'")"
tap_finish

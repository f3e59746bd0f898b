#!/usr/bin/env bash
# The demo data loads into a fresh database with the set-up script's own
# loader, and gives every window something to show. Needs the environment of
# ./test (PGHOST, VEKS_TEMPLATE_DB, VEKS_SOURCE_DIR).
set -euo pipefail

veks_root=$VEKS_SOURCE_DIR
# shellcheck source=tools/setup/schema.sh
source "$VEKS_SOURCE_DIR/tools/setup/schema.sh"
# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" demo_data
load_demo "$db" "$work/logins.txt" >/dev/null

check "operations in each of the six load states" "1 2 3 4 5 6" \
    "$(sql "SELECT string_agg(DISTINCT OP_LSTATE::text, ' ') FROM dbo.V_OPERS")"
check "some operations are inactive" "t" "$(sql "SELECT count(*) > 0 FROM dbo.V_OPER_Not_Active")"
check "the operations list opens on active operations ready for loading" "t" \
    "$(sql "SELECT count(*) > 0 FROM dbo.V_OPER_Active WHERE OP_LSTATE = 1")"
check "about fifty tank cars, some of them blocked" "50 5" \
    "$(sql "SELECT count(*) || ' ' || count(*) FILTER (WHERE W_KEY_ACTIVE = 0) FROM dbo.V_WAGONS")"
check "four- and eight-axle types, each with cars" "1 3" \
    "$(sql "SELECT string_agg(DISTINCT W_SIZE::text, ' ') FROM dbo.V_WAGONS")"
check "charges in one tank and in two" "true true" \
    "$(sql "SELECT bool_or(CH_TANK2_ID = 0) || ' ' || bool_or(CH_TANK2_ID <> 0) FROM dbo.V_CHARGES")"
check "products with densities of dark products, 900 to 1000 kg/m3" "t" \
    "$(sql "SELECT bool_and(P_DENSITY BETWEEN 900 AND 1000) FROM dbo.V_PRODUCTS")"
check "no preset mass above its car's permitted load" "0" \
    "$(sql "SELECT count(*) FROM dbo.V_Upd_OPER WHERE OP_MASSA_PRESET > W_LOAD_W")"
check "a few hundred archived operations over the last six months" "true true" \
    "$(sql "SELECT (count(*) >= 300) || ' ' || (min(OP_END_TIME) < localtimestamp - interval '170 days')
            FROM dbo.OPERS_ARCHIV")"
check "the archive window's default period (three to two months ago) has rows" "t" \
    "$(sql "SELECT count(*) > 0 FROM dbo.V_OPERS_A
            WHERE dbo.dt19(OP_END_TIME) BETWEEN to_char(current_date - interval '3 months', 'YYYY-MM-DD') || ' 00:00:00'
                                            AND to_char(current_date - interval '2 months', 'YYYY-MM-DD') || ' 23:59:59'")"
check "a month of journal events, none in the future" "true true" \
    "$(sql "SELECT (min(Event_Time) < localtimestamp - interval '27 days') || ' ' || (max(Event_Time) <= localtimestamp)
            FROM dbo.V_Journal_Events")"
check "the archive maintenance finds nothing to move right after loading" "0" \
    "$(sql "SELECT res_id FROM dbo.archive_closed_operations()")"

# The loader's generated passwords log the demo users in.
while read -r level _ login password; do
    check "demo user $login logs in with level $level" "$level 0" \
        "$(sql "SELECT RES_ACCESS || ' ' || RES_CODE FROM dbo.Proc_USER_REGISTRATION('$login', '$password')")"
done < <(tail -n +2 "$work/logins.txt")

tap_finish

#!/usr/bin/env bash
# What a workstation login may do in a database the schema step made, and in
# the other databases of the cluster the set-up scripts made. Needs the
# environment of ./test (PGHOST, VEKS_APP_LOGIN, VEKS_SOURCE_DIR).
set -euo pipefail

db="workstation_rights_$$"
veks_root=$VEKS_SOURCE_DIR
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"
# shellcheck source=tests/db/fixtures/tap.sh
source "$veks_root/tests/db/fixtures/tap.sh"
createdb "$db"
trap 'dropdb --if-exists "$db"' EXIT
schema_migrate "$db" >/dev/null
vpsql -d "$db" -f "$veks_root/tests/db/fixtures/users.sql" >/dev/null

# The SQLSTATE of what the workstation login is told, or "done".
as_workstation() {
    local answer
    # shellcheck disable=SC2153 # VEKS_APP_LOGIN comes from ./test
    if answer=$(psql -X -At -v ON_ERROR_STOP=1 -v VERBOSITY=sqlstate -U "$VEKS_APP_LOGIN" -d "${2:-$db}" -c "$1" 2>&1); then
        echo "done"
    else
        grep -oE '[0-9A-Z]{5}' <<<"$answer" | tail -n1
    fi
}
check "no temporary table" "42501" "$(as_workstation 'CREATE TEMP TABLE mine (x integer)')"
check "no large object" "42501" "$(as_workstation 'SELECT lo_create(0)')"
check "no large object from bytes" "42501" "$(as_workstation "SELECT lo_from_bytea(0, 'x')")"
check "no crypt of its own" "42501" "$(as_workstation "SELECT public.crypt('x', public.gen_salt('bf'))")"
check "no random bytes of pgcrypto" "42501" "$(as_workstation 'SELECT public.gen_random_bytes(16)')"
check "the login procedure still hashes" "done" \
    "$(as_workstation "SELECT * FROM dbo.Proc_USER_REGISTRATION('t_oper', 't_oper-pw')")"
refused=$(psql -X -U "$VEKS_APP_LOGIN" -d postgres -c 'SELECT 1' 2>&1 || true)
check "no connection to the database postgres" "yes" \
    "$(grep -q 'permission denied for database' <<<"$refused" && echo yes)"

tap_finish

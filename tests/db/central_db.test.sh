#!/usr/bin/env bash
# The central database set up by tools/setup/central-db.sh on the test
# cluster: a first run creates the schema and the first administrator, who
# then logs in through ODBC; a second run changes nothing. Needs the
# environment of ./test.
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh

source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
db="central_$$"
work=$(mktemp -d)
trap 'dropdb --if-exists "$db"; rm -rf "$work"' EXIT
cc -std=c11 -Wall -Wextra -Werror -o "$work/odbc_call" "$VEKS_SOURCE_DIR/tests/db/odbc_call.c" -lodbc -lcrypto
setup=$VEKS_SOURCE_DIR/tools/setup/central-db.sh
sql() { psql -X -At -v ON_ERROR_STOP=1 -d "$db" -c "$1"; }

# The answers a terminal would give: login, password, password again.
first=$(printf 'chief\nпароль с пробелом\nпароль с пробелом\n' |
    "$setup" --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db")
check "the first run creates the administrator" yes "$(grep -q 'The administrator chief was created' <<<"$first" && echo yes || echo no)"
check "it prints the data source of a workstation" "Database    = $db" "$(grep '^Database' <<<"$first")"
check "the schema is there" yes "$([ -n "$(sql "SELECT 1 FROM public.schema_migrations LIMIT 1")" ] && echo yes || echo no)"
check "one administrator, stored as a hash" "chief|3|1|f" \
    "$(sql "SELECT U_LOGIN, U_ACCESS_ID, U_KEY_ACTIVE, U_PSW_HASH LIKE '%пароль%' FROM dbo.USERS")"

# The workstations' login of the test cluster reaches the new database.
answer=$("$work/odbc_call" "DSN=to_VEKS;Database=$db" "{call dbo.Proc_USER_REGISTRATION(?, ?)}" \
    "s:chief" "s:пароль с пробелом")
check "the administrator logs in through ODBC" "3	0" "$(cut -f 3,4 <<<"$answer")"

before=$(sql "SELECT string_agg(version || ':' || checksum, ',' ORDER BY version) FROM public.schema_migrations")
users=$(sql "SELECT string_agg(U_ID || U_LOGIN || U_PSW_HASH, ',' ORDER BY U_ID) FROM dbo.USERS")
second=$("$setup" --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db" </dev/null)
check "a second run asks nothing and says so" yes "$(grep -q 'users were left as they are' <<<"$second" && echo yes || echo no)"
check "a second run applies no schema file" "$before" \
    "$(sql "SELECT string_agg(version || ':' || checksum, ',' ORDER BY version) FROM public.schema_migrations")"
check "a second run leaves the users alone" "$users" \
    "$(sql "SELECT string_agg(U_ID || U_LOGIN || U_PSW_HASH, ',' ORDER BY U_ID) FROM dbo.USERS")"

db2="central2_$$"
trap 'dropdb --if-exists "$db"; dropdb --if-exists "$db2"; rm -rf "$work"' EXIT
status=0
printf 'chief\nодин\nдругой\n' | "$setup" --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db2" \
    >/dev/null 2>"$work/err" || status=$?
check "two different passwords create nobody" "1 0" "$status $(psql -X -At -d "$db2" -c "SELECT count(*) FROM dbo.USERS")"
status=0
long=$(printf 'я%.0s' $(seq 37))
printf 'chief\n%s\n%s\n' "$long" "$long" | "$setup" --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db2" \
    >/dev/null 2>"$work/err" || status=$?
check "nor does a password longer than 72 bytes" "1 0" "$status $(psql -X -At -d "$db2" -c "SELECT count(*) FROM dbo.USERS")"

# The password typed reaches no statement that the server logs, even where
# it logs every statement.
# Only what the server logged from here on is this test's: the log is shared
# by every test and by earlier runs.
server_log=$VEKS_TEST_WORK/pgdata/server.log
log_start=$(($(stat -c %s "$server_log") + 1))
psql -X -q -d "$db2" -c "ALTER DATABASE $db2 SET log_statement = 'all'" \
    -c "INSERT INTO dbo.USERS (U_LOGIN, U_ACCESS_ID, U_KEY_ACTIVE, U_PSW_HASH) VALUES ('chief', 3, 0, '-')"
status=0
printf 'chief\nтайна 1\\2\nтайна 1\\2\n' | "$setup" --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db2" \
    >/dev/null 2>"$work/err" || status=$?
check "the login of a blocked administrator is refused, saying so" "1 yes" \
    "$status $(grep -q 'a user with the login chief exists already' "$work/err" && echo yes || echo no)"
printf 'chief2\nтайна 1\\2\nтайна 1\\2\n' | "$setup" --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db2" \
    >/dev/null
check "the server logged no statement with the password" "no" \
    "$(tail -c "+$log_start" "$server_log" | grep -q 'тайна' && echo yes || echo no)"
answer=$("$work/odbc_call" "DSN=to_VEKS;Database=$db2" "{call dbo.Proc_USER_REGISTRATION(?, ?)}" \
    "s:chief2" 's:тайна 1\2')
check "another login is created with the password as typed, blank and backslash included" "3	0" \
    "$(cut -f 3,4 <<<"$answer")"
# A role that may create databases and roles but is no superuser is told
# so before anything is made; a run whose schema step fails removes the
# database it created.
db3="central3_$$"
creator="creator_$$"
trap 'dropdb --if-exists "$db"; dropdb --if-exists "$db2"; dropdb --if-exists "$db3"
    psql -X -q -d postgres -c "REVOKE CONNECT ON DATABASE postgres FROM $creator" -c "DROP ROLE IF EXISTS $creator"
    rm -rf "$work"' EXIT
psql -X -q -d postgres -c "CREATE ROLE $creator LOGIN CREATEDB CREATEROLE" -c "GRANT CONNECT ON DATABASE postgres TO $creator"
status=0
"$setup" --host "$PGHOST" --port "$PGPORT" --admin "$creator" --database "$db3" </dev/null >/dev/null 2>"$work/err" ||
    status=$?
check "a role that is no superuser is refused, saying what it lacks" "1 yes" \
    "$status $(grep -q "no superuser of the server; nothing was changed" "$work/err" && echo yes || echo no)"
exists() { psql -X -At -d postgres -c "SELECT count(*) FROM pg_database WHERE datname = '$1'"; }
check "and nothing was created" 0 "$(exists "$db3")"
cp -r "$VEKS_SOURCE_DIR/database/postgresql" "$work/broken"
echo "SELECT no_such_function();" >"$work/broken/999_broken.sql"
status=0
veks_schema_dir=$work/broken "$setup" --host "$PGHOST" --port "$PGPORT" --admin "$PGUSER" --database "$db3" \
    </dev/null >/dev/null 2>"$work/err" || status=$?
check "a schema step that fails leaves no database behind" "1 0" "$status $(exists "$db3")"
check "and says so" yes "$(grep -q "the database $db3 it created was removed" "$work/err" && echo yes || echo no)"
tap_finish

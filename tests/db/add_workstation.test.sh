#!/usr/bin/env bash
# tools/setup/add-workstation.sh on a cluster of its own that asks every
# login but its superuser for a SCRAM password: the printed data source and
# ~/.pgpass line connect the new login through ODBC, with the rights of a
# workstation and nothing more. Needs the environment of ./test
# (ODBCSYSINI, VEKS_SOURCE_DIR).
set -euo pipefail

veks_root=$VEKS_SOURCE_DIR
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"
# shellcheck source=tests/db/fixtures/tap.sh
source "$veks_root/tests/db/fixtures/tap.sh"
work=$(mktemp -d /tmp/veks-add-workstation.XXXXXX)
chmod 755 "$work"
trap 'cluster_stop "$work/pgdata" || true; rm -rf "$work"' EXIT

# The server logs every statement, as a careless administrator may have it.
cluster_init "$work/pgdata" "$work/sock" "fsync = off" "log_statement = all"
printf '%s\n' "local all $veks_db_superuser trust" "local all all scram-sha-256" |
    as_server_user tee "$work/pgdata/pg_hba.conf" >/dev/null
cluster_start "$work/pgdata"
use_cluster "$work/sock"
createdb veks
schema_migrate veks >/dev/null

# psql as the script runs it, its command lines recorded as ps shows them.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec %s "$@"\n' "$work/psql-lines" "$(command -v psql)" >"$work/bin/psql"
chmod 755 "$work/bin/psql"
add() { PATH=$work/bin:$PATH PGDATABASE=veks "$veks_root/tools/setup/add-workstation.sh" "$@"; }
add ws_one --dsn to_SITE >"$work/out" 2>&1
check "the new login is a member of veks_user" "t" \
    "$(vpsql -d veks -At -c "SELECT pg_has_role('ws_one', 'veks_user', 'MEMBER')")"
check "the server keeps only a SCRAM verifier" "t" \
    "$(vpsql -d veks -At -c "SELECT rolpassword LIKE 'SCRAM-SHA-256\$4096:%' FROM pg_authid WHERE rolname = 'ws_one'")"
keys=$(vpsql -d veks -At -c "SELECT split_part(rolpassword, '\$', 3) FROM pg_authid WHERE rolname = 'ws_one'")
check "the verifier reaches neither a command line nor the server's log" "0 0" \
    "$(grep -cF "$keys" "$work/psql-lines") $(grep -cF "$keys" "$work/pgdata/server.log")"
check "while the log does hold the script's statements" "yes" \
    "$(grep -q 'CREATE ROLE %I LOGIN' "$work/pgdata/server.log" && echo yes)"
check "the login gets the limits of a workstation and keeps its bound values out of the log" \
    "{lock_timeout=3s,statement_timeout=60s,idle_in_transaction_session_timeout=5s,plan_cache_mode=force_generic_plan,log_parameter_max_length=0,log_parameter_max_length_on_error=0,temp_file_limit=256MB} 32" \
    "$(vpsql -d veks -At -c "SELECT rolconfig::text || ' ' || rolconnlimit FROM pg_roles WHERE rolname = 'ws_one'")"
password=$(grep -E "^$work/sock:5432:veks:ws_one:[0-9a-f]{32}\$" "$work/out" | cut -d: -f5)
check "a generated password of 128 bits, printed once for ~/.pgpass" "32" "${#password}"

# The workstation: the printed data source, its ~/.pgpass, nothing else.
sed -n '/^\[to_SITE\]$/,/^$/p' "$work/out" >"$work/odbc.ini"
grep ":ws_one:" "$work/out" >"$work/pgpass"
chmod 600 "$work/pgpass"
cc -std=c11 -Wall -Wextra -Werror -o "$work/odbc_call" "$veks_root/tests/db/odbc_call.c" -lodbc -lcrypto
workstation() { ODBCINI=$work/odbc.ini PGPASSFILE=$work/pgpass "$work/odbc_call" DSN=to_SITE "$1" 2>&1; }
check "the data source connects as the new login" "ws_one" "$(workstation 'SELECT current_user')"
check "which calls the procedures" "1	Неверное имя пользователя или пароль!" \
    "$(workstation "{call dbo.Proc_USER_REGISTRATION('nobody', 'x')}" | cut -f4,5)"
check "and reads no table" "42501" "$(workstation 'SELECT * FROM dbo.USERS' | grep -o 42501 | head -n1)"
sed -i 's/:[0-9a-f]*$/:0123456789abcdef0123456789abcdef/' "$work/pgpass"
refused=$(workstation 'SELECT 1' || true)
check "another password does not connect" "yes" \
    "$(grep -q 'password authentication failed' <<<"$refused" && echo yes)"

check "a login that exists already is refused" "1" "$(add ws_one >/dev/null 2>&1; echo $?)"
check "a login that is not a plain name is refused" "2" "$(add 'ws; DROP ROLE x' >/dev/null 2>&1; echo $?)"

tap_finish

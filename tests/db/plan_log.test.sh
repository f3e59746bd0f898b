#!/usr/bin/env bash
# The plans that auto_explain writes to the server's log, with
# auto_explain.log_verbose = on (as an administrator turns it on to find slow
# queries), hold none of the values bound to the program's statements: not
# the password of a login, not the session's secret it answers, nor the
# verifier that the database keeps, nor a proof. And what a backup or a plan
# may show of a session, its verifier, presents no session.
# Needs the environment of ./test (PGHOST, VEKS_TEMPLATE_DB, ODBCINI,
# VEKS_TEST_WORK, VEKS_SOURCE_DIR).
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
# shellcheck source=tests/db/fixtures/database.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/database.sh" plan_log
login=t_explained_$$
trap 'scratch_end; psql -X -q -d postgres -c "DROP ROLE IF EXISTS $login" 2>/dev/null || true' EXIT
cc -std=c11 -Wall -Wextra -Werror -o "$work/odbc_call" "$VEKS_SOURCE_DIR/tests/db/odbc_call.c" -lodbc -lcrypto
load_fixture users.sql
sql "CREATE ROLE $login LOGIN IN ROLE veks_user; SELECT dbo.apply_login_limits('$login');
     ALTER ROLE $login SET session_preload_libraries = 'auto_explain';
     ALTER ROLE $login SET auto_explain.log_min_duration = 0;
     ALTER ROLE $login SET auto_explain.log_verbose = on;
     ALTER ROLE $login SET auto_explain.log_nested_statements = on;
     ALTER ROLE $login SET auto_explain.log_analyze = on" >/dev/null
server_log=$VEKS_TEST_WORK/pgdata/server.log
from=$(wc -c <"$server_log")
station="DSN=to_VEKS;Database=$db;UID=$login;UseServerSidePrepare=1"
password=Plan-Secret-4711
sql "UPDATE dbo.USERS SET U_PSW_HASH = public.crypt('$password', public.gen_salt('bf', 4)) WHERE U_LOGIN = 't_oper'"

secret=$("$work/odbc_call" "$station" '{call dbo.Proc_USER_REGISTRATION(?, ?)}' s:t_oper "s:$password" | cut -f6)
check "the login is accepted" 64 "${#secret}"
check "and its session presented" "0" \
    "$("$work/odbc_call" --session "$secret" "$station" '{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}' s:П-1 s:Пломба \
        "i:$(sql "SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_oper'")" | cut -f2)"
verifier=$(sql "SELECT encode(US_HASH, 'hex') FROM dbo.USER_SESSIONS WHERE US_DB_USER = '$login'")
tail -c +"$((from + 1))" "$server_log" >"$work/log"
check "the log holds the plans of the login's statements" yes \
    "$(grep -q "Function Call: dbo.proc_user_registration(\\\$1, \\\$2" "$work/log" && grep -q 'Query Text' "$work/log" && echo yes)"
check "but not the password, the secret nor the verifier" "0 0 0" \
    "$(grep -c "$password" "$work/log") $(grep -c "$secret" "$work/log") $(grep -ci "$verifier" "$work/log")"

# With the verifier that a stolen row, backup or plan shows, the proof the
# database once took (HMAC of the value keyed with what it kept) opens
# nothing, nor does the verifier itself, over the login's own connection.
cat >"$work/keyed" <<'SCRIPT'
#!/bin/sh
exec perl -MDigest::SHA=hmac_sha256_hex -e 'print hmac_sha256_hex(pack("H*", $ARGV[1]), pack("H*", $ARGV[0]))' "$1" "$2"
SCRIPT
chmod 755 "$work/keyed"
check "the verifier presents no session" "1 1" \
    "$(psql -X -At -q -U "$login" -d "$db" <<SQL | tr '\n' ' ' | sed 's/ $//'
SELECT res_nonce AS nonce FROM dbo.Proc_USER_SESSION_NONCE() \\gset
\\set proof \`$work/keyed $verifier :'nonce'\`
SELECT res_code FROM dbo.Proc_USER_SESSION(:'proof');
SELECT 1 FROM dbo.Proc_USER_SESSION_NONCE() \\g /dev/null
SELECT res_code FROM dbo.Proc_USER_SESSION('$verifier');
SQL
)"
tap_finish

#!/usr/bin/env bash
# A central server reached over TCP with TLS: on a throw-away server of its
# own (a free loopback port, a certificate authority made here), the data
# source that add-workstation.sh prints connects with TLS and verifies the
# server, and the README's pg_hba.conf lines refuse the same login without
# TLS. Needs the environment of ./test (ODBCSYSINI, VEKS_SOURCE_DIR).
set -euo pipefail

veks_root=$VEKS_SOURCE_DIR
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"
# shellcheck source=tests/db/fixtures/tap.sh
source "$veks_root/tests/db/fixtures/tap.sh"
work=$(mktemp -d /tmp/veks-tls.XXXXXX)
chmod 755 "$work"
trap 'cluster_stop "$work/pgdata" || true; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ssl() { openssl "$@" 2>/dev/null; }
ssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=veks-test-ca -keyout "$work/ca.key" -out "$work/ca.crt"
ssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout "$work/server.key" -out "$work/server.csr"
printf 'subjectAltName = DNS:localhost, IP:127.0.0.1\n' >"$work/san"
ssl x509 -req -days 1 -in "$work/server.csr" -CA "$work/ca.crt" -CAkey "$work/ca.key" -CAcreateserial \
    -extfile "$work/san" -out "$work/server.crt"
# Another authority, which signed nothing of this server.
ssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=stranger -keyout "$work/other.key" -out "$work/other.crt"

cluster_init "$work/pgdata" "$work/sock" "fsync = off" "listen_addresses = '127.0.0.1'" "port = $port" \
    "ssl = on" "ssl_cert_file = 'server.crt'" "ssl_key_file = 'server.key'"
cp "$work/server.crt" "$work/server.key" "$work/pgdata/"
chmod 600 "$work/pgdata/server.key"
[ "$(id -u)" -ne 0 ] || chown postgres: "$work/pgdata/server.crt" "$work/pgdata/server.key"
# The README's lines: no login without TLS first, then the site's own.
printf '%s\n' "local all $veks_db_superuser trust" \
    "hostnossl all all 0.0.0.0/0 reject" \
    "hostssl veks +veks_user 127.0.0.1/32 scram-sha-256" |
    as_server_user tee "$work/pgdata/pg_hba.conf" >/dev/null
cluster_start "$work/pgdata"
use_cluster "$work/sock"
export PGPORT=$port
createdb veks
schema_migrate veks >/dev/null

PGDATABASE=veks "$veks_root/tools/setup/add-workstation.sh" ws_tls --server localhost --port "$port" \
    --dsn to_SITE >"$work/out" 2>&1
sed -n '/^\[to_SITE\]$/,/^$/p' "$work/out" >"$work/odbc.ini"
grep ":ws_tls:" "$work/out" >"$work/pgpass"
chmod 600 "$work/pgpass"
check "the printed data source asks for a verified TLS connection" "1" \
    "$(grep -c '^SSLmode *= *verify-full$' "$work/odbc.ini")"
cc -std=c11 -Wall -Wextra -Werror -o "$work/odbc_call" "$veks_root/tests/db/odbc_call.c" -lodbc -lcrypto
workstation() {
    local root=$1 dsn=$2
    shift 2
    PGHOST='' PGSSLROOTCERT=$root ODBCINI=$work/odbc.ini PGPASSFILE=$work/pgpass "$work/odbc_call" "$dsn" "$@" 2>&1 || true
}
check "with the server's root certificate it connects, over TLS" "ws_tls	true" \
    "$(workstation "$work/ca.crt" DSN=to_SITE 'SELECT current_user, ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()')"
check "a server whose certificate another authority signed is refused" "yes" \
    "$(workstation "$work/other.crt" DSN=to_SITE 'SELECT 1' | grep -q 'certificate verify failed' && echo yes)"
check "the same login without TLS is refused by pg_hba.conf" "yes" \
    "$(workstation "$work/ca.crt" 'DSN=to_SITE;SSLmode=disable' 'SELECT 1' | grep -q 'no encryption' && echo yes)"
tap_finish

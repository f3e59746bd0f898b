#!/usr/bin/env bash
# Adds the database login of one workstation: a member of veks_user with a
# newly generated password, and prints what the workstation needs, the data
# source for its odbc.ini and the line for its ~/.pgpass. Run it as an
# administrator of the database who may create roles; it connects with
# psql's usual settings (PGHOST, PGPORT, PGUSER, PGDATABASE, ~/.pgpass).
#
#   tools/setup/add-workstation.sh LOGIN [--server HOST] [--port PORT]
#                                  [--database DB] [--dsn NAME]
#
#   LOGIN            the new login: lower-case letters, digits and _, starting with a letter
#   --server HOST    the server as the workstation reaches it (default: PGHOST, else localhost)
#   --port PORT      its port (default: PGPORT, else 5432)
#   --database DB    the program's database (default: PGDATABASE, else veks)
#   --dsn NAME       the name of the data source (default to_VEKS)
#
# The password is printed once and kept nowhere else; the server stores only
# its SCRAM-SHA-256 verifier, computed here so that not even the statement
# that creates the login carries the password.
set -euo pipefail

# Installed, the command is a link to this file beside its libraries.
# shellcheck source=tools/setup/odbc.sh
source "$(dirname "$(readlink -f "$0")")/odbc.sh"

usage_text() {
    cat <<EOF
usage: $(basename "$0") LOGIN [--server HOST] [--port PORT] [--database DB] [--dsn NAME]
Adds the database login of one workstation and prints its data source and ~/.pgpass line.
  LOGIN            the new login: lower-case letters, digits and _, starting with a letter
  --server HOST    the server as the workstation reaches it (default: PGHOST, else localhost)
  --port PORT      its port (default: PGPORT, else 5432)
  --database DB    the program's database (default: PGDATABASE, else veks)
  --dsn NAME       the name of the data source (default to_VEKS)
It connects with psql's usual settings (PGHOST, PGPORT, PGUSER, ~/.pgpass).
EOF
}
usage() {
    usage_text >&2
    exit 2
}
case ${1:-} in
    -h | --help) usage_text; exit 0 ;;
esac
[ $# -ge 1 ] || usage
case $1 in -*) usage ;; esac
login=$1
shift
server=${PGHOST:-localhost}
port=${PGPORT:-5432}
database=${PGDATABASE:-veks}
dsn=to_VEKS
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case $1 in
        --server) server=$2 ;;
        --port) port=$2 ;;
        --database) database=$2 ;;
        --dsn) dsn=$2 ;;
        *) usage ;;
    esac
    shift 2
done
if ! [[ $login =~ ^[a-z][a-z0-9_]{0,62}$ ]]; then
    echo "$0: a login is lower-case letters, digits and _, starting with a letter: $login" >&2
    exit 2
fi

q() { psql -X -q -At -v ON_ERROR_STOP=1 -d "$database" "$@"; }
if ! exists=$(q -v login="$login" <<<"SELECT count(*) FROM pg_roles WHERE rolname = :'login'" 2>&1); then
    echo "$0: cannot ask the database $database with psql's settings (PGHOST, PGUSER, ...):" >&2
    echo "$exists" >&2
    exit 1
fi
if [ "$exists" != 0 ]; then
    echo "$0: the login $login exists already; choose another name." >&2
    exit 1
fi

# 128 random bits as hex, and the SCRAM-SHA-256 verifier of the server's
# own format: SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>.
password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
verifier=$(PASSWORD=$password perl -MDigest::SHA=hmac_sha256,sha256 -MMIME::Base64 -e '
    my ($password, $iterations) = ($ENV{PASSWORD}, 4096);
    open(my $random, "<", "/dev/urandom") or die; read($random, my $salt, 16) == 16 or die;
    my $u = hmac_sha256($salt . pack("N", 1), $password);
    my $salted = $u;
    for (2 .. $iterations) { $u = hmac_sha256($u, $password); $salted ^= $u; }
    my $stored = sha256(hmac_sha256("Client Key", $salted));
    my $server = hmac_sha256("Server Key", $salted);
    printf "SCRAM-SHA-256\$%d:%s\$%s:%s", $iterations,
        map { encode_base64($_, "") } $salt, $stored, $server;')

# The verifier reaches the server in the connection's start-up options: not
# on a command line that ps shows, nor in a statement the server may log.
# The statement that uses it is made inside the server, whose errors are
# told without it. The login gets the limits that the schema step gives
# every workstation login (dbo.apply_login_limits, functions/090_rights.sql).
PGOPTIONS="${PGOPTIONS:-} -c veks.new_login=$login -c veks.new_verifier=$verifier" q <<'SQL'
DO $$
BEGIN
    BEGIN
        EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE veks_user',
                       current_setting('veks.new_login'), current_setting('veks.new_verifier'));
    EXCEPTION WHEN OTHERS THEN
        RAISE EXCEPTION 'The login % could not be created: %', current_setting('veks.new_login'), SQLERRM;
    END;
    PERFORM dbo.apply_login_limits(current_setting('veks.new_login'));
END
$$;
SQL

cat <<TEXT
The workstation login $login was created, a member of veks_user.

The data source, for the workstation's ~/.odbc.ini or /etc/odbc.ini:

$(odbc_data_source "$dsn" "$server" "$port" "$database" "$login")

The password, shown only now: put this line into the file ~/.pgpass of the
workstation's system user, readable by that user alone (chmod 600 ~/.pgpass):

$server:$port:$database:$login:$password
TEXT

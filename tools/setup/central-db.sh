#!/usr/bin/env bash
# Sets up the program's database on a central PostgreSQL server, or brings one
# set up before to the schema of this version; run again, it changes nothing
# but the schema. Run it as a superuser of the server (such as postgres): the
# schema step takes rights from PUBLIC on functions of the server, gives the
# workstation logins limits that only a superuser may set and installs the
# watchdog (pg_cron); it checks that first and changes nothing otherwise.
# The password, if the server asks for one, comes from psql (its prompt or
# ~/.pgpass), never from this script's arguments. A run that fails removes
# the database it created.
#
#   central-db.sh --host HOST [--port PORT] --admin ROLE [--database NAME]
#
# For a formation that fails over (tools/setup/formation.sh) HOST and PORT
# name every node, separated by commas; the script works on the node that
# accepts writes, and the data source it prints names them all.
#
# On a database without an active administrator of the program it asks for
# the first one's login and password (twice; nothing is shown as it is
# typed). It prints what each workstation then needs.
set -euo pipefail

# Installed, the command is a link to this file beside its libraries.
veks_root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
# shellcheck source=tools/setup/odbc.sh
source "$veks_root/tools/setup/odbc.sh"
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"

usage_text() {
    cat <<EOF
usage: $(basename "$0") --host HOST [--port PORT] --admin ROLE [--database NAME]
Sets up the program's database on a central PostgreSQL server, or brings it up to date.
  --host HOST      the server
  --port PORT      its port (default 5432)
  --admin ROLE     a superuser of the server (such as postgres)
  --database NAME  the program's database (default veks)
EOF
}
usage() {
    usage_text >&2
    exit 2
}
case ${1:-} in
    -h | --help) usage_text; exit 0 ;;
esac
host='' port=5432 admin='' database=veks
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case $1 in
        --host) host=$2 ;;
        --port) port=$2 ;;
        --admin) admin=$2 ;;
        --database) database=$2 ;;
        *) usage ;;
    esac
    shift 2
done
if [ -z "$host" ] || [ -z "$admin" ]; then usage; fi
if ! [[ $database =~ ^[a-z][a-z0-9_]{0,62}$ ]]; then
    echo "$0: a database name is lower-case letters, digits and _, starting with a letter: $database" >&2
    exit 2
fi
export PGHOST=$host PGPORT=$port PGUSER=$admin
unset PGDATABASE PGSERVICE PGOPTIONS PGTARGETSESSIONATTRS
if [[ $host == *,* ]]; then
    export PGTARGETSESSIONATTRS=read-write
fi

if ! answer=$(vpsql -d postgres -At -c "SELECT 1" 2>&1); then
    echo "$0: cannot reach the server $host:$port as $admin:" >&2
    echo "$answer" >&2
    exit 1
fi
if [ "$(vpsql -d postgres -At -c "SELECT rolsuper FROM pg_roles WHERE rolname = current_user")" != t ]; then
    cat >&2 <<TEXT
$0: the role $admin is no superuser of the server; nothing was changed.
The schema takes rights from PUBLIC on functions of the server (the large-object
functions), gives the workstation logins limits that only a superuser may set, and
installs the watchdog that ends stalled transactions (pg_cron): run it as a superuser
of the server, such as postgres (--admin postgres).
TEXT
    exit 1
fi
# What this run creates it removes again when it fails: the database and,
# as the schema step is one transaction, nothing else remains.
created=
remove_created() {
    local status=$?
    if [ -n "$created" ]; then
        echo "$0: the set-up failed; the database $database it created was removed." >&2
        vpsql -d postgres -c "DROP DATABASE IF EXISTS $database" || true
    fi
    # a failed step (psql's 3 among them) is a failed set-up
    [ "$status" -eq 0 ] || exit 1
}
trap remove_created EXIT
if [ -z "$(vpsql -d postgres -At -v name="$database" <<<"SELECT 1 FROM pg_database WHERE datname = :'name'")" ]; then
    echo "Creating the database $database"
    vpsql -d postgres -c "CREATE DATABASE $database ENCODING 'UTF8' TEMPLATE template0"
    created=yes
fi
schema_migrate "$database"
# The watchdog is not needed to serve the workstations: without it the
# step says what the server lacks and goes on.
install_watchdog "$database" || true
# The schema is whole: a run that stops from here on (at the first
# administrator) is run again and asks again.
created=

# ask <prompt> <variable> [silent]: one line from the terminal, or from the
# standard input when there is none (for scripts).
ask() {
    local reply
    if [ -t 0 ]; then
        if [ "${3:-}" = silent ]; then
            read -r -s -p "$1" reply
            echo
        else
            read -r -p "$1" reply
        fi
    else
        IFS= read -r reply || reply=
    fi
    printf -v "$2" '%s' "$reply"
}

administrators=$(vpsql -d "$database" -At -c \
    "SELECT count(*) FROM dbo.USERS WHERE U_ACCESS_ID >= 3 AND U_KEY_ACTIVE = 1")
if [ "$administrators" = 0 ]; then
    echo "The database has no administrator of the program yet."
    ask "Login of the first administrator [admin]: " login
    login=${login:-admin}
    ask "Password: " password silent
    ask "The password again: " again silent
    # shellcheck disable=SC2154 # password and again are set by ask
    if [ -z "$password" ] || [ "$password" != "$again" ]; then
        echo "$0: the two passwords are empty or differ; nothing was created. Run the script again." >&2
        exit 1
    fi
    # bcrypt reads 72 bytes: a longer password would open the account with
    # any text of the same beginning.
    if [ "$(printf '%s' "$password" | wc -c)" -gt 72 ]; then
        echo "$0: the password is longer than 72 bytes (72 Latin or 36 Russian letters); nothing was created." >&2
        exit 1
    fi
    # The login and the password reach psql through its environment, never
    # through a command line that other users could read. The login is
    # checked first, so that the insert does not fail: the server logs the
    # text of a failing statement.
    refusal=$(VEKS_NEW_LOGIN=$login vpsql -d "$database" -At <<'SQL'
\getenv new_login VEKS_NEW_LOGIN
SELECT CASE WHEN btrim(:'new_login') = '' THEN 'the login is empty'
            WHEN char_length(:'new_login') > 50 THEN 'the login is longer than 50 characters'
            WHEN EXISTS (SELECT 1 FROM dbo.USERS u WHERE u.U_LOGIN = :'new_login')
                THEN 'a user with the login ' || :'new_login' || ' exists already (blocked or of a lower level)'
       END;
SQL
)
    if [ -n "$refusal" ]; then
        echo "$0: $refusal; nothing was created. Run the script again." >&2
        exit 1
    fi
    # The password is a setting of the connection, given when it starts, so
    # that no statement that the server might log holds it. Blanks and
    # backslashes in it are escaped for the server's splitting of options.
    password_option=$(printf '%s' "$password" | sed 's/[\\[:space:]]/\\&/g')
    VEKS_NEW_LOGIN=$login PGOPTIONS="-c client_min_messages=warning -c veks.new_password=$password_option" \
        psql -X -q -v ON_ERROR_STOP=1 -d "$database" --single-transaction <<'SQL'
\getenv new_login VEKS_NEW_LOGIN
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_KEY_ACTIVE, U_PSW_HASH)
VALUES (:'new_login', '', 'Администратор', 3, 1, dbo.password_hash(current_setting('veks.new_password')));
SQL
    unset password again password_option
    echo "The administrator $login was created."
else
    echo "The database $database is up to date; its users were left as they are."
fi

cat <<TEXT

Each workstation needs a database login of its own, a member of veks_user:
  veks-add-workstation LOGIN --server $host --port $port --database $database
(run as $admin, with PGHOST=$host PGPORT=$port PGUSER=$admin). It prints the password once.
The workstation's odbc.ini (or /etc/odbc.ini) then holds the data source the program names
on line 3 of its settings file:

$(odbc_data_source to_VEKS "$host" "$port" "$database" LOGIN)
TEXT

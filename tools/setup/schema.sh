# shellcheck shell=bash
# Applies the schema files, creates the workstation login and loads the demo
# data. Sourced by ./run and ./test; expects use_cluster to have been called.

veks_app_login=veks_app

vpsql() {
    PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 "$@"
}

# Where the schema step finds its files; tests may point them elsewhere.
: "${veks_schema_dir:=$veks_root/database/postgresql}"
: "${veks_demo_dir:=$veks_root/database/demo}"

# schema_file_version <version | serves>: the schema version of the schema
# files (schema-version beside them), or the oldest one they serve.
schema_file_version() {
    local value
    value=$(sed -n "s/^$1 \([0-9][0-9]*\)\$/\1/p" "$veks_schema_dir/schema-version")
    if [ -z "$value" ]; then
        echo "$veks_schema_dir/schema-version names no $1." >&2
        return 1
    fi
    echo "$value"
}

# schema_migrate <database>: brings the database to the schema of this
# checkout in one transaction, so that a failure leaves it as it was:
#  - the views and functions of dbo are dropped (tools/setup/schema_drop.sql);
#  - every numbered file not applied yet is applied (tables, data moves,
#    drops) and recorded with its checksum;
#  - the files of functions/ create the views, functions and their rights anew;
#  - the schema version is recorded (dbo.record_schema_version), which ends
#    the sessions of the programs it no longer serves.
# It stops before changing anything when an applied numbered file was edited
# since, or when the database holds a file that this checkout lacks or has a
# newer schema version.
schema_migrate() {
    local db=$1 file version sum recorded schema_version schema_serves db_version
    schema_version=$(schema_file_version version) || return 1
    schema_serves=$(schema_file_version serves) || return 1
    vpsql -d "$db" --single-transaction <<'SQL'
CREATE TABLE IF NOT EXISTS public.schema_migrations (
    version text PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now());
-- NULL only for files applied before checksums were kept; the step records
-- their checksum the next time it runs.
ALTER TABLE public.schema_migrations ADD COLUMN IF NOT EXISTS checksum text;
CREATE TABLE IF NOT EXISTS public.demo_files_loaded (
    file text PRIMARY KEY, loaded_at timestamptz NOT NULL DEFAULT now());
-- The demo data was once recorded as a whole, when it had these two files.
INSERT INTO public.demo_files_loaded (file)
SELECT f FROM unnest(ARRAY['001_users', '002_rack']) AS f
WHERE EXISTS (SELECT 1 FROM public.schema_migrations WHERE version = 'demo')
ON CONFLICT DO NOTHING;
DELETE FROM public.schema_migrations WHERE version = 'demo';
SQL
    local -A applied=()
    while IFS='|' read -r version sum; do
        [ -n "$version" ] && applied[$version]=$sum
    done < <(vpsql -d "$db" -At -c "SELECT version, coalesce(checksum, '') FROM public.schema_migrations")

    for version in "${!applied[@]}"; do
        file=$veks_schema_dir/$version.sql
        if [ ! -f "$file" ]; then
            echo "The database $db holds the schema file $version.sql, which this checkout does not have:" >&2
            echo "it was set up by a newer version of the program. Use that version with it." >&2
            return 1
        fi
        recorded=${applied[$version]}
        if [ -n "$recorded" ] && [ "$recorded" != "$(sha256sum "$file" | cut -d ' ' -f 1)" ]; then
            echo "The schema file $file was changed after it was applied to the database $db." >&2
            echo "An applied file must stay as it was: restore it (for example with git checkout)" >&2
            echo "and put the change into a new numbered file." >&2
            return 1
        fi
    done

    db_version=
    if [ "$(vpsql -d "$db" -At -c "SELECT to_regclass('dbo.schema_version') IS NOT NULL")" = t ]; then
        db_version=$(vpsql -d "$db" -At -c "SELECT max(sv_version) FROM dbo.schema_version")
    fi
    if [ -n "$db_version" ] && [ "$db_version" -gt "$schema_version" ]; then
        echo "The database $db has the schema version $db_version, newer than $schema_version of these schema" >&2
        echo "files: it was brought there by a newer version of the program. Use that version with it." >&2
        return 1
    fi

    local script="\\i '$veks_root/tools/setup/schema_drop.sql'"$'\n'
    for file in "$veks_schema_dir"/[0-9]*.sql; do
        version=$(basename "$file" .sql)
        sum=$(sha256sum "$file" | cut -d ' ' -f 1)
        if [ -z "${applied[$version]+set}" ]; then
            echo "Applying $version"
            script+="\\i '$file'"$'\n'
            script+="INSERT INTO public.schema_migrations (version, checksum) VALUES ('$version', '$sum');"$'\n'
        elif [ -z "${applied[$version]}" ]; then
            script+="UPDATE public.schema_migrations SET checksum = '$sum' WHERE version = '$version';"$'\n'
        fi
    done
    for file in "$veks_schema_dir"/functions/[0-9]*.sql; do
        script+="\\i '$file'"$'\n'
    done
    script+="DO \$\$ BEGIN PERFORM dbo.record_schema_version($schema_version, $schema_serves); END \$\$;"$'\n'
    printf '%s' "$script" | vpsql -d "$db" --single-transaction
}

# create_app_login [database]: the login role of the workstations, allowed
# only what veks_user is allowed, with the limits of every workstation login
# (dbo.apply_login_limits in functions/090_rights.sql) from the program's
# database (default: PGDATABASE, else veks). In a cluster of our own the
# databases postgres and template1 take no login but the superuser's.
create_app_login() {
    local db=${1:-${PGDATABASE:-veks}}
    vpsql -d "$db" -c "DO \$\$ BEGIN
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$veks_app_login') THEN
            CREATE ROLE $veks_app_login LOGIN IN ROLE veks_user;
        END IF; END \$\$" \
        -c "SELECT dbo.apply_login_limits('$veks_app_login')" \
        -c "REVOKE CONNECT ON DATABASE postgres, template1 FROM PUBLIC" >/dev/null
}

# What the server needs for the watchdog (install_watchdog below):
# pg_cron runs it inside the server, in a background worker, so it needs no
# login or connection of its own; its runs are not logged.
veks_watchdog_conf=(
    "shared_preload_libraries = 'pg_cron'"
    "cron.database_name = 'postgres'"
    "cron.use_background_workers = on"
    "cron.log_run = off"
    "cron.log_statement = off"
)

# install_watchdog <database>: has pg_cron start the watchdog that ends the
# workstations' and the rack's stalled transactions
# (dbo.end_stalled_transactions in functions/090_rights.sql, run in that
# database) every minute; each run lasts a minute, so a stalled transaction
# is ended within a second or two of its limit. Beside it the relay of the
# live lists' announcements (dbo.relay_announcements in
# functions/023_live_rack.sql), which lets saves commit without waiting for
# each other. Run it as a superuser, on a
# server whose postgresql.conf has the lines of veks_watchdog_conf
# (tools/setup/cluster.sh); on a server without them it says what is missing
# and fails. Run again, it changes nothing.
install_watchdog() {
    local db=$1 cron_db
    if [ "$(vpsql -d "$db" -At -c "SELECT current_setting('shared_preload_libraries') ~ '(^|[ ,])pg_cron($|[ ,])'")" != t ]; then
        cat >&2 <<TEXT
The server does not load pg_cron, which runs the watchdog that ends stalled transactions of
the workstations and the rack. On the database server, as root: apt-get install postgresql-15-cron;
add to its postgresql.conf (shared_preload_libraries: add pg_cron to what is there):
$(printf '    %s\n' "${veks_watchdog_conf[@]}")
restart the server and run this step again.
TEXT
        return 1
    fi
    cron_db=$(vpsql -d "$db" -At -c "SHOW cron.database_name")
    vpsql -d "$cron_db" -v db="$db" >/dev/null <<'SQL'
CREATE EXTENSION IF NOT EXISTS pg_cron;
SELECT cron.schedule_in_database('veks-watchdog', '* * * * *', 'CALL dbo.end_stalled_transactions()', :'db');
SELECT cron.schedule_in_database('veks-announcements', '* * * * *', 'CALL dbo.relay_announcements()', :'db');
SQL
}

# make_test_template <name>: the schema in a database that the tests copy;
# it takes no connections itself.
make_test_template() {
    createdb "$1"
    schema_migrate "$1" >/dev/null
    create_app_login "$1"
    vpsql -d "$1" -c "CREATE EXTENSION pgtap"
    vpsql -d postgres -c "ALTER DATABASE $1 WITH IS_TEMPLATE true ALLOW_CONNECTIONS false"
}

# 96 random bits as hex; reading a fixed amount leaves no pipe to break.
random_password() {
    od -An -N12 -tx1 /dev/urandom | tr -d ' \n'
}

# load_demo <database> <logins file>: every demo file not loaded yet, each in
# one transaction with its record, so that a demo file added later reaches an
# existing database too. When it loads the demo users (001_users.sql) they
# get new random passwords, kept only in the logins file (mode 600), and
# veks_demo_users_loaded is set to yes.
load_demo() {
    local db=$1 logins=$2 file name
    local pw_admin pw_operator pw_guest
    veks_demo_users_loaded=no
    pw_admin=$(random_password)
    pw_operator=$(random_password)
    pw_guest=$(random_password)
    for file in "$veks_demo_dir"/[0-9]*.sql; do
        name=$(basename "$file" .sql)
        if [ -n "$(vpsql -d "$db" -At -c "SELECT 1 FROM public.demo_files_loaded WHERE file = '$name'")" ]; then
            continue
        fi
        echo "Loading demo data $name"
        {
            echo "\\set pw_admin '$pw_admin'"
            echo "\\set pw_operator '$pw_operator'"
            echo "\\set pw_guest '$pw_guest'"
            echo "\\i '$file'"
            echo "INSERT INTO public.demo_files_loaded (file) VALUES ('$name');"
        } | vpsql -d "$db" --single-transaction
        if [ "$name" = 001_users ]; then
            veks_demo_users_loaded=yes
        fi
    done
    if [ "$veks_demo_users_loaded" = no ]; then
        return 0
    fi
    (
        umask 077
        {
            echo "Demo logins of the local database (level: login password)"
            echo "3 Администратор: admin $pw_admin"
            echo "2 Оператор:      operator $pw_operator"
            echo "1 Гость:         guest $pw_guest"
        } >"$logins"
    )
    chmod 600 "$logins"
}

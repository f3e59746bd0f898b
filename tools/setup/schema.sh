# Applies the schema files, creates the workstation login and loads the demo
# data. Sourced by ./run and ./test; expects use_cluster to have been called.

veks_app_login=veks_app

vpsql() {
    PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 "$@"
}

# schema_migrate <database>: applies every schema file not applied yet, each in
# one transaction together with its record, so a failed file leaves no trace.
schema_migrate() {
    local db=$1 file version
    vpsql -d "$db" -c "CREATE TABLE IF NOT EXISTS public.schema_migrations (
        version text PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())"
    for file in "$veks_root"/database/postgresql/[0-9]*.sql; do
        version=$(basename "$file" .sql)
        if [ -n "$(vpsql -d "$db" -At -c "SELECT 1 FROM public.schema_migrations WHERE version = '$version'")" ]; then
            continue
        fi
        echo "Applying $version"
        vpsql -d "$db" --single-transaction -f "$file" \
            -c "INSERT INTO public.schema_migrations (version) VALUES ('$version')"
    done
}

# create_app_login: the login role of the workstations, allowed only what
# veks_user is allowed.
create_app_login() {
    vpsql -d postgres -c "DO \$\$ BEGIN
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$veks_app_login') THEN
            CREATE ROLE $veks_app_login LOGIN IN ROLE veks_user;
        END IF; END \$\$"
}

# 96 random bits as hex; reading a fixed amount leaves no pipe to break.
random_password() {
    od -An -N12 -tx1 /dev/urandom | tr -d ' \n'
}

demo_loaded() {
    [ -n "$(vpsql -d "$1" -At -c "SELECT 1 FROM public.schema_migrations WHERE version = 'demo'")" ]
}

# load_demo <database> <logins file>: the demo rack, with new random passwords
# for the demo users, kept only in the logins file (mode 600). Recorded as the
# version 'demo' in the same transaction, so a failed load is tried again.
load_demo() {
    local db=$1 logins=$2 file
    local pw_admin pw_operator pw_guest
    pw_admin=$(random_password)
    pw_operator=$(random_password)
    pw_guest=$(random_password)
    {
        echo "\\set pw_admin '$pw_admin'"
        echo "\\set pw_operator '$pw_operator'"
        echo "\\set pw_guest '$pw_guest'"
        for file in "$veks_root"/database/demo/[0-9]*.sql; do
            echo "\\i '$file'"
        done
        echo "INSERT INTO public.schema_migrations (version) VALUES ('demo');"
    } | vpsql -d "$db" --single-transaction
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

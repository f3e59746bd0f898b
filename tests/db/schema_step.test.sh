#!/usr/bin/env bash
# The schema step of the set-up scripts on a copy of the schema files: what it
# records, what it re-creates on every run, and where it stops. Needs the
# environment of ./test (PGHOST, VEKS_SOURCE_DIR).
set -euo pipefail

db="schema_step_$$"
work=$(mktemp -d)
trap 'dropdb --if-exists "$db"; rm -rf "$work"' EXIT
cp -r "$VEKS_SOURCE_DIR/database/postgresql" "$work/schema"
cp -r "$VEKS_SOURCE_DIR/database/demo" "$work/demo"
veks_root=$VEKS_SOURCE_DIR
veks_schema_dir=$work/schema
veks_demo_dir=$work/demo
# shellcheck source=tools/setup/schema.sh
source "$VEKS_SOURCE_DIR/tools/setup/schema.sh"
# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
sql() { psql -X -At -v ON_ERROR_STOP=1 -d "$db" -c "$1"; }
# How many views and functions of dbo there are, and their whole text.
dbo_objects() {
    sql "SELECT count(*) FROM pg_class WHERE relnamespace = 'dbo'::regnamespace AND relkind = 'v'"
    sql "SELECT count(*) || ' ' || md5(string_agg(pg_get_functiondef(oid) || coalesce(proacl::text, ''), '' ORDER BY oid::regprocedure::text))
         FROM pg_proc WHERE pronamespace = 'dbo'::regnamespace"
}
migrate() { schema_migrate "$db" 2>"$work/stderr"; }

createdb "$db"
migrate >/dev/null
check "every numbered file is recorded with its checksum" \
    "$(cd "$work/schema" && sha256sum [0-9]*.sql | sed 's/\.sql$//' | awk '{ print $2 " " $1 }')" \
    "$(sql "SELECT version || ' ' || checksum FROM public.schema_migrations ORDER BY version")"
before=$(dbo_objects)
brought=$(sql "SELECT SV_VERSION || ' ' || SV_BROUGHT_AT FROM dbo.SCHEMA_VERSION")
check "a second run applies no numbered file" "" "$(migrate)"
check "and makes the views and functions anew exactly as they were" "$before" "$(dbo_objects)"
check "and leaves the schema version as it was, ending no session" "$brought" \
    "$(sql "SELECT SV_VERSION || ' ' || SV_BROUGHT_AT FROM dbo.SCHEMA_VERSION")"

# A database brought to a newer schema version by a newer program: the step
# stops before it changes anything.
sql "UPDATE dbo.SCHEMA_VERSION SET SV_VERSION = SV_VERSION + 100" >/dev/null
check "a database of a newer schema version stops the step" "stopped" "$(migrate >/dev/null && echo applied || echo stopped)"
check "saying so" yes "$(grep -q "newer than $(sed -n 's/^version //p' "$work/schema/schema-version") of these schema" \
    "$work/stderr" && echo yes)"
check "and leaves the database as it was" "$before" "$(dbo_objects)"
sql "UPDATE dbo.SCHEMA_VERSION SET SV_VERSION = SV_VERSION - 100" >/dev/null

# A parameter renamed since the database was set up, which CREATE OR REPLACE
# FUNCTION would refuse, reaches it at the next run.
cp -r "$work/schema" "$work/renamed"
sed -i '/Proc_Ins_SEALTYPE(/,/^\$\$;/ { s/(st_code varchar/(sealtype_code varchar/; s/ALIAS FOR st_code;/ALIAS FOR sealtype_code;/ }' \
    "$work/renamed/functions/002_wagons.sql"
veks_schema_dir=$work/renamed migrate >/dev/null
check "an older parameter name is in the database" "sealtype_code" \
    "$(sql "SELECT proargnames[1] FROM pg_proc WHERE proname = 'proc_ins_sealtype'")"
migrate >/dev/null
check "and the renamed one after the next run" "st_code" \
    "$(sql "SELECT proargnames[1] FROM pg_proc WHERE proname = 'proc_ins_sealtype'")"

# A function file is the one current text: a change, an addition and a
# removal reach the database at the next run.
sed -i 's/Тип ЗПУ не найден!/Тип ЗПУ не найден.../' "$work/schema/functions/002_wagons.sql"
rm "$work/schema/functions/009_rack_views.sql"
migrate >/dev/null
check "a changed function has its new text" "1" \
    "$(sql "SELECT count(*) FROM pg_proc WHERE proname = 'proc_del_sealtype' AND prosrc LIKE '%не найден...%'")"
check "a view whose file is gone is gone" "" "$(sql "SELECT to_regclass('dbo.v_rack_queue')")"
check "a function that an index needs stays" "dbo.dt19(timestamp without time zone)" \
    "$(sql "SELECT 'dbo.dt19(timestamp)'::regprocedure")"

# An edited numbered file stops the step before it changes anything.
cp "$work/schema/003_charges.sql" "$work/003_charges.sql"
echo "-- edited" >>"$work/schema/003_charges.sql"
sed -i 's/Тип ЗПУ не найден\.\.\./Тип ЗПУ не найден!/' "$work/schema/functions/002_wagons.sql"
check "an edited applied file stops the step" "stopped" "$(migrate >/dev/null && echo applied || echo stopped)"
check "with a message naming the file" "yes" \
    "$(grep -q "003_charges.sql was changed after it was applied" "$work/stderr" && echo yes)"
check "and the database is left as it was" "1" \
    "$(sql "SELECT count(*) FROM pg_proc WHERE proname = 'proc_del_sealtype' AND prosrc LIKE '%не найден...%'")"
cp "$work/003_charges.sql" "$work/schema/003_charges.sql"

# A new numbered file that fails leaves everything as it was.
echo "CREATE TABLE dbo.LATER (L_ID integer); SELECT 1 / 0;" >"$work/schema/900_broken.sql"
check "a failing new file fails the step" "stopped" "$(migrate >/dev/null && echo applied || echo stopped)"
check "and leaves neither its table nor a missing function" "none 1" \
    "$(sql "SELECT coalesce(to_regclass('dbo.later')::text, 'none') || ' ' || count(*)
            FROM pg_proc WHERE proname = 'proc_del_sealtype'")"
rm "$work/schema/900_broken.sql"

# A database of an older set-up: no checksums, the demo recorded as a whole.
sql "ALTER TABLE public.schema_migrations DROP COLUMN checksum; DROP TABLE public.demo_files_loaded;
     INSERT INTO public.schema_migrations (version) VALUES ('demo')" >/dev/null
migrate >/dev/null
check "files applied before checksums were kept get theirs at the next run" "0" \
    "$(sql "SELECT count(*) FROM public.schema_migrations WHERE checksum IS NULL OR version = 'demo'")"
check "the demo recorded as a whole counts as its two files of that time" "001_users 002_rack" \
    "$(sql "SELECT string_agg(file, ' ' ORDER BY file) FROM public.demo_files_loaded")"

# A demo file added later reaches the existing database; the users stay.
echo "INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES ('Н-1', 'Новая пломба');" >"$work/demo/900_later.sql"
echo "the old logins" >"$work/logins.txt"
load_demo "$db" "$work/logins.txt" >/dev/null
check "a demo file added later is loaded once" \
    "1 $(cd "$work/demo" && printf '%s\n' [0-9]*.sql | sed 's/\.sql$//' | paste -sd ' ')" \
    "$(sql "SELECT (SELECT count(*) FROM dbo.SEALTYPE WHERE ST_CODE = 'Н-1') || ' '
                   || string_agg(file, ' ' ORDER BY file) FROM public.demo_files_loaded")"
check "without new users or passwords" "no the old logins" "$veks_demo_users_loaded $(cat "$work/logins.txt")"

# Logins that differ only in letter case or blanks, stored before logins
# were unique that way, stop the step with their names.
cp -r "$work/schema" "$work/older"
rm "$work/older"/020_*.sql
createdb "${db}_pairs"
trap 'dropdb --if-exists "$db"; dropdb --if-exists "${db}_pairs"; rm -rf "$work"' EXIT
veks_schema_dir=$work/older schema_migrate "${db}_pairs" >/dev/null
psql -X -q -d "${db}_pairs" -c "INSERT INTO dbo.USERS (U_LOGIN, U_PSW_HASH) VALUES ('Admin', 'x'), ('admin ', 'x'), ('oper', 'x')"
check "logins that differ only in case or blanks stop the step" "stopped" \
    "$(schema_migrate "${db}_pairs" >/dev/null 2>"$work/stderr" && echo applied || echo stopped)"
check "with a message naming them" "yes" \
    "$(grep -q "differ only in letter case or in blanks around them: «Admin», «admin »" "$work/stderr" && echo yes)"

# A database set up before seal numbers were one however they are typed,
# holding seals of a current and an archived operation: after the step the
# procedures answer calls by their parameters' names, and the seal indexes
# find the earlier seals by the new key.
cp -r "$work/schema" "$work/before_keys"
rm "$work/before_keys"/025_*.sql
createdb "${db}_seals"
trap 'dropdb --if-exists "$db"; dropdb --if-exists "${db}_pairs"; dropdb --if-exists "${db}_seals"; rm -rf "$work"' EXIT
veks_schema_dir=$work/before_keys schema_migrate "${db}_seals" >/dev/null
fixtures=$VEKS_SOURCE_DIR/tests/db/fixtures
cat >"$work/seals.sql" <<SQL
\i $fixtures/users.sql
\i $fixtures/catalog.sql
SELECT pg_temp.login_as('t_oper');
SELECT res_code FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 60000, 0, 50, 845.3,
                                            'ВК 12-345', 'аб 37305', 1, :oper);
INSERT INTO dbo.OPERS_ARCHIV (OP_ID, OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID,
                              OP_TRACK_NOMER, OP_RASCH_NOMER, OP_MASSA_PRESET, OP_TEMPER_SET,
                              OP_DENSITY_SET, OP_SEAL_NOMER, OP_SEAL_NOMER2, OP_IS_ACTIVE, OP_LSTATE,
                              OP_DISPO_DATE, OP_DISPO_USER_ID, OP_END_TIME)
VALUES (9001, 9001, :wagon, :charge, :order, :st, 1, 1, 50000, 50, 845.3, 'Т-5', '', 0, 3,
        TIMESTAMP '2024-03-04 10:00', :oper, TIMESTAMP '2024-03-05 11:00');
SQL
psql -X -q -At -v ON_ERROR_STOP=1 -d "${db}_seals" -f "$work/seals.sql" >/dev/null
schema_migrate "${db}_seals" >/dev/null
seals_sql() { psql -X -q -At -v ON_ERROR_STOP=1 -d "${db}_seals" -c "SET enable_seqscan = off" -c "$1"; }
cat >"$work/named.sql" <<SQL
\i $fixtures/present.sql
SELECT res_code FROM pg_temp.present_session((SELECT res_session
    FROM dbo.Proc_USER_REGISTRATION(u_login => 't_admin', u_psw => 't_admin-pw')));
SELECT res_code || ' ' || res_msg FROM dbo.Proc_Ins_SEALTYPE(st_code => 'Н-9', st_name => 'Новая',
    u_id => (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin'));
SQL
check "the upgraded database answers procedures called by their parameters' names" "0 0 " \
    "$(psql -X -q -At -v ON_ERROR_STOP=1 -d "${db}_seals" -f "$work/named.sql" | paste -sd ' ')"
# (the second seal's index holds only the operations that have one)
for seal in "bk12345:OP_SEAL_NOMER:dbo.OPERS" "АБ-37305:OP_SEAL_NOMER2:dbo.OPERS" "t 5:OP_SEAL_NOMER:dbo.OPERS_ARCHIV"; do
    IFS=: read -r typed column table <<<"$seal"
    condition="dbo.seal_key($column) = dbo.seal_key('$typed') AND $column <> ''"
    check "an earlier seal is found as $typed in $table by the rebuilt index" "1 yes" \
        "$(seals_sql "SELECT count(*) FROM $table WHERE $condition") $(seals_sql "EXPLAIN SELECT 1 FROM $table WHERE $condition" |
            grep -q '_seal2\?_idx' && echo yes)"
done

# A database set up by a newer checkout.
sql "INSERT INTO public.schema_migrations (version, checksum) VALUES ('999_newer', 'x')" >/dev/null
check "a database with a file this checkout lacks stops the step" "stopped" "$(migrate >/dev/null && echo applied || echo stopped)"
check "with a message saying so" "yes" \
    "$(grep -q "holds the schema file 999_newer.sql, which this checkout does not have" "$work/stderr" && echo yes)"

tap_finish

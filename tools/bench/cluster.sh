# shellcheck shell=bash
# The throw-away cluster of a benchmark, with the set-up libraries it and the
# benchmarks use. Sourced by the benchmarks once they have set $veks_root.

# shellcheck source=tools/setup/packages.sh
source "${veks_root:?}/tools/setup/packages.sh"
# shellcheck source=tools/setup/build.sh
source "$veks_root/tools/setup/build.sh"
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"
# shellcheck source=tools/setup/odbc.sh
source "$veks_root/tools/setup/odbc.sh"
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"
# shellcheck source=tools/setup/usage.sh
source "$veks_root/tools/setup/usage.sh"

# bench_arguments <name> <default> [argument...]: checks the one optional
# argument of a benchmark, a count from 1 up, before anything is filled:
# --help prints the usage, anything else is refused (usage_error).
bench_arguments() {
    local name=$1 default=$2
    shift 2
    answer_help "[$name, default $default]" "$@"
    if [ $# -gt 1 ] || ! [[ ${1:-$default} =~ ^[1-9][0-9]{0,8}$ ]]; then
        usage_error "[$name, default $default]"
    fi
}

# bench_cluster [postgresql.conf lines...]: a new folder $work, removed on
# exit, with a cluster in it, the database veks at the schema of the
# checkout, the workstations' login and the data source to_VEKS, which
# ODBCINI and ODBCSYSINI name.
bench_cluster() {
    work=$(mktemp -d /tmp/veks-bench.XXXXXX)
    chmod 755 "$work"
    trap 'cluster_stop "$work/pgdata" || true; rm -rf "$work"' EXIT
    cluster_init "$work/pgdata" "$work/sock" "$@"
    cluster_start "$work/pgdata"
    use_cluster "$work/sock"
    createdb veks
    schema_migrate veks >/dev/null
    create_app_login
    # shellcheck disable=SC2154 # set by create_app_login (odbc.sh)
    write_odbc_config "$work" "$work/sock" veks "$veks_app_login"
    export ODBCINI=$work/odbc.ini ODBCSYSINI=$work
    # Qt wants a private runtime folder; root has none by default.
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime
}

# bench_catalog: what the operations of every benchmark refer to: the
# dispatcher bench (password bench-pw), the seal type ЗПУ-1, one four-axle
# car type with 100 cars of it, and the product М100.
bench_catalog() {
    vpsql -d veks <<'SQL'
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_KEY_ACTIVE, U_PSW_HASH)
VALUES ('bench', 'Диспетчер', 'Тест', 2, 1, public.crypt('bench-pw', public.gen_salt('bf', 4)));
INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES ('ЗПУ-1', 'Замок-пломба «Клещ-60»');
INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_VOLUME, WT_LOADVOL, WT_SIZE)
VALUES ('15-1443', 'Цистерна 4-осная', 23700, 93500, 69800, 73.1, 72.6, 1);
INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, W_LOAD_VOL, W_SIZE)
SELECT g.n || dbo.wagon_check_digit(g.n), t.WT_ID, 23700, 93500, 69800, 73.1, 72.6, 1
FROM (SELECT (7000000 + i)::text AS n FROM generate_series(1, 100) AS i) AS g
JOIN dbo.WAGONTYPE t ON t.WT_CODE = '15-1443';
INSERT INTO dbo.PRODUCTS (P_NOMER, P_CODE, P_NAME, P_DENSITY, P_PIPE_NOMER, P_SORT_NOMER)
VALUES (1, 'М100', 'Мазут топочный М-100', 965, 1, 1);
SQL
}

# bench_charges: once the product М100 is there (bench_catalog), the tanks 5 and 7 with a charge of it
# in each (2401, 2402) and two loading orders (1045, 1046).
bench_charges() {
    vpsql -d veks <<'SQL'
INSERT INTO dbo.TANKS (T_NOMER, T_CODE, T_NAME) VALUES (5, 'Р-5', 'Резервуар 5'), (7, 'Р-7', 'Резервуар 7');
INSERT INTO dbo.CHARGES (CH_NOMER, CH_NAME, CH_PRODUCT_ID, CH_DENSITY15, CH_TANK_ID, CH_PASSPORT)
SELECT v.n, 'Мазут', p.P_ID, 950.5, t.T_ID, 'ПК-' || v.n
FROM (VALUES ('2401', 5), ('2402', 7)) AS v (n, tank)
JOIN dbo.TANKS t ON t.T_NOMER = v.tank CROSS JOIN dbo.PRODUCTS p;
INSERT INTO dbo.ORDERDAT (OD_ORDER_NOMER, OD_ORDER_DATE, OD_DEST_STATION)
VALUES (1045, DATE '2024-01-05', 'Ярославль-Главный'), (1046, DATE '2024-03-12', 'Нефтяная');
SQL
}

# ms_since <start>: the milliseconds since <start>, a ${EPOCHREALTIME/./}.
ms_since() {
    echo $(((${EPOCHREALTIME/./} - $1) / 1000))
}

# min_of, median_of: of the numbers on standard input, one a line.
min_of() {
    sort -g | head -n 1
}

median_of() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

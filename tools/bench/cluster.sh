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

# bench_charge_and_order: bench_catalog, the tank Р-5, the charge 2401 of
# М100 in it and the loading order 1045 that operations refer to.
bench_charge_and_order() {
    bench_catalog
    vpsql -d veks <<'SQL'
INSERT INTO dbo.TANKS (T_NOMER, T_CODE, T_NAME) VALUES (5, 'Р-5', 'Резервуар 5');
INSERT INTO dbo.CHARGES (CH_NOMER, CH_NAME, CH_PRODUCT_ID, CH_DENSITY15, CH_TANK_ID, CH_PASSPORT)
SELECT '2401', 'Мазут', p.P_ID, 950.5, t.T_ID, 'ПК-1' FROM dbo.TANKS t CROSS JOIN dbo.PRODUCTS p;
INSERT INTO dbo.ORDERDAT (OD_ORDER_NOMER, OD_ORDER_DATE, OD_DEST_STATION)
VALUES (1045, DATE '2024-06-05', 'Ярославль-Главный');
SQL
}

# bench_period_operations <count>: bench_charge_and_order and <count>
# operations created within the two days that the operations list proposes
# on 2024-06-15, 8.64 seconds apart, in every load state, a third of them
# inactive; operation i has the seal С-i.
bench_period_operations() {
    bench_charge_and_order
    vpsql -d veks <<SQL
INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET, OP_TEMPER_SET,
                       OP_DENSITY_SET, OP_SEAL_NOMER, OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID)
SELECT w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, 61369, 50, 845.3, 'С-' || g.i, CASE WHEN g.i % 3 = 0 THEN 0 ELSE 1 END,
       1 + g.i % 6, TIMESTAMP '2024-06-14 00:00:00' + g.i * interval '8.64 seconds', u.U_ID
FROM generate_series(1, $1) AS g (i)
JOIN (SELECT W_ID, row_number() OVER (ORDER BY W_ID) - 1 AS k FROM dbo.WAGONS) AS w ON w.k = g.i % 100
CROSS JOIN dbo.CHARGES c CROSS JOIN dbo.ORDERDAT o CROSS JOIN dbo.SEALTYPE s CROSS JOIN dbo.USERS u
ORDER BY g.i;
ANALYZE;
SQL
}

# bench_proof_function <login>: public.bench_proof(nonce, secret), the proof
# of a session that the program computes (db::proofOf), for a benchmark's
# SQL, which <login> may call (a workstation's login may not call pgcrypto).
bench_proof_function() {
    vpsql -d veks <<SQL
CREATE FUNCTION public.bench_proof(p_nonce text, p_secret text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS \$\$
DECLARE
    v_client bytea := public.hmac(convert_to('Client Key', 'UTF8'), convert_to(p_secret, 'UTF8'), 'sha256');
    v_proof bytea := public.hmac(decode(p_nonce, 'hex'), sha256(v_client), 'sha256');
BEGIN
    FOR i IN 0..length(v_proof) - 1 LOOP
        v_proof := set_byte(v_proof, i, get_byte(v_proof, i) # get_byte(v_client, i));
    END LOOP;
    RETURN encode(v_proof, 'hex');
END
\$\$;
GRANT EXECUTE ON FUNCTION public.bench_proof(text, text) TO $1;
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

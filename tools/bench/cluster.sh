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

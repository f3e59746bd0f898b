#!/usr/bin/env bash
# Runs a test program under a database server of its own, with the test
# template and a data source as ./test makes them, which the program may stop
# and start (server.sh). Takes the test program's path; needs the
# environment of ./test (VEKS_SOURCE_DIR).
set -euo pipefail

veks_root=$VEKS_SOURCE_DIR
# shellcheck source=tools/setup/cluster.sh
source "$veks_root/tools/setup/cluster.sh"
# shellcheck source=tools/setup/odbc.sh
source "$veks_root/tools/setup/odbc.sh"
# shellcheck source=tools/setup/schema.sh
source "$veks_root/tools/setup/schema.sh"
work=$(mktemp -d)
chmod 755 "$work"
trap 'cluster_stop "$work/pgdata" || true; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

cluster_init "$work/pgdata" "$work/sock" "fsync = off"
cluster_start "$work/pgdata"
use_cluster "$work/sock"
make_test_template veks_template
write_odbc_config "$work" "$work/sock" veks "$veks_app_login"
mkdir -m 700 "$work/runtime"
ODBCINI=$work/odbc.ini ODBCSYSINI=$work VEKS_TEMPLATE_DB=veks_template VEKS_SERVER_DATA=$work/pgdata \
    XDG_RUNTIME_DIR=$work/runtime "$1"

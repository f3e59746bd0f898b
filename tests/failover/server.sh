#!/usr/bin/env bash
# server.sh stop|start|restart <data dir>: what the reconnect test does to
# its own server.
set -euo pipefail
source "$VEKS_SOURCE_DIR/tools/setup/cluster.sh"
case $1 in
    stop) cluster_stop "$2" ;;
    start) cluster_running "$2" || cluster_start "$2" ;;
    restart) as_server_user "$veks_pg_bin/pg_ctl" -D "$2" -m fast -w -t 60 restart >/dev/null ;;
    *) exit 2 ;;
esac

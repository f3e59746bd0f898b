#!/usr/bin/env bash
# The retention job of the program's database: removes what the database
# keeps no longer (dbo.retention_purge: the change history older than
# HISTORY_KEEP_DAYS, the journal's events older than JOURNAL_KEEP_DAYS, old
# login refusals), then keeps fit what the lists' plans rely on. A table that
# lost a tenth of its rows or more is vacuumed, its indexes are built anew
# beside the old ones, which serve the rack and the workstations meanwhile
# (REINDEX CONCURRENTLY), and its statistics are taken again; one that lost
# fewer is vacuumed and analyzed. Run it as the owner of the schema, for
# example monthly from cron; psql's settings (PGHOST, PGPORT, PGUSER) name
# the server.
#
#   retention.sh [--database NAME] [--days N] [--journal-days N]
#
# --days and --journal-days override the settings for this run. It prints a
# line for each table: the rows removed, the rows left and what was done.
set -euo pipefail

veks_root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
# shellcheck source=tools/setup/usage.sh
source "$veks_root/tools/setup/usage.sh"
synopsis="[--database NAME] [--days N] [--journal-days N]"
answer_help "$synopsis" "$@"
usage() {
    usage_error "$synopsis"
}

database=veks days=NULL journal_days=NULL
while [ $# -gt 0 ]; do
    case $1 in
        --database) database=${2:?}; shift 2 ;;
        --days) days=${2:?}; shift 2 ;;
        --journal-days) journal_days=${2:?}; shift 2 ;;
        *) echo "retention.sh: unknown argument $1" >&2; usage ;;
    esac
done
for value in "$days" "$journal_days"; do
    if [ "$value" != NULL ] && ! [[ $value =~ ^[0-9]+$ ]]; then
        echo "retention.sh: a number of days is a whole number, not $value" >&2
        exit 2
    fi
done

sql() {
    psql -X -q -At -v ON_ERROR_STOP=1 -d "$database" "$@"
}

# The removals commit before anything is built anew: until then the removed
# rows are still the table's, and an index built in the same transaction
# holds them all.
purged=$(sql -F ' ' -c "SELECT table_name, removed, remaining FROM dbo.retention_purge($days, $journal_days)")
while read -r table removed remaining; do
    [ -n "$table" ] || continue
    # The function names the tables; nothing else reaches the statements.
    if ! [[ $table =~ ^dbo\.[a-z_]+$ ]]; then
        echo "retention.sh: unexpected table name $table" >&2
        exit 1
    fi
    done_what="nothing to do"
    if [ "$removed" -gt 0 ]; then
        sql -c "VACUUM $table"
        if [ $((removed * 10)) -ge $((removed + remaining)) ]; then
            sql -c "REINDEX TABLE CONCURRENTLY $table"
            done_what="vacuumed, indexed anew, analyzed"
        else
            done_what="vacuumed, analyzed"
        fi
        sql -c "ANALYZE $table"
    fi
    echo "$table: $removed rows removed, $remaining left; $done_what"
done <<<"$purged"

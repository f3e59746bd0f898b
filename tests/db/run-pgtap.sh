#!/usr/bin/env bash
# Runs one pgTAP file in a fresh database copied from the test template.
set -euo pipefail
file=$1
db="tap_$(basename "$file" .sql | tr -c 'A-Za-z0-9_\n' '_')_$$"
createdb -T "$VEKS_TEMPLATE_DB" "$db"
trap 'dropdb --if-exists "$db"' EXIT
pg_prove --ext .sql -d "$db" "$file"

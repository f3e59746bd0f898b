#!/usr/bin/env bash
# The layers of src/: each folder includes only from itself and the folders
# below it. The build already refuses a header of a library that a target does
# not link (cmake/IncludeRoot.cmake); this table also fails when a link itself
# goes up a layer and so lets the wrong include compile.
set -euo pipefail

src=${1:?usage: layering.test.sh <src folder>}
# What each folder may include besides itself.
declare -A below=(
    [core]=""
    [module1]=""
    [db]="core"
    [exchange]="core db"
    [ui]="core db module1 exchange"
    [operation_views]="core db module1 exchange ui"
    [catalogs]="core db module1 exchange ui"
    [history]="core db module1 exchange ui"
    [operations]="core db module1 exchange ui history operation_views"
    [archive]="core db module1 exchange ui history operation_views"
    [scheme]="core db module1 exchange ui operation_views"
    [report]="core db exchange ui"
    [app]="core db module1 exchange ui history operation_views catalogs operations archive scheme"
)
status=0
for folder in "$src"/*/; do
    layer=$(basename "$folder")
    if [ -z "${below[$layer]+set}" ]; then
        echo "src/$layer is no known layer: add it to ${BASH_SOURCE[0]}" >&2
        status=1
        continue
    fi
    allowed=" $layer ${below[$layer]} "
    while IFS=: read -r file line target; do
        target=${target#*\"}
        target=${target%%/*}
        if [[ $allowed != *" $target "* ]]; then
            echo "${file#"$src"/}:$line includes from $target, which src/$layer may not use" >&2
            status=1
        fi
    done < <(grep -rnE '^#include "[a-z_0-9]+/' "$folder" || true)
done
[ "$status" = 0 ] && echo "every include stays within its layer"
exit "$status"

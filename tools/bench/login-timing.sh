#!/usr/bin/env bash
# Benchmark: how long the login procedure takes to answer an unknown login, a
# known login with a wrong password and a right one, measured in the database
# on a throw-away cluster of its own. The first two must not tell a login
# apart; the bcrypt cost of the setting PASSWORD_HASH_COST decides all three.
#   tools/bench/login-timing.sh [calls of each kind, default 20]
set -euo pipefail

veks_root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/bench/cluster.sh
source "$veks_root/tools/bench/cluster.sh"
bench_arguments "calls of each kind" 20 "$@"
calls=${1:-20}

ensure_packages
# shellcheck disable=SC2119 # the default server settings: no postgresql.conf lines
bench_cluster

# One user per call, so that no five refusals in a row lock a login.
vpsql -d veks -At <<SQL
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_PSW_HASH)
SELECT 'bench_' || i, 'Замеров', 'Иван', 2, dbo.password_hash('right-pw') FROM generate_series(1, $calls) AS i;

CREATE TEMP TABLE timing (kind text, ms double precision);
DO \$\$
DECLARE
    v_start timestamptz;
BEGIN
    FOR i IN 1..$calls LOOP
        v_start := clock_timestamp();
        PERFORM * FROM dbo.Proc_USER_REGISTRATION('stranger_' || i, 'right-pw');
        INSERT INTO timing VALUES ('unknown login', extract(epoch FROM clock_timestamp() - v_start) * 1000);
        v_start := clock_timestamp();
        PERFORM * FROM dbo.Proc_USER_REGISTRATION('bench_' || i, 'wrong-pw');
        INSERT INTO timing VALUES ('wrong password', extract(epoch FROM clock_timestamp() - v_start) * 1000);
        v_start := clock_timestamp();
        PERFORM * FROM dbo.Proc_USER_REGISTRATION('bench_' || i, 'right-pw');
        INSERT INTO timing VALUES ('accepted login', extract(epoch FROM clock_timestamp() - v_start) * 1000);
    END LOOP;
END
\$\$;

SELECT format('bcrypt cost %s, %s calls of each kind (ms: median, min, max)',
              (SELECT S_VALUE FROM dbo.SETTINGS WHERE S_NAME = 'PASSWORD_HASH_COST'), $calls);
SELECT rpad(kind, 16) || to_char(percentile_cont(0.5) WITHIN GROUP (ORDER BY ms), '99990.00')
       || to_char(min(ms), '99990.00') || to_char(max(ms), '99990.00')
FROM timing GROUP BY kind ORDER BY min(ms);
SQL

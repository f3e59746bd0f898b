-- What PUBLIC, and so every workstation login, may no longer do in this
-- database: create temporary tables, call pgcrypto's functions (crypt and the
-- others, only the procedures use them), the large-object functions (which
-- would let a login store data of its own) or the advisory-lock functions
-- (the procedures take such locks to wait for each other; a login holding
-- one would stall them). The procedures run as their owner
-- and keep what they need. CONNECT on the cluster's other databases is the
-- business of the cluster: see create_app_login in tools/setup/schema.sh and
-- the README.
DO $$
DECLARE
    v_function regprocedure;
BEGIN
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    FOR v_function IN
        SELECT p.oid FROM pg_proc p
        JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
        JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'pgcrypto'
        UNION ALL
        SELECT p.oid FROM pg_proc p
        WHERE p.pronamespace = 'pg_catalog'::regnamespace
          AND p.proname IN ('lo_open', 'lo_close', 'loread', 'lowrite', 'lo_lseek', 'lo_lseek64',
                            'lo_creat', 'lo_create', 'lo_tell', 'lo_tell64', 'lo_truncate',
                            'lo_truncate64', 'lo_unlink', 'lo_import', 'lo_export', 'lo_from_bytea',
                            'lo_get', 'lo_put')
        UNION ALL
        SELECT p.oid FROM pg_proc p
        WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname ~ '^pg_(try_)?advisory_'
    LOOP
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', v_function);
    END LOOP;
END
$$;

-- How long a transaction of a workstation or of the rack may stay idle, hold
-- a lock that another connection waits for, or last at all, before the
-- server ends it; the watchdog below and the role settings share them.
CREATE FUNCTION dbo.transaction_limits(OUT idle interval, OUT holding interval, OUT longest interval)
    LANGUAGE sql IMMUTABLE
    RETURN ROW(interval '5 seconds', interval '10 seconds', interval '10 minutes');

-- The limits of one login role of the workstations (veks_user) or of the
-- rack (veks_rack), as settings of the role, which groups do not pass on: a
-- role created later gets them from the script that creates it
-- (tools/setup/add-workstation.sh) or the next schema step.
--  - It waits at most 3 s for a lock and runs no statement longer than 60 s,
--    and the server ends its session when it leaves a transaction idle
--    longer than the idle limit. The login may lift these for itself with
--    SET: they are only a first line, and the watchdog ends the transactions
--    that pass the limits all the same.
--  - Its temporary files are bounded (temp_file_limit, which a login cannot
--    lift), and its bound values are neither written to the server's log
--    nor held in the plans that a log may print (a generic plan shows $1,
--    never the value): those are passwords, session proofs and report keys.
--    These are superuser settings: another role is told so, and false
--    answered, when it could not set them.
--  - A workstation's login opens at most WORKSTATION_CONNECTIONS connections
--    (dbo.SETTINGS), so that one workstation cannot take the server's
--    connections from the rack and the others; a limit that an administrator
--    gave the login himself stays.
CREATE FUNCTION dbo.apply_login_limits(p_role name) RETURNS boolean
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_setting text;
    v_all boolean := true;
BEGIN
    FOREACH v_setting IN ARRAY ARRAY[
        'lock_timeout = ''3s''', 'statement_timeout = ''60s''',
        format('idle_in_transaction_session_timeout = ''%ss''',
               extract(epoch FROM (dbo.transaction_limits()).idle)::integer),
        'plan_cache_mode = force_generic_plan']
    LOOP
        EXECUTE format('ALTER ROLE %I SET %s', p_role, v_setting);
    END LOOP;
    FOREACH v_setting IN ARRAY ARRAY[
        'log_parameter_max_length = 0', 'log_parameter_max_length_on_error = 0', 'temp_file_limit = ''256MB''']
    LOOP
        BEGIN
            EXECUTE format('ALTER ROLE %I SET %s', p_role, v_setting);
        EXCEPTION
            WHEN insufficient_privilege THEN
                v_all := false;
        END;
    END LOOP;
    IF pg_has_role(p_role, 'veks_user', 'MEMBER')
       AND (SELECT r.rolconnlimit FROM pg_roles r WHERE r.rolname = p_role) = -1 THEN
        EXECUTE format('ALTER ROLE %I CONNECTION LIMIT %s', p_role, dbo.setting('WORKSTATION_CONNECTIONS', 32));
    END IF;
    IF NOT v_all THEN
        RAISE WARNING 'Only a superuser may bound the temporary files of the login % and keep the values of its statements out of the server log. As a superuser, run: SELECT dbo.apply_login_limits(%L);',
            p_role, p_role;
    END IF;
    RETURN v_all;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.transaction_limits(), dbo.apply_login_limits(name) FROM PUBLIC;

-- Every login of the workstations, the report program and the rack.
SELECT count(*) FILTER (WHERE dbo.apply_login_limits(r.rolname)) AS logins_limited
FROM pg_roles r
WHERE r.rolcanlogin AND NOT r.rolsuper
  AND (pg_has_role(r.oid, 'veks_user', 'MEMBER') OR pg_has_role(r.oid, 'veks_rack', 'MEMBER'))
\gset

-- The watchdog: ends the server processes of the workstations' and the
-- rack's logins whose transaction stays idle longer than the idle limit,
-- holds a lock another connection waits for longer than the holding limit,
-- or lasts longer than the longest, whatever the login SET for itself. One
-- pass; the server logs each process it ends. Answers how many it ended.
CREATE FUNCTION dbo.end_stalled_transactions_once() RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_limits record;
    v_now timestamptz := clock_timestamp();
    v_stalled record;
    v_ended integer := 0;
BEGIN
    SELECT * INTO v_limits FROM dbo.transaction_limits();
    FOR v_stalled IN
        SELECT s.* FROM (
            SELECT a.pid, a.usename, a.client_addr,
                   CASE WHEN a.state LIKE 'idle in transaction%' AND a.state_change < v_now - v_limits.idle
                            THEN 'idle in its transaction'
                        WHEN a.xact_start < v_now - v_limits.longest THEN 'in its transaction too long'
                        WHEN a.xact_start < v_now - v_limits.holding
                             AND EXISTS (SELECT 1 FROM pg_stat_activity w
                                         WHERE w.wait_event_type = 'Lock' AND a.pid = ANY (pg_blocking_pids(w.pid)))
                            THEN 'holding a lock that others wait for'
                   END AS reason
            FROM pg_stat_activity a
            JOIN pg_roles r ON r.oid = a.usesysid
            WHERE a.pid <> pg_backend_pid() AND a.backend_type = 'client backend' AND a.xact_start IS NOT NULL
              AND NOT r.rolsuper
              AND (pg_has_role(r.oid, 'veks_user', 'MEMBER') OR pg_has_role(r.oid, 'veks_rack', 'MEMBER'))) AS s
        WHERE s.reason IS NOT NULL
    LOOP
        IF pg_terminate_backend(v_stalled.pid) THEN
            v_ended := v_ended + 1;
            RAISE LOG 'veks watchdog: ended the server process % of the login % (%): %', v_stalled.pid,
                v_stalled.usename, coalesce(host(v_stalled.client_addr), 'local'), v_stalled.reason;
        END IF;
    END LOOP;
    RETURN v_ended;
END
$$;

-- The watchdog's run: a pass a second for p_seconds seconds, each pass a
-- transaction of its own, so that it holds back no vacuum. pg_cron starts it
-- every minute (install_watchdog in tools/setup/schema.sh).
CREATE PROCEDURE dbo.end_stalled_transactions(p_seconds integer DEFAULT 59)
    LANGUAGE plpgsql
AS $$
BEGIN
    FOR i IN 1..p_seconds LOOP
        PERFORM dbo.end_stalled_transactions_once();
        COMMIT;
        PERFORM pg_catalog.pg_sleep(1);
    END LOOP;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.end_stalled_transactions_once() FROM PUBLIC;
REVOKE EXECUTE ON PROCEDURE dbo.end_stalled_transactions(integer) FROM PUBLIC;

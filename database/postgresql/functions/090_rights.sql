-- What PUBLIC, and so every workstation login, may no longer do in this
-- database: create temporary tables, call pgcrypto's functions (crypt and the
-- others, only the procedures use them) or the large-object functions (which
-- would let a login store data of its own). The procedures run as their owner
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
    LOOP
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', v_function);
    END LOOP;
END
$$;

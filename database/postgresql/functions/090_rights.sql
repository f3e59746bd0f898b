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

-- The login roles of the workstations and the report program wait at most
-- a moment for a lock and a while for any statement, so that nothing another
-- connection holds freezes the program: the statement is refused as a whole.
-- Neither they nor the rack's logins ever have the values bound to their
-- statements written to the server's log: those are passwords, session
-- proofs and report keys. These are settings of each login role (groups pass
-- none on); a role created later gets them from the script that creates it
-- (tools/setup/add-workstation.sh) or the next schema step. The log settings
-- are superuser settings: a schema step run by another role says so and
-- leaves them to a superuser.
DO $$
DECLARE
    v_role record;
    v_unlogged boolean := false;
BEGIN
    FOR v_role IN
        SELECT r.rolname, pg_has_role(r.oid, 'veks_user', 'MEMBER') AS workstation FROM pg_roles r
        WHERE r.rolcanlogin AND NOT r.rolsuper
          AND (pg_has_role(r.oid, 'veks_user', 'MEMBER') OR pg_has_role(r.oid, 'veks_rack', 'MEMBER'))
    LOOP
        IF v_role.workstation THEN
            EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', v_role.rolname, '3s');
            EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', v_role.rolname, '60s');
        END IF;
        BEGIN
            EXECUTE format('ALTER ROLE %I SET log_parameter_max_length = 0', v_role.rolname);
            EXECUTE format('ALTER ROLE %I SET log_parameter_max_length_on_error = 0', v_role.rolname);
        EXCEPTION
            WHEN insufficient_privilege THEN
                v_unlogged := true;
        END;
    END LOOP;
    IF v_unlogged THEN
        RAISE WARNING 'Only a superuser may keep the values of the workstations'' statements out of the server log. '
            'As a superuser, run for every login of veks_user and veks_rack: '
            'ALTER ROLE <login> SET log_parameter_max_length = 0; '
            'ALTER ROLE <login> SET log_parameter_max_length_on_error = 0;';
    END IF;
END
$$;

-- The first part of every schema step: drops the views and functions of the
-- schema dbo, so that the step can create them again from the files in
-- database/postgresql/functions/ and each has exactly the text and the rights
-- written there. Nothing is dropped with CASCADE: what another object needs is
-- dropped after it, and a function that a table's constraint, index or
-- default needs cannot be dropped at all and stays; such a function belongs
-- to the numbered files.
DO $$
DECLARE
    v_object record;
    v_dropped integer;
BEGIN
    LOOP
        v_dropped := 0;
        FOR v_object IN
            SELECT format('VIEW %s', c.oid::regclass) AS what
            FROM pg_class c
            WHERE c.relnamespace = to_regnamespace('dbo') AND c.relkind = 'v'
            UNION ALL
            SELECT format('ROUTINE %s', p.oid::regprocedure)
            FROM pg_proc p
            WHERE p.pronamespace = to_regnamespace('dbo')
              AND NOT EXISTS (SELECT 1 FROM pg_depend d
                              WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                                AND d.deptype = 'e')
        LOOP
            BEGIN
                EXECUTE 'DROP ' || v_object.what;
                v_dropped := v_dropped + 1;
            EXCEPTION WHEN dependent_objects_still_exist THEN
                NULL;  -- needed by an object that is still there
            END;
        END LOOP;
        EXIT WHEN v_dropped = 0;
    END LOOP;
END
$$;

-- The seal register (its indexes: 016_seal_register.sql; dbo.seal_key, the
-- key every number is compared by: 025_seal_key.sql):
-- every seal number of every operation, current or archived; the lookup of a
-- number reused on another operation, which the operation dialogs call
-- before saving and the procedures that save make again under a lock; and
-- the register's list.

-- One row per seal of an operation, current (OP_ARCHIVED 0) or archived (1):
-- the first seal always, the second when there is one. SEAL_KEY is the
-- expression of the seal indexes, so that a lookup by it reads them.
DO $do$
DECLARE
    seal constant text := $view$
    SELECT %s::smallint AS OP_ARCHIVED, o.OP_ID, o.OP_NOMER, o.OP_SEALTYPE_ID, %s AS SEAL_POS,
           o.%I AS SEAL_NOMER, dbo.seal_key(o.%I) AS SEAL_KEY, o.OP_WAGON_ID, o.OP_DISPO_USER_ID,
           o.OP_DISPO_DATE, o.OP_END_TIME, coalesce(o.OP_END_TIME, o.OP_DISPO_DATE) AS SEAL_DATE
    FROM dbo.%I o%s$view$;
    second_only constant text := ' WHERE o.OP_SEAL_NOMER2 <> ''''';
BEGIN
    EXECUTE 'CREATE VIEW dbo.SEAL_USES AS'
        || format(seal, 0, 1, 'op_seal_nomer', 'op_seal_nomer', 'opers', '') || ' UNION ALL'
        || format(seal, 0, 2, 'op_seal_nomer2', 'op_seal_nomer2', 'opers', second_only) || ' UNION ALL'
        || format(seal, 1, 1, 'op_seal_nomer', 'op_seal_nomer', 'opers_archiv', '') || ' UNION ALL'
        || format(seal, 1, 2, 'op_seal_nomer2', 'op_seal_nomer2', 'opers_archiv', second_only);
END
$do$;

-- The register: every seal with its operation, current or archived. Its
-- period compares SEAL_DATE (the end of loading, or the creation of an
-- operation not loaded yet); SEAL_REUSED is 1 for a number that another
-- seal of the same type also has; SEAL_KEY is what a search compares with
-- dbo.seal_key of the typed number. SEAL_POS_NAME says whether the number is
-- the first or the second seal of its operation, OP_PLACE_NAME whether that
-- operation is current or archived, as the register shows them.
CREATE VIEW dbo.V_SEALS AS
    SELECT st.ST_NAME, s.SEAL_NOMER, s.OP_NOMER, w.W_NOMER, s.OP_END_TIME, s.OP_DISPO_DATE,
           coalesce(btrim(u.U_FAMALY || ' ' || u.U_NAME), '')::varchar AS USER_DS,
           (EXISTS (SELECT 1 FROM dbo.SEAL_USES r
                    WHERE r.SEAL_KEY = s.SEAL_KEY AND r.OP_SEALTYPE_ID = s.OP_SEALTYPE_ID
                      AND (r.OP_ID <> s.OP_ID OR r.SEAL_POS <> s.SEAL_POS)))::integer::smallint
               AS SEAL_REUSED,
           s.OP_ID, s.OP_ARCHIVED, s.OP_SEALTYPE_ID, s.SEAL_POS, s.SEAL_KEY, s.SEAL_DATE,
           (CASE s.SEAL_POS WHEN 1 THEN 'первое' ELSE 'второе' END)::varchar AS SEAL_POS_NAME,
           (CASE s.OP_ARCHIVED WHEN 1 THEN 'в архиве' ELSE 'текущий' END)::varchar AS OP_PLACE_NAME
    FROM dbo.SEAL_USES s
    JOIN dbo.SEALTYPE st ON st.ST_ID = s.OP_SEALTYPE_ID
    JOIN dbo.WAGONS w ON w.W_ID = s.OP_WAGON_ID
    LEFT JOIN dbo.USERS u ON u.U_ID = s.OP_DISPO_USER_ID;

GRANT SELECT ON dbo.V_SEALS TO veks_user;

-- The refusal of two equal numbers on one operation, or NULL.
CREATE FUNCTION dbo.seal_refusal(p_seal varchar, p_seal2 varchar) RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE WHEN dbo.seal_key(p_seal2) <> '' AND dbo.seal_key(p_seal2) = dbo.seal_key(p_seal)
                THEN 'Номера первого и второго ЗПУ совпадают!' END;

-- Whether the operation p_op_id holds these numbers with this seal type
-- already (in either order): they were asked about when they were saved.
CREATE FUNCTION dbo.seals_unchanged(p_op_id integer, p_sealtype_id integer, p_seal varchar,
                                    p_seal2 varchar)
    RETURNS boolean
    LANGUAGE sql STABLE
    SET search_path = dbo, pg_temp
    RETURN EXISTS (
        SELECT 1 FROM dbo.OPERS o
        WHERE o.OP_ID = p_op_id AND o.OP_SEALTYPE_ID = p_sealtype_id
          AND ((dbo.seal_key(o.OP_SEAL_NOMER) = dbo.seal_key(p_seal)
                AND dbo.seal_key(o.OP_SEAL_NOMER2) = dbo.seal_key(coalesce(p_seal2, '')))
               OR (dbo.seal_key(o.OP_SEAL_NOMER) = dbo.seal_key(coalesce(p_seal2, ''))
                   AND dbo.seal_key(o.OP_SEAL_NOMER2) = dbo.seal_key(p_seal))));

-- The facts of a reuse: for each of the two numbers that another operation,
-- current or archived, has with the same seal type, the latest such
-- operation, as "Пломба № <as typed> уже стоит на операции № <number>
-- (вагон <car>, дата <end of loading, or creation>)."; NULL when there is
-- none, or when the operation p_op_id keeps the numbers it has.
CREATE FUNCTION dbo.seal_reuse_text(p_op_id integer, p_sealtype_id integer, p_seal varchar,
                                    p_seal2 varchar)
    RETURNS varchar
    LANGUAGE sql STABLE
    SET search_path = dbo, pg_temp
    RETURN (
        SELECT string_agg(format('Пломба № %s уже стоит на операции № %s (вагон %s, дата %s).',
                                 n.typed, f.OP_NOMER, f.W_NOMER, to_char(f.SEAL_DATE, 'DD.MM.YYYY')),
                          ' ' ORDER BY n.pos)
        FROM (VALUES (1, btrim(p_seal)), (2, btrim(coalesce(p_seal2, '')))) AS n(pos, typed)
        CROSS JOIN LATERAL (
            SELECT u.OP_NOMER, w.W_NOMER, u.SEAL_DATE
            FROM dbo.SEAL_USES u
            JOIN dbo.WAGONS w ON w.W_ID = u.OP_WAGON_ID
            WHERE u.SEAL_KEY = dbo.seal_key(n.typed) AND u.OP_SEALTYPE_ID = p_sealtype_id
              AND u.OP_ID IS DISTINCT FROM p_op_id
            ORDER BY u.SEAL_DATE DESC, u.OP_NOMER DESC
            LIMIT 1) AS f
        WHERE dbo.seal_key(n.typed) <> '' AND NOT dbo.seals_unchanged(p_op_id, p_sealtype_id, p_seal, p_seal2));

-- The seal check of the procedures that save an operation (p_op_id NULL for
-- a new one), under a lock of each number of this seal type held until the
-- transaction ends: two sessions saving the same number at once pass here
-- one after the other, and the second finds the first's operation. Code 2:
-- the two numbers are equal; 7: a reuse not confirmed (msg: its facts); 0:
-- accepted, `reuse` what OP_SEAL_REUSE is to hold: the facts confirmed now,
-- what it held while the numbers stay, or nothing.
CREATE FUNCTION dbo.seal_check(p_op_id integer, p_sealtype_id integer, p_seal varchar,
                               p_seal2 varchar, p_confirmed integer,
                               OUT code integer, OUT msg varchar, OUT reuse varchar)
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_key text;
BEGIN
    code := 2;
    msg := dbo.seal_refusal(p_seal, p_seal2);
    IF msg IS NOT NULL THEN
        RETURN;
    END IF;
    -- a reuse not confirmed is refused before any lock, so that a refusal
    -- holds none; under the locks it is looked for again
    code := 7;
    msg := dbo.seal_reuse_text(p_op_id, p_sealtype_id, p_seal, p_seal2);
    IF msg IS NOT NULL AND coalesce(p_confirmed, 0) = 0 THEN
        RETURN;
    END IF;
    -- in one order, so that two sessions locking the same two numbers
    -- cannot wait for each other
    FOR v_key IN
        SELECT DISTINCT k FROM unnest(ARRAY[dbo.seal_key(p_seal), dbo.seal_key(p_seal2)]) AS k
        WHERE k <> '' ORDER BY k
    LOOP
        PERFORM pg_advisory_xact_lock(hashtextextended('seal ' || p_sealtype_id || ' ' || v_key, 0));
    END LOOP;
    msg := dbo.seal_reuse_text(p_op_id, p_sealtype_id, p_seal, p_seal2);
    IF msg IS NOT NULL AND coalesce(p_confirmed, 0) = 0 THEN
        code := 7;
        RETURN;
    END IF;
    code := 0;
    reuse := coalesce(msg, CASE WHEN dbo.seals_unchanged(p_op_id, p_sealtype_id, p_seal, p_seal2)
                                THEN (SELECT o.OP_SEAL_REUSE FROM dbo.OPERS o WHERE o.OP_ID = p_op_id) END,
                      '');
    msg := NULL;
END
$$;

-- The lookup the operation dialogs make before saving, for the operation
-- OP_ID (0 for a new one): the status row of Proc_Ins_OPERATION's seal check,
-- without locking and saving anything.
CREATE FUNCTION dbo.Proc_Find_SEAL_REUSE(p_op_id integer, p_op_sealtype_id integer,
                                         p_op_seal_nomer varchar, p_op_seal_nomer2 varchar)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_msg varchar := dbo.seal_refusal(p_op_seal_nomer, p_op_seal_nomer2);
BEGIN
    IF v_msg IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_msg); RETURN;
    END IF;
    v_msg := dbo.seal_reuse_text(nullif(p_op_id, 0), p_op_sealtype_id,
                                 p_op_seal_nomer, p_op_seal_nomer2);
    RETURN QUERY VALUES (0, CASE WHEN v_msg IS NULL THEN 0 ELSE 7 END, coalesce(v_msg, '')::varchar);
END
$$;

REVOKE EXECUTE ON FUNCTION
    dbo.seal_refusal(varchar, varchar),
    dbo.seals_unchanged(integer, integer, varchar, varchar),
    dbo.seal_reuse_text(integer, integer, varchar, varchar),
    dbo.seal_check(integer, integer, varchar, varchar, integer),
    dbo.Proc_Find_SEAL_REUSE(integer, integer, varchar, varchar)
FROM PUBLIC;

GRANT EXECUTE ON FUNCTION dbo.Proc_Find_SEAL_REUSE(integer, integer, varchar, varchar) TO veks_user;

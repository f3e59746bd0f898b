-- The status row that every changing function answers, and the helpers that
-- the catalog and operation procedures share.

-- The procedures' parameters carry the names other programs call them by,
-- which are often a column's too: each body reads a bare name as the column
-- (#variable_conflict use_column) and its parameters through p_ aliases.

-- Every changing function answers one status row (RES_ID, RES_CODE, RES_MSG).
-- RES_CODE groups the refusals so that callers and tests can tell them apart:
--   0 accepted, 1 acting user not permitted, 2 bad value, 3 row not found,
--   4 duplicate, 5 refused because of the row's state or its use elsewhere.

-- Fallback text for a constraint or data error that slipped past the explicit
-- checks of a procedure (a concurrent change, an over-long text).
CREATE FUNCTION dbo.refusal_text(p_sqlstate text) RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE p_sqlstate
        WHEN '23505' THEN 'Такая запись уже существует!'
        WHEN '23503' THEN 'Запись связана с другими данными!'
        WHEN '22001' THEN 'Слишком длинное значение!'
        WHEN '22003' THEN 'Число вне допустимого диапазона!'
        WHEN '23502' THEN 'Не указано обязательное значение!'
        ELSE 'Недопустимое значение!'
    END;

-- The status row of a create or an update that a constraint or a value
-- refused, for the procedures' exception handlers: a duplicate answers
-- p_duplicate (code 4) and a reference to a row that is gone p_missing
-- (code 3), where the procedure has such a text; anything else the fallback
-- text (code 2).
CREATE FUNCTION dbo.write_refusal(p_sqlstate text, p_duplicate varchar DEFAULT NULL,
                                  p_missing varchar DEFAULT NULL)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    IF p_sqlstate = '23505' AND p_duplicate IS NOT NULL THEN
        RETURN QUERY VALUES (0, 4, p_duplicate);
    ELSIF p_sqlstate = '23503' AND p_missing IS NOT NULL THEN
        RETURN QUERY VALUES (0, 3, p_missing);
    ELSE
        RETURN QUERY VALUES (0, 2, dbo.refusal_text(p_sqlstate));
    END IF;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.refusal_text(text), dbo.write_refusal(text, varchar, varchar) FROM PUBLIC;

-- The delete of one catalog row by its identifier, for the delete procedures:
-- the acting user's check, then the delete; a row that other rows still refer
-- to answers `p_in_use`, a row that is gone `p_not_found`. The table and key
-- are the callers' constants, never outside input.
CREATE FUNCTION dbo.catalog_row_delete(p_table name, p_key name, p_id integer, p_user_id integer,
                                       p_not_found varchar, p_in_use varchar)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_refusal varchar := dbo.acting_user_refusal(p_user_id, 2);
    v_deleted integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    BEGIN
        EXECUTE format('DELETE FROM dbo.%I WHERE %I = $1', p_table, p_key) USING p_id;
        GET DIAGNOSTICS v_deleted = ROW_COUNT;
    EXCEPTION
        WHEN foreign_key_violation THEN
            RETURN QUERY VALUES (0, 5, p_in_use); RETURN;
    END;
    IF v_deleted = 0 THEN
        RETURN QUERY VALUES (0, 3, p_not_found); RETURN;
    END IF;
    RETURN QUERY VALUES (p_id, 0, ''::varchar);
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.catalog_row_delete(name, name, integer, integer, varchar, varchar) FROM PUBLIC;

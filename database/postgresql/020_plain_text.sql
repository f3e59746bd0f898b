-- The texts the database stores hold no control characters and no format
-- characters that hide or reorder text, as the program refuses them
-- (core/bound_text.cpp: the same list); logins are unique whatever their
-- letter case and the blanks around them.

-- False for a text with such a character. NUL never reaches a text.
CREATE FUNCTION dbo.plain_text(p_text text) RETURNS boolean
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN p_text !~ '[\x01-\x1f\x7f-\x9f\u00ad\u061c\u180e\u200b-\u200f\u202a-\u202e\u2060-\u2064\u2066-\u206f\ufeff\ufff9-\ufffb]';

-- Every text column of the tables that the procedures fill from what users
-- type. The records of logins and sessions keep what was presented, and the
-- change history what the rows held. Rows stored before are not checked
-- (NOT VALID) but cannot be changed without being made plain.
DO $$
DECLARE
    v_column record;
BEGIN
    FOR v_column IN
        SELECT c.table_name, c.column_name FROM information_schema.columns c
        JOIN information_schema.tables t USING (table_schema, table_name)
        WHERE c.table_schema = 'dbo' AND t.table_type = 'BASE TABLE'
          AND c.data_type IN ('character varying', 'text', 'character')
          AND upper(c.table_name) NOT IN ('CHANGE_HISTORY', 'LOGIN_REFUSALS', 'LOGIN_PLACES', 'USER_SESSIONS',
                                          'CONNECTION_SESSIONS')
          AND upper(c.column_name) <> 'U_PSW_HASH'
    LOOP
        EXECUTE format('ALTER TABLE dbo.%I ADD CONSTRAINT %I CHECK (dbo.plain_text(%I)) NOT VALID',
                       v_column.table_name, left(v_column.table_name || '_' || v_column.column_name, 57) || '_plain',
                       v_column.column_name);
    END LOOP;
END
$$;

DO $$
DECLARE
    v_pairs text;
BEGIN
    SELECT string_agg(g.logins, '; ') INTO v_pairs
    FROM (SELECT string_agg(format('«%s»', u.U_LOGIN), ', ' ORDER BY u.U_LOGIN) AS logins
          FROM dbo.USERS u GROUP BY lower(btrim(u.U_LOGIN)) HAVING count(*) > 1) AS g;
    IF v_pairs IS NOT NULL THEN
        RAISE EXCEPTION 'These logins differ only in letter case or in blanks around them: %', v_pairs
            USING HINT = 'Rename or delete all but one of each (the program''s users list) and run the schema step again.';
    END IF;
END
$$;
CREATE UNIQUE INDEX users_login_folded_key ON dbo.USERS (lower(btrim(U_LOGIN)));

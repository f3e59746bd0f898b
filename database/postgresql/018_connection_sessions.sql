-- Sessions presented by proof instead of by their secret (see
-- functions/001_users.sql): a connection proves that it holds a session's
-- secret with an HMAC of a value issued to that connection alone, so that
-- nothing a connection sends, were it logged or shown, opens a session on
-- another. The connections that proved a session are kept here, where no
-- client can write. Users logged in before must log in again.

DELETE FROM dbo.USER_SESSIONS;

-- The report key of the session (functions/008_report_params.sql), computed
-- at the login, the last time the server sees the secret.
ALTER TABLE dbo.USER_SESSIONS ADD COLUMN US_REPORT_KEY_HASH bytea NOT NULL;

-- One row per connection that asked for a proof value: a random name that
-- the server gave it and keeps in the connection's own setting
-- veks.connection (it never travels to the client), the pid of its server
-- process, the value issued and not used yet, and what the connection
-- proved: a session, a report key.
CREATE TABLE dbo.CONNECTION_SESSIONS (
    CS_TOKEN           varchar(64) PRIMARY KEY,
    CS_PID             integer     NOT NULL,
    CS_NONCE           bytea,
    -- no reference: a session ended meanwhile simply opens nothing
    CS_US_ID           bigint,
    CS_REPORT_KEY_HASH bytea
);

CREATE INDEX connection_sessions_pid_idx ON dbo.CONNECTION_SESSIONS (CS_PID);

-- The change history names the user of the session proved on the calling
-- connection.
CREATE OR REPLACE FUNCTION dbo.history_write() RETURNS trigger
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_id_column text := TG_ARGV[0];
    v_text_column text := TG_ARGV[1];
    v_hidden text[] := TG_ARGV[2:];
    v_old jsonb;
    v_new jsonb;
    v_row jsonb;
    v_action char(1) := left(TG_OP, 1);
    v_changed_old jsonb;
    v_changed_new jsonb;
    v_changed_shown boolean := false;
    v_caller name := CASE current_setting('role')
                         WHEN 'none' THEN session_user
                         ELSE current_setting('role')::name END;
    v_rack boolean;
    v_named text := current_setting('veks.acting_user', true);
    v_claimed integer;
    v_user integer;
    v_user_name varchar;
BEGIN
    IF TG_OP <> 'INSERT' THEN
        v_old := to_jsonb(OLD);
    END IF;
    IF TG_OP <> 'DELETE' THEN
        v_new := to_jsonb(NEW);
    END IF;
    v_row := coalesce(v_new, v_old);

    IF TG_TABLE_NAME = 'opers_archiv' AND TG_OP = 'INSERT' THEN
        v_action := 'A';
    ELSIF TG_TABLE_NAME = 'opers' AND TG_OP = 'DELETE'
          AND EXISTS (SELECT 1 FROM dbo.OPERS_ARCHIV a WHERE a.OP_ID = (v_old ->> 'op_id')::integer) THEN
        RETURN NULL;  -- moved to the archive: its row there is the record
    ELSE
        SELECT jsonb_object_agg(c.key, CASE WHEN c.key = ANY (v_hidden) AND c.was <> 'null'
                                            THEN '"***"'::jsonb ELSE c.was END)
                   FILTER (WHERE v_old IS NOT NULL),
               jsonb_object_agg(c.key, CASE WHEN c.key = ANY (v_hidden) AND c.now <> 'null'
                                            THEN '"***"'::jsonb ELSE c.now END)
                   FILTER (WHERE v_new IS NOT NULL),
               coalesce(bool_or(NOT (c.key = ANY (v_hidden))), false)
        INTO v_changed_old, v_changed_new, v_changed_shown
        FROM (SELECT k AS key, v_old -> k AS was, v_new -> k AS now
              FROM jsonb_object_keys(v_row) AS k
              WHERE k <> v_id_column) AS c
        WHERE CASE TG_OP
                  WHEN 'UPDATE' THEN c.was IS DISTINCT FROM c.now
                  WHEN 'INSERT' THEN c.now NOT IN ('null', '""')
                  ELSE c.was NOT IN ('null', '""')
              END;
        IF TG_OP = 'UPDATE' AND v_changed_new IS NULL THEN
            RETURN NULL;  -- stored again as it was
        END IF;
    END IF;

    v_rack := pg_has_role(v_caller, 'veks_rack', 'MEMBER')
              AND NOT pg_has_role(v_caller, 'veks_user', 'MEMBER');
    IF v_named ~ '^[0-9]{1,9}@'
       AND substr(v_named, strpos(v_named, '@') + 1) = extract(epoch FROM statement_timestamp())::text THEN
        v_claimed := split_part(v_named, '@', 1)::integer;
        IF v_rack OR EXISTS (
            SELECT 1 FROM dbo.CONNECTION_SESSIONS c
            JOIN dbo.USER_SESSIONS s ON s.US_ID = c.CS_US_ID
            WHERE c.CS_TOKEN = current_setting('veks.connection', true) AND c.CS_PID = pg_backend_pid()
              AND s.US_DB_USER = session_user AND s.US_U_ID = v_claimed) THEN
            v_user := v_claimed;
        END IF;
    END IF;
    -- A password hash made anew at a login: the password is the one it was,
    -- and nobody has been accepted yet to have changed anything.
    IF TG_OP = 'UPDATE' AND NOT v_changed_shown AND v_user IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT coalesce(nullif(btrim(u.U_FAMALY || ' ' || u.U_NAME), ''), u.U_LOGIN)
    INTO v_user_name FROM dbo.USERS u WHERE u.U_ID = v_user;

    INSERT INTO dbo.CHANGE_HISTORY (H_U_ID, H_USER_NAME, H_BY_RACK, H_TABLE, H_ROW_ID, H_ROW_TEXT,
                                    H_ACTION, H_OLD, H_NEW)
    VALUES (v_user, left(coalesce(v_user_name, ''), 101), CASE WHEN v_rack THEN 1 ELSE 0 END,
            upper(TG_TABLE_NAME), (v_row ->> v_id_column)::integer,
            left(coalesce(v_row ->> v_text_column, ''), 100), v_action, v_changed_old, v_changed_new);
    RETURN NULL;
END
$$;


-- The change history of the operations and the catalogs: every insert,
-- update and delete of one of their rows writes one row here, in the same
-- transaction, whoever makes it (a procedure, the rack's control system, a
-- data move of a schema file, an administrator in psql). Its views and its
-- retention job are in functions/014_change_history.sql.
--
-- The acting user comes from the setting veks.acting_user, which
-- dbo.acting_user_refusal writes when it accepts a user, and the rack's
-- functions when they name their operator (dbo.name_acting_user: the user's
-- identifier, "@" and the epoch of the statement, so that it names him for
-- the changes of that statement only). Any client can write that setting, so
-- from a workstation it is believed only when it names the user of the
-- session presented on the same connection: a client that writes it itself
-- names nobody but the session's own user, whose secret it needs for that.
-- The rack's control system, recognised by its role as the procedures
-- recognise it, is believed as it is by them.
--
-- The history is append-only: no workstation login and not the rack's role
-- has any right on the table, and its triggers refuse every update, every
-- truncate and every delete but those of the retention job run by the
-- table's owner. The trigger functions are part of the tables (a trigger
-- needs its function): a change to one of them needs a new numbered file.

CREATE TABLE dbo.CHANGE_HISTORY (
    -- grows without bound: 64-bit, unlike the program's identifiers
    H_ID        bigint       GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    H_TIME      timestamp    NOT NULL DEFAULT localtimestamp,  -- server time of the transaction
    H_U_ID      integer,                 -- the acting user; no reference: the history outlives him
    H_USER_NAME varchar(101) NOT NULL DEFAULT '',  -- his name at the time
    H_BY_RACK   smallint     NOT NULL DEFAULT 0,   -- 1: the rack's control system made the change
    H_DB_USER   name         NOT NULL DEFAULT session_user,
    H_CLIENT    varchar(60)  NOT NULL DEFAULT coalesce(host(inet_client_addr()), 'local'),
    H_TABLE     varchar(63)  NOT NULL,   -- OPERS, OPERS_ARCHIV, WAGONS, ...
    H_ROW_ID    integer      NOT NULL,   -- the row's identifier (OP_ID, W_ID, ...)
    H_ROW_TEXT  varchar(100) NOT NULL DEFAULT '',  -- the row as users name it (number, code)
    -- I insert, U update, D delete, A moved to the archive
    H_ACTION    char(1)      NOT NULL,
    -- the changed columns (lower-case names) before and after; NULL for the
    -- side an insert or a delete does not have
    H_OLD       jsonb,
    H_NEW       jsonb,
    CONSTRAINT change_history_by_rack_check CHECK (H_BY_RACK IN (0, 1)),
    CONSTRAINT change_history_action_check CHECK (H_ACTION IN ('I', 'U', 'D', 'A'))
);

CREATE INDEX change_history_row_idx ON dbo.CHANGE_HISTORY (H_TABLE, H_ROW_ID);
CREATE INDEX change_history_time_idx ON dbo.CHANGE_HISTORY (H_TIME);

REVOKE ALL ON dbo.CHANGE_HISTORY FROM PUBLIC;

-- How long the retention job keeps the history, in days.
INSERT INTO dbo.SETTINGS (S_NAME, S_VALUE) VALUES ('HISTORY_KEEP_DAYS', 1830);

-- Writes the history row of a changed row: of an update the columns that
-- changed, of an insert or a delete those with a value (an empty text is
-- none). Arguments of the trigger: the identifier column, the column users
-- name the row by, then the columns whose values are never copied (a
-- password hash: its change is recorded as "***").
CREATE FUNCTION dbo.history_write() RETURNS trigger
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
            SELECT 1 FROM dbo.USER_SESSIONS s
            WHERE s.US_HASH = sha256(convert_to(coalesce(current_setting('veks.session', true), ''), 'UTF8'))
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

-- Refuses every change of the history but the deletes of the retention job
-- (dbo.history_purge), which sets veks.history_retention, run by a member of
-- the table's owner: the role the session acts as, so that no procedure run
-- for a workstation or the rack, whatever its owner, passes.
CREATE FUNCTION dbo.history_guard() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_caller name := CASE current_setting('role')
                         WHEN 'none' THEN session_user
                         ELSE current_setting('role')::name END;
BEGIN
    IF TG_OP = 'DELETE' AND current_setting('veks.history_retention', true) = 'on'
       AND pg_has_role(v_caller, (SELECT c.relowner FROM pg_class c WHERE c.oid = TG_RELID), 'MEMBER') THEN
        RETURN OLD;
    END IF;
    RAISE EXCEPTION 'the change history is append-only: % refused', TG_OP
        USING ERRCODE = 'insufficient_privilege',
              HINT = 'Old rows are removed only by dbo.history_purge, run by the owner of dbo.CHANGE_HISTORY.';
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.history_write(), dbo.history_guard() FROM PUBLIC;

CREATE TRIGGER change_history_append_only BEFORE UPDATE OR DELETE ON dbo.CHANGE_HISTORY
    FOR EACH ROW EXECUTE FUNCTION dbo.history_guard();
CREATE TRIGGER change_history_no_truncate BEFORE TRUNCATE ON dbo.CHANGE_HISTORY
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.history_guard();

CREATE TRIGGER opers_history AFTER INSERT OR UPDATE OR DELETE ON dbo.OPERS
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('op_id', 'op_nomer');
CREATE TRIGGER opers_archiv_history AFTER INSERT OR UPDATE OR DELETE ON dbo.OPERS_ARCHIV
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('op_id', 'op_nomer');
CREATE TRIGGER sealtype_history AFTER INSERT OR UPDATE OR DELETE ON dbo.SEALTYPE
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('st_id', 'st_code');
CREATE TRIGGER wagontype_history AFTER INSERT OR UPDATE OR DELETE ON dbo.WAGONTYPE
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('wt_id', 'wt_code');
CREATE TRIGGER wagons_history AFTER INSERT OR UPDATE OR DELETE ON dbo.WAGONS
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('w_id', 'w_nomer');
CREATE TRIGGER tanks_history AFTER INSERT OR UPDATE OR DELETE ON dbo.TANKS
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('t_id', 't_nomer');
CREATE TRIGGER products_history AFTER INSERT OR UPDATE OR DELETE ON dbo.PRODUCTS
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('p_id', 'p_code');
CREATE TRIGGER charges_history AFTER INSERT OR UPDATE OR DELETE ON dbo.CHARGES
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('ch_id', 'ch_nomer');
CREATE TRIGGER orderdat_history AFTER INSERT OR UPDATE OR DELETE ON dbo.ORDERDAT
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('od_id', 'od_order_nomer');
CREATE TRIGGER users_history AFTER INSERT OR UPDATE OR DELETE ON dbo.USERS
    FOR EACH ROW EXECUTE FUNCTION dbo.history_write('u_id', 'u_login', 'u_psw_hash');

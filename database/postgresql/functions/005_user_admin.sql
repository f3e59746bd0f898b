-- User administration: the list of users and the procedures of the
-- administrators. Here the acting user is p_user_id and p_u_id the user being
-- changed, except in Proc_Del_USER, whose names are the other way round.
-- Status rows as in 002_helpers.sql.
--
-- An administrator can neither lock himself out (block himself, lower his own
-- level, delete himself) nor act on or grant a level above his own. Only an
-- active administrator acts, so he remains one whomever he blocks: at least
-- one active administrator always remains. These procedures run one at a
-- time and check their acting administrator only once the one before has
-- ended, so that this holds also when two administrators block each other at
-- the same moment. The user with identifier 1 is the built-in administrator:
-- only his password can be changed.
--
-- A new or renamed login must be of the form of dbo.login_refusal.
--
-- A user who is blocked, deleted or given a new password loses his sessions
-- at once: a program of his that still runs changes nothing more. A new
-- password of one's own ends one's other sessions only.

CREATE VIEW dbo.V_USERS AS
    SELECT u.U_LOGIN, u.U_FAMALY, u.U_NAME, a.AT_NAME,
           (CASE u.U_KEY_ACTIVE WHEN 1 THEN 'Да' ELSE 'Нет' END)::varchar AS U_ACTIVE,
           u.U_ID, u.U_ACCESS_ID, u.U_KEY_ACTIVE
    FROM dbo.USERS u
    JOIN dbo.ACCESS_TYPES a ON a.AT_ID = u.U_ACCESS_ID
    ORDER BY u.U_LOGIN;

GRANT SELECT ON dbo.V_USERS TO veks_user;

-- The level of an active administrator, or NULL with the refusal in msg.
-- A caller that is no active administrator of the session it presented is
-- refused at once, without any lock; one that is waits for any other change
-- of users to end (a lock held to the end of the transaction, the table's
-- oid as its key) and is checked again, so that the check sees that change.
-- The login a refused one collides with, as it is stored: another letter
-- case or blanks around it make the same login (the unique index folds them),
-- so the refusal names the user's login that is there, not the typed one.
CREATE FUNCTION dbo.login_taken_by(p_login varchar, p_u_id integer) RETURNS varchar
    LANGUAGE sql STABLE
    SET search_path = dbo, pg_temp
    RETURN coalesce((SELECT u.U_LOGIN FROM dbo.USERS u
                     WHERE lower(btrim(u.U_LOGIN)) = lower(btrim(p_login)) AND u.U_ID IS DISTINCT FROM p_u_id
                     ORDER BY u.U_ID LIMIT 1), p_login);

CREATE FUNCTION dbo.admin_level(p_user_id integer, OUT level integer, OUT msg varchar)
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    msg := dbo.acting_user_refusal(p_user_id, 3);
    IF msg IS NOT NULL THEN
        RETURN;
    END IF;
    PERFORM pg_advisory_xact_lock('dbo.USERS'::regclass::oid::bigint);
    msg := dbo.acting_user_refusal(p_user_id, 3);
    IF msg IS NULL THEN
        SELECT u.U_ACCESS_ID INTO level FROM dbo.USERS u WHERE u.U_ID = p_user_id;
    END IF;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.admin_level(integer) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION dbo.login_taken_by(varchar, integer) FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Ins_USER(u_login varchar, u_name varchar, u_famaly varchar,
                                  u_access_id integer, u_password varchar, user_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
    SET plan_cache_mode = force_generic_plan
AS $$
#variable_conflict use_column
DECLARE
    p_u_login ALIAS FOR u_login;
    p_u_name ALIAS FOR u_name;
    p_u_famaly ALIAS FOR u_famaly;
    p_u_access_id ALIAS FOR u_access_id;
    p_u_password ALIAS FOR u_password;
    p_user_id ALIAS FOR user_id;
    v_actor record := dbo.admin_level(p_user_id);
    v_login varchar := dbo.login_form(p_u_login);
    v_level integer := p_u_access_id;
    v_id integer;
    v_refusal varchar;
BEGIN
    IF v_actor.msg IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_actor.msg); RETURN;
    END IF;
    v_refusal := dbo.login_refusal(v_login, NULL);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    IF dbo.password_refusal(p_u_password) IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, dbo.password_refusal(p_u_password)); RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.ACCESS_TYPES a WHERE a.AT_ID = v_level) THEN
        RETURN QUERY VALUES (0, 2, 'Тип доступа указан неверно!'::varchar); RETURN;
    END IF;
    IF v_level > v_actor.level THEN
        RETURN QUERY VALUES (0, 1, 'Нельзя назначить уровень доступа выше собственного!'::varchar);
        RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.USERS AS u (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_KEY_ACTIVE, U_PSW_HASH)
        VALUES (v_login, btrim(coalesce(p_u_famaly, '')), btrim(coalesce(p_u_name, '')), v_level, 1,
                dbo.password_hash(p_u_password))
        RETURNING u.U_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Пользователь с Login «%s» уже существует!', dbo.login_taken_by(v_login, v_id)));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_USER(u_id integer, u_login varchar, u_name varchar,
                                  u_famaly varchar, u_access_id integer, u_key_active integer,
                                  user_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_u_id ALIAS FOR u_id;
    p_u_login ALIAS FOR u_login;
    p_u_name ALIAS FOR u_name;
    p_u_famaly ALIAS FOR u_famaly;
    p_u_access_id ALIAS FOR u_access_id;
    p_u_key_active ALIAS FOR u_key_active;
    p_user_id ALIAS FOR user_id;
    v_actor record := dbo.admin_level(p_user_id);
    v_actor_id integer := p_user_id;
    v_id integer := p_u_id;
    v_login varchar := dbo.login_form(p_u_login);
    v_level integer := p_u_access_id;
    v_active integer := p_u_key_active;
    v_target dbo.USERS%ROWTYPE;
    v_refusal varchar;
BEGIN
    IF v_actor.msg IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_actor.msg); RETURN;
    END IF;
    SELECT * INTO v_target FROM dbo.USERS u WHERE u.U_ID = v_id FOR UPDATE;
    IF NOT FOUND THEN
        RETURN QUERY VALUES (0, 3, 'Пользователь не найден!'::varchar); RETURN;
    END IF;
    IF v_id = 1 THEN
        RETURN QUERY VALUES (0, 5, 'Встроенного администратора изменить нельзя!'::varchar); RETURN;
    END IF;
    IF v_target.U_ACCESS_ID > v_actor.level OR v_level > v_actor.level THEN
        RETURN QUERY VALUES (0, 1, 'Нельзя назначить уровень доступа выше собственного!'::varchar);
        RETURN;
    END IF;
    v_refusal := dbo.login_refusal(v_login, v_id);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.ACCESS_TYPES a WHERE a.AT_ID = v_level) THEN
        RETURN QUERY VALUES (0, 2, 'Тип доступа указан неверно!'::varchar); RETURN;
    END IF;
    IF v_active IS NULL OR v_active NOT IN (0, 1) THEN
        RETURN QUERY VALUES (0, 2, 'Признак блокировки указан неверно!'::varchar); RETURN;
    END IF;
    IF v_id = v_actor_id AND (v_active = 0 OR v_level < v_actor.level) THEN
        RETURN QUERY VALUES (0, 5,
            'Нельзя заблокировать себя или понизить свой уровень доступа!'::varchar);
        RETURN;
    END IF;
    BEGIN
        UPDATE dbo.USERS u
        SET U_LOGIN = v_login, U_NAME = btrim(coalesce(p_u_name, '')),
            U_FAMALY = btrim(coalesce(p_u_famaly, '')), U_ACCESS_ID = v_level,
            U_KEY_ACTIVE = v_active
        WHERE u.U_ID = v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Пользователь с Login «%s» уже существует!', dbo.login_taken_by(v_login, v_id)));
            RETURN;
    END;
    IF v_active = 0 THEN
        DELETE FROM dbo.USER_SESSIONS s WHERE s.US_U_ID = v_id;
    END IF;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_Psw_USER(u_id integer, u_password varchar, user_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
    SET plan_cache_mode = force_generic_plan
AS $$
#variable_conflict use_column
DECLARE
    p_u_id ALIAS FOR u_id;
    p_u_password ALIAS FOR u_password;
    p_user_id ALIAS FOR user_id;
    v_actor record := dbo.admin_level(p_user_id);
    v_id integer := p_u_id;
    v_level integer;
BEGIN
    IF v_actor.msg IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_actor.msg); RETURN;
    END IF;
    SELECT u.U_ACCESS_ID INTO v_level FROM dbo.USERS u WHERE u.U_ID = v_id FOR UPDATE;
    IF NOT FOUND THEN
        RETURN QUERY VALUES (0, 3, 'Пользователь не найден!'::varchar); RETURN;
    END IF;
    IF v_level > v_actor.level THEN
        RETURN QUERY VALUES (0, 1, 'Недостаточно прав для этого действия!'::varchar); RETURN;
    END IF;
    IF dbo.password_refusal(p_u_password) IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, dbo.password_refusal(p_u_password)); RETURN;
    END IF;
    UPDATE dbo.USERS u SET U_PSW_HASH = dbo.password_hash(p_u_password)
    WHERE u.U_ID = v_id;
    -- all but the session of this connection, whose user is the one acting
    DELETE FROM dbo.USER_SESSIONS s
    WHERE s.US_U_ID = v_id
      AND s.US_ID IS DISTINCT FROM (dbo.this_connection()).CS_US_ID;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

-- p_user_id is the user to delete, p_u_id the acting administrator.
CREATE FUNCTION dbo.Proc_Del_USER(user_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_user_id ALIAS FOR user_id;
    p_u_id ALIAS FOR u_id;
    v_actor record := dbo.admin_level(p_u_id);
    v_actor_id integer := p_u_id;
    v_id integer := p_user_id;
    v_target dbo.USERS%ROWTYPE;
BEGIN
    IF v_actor.msg IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_actor.msg); RETURN;
    END IF;
    SELECT * INTO v_target FROM dbo.USERS u WHERE u.U_ID = v_id FOR UPDATE;
    IF NOT FOUND THEN
        RETURN QUERY VALUES (0, 3, 'Пользователь не найден!'::varchar); RETURN;
    END IF;
    IF v_id = 1 OR v_id = v_actor_id THEN
        RETURN QUERY VALUES (0, 5, 'Этого пользователя удалить нельзя!'::varchar); RETURN;
    END IF;
    IF v_target.U_ACCESS_ID > v_actor.level THEN
        RETURN QUERY VALUES (0, 1, 'Недостаточно прав для этого действия!'::varchar); RETURN;
    END IF;
    IF v_target.U_KEY_ACTIVE <> 0 THEN
        RETURN QUERY VALUES (0, 5,
            'Удалить можно только заблокированного пользователя!'::varchar);
        RETURN;
    END IF;
    BEGIN
        DELETE FROM dbo.USERS u WHERE u.U_ID = v_id;
    EXCEPTION
        -- operations keep who created and who loaded them
        WHEN foreign_key_violation THEN
            RETURN QUERY VALUES (0, 5,
                'Пользователь указан в заказах, удаление невозможно!'::varchar);
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

REVOKE EXECUTE ON FUNCTION
    dbo.Proc_Ins_USER(varchar, varchar, varchar, integer, varchar, integer),
    dbo.Proc_Upd_USER(integer, varchar, varchar, varchar, integer, integer, integer),
    dbo.Proc_Upd_Psw_USER(integer, varchar, integer),
    dbo.Proc_Del_USER(integer, integer)
FROM PUBLIC;

GRANT EXECUTE ON FUNCTION
    dbo.Proc_Ins_USER(varchar, varchar, varchar, integer, varchar, integer),
    dbo.Proc_Upd_USER(integer, varchar, varchar, varchar, integer, integer, integer),
    dbo.Proc_Upd_Psw_USER(integer, varchar, integer),
    dbo.Proc_Del_USER(integer, integer)
TO veks_user;

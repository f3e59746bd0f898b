-- The login, the workstation sessions and the acting-user check that every
-- changing procedure makes. All workstations may share one database login,
-- so the acting user that a procedure receives proves nothing by itself: it
-- must be the user whose login the database accepted last at the calling
-- workstation. A workstation is the database login (session_user, which
-- SECURITY DEFINER leaves alone) and the client address ('local' over a Unix
-- socket), the key of the report parameters too.
--
-- Many dispatchers behind one address and one login (a terminal server, NAT)
-- are one workstation here and share one session: each of them needs a
-- database login of his own (a member of veks_user).
--
-- The program's logout makes no database call; it sends the acting user 0
-- from then on, which no user has. A session ends only when the next login at
-- the workstation replaces it, or when its user is deleted.

CREATE FUNCTION dbo.workstation_client() RETURNS varchar
    LANGUAGE sql STABLE
    RETURN coalesce(host(inet_client_addr()), 'local');

-- The calling workstation's session, if any. Plain SQL, so that it is inlined
-- into the caller's query and stays a primary-key lookup.
CREATE FUNCTION dbo.workstation_session() RETURNS SETOF dbo.WORKSTATION_SESSIONS
    LANGUAGE sql STABLE
BEGIN ATOMIC
    SELECT s.WS_DB_USER, s.WS_CLIENT, s.WS_U_ID, s.WS_LOGIN_TIME
    FROM dbo.WORKSTATION_SESSIONS s
    WHERE s.WS_DB_USER = session_user AND s.WS_CLIENT = dbo.workstation_client();
END;

REVOKE EXECUTE ON FUNCTION dbo.workstation_client(), dbo.workstation_session() FROM PUBLIC;

-- NULL when the acting user may make a change that needs p_min_level,
-- otherwise the message of the refusal. The acting user must be the one
-- logged in at the calling workstation. The rack's control system is exempt:
-- it logs in with a role of its own, not through the login procedure, and
-- names the rack operator that it has identified itself. It is recognised by the role the session acts as
-- (its SET ROLE, else its login; SECURITY DEFINER changes neither) holding
-- veks_rack and not veks_user, so a login that holds both is checked.
CREATE FUNCTION dbo.acting_user_refusal(p_user_id integer, p_min_level integer)
    RETURNS varchar
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_user dbo.USERS%ROWTYPE;
    v_caller name := CASE current_setting('role')
                         WHEN 'none' THEN session_user
                         ELSE current_setting('role')::name END;
    v_logged_in integer;
BEGIN
    IF NOT (pg_has_role(v_caller, 'veks_rack', 'MEMBER')
            AND NOT pg_has_role(v_caller, 'veks_user', 'MEMBER')) THEN
        SELECT s.WS_U_ID INTO v_logged_in FROM dbo.workstation_session() s;
        -- checked first, so that a forged identifier learns nothing about its user
        IF NOT coalesce(v_logged_in = p_user_id, false) THEN
            RETURN 'Пользователь не зарегистрирован на этом рабочем месте!';
        END IF;
    END IF;
    SELECT * INTO v_user FROM dbo.USERS WHERE USERS.U_ID = p_user_id;
    IF NOT FOUND THEN
        RETURN 'Пользователь не зарегистрирован!';
    END IF;
    IF v_user.U_KEY_ACTIVE = 0 THEN
        RETURN 'Пользователь заблокирован!';
    END IF;
    IF v_user.U_ACCESS_ID < p_min_level THEN
        RETURN 'Недостаточно прав для этого действия!';
    END IF;
    RETURN NULL;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.acting_user_refusal(integer, integer) FROM PUBLIC;

-- The login answer: U_ID, display text, access level, result code, message.
-- An accepted login becomes the workstation's session in place of the
-- previous one. A refused login leaves the previous session alone: the
-- program keeps its user logged in then.
CREATE FUNCTION dbo.Proc_USER_REGISTRATION(U_LOGIN varchar, U_PSW varchar)
    RETURNS TABLE (RES_U_ID integer, RES_CAPTION varchar, RES_ACCESS integer,
                   RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_user dbo.USERS%ROWTYPE;
    v_hash text;
    v_caption varchar;
BEGIN
    SELECT * INTO v_user FROM dbo.USERS u WHERE u.U_LOGIN = coalesce($1, '');
    -- An unknown login costs the same hashing as a known one.
    v_hash := coalesce(v_user.U_PSW_HASH, '$2a$06$' || repeat('.', 53));
    IF v_user.U_ID IS NULL OR public.crypt(coalesce($2, ''), v_hash) <> v_hash THEN
        RETURN QUERY SELECT 0, ''::varchar, 0, 1,
            'Неверное имя пользователя или пароль!'::varchar;
        RETURN;
    END IF;
    IF v_user.U_KEY_ACTIVE = 0 THEN
        RETURN QUERY SELECT 0, ''::varchar, 0, 2,
            'Пользователь заблокирован!'::varchar;
        RETURN;
    END IF;
    INSERT INTO dbo.WORKSTATION_SESSIONS AS s (WS_DB_USER, WS_CLIENT, WS_U_ID, WS_LOGIN_TIME)
    VALUES (session_user, dbo.workstation_client(), v_user.U_ID, localtimestamp)
    ON CONFLICT (WS_DB_USER, WS_CLIENT) DO UPDATE
        SET WS_U_ID = excluded.WS_U_ID, WS_LOGIN_TIME = excluded.WS_LOGIN_TIME;
    v_caption := btrim(v_user.U_FAMALY || ' ' || v_user.U_NAME);
    IF v_caption = '' THEN
        v_caption := v_user.U_LOGIN;
    END IF;
    RETURN QUERY SELECT v_user.U_ID, v_caption, v_user.U_ACCESS_ID::integer, 0, ''::varchar;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.Proc_USER_REGISTRATION(varchar, varchar) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dbo.Proc_USER_REGISTRATION(varchar, varchar) TO veks_user;

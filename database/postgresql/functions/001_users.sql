-- The login, the sessions of the running programs and the acting-user check
-- that every changing procedure makes.
--
-- Workstations may share one database login and one address, so neither
-- says who acts. An accepted login opens a session and answers its secret
-- (256 random bits as hex); the database keeps only the secret's SHA-256.
-- The program holds the secret in memory and presents it on each connection
-- it opens (dbo.Proc_USER_SESSION), and a change is accepted only from the
-- user of the session presented on the calling connection. Another process
-- never learns the secret, so it gets no rights, whatever its login and
-- address. Logout and the end of the program end the session
-- (dbo.Proc_USER_LOGOUT); one that nobody used for SESSION_IDLE_MINUTES ends
-- by itself, and a deleted user's sessions go with him.

-- A setting of dbo.SETTINGS, or the default when it is missing.
CREATE FUNCTION dbo.setting(p_name varchar, p_default integer) RETURNS integer
    LANGUAGE sql STABLE
    RETURN coalesce((SELECT s.S_VALUE FROM dbo.SETTINGS s WHERE s.S_NAME = p_name)::integer, p_default);

-- The same for a setting that may hold a fraction.
CREATE FUNCTION dbo.setting_number(p_name varchar, p_default numeric) RETURNS numeric
    LANGUAGE sql STABLE
    RETURN coalesce((SELECT s.S_VALUE FROM dbo.SETTINGS s WHERE s.S_NAME = p_name), p_default);

-- The bcrypt cost of new password hashes, from the setting.
CREATE FUNCTION dbo.password_hash_cost() RETURNS integer
    LANGUAGE sql STABLE
    RETURN least(greatest(dbo.setting('PASSWORD_HASH_COST', 10), 4), 31);

-- A new bcrypt hash of the password at that cost.
CREATE FUNCTION dbo.password_hash(p_password varchar) RETURNS text
    LANGUAGE sql VOLATILE
    RETURN public.crypt(p_password, public.gen_salt('bf', dbo.password_hash_cost()));

CREATE FUNCTION dbo.session_hash(p_secret varchar) RETURNS bytea
    LANGUAGE sql IMMUTABLE STRICT
    RETURN sha256(convert_to(p_secret, 'UTF8'));

-- How the program names a user: family name and name, else the login.
CREATE FUNCTION dbo.user_caption(p_user dbo.USERS) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    RETURN coalesce(nullif(btrim(p_user.U_FAMALY || ' ' || p_user.U_NAME), ''), p_user.U_LOGIN);

-- How long a session may go unused before it ends by itself.
CREATE FUNCTION dbo.session_idle() RETURNS interval
    LANGUAGE sql STABLE
    RETURN make_interval(mins => dbo.setting('SESSION_IDLE_MINUTES', 720));

CREATE FUNCTION dbo.session_client() RETURNS varchar
    LANGUAGE sql STABLE
    RETURN coalesce(host(inet_client_addr()), 'local');

-- The session presented on the calling connection, as long as it has not
-- been idle too long; its use keeps it alive. NULL when there is none, the
-- secret is unknown or belongs to another database login. p_expired tells an
-- ended idle session from none. An idle session stays in the table, unusable,
-- so that every connection of its program, also one opened afterwards for a
-- new window, is told why; the login removes it a month later.
CREATE FUNCTION dbo.presented_session(OUT p_session dbo.USER_SESSIONS, OUT p_expired boolean)
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    p_expired := false;
    SELECT * INTO p_session FROM dbo.USER_SESSIONS s
    WHERE s.US_HASH = dbo.session_hash(current_setting('veks.session', true))
      AND s.US_DB_USER = session_user;
    IF p_session.US_ID IS NULL THEN
        RETURN;
    END IF;
    IF p_session.US_LAST_USED < localtimestamp - dbo.session_idle() THEN
        p_session := NULL;
        p_expired := true;
        RETURN;
    END IF;
    -- once a minute is enough to keep it alive
    UPDATE dbo.USER_SESSIONS s SET US_LAST_USED = localtimestamp
    WHERE s.US_ID = p_session.US_ID AND s.US_LAST_USED < localtimestamp - interval '1 minute';
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.setting(varchar, integer), dbo.setting_number(varchar, numeric),
    dbo.password_hash_cost(),
    dbo.password_hash(varchar), dbo.user_caption(dbo.USERS), dbo.session_hash(varchar),
    dbo.session_idle(), dbo.session_client(), dbo.presented_session() FROM PUBLIC;

-- NULL when the acting user may make a change that needs p_min_level,
-- otherwise the message of the refusal. The acting user must be the user of
-- the session presented on the calling connection. The rack's control system
-- is exempt: it logs in with a role of its own, not through the login
-- procedure, and names the rack operator that it has identified itself. It is
-- recognised by the role the session acts as (its SET ROLE, else its login;
-- SECURITY DEFINER changes neither) holding veks_rack and not veks_user, so a
-- login that holds both is checked.
CREATE FUNCTION dbo.acting_user_refusal(p_user_id integer, p_min_level integer)
    RETURNS varchar
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_user dbo.USERS%ROWTYPE;
    v_caller name := CASE current_setting('role')
                         WHEN 'none' THEN session_user
                         ELSE current_setting('role')::name END;
    v_presented record;
BEGIN
    IF NOT (pg_has_role(v_caller, 'veks_rack', 'MEMBER')
            AND NOT pg_has_role(v_caller, 'veks_user', 'MEMBER')) THEN
        v_presented := dbo.presented_session();
        IF v_presented.p_expired THEN
            RETURN 'Сеанс работы пользователя истек, зарегистрируйтесь снова!';
        END IF;
        -- checked first, so that a forged identifier learns nothing about its user
        IF NOT coalesce((v_presented.p_session).US_U_ID = p_user_id, false) THEN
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
    -- the user the change history names (functions/014_change_history.sql)
    PERFORM dbo.name_acting_user(p_user_id);
    RETURN NULL;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.acting_user_refusal(integer, integer) FROM PUBLIC;

-- The login answer: U_ID, display text, access level, result code, message,
-- and the secret of the new session (empty when refused). A refused login
-- leaves the program's previous session alone: it keeps its user logged in.
--
-- An unknown login costs one bcrypt hashing at the current cost, as a known
-- one with a wrong password does, so the time of the answer does not tell
-- them apart. Every refusal is recorded in LOGIN_REFUSALS; after five in a
-- row the login as typed is refused for a minute whatever the password, and
-- an accepted login starts the count anew. A hash of an older cost is made
-- anew at the login that proves the password.
CREATE FUNCTION dbo.Proc_USER_REGISTRATION(U_LOGIN varchar, U_PSW varchar)
    RETURNS TABLE (RES_U_ID integer, RES_CAPTION varchar, RES_ACCESS integer,
                   RES_CODE integer, RES_MSG varchar, RES_SESSION varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_login varchar := coalesce($1, '');
    v_password varchar := coalesce($2, '');
    v_key varchar := left(v_login, 100);
    v_lock dbo.LOGIN_LOCKS%ROWTYPE;
    v_user dbo.USERS%ROWTYPE;
    v_code integer := 0;
    v_msg varchar;
    v_secret varchar;
BEGIN
    SELECT * INTO v_lock FROM dbo.LOGIN_LOCKS l WHERE l.LL_LOGIN = v_key FOR UPDATE;
    IF v_lock.LL_LOCKED_UNTIL > localtimestamp THEN
        v_code := 3;
        v_msg := 'Слишком много неудачных попыток входа. Повторите через минуту!';
    ELSE
        SELECT * INTO v_user FROM dbo.USERS u WHERE u.U_LOGIN = v_login;
        IF v_user.U_ID IS NULL THEN
            PERFORM dbo.password_hash(v_password);  -- what checking a known login costs
            v_code := 1;
            v_msg := 'Неверное имя пользователя или пароль!';
        ELSIF public.crypt(v_password, v_user.U_PSW_HASH) <> v_user.U_PSW_HASH THEN
            v_code := 1;
            v_msg := 'Неверное имя пользователя или пароль!';
        ELSIF v_user.U_KEY_ACTIVE = 0 THEN
            v_code := 2;
            v_msg := 'Пользователь заблокирован!';
        END IF;
    END IF;

    IF v_code <> 0 THEN
        INSERT INTO dbo.LOGIN_REFUSALS (LR_LOGIN, LR_DB_USER, LR_CLIENT, LR_MSG)
        VALUES (v_key, session_user, dbo.session_client(), v_msg);
        IF v_code <> 3 THEN
            INSERT INTO dbo.LOGIN_LOCKS AS l (LL_LOGIN, LL_REFUSALS) VALUES (v_key, 1)
            ON CONFLICT (LL_LOGIN) DO UPDATE SET LL_REFUSALS = l.LL_REFUSALS + 1
            RETURNING * INTO v_lock;
            IF v_lock.LL_REFUSALS >= 5 THEN
                UPDATE dbo.LOGIN_LOCKS l
                SET LL_REFUSALS = 0, LL_LOCKED_UNTIL = localtimestamp + interval '60 seconds'
                WHERE l.LL_LOGIN = v_key;
            END IF;
        END IF;
        RETURN QUERY SELECT 0, ''::varchar, 0, v_code, v_msg, ''::varchar;
        RETURN;
    END IF;

    DELETE FROM dbo.LOGIN_LOCKS l WHERE l.LL_LOGIN = v_key;
    IF substr(v_user.U_PSW_HASH, 1, 7) <> format('$2a$%s$', lpad(dbo.password_hash_cost()::text, 2, '0')) THEN
        UPDATE dbo.USERS u SET U_PSW_HASH = dbo.password_hash(v_password) WHERE u.U_ID = v_user.U_ID;
    END IF;
    DELETE FROM dbo.USER_SESSIONS s
    WHERE s.US_LAST_USED < localtimestamp - dbo.session_idle() - interval '30 days';
    v_secret := encode(public.gen_random_bytes(32), 'hex');
    INSERT INTO dbo.USER_SESSIONS (US_HASH, US_U_ID, US_DB_USER, US_CLIENT)
    VALUES (dbo.session_hash(v_secret), v_user.U_ID, session_user, dbo.session_client());
    RETURN QUERY SELECT v_user.U_ID, dbo.user_caption(v_user), v_user.U_ACCESS_ID::integer, 0, ''::varchar,
        v_secret;
END
$$;

-- Presents a session on the calling connection: from now on the connection
-- acts for its user. RES_ID is that user, or 0 with code 1 when the secret
-- opens no session of this database login.
CREATE FUNCTION dbo.Proc_USER_SESSION(US_SECRET varchar)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_presented record;
BEGIN
    -- a session-wide setting, kept after this function returns
    PERFORM set_config('veks.session', coalesce(US_SECRET, ''), false);
    v_presented := dbo.presented_session();
    IF (v_presented.p_session).US_ID IS NULL THEN
        RETURN QUERY VALUES (0, 1, 'Сеанс работы пользователя не найден или истек!'::varchar);
        RETURN;
    END IF;
    RETURN QUERY VALUES ((v_presented.p_session).US_U_ID, 0, ''::varchar);
END
$$;

-- Ends the session of this secret: logout and the end of the program.
-- RES_ID is the number of sessions ended, 0 or 1.
CREATE FUNCTION dbo.Proc_USER_LOGOUT(US_SECRET varchar)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_ended integer;
BEGIN
    DELETE FROM dbo.USER_SESSIONS s
    WHERE s.US_HASH = dbo.session_hash(coalesce(US_SECRET, '')) AND s.US_DB_USER = session_user;
    GET DIAGNOSTICS v_ended = ROW_COUNT;
    RETURN QUERY VALUES (v_ended, 0, ''::varchar);
END
$$;

-- For the administrators of the database: who was refused, when and where.
CREATE VIEW dbo.V_LOGIN_REFUSALS AS
    SELECT r.LR_TIME, r.LR_LOGIN, r.LR_DB_USER, r.LR_CLIENT, r.LR_MSG
    FROM dbo.LOGIN_REFUSALS r
    ORDER BY r.LR_TIME DESC, r.LR_ID DESC;

REVOKE EXECUTE ON FUNCTION dbo.Proc_USER_REGISTRATION(varchar, varchar),
    dbo.Proc_USER_SESSION(varchar), dbo.Proc_USER_LOGOUT(varchar) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dbo.Proc_USER_REGISTRATION(varchar, varchar),
    dbo.Proc_USER_SESSION(varchar), dbo.Proc_USER_LOGOUT(varchar) TO veks_user;

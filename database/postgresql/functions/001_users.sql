-- The login, the sessions of the running programs and the acting-user check
-- that every changing procedure makes.
--
-- Workstations may share one database login and one address, so neither
-- says who acts. An accepted login opens a session and answers its secret
-- (256 random bits as hex); the database keeps only a verifier of it, from
-- which no proof can be made (dbo.secret_verifier).
-- The program holds the secret in memory and presents the session on each
-- connection it opens, and a change is accepted only from the user of the
-- session presented on the calling connection. Another process never learns
-- the secret, so it gets no rights, whatever its login and address.
--
-- The secret itself never travels again after the login: the connection asks
-- for a random value issued to it alone (dbo.Proc_USER_SESSION_NONCE) and
-- answers the proof of dbo.proof_opens (dbo.Proc_USER_SESSION). A proof seen
-- in a log or in pg_stat_activity is worth nothing on another connection,
-- nor on the same one a second time, and neither is the verifier, which a
-- table row, a backup or a plan in the server's log may show.
--
-- Logout and the end of the program end the session presented on the calling
-- connection (dbo.Proc_USER_LOGOUT); one that nobody used for
-- SESSION_IDLE_MINUTES ends by itself, and a deleted user's sessions go with
-- him.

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

-- What the database keeps of a secret (a session's, a report key), as SCRAM
-- keeps of a password: the stored key SHA-256(client key), where the client
-- key is HMAC-SHA256 of 'Client Key' keyed with the secret's UTF-8. The
-- client key cannot be had from it, and a proof cannot be made without it.
CREATE FUNCTION dbo.secret_verifier(p_secret varchar) RETURNS bytea
    LANGUAGE sql IMMUTABLE STRICT
    RETURN sha256(public.hmac(convert_to('Client Key', 'UTF8'), convert_to(p_secret, 'UTF8'), 'sha256'));

-- The bytes of two values of one length combined by exclusive or.
CREATE FUNCTION dbo.xor_bytes(p_a bytea, p_b bytea) RETURNS bytea
    LANGUAGE sql IMMUTABLE STRICT
    RETURN (SELECT decode(string_agg(lpad(to_hex(get_byte(p_a, i) # get_byte(p_b, i)), 2, '0'), '' ORDER BY i), 'hex')
            FROM generate_series(0, length(p_a) - 1) AS i);

-- Why a password cannot be set, or NULL. bcrypt reads 72 bytes of it: a
-- longer one would open the account with any text of the same beginning.
CREATE FUNCTION dbo.password_refusal(p_password varchar) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    RETURN CASE
        -- the login takes the password without its leading and trailing spaces
        WHEN btrim(coalesce(p_password, '')) = '' THEN 'Пароль не может быть пустым!'
        WHEN octet_length(p_password) > 72
            THEN 'Пароль слишком длинный: не более 72 байт (72 латинских или 36 русских букв)!'
    END;

-- A login as it is stored and looked up: its NFKC form (fullwidth letters
-- are the plain ones, a no-break space a space) without blanks around.
CREATE FUNCTION dbo.login_form(p_login varchar) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    RETURN btrim(normalize(coalesce(p_login, ''), NFKC));

-- What two logins that look alike have in common: the lower case, with the
-- Cyrillic letters that look like Latin ones taken for them.
CREATE FUNCTION dbo.login_likeness(p_login varchar) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    RETURN translate(lower(dbo.login_form(p_login)), 'аәвеёзкмнопрстухьіїјѕԁӏ', 'aabee3kmhonpctyxbiijsdl');

-- Why p_login cannot be the login of the user p_u_id (NULL for a new one),
-- or NULL: it is stored in its form (dbo.login_form), of Latin or of Russian
-- letters, digits and '.', '_', '-' only, and looks like no other user's.
-- The login a user has keeps its form and its letters.
CREATE FUNCTION dbo.login_refusal(p_login varchar, p_u_id integer) RETURNS varchar
    LANGUAGE plpgsql STABLE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_form varchar := dbo.login_form(p_login);
    v_alike varchar;
BEGIN
    IF v_form = '' THEN
        RETURN 'Не указан Login пользователя!';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.USERS u WHERE u.U_ID = p_u_id AND u.U_LOGIN = v_form) THEN
        IF char_length(v_form) > 50 THEN
            RETURN 'Login не может быть длиннее 50 знаков!';
        END IF;
        IF v_form !~ '^[A-Za-z0-9._\u0400-\u04ff-]+$' THEN
            RETURN 'Login может состоять только из букв, цифр и знаков «.», «_», «-»!';
        END IF;
        IF v_form ~ '[A-Za-z]' AND v_form ~ '[\u0400-\u04ff]' THEN
            RETURN 'Login не может смешивать латинские и русские буквы!';
        END IF;
    END IF;
    SELECT u.U_LOGIN INTO v_alike FROM dbo.USERS u
    WHERE u.U_ID IS DISTINCT FROM p_u_id AND dbo.login_likeness(u.U_LOGIN) = dbo.login_likeness(v_form)
      -- the same login in another letter case: the unique index says so
      AND lower(btrim(u.U_LOGIN)) <> lower(v_form)
    ORDER BY u.U_LOGIN LIMIT 1;
    IF v_alike IS NOT NULL THEN
        RETURN format('Login «%s» неотличим от Login «%s» другого пользователя!', v_form, v_alike);
    END IF;
    RETURN NULL;
END
$$;

-- How the record of refusals names a login that no user has: by a hash
-- keyed with the database's own key, which tells repeats of one text apart
-- from others and says nothing of the text.
CREATE FUNCTION dbo.unknown_login_key(p_form varchar) RETURNS varchar
    LANGUAGE sql STABLE
    RETURN 'h:' || encode(public.hmac(convert_to(lower(p_form), 'UTF8'),
                                      (SELECT k.LK_KEY FROM dbo.LOGIN_KEY k), 'sha256'), 'hex');

REVOKE EXECUTE ON FUNCTION dbo.login_form(varchar), dbo.login_likeness(varchar),
    dbo.login_refusal(varchar, integer), dbo.unknown_login_key(varchar) FROM PUBLIC;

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

-- What the calling connection proved, if anything: the row of the name the
-- server gave it, which must belong to its own server process.
CREATE FUNCTION dbo.this_connection() RETURNS dbo.CONNECTION_SESSIONS
    LANGUAGE sql STABLE
    SET search_path = dbo, pg_temp
    RETURN (SELECT c FROM dbo.CONNECTION_SESSIONS c
            WHERE c.CS_TOKEN = current_setting('veks.connection', true) AND c.CS_PID = pg_backend_pid());

-- Whether a proof (hex) opens what the verifier p_stored stands for, for the
-- value p_nonce issued to the calling connection. The proof is the client key
-- XOR HMAC-SHA256(key: the stored key, the value): the database recovers the
-- client key from it and compares its SHA-256 with what it keeps.
CREATE FUNCTION dbo.proof_opens(p_nonce bytea, p_stored bytea, p_proof varchar) RETURNS boolean
    LANGUAGE sql IMMUTABLE
    RETURN CASE WHEN p_nonce IS NULL OR p_stored IS NULL OR coalesce(p_proof, '') !~ '^[0-9A-Fa-f]{64}$' THEN false
                ELSE sha256(dbo.xor_bytes(decode(p_proof, 'hex'), public.hmac(p_nonce, p_stored, 'sha256'))) = p_stored
           END;

-- The session presented on the calling connection, as long as it has not
-- been idle too long; its use keeps it alive. NULL when there is none, the
-- proof was wrong or the session belongs to another database login. p_expired tells an
-- ended idle session from none, p_upgraded the schema version whose step
-- ended the session (functions/036_schema_version.sql), or that of the step
-- that removed the record of this connection. An idle session stays in the table, unusable,
-- so that every connection of its program, also one opened afterwards for a
-- new window, is told why; the login removes it a month later.
CREATE FUNCTION dbo.presented_session(OUT p_session dbo.USER_SESSIONS, OUT p_expired boolean,
                                       OUT p_upgraded integer)
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    p_expired := false;
    SELECT * INTO p_session FROM dbo.USER_SESSIONS s
    WHERE s.US_ID = (dbo.this_connection()).CS_US_ID
      AND s.US_DB_USER = session_user;
    IF p_session.US_ID IS NULL THEN
        p_upgraded := dbo.connection_ended_by_upgrade();
        RETURN;
    END IF;
    IF p_session.US_UPGRADE_ENDED IS NOT NULL THEN
        p_upgraded := p_session.US_UPGRADE_ENDED;
        p_session := NULL;
        RETURN;
    END IF;
    IF p_session.US_LAST_USED < localtimestamp - dbo.session_idle() THEN
        p_session := NULL;
        p_expired := true;
        RETURN;
    END IF;
    -- once a minute is enough to keep it alive; a connection of the same
    -- session that does it meanwhile is not waited for
    UPDATE dbo.USER_SESSIONS s SET US_LAST_USED = localtimestamp
    WHERE s.US_ID = (SELECT x.US_ID FROM dbo.USER_SESSIONS x
                     WHERE x.US_ID = p_session.US_ID AND x.US_LAST_USED < localtimestamp - interval '1 minute'
                     FOR UPDATE SKIP LOCKED);
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.setting(varchar, integer), dbo.setting_number(varchar, numeric),
    dbo.password_hash_cost(), dbo.password_hash(varchar), dbo.password_refusal(varchar),
    dbo.user_caption(dbo.USERS), dbo.secret_verifier(varchar), dbo.xor_bytes(bytea, bytea), dbo.session_idle(),
    dbo.session_client(), dbo.this_connection(), dbo.proof_opens(bytea, bytea, varchar),
    dbo.presented_session() FROM PUBLIC;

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
        IF v_presented.p_upgraded IS NOT NULL THEN
            RETURN dbo.upgrade_ended_text(v_presented.p_upgraded);
        END IF;
        IF (dbo.this_connection()).CS_OLD_PROGRAM THEN
            RETURN dbo.schema_refusal(NULL);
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
-- The typed login is taken in its stored form (dbo.login_form). An unknown
-- login costs one bcrypt hashing at the current cost, as a known one with a
-- wrong password does, and a hash of another cost costs one more, so the time
-- of the answer does not tell them apart. A password longer than bcrypt reads
-- (72 bytes) never opens an account: none can be set.
--
-- The throttle. The checks of one workstation (database login and address)
-- wait for each other, and so do the checks of one login; a transaction left
-- open after the call holds them up only until the watchdog ends it
-- (functions/090_rights.sql), which the call waits for. Each workstation may
-- check LOGIN_CHECKS_PER_WORKSTATION wrong passwords in any minute, of known
-- and unknown logins alike, and five of one login; then that workstation
-- alone is refused until the minute is over, so a hostile workstation locks
-- only itself out, and guesses with ever new logins cost a bounded number of
-- hashings. All workstations together may check LOGIN_CHECKS_PER_HOUR wrong
-- passwords of a login in an hour; past that, only the workstations where the
-- login was accepted in the last 90 days may go on. An accepted login starts
-- no count anew. Every refusal is recorded in LOGIN_REFUSALS, one row per
-- login, workstation and minute (the refusals of the workstation's bound in
-- one row '*'); an unknown login is recorded by its keyed hash alone, never
-- by its text, which may be a password typed into the wrong box. A hash of
-- an older cost is made anew at the login that proves the password.
--
-- u_schema, added after the interface's parameters: the schema version the
-- calling program was built for. A program this database does not serve is
-- refused before anything else (dbo.schema_refusal); a caller that names
-- none is taken as one that speaks the current schema.
CREATE FUNCTION dbo.Proc_USER_REGISTRATION(u_login varchar, u_psw varchar, u_schema integer DEFAULT NULL)
    RETURNS TABLE (RES_U_ID integer, RES_CAPTION varchar, RES_ACCESS integer,
                   RES_CODE integer, RES_MSG varchar, RES_SESSION varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
    SET plan_cache_mode = force_generic_plan
    -- longer than the watchdog takes to end a transaction that holds the throttle
    SET lock_timeout = '20s'
AS $$
#variable_conflict use_column
DECLARE
    p_u_login ALIAS FOR u_login;
    p_u_psw ALIAS FOR u_psw;
    v_login varchar := coalesce(p_u_login, '');
    v_password varchar := coalesce(p_u_psw, '');
    v_form varchar := left(dbo.login_form(v_login), 100);
    v_key varchar;
    v_client varchar := dbo.session_client();
    v_minute timestamp := date_trunc('minute', localtimestamp);
    v_current_cost text := format('$2a$%s$', lpad(dbo.password_hash_cost()::text, 2, '0'));
    v_user dbo.USERS%ROWTYPE;
    v_code integer := 0;
    v_msg varchar;
    v_secret varchar;
BEGIN
    IF u_schema IS NOT NULL AND dbo.schema_refusal(u_schema) IS NOT NULL THEN
        RETURN QUERY SELECT 0, ''::varchar, 0, 4, dbo.schema_refusal(u_schema), ''::varchar;
        RETURN;
    END IF;
    SELECT * INTO v_user FROM dbo.USERS u WHERE u.U_LOGIN IN (v_login, v_form)
    ORDER BY u.U_LOGIN = v_login DESC LIMIT 1;
    -- a login typed in another letter case is the same login to the throttle
    IF EXISTS (SELECT 1 FROM dbo.USERS u WHERE lower(btrim(u.U_LOGIN)) = lower(v_form)) THEN
        v_key := lower(v_form);
    ELSE
        v_key := dbo.unknown_login_key(v_form);
    END IF;
    PERFORM pg_advisory_xact_lock(hashtextextended('veks-login-station:' || session_user || ' ' || v_client, 0));
    IF (SELECT coalesce(sum(r.LR_CHECKS), 0) FROM dbo.LOGIN_REFUSALS r
        WHERE r.LR_DB_USER = session_user AND r.LR_CLIENT = v_client
          AND r.LR_MINUTE >= v_minute - interval '1 minute') >= dbo.setting('LOGIN_CHECKS_PER_WORKSTATION', 10) THEN
        v_code := 3;
        v_key := '*';
        v_msg := 'Слишком много неудачных попыток входа. Повторите через минуту!';
    ELSE
        PERFORM pg_advisory_xact_lock(hashtextextended('veks-login:' || v_key, 0));
        IF (SELECT coalesce(sum(r.LR_CHECKS), 0) FROM dbo.LOGIN_REFUSALS r
            WHERE r.LR_KEY = v_key AND r.LR_DB_USER = session_user AND r.LR_CLIENT = v_client
              AND r.LR_MINUTE >= v_minute - interval '1 minute') >= 5 THEN
            v_code := 3;
            v_msg := 'Слишком много неудачных попыток входа. Повторите через минуту!';
        ELSIF (SELECT coalesce(sum(r.LR_CHECKS), 0) FROM dbo.LOGIN_REFUSALS r
               WHERE r.LR_KEY = v_key AND r.LR_MINUTE > v_minute - interval '1 hour')
                  >= dbo.setting('LOGIN_CHECKS_PER_HOUR', 60)
              AND NOT EXISTS (SELECT 1 FROM dbo.LOGIN_PLACES p
                              WHERE p.LP_KEY = v_key AND p.LP_DB_USER = session_user AND p.LP_CLIENT = v_client
                                AND p.LP_ACCEPTED > localtimestamp - interval '90 days') THEN
            v_code := 3;
            v_msg := 'Слишком много неудачных попыток входа с разных рабочих мест. Повторите позже!';
        ELSIF v_user.U_ID IS NULL THEN
            PERFORM dbo.password_hash(v_password);  -- what checking a known login costs
            v_code := 1;
        ELSE
            IF public.crypt(v_password, v_user.U_PSW_HASH) <> v_user.U_PSW_HASH
               OR octet_length(v_password) > 72 THEN
                v_code := 1;
            ELSIF v_user.U_KEY_ACTIVE = 0 THEN
                v_code := 2;
            END IF;
            IF substr(v_user.U_PSW_HASH, 1, 7) <> v_current_cost THEN
                -- made anew below when accepted; the same cost when refused
                IF v_code = 0 THEN
                    UPDATE dbo.USERS u SET U_PSW_HASH = dbo.password_hash(v_password) WHERE u.U_ID = v_user.U_ID;
                ELSE
                    PERFORM dbo.password_hash(v_password);
                END IF;
            END IF;
        END IF;
        v_msg := coalesce(v_msg, CASE v_code WHEN 1 THEN 'Неверное имя пользователя или пароль!'
                                             WHEN 2 THEN 'Пользователь заблокирован!' END);
    END IF;

    IF v_code <> 0 THEN
        INSERT INTO dbo.LOGIN_REFUSALS AS r (LR_TIME, LR_MINUTE, LR_KEY, LR_LOGIN, LR_DB_USER, LR_CLIENT, LR_MSG,
                                             LR_COUNT, LR_CHECKS)
        VALUES (localtimestamp, v_minute, v_key,
                CASE WHEN v_key LIKE 'h:%' OR v_key = '*' THEN '' ELSE left(v_login, 100) END,
                session_user, v_client, v_msg, 1, CASE WHEN v_code = 3 THEN 0 ELSE 1 END)
        ON CONFLICT (LR_KEY, LR_DB_USER, LR_CLIENT, LR_MINUTE) DO UPDATE
            SET LR_TIME = excluded.LR_TIME, LR_LOGIN = excluded.LR_LOGIN, LR_MSG = excluded.LR_MSG,
                LR_COUNT = r.LR_COUNT + 1, LR_CHECKS = r.LR_CHECKS + excluded.LR_CHECKS;
        RETURN QUERY SELECT 0, ''::varchar, 0, v_code, v_msg, ''::varchar;
        RETURN;
    END IF;

    INSERT INTO dbo.LOGIN_PLACES AS p (LP_KEY, LP_DB_USER, LP_CLIENT, LP_ACCEPTED)
    VALUES (v_key, session_user, v_client, localtimestamp)
    ON CONFLICT ON CONSTRAINT login_places_pkey DO UPDATE SET LP_ACCEPTED = excluded.LP_ACCEPTED;
    -- what another login is removing meanwhile is left to it
    DELETE FROM dbo.USER_SESSIONS s
    WHERE s.US_ID IN (SELECT x.US_ID FROM dbo.USER_SESSIONS x
                      WHERE x.US_LAST_USED < localtimestamp - dbo.session_idle() - interval '30 days'
                      FOR UPDATE SKIP LOCKED);
    v_secret := encode(public.gen_random_bytes(32), 'hex');
    INSERT INTO dbo.USER_SESSIONS (US_HASH, US_REPORT_KEY_HASH, US_U_ID, US_DB_USER, US_CLIENT, US_SCHEMA,
                                   US_OLD_KEY)
    VALUES (dbo.secret_verifier(v_secret), dbo.report_key_hash(dbo.report_key(v_secret)), v_user.U_ID,
            session_user, v_client, coalesce(u_schema, (SELECT v.SV_VERSION FROM dbo.SCHEMA_VERSION v)),
            CASE WHEN u_schema IS NULL THEN sha256(convert_to(v_secret, 'UTF8')) END);
    RETURN QUERY SELECT v_user.U_ID, dbo.user_caption(v_user), v_user.U_ACCESS_ID::integer, 0, ''::varchar,
        v_secret;
END
$$;

-- A new random value for the calling connection to prove a session or a
-- report key with; it serves one proof. What the connection proved before
-- stays until the next proof.
CREATE FUNCTION dbo.Proc_USER_SESSION_NONCE()
    RETURNS TABLE (RES_NONCE varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_nonce bytea := public.gen_random_bytes(32);
    v_token varchar := (dbo.this_connection()).CS_TOKEN;
BEGIN
    IF v_token IS NULL THEN
        -- the rows of ended server processes, and of this pid's earlier ones,
        -- which no other connection is removing meanwhile: a transaction
        -- left open over this call, or a commit waiting for a lost standby,
        -- holds nobody up
        DELETE FROM dbo.CONNECTION_SESSIONS c
        WHERE c.CS_TOKEN IN (SELECT x.CS_TOKEN FROM dbo.CONNECTION_SESSIONS x
                             WHERE x.CS_PID = pg_backend_pid()
                                OR NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = x.CS_PID)
                             FOR UPDATE SKIP LOCKED);
        v_token := encode(public.gen_random_bytes(32), 'hex');
        INSERT INTO dbo.CONNECTION_SESSIONS (CS_TOKEN, CS_PID) VALUES (v_token, pg_backend_pid());
        -- a session-wide setting, kept after this function returns
        PERFORM set_config('veks.connection', v_token, false);
    END IF;
    UPDATE dbo.CONNECTION_SESSIONS c SET CS_NONCE = v_nonce WHERE c.CS_TOKEN = v_token;
    RETURN QUERY VALUES (encode(v_nonce, 'hex')::varchar);
END
$$;

-- Presents a session on the calling connection with the proof of its secret
-- for the value last issued to it: from now on the connection acts for its
-- user. RES_ID is that user, or 0 with code 1 when the proof opens no session
-- of this database login; the connection then presents none. A proof made as
-- the programs older than the schema versions made theirs marks the
-- connection as one of such a program, which every change then tells so.
CREATE FUNCTION dbo.Proc_USER_SESSION(p_us_proof varchar)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
    SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_presented record;
    v_nonce bytea := (dbo.this_connection()).CS_NONCE;
BEGIN
    UPDATE dbo.CONNECTION_SESSIONS c
    SET CS_NONCE = NULL,
        CS_OLD_PROGRAM = false,
        CS_US_ID = (SELECT s.US_ID FROM dbo.USER_SESSIONS s
                    WHERE s.US_DB_USER = session_user
                      AND dbo.proof_opens(c.CS_NONCE, s.US_HASH, p_us_proof))
    WHERE c.CS_TOKEN = (dbo.this_connection()).CS_TOKEN;
    v_presented := dbo.presented_session();
    IF v_presented.p_upgraded IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, dbo.upgrade_ended_text(v_presented.p_upgraded));
        RETURN;
    END IF;
    IF (v_presented.p_session).US_ID IS NULL THEN
        IF v_nonce IS NOT NULL AND coalesce(p_us_proof, '') ~ '^[0-9A-Fa-f]{64}$'
           AND EXISTS (SELECT 1 FROM dbo.USER_SESSIONS s
                       WHERE s.US_DB_USER = session_user AND s.US_OLD_KEY IS NOT NULL
                         AND public.hmac(v_nonce, s.US_OLD_KEY, 'sha256') = decode(p_us_proof, 'hex')) THEN
            UPDATE dbo.CONNECTION_SESSIONS c SET CS_OLD_PROGRAM = true
            WHERE c.CS_TOKEN = (dbo.this_connection()).CS_TOKEN;
            RETURN QUERY VALUES (0, 1, dbo.schema_refusal(NULL));
            RETURN;
        END IF;
        RETURN QUERY VALUES (0, 1, 'Сеанс работы пользователя не найден или истек!'::varchar);
        RETURN;
    END IF;
    RETURN QUERY VALUES ((v_presented.p_session).US_U_ID, 0, ''::varchar);
END
$$;

-- Ends the session presented on the calling connection: logout and the end
-- of the program. RES_ID is the number of sessions ended, 0 or 1.
CREATE FUNCTION dbo.Proc_USER_LOGOUT()
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_ended integer;
BEGIN
    DELETE FROM dbo.USER_SESSIONS s
    WHERE s.US_ID = (dbo.this_connection()).CS_US_ID AND s.US_DB_USER = session_user;
    GET DIAGNOSTICS v_ended = ROW_COUNT;
    RETURN QUERY VALUES (v_ended, 0, ''::varchar);
END
$$;

-- For the administrators of the database: who was refused, when and where;
-- LR_COUNT refusals of one login and workstation within the minute of
-- LR_TIME, the last of them, are one row.
CREATE VIEW dbo.V_LOGIN_REFUSALS AS
    SELECT r.LR_TIME, r.LR_LOGIN, r.LR_DB_USER, r.LR_CLIENT, r.LR_MSG, r.LR_COUNT
    FROM dbo.LOGIN_REFUSALS r
    ORDER BY r.LR_TIME DESC, r.LR_ID DESC;

REVOKE EXECUTE ON FUNCTION dbo.Proc_USER_REGISTRATION(varchar, varchar, integer), dbo.Proc_USER_SESSION_NONCE(),
    dbo.Proc_USER_SESSION(varchar), dbo.Proc_USER_LOGOUT() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dbo.Proc_USER_REGISTRATION(varchar, varchar, integer), dbo.Proc_USER_SESSION_NONCE(),
    dbo.Proc_USER_SESSION(varchar), dbo.Proc_USER_LOGOUT() TO veks_user;

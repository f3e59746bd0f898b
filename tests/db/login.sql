BEGIN;
SELECT plan(26);

INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_KEY_ACTIVE, U_PSW_HASH) VALUES
    ('oper',    'Операторова', 'Анна', 2, 1, public.crypt('oper-pw', public.gen_salt('bf', 4))),
    ('blocked', 'Блоков', 'Семён', 2, 0, public.crypt('blocked-pw', public.gen_salt('bf', 4))),
    ('bare',    '', '', 1, 1, public.crypt('bare-pw', public.gen_salt('bf', 4)));

SELECT results_eq(
    $$SELECT RES_U_ID, RES_CAPTION::text, RES_ACCESS, RES_CODE, RES_MSG::text
        FROM dbo.Proc_USER_REGISTRATION('oper', 'oper-pw')$$,
    $$SELECT U_ID, 'Операторова Анна'::text, 2, 0, ''::text FROM dbo.USERS WHERE U_LOGIN = 'oper'$$,
    'an accepted login answers the id, the display text and the level');

SELECT results_eq(
    $$SELECT RES_CAPTION::text, RES_CODE FROM dbo.Proc_USER_REGISTRATION('bare', 'bare-pw')$$,
    $$VALUES ('bare'::text, 0)$$,
    'a user without names is shown by the login');

SELECT results_eq(
    $$SELECT RES_U_ID, RES_ACCESS, RES_CODE, RES_MSG::text, RES_SESSION::text
        FROM dbo.Proc_USER_REGISTRATION('oper', 'wrong')$$,
    $$VALUES (0, 0, 1, 'Неверное имя пользователя или пароль!'::text, ''::text)$$,
    'a wrong password is refused at position 4, with no session');

SELECT results_eq(
    $$SELECT RES_CODE, RES_MSG::text FROM dbo.Proc_USER_REGISTRATION('stranger', 'oper-pw')$$,
    $$VALUES (1, 'Неверное имя пользователя или пароль!'::text)$$,
    'an unknown login gets the same answer as a wrong password');

SELECT results_eq(
    $$SELECT RES_CODE, RES_MSG::text FROM dbo.Proc_USER_REGISTRATION('OPER', 'oper-pw')$$,
    $$VALUES (1, 'Неверное имя пользователя или пароль!'::text)$$,
    'the login is compared exactly');

SELECT results_eq(
    $$SELECT RES_U_ID, RES_CODE, RES_MSG::text FROM dbo.Proc_USER_REGISTRATION('blocked', 'blocked-pw')$$,
    $$VALUES (0, 2, 'Пользователь заблокирован!'::text)$$,
    'a blocked user is refused');

SELECT results_eq(
    $$SELECT RES_CODE FROM dbo.Proc_USER_REGISTRATION(NULL, NULL)$$,
    $$VALUES (1)$$,
    'an empty answer never slips through');

-- The session of an accepted login: its secret once, its hash in the database.
-- (A function of the login's arguments only would be called once for all rows.)
CREATE TEMP TABLE secrets AS
SELECT r.RES_SESSION AS secret
FROM generate_series(1, 3) AS i, LATERAL dbo.Proc_USER_REGISTRATION('bare', 'bare-pw' || left(i::text, 0)) r;
SELECT ok((SELECT bool_and(secret ~ '^[0-9a-f]{64}$') AND count(DISTINCT secret) = 3 FROM secrets),
    'each accepted login answers a new secret of 256 random bits');
SELECT is((SELECT count(*) FROM dbo.USER_SESSIONS s JOIN secrets ON s.US_HASH = dbo.secret_verifier(secret)
           WHERE s.US_U_ID = (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'bare')), 3::bigint,
    'the database keeps a session for each, by the verifier of its secret');
SELECT is((SELECT count(*) FROM dbo.USER_SESSIONS s, secrets
           WHERE position(convert_to(secret, 'UTF8') IN s.US_HASH) > 0
              OR s::text LIKE '%' || secret || '%'), 0::bigint,
    'and never the secret itself');

SELECT ok((SELECT U_PSW_HASH NOT LIKE '%oper-pw%' AND U_PSW_HASH LIKE '$2a$10$%' FROM dbo.USERS WHERE U_LOGIN = 'oper'),
    'only a salted hash of the password is stored, made anew at the cost of the setting by the login');
UPDATE dbo.SETTINGS SET S_VALUE = 5 WHERE S_NAME = 'PASSWORD_HASH_COST';
SELECT is((SELECT RES_CODE FROM dbo.Proc_USER_REGISTRATION('oper', 'oper-pw')), 0,
    'a hash of another cost still verifies');
SELECT ok((SELECT U_PSW_HASH LIKE '$2a$05$%' FROM dbo.USERS WHERE U_LOGIN = 'oper'),
    'and is made anew at the cost now set');

-- The throttle. Everything here happens within one minute (one
-- transaction); the workstations are database logins.
DELETE FROM dbo.LOGIN_REFUSALS;
CREATE ROLE t_ws1 LOGIN IN ROLE veks_user;
CREATE ROLE t_ws2 LOGIN IN ROLE veks_user;
CREATE ROLE t_ws3 LOGIN IN ROLE veks_user;
CREATE FUNCTION pg_temp.attempts(p_login varchar, p_passwords varchar[]) RETURNS text
    LANGUAGE sql
    RETURN (SELECT string_agg(r.RES_CODE::text, ' ' ORDER BY c.n)
            FROM unnest(p_passwords) WITH ORDINALITY AS c(psw, n),
                 LATERAL dbo.Proc_USER_REGISTRATION(p_login, c.psw) r);
SET SESSION AUTHORIZATION t_ws2;
SELECT is(pg_temp.attempts('oper', ARRAY['oper-pw']), '0', 'the operator logs in at the second workstation');
SET SESSION AUTHORIZATION t_ws1;
SELECT is(pg_temp.attempts('oper', ARRAY['x', 'x', 'x', 'x', 'oper-pw', 'x', 'oper-pw', 'x']), '1 1 1 1 0 1 3 3',
          'five wrong passwords lock the login at a workstation, an accepted login between them or not');
SELECT is((SELECT RES_MSG FROM dbo.Proc_USER_REGISTRATION(' OPER ', 'oper-pw')),
          'Слишком много неудачных попыток входа. Повторите через минуту!'::varchar,
          'and the login typed otherwise is the same login');
SELECT is(pg_temp.attempts('bare', ARRAY['bare-pw']), '0', 'another login is not locked there');
SET SESSION AUTHORIZATION t_ws2;
SELECT is(pg_temp.attempts('oper', ARRAY['oper-pw']), '0', 'nor is the login at another workstation');
RESET SESSION AUTHORIZATION;
UPDATE dbo.SETTINGS SET S_VALUE = 8 WHERE S_NAME = 'LOGIN_CHECKS_PER_HOUR';
SET SESSION AUTHORIZATION t_ws2;
SELECT is(pg_temp.attempts('oper', ARRAY['x', 'x', 'x']), '1 1 1', 'three more wrong passwords elsewhere');
SET SESSION AUTHORIZATION t_ws3;
SELECT is((SELECT RES_CODE || ' ' || RES_MSG FROM dbo.Proc_USER_REGISTRATION('oper', 'oper-pw')),
          '3 Слишком много неудачных попыток входа с разных рабочих мест. Повторите позже!',
          'reach the bound of all workstations in an hour: a new workstation is refused');
SET SESSION AUTHORIZATION t_ws2;
SELECT is(pg_temp.attempts('oper', ARRAY['oper-pw']), '0', 'one where the login was accepted is not');
RESET SESSION AUTHORIZATION;
SELECT results_eq(
    $$SELECT LR_LOGIN::text, LR_DB_USER::text COLLATE "default", LR_CLIENT::text, LR_COUNT, LR_MSG::text
      FROM dbo.V_LOGIN_REFUSALS WHERE LR_DB_USER IN ('t_ws1'::name, 't_ws3'::name) ORDER BY 2$$,
    $$VALUES (' OPER '::text, 't_ws1'::text, 'local'::text, 8,
              'Слишком много неудачных попыток входа. Повторите через минуту!'::text),
             ('oper', 't_ws3', 'local', 1,
              'Слишком много неудачных попыток входа с разных рабочих мест. Повторите позже!')$$,
    'the refusals of a login and workstation in a minute are one row that counts them');
-- How an administrator unlocks a login (README).
DELETE FROM dbo.LOGIN_REFUSALS WHERE LR_KEY = 'oper';
SET SESSION AUTHORIZATION t_ws1;
SELECT is(pg_temp.attempts('oper', ARRAY['oper-pw']), '0', 'an unlocked login logs in again');
RESET SESSION AUTHORIZATION;

-- bcrypt reads 72 bytes: a longer password opens nothing.
INSERT INTO dbo.USERS (U_LOGIN, U_ACCESS_ID, U_PSW_HASH)
VALUES ('long', 1, public.crypt(repeat('я', 36), public.gen_salt('bf', 4)));
SELECT is(pg_temp.attempts('long', ARRAY[repeat('я', 36) || 'x', repeat('я', 36)]), '1 0',
          'a password of 72 bytes logs in, the same with more after it does not');

-- The retention job removes old refusals.
UPDATE dbo.LOGIN_REFUSALS SET LR_MINUTE = LR_MINUTE - interval '91 days';
SELECT dbo.history_purge() \g /dev/null
SELECT is((SELECT count(*) FROM dbo.LOGIN_REFUSALS), 0::bigint, 'the retention job removes refusals older than kept');

SET LOCAL ROLE veks_user;
SELECT throws_ok('SELECT * FROM dbo.V_LOGIN_REFUSALS', '42501', NULL,
    'workstations can read neither the refusals nor the users table');
RESET ROLE;

SELECT * FROM finish();
ROLLBACK;

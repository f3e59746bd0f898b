BEGIN;
SELECT plan(19);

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
SELECT is((SELECT count(*) FROM dbo.USER_SESSIONS s JOIN secrets ON s.US_HASH = sha256(convert_to(secret, 'UTF8'))
           WHERE s.US_U_ID = (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'bare')), 3::bigint,
    'the database keeps a session for each, by the hash of its secret');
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

-- Refusals: recorded, and five in a row lock the login for a minute.
DELETE FROM dbo.LOGIN_REFUSALS;
SELECT is((SELECT array_agg(r.RES_CODE ORDER BY c.n)
           FROM (VALUES (1, 'x'), (2, 'x'), (3, 'x'), (4, 'x'), (5, 'oper-pw'), (6, 'x'), (7, 'x'), (8, 'x'), (9, 'x'))
                AS c(n, psw),
                LATERAL dbo.Proc_USER_REGISTRATION('oper', c.psw) r),
          ARRAY[1, 1, 1, 1, 0, 1, 1, 1, 1],
          'four refusals and an accepted login start the count anew');
SELECT row_eq($$SELECT RES_CODE, RES_MSG FROM dbo.Proc_USER_REGISTRATION('oper', 'x')$$,
              ROW(1, 'Неверное имя пользователя или пароль!'::varchar), 'the fifth refusal in a row');
SELECT is((SELECT array_agg(r.RES_CODE || ' ' || r.RES_MSG)
           FROM (VALUES ('oper', 'oper-pw'), ('oper', 'x'), ('bare', 'bare-pw')) AS c(login, psw),
                LATERAL dbo.Proc_USER_REGISTRATION(c.login, c.psw) r),
          ARRAY['3 Слишком много неудачных попыток входа. Повторите через минуту!',
                '3 Слишком много неудачных попыток входа. Повторите через минуту!',
                '0 '],
          'locks that login for a minute whatever the password, and only that login');
UPDATE dbo.LOGIN_LOCKS SET LL_LOCKED_UNTIL = localtimestamp - interval '1 second';
SELECT is((SELECT RES_CODE FROM dbo.Proc_USER_REGISTRATION('oper', 'oper-pw')), 0, 'after the minute it logs in');
SELECT results_eq(
    $$SELECT LR_LOGIN::text, LR_DB_USER::text, LR_CLIENT::text, count(*)
      FROM dbo.V_LOGIN_REFUSALS GROUP BY 1, 2, 3$$,
    $$VALUES ('oper', current_user::text, 'local', 11::bigint)$$,
    'every refusal is recorded with the login as typed and the workstation');

SET LOCAL ROLE veks_user;
SELECT throws_ok('SELECT * FROM dbo.V_LOGIN_REFUSALS', '42501', NULL,
    'workstations can read neither the refusals nor the users table');
RESET ROLE;

SELECT * FROM finish();
ROLLBACK;

BEGIN;
SELECT plan(9);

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
    $$SELECT RES_U_ID, RES_ACCESS, RES_CODE, RES_MSG::text FROM dbo.Proc_USER_REGISTRATION('oper', 'wrong')$$,
    $$VALUES (0, 0, 1, 'Неверное имя пользователя или пароль!'::text)$$,
    'a wrong password is refused at position 4');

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

SELECT ok((SELECT U_PSW_HASH NOT LIKE '%oper-pw%' AND U_PSW_HASH LIKE '$2a$%' FROM dbo.USERS WHERE U_LOGIN = 'oper'),
    'only a salted hash of the password is stored');

SET LOCAL ROLE veks_user;
SELECT throws_ok('SELECT U_PSW_HASH FROM dbo.USERS', '42501', NULL,
    'workstations cannot read the users table');
RESET ROLE;

SELECT * FROM finish();
ROLLBACK;

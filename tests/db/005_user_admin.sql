-- User administration: the list, who may administer whom, passwords that the
-- login procedure accepts afterwards.
BEGIN;
SELECT plan(59);

\ir fixtures/users.sql

-- A second administrator, who is not the built-in one.
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_PSW_HASH)
VALUES ('t_admin2', 'Второй', 'Админ', 3, public.crypt('t_admin2-pw', public.gen_salt('bf', 4)))
RETURNING U_ID AS admin2 \gset

SET ROLE veks_user;
SELECT results_eq($$SELECT U_LOGIN, AT_NAME, U_ACTIVE, U_KEY_ACTIVE FROM dbo.V_USERS
                    WHERE U_LOGIN IN ('t_oper', 't_blocked')$$,
                  $$VALUES ('t_blocked'::varchar, 'Оператор'::varchar, 'Нет'::varchar, 0::smallint),
                           ('t_oper', 'Оператор', 'Да', 1::smallint)$$,
                  'the list words the access type and the activity in Russian');
SELECT throws_ok('SELECT U_PSW_HASH FROM dbo.USERS', '42501', NULL,
                 'workstations cannot read the password hashes');
RESET ROLE;

SELECT is(:admin, 1, 'the fixture''s administrator is the built-in user 1');

-- Creating.
SELECT pg_temp.login_as('t_admin2');
SELECT row_eq(format($$SELECT res_code, res_msg
                       FROM dbo.Proc_Ins_USER(' t_new ', 'Мария', 'Новикова', 2, 'секрет 1', %s)$$, :admin2),
              ROW(0, ''::varchar), 'an administrator creates an operator');
SELECT row_eq($$SELECT U_ID > 0, U_CAPTION, U_ACCESS, U_CODE
                FROM dbo.Proc_USER_REGISTRATION('t_new', 'секрет 1')
                     AS r(U_ID, U_CAPTION, U_ACCESS, U_CODE, U_MSG)$$,
              ROW(true, 'Новикова Мария'::varchar, 2, 0),
              'the new user logs in with the password given, the blank inside it included');
SELECT is((SELECT r.res_code FROM dbo.Proc_USER_REGISTRATION('t_new', 'секрет') r), 1,
          'another password is refused');
SELECT isnt((SELECT U_PSW_HASH FROM dbo.USERS WHERE U_LOGIN = 't_new'), 'секрет 1',
            'the password is not stored as it was typed');
SELECT U_ID AS newbie FROM dbo.USERS WHERE U_LOGIN = 't_new' \gset
SELECT pg_temp.login_as('t_admin2');  -- t_new's login took this workstation over

SELECT is(r.res_code, c.code, c.descr)
FROM (VALUES ('t_new', 2, 'пароль', :admin2, 4, 'a duplicate login'),
             ('  ', 2, 'пароль', :admin2, 2, 'an empty login'),
             ('t_x', 2, '', :admin2, 2, 'an empty password'),
             ('t_x', 2, '   ', :admin2, 2, 'a password of spaces only'),
             ('t_x', 9, 'пароль', :admin2, 2, 'an access level that does not exist'),
             ('t_x', 4, 'пароль', :admin2, 1, 'a level above the administrator''s own'),
             ('t_x', 1, 'пароль', :admin, 1, 'an administrator who is not logged in here'),
             ('t_x', 1, 'пароль', :nobody, 1, 'an unknown identifier may not create users')
     ) AS c(login, level, psw, actor, code, descr),
     LATERAL dbo.Proc_Ins_USER(c.login, 'Имя', 'Фамилия', c.level, c.psw, c.actor) r;
SELECT is((SELECT count(*) FROM dbo.USERS WHERE U_LOGIN LIKE 't_x%' OR btrim(U_LOGIN) = ''),
          0::bigint, 'no refused user was written');
SELECT is((SELECT res_code FROM dbo.Proc_Ins_USER('t_zero', 'И', 'Ф', 0, 'пароль', :admin2)), 0,
          'level 0 (a type none of the three names) is accepted');

-- Editing.
SELECT is((SELECT res_code FROM dbo.Proc_Upd_USER(:newbie, 't_new', 'Мария', 'Петрова', 1, 0, :admin2)),
          0, 'an administrator blocks the user and makes her a guest');
SELECT row_eq(format('SELECT U_FAMALY, U_ACCESS_ID, U_KEY_ACTIVE FROM dbo.USERS WHERE U_ID = %s', :newbie),
              ROW('Петрова'::varchar, 1::smallint, 0::smallint), 'the changes are stored');
SELECT is((SELECT r.res_code FROM dbo.Proc_USER_REGISTRATION('t_new', 'секрет 1') r), 2,
          'the blocked user can no longer log in');

SELECT row_eq(format($$SELECT res_code, res_msg FROM dbo.Proc_Upd_USER(%s, %L, 'И', 'Ф', %s, %s, %s)$$,
                     c.target, c.login, c.level, c.active, c.actor),
              ROW(c.code, c.msg::varchar), c.descr)
FROM (VALUES (:admin2, 't_admin2', 3, 0, :admin2, 5,
              'Нельзя заблокировать себя или понизить свой уровень доступа!', 'blocking oneself'),
             (:admin2, 't_admin2', 2, 1, :admin2, 5,
              'Нельзя заблокировать себя или понизить свой уровень доступа!', 'lowering one''s own level'),
             (1, 't_admin', 3, 1, :admin2, 5,
              'Встроенного администратора изменить нельзя!', 'editing the built-in administrator'),
             (:oper, 't_oper', 4, 1, :admin2, 1,
              'Нельзя назначить уровень доступа выше собственного!', 'granting a level above one''s own'),
             (:oper, 't_guest', 2, 1, :admin2, 4,
              'Пользователь с Login «t_guest» уже существует!', 'taking another user''s login'),
             (:oper, 't_oper', 2, 7, :admin2, 2,
              'Признак блокировки указан неверно!', 'a blocked flag other than 0 and 1'),
             (:nobody, 't_oper', 2, 1, :admin2, 3, 'Пользователь не найден!', 'a user that does not exist')
     ) AS c(target, login, level, active, actor, code, msg, descr);
SELECT row_eq(format('SELECT U_LOGIN, U_ACCESS_ID, U_KEY_ACTIVE FROM dbo.USERS WHERE U_ID = %s', :oper),
              ROW('t_oper'::varchar, 2::smallint, 1::smallint), 'the refused edits changed nothing');

-- An operator logged in may not administer users.
SELECT pg_temp.login_as('t_oper');
SELECT is(c.answer, (1, 'Недостаточно прав для этого действия!'::varchar), c.descr)
FROM (VALUES
    ((SELECT (res_code, res_msg) FROM dbo.Proc_Ins_USER('t_x', 'И', 'Ф', 1, 'пароль', :oper)),
     'an operator may not create users'),
    ((SELECT (res_code, res_msg) FROM dbo.Proc_Upd_USER(:guest, 't_guest', 'И', 'Ф', 2, 1, :oper)),
     'an operator may not edit users'),
    ((SELECT (res_code, res_msg) FROM dbo.Proc_Upd_Psw_USER(:guest, 'x', :oper)),
     'an operator may not change passwords'),
    ((SELECT (res_code, res_msg) FROM dbo.Proc_Del_USER(:newbie, :oper)),
     'an operator may not delete users')
) AS c(answer, descr);
SELECT row_eq(format('SELECT U_ACCESS_ID, U_KEY_ACTIVE FROM dbo.USERS WHERE U_ID = %s', :guest),
              ROW(1::smallint, 1::smallint), 'the operator''s edit changed nothing');
SELECT pg_temp.login_as('t_admin2');

-- Passwords.
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Psw_USER(1, 'новый', :admin2)), 0,
          'the built-in administrator''s password can be changed');
SELECT is((SELECT r.res_code FROM dbo.Proc_USER_REGISTRATION('t_admin', 'новый') r), 0,
          'the new password logs in');
SELECT is((SELECT r.res_code FROM dbo.Proc_USER_REGISTRATION('t_admin', 't_admin-pw') r), 1,
          'the old password no longer does');
SELECT pg_temp.login_as('t_admin2');
SELECT is(r.res_code, c.code, c.descr)
FROM (VALUES (:oper, '', :admin2, 2, 'an empty new password'),
             (:oper, '  ', :admin2, 2, 'a new password of spaces only'),
             (:nobody, 'x', :admin2, 3, 'a user that does not exist')
     ) AS c(target, psw, actor, code, descr),
     LATERAL dbo.Proc_Upd_Psw_USER(c.target, c.psw, c.actor) r;
SELECT is((SELECT r.res_code FROM dbo.Proc_USER_REGISTRATION('t_guest', 't_guest-pw') r), 0,
          'the refused change left the guest''s password as it was');

-- Deleting: the user to delete comes first, the acting administrator second.
SELECT pg_temp.login_as('t_admin2');
SELECT row_eq(format('SELECT res_code, res_msg FROM dbo.Proc_Del_USER(%s, %s)', :oper, :admin2),
              ROW(5, 'Удалить можно только заблокированного пользователя!'::varchar),
              'a user who is not blocked is not deleted');
SELECT is((SELECT res_code FROM dbo.Proc_Del_USER(:admin2, :admin2)), 5, 'nobody deletes himself');
SELECT is((SELECT res_code FROM dbo.Proc_Del_USER(:nobody, :admin2)), 3,
          'deleting a user that does not exist answers "not found"');
SELECT row_eq(format('SELECT res_id, res_code FROM dbo.Proc_Del_USER(%s, %s)', :newbie, :admin2),
              ROW(:newbie, 0), 'a blocked user is deleted');
SELECT is((SELECT count(*) FROM dbo.USERS WHERE U_ID = :newbie), 0::bigint, 'and is gone');

-- Sessions: a blocked user, or one given a new password, loses his at once.
CREATE FUNCTION pg_temp.secret_of(p_login varchar) RETURNS varchar
    LANGUAGE sql
    RETURN (SELECT r.res_session FROM dbo.Proc_USER_REGISTRATION(p_login, p_login || '-pw') r);
-- A new seal type from the running program of the user of this secret.
CREATE FUNCTION pg_temp.change_as(p_secret varchar, p_user integer) RETURNS text
    LANGUAGE plpgsql
AS $$
DECLARE
    v_answer record;
BEGIN
    PERFORM pg_temp.present_session(p_secret);
    SELECT * INTO v_answer
    FROM dbo.Proc_Ins_SEALTYPE('С-' || (SELECT count(*) FROM dbo.SEALTYPE), 'Пломба', p_user);
    RETURN CASE WHEN v_answer.res_code > 0 THEN 'refused: ' || v_answer.res_msg ELSE 'accepted' END;
END
$$;
\set not_here 'refused: Пользователь не зарегистрирован на этом рабочем месте!'
CREATE FUNCTION pg_temp.admin2_sets_oper(p_active integer) RETURNS integer
    LANGUAGE sql
    RETURN (SELECT r.res_code FROM dbo.Proc_Upd_USER(:oper, 't_oper', 'Петр', 'Операторов', 2, p_active, :admin2) r);

SELECT pg_temp.secret_of('t_oper') AS oper_secret \gset
SELECT is(pg_temp.change_as(:'oper_secret', :oper), 'accepted', 'the operator''s program makes changes');
SELECT pg_temp.login_as('t_admin2');
SELECT is(pg_temp.admin2_sets_oper(0), 0, 'the administrator blocks the operator');
SELECT is(pg_temp.change_as(:'oper_secret', :oper), :'not_here',
          'the operator''s program that still runs changes nothing more');
SELECT pg_temp.login_as('t_admin2');
SELECT is(pg_temp.admin2_sets_oper(1), 0, 'the administrator unblocks him');
SELECT is(pg_temp.change_as(:'oper_secret', :oper), :'not_here', 'and the old session does not come back');

SELECT pg_temp.secret_of('t_oper') AS oper_secret \gset
SELECT pg_temp.login_as('t_admin2');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Psw_USER(:oper, 'новый пароль', :admin2)), 0,
          'the administrator gives the operator a new password');
SELECT is(pg_temp.change_as(:'oper_secret', :oper), :'not_here',
          'the session opened with the old password changes nothing more');

-- The last two active administrators, the built-in one blocked meanwhile:
-- one blocks the other, who can then no longer block the last. (The two at
-- the same moment: user_admin_race.test.sh.)
UPDATE dbo.USERS SET U_KEY_ACTIVE = 0 WHERE U_ID = 1;
INSERT INTO dbo.USERS (U_LOGIN, U_ACCESS_ID, U_PSW_HASH)
VALUES ('t_admin3', 3, public.crypt('t_admin3-pw', public.gen_salt('bf', 4)))
RETURNING U_ID AS admin3 \gset
SELECT pg_temp.secret_of('t_admin3') AS admin3_secret \gset
SELECT pg_temp.login_as('t_admin2');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_USER(:admin3, 't_admin3', '', '', 3, 0, :admin2)), 0,
          'one of the last two administrators blocks the other');
SELECT pg_temp.present_session(:'admin3_secret') \g /dev/null
SELECT row_eq(format($$SELECT res_code, res_msg FROM dbo.Proc_Upd_USER(%s, 't_admin2', '', '', 3, 0, %s)$$,
                     :admin2, :admin3),
              ROW(1, 'Пользователь не зарегистрирован на этом рабочем месте!'::varchar),
              'the blocked one cannot block the last');
SELECT pg_temp.login_as('t_admin2');
SELECT is((SELECT res_code FROM dbo.Proc_Del_USER(:admin2, :admin2)), 5, 'the last cannot delete himself');
SELECT is((SELECT count(*) FROM dbo.USERS WHERE U_ACCESS_ID >= 3 AND U_KEY_ACTIVE = 1), 1::bigint,
          'one active administrator remains');

-- An administrator who changes his own password keeps the session he does
-- it in; his other programs must log in again.
SELECT pg_temp.secret_of('t_admin2') AS admin2_secret \gset
SELECT pg_temp.login_as('t_admin2');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Psw_USER(:admin2, 'свой новый', :admin2)), 0,
          'the administrator changes his own password');
SELECT is((SELECT res_code FROM dbo.Proc_Ins_SEALTYPE('С-свой', 'Пломба', :admin2)), 0,
          'the session he changed it in goes on');
SELECT is(pg_temp.change_as(:'admin2_secret', :admin2), :'not_here', 'his other session has ended');

SELECT * FROM finish();
ROLLBACK;

-- The acting user must be the user of the session presented on the calling
-- connection: a forged, stale, ended or idle session changes nothing. The
-- workstations are logins that, like the program's, are members of
-- veks_user; the rack's control system keeps acting for its operator
-- without a login. Two processes on one login: session_processes.test.sh.
BEGIN;
SELECT plan(43);

\ir fixtures/users.sql
\ir fixtures/catalog.sql

CREATE ROLE t_station1 LOGIN IN ROLE veks_user;
CREATE ROLE t_station2 LOGIN IN ROLE veks_user;
CREATE ROLE t_rack LOGIN IN ROLE veks_rack;
CREATE ROLE t_rack_station LOGIN IN ROLE veks_rack, veks_user;

\set not_here 'refused: Пользователь не зарегистрирован на этом рабочем месте!'
-- A status row as the program sees it.
CREATE FUNCTION pg_temp.outcome(p_code integer, p_msg varchar) RETURNS text
    LANGUAGE sql IMMUTABLE
    RETURN CASE WHEN p_code > 0 THEN 'refused: ' || p_msg ELSE 'accepted' END;
CREATE FUNCTION pg_temp.new_sealtype(p_code varchar, p_actor integer) RETURNS text
    LANGUAGE sql
    RETURN (SELECT pg_temp.outcome(r.res_code, r.res_msg)
            FROM dbo.Proc_Ins_SEALTYPE(p_code, 'Пломба', p_actor) r);
-- Logs in without presenting the session; answers its secret.
CREATE FUNCTION pg_temp.secret_of(p_login varchar) RETURNS varchar
    LANGUAGE sql
    RETURN (SELECT r.res_session FROM dbo.Proc_USER_REGISTRATION(p_login, p_login || '-pw') r);
CREATE FUNCTION pg_temp.present(p_secret varchar) RETURNS text
    LANGUAGE sql
    RETURN (SELECT pg_temp.outcome(r.res_code, r.res_msg) FROM pg_temp.present_session(p_secret) r);

SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.new_sealtype('А-0', :admin), :'not_here',
          'with no session presented, not even a real administrator''s identifier is accepted');
SELECT is(pg_temp.present(repeat('0', 64)), 'refused: Сеанс работы пользователя не найден или истек!',
          'a guessed secret is refused');
SELECT is(pg_temp.new_sealtype('А-0', :admin), :'not_here', 'and gives no rights');

-- A forged identifier: the operator's connection sends a real administrator's.
SELECT pg_temp.login_as('t_oper');
SELECT is(c.outcome, :'not_here', 'the administrator''s identifier on the operator''s connection: ' || c.descr)
FROM (VALUES
    ((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.Proc_Ins_SEALTYPE('Ф-1', 'Подлог', :admin)),
     'no catalog change'),
    ((SELECT pg_temp.outcome(res_code, res_msg)
      FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 50000, 0, 50, 845, 'Ф-1', '', 1, :admin)),
     'no operation'),
    ((SELECT pg_temp.outcome(res_code, res_msg)
      FROM dbo.Proc_Ins_USER('t_forged', 'И', 'Ф', 3, 'пароль', :admin)), 'no new administrator'),
    ((SELECT pg_temp.outcome(res_code, res_msg)
      FROM dbo.Proc_Upd_USER(:oper, 't_oper', 'Петр', 'Операторов', 3, 1, :admin)),
     'no higher level for himself'),
    ((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.Proc_Upd_Psw_USER(:admin, 'чужой', :admin)),
     'no new password for the administrator'),
    ((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.Proc_Del_USER(:blocked, :admin)),
     'no deleted user (acting user second)')
) AS c(outcome, descr);
RESET SESSION AUTHORIZATION;
SELECT row_eq($$SELECT (SELECT count(*) FROM dbo.SEALTYPE WHERE ST_CODE = 'Ф-1'),
                       (SELECT count(*) FROM dbo.OPERS),
                       (SELECT count(*) FROM dbo.USERS WHERE U_LOGIN IN ('t_forged', 't_blocked')),
                       (SELECT U_ACCESS_ID FROM dbo.USERS WHERE U_LOGIN = 't_oper'),
                       (SELECT U_PSW_HASH = public.crypt('t_admin-pw', U_PSW_HASH)
                        FROM dbo.USERS WHERE U_LOGIN = 't_admin')$$,
              ROW(0::bigint, 0::bigint, 1::bigint, 2::smallint, true),
              'the forged calls changed nothing');
SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.new_sealtype('А-1', :oper), 'accepted', 'the operator of the presented session acts as himself');

-- A connection acts for the session last presented on it.
SELECT pg_temp.secret_of('t_admin') AS admin_secret \gset
SELECT is(pg_temp.new_sealtype('А-2', :admin), :'not_here',
          'another login, not presented here, gives this connection no rights');
SELECT is(pg_temp.present(:'admin_secret'), 'accepted', 'the administrator''s session is presented');
SELECT is(pg_temp.new_sealtype('А-3', :admin), 'accepted', 'and the connection acts for the administrator');
SELECT is(pg_temp.new_sealtype('А-4', :oper), :'not_here', 'and no longer for the operator');
SELECT is(array_agg(r.res_code ORDER BY c.n), ARRAY[1, 2, 1], 'three logins are refused')
FROM (VALUES (1, 't_oper', 'неверный'), (2, 't_blocked', 't_blocked-pw'), (3, 'stranger', 'x')) AS c(n, login, psw),
     LATERAL dbo.Proc_USER_REGISTRATION(c.login, c.psw) r;
SELECT is(pg_temp.new_sealtype('А-5', :admin), 'accepted', 'after them the administrator''s session still acts');

-- A secret belongs to the database login that logged in. (The workstations
-- of this test share one server process and so what was presented last.)
SET SESSION AUTHORIZATION t_station2;
SELECT is(pg_temp.new_sealtype('Б-1', :admin), :'not_here',
          'the secret presented under another database login counts for nothing');
SELECT is(pg_temp.present(:'admin_secret'), 'refused: Сеанс работы пользователя не найден или истек!',
          'and presenting it there is refused');
SELECT pg_temp.secret_of('t_oper') AS oper_secret \gset
SELECT pg_temp.present(:'oper_secret') \g /dev/null
SELECT is(pg_temp.new_sealtype('Б-2', :oper), 'accepted', 'the second workstation acts for its own operator');

-- A proof, as a log would show it, serves its connection once.
SET SESSION AUTHORIZATION t_station1;
SELECT pg_temp.proof(:'admin_secret') AS seen \gset
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.Proc_USER_SESSION(:'seen')), 'accepted',
          'a proof for the value issued to the connection presents the session');
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.Proc_USER_SESSION(:'seen')),
          'refused: Сеанс работы пользователя не найден или истек!', 'the same proof a second time is refused');
SELECT set_config('veks.connection', '', false) \g /dev/null
SELECT FROM dbo.Proc_USER_SESSION_NONCE() \g /dev/null
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.Proc_USER_SESSION(:'seen')),
          'refused: Сеанс работы пользователя не найден или истек!', 'and so is it on another connection');
SELECT is(pg_temp.new_sealtype('А-5a', :admin), :'not_here', 'which then acts for nobody');
RESET SESSION AUTHORIZATION;
SELECT is((SELECT count(*) FROM dbo.CONNECTION_SESSIONS WHERE CS_PID = pg_backend_pid()), 1::bigint,
          'a connection that asks anew leaves no row of its earlier name');

-- Logout ends the session.
SET SESSION AUTHORIZATION t_station1;
SELECT pg_temp.present(:'admin_secret') \g /dev/null
SELECT is((SELECT res_id FROM dbo.Proc_USER_LOGOUT()), 1, 'logout ends the session presented');
SELECT is(pg_temp.new_sealtype('А-6', :admin), :'not_here', 'after logout the connection changes nothing');
SELECT is(pg_temp.present(:'admin_secret'), 'refused: Сеанс работы пользователя не найден или истек!',
          'and the ended session cannot be presented again');

-- A session nobody used for the idle time ends by itself; use keeps it alive.
SELECT pg_temp.login_as('t_admin');
RESET SESSION AUTHORIZATION;
UPDATE dbo.USER_SESSIONS SET US_LAST_USED = localtimestamp - interval '11 hours 59 minutes'
WHERE US_U_ID = :admin;
SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.new_sealtype('А-7', :admin), 'accepted', 'a session idle for less than 12 hours still acts');
RESET SESSION AUTHORIZATION;
SELECT is((SELECT US_LAST_USED FROM dbo.USER_SESSIONS WHERE US_U_ID = :admin), localtimestamp,
          'and its use keeps it alive');
UPDATE dbo.USER_SESSIONS SET US_LAST_USED = localtimestamp - interval '12 hours 1 minute'
WHERE US_U_ID = :admin;
SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.new_sealtype('А-8', :admin),
          'refused: Сеанс работы пользователя истек, зарегистрируйтесь снова!',
          'one idle for longer is refused with its own message');
SELECT is(pg_temp.new_sealtype('А-8', :admin),
          'refused: Сеанс работы пользователя истек, зарегистрируйтесь снова!',
          'and so is the next change, with the same message');
RESET SESSION AUTHORIZATION;
UPDATE dbo.SETTINGS SET S_VALUE = 5 WHERE S_NAME = 'SESSION_IDLE_MINUTES';
SET SESSION AUTHORIZATION t_station1;
SELECT pg_temp.login_as('t_admin');
RESET SESSION AUTHORIZATION;
UPDATE dbo.USER_SESSIONS SET US_LAST_USED = localtimestamp - interval '6 minutes' WHERE US_U_ID = :admin;
SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.new_sealtype('А-9', :admin),
          'refused: Сеанс работы пользователя истек, зарегистрируйтесь снова!',
          'the idle time is a setting of the database');
RESET SESSION AUTHORIZATION;
UPDATE dbo.SETTINGS SET S_VALUE = 720 WHERE S_NAME = 'SESSION_IDLE_MINUTES';

-- Stale: the operator of workstation 2 is blocked, demoted and deleted by the
-- administrator at workstation 1.
CREATE FUNCTION pg_temp.admin_sets_oper(p_level integer, p_active integer) RETURNS text
    LANGUAGE sql
    RETURN (SELECT pg_temp.outcome(r.res_code, r.res_msg)
            FROM dbo.Proc_Upd_USER(:oper, 't_oper', 'Петр', 'Операторов', p_level, p_active, :admin) r);
SET SESSION AUTHORIZATION t_station1;
SELECT pg_temp.login_as('t_admin');
SELECT pg_temp.secret_of('t_admin') AS admin_secret \gset
SELECT pg_temp.present(:'admin_secret') \g /dev/null
SELECT is(pg_temp.admin_sets_oper(2, 0), 'accepted', 'the administrator blocks the operator');
SET SESSION AUTHORIZATION t_station2;
SELECT pg_temp.present(:'oper_secret') \g /dev/null
SELECT is(pg_temp.new_sealtype('Б-3', :oper), :'not_here',
          'the blocked operator''s session has ended: it can change nothing');
SET SESSION AUTHORIZATION t_station1;
SELECT pg_temp.present(:'admin_secret') \g /dev/null
SELECT is(pg_temp.admin_sets_oper(1, 0), 'accepted', 'the administrator demotes him, still blocked');
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.Proc_Del_USER(:oper, :admin)), 'accepted',
          'and deletes him');
RESET SESSION AUTHORIZATION;
SELECT is((SELECT count(*) FROM dbo.USER_SESSIONS WHERE US_U_ID = :oper), 0::bigint,
          'the deleted user''s sessions are gone');
SELECT results_eq($$SELECT ST_CODE::text FROM dbo.SEALTYPE
                    WHERE ST_NAME IN ('Пломба', 'Подлог') ORDER BY ST_CODE$$,
                  ARRAY['А-1', 'А-3', 'А-5', 'А-7', 'Б-2'],
                  'only the accepted seal types were written');

-- The control system names its operator without logging in; a login that
-- is a workstation too is checked as one.
SET SESSION AUTHORIZATION t_station1;
SELECT res_id AS op FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 50000, 0, 50, 845,
                                                'С-1', '', 1, :admin) \gset
RESET SESSION AUTHORIZATION;
SELECT OP_NOMER AS nomer FROM dbo.OPERS WHERE OP_ID = :op \gset
SET SESSION AUTHORIZATION t_rack_station;
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.rack_select_for_loading(:nomer, :admin)),
          :'not_here', 'a login of the rack that is also a workstation must present a session');
SET SESSION AUTHORIZATION t_rack;
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.rack_select_for_loading(:nomer, :admin)),
          'accepted', 'the control system''s own login acts for the rack operator it names');

-- Workstations can neither read the sessions nor write one of their own.
SET SESSION AUTHORIZATION t_station2;
SELECT throws_ok('SELECT * FROM dbo.USER_SESSIONS', '42501', NULL, 'a workstation cannot read the sessions');
SELECT throws_ok(format($$INSERT INTO dbo.USER_SESSIONS (US_HASH, US_U_ID, US_DB_USER, US_CLIENT)
                          VALUES (sha256('x'), %s, 't_station2', 'local')$$, :admin),
                 '42501', NULL, 'a workstation cannot write itself a session');
RESET SESSION AUTHORIZATION;

SELECT * FROM finish();
ROLLBACK;

-- The acting user must be the one logged in at the calling workstation: a
-- forged or stale identifier changes nothing. The workstations are logins
-- that, like the program's, are members of veks_user; the rack's control
-- system keeps acting for its operator without a login.
BEGIN;
SELECT plan(32);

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

SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.new_sealtype('А-0', :admin), :'not_here',
          'where nobody has logged in, not even a real administrator''s identifier is accepted');

-- A forged identifier: an operator's workstation sends a real administrator's.
SELECT pg_temp.login_as('t_oper');
SELECT is(c.outcome, :'not_here', 'the administrator''s identifier from the operator''s workstation: ' || c.descr)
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
SELECT is(pg_temp.new_sealtype('А-1', :oper), 'accepted', 'the operator logged in there acts as himself');

-- A new login replaces the session; a refused one leaves it alone.
SELECT pg_temp.login_as('t_admin');
SELECT is(pg_temp.new_sealtype('А-2', :oper), :'not_here',
          'after the administrator''s login the operator''s identifier is stale');
SELECT is(pg_temp.new_sealtype('А-3', :admin), 'accepted', 'and the administrator''s is accepted');
SELECT is(array_agg(r.res_code ORDER BY c.n), ARRAY[1, 2, 1], 'three logins are refused')
FROM (VALUES (1, 't_oper', 'неверный'), (2, 't_blocked', 't_blocked-pw'), (3, 'stranger', 'x')) AS c(n, login, psw),
     LATERAL dbo.Proc_USER_REGISTRATION(c.login, c.psw) r;
SELECT is(pg_temp.new_sealtype('А-4', :admin), 'accepted',
          'after them the administrator is still logged in at the workstation');
SELECT is(pg_temp.new_sealtype('А-5', :oper), :'not_here',
          'and the operator, refused for a wrong password, is not');

-- Two workstations keep their sessions apart.
SET SESSION AUTHORIZATION t_station2;
SELECT is(pg_temp.new_sealtype('Б-1', :admin), :'not_here',
          'the administrator''s login at workstation 1 counts nowhere else');
SELECT pg_temp.login_as('t_oper');
SELECT is(pg_temp.new_sealtype('Б-2', :oper), 'accepted', 'workstation 2 acts as its operator');
SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.new_sealtype('А-6', :admin), 'accepted',
          'workstation 1 still acts as its administrator');
SELECT is(pg_temp.new_sealtype('А-7', :oper), :'not_here',
          'and not as the operator logged in at workstation 2');
RESET SESSION AUTHORIZATION;
UPDATE dbo.WORKSTATION_SESSIONS SET WS_LOGIN_TIME = localtimestamp - interval '1 day'
WHERE WS_DB_USER = 't_station1';
SET SESSION AUTHORIZATION t_station1;
SELECT pg_temp.login_as('t_admin');
RESET SESSION AUTHORIZATION;
SELECT results_eq($$SELECT WS_DB_USER, WS_CLIENT, WS_U_ID, WS_LOGIN_TIME = localtimestamp
                    FROM dbo.WORKSTATION_SESSIONS ORDER BY WS_DB_USER$$,
                  format($$VALUES ('t_station1'::name, 'local'::varchar, %s, true),
                                  ('t_station2', 'local', %s, true)$$, :admin, :oper),
                  'one row per workstation: its login, its address, who logged in last and when');

-- Stale: the operator logged in at workstation 2 is blocked, demoted and
-- deleted by the administrator at workstation 1.
CREATE FUNCTION pg_temp.admin_sets_oper(p_level integer, p_active integer) RETURNS text
    LANGUAGE sql
    RETURN (SELECT pg_temp.outcome(r.res_code, r.res_msg)
            FROM dbo.Proc_Upd_USER(:oper, 't_oper', 'Петр', 'Операторов', p_level, p_active, :admin) r);
SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.admin_sets_oper(2, 0), 'accepted', 'the administrator blocks the operator');
SET SESSION AUTHORIZATION t_station2;
SELECT is(pg_temp.new_sealtype('Б-3', :oper), 'refused: Пользователь заблокирован!',
          'the blocked operator''s workstation can change nothing');
SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.admin_sets_oper(1, 1), 'accepted', 'the administrator unblocks him as a guest');
SET SESSION AUTHORIZATION t_station2;
SELECT is(pg_temp.new_sealtype('Б-4', :oper), 'refused: Недостаточно прав для этого действия!',
          'the demoted operator''s workstation can change nothing');
SET SESSION AUTHORIZATION t_station1;
SELECT is(pg_temp.admin_sets_oper(1, 0), 'accepted', 'the administrator blocks him again');
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.Proc_Del_USER(:oper, :admin)), 'accepted',
          'and deletes him');
SET SESSION AUTHORIZATION t_station2;
SELECT is(pg_temp.new_sealtype('Б-5', :oper), :'not_here',
          'the deleted operator''s workstation can change nothing');
RESET SESSION AUTHORIZATION;
SELECT results_eq($$SELECT ST_CODE::text FROM dbo.SEALTYPE
                    WHERE ST_NAME IN ('Пломба', 'Подлог') ORDER BY ST_CODE$$,
                  ARRAY['А-1', 'А-3', 'А-4', 'А-6', 'Б-2'],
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
          :'not_here', 'a login of the rack that is also a workstation must log its user in');
SET SESSION AUTHORIZATION t_rack;
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM dbo.rack_select_for_loading(:nomer, :admin)),
          'accepted', 'the control system''s own login acts for the rack operator it names');

-- Workstations can neither read the sessions nor write one of their own.
SET SESSION AUTHORIZATION t_station2;
SELECT throws_ok('SELECT * FROM dbo.WORKSTATION_SESSIONS', '42501', NULL,
                 'a workstation cannot read the sessions');
SELECT throws_ok(format($$INSERT INTO dbo.WORKSTATION_SESSIONS (WS_DB_USER, WS_CLIENT, WS_U_ID)
                          VALUES ('t_station2', 'local', %s)$$, :admin),
                 '42501', NULL, 'a workstation cannot write itself a session');
RESET SESSION AUTHORIZATION;

-- A site with a few thousand workstations: the lookup of every call is a
-- primary-key scan.
INSERT INTO dbo.WORKSTATION_SESSIONS (WS_DB_USER, WS_CLIENT, WS_U_ID)
SELECT 't_station' || i % 20, '10.0.' || i / 200 || '.' || i % 200, :admin
FROM generate_series(1, 4000) AS i;
ANALYZE dbo.WORKSTATION_SESSIONS;
CREATE FUNCTION pg_temp.plan_of(p_query text) RETURNS text
    LANGUAGE plpgsql
AS $$
DECLARE
    v_line text;
    v_plan text := '';
BEGIN
    FOR v_line IN EXECUTE 'EXPLAIN ' || p_query LOOP
        v_plan := v_plan || v_line || E'\n';
    END LOOP;
    RETURN v_plan;
END
$$;
SELECT matches(pg_temp.plan_of('SELECT WS_U_ID FROM dbo.workstation_session()'),
               'Index (Only )?Scan using workstation_sessions_pkey',
               'the calling workstation''s session is found through the primary key');

SELECT * FROM finish();
ROLLBACK;

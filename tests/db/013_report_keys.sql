-- Two programs that share one database login and one address (a terminal
-- server) each store report parameters under their own session; the report
-- program that presents a program's report key reads that program's
-- document, and one started by hand the last document of the workstation.
BEGIN;
SELECT plan(14);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
SELECT pg_temp.login_as('t_oper');

SELECT res_id AS op1 FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 60000, 0, 50,
                                                 845.3, 'С-1', '', 1, :oper) \gset
SELECT res_id AS op2 FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61000, 0, 50,
                                                 845.3, 'С-2', 'С-3', 1, :oper) \gset

CREATE ROLE t_terminal LOGIN IN ROLE veks_user;
CREATE ROLE t_other LOGIN IN ROLE veks_user;
SET SESSION AUTHORIZATION t_terminal;

-- Program A, then program B, log in through the one login and print.
SELECT res_session AS secret_a FROM dbo.Proc_USER_REGISTRATION('t_oper', 't_oper-pw') \gset
SELECT res_session AS secret_b FROM dbo.Proc_USER_REGISTRATION('t_admin', 't_admin-pw') \gset
SELECT res_code FROM pg_temp.present_session(:'secret_a');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(1, :op1)), 0, 'program A stores its waybill');
SELECT res_code FROM pg_temp.present_session(:'secret_b');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(2, :op2)), 0, 'program B stores another one');

-- The report programs they start: no session, only the key they were handed
-- (a new connection: the name the server gave this one is forgotten).
SELECT set_config('veks.connection', '', false);
RESET SESSION AUTHORIZATION;
SELECT dbo.report_key(:'secret_a') AS key_a, dbo.report_key(:'secret_b') AS key_b \gset
SET SESSION AUTHORIZATION t_terminal;
SELECT is((SELECT res_id || ' ' || res_code FROM pg_temp.present_report_key(:'key_a')), '1 0',
          'A''s report program finds A''s waybill');
SELECT row_eq('SELECT OP_ID, W_NOMER, OP_SEALS, OP_SEAL_COUNT FROM dbo.V_REPORT_WAYBILL',
              ROW(:op1, '50012343'::varchar, 'С-1'::varchar, 1), 'and reads it, not B''s later one');
SELECT is((SELECT res_id FROM pg_temp.present_report_key(:'key_b')), 2, 'B''s report program finds B''s');
SELECT row_eq('SELECT OP_ID, OP_SEALS, OP_SEAL_COUNT FROM dbo.V_REPORT_WAYBILL',
              ROW(:op2, 'С-2, С-3'::varchar, 2), 'and reads B''s');

SELECT is((SELECT res_code FROM pg_temp.present_report_key('0123')), 1, 'an unknown key is refused');
SELECT is((SELECT count(*) FROM dbo.V_REPORT_PARAM), 0::bigint,
          'and reads nothing, not the workstation''s last document either');
SELECT is((SELECT res_code FROM pg_temp.present_session(:'key_a')), 1,
          'a report key is no session: it gives no rights');

SELECT set_config('veks.connection', '', false);
SELECT row_eq('SELECT TYPE_REP, OP_ID FROM dbo.V_REPORT_PARAM', ROW(2, :op2),
              'started by hand, the report program reads the last document of the workstation');

RESET SESSION AUTHORIZATION;
SET SESSION AUTHORIZATION t_other;
SELECT is((SELECT res_code FROM pg_temp.present_report_key(:'key_a')), 1,
          'another database login cannot use A''s key');
SELECT is((SELECT count(*) FROM dbo.V_REPORT_PARAM), 0::bigint, 'nor read the terminal''s documents');

-- A refused print of program A forgets A's document only.
RESET SESSION AUTHORIZATION;
SET SESSION AUTHORIZATION t_terminal;
SELECT res_code FROM pg_temp.present_session(:'secret_a');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(1, :op2 + 100)), 3, 'A''s next waybill is refused');
SELECT set_config('veks.connection', '', false);
SELECT is((SELECT string_agg(res_code::text, ' ') FROM (
              SELECT res_code FROM pg_temp.present_report_key(:'key_a')
              UNION ALL SELECT res_code FROM pg_temp.present_report_key(:'key_b')) AS codes), '1 0',
          'A''s report program now finds nothing, B''s still its own');
RESET SESSION AUTHORIZATION;

SELECT * FROM finish();
ROLLBACK;

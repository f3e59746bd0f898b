-- Report parameters are kept per workstation: two dispatchers printing at the
-- same moment each get their own document. The workstations are two logins
-- that, like the program's, are members of veks_user.
BEGIN;
SELECT plan(15);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
SELECT pg_temp.login_as('t_oper');

CREATE ROLE t_ws1 LOGIN IN ROLE veks_user;
CREATE ROLE t_ws2 LOGIN IN ROLE veks_user;

SELECT res_id AS op1 FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 60000, 0, 50,
                                                 845.3, 'С-1', '', 1, :oper) \gset
SELECT res_id AS op2 FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61000, 0, 50,
                                                 845.3, 'С-2', '', 1, :oper) \gset
UPDATE dbo.OPERS SET OP_LSTATE = 3, OP_START_TIME = TIMESTAMP '2024-03-05 10:00',
                     OP_END_TIME = TIMESTAMP '2024-03-05 10:40', OP_MASSA_SHIP = 59990
WHERE OP_ID = :op2;

SET SESSION AUTHORIZATION t_ws1;
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(1, :op1)), 0,
          'workstation 1 stores the waybill of one operation');
SET SESSION AUTHORIZATION t_ws2;
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param2(3, ' 2024-03-05 00:00:00 ', '2024-03-05 23:59:59')), 0,
          'workstation 2 stores a registry at the same time');
SELECT row_eq('SELECT TYPE_REP, OP_ID, START_TIME, END_TIME FROM dbo.V_REPORT_PARAM',
              ROW(3, NULL::integer, '2024-03-05 00:00:00'::varchar, '2024-03-05 23:59:59'::varchar),
              'workstation 2 reads its own registry period, trimmed');
SELECT is((SELECT count(*) FROM dbo.V_REPORT_WAYBILL), 0::bigint, 'and no waybill');
SELECT results_eq('SELECT OP_ID, OP_MASSA_NETTO FROM dbo.V_REPORT_REGISTRY',
                  format('VALUES (%s, 59990::float8)', :op2),
                  'its registry holds the shipment that ended in the period');

SET SESSION AUTHORIZATION t_ws1;
SELECT row_eq('SELECT TYPE_REP, OP_ID FROM dbo.V_REPORT_PARAM', ROW(1, :op1),
              'workstation 1 still reads its own waybill');
SELECT row_eq('SELECT TYPE_REP, OP_ID, W_NOMER, OP_MASSA_PRESET FROM dbo.V_REPORT_WAYBILL',
              ROW(1, :op1, '50012343'::varchar, 60000::float8), 'with the operation it names');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(2, :op2)), 0,
          'printing again replaces the workstation''s parameters');
SELECT row_eq('SELECT TYPE_REP, OP_ID FROM dbo.V_REPORT_PARAM', ROW(2, :op2),
              'the new waybill is read, and only it');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(1, :op2 + 100)), 3,
          'a waybill of an operation that does not exist is refused');
SELECT is((SELECT count(*) FROM dbo.V_REPORT_PARAM), 0::bigint,
          'and the previous document is forgotten, so it is never printed instead');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(3, :op1)), 2,
          'a waybill with the registry''s type is refused');
SELECT throws_ok('SELECT * FROM dbo.REPORT_PARAM', '42501', NULL,
                 'a workstation cannot read the other workstations'' parameters');

SET SESSION AUTHORIZATION t_ws2;
SELECT row_eq('SELECT TYPE_REP, START_TIME FROM dbo.V_REPORT_PARAM', ROW(3, '2024-03-05 00:00:00'::varchar),
              'workstation 2 was not disturbed by any of it');
RESET SESSION AUTHORIZATION;

SELECT is((SELECT count(*) FROM dbo.REPORT_PARAM), 1::bigint, 'only workstation 2''s parameters remain stored');

SELECT * FROM finish();
ROLLBACK;

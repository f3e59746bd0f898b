-- The control system's calls during a shipment: load states, shipped
-- figures, refusals, and one journal event for every call.
BEGIN;
SELECT plan(37);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
SELECT pg_temp.login_as('t_oper');

SELECT res_id AS op FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61369, 0, 50,
                                                845.3, 'С-1', '', 1, :oper) \gset
SELECT OP_NOMER AS nomer FROM dbo.OPERS WHERE OP_ID = :op \gset
CREATE FUNCTION pg_temp.state(p_op integer) RETURNS smallint LANGUAGE sql
    AS 'SELECT OP_LSTATE FROM dbo.OPERS WHERE OP_ID = p_op';

-- A whole shipment, with a stop on an error on the way.
SELECT row_eq(format('SELECT res_id, res_code FROM dbo.rack_select_for_loading(%s, %s)', :nomer, :oper),
              ROW(:op, 0), 'the operator selects the operation at the rack');
SELECT is(pg_temp.state(:op), 6::smallint, 'it is "selected for loading"');
SELECT is((SELECT res_code FROM dbo.rack_start_loading(:nomer, :oper, 23650)), 0, 'loading starts');
SELECT row_eq(format('SELECT OP_LSTATE, OP_START_TIME IS NOT NULL, OP_LOAD_USER_ID, OP_EMPTY_REAL FROM dbo.OPERS WHERE OP_ID = %s', :op),
              ROW(2::smallint, true, :oper, 23650::float8),
              'shipping, with the start time, the loading user and the weighed tare');
UPDATE dbo.OPERS SET OP_START_TIME = OP_START_TIME - interval '10 minutes' WHERE OP_ID = :op;
SELECT OP_START_TIME AS started FROM dbo.OPERS WHERE OP_ID = :op \gset
SELECT is((SELECT res_code FROM dbo.rack_loading_progress(:nomer, 30000, 35.5, 55, 846)), 0,
          'progress is reported');
SELECT is((SELECT OP_MASSA_SHIP FROM dbo.V_OPERS WHERE OP_ID = :op), 30000::float8,
          'the list shows the mass loaded so far');
SELECT is((SELECT res_code FROM dbo.rack_report_error(:nomer, 12)), 0, 'an error is reported');
SELECT row_eq(format('SELECT OP_LSTATE, OP_ERROR FROM dbo.OPERS WHERE OP_ID = %s', :op),
              ROW(4::smallint, 12), 'the operation is suspended with the error code');
SELECT row_eq(format('SELECT res_code, res_msg FROM dbo.rack_loading_progress(%s, 31000, 36, 55, 846)', :nomer),
              ROW(5, 'Заказ не находится в отгрузке!'::varchar), 'no progress while suspended');
SELECT is((SELECT res_code FROM dbo.rack_start_loading(:nomer, :oper, 0)), 0, 'loading resumes');
SELECT row_eq(format('SELECT OP_LSTATE, OP_START_TIME, OP_EMPTY_REAL FROM dbo.OPERS WHERE OP_ID = %s', :op),
              ROW(2::smallint, :'started'::timestamp(0), 23650::float8),
              'shipping again; start time and tare are kept');
SELECT is((SELECT res_code FROM dbo.rack_end_loading(:nomer, 61300, 72.5, 55.2, 845.6, 210)), 0,
          'loading ends');
SELECT row_eq(format($$SELECT OP_LSTATE, OP_END_TIME >= OP_START_TIME, OP_MASSA_SHIP, OP_VOLUM_SHIP,
                              OP_TEMPER_LOAD, OP_DENSITY_LOAD, OP_LEVEL_POS
                       FROM dbo.OPERS WHERE OP_ID = %s$$, :op),
              ROW(3::smallint, true, 61300::float8, 72.5::float8, 55.2::float8, 845.6::float8,
                  210::float8),
              'closed, with the end time and the shipped figures');
SELECT is((SELECT count(*) FROM dbo.V_OPERS_A WHERE OP_ID = :op), 1::bigint,
          'the finished operation is in the archive list');
SELECT is((SELECT res_code FROM dbo.rack_end_loading(:nomer, 61300, 72.5, 55.2, 845.6, 210)), 5,
          'a second end of loading is refused');

-- The journal: one event per call, refused ones too, newest shown as the program shows it.
SELECT results_eq(format($$SELECT Status_N, W_NOMER, OP_NOMER, UW_Famaly, MASSA, VOLUME
                           FROM dbo.V_Journal_Events ORDER BY Event_Time$$),
                  format($$VALUES ('Выбран для налива'::varchar, '50012343'::varchar, %1$s, 'Операторов Петр'::varchar, NULL::float8, NULL::float8),
                                  ('Начало налива', '50012343', %1$s, 'Операторов Петр', NULL, NULL),
                                  ('Налив', '50012343', %1$s, 'Операторов Петр', 30000, 35500),
                                  ('Ошибка 12, налив приостановлен', '50012343', %1$s, 'Операторов Петр', NULL, NULL),
                                  ('Отказ: Заказ не находится в отгрузке!', '50012343', %1$s, 'Операторов Петр', NULL, NULL),
                                  ('Налив возобновлен', '50012343', %1$s, 'Операторов Петр', NULL, NULL),
                                  ('Окончание налива', '50012343', %1$s, 'Операторов Петр', 61300, 72500),
                                  ('Отказ: Налив по заказу не начат!', '50012343', %1$s, 'Операторов Петр', NULL, NULL)$$, :nomer),
                  'every call is journaled with the car, the number, the user and the figures (volume in litres)');
SELECT is((SELECT count(*) FROM dbo.V_Journal_Events WHERE Event_T = to_char(Event_Time, 'DD.MM.YYYY HH24:MI:SS')),
          8::bigint, 'the display time reads DD.MM.YYYY hh:mm:ss');

-- An overfill, and the refusals.
SELECT res_id AS op2 FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 60000, 0, 50,
                                                 845.3, 'С-2', '', 1, :oper) \gset
SELECT OP_NOMER AS nomer2 FROM dbo.OPERS WHERE OP_ID = :op2 \gset
SELECT is((SELECT res_code FROM dbo.rack_start_loading(:nomer2, :oper, 0)), 0,
          'loading may start without selecting first');
SELECT is((SELECT res_code FROM dbo.rack_end_loading(:nomer2, 61000, 73.0, 55, 845, 0)), 0,
          'the end of an overfilled car is recorded');
SELECT is(pg_temp.state(:op2), 5::smallint, 'a car filled beyond its permitted volume is an overfill');

SELECT res_id AS op3 FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 60000, 0, 50,
                                                 845.3, 'С-3', '', 0, :oper) \gset
SELECT OP_NOMER AS nomer3 FROM dbo.OPERS WHERE OP_ID = :op3 \gset
SELECT count(*) AS events_before FROM dbo.JOURNAL_EVENTS \gset
-- as the control system calls: with its own role, which needs no login through the program
SET ROLE veks_rack;
SELECT row_eq(c.call, ROW(c.code, c.msg::varchar), c.descr)
FROM (VALUES
    (format('SELECT res_code, res_msg FROM dbo.rack_select_for_loading(%s, %s)', :nomer3, :oper),
     5, 'Заказ не готов к наливу!', 'an inactive operation is not selected'),
    (format('SELECT res_code, res_msg FROM dbo.rack_start_loading(%s, %s, 0)', :nomer3, :oper),
     5, 'Налив по заказу начать нельзя в его состоянии!', 'loading of an inactive operation does not start'),
    (format('SELECT res_code, res_msg FROM dbo.rack_start_loading(%s, %s, 0)', :nomer, :oper),
     5, 'Налив по заказу начать нельзя в его состоянии!', 'a closed operation is not loaded again'),
    (format('SELECT res_code, res_msg FROM dbo.rack_start_loading(%s, %s, 0)', :nomer3 + 100, :oper),
     3, 'Заказ не найден!', 'an unknown operation number'),
    (format('SELECT res_code, res_msg FROM dbo.rack_start_loading(%s, %s, 0)', :nomer3, :blocked),
     1, 'Пользователь заблокирован!', 'a blocked rack operator'),
    (format('SELECT res_code, res_msg FROM dbo.rack_select_for_loading(%s, %s)', :nomer3, :guest),
     1, 'Недостаточно прав для этого действия!', 'a guest at the rack'),
    (format($$SELECT res_code, res_msg FROM dbo.rack_loading_progress(%s, 'NaN', 1, 1, 1)$$, :nomer),
     5, 'Заказ не находится в отгрузке!', 'progress of a closed operation'),
    (format('SELECT res_code, res_msg FROM dbo.rack_report_error(%s, NULL)', :nomer3),
     2, 'Не указан код ошибки!', 'an error without a code')
) AS c(call, code, msg, descr);
RESET ROLE;
SELECT is((SELECT count(*) FROM dbo.JOURNAL_EVENTS), (:events_before + 8)::bigint,
          'each refused call left exactly one journal event');
SELECT row_eq(format('SELECT OP_LSTATE, OP_START_TIME IS NULL FROM dbo.OPERS WHERE OP_ID = %s', :op3),
              ROW(1::smallint, true), 'and changed nothing else');
SELECT row_eq(format($$SELECT W_NOMER, OP_NOMER, Status_N FROM dbo.V_Journal_Events
                       WHERE OP_NOMER = %s$$, :nomer3 + 100),
              ROW(''::varchar, :nomer3 + 100, 'Отказ: Заказ не найден!'::varchar),
              'a call for an unknown number is journaled under that number');

UPDATE dbo.OPERS SET OP_LSTATE = 2 WHERE OP_ID = :op3;
SELECT is((SELECT res_code FROM dbo.rack_loading_progress(:nomer3, 100, -1, 50, 845)), 2,
          'a negative volume is refused');
SELECT is((SELECT res_code FROM dbo.rack_end_loading(:nomer3, 'Infinity', 1, 50, 845, 0)), 2,
          'an infinite mass is refused');

-- Who may call: the control system's role, not the workstations.
SET ROLE veks_rack;
SELECT lives_ok(format('SELECT * FROM dbo.rack_loading_progress(%s, 100, 0.1, 50, 845)', :nomer3),
                'the control system''s role may report');
RESET ROLE;
SET ROLE veks_user;
SELECT throws_ok(format('SELECT * FROM dbo.rack_end_loading(%s, 100, 0.1, 50, 845, 0)', :nomer3),
                 '42501', NULL, 'a workstation may not pretend to be the rack');
SELECT lives_ok($$SELECT Event_T, W_NOMER, OP_NOMER, Status_N, UW_Famaly, MASSA, VOLUME, TEMPER, DENSITY, Event_Time
                  FROM dbo.V_Journal_Events WHERE dbo.dt19(Event_Time) BETWEEN '2024-01-01 00:00:00' AND '2099-12-31 23:59:59'
                  ORDER BY Event_Time DESC$$,
                'the program''s journal query runs with the workstations'' rights');
RESET ROLE;

-- Only 19 characters are compared: an event half a second before midnight
-- belongs to its day.
INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, STATUS_N)
VALUES (TIMESTAMP '2024-03-05 23:59:59.5', 3, 'поздно'), (TIMESTAMP '2024-03-06 00:00:00', 3, 'завтра');
SELECT results_eq($$SELECT Status_N FROM dbo.V_Journal_Events
                    WHERE dbo.dt19(Event_Time) BETWEEN '2024-03-05 00:00:00' AND '2024-03-05 23:59:59'$$,
                  ARRAY['поздно']::varchar[], 'the end second of the period is included, the next day is not');

SELECT * FROM finish();
ROLLBACK;

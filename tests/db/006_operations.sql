-- Operations: the list, edit and archive views, creating, editing, deleting,
-- what they protect in the catalogs, the period condition and the archive move.
BEGIN;
SELECT plan(60);

\ir fixtures/users.sql
\ir fixtures/catalog.sql

-- Each view of the archive has the columns of its current twin, of the same
-- types, so that one declaration reads both: in order where the two lists
-- are one, selected by name where the archived operation has an order of its
-- own.
CREATE FUNCTION pg_temp.view_columns(p_view text, p_in_order boolean) RETURNS text[] LANGUAGE sql AS $$
    SELECT array_agg(column_name || ' ' || data_type
                     ORDER BY CASE WHEN p_in_order THEN ordinal_position END, column_name)
    FROM information_schema.columns WHERE table_schema = 'dbo' AND table_name = p_view
$$;
SELECT is(pg_temp.view_columns(v.archived, v.in_order), pg_temp.view_columns(v.current, v.in_order),
          v.archived || ' has the columns of ' || v.current)
FROM (VALUES ('oper_current_details', 'oper_archived_details', true), ('v_opers', 'v_opers_a', true),
             ('v_upd_oper', 'v_oper_archiv', false)) AS v(current, archived, in_order);

SELECT col_type_is('dbo', 'v_opers', 'op_is_active', 'smallint', 'the activity flag is a small integer');

-- Creating.
SELECT pg_temp.login_as('t_oper');
SELECT row_eq(format($$SELECT res_code, res_msg
                       FROM dbo.Proc_Ins_OPERATION(%s, %s, %s, %s, 1, 2, 61369, 0, 50, 845.3,
                                                   ' 0012345 ', '', 1, %s)$$,
                     :wagon, :charge, :order, :st, :oper),
              ROW(0, ''::varchar), 'an operator creates an operation');
SELECT OP_ID AS op1, OP_NOMER AS nomer1 FROM dbo.OPERS \gset
SELECT row_eq(format($$SELECT OP_NOMER > 0, OP_LSTATE, OP_DISPO_USER_ID, OP_DISPO_DATE, OP_SEAL_NOMER,
                              OP_EMPTY_REAL IS NULL, OP_LOAD_USER_ID IS NULL
                       FROM dbo.OPERS WHERE OP_ID = %s$$, :op1),
              ROW(true, 1::smallint, :oper, date_trunc('second', localtimestamp)::timestamp(0),
                  '0012345'::varchar, true, true),
              'the database gives the number, state 1, the creator and the creation time');
SELECT row_eq(format($$SELECT W_NOMER, P_NAME, OD_ORDER_NOMER, OP_W_EMPTY, OP_MASSA_SHIP,
                              OP_MASSA_BRUTTO, CH_NOMER, OP_LOAD_USER_ID, W_SIZE, OP_IS_ACTIVE
                       FROM dbo.V_OPER_Active WHERE OP_ID = %s$$, :op1),
              ROW('50012343'::varchar, 'Мазут топочный М-100'::varchar, '1045'::varchar,
                  23700::float8, NULL::float8, NULL::float8, '2401'::varchar, 0, 1::smallint,
                  1::smallint),
              'an operation not yet loaded is listed with the car''s tare and no gross mass');
SELECT pg_temp.login_as('t_admin');
SELECT is((SELECT res_code
           FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 2, 4, 69800, 0, 50, 0, 'С-2',
                                       'С-3', 0, :admin)), 0,
          'a preset mass equal to the permitted load is accepted, without a calculated density');
SELECT pg_temp.login_as('t_oper');
SELECT OP_ID AS op2, OP_NOMER AS nomer2 FROM dbo.OPERS WHERE OP_ID <> :op1 \gset
SELECT ok(:nomer2 > :nomer1, 'a later operation gets a higher number');
SELECT results_eq('SELECT OP_ID FROM dbo.V_OPER_Not_Active', ARRAY[:op2],
                  'an inactive operation is listed among the inactive ones only');

SELECT row_eq(format($$SELECT res_code, res_msg
                       FROM dbo.Proc_Ins_OPERATION(%s, %s, %s, %s, %s, %s, %s, 0, 50, 845.3, %L, '', %s, %s)$$,
                     c.wagon, c.charge, c.ord, c.st, c.track, c.route, c.preset, c.seal, c.active, c.actor),
              ROW(c.code, c.msg::varchar), c.descr)
FROM (VALUES
    (:wagon, :charge, :order, :st, 1, 1, 69801::float8, 'С', 1, :oper, 2,
     'Заданный вес 69801 кг больше допустимого веса налива цистерны 69800 кг!', 'one kilogram above the permitted load'),
    (:wagon_blocked, :charge, :order, :st, 1, 1, 50000, 'С', 1, :oper, 5,
     'Цистерна 76543214 заблокирована!', 'a blocked car'),
    (:wagon, :charge_blocked, :order, :st, 1, 1, 50000, 'С', 1, :oper, 5,
     'Загрузка заблокирована!', 'a blocked charge'),
    (:wagon, :charge, :order_inactive, :st, 1, 1, 50000, 'С', 1, :oper, 5,
     'Приказ неактивен!', 'an inactive order'),
    (0, :charge, :order, :st, 1, 1, 50000, 'С', 1, :oper, 3, 'Цистерна не найдена!', 'no car chosen'),
    (:wagon, 0, :order, :st, 1, 1, 50000, 'С', 1, :oper, 3, 'Загрузка не найдена!', 'no charge chosen'),
    (:wagon, :charge, 0, :st, 1, 1, 50000, 'С', 1, :oper, 3, 'Приказ не найден!', 'no order chosen'),
    (:wagon, :charge, :order, 0, 1, 1, 50000, 'С', 1, :oper, 3, 'Тип ЗПУ не найден!', 'no seal type chosen'),
    (:wagon, :charge, :order, :st, 1, 1, 50000, '  ', 1, :oper, 2, 'Не указан номер ЗПУ!', 'no seal number'),
    (:wagon, :charge, :order, :st, 1, 1, 0, 'С', 1, :oper, 2, 'Заданный вес должен быть больше нуля!', 'no preset mass'),
    (:wagon, :charge, :order, :st, 0, 1, 50000, 'С', 1, :oper, 2, 'Путь налива должен быть больше нуля!', 'track 0 (typed text)')
) AS c(wagon, charge, ord, st, track, route, preset, seal, active, actor, code, msg, descr);
SELECT pg_temp.login_as('t_guest');
SELECT row_eq(format($$SELECT res_code, res_msg
                       FROM dbo.Proc_Ins_OPERATION(%s, %s, %s, %s, 1, 1, 50000, 0, 50, 845.3, 'С', '', 1, %s)$$,
                     :wagon, :charge, :order, :st, :guest),
              ROW(1, 'Недостаточно прав для этого действия!'::varchar), 'a guest may not create');
SELECT pg_temp.login_as('t_oper');
SELECT is((SELECT count(*) FROM dbo.OPERS), 2::bigint, 'no refused operation was written');

-- Editing, as the dialog does it: every loaded value sent back, 0 for every
-- empty field, 0 as the filling level.
CREATE FUNCTION pg_temp.edit(p_op integer, p_user integer, p_wagon integer DEFAULT NULL,
                             p_preset float8 DEFAULT NULL, p_lstate integer DEFAULT NULL,
                             p_active integer DEFAULT NULL, p_massa_ship float8 DEFAULT 0,
                             p_dispo_user integer DEFAULT NULL)
    RETURNS TABLE (res_id integer, res_code integer, res_msg varchar)
    LANGUAGE sql
AS $$
    SELECT r.* FROM dbo.OPERS o,
        LATERAL dbo.Proc_Upd_OPERATION(
            o.OP_ID, coalesce(p_wagon, o.OP_WAGON_ID), o.OP_CHARGE_ID, o.OP_ORDER_ID,
            o.OP_TRACK_NOMER, o.OP_RASCH_NOMER, coalesce(p_preset, o.OP_MASSA_PRESET),
            coalesce(o.OP_EMPTY_REAL, 0), o.OP_TEMPER_SET,
            coalesce(p_dispo_user, o.OP_DISPO_USER_ID), o.OP_DENSITY_SET,
            coalesce(p_active, o.OP_IS_ACTIVE), coalesce(p_lstate, o.OP_LSTATE),
            coalesce(o.OP_ERROR, 0), coalesce(o.OP_TEMPER_LOAD, 0), coalesce(o.OP_DENSITY_LOAD, 0),
            p_massa_ship, coalesce(o.OP_VOLUM_SHIP, 0), coalesce(o.OP_MASSA_DELTA, 0),
            coalesce(o.OP_VOLUM_DELTA, 0), o.OP_SEALTYPE_ID, o.OP_SEAL_NOMER, o.OP_SEAL_NOMER2,
            0, p_user) r
    WHERE o.OP_ID = p_op
$$;

UPDATE dbo.OPERS SET OP_LEVEL_POS = 180 WHERE OP_ID = :op1;  -- as the control system records it
SELECT pg_temp.login_as('t_admin');
SELECT is((SELECT res_code FROM pg_temp.edit(:op1, :admin, p_preset => 60000, p_lstate => 4,
                                             p_dispo_user => :guest)), 0,
          'an operation not yet loaded is edited');
SELECT pg_temp.login_as('t_oper');
SELECT row_eq(format($$SELECT OP_MASSA_PRESET, OP_LSTATE, OP_MASSA_SHIP IS NULL, OP_VOLUM_SHIP IS NULL,
                              OP_ERROR IS NULL, OP_EMPTY_REAL IS NULL, OP_LEVEL_POS, OP_DISPO_USER_ID
                       FROM dbo.OPERS WHERE OP_ID = %s$$, :op1),
              ROW(60000::float8, 4::smallint, true, true, true, true, 180::float8, :oper),
              'the zeros of empty fields stay unrecorded; level and creator are not overwritten');
SELECT is((SELECT res_code FROM pg_temp.edit(:op1, :oper, p_massa_ship => 59000, p_lstate => 3)), 0,
          'the shipped mass is corrected by hand');
SELECT is((SELECT OP_MASSA_SHIP FROM dbo.OPERS WHERE OP_ID = :op1), 59000::float8,
          'a value that is not 0 is stored');

SELECT row_eq(format('SELECT res_code, res_msg FROM pg_temp.edit(%s, %s, %s)', :op1, c.actor, c.args),
              ROW(c.code, c.msg::varchar), c.descr)
FROM (VALUES
    ('p_lstate => 0', :oper, 2, 'Состояние заказа указано неверно!', 'a state name that is none of the six (0)'),
    ('p_lstate => 7', :oper, 2, 'Состояние заказа указано неверно!', 'state 7'),
    ('p_preset => 69800.5', :oper, 2,
     'Заданный вес 69800.5 кг больше допустимого веса налива цистерны 69800 кг!',
     'a preset mass above the permitted load'),
    ('p_wagon => ' || :wagon_blocked, :oper, 5, 'Цистерна 76543214 заблокирована!',
     'changing to a blocked car'),
    ('p_massa_ship => -1', :oper, 2, 'Значение «Отгружено [кг]» не может быть отрицательным!',
     'a negative shipped mass')
) AS c(args, actor, code, msg, descr);
SELECT pg_temp.login_as('t_guest');
SELECT row_eq(format('SELECT res_code, res_msg FROM pg_temp.edit(%s, %s, p_lstate => 1)', :op1, :guest),
              ROW(1, 'Недостаточно прав для этого действия!'::varchar), 'a guest may not edit');
SELECT pg_temp.login_as('t_oper');
SELECT row_eq(format('SELECT OP_LSTATE, OP_MASSA_PRESET, OP_WAGON_ID FROM dbo.OPERS WHERE OP_ID = %s', :op1),
              ROW(3::smallint, 60000::float8, :wagon), 'the refused edits changed nothing');
SELECT is((SELECT res_code
           FROM dbo.Proc_Upd_OPERATION(:op1 + 100, :wagon, :charge, :order, 1, 1, 100, 0, 0, 0, 0, 1,
                                       1, 0, 0, 0, 0, 0, 0, 0, :st, 'С', '', 0, :oper)), 3,
          'editing an operation that does not exist is refused');

UPDATE dbo.WAGONS SET W_KEY_ACTIVE = 0 WHERE W_ID = :wagon;
SELECT is((SELECT res_code FROM pg_temp.edit(:op1, :oper, p_preset => 61000)), 0,
          'an operation keeps a car that was blocked after it was created');
UPDATE dbo.WAGONS SET W_KEY_ACTIVE = 1 WHERE W_ID = :wagon;

-- Deleting.
SELECT row_eq(format('SELECT res_code, res_msg FROM dbo.Proc_Del_OPERATION(%s, %s)', :op1, :oper),
              ROW(5, 'Активный заказ удалить нельзя!'::varchar), 'an active operation is not deleted');
UPDATE dbo.OPERS SET OP_IS_ACTIVE = 0, OP_LSTATE = 2 WHERE OP_ID = :op1;
SELECT is((SELECT res_code FROM dbo.Proc_Del_OPERATION(:op1, :oper)), 5,
          'an operation being loaded is not deleted');
UPDATE dbo.OPERS SET OP_LSTATE = 3, OP_START_TIME = TIMESTAMP '2024-03-05 10:00:00',
                     OP_END_TIME = TIMESTAMP '2024-03-05 10:40:00' WHERE OP_ID = :op1;
SELECT is((SELECT res_code FROM dbo.Proc_Del_OPERATION(:op1, :oper)), 5,
          'a shipped operation is not deleted');
SELECT pg_temp.login_as('t_guest');
SELECT is((SELECT res_code FROM dbo.Proc_Del_OPERATION(:op2, :guest)), 1, 'a guest may not delete');
SELECT pg_temp.login_as('t_oper');
SELECT row_eq(format('SELECT res_id, res_code FROM dbo.Proc_Del_OPERATION(%s, %s)', :op2, :oper),
              ROW(:op2, 0), 'an inactive operation that was never loaded is deleted');
SELECT is((SELECT res_code FROM dbo.Proc_Del_OPERATION(:op2, :oper)), 3,
          'deleting it again answers "not found"');

-- What an operation names cannot be deleted while it exists, nor after it
-- went to the archive.
SELECT pg_temp.login_as('t_admin');
UPDATE dbo.WAGONS SET W_KEY_ACTIVE = 0 WHERE W_ID = :wagon;
UPDATE dbo.USERS SET U_KEY_ACTIVE = 0 WHERE U_ID = :oper;
CREATE FUNCTION pg_temp.in_use_codes(p_admin integer, p_oper integer, p_st integer,
                                     p_wagon integer, p_charge integer, p_order integer)
    RETURNS integer[]
    LANGUAGE sql
AS $$
    SELECT ARRAY[(SELECT res_code FROM dbo.Proc_Del_SEALTYPE(p_st, p_admin)),
                 (SELECT res_code FROM dbo.Proc_Del_WAGON(p_wagon, p_admin)),
                 (SELECT res_code FROM dbo.Proc_Del_CHARGE(p_charge, p_admin)),
                 (SELECT res_code FROM dbo.Proc_Del_ORDERDAT(p_order, p_admin)),
                 (SELECT res_code FROM dbo.Proc_Del_USER(p_oper, p_admin))]
$$;
SELECT is(pg_temp.in_use_codes(:admin, :oper, :st, :wagon, :charge, :order), ARRAY[5, 5, 5, 5, 5],
          'seal type, blocked car, charge, order and blocked creator of an operation are not deleted');
SELECT row_eq(format('SELECT res_code, res_msg FROM dbo.Proc_Del_WAGON(%s, %s)', :wagon, :admin),
              ROW(5, 'Цистерна указана в заказах, удаление невозможно!'::varchar),
              'the refusal says why');

-- The period condition of the program, both ends included.
UPDATE dbo.OPERS SET OP_DISPO_DATE = TIMESTAMP '2024-03-05 23:59:59' WHERE OP_ID = :op1;
INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET,
                       OP_SEAL_NOMER, OP_DISPO_USER_ID, OP_DISPO_DATE)
VALUES (:wagon, :charge, :order, :st, 50000, 'С-5', :admin, TIMESTAMP '2024-03-06 00:00:00'),
       (:wagon, :charge, :order, :st, 50000, 'С-6', :admin, TIMESTAMP '2024-03-05 00:00:00');
PREPARE opers_in_period(varchar, varchar) AS
    SELECT OP_SEAL_NOMER FROM dbo.OPERS
    WHERE OP_ID IN (SELECT OP_ID FROM dbo.V_OPERS WHERE dbo.dt19(OP_DISPO_DATE) BETWEEN $1 AND $2)
    ORDER BY OP_DISPO_DATE;
SELECT results_eq($$EXECUTE opers_in_period('2024-03-05 00:00:00', '2024-03-05 23:59:59')$$,
                  ARRAY['С-6', '0012345']::varchar[],
                  'a one-day period holds 00:00:00 and 23:59:59 of the day, not the next midnight');

SET ROLE veks_user;
PREPARE list_in_period(varchar, varchar) AS
    SELECT OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_W_EMPTY, OP_MASSA_SHIP,
           OP_MASSA_BRUTTO, OP_END_TIME, CH_NOMER, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_DISPO_DATE,
           OP_ID, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_DISPO_USER_ID,
           OP_LOAD_USER_ID, OP_LSTATE, W_SIZE, OP_IS_ACTIVE
    FROM dbo.V_OPER_Active WHERE (OP_LSTATE = 3) AND dbo.dt19(OP_DISPO_DATE) BETWEEN $1 AND $2
    ORDER BY OP_NOMER;
SELECT lives_ok($$EXECUTE list_in_period('2024-03-01 00:00:00', '2024-03-31 23:59:59')$$,
                'the program''s list query with a period runs with the workstations'' rights');
SELECT lives_ok($$SELECT OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_W_EMPTY, OP_MASSA_SHIP, OP_MASSA_BRUTTO, OP_END_TIME, CH_NOMER, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_DISPO_DATE, OP_ID, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_LSTATE, W_SIZE, OP_IS_ACTIVE FROM dbo.V_OPER_Not_Active WHERE (OP_LSTATE = 5) ORDER BY OP_NOMER$$,
                'the program''s fixed list query runs');
RESET ROLE;

-- The archive.
UPDATE dbo.OPERS SET OP_EMPTY_REAL = 23650, OP_MASSA_SHIP = 59000, OP_MASSA_DELTA = -20
WHERE OP_ID = :op1;
SELECT row_eq(format('SELECT OP_W_EMPTY, OP_MASSA_BRUTTO FROM dbo.V_OPERS_A WHERE OP_ID = %s', :op1),
              ROW(23650::float8, 82630::float8),
              'a finished operation is in the archive list: weighed tare, gross = tare + shipped + correction');
SELECT is((SELECT count(*) FROM dbo.V_OPERS_A), 1::bigint,
          'operations without an end of loading are not in the archive list');

INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET,
                       OP_SEAL_NOMER, OP_DISPO_USER_ID, OP_LSTATE, OP_START_TIME, OP_END_TIME)
VALUES (:wagon, :charge, :order, :st, 50000, 'свежий', :admin, 3,
        localtimestamp - interval '2 days 1 hour', localtimestamp - interval '2 days'),
       (:wagon, :charge, :order, :st, 50000, 'перелив', :admin, 5,
        TIMESTAMP '2024-02-01 09:00', TIMESTAMP '2024-02-01 10:00');
SELECT count(*) AS before_count FROM dbo.V_OPERS_A \gset
SELECT row_eq('SELECT res_id, res_code FROM dbo.archive_closed_operations()', ROW(1, 0),
              'the maintenance moves the one closed operation older than the setting');
SELECT results_eq('SELECT OP_ID FROM dbo.OPERS_ARCHIV', ARRAY[:op1], 'it is in the archive table');
SELECT is((SELECT count(*) FROM dbo.OPERS WHERE OP_ID = :op1), 0::bigint, 'and no longer in OPERS');
SELECT is((SELECT count(*) FROM dbo.V_OPERS_A), :before_count::bigint,
          'the archive list has the same rows as before the move');
SELECT row_eq(format('SELECT OP_NOMER, W_NOMER, OP_MASSA_SHIP, USER_DS FROM dbo.V_OPER_ARCHIV WHERE OP_ID = %s', :op1),
              ROW(:nomer1, '50012343'::varchar, 59000::float8, 'Операторов Петр'::varchar),
              'the archived operation is shown with all it names');
SELECT is((SELECT count(*) FROM dbo.V_OPERS WHERE OP_ID = :op1), 0::bigint,
          'an archived operation is no longer in the operations list');
SELECT is((SELECT res_code FROM pg_temp.edit(:op1, :oper)), NULL::integer,
          'an archived operation can no longer be edited');
SELECT is(pg_temp.in_use_codes(:admin, :oper, :st, :wagon, :charge, :order), ARRAY[5, 5, 5, 5, 5],
          'what an archived operation names is still protected');
SELECT row_eq('SELECT res_id, res_code FROM dbo.archive_closed_operations()', ROW(0, 0),
              'a second run moves nothing');
SELECT row_eq('SELECT res_id, res_code FROM dbo.archive_closed_operations(1)', ROW(1, 0),
              'a shorter period given to the maintenance moves the newer closed operation too');
SELECT is((SELECT count(*) FROM dbo.OPERS WHERE OP_LSTATE = 5), 1::bigint,
          'an overfill is never archived automatically');

SELECT * FROM finish();
ROLLBACK;

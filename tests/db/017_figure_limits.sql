-- Figures no rack can measure are refused by every procedure that stores a
-- measured figure, each beside the accepted figure next to its limit; the
-- limits are settings.
BEGIN;
SELECT plan(60);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
SELECT pg_temp.login_as('t_oper');

-- The car of the fixture: greatest gross weight 93500 kg, twice that 187000.
SELECT res_id AS op FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61369, 0, 50,
                                                845.3, 'Ф-1', '', 1, :oper) \gset
SELECT OP_NOMER AS nomer FROM dbo.OPERS WHERE OP_ID = :op \gset
CREATE TEMPORARY TABLE fixture AS
    SELECT :op AS op, :nomer AS nomer, :oper AS oper, :wagon AS wagon, :charge AS charge,
           :order AS ord, :st AS st;

-- The answer of a call, code and message, with the operation in the state
-- given first; what the call stored stays for the next one to see.
CREATE FUNCTION pg_temp.answer(p_state smallint, p_call text) RETURNS text
    LANGUAGE plpgsql
AS $$
DECLARE
    v_answer record;
BEGIN
    UPDATE dbo.OPERS SET OP_LSTATE = p_state WHERE OP_ID = (SELECT op FROM fixture);
    EXECUTE p_call INTO v_answer;
    RETURN v_answer.res_code || ' ' || v_answer.res_msg;
END
$$;

-- The edit dialog's call with these figures, the rest as created.
CREATE FUNCTION pg_temp.upd(p_tare float8, p_ship float8, p_volume float8, p_temper_load float8,
                            p_density_load float8, p_delta float8, p_volume_delta float8,
                            p_temper_set float8 DEFAULT 50, p_density_set float8 DEFAULT 845.3)
    RETURNS text
    LANGUAGE sql
AS $$
    SELECT format('SELECT * FROM dbo.Proc_Upd_OPERATION(%s, %s, %s, %s, 1, 1, 61369, %L, %L, %s, %L, 1, 3, 0, '
                  '%L, %L, %L, %L, %L, %L, %s, ''Ф-1'', '''', 0, %s)',
                  f.op, f.wagon, f.charge, f.ord, p_tare, p_temper_set, f.oper, p_density_set,
                  p_temper_load, p_density_load, p_ship, p_volume, p_delta, p_volume_delta, f.st, f.oper)
    FROM fixture f;
$$;

SELECT is(pg_temp.answer(c.state::smallint, c.call), c.answer, c.descr)
FROM fixture f
CROSS JOIN LATERAL (VALUES
    -- the rack's tare at the start
    (1, format('SELECT * FROM dbo.rack_start_loading(%s, %s, 1e300)', f.nomer, f.oper),
     '2 Значение «Тара» (1e+300 кг) больше 187000 кг (2 × наибольший вес брутто цистерны)!',
     'start: a tare of 1e300'),
    (1, format('SELECT * FROM dbo.rack_start_loading(%s, %s, 93500.5)', f.nomer, f.oper),
     '2 Значение «Тара» (93500.5 кг) больше наибольшего веса брутто цистерны 93500 кг!',
     'start: a tare above the gross weight'),
    (1, format('SELECT * FROM dbo.rack_start_loading(%s, %s, -0.1)', f.nomer, f.oper),
     '2 Значение «Тара» не может быть отрицательным!', 'start: a negative tare'),
    (1, format($$SELECT * FROM dbo.rack_start_loading(%s, %s, 'NaN')$$, f.nomer, f.oper),
     '2 Значение «Тара» не является числом!', 'start: a tare that is not a number'),
    (1, format('SELECT * FROM dbo.rack_start_loading(%s, %s, 93500)', f.nomer, f.oper),
     '0 ', 'start: a tare equal to the gross weight'),
    (1, format('SELECT * FROM dbo.rack_start_loading(%s, %s, 0)', f.nomer, f.oper),
     '0 ', 'start: no tare weighed'),

    -- the figures while loading
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, -2.7e12, 846)', f.nomer),
     '2 Значение «Температура» (-2700000000000) вне допустимого диапазона от -60 до 200 гр.С!',
     'progress: a temperature of -2.7e12'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, -60.1, 846)', f.nomer),
     '2 Значение «Температура» (-60.1) вне допустимого диапазона от -60 до 200 гр.С!',
     'progress: just below the coldest temperature'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, -60, 846)', f.nomer),
     '0 ', 'progress: the coldest temperature'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 200.1, 846)', f.nomer),
     '2 Значение «Температура» (200.1) вне допустимого диапазона от -60 до 200 гр.С!',
     'progress: just above the hottest temperature'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 200, 846)', f.nomer),
     '0 ', 'progress: the hottest temperature'),
    -- the server writes 1e23 as 9.999999999999999e+22
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 55, ''1e23'')', f.nomer),
     '2 Значение «Плотность» (9.999999999999999e+22) вне допустимого диапазона от 500 до 1200 кг/м3!',
     'progress: a density of 1e23'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 55, 499.9)', f.nomer),
     '2 Значение «Плотность» (499.9) вне допустимого диапазона от 500 до 1200 кг/м3!',
     'progress: just below the lightest density'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 55, 500)', f.nomer),
     '0 ', 'progress: the lightest density'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 55, 1200.1)', f.nomer),
     '2 Значение «Плотность» (1200.1) вне допустимого диапазона от 500 до 1200 кг/м3!',
     'progress: just above the heaviest density'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 55, 1200)', f.nomer),
     '0 ', 'progress: the heaviest density'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 93500.1, 35.5, 55, 846)', f.nomer),
     '2 Значение «Масса» (93500.1 кг) больше наибольшего веса брутто цистерны 93500 кг!',
     'progress: a net mass above the gross weight'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 93500, 35.5, 55, 846)', f.nomer),
     '0 ', 'progress: a net mass equal to the gross weight'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, -1, 35.5, 55, 846)', f.nomer),
     '2 Значение «Масса» не может быть отрицательным!', 'progress: a negative mass'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, -0.001, 55, 846)', f.nomer),
     '2 Значение «Объем» не может быть отрицательным!', 'progress: a negative volume'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 0, 0, 55, 846)', f.nomer),
     '0 ', 'progress: nothing loaded yet'),
    (2, format($$SELECT * FROM dbo.rack_loading_progress(%s, 30000, 'Infinity', 55, 846)$$, f.nomer),
     '2 Значение «Объем» не является числом!', 'progress: an infinite volume'),
    (2, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, NULL, 846)', f.nomer),
     '2 Неверные данные налива (масса, объем, температура, плотность)!', 'progress: no temperature'),

    -- the shipped figures at the end
    (2, format('SELECT * FROM dbo.rack_end_loading(%s, 1e300, 72.5, 55, 845.6, 210)', f.nomer),
     '2 Значение «Масса» (1e+300 кг) больше 187000 кг (2 × наибольший вес брутто цистерны)!',
     'end: a mass of 1e300'),
    (2, format('SELECT * FROM dbo.rack_end_loading(%s, 61300, 72.5, 200.5, 845.6, 210)', f.nomer),
     '2 Значение «Температура» (200.5) вне допустимого диапазона от -60 до 200 гр.С!',
     'end: a temperature above the hottest'),
    (2, format('SELECT * FROM dbo.rack_end_loading(%s, 61300, 72.5, 55, 1250, 210)', f.nomer),
     '2 Значение «Плотность» (1250) вне допустимого диапазона от 500 до 1200 кг/м3!',
     'end: a density above the heaviest'),
    (2, format('SELECT * FROM dbo.rack_end_loading(%s, 61300, 72.5, 55, 845.6, -5)', f.nomer),
     '2 Неверный уровень заполнения!', 'end: a negative level'),
    (2, format('SELECT * FROM dbo.rack_end_loading(%s, 61300, 72.5, 55, 845.6, 210)', f.nomer),
     '0 ', 'end: plausible figures'),

    -- the dispatcher's corrections
    (3, pg_temp.upd(1e300, 61300, 72.5, 55, 845.6, 0, 0),
     '2 Значение «Тара [кг]» (1e+300 кг) больше 187000 кг (2 × наибольший вес брутто цистерны)!',
     'edit: a tare of 1e300'),
    (3, pg_temp.upd(93501, 61300, 72.5, 55, 845.6, 0, 0),
     '2 Значение «Тара [кг]» (93501 кг) больше наибольшего веса брутто цистерны 93500 кг!',
     'edit: a tare above the gross weight'),
    (3, pg_temp.upd(93500, 0, 72.5, 55, 845.6, 0, 0), '0 ',
     'edit: a tare equal to the gross weight, nothing shipped'),
    (3, pg_temp.upd(23650, 93501, 72.5, 55, 845.6, 0, 0),
     '2 Значение «Отгружено [кг]» (93501 кг) больше наибольшего веса брутто цистерны 93500 кг!',
     'edit: a net mass above the gross weight'),
    (3, pg_temp.upd(23650, 61300, -72.5, 55, 845.6, 0, 0),
     '2 Значение «Отгружено [м3]» не может быть отрицательным!', 'edit: a negative volume'),
    (3, pg_temp.upd(23650, 61300, 72.5, -2.7e12, 845.6, 0, 0),
     '2 Значение «Усредненная температура [гр.С]» (-2700000000000) вне допустимого диапазона от -60 до 200 гр.С!',
     'edit: a loading temperature of -2.7e12'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, '1e23', 0, 0),
     '2 Значение «Усредненная плотность [кг/куб.м]» (9.999999999999999e+22) вне допустимого диапазона от 500 до 1200 кг/м3!',
     'edit: a loading density of 1e23'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 0, 0, 0),
     '2 Значение «Усредненная плотность [кг/куб.м]» (0) вне допустимого диапазона от 500 до 1200 кг/м3!',
     'edit: a recorded loading density emptied'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, -187000.5, 0),
     '2 Значение «Корректировка массы [кг]» (-187000.5 кг) больше 187000 кг (2 × наибольший вес брутто цистерны)!',
     'edit: a mass correction beyond twice the gross weight'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, -187000, 0),
     '2 Масса нетто -125700 кг (отгружено 61300 кг, корректировка -187000 кг) не может быть отрицательной!',
     'edit: a mass correction of twice the gross weight leaves a negative net mass'),
    (3, pg_temp.upd(23650, 1000, 72.5, 55, 845.6, -5000, 0),
     '2 Масса нетто -4000 кг (отгружено 1000 кг, корректировка -5000 кг) не может быть отрицательной!',
     'edit: a correction larger than the shipped mass'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, -61300.5, 0),
     '2 Масса нетто -0.5 кг (отгружено 61300 кг, корректировка -61300.5 кг) не может быть отрицательной!',
     'edit: half a kilogram more taken back than shipped'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, -61300, 0), '0 ',
     'edit: the whole shipped mass taken back, a net mass of 0'),
    (3, pg_temp.upd(23650, 93500, 72.5, 55, 845.6, 187000, 0),
     '2 Тара 23650 кг и масса нетто 280500 кг (отгружено 93500 кг, корректировка 187000 кг) вместе больше '
     'наибольшего веса брутто цистерны 93500 кг!',
     'edit: a net mass of three times the gross weight'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, 8550.5, 0),
     '2 Тара 23650 кг и масса нетто 69850.5 кг (отгружено 61300 кг, корректировка 8550.5 кг) вместе больше '
     'наибольшего веса брутто цистерны 93500 кг!',
     'edit: tare and net half a kilogram above the gross weight'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, 8550, 0), '0 ',
     'edit: tare and net together equal to the gross weight'),
    (3, pg_temp.upd(23650.3, 69700.1, 72.5, 55, 845.6, 149.6, 0), '0 ',
     'edit: tare and net equal to the gross weight in decimals, whatever their binary sum'),
    (3, pg_temp.upd(0, 69800.5, 72.5, 55, 845.6, 0, 0),
     '2 Тара 23700 кг и масса нетто 69800.5 кг (отгружено 69800.5 кг, корректировка 0 кг) вместе больше '
     'наибольшего веса брутто цистерны 93500 кг!',
     'edit: without a weighed tare, the car''s own'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, -15, 'Infinity'),
     '2 Значение «Корректировка объема [м3]» не является числом!', 'edit: an infinite volume correction'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, 0, 0, 200.5),
     '2 Значение «Температура при наливе [гр.С]» (200.5) вне допустимого диапазона от -60 до 200 гр.С!',
     'edit: a loading temperature set above the hottest'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, 0, 0, 50, 1200.5),
     '2 Значение «Поправочная плотность [кг/м3]» (1200.5) вне допустимого диапазона от 500 до 1200 кг/м3!',
     'edit: a corrected density above the heaviest'),
    (3, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, -15, 0.02, 50, 0), '0 ',
     'edit: plausible figures, no corrected density')
) AS c(state, call, answer, descr);

SELECT row_eq(format('SELECT OP_EMPTY_REAL, OP_MASSA_SHIP, OP_DENSITY_LOAD, OP_MASSA_DELTA, OP_DENSITY_SET
                      FROM dbo.OPERS WHERE OP_ID = %s', :op),
              ROW(23650::float8, 61300::float8, 845.6::float8, -15::float8, 0::float8),
              'the accepted correction is stored, none of the refused figures');

-- An operation never loaded: the edit dialog sends 0 for every empty field,
-- and 0 over nothing recorded stays nothing, so it passes.
SELECT res_id AS fresh FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 60000, 0, 50,
                                                   845.3, 'Ф-2', '', 1, :oper) \gset
SELECT is((SELECT res_code FROM dbo.Proc_Upd_OPERATION(:fresh, :wagon, :charge, :order, 1, 1, 60000, 0,
                                                       50, :oper, 845.3, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                                                       :st, 'Ф-2', '', 0, :oper)),
          0, 'an operation not loaded yet is saved with its empty loading data');

-- The create dialog's figures, each with a seal of its own.
SELECT is((SELECT res_code || ' ' || res_msg FROM dbo.Proc_Ins_OPERATION(c.wagon, c.charge, c.ord, c.st, 1, 1,
                                                                        60000, 0, c.temper, c.density,
                                                                        c.seal, '', 1, c.oper)),
          c.answer, c.descr)
FROM (SELECT f.*, v.* FROM fixture f CROSS JOIN (VALUES
    ('Ф-3', -60.5::float8, 845.3::float8, '2 Значение «Температура при наливе [гр.С]» (-60.5) вне допустимого диапазона от -60 до 200 гр.С!',
     'create: a temperature below the coldest'),
    ('Ф-4', 50, 499.5, '2 Значение «Поправочная плотность [кг/м3]» (499.5) вне допустимого диапазона от 500 до 1200 кг/м3!',
     'create: a corrected density below the lightest'),
    ('Ф-5', -60, 500, '0 ', 'create: the coldest temperature, the lightest density'),
    ('Ф-6', 200, 0, '0 ', 'create: the hottest temperature, no corrected density')
) AS v(seal, temper, density, answer, descr)) AS c;

-- A site tightens a limit; the message names the site's limit.
UPDATE dbo.SETTINGS SET S_VALUE = 150 WHERE S_NAME = 'TEMPERATURE_MAX';
UPDATE dbo.SETTINGS SET S_VALUE = 1.5 WHERE S_NAME = 'MASS_MAX_GROSS_FACTOR';
SELECT is(pg_temp.answer(2::smallint, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 150.5, 846)', :nomer)),
          '2 Значение «Температура» (150.5) вне допустимого диапазона от -60 до 150 гр.С!',
          'a tightened temperature limit');
SELECT is(pg_temp.answer(3::smallint, pg_temp.upd(23650, 61300, 72.5, 55, 845.6, 140251, 0)),
          '2 Значение «Корректировка массы [кг]» (140251 кг) больше 140250 кг (1.5 × наибольший вес брутто цистерны)!',
          'a tightened mass factor');
DELETE FROM dbo.SETTINGS WHERE S_NAME = 'TEMPERATURE_MAX';
SELECT is(pg_temp.answer(2::smallint, format('SELECT * FROM dbo.rack_loading_progress(%s, 30000, 35.5, 200.5, 846)', :nomer)),
          '2 Значение «Температура» (200.5) вне допустимого диапазона от -60 до 200 гр.С!',
          'a removed setting falls back to its default');

-- The defaults a new database gets.
SELECT results_eq($$SELECT S_NAME::text, S_VALUE FROM dbo.SETTINGS
                    WHERE S_NAME IN ('TEMPERATURE_MIN', 'DENSITY_MIN', 'DENSITY_MAX', 'SHIPPED_TOLERANCE_PERCENT')
                    ORDER BY S_NAME$$,
                  $$VALUES ('DENSITY_MAX', 1200::numeric), ('DENSITY_MIN', 500), ('SHIPPED_TOLERANCE_PERCENT', 0.5),
                           ('TEMPERATURE_MIN', -60)$$,
                  'the limits and the tolerance as settings');

SELECT * FROM finish();
ROLLBACK;

-- Tanks, products and charges: views, procedures, refusals.
BEGIN;
SELECT plan(54);

\ir fixtures/users.sql

SET ROLE veks_user;
SELECT lives_ok(q, 'the program''s query runs: ' || d)
FROM (VALUES
    ('SELECT T_NOMER, T_CODE, T_NAME, T_ID FROM dbo.V_TANKS', 'tanks'),
    ('SELECT P_NAME, P_NOMER, P_CODE, P_DENSITY, P_PIPE_NOMER, P_SORT_NOMER, P_ID FROM dbo.V_PRODUCTS', 'products'),
    ('SELECT CH_NOMER, CH_NAME, P_NAME, CH_DENSITY15, T_NOMER, CH_PASSPORT, T_NOMER2, CH_PASSPORT2, CH_ACTIVE, CH_ID, CH_PRODUCT_ID, CH_TANK_ID, CH_TANK2_ID, CH_KEY_ACTIVE FROM dbo.V_CHARGES WHERE (CH_KEY_ACTIVE = 1)', 'active charges'),
    ('SELECT CH_NOMER, CH_NAME, P_NAME, CH_DENSITY15, T_NOMER, CH_PASSPORT, T_NOMER2, CH_PASSPORT2, CH_ACTIVE, CH_ID, CH_PRODUCT_ID, CH_TANK_ID, CH_TANK2_ID, CH_KEY_ACTIVE FROM dbo.V_CHARGES WHERE (CH_KEY_ACTIVE = 0)', 'blocked charges')
) AS c(q, d);
RESET ROLE;

-- Tanks.
SELECT pg_temp.login_as('t_oper');
SELECT is((SELECT res_code FROM dbo.Proc_Ins_TANK(5, ' Р-5 ', 'Резервуар РВС-5000', :oper)), 0,
          'a tank is created');
SELECT is((SELECT res_code FROM dbo.Proc_Ins_TANK(6, 'Р-6', 'Резервуар РВС-5000', :oper)), 0,
          'a second tank is created');
SELECT T_ID AS tank5 FROM dbo.TANKS WHERE T_NOMER = 5 \gset
SELECT T_ID AS tank6 FROM dbo.TANKS WHERE T_NOMER = 6 \gset
SELECT results_eq($$SELECT T_NOMER, T_CODE FROM dbo.V_TANKS$$,
                  $$VALUES (5, 'Р-5'::varchar), (6, 'Р-6'::varchar)$$,
                  'tanks are listed by number, codes trimmed');

SELECT row_eq(format($$SELECT res_code, res_msg FROM dbo.Proc_Ins_TANK(%s, %L, 'Р', %s)$$,
                     c.nomer, c.code, :oper),
              ROW(c.res_code, c.msg::varchar), c.descr)
FROM (VALUES (5, 'Р-7', 4, 'Резервуар с таким номером уже существует!', 'a duplicate tank number'),
             (7, 'Р-5', 4, 'Резервуар с таким кодом уже существует!', 'a duplicate tank code'),
             (0, 'Р-0', 2, 'Номер резервуара должен быть больше нуля!', 'tank number 0 (an empty box)'),
             (8, '', 2, 'Не указан код или название резервуара!', 'an empty tank code')
     ) AS c(nomer, code, res_code, msg, descr);

SELECT is((SELECT res_code FROM dbo.Proc_Upd_TANK(6, 'Р-5', 'x', :tank6, :oper)), 4,
          'renaming a tank onto another code is refused');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_TANK(16, 'Р-16', 'Резервуар 16', :tank6, :oper)), 0,
          'a tank is renumbered');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_TANK(1, 'Р', 'Р', :tank6 + 100, :oper)), 3,
          'updating a tank that does not exist is refused');

-- Products.
SELECT is((SELECT res_code
           FROM dbo.Proc_Ins_PRODUCT(12, 'М100', 'Мазут топочный М-100', 965.5, 1, 2, :oper)), 0,
          'a product is created');
SELECT P_ID AS prod FROM dbo.PRODUCTS WHERE P_NOMER = 12 \gset
SELECT row_eq($$SELECT P_NAME, P_DENSITY, P_PIPE_NOMER, P_SORT_NOMER FROM dbo.V_PRODUCTS$$,
              ROW('Мазут топочный М-100'::varchar, 965.5::float8, 1, 2), 'the product is shown');

SELECT is(r.res_code, c.res_code, c.descr)
FROM (VALUES (13, 'Б', 'Битум', 0::float8, 1, 1, 2, 'density 0'),
             (13, 'Б', 'Битум', -990, 1, 1, 2, 'a negative density'),
             (13, 'Б', 'Битум', 'NaN', 1, 1, 2, 'a density that is not a number'),
             (13, 'Б', 'Битум', 990, 0, 1, 2, 'route 0'),
             (13, 'Б', 'Битум', 990, 1, 0, 2, 'grade 0'),
             (0, 'Б', 'Битум', 990, 1, 1, 2, 'product number 0'),
             (13, 'Б', ' ', 990, 1, 1, 2, 'a name of blanks'),
             (12, 'Б', 'Битум', 990, 1, 1, 4, 'a duplicate product number'),
             (13, 'М100', 'Битум', 990, 1, 1, 4, 'a duplicate product code')
     ) AS c(nomer, code, name, density, pipe, sort, res_code, descr),
     LATERAL dbo.Proc_Ins_PRODUCT(c.nomer, c.code, c.name, c.density, c.pipe, c.sort, :oper) r;
SELECT is((SELECT count(*) FROM dbo.PRODUCTS), 1::bigint, 'no refused product was written');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_PRODUCT(12, 'М100', 'Мазут М-100', 0, 1, 2, :prod, :oper)),
          2, 'an update to density 0 is refused');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_PRODUCT(12, 'М100', 'Мазут М-100', 960, 1, 2, :prod, :oper)),
          0, 'a product is updated');

-- Charges.
SELECT row_eq(format($$SELECT res_code, res_msg
                       FROM dbo.Proc_Ins_CHARGE(' 2401 ', %s, 'Мазут январь', 950.5, %s, 'ПК-1', 1, 0,
                                                'забытый', %s)$$, :prod, :tank5, :oper),
              ROW(0, ''::varchar), 'a one-tank charge is created');
SELECT row_eq($$SELECT CH_NOMER, P_NAME, T_NOMER, T_NOMER2, CH_PASSPORT2, CH_ACTIVE, CH_TANK2_ID,
                       CH_KEY_ACTIVE
                FROM dbo.V_CHARGES$$,
              ROW('2401'::varchar, 'Мазут М-100'::varchar, 5, ''::varchar, ''::varchar,
                  'Да'::varchar, 0, 1::smallint),
              'one tank: no second tank number, second tank 0, and no second passport kept');
SELECT CH_ID AS ch FROM dbo.CHARGES WHERE CH_NOMER = '2401' \gset

SELECT is(r.res_code, c.res_code, c.descr)
FROM (VALUES ('2402', :prod, 950.5::float8, :tank5, 'ПК', :tank5, 2, 'the same tank twice'),
             ('2402', :prod + 100, 950.5, :tank5, 'ПК', 0, 3, 'a product that does not exist'),
             ('2402', :prod, 950.5, :tank5 + 100, 'ПК', 0, 3, 'a tank that does not exist'),
             ('2402', :prod, 950.5, :tank5, 'ПК', :tank5 + 100, 3, 'a second tank that does not exist'),
             ('2402', 0, 950.5, :tank5, 'ПК', 0, 2, 'no product chosen (0)'),
             ('2402', :prod, 950.5, 0, 'ПК', 0, 2, 'no tank chosen (0)'),
             ('2402', :prod, 0, :tank5, 'ПК', 0, 2, 'density 0'),
             ('2402', :prod, 950.5, :tank5, ' ', 0, 2, 'no passport'),
             ('2401', :prod, 950.5, :tank5, 'ПК', 0, 4, 'a duplicate charge number')
     ) AS c(nomer, product, density, tank, passport, tank2, res_code, descr),
     LATERAL dbo.Proc_Ins_CHARGE(c.nomer, c.product, 'Загрузка', c.density, c.tank, c.passport,
                                 1, c.tank2, '', :oper) r;
SELECT is((SELECT res_msg FROM dbo.Proc_Ins_CHARGE('2402', 0, 'Загрузка', 950, 0, 'ПК', 1, 0, '', :oper)),
          'Не выбран продукт загрузки!', 'a product not chosen is named as such');
SELECT is((SELECT res_msg FROM dbo.Proc_Upd_CHARGE('2401', :prod, 'Загрузка', 950, 0, 'ПК', 1, 0, '',
                                                   :ch, :oper)),
          'Не выбран резервуар загрузки!', 'a tank not chosen is named as such');
SELECT is((SELECT count(*) FROM dbo.CHARGES), 1::bigint, 'no refused charge was written');
SELECT pg_temp.login_as('t_guest');
SELECT is((SELECT res_code FROM dbo.Proc_Ins_CHARGE('2402', :prod, 'Загрузка', 950, :tank5, 'ПК', 1, 0, '', :guest)),
          1, 'a guest may not create a charge');
SELECT pg_temp.login_as('t_oper');

SELECT is((SELECT res_code
           FROM dbo.Proc_Upd_CHARGE('2401', :prod, 'Мазут январь', 951, :tank5, 'ПК-1', 0, :tank6,
                                    'ПК-2', :ch, :oper)), 0,
          'the charge becomes a blocked two-tank charge');
SELECT row_eq($$SELECT T_NOMER2, CH_PASSPORT2, CH_ACTIVE, CH_TANK2_ID, CH_KEY_ACTIVE FROM dbo.V_CHARGES$$,
              ROW('16'::varchar, 'ПК-2'::varchar, 'Нет'::varchar, :tank6, 0::smallint),
              'the second tank, its passport and the blocking are shown');
SELECT is((SELECT res_code FROM dbo.Proc_Del_TANK(:tank6, :oper)), 5,
          'a tank still named as a charge''s second tank is not deleted');
SELECT is((SELECT res_code FROM dbo.Proc_Del_PRODUCT(:prod, :oper)), 5,
          'a product still in a charge is not deleted');
SELECT is((SELECT res_code
           FROM dbo.Proc_Upd_CHARGE('2401', :prod, 'Мазут январь', 951, :tank5, 'ПК-1', 1, 0,
                                    'ПК-2', :ch, :oper)), 0,
          'switching back to one tank');
SELECT row_eq($$SELECT T_NOMER2, CH_PASSPORT2, CH_TANK2_ID FROM dbo.V_CHARGES$$,
              ROW(''::varchar, ''::varchar, 0), 'the second tank and its passport are gone');
SELECT is((SELECT res_code FROM dbo.Proc_Del_TANK(:tank6, :oper)), 0,
          'the tank no charge names any more is deleted');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_CHARGE('2401', :prod, 'Х', 951, :tank5, 'ПК', 1, 0, '', :ch + 100, :oper)),
          3, 'updating a charge that does not exist is refused');
SELECT is((SELECT res_code FROM dbo.Proc_Del_CHARGE(0, :oper)), 3,
          'deleting charge 0 (an empty list) answers "not found"');
SELECT is((SELECT res_code FROM dbo.Proc_Del_CHARGE(:ch, :oper)), 0, 'the charge is deleted');
SELECT is((SELECT res_code FROM dbo.Proc_Del_PRODUCT(:prod, :oper)), 0,
          'the product is deleted once no charge has it');

SELECT * FROM finish();
ROLLBACK;

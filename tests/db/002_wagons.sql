-- Seal types, tank-car types and tank cars: views, check digit, procedures.
BEGIN;
SELECT plan(79);

\ir fixtures/users.sql

SELECT col_type_is('dbo', 'v_wagons', 'w_key_active', 'smallint',
                   'the activity flag compares with = 1, so it is a small integer');

-- The program's fixed query texts run unchanged with the workstations' rights,
-- which reach the views but never the tables.
PREPARE wagons_by_number(integer, varchar) AS
    SELECT W_NOMER, WT_CODE, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_LOAD_VOL, W_VOLUME, W_SIZE, W_KEY,
           W_COMMENT, W_ID, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_KEY_ACTIVE
    FROM dbo.V_WAGONS WHERE LEFT(W_NOMER, $1) = $2;
SET ROLE veks_user;
SELECT lives_ok(q, 'the program''s query runs: ' || d)
FROM (VALUES
    ('SELECT ST_CODE, ST_NAME, ST_ID FROM dbo.V_SEALTYPE', 'seal types'),
    ('SELECT WT_NAME, WT_CODE, WT_LOADVOL, WT_VOLUME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_SIZE, WT_ID FROM dbo.V_WAGONTYPE', 'wagon types'),
    ('SELECT W_NOMER, WT_CODE, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_LOAD_VOL, W_VOLUME, W_SIZE, W_KEY, W_COMMENT, W_ID, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_KEY_ACTIVE FROM dbo.V_WAGONS Where (W_KEY_ACTIVE = 1)', 'active cars'),
    ('SELECT W_NOMER, WT_CODE, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_LOAD_VOL, W_VOLUME, W_SIZE, W_KEY, W_COMMENT, W_ID, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_KEY_ACTIVE FROM dbo.V_WAGONS Where (W_KEY_ACTIVE = 0)', 'blocked cars'),
    ('EXECUTE wagons_by_number(4, ''5001'')', 'cars by the beginning of the number')
) AS c(q, d);
SELECT throws_ok(format('SELECT * FROM dbo.%s', t), '42501', NULL, 'no direct access to table ' || t)
FROM unnest(ARRAY['sealtype', 'wagontype', 'wagons']) AS t;
SELECT throws_ok($$INSERT INTO dbo.V_SEALTYPE (ST_CODE, ST_NAME) VALUES ('X', 'X')$$, '42501', NULL,
                 'the views cannot be written through');
RESET ROLE;

-- Check digit: the worked examples and the edge cases of the number rule.
SELECT is(dbo.wagon_number_valid(c.nomer), c.valid, 'number ' || c.nomer)
FROM (VALUES ('50012343', true), ('50012340', false), ('51234540', true),
             ('76543214', true), ('50000009', true), ('00000000', true),
             ('10000008', true), ('10000000', false), ('5001234', false),
             ('500123433', false), ('5001234a', false), ('+5001234', false),
             (' 5001234', false), ('5001234.', false)) AS c(nomer, valid);

SELECT throws_ok($$INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW,
                                              WT_VOLUME, WT_LOADVOL)
                   VALUES ('X', 'X', 1, 1, 1, 1, 1);
                   INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W,
                                           W_VOLUME, W_LOAD_VOL)
                   VALUES ('50012340', currval(pg_get_serial_sequence('dbo.wagontype', 'wt_id')),
                           1, 1, 1, 1, 1)$$,
                 '23514', NULL, 'the table itself refuses a number that fails the check digit');

-- Seal types.
SELECT pg_temp.login_as('t_oper');
SELECT row_eq(format($$SELECT res_code, res_msg FROM dbo.Proc_Ins_SEALTYPE('  ЗПУ-1 ', ' Спрут ', %s)$$, :oper),
              ROW(0, ''::varchar), 'an operator creates a seal type');
SELECT row_eq($$SELECT ST_CODE, ST_NAME FROM dbo.V_SEALTYPE$$, ROW('ЗПУ-1'::varchar, 'Спрут'::varchar),
              'code and name are stored without the surrounding blanks');
SELECT row_eq(format($$SELECT res_code, res_msg FROM dbo.Proc_Ins_SEALTYPE('ЗПУ-1', 'Другой', %s)$$, :oper),
              ROW(4, 'Тип ЗПУ с кодом «ЗПУ-1» уже существует!'::varchar), 'a duplicate code is refused');
SELECT is((SELECT count(*) FROM dbo.SEALTYPE), 1::bigint, 'the refused duplicate wrote nothing');

SELECT is(r.res_code, c.code, c.descr)
FROM (VALUES ('', 'Имя', 2, 'an empty code is refused'),
             ('   ', 'Имя', 2, 'a code of blanks is refused'),
             ('К', '', 2, 'an empty name is refused'),
             (repeat('К', 21), 'Имя', 2, 'a code longer than the column is refused, not raised')
     ) AS c(code_text, name_text, code, descr),
     LATERAL dbo.Proc_Ins_SEALTYPE(c.code_text, c.name_text, :oper) r;

SELECT ST_ID AS st1 FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-1' \gset

-- Every acting user that may not change catalogs: a guest logged in here, and
-- while the guest is, any other identifier.
SELECT pg_temp.login_as('t_guest');
SELECT is((r.res_code, r.res_msg::text), (1, c.msg), c.descr)
FROM (VALUES (:guest, 'Недостаточно прав для этого действия!', 'a guest may not create'),
             (:oper, 'Пользователь не зарегистрирован на этом рабочем месте!',
              'an operator who is not logged in here may not create'),
             (:nobody, 'Пользователь не зарегистрирован на этом рабочем месте!',
              'an identifier of no user may not create'),
             (0, 'Пользователь не зарегистрирован на этом рабочем месте!',
              'nobody logged in (0) may not create'),
             (NULL, 'Пользователь не зарегистрирован на этом рабочем месте!',
              'a missing identifier may not create')) AS c(uid, msg, descr),
     LATERAL dbo.Proc_Ins_SEALTYPE('ЗПУ-2', 'Лавр', c.uid) r;
SELECT is((SELECT res_code FROM dbo.Proc_Upd_SEALTYPE('ЗПУ-9', 'Нет', :st1, :guest)), 1,
          'a guest may not update');
SELECT is((SELECT res_code FROM dbo.Proc_Del_SEALTYPE(:st1, :guest)), 1, 'a guest may not delete');
SELECT is((SELECT count(*) FROM dbo.SEALTYPE), 1::bigint, 'refused users wrote nothing');

SELECT pg_temp.login_as('t_admin');
SELECT is((SELECT res_code FROM dbo.Proc_Ins_SEALTYPE('ЗПУ-2', 'Лавр', :admin)), 0,
          'an administrator may change catalogs too');
SELECT pg_temp.login_as('t_oper');
SELECT row_eq(format($$SELECT res_id, res_code FROM dbo.Proc_Upd_SEALTYPE('ЗПУ-1А', 'Спрут-М', %s, %s)$$, :st1, :oper),
              ROW(:st1, 0), 'a seal type is renamed');
SELECT is((SELECT ST_NAME FROM dbo.V_SEALTYPE WHERE ST_ID = :st1), 'Спрут-М', 'the new name is shown');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_SEALTYPE('ЗПУ-2', 'Спрут-М', :st1, :oper)), 4,
          'renaming onto another code is refused');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_SEALTYPE('ЗПУ-9', 'Нет', :st1 + 100, :oper)), 3,
          'updating a seal type that does not exist is refused');
SELECT row_eq(format($$SELECT res_id, res_code FROM dbo.Proc_Del_SEALTYPE(%s, %s)$$, :st1, :oper),
              ROW(:st1, 0), 'a seal type is deleted');
SELECT is((SELECT res_code FROM dbo.Proc_Del_SEALTYPE(:st1, :oper)), 3,
          'deleting it again answers "not found"');
SELECT results_eq($$SELECT ST_CODE FROM dbo.V_SEALTYPE$$, ARRAY['ЗПУ-2'::varchar],
                  'only the other seal type is left');

-- Tank-car types.
SELECT is((SELECT res_code
           FROM dbo.Proc_Ins_WAGONTYPE('15-1443', 'Цистерна для мазута', 23700, 93500, 69800, 73.1,
                                       72.6, 1, :oper)), 0, 'a four-axle type is created');
SELECT WT_ID AS wt4 FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1443' \gset

SELECT is(r.res_code, 2, c.descr)
FROM (VALUES (0::float8, 93500::float8, 69800::float8, 73.1::float8, 72.6::float8, 1, 'zero tare'),
             (23700, 93500, -1, 73.1, 72.6, 1, 'negative net weight'),
             (23700, 93500, 69800, 'NaN', 72.6, 1, 'a volume that is not a number'),
             (23700, 'Infinity', 69800, 73.1, 72.6, 1, 'an infinite gross weight'),
             (23700, 60000, 69800, 73.1, 72.6, 1, 'net weight above the gross weight'),
             (95000, 93500, 1000, 73.1, 72.6, 1, 'tare above the gross weight'),
             (23700, 93500, 69800, 73.1, 75.0, 1, 'filling-mark volume above the volume'),
             (23700, 93500, 69800, 73.1, 72.6, 2, 'size 2 (eight-axle is 3)'),
             (NULL, 93500, 69800, 73.1, 72.6, 1, 'a missing tare')
     ) AS c(empty, maxw, loadw, vol, loadvol, size, descr),
     LATERAL dbo.Proc_Ins_WAGONTYPE('T-' || c.descr, 'Тип', c.empty, c.maxw, c.loadw, c.vol,
                                    c.loadvol, c.size, :oper) r;
SELECT is((SELECT count(*) FROM dbo.WAGONTYPE WHERE WT_CODE LIKE 'T-%'), 0::bigint,
          'no refused type was written');
SELECT throws_ok($$INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_VOLUME, WT_LOADVOL)
                   VALUES ('T-tare', 'Тип', 95000, 93500, 1000, 73.1, 72.6)$$,
                 '23514', NULL, 'the table itself refuses a tare above the gross weight');

SELECT is((SELECT res_code
           FROM dbo.Proc_Ins_WAGONTYPE('15-1443', 'Дубликат', 23700, 93500, 69800, 73.1, 72.6, 1,
                                       :oper)), 4, 'a duplicate type code is refused');
SELECT is((SELECT res_code
           FROM dbo.Proc_Upd_WAGONTYPE('15-1500', 'Восьмиосная', 48800, 176000, 125000, 161.6,
                                       158, 3, :wt4, :oper)), 0, 'a type is changed to eight axles');
SELECT row_eq($$SELECT WT_CODE, WT_SIZE, WT_LOADVOL FROM dbo.V_WAGONTYPE$$,
              ROW('15-1500'::varchar, 3::smallint, 158::float8), 'the changed type is shown');

-- Tank cars.
SELECT row_eq(format($$SELECT res_code, res_msg
                       FROM dbo.Proc_Ins_WAGON(%s, ' 50012343 ', 'П-1', 'С-1', 48800, 176000, 125000,
                                               161.6, 158, 3, 1, ' новая ', %s)$$, :wt4, :oper),
              ROW(0, ''::varchar), 'a tank car is created');
SELECT row_eq($$SELECT W_NOMER, WT_CODE, W_KEY, W_COMMENT, W_KEY_ACTIVE FROM dbo.V_WAGONS$$,
              ROW('50012343'::varchar, '15-1500'::varchar, 'Нет'::varchar, 'новая'::varchar,
                  1::smallint),
              'the view shows the car with its type code and as not blocked');
SELECT W_ID AS w1 FROM dbo.WAGONS WHERE W_NOMER = '50012343' \gset

SELECT row_eq(format($$SELECT res_code, res_msg
                       FROM dbo.Proc_Ins_WAGON(%s, '50012340', '', '', 48800, 176000, 125000,
                                               161.6, 158, 3, 1, '', %s)$$, :wt4, :oper),
              ROW(2, 'Номер цистерны введен некорректно!'::varchar),
              'a number with a wrong check digit is refused');
SELECT is(r.res_code, c.code, c.descr)
FROM (VALUES (:wt4, '50012343', 1, 4, 'a duplicate number'),
             (:wt4 + 100, '51234540', 1, 3, 'a type that does not exist'),
             (:wt4, '51234540', 2, 2, 'an activity flag other than 0 and 1')
     ) AS c(type_id, nomer, key_active, code, descr),
     LATERAL dbo.Proc_Ins_WAGON(c.type_id, c.nomer, '', '', 48800, 176000, 125000, 161.6, 158,
                                3, c.key_active, '', :oper) r;
SELECT is((SELECT count(*) FROM dbo.WAGONS), 1::bigint, 'no refused car was written');

SELECT is((SELECT res_code FROM dbo.Proc_Del_WAGONTYPE(:wt4, :oper)), 5,
          'a type that cars still have is not deleted');
SELECT row_eq(format($$SELECT res_code, res_msg FROM dbo.Proc_Del_WAGON(%s, %s)$$, :w1, :oper),
              ROW(5, 'Активную цистерну удалить нельзя! Сначала заблокируйте ее.'::varchar),
              'an active car is not deleted');
SELECT is((SELECT res_code
           FROM dbo.Proc_Upd_WAGON(:wt4, '51234540', 'П-1', 'С-1', 48800, 176000, 125000, 161.6,
                                   158, 3, 0, 'списана', :w1, :oper)), 0,
          'the car is renumbered and blocked');
SELECT row_eq($$SELECT W_NOMER, W_KEY, W_KEY_ACTIVE FROM dbo.V_WAGONS$$,
              ROW('51234540'::varchar, 'Да'::varchar, 0::smallint), 'the car is shown as blocked');
SELECT is((SELECT res_code
           FROM dbo.Proc_Upd_WAGON(:wt4, '51234540', '', '', 48800, 176000, 125000, 161.6, 158, 3,
                                   0, '', :w1 + 100, :oper)), 3,
          'updating a car that does not exist is refused');
UPDATE dbo.USERS SET U_KEY_ACTIVE = 0 WHERE U_ID = :oper;
SELECT is((SELECT (res_code, res_msg::text) FROM dbo.Proc_Del_WAGON(:w1, :oper)),
          (1, 'Пользователь заблокирован!'::text), 'an operator blocked after logging in may not delete');
UPDATE dbo.USERS SET U_KEY_ACTIVE = 1 WHERE U_ID = :oper;
SELECT row_eq(format($$SELECT res_id, res_code FROM dbo.Proc_Del_WAGON(%s, %s)$$, :w1, :oper),
              ROW(:w1, 0), 'a blocked car is deleted');
SELECT is((SELECT res_code FROM dbo.Proc_Del_WAGONTYPE(:wt4, :oper)), 0,
          'the type is deleted once no car has it');

SELECT * FROM finish();
ROLLBACK;

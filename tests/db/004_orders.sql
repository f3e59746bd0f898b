-- Loading orders: view, numeric order numbers, accepted date forms, procedures.
BEGIN;
SELECT plan(27);

\ir fixtures/users.sql
SELECT pg_temp.login_as('t_oper');

-- The dialog sends the first ten characters of the date as typed.
SELECT is(r.res_code, 0, 'the date ' || quote_literal(c.date_text) || ' is accepted')
FROM (VALUES ('9', '05.03.2007'), ('10', '2007-03-06'), ('100', ' 7.3.2007 '),
             ('000123', '29.02.2024')) AS c(nomer, date_text),
     LATERAL dbo.Proc_Ins_ORDERDAT('', '', c.nomer, c.date_text, 'Ярославль', '', '', '', '', :oper) r;
SELECT results_eq($$SELECT OD_ORDER_NOMER, OD_ORDER_DATE FROM dbo.ORDERDAT ORDER BY OD_ID$$,
                  $$VALUES (9::bigint, DATE '2007-03-05'), (10, DATE '2007-03-06'),
                           (100, DATE '2007-03-07'), (123, DATE '2024-02-29')$$,
                  'each date form is read as its calendar date, the number without its leading zeros');
SET ROLE veks_user;
SELECT results_eq($$SELECT OD_ORDER_NOMER FROM dbo.V_ORDERDAT ORDER BY OD_ORDER_NOMER DESC$$,
                  ARRAY[123, 100, 10, 9]::bigint[],
                  'the program''s sort by number, highest first, is numeric');
SELECT results_eq($$SELECT OD_ORDER_NOMER FROM dbo.V_ORDERDAT ORDER BY OD_ORDER_DATE DESC$$,
                  ARRAY[123, 100, 10, 9]::bigint[], 'the program''s sort by date, newest first');
RESET ROLE;

SELECT row_eq(format($$SELECT res_code, res_msg
                       FROM dbo.Proc_Ins_ORDERDAT('', '', %L, %L, %L, '', '', '', '', %s)$$,
                     c.nomer, c.date_text, c.station, :oper),
              ROW(c.code, c.msg::varchar), c.descr)
FROM (VALUES ('200', '31.02.2024', 'Ст', 2, 'Дата приказа указана неверно (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)!', 'a day that does not exist'),
             ('200', '2024-13-01', 'Ст', 2, 'Дата приказа указана неверно (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)!', 'month 13'),
             ('200', '05/03/2007', 'Ст', 2, 'Дата приказа указана неверно (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)!', 'slashes'),
             ('200', 'вчера', 'Ст', 2, 'Дата приказа указана неверно (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)!', 'words'),
             ('200', '', 'Ст', 2, 'Дата приказа указана неверно (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)!', 'no date'),
             ('12а', '05.03.2007', 'Ст', 2, 'Номер приказа должен быть числом!', 'a number with a letter'),
             ('', '05.03.2007', 'Ст', 2, 'Номер приказа должен быть числом!', 'no number'),
             ('0', '05.03.2007', 'Ст', 2, 'Номер приказа должен быть больше нуля!', 'number 0'),
             ('200', '05.03.2007', '  ', 2, 'Не указана станция отправления!', 'no station'),
             ('9', '05.03.2007', 'Ст', 4, 'Приказ с номером 9 уже существует!', 'a duplicate number')
     ) AS c(nomer, date_text, station, code, msg, descr);
SELECT is((SELECT count(*) FROM dbo.ORDERDAT), 4::bigint, 'no refused order was written');
SELECT pg_temp.login_as('t_guest');
SELECT is((SELECT res_code FROM dbo.Proc_Ins_ORDERDAT('', '', '300', '05.03.2007', 'Ст', '', '', '', '', :guest)),
          1, 'a guest may not create an order');
SELECT pg_temp.login_as('t_oper');

SELECT OD_ID AS od9 FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 9 \gset
SELECT is((SELECT res_code
           FROM dbo.Proc_Upd_ORDERDAT('', '', '9999999999', '2007-03-08', ' Нефтяная ', '', '', '',
                                      '', '1', :od9, :oper)), 0, 'an order is updated');
SELECT row_eq(format('SELECT OD_ORDER_NOMER, OD_ORDER_DATE, OD_DEST_STATION FROM dbo.V_ORDERDAT WHERE OD_ID = %s', :od9),
              ROW(9999999999::bigint, DATE '2007-03-08', 'Нефтяная'::varchar),
              'a ten-digit number, the new date and the trimmed station are stored');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_ORDERDAT('', '', '10', '2007-03-08', 'Ст', '', '', '', '', '1', :od9, :oper)),
          4, 'renumbering onto another order''s number is refused');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_ORDERDAT('', '', '77', '2007-03-08', 'Ст', '', '', '', '', 'да', :od9, :oper)),
          2, 'an activity key other than 0 or 1 is refused');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_ORDERDAT('', '', '77', '2007-03-08', 'Ст', '', '', '', '', '1', :od9 + 100, :oper)),
          3, 'updating an order that does not exist is refused');
UPDATE dbo.USERS SET U_KEY_ACTIVE = 0 WHERE U_ID = :oper;
SELECT is((SELECT res_code FROM dbo.Proc_Del_ORDERDAT(:od9, :oper)), 1,
          'an operator blocked after logging in may not delete an order');
UPDATE dbo.USERS SET U_KEY_ACTIVE = 1 WHERE U_ID = :oper;
SELECT is((SELECT res_code FROM dbo.Proc_Del_ORDERDAT(:od9, :oper)), 0, 'an order is deleted');
SELECT is((SELECT res_code FROM dbo.Proc_Del_ORDERDAT(:od9, :oper)), 3,
          'deleting it again answers "not found"');

SELECT * FROM finish();
ROLLBACK;

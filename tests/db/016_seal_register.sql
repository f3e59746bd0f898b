-- The seal register: a number reused on another operation of the same seal
-- type, current or archived, is refused until the reuse is confirmed; the
-- confirmation is recorded with its user; the two numbers of one operation
-- differ; the register lists and finds every seal.
BEGIN;
SELECT plan(40);

\ir fixtures/users.sql
\ir fixtures/catalog.sql

INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES ('ЛС', 'Лавр-С') RETURNING ST_ID AS st2 \gset
SELECT pg_temp.login_as('t_oper');

-- A create as the dialog sends it; the confirmation last, when given.
CREATE FUNCTION pg_temp.create(p_st integer, p_seal varchar, p_seal2 varchar, p_user integer,
                               p_confirmed integer DEFAULT NULL)
    RETURNS TABLE (res_id integer, res_code integer, res_msg varchar)
    LANGUAGE plpgsql
AS $$
BEGIN
    IF p_confirmed IS NULL THEN
        RETURN QUERY SELECT * FROM dbo.Proc_Ins_OPERATION(
            (SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'),
            (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2401'),
            (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045),
            p_st, 1, 1, 50000, 0, 50, 845.3, p_seal, p_seal2, 1, p_user);
    ELSE
        RETURN QUERY SELECT * FROM dbo.Proc_Ins_OPERATION(
            (SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'),
            (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2401'),
            (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045),
            p_st, 1, 1, 50000, 0, 50, 845.3, p_seal, p_seal2, 1, p_user, p_confirmed);
    END IF;
END
$$;

SELECT is((SELECT res_code FROM pg_temp.create(:st, 'Ab-100', 'Ж-7', :oper)), 0, 'a first operation with two seals');
SELECT OP_ID AS op1, OP_NOMER AS nomer1, to_char(OP_DISPO_DATE, 'DD.MM.YYYY') AS day1 FROM dbo.OPERS \gset
-- archived, loaded on 5 March 2024
INSERT INTO dbo.OPERS_ARCHIV (OP_ID, OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID,
                              OP_TRACK_NOMER, OP_RASCH_NOMER, OP_MASSA_PRESET, OP_TEMPER_SET,
                              OP_DENSITY_SET, OP_SEAL_NOMER, OP_SEAL_NOMER2, OP_IS_ACTIVE, OP_LSTATE,
                              OP_DISPO_DATE, OP_DISPO_USER_ID, OP_END_TIME)
SELECT 9001, 9001, W_ID, CH_ID, OD_ID, :st, 1, 1, 50000, 50, 845.3, 'Арх-1', '', 0, 3,
       TIMESTAMP '2024-03-04 10:00', :oper, TIMESTAMP '2024-03-05 11:00'
FROM dbo.WAGONS, dbo.CHARGES, dbo.ORDERDAT
WHERE W_NOMER = '50012343' AND CH_NOMER = '2401' AND OD_ORDER_NOMER = 1045;

SELECT row_eq(format($$SELECT res_code, res_msg FROM dbo.Proc_Find_SEAL_REUSE(0, %s, %L, %L)$$,
                     c.st, c.seal, c.seal2),
              ROW(c.code, c.msg::varchar), c.descr)
FROM (VALUES
    (:st, '  aB-100 ', '', 7, format('Пломба № aB-100 уже стоит на операции № %s (вагон 50012343, дата %s).',
                                     :nomer1, :'day1'),
     'a first seal of a current operation, typed in other letter case and with blanks'),
    (:st, 'Z-1', 'ж-7', 7, format('Пломба № ж-7 уже стоит на операции № %s (вагон 50012343, дата %s).',
                                  :nomer1, :'day1'),
     'a second seal, the Cyrillic letter in lower case'),
    (:st, 'арх-1', 'AB-100', 7,
     format('Пломба № арх-1 уже стоит на операции № 9001 (вагон 50012343, дата 05.03.2024). '
            'Пломба № AB-100 уже стоит на операции № %s (вагон 50012343, дата %s).', :nomer1, :'day1'),
     'an archived operation by its date of loading, and both numbers'),
    (:st2, 'AB-100', 'Арх-1', 0, '', 'the same numbers of another seal type'),
    (:st, 'AB-1000', '', 0, '', 'a number that only begins like a used one'),
    (:st, 'Q-5', ' q-5', 2, 'Номера первого и второго ЗПУ совпадают!', 'the two numbers of one operation equal'),
    (:st, 'ав 100', '', 7, format('Пломба № ав 100 уже стоит на операции № %s (вагон 50012343, дата %s).',
                                  :nomer1, :'day1'),
     'a Latin number typed in its Cyrillic look-alikes, with a blank inside'),
    (:st, 'ВК 5', 'BK-5', 2, 'Номера первого и второго ЗПУ совпадают!',
     'two numbers of one operation equal in different scripts'),
    (:st, '-', '', 0, '', 'a number of separators only has nothing to be reused')
) AS c(st, seal, seal2, code, msg, descr);

-- One number however it is typed; numbers that differ stay apart.
SELECT is(dbo.seal_key(c.typed) = dbo.seal_key(c.other), c.same, c.descr)
FROM (VALUES
    ('ВК12345', 'вк12345', true, 'letter case'),
    ('ВК12345', '  ВК 12 345 ', true, 'blanks around and inside'),
    ('ВК12345', 'ВК-12-345', true, 'hyphens inside'),
    ('ВК12345', E'ВК\u00A012\u202F345', true, 'no-break spaces inside'),
    ('ВК12345', E'ВК\u201112\u2013345', true, 'a no-break hyphen and an en dash'),
    ('ВК12345', 'BK12345', true, 'the Latin look-alikes'),
    ('ВК12345', 'Bк 12345', true, 'Latin and Cyrillic mixed in one number'),
    ('ВК12345', 'ＢＫ１２３４５', true, 'full-width Latin letters and digits'),
    ('АВСЕНКМОРТХУ', 'abcehkmoptxy', true, 'every look-alike'),
    ('ВК12345', 'ВК12346', false, 'another last digit'),
    ('ВК12345', 'ВК123450', false, 'a digit more'),
    ('БК12345', 'ВК12345', false, 'a letter with no Latin look-alike'),
    ('DК12345', 'ВК12345', false, 'a Latin letter with no Cyrillic look-alike'),
    ('ВК1О345', 'ВК10345', false, 'the letter О is not the digit 0'),
    ('ВК12З45', 'ВК12345', false, 'the letter З is not the digit 3')
) AS c(typed, other, same, descr);

SELECT row_eq(format($$SELECT res_code, res_msg FROM pg_temp.create(%s, 'ab-100 ', '', %s)$$, :st, :oper),
              ROW(7, format('Пломба № ab-100 уже стоит на операции № %s (вагон 50012343, дата %s).',
                            :nomer1, :'day1')::varchar),
              'a create without the confirmation, as the old call, is refused with the facts');
SELECT row_eq(format($$SELECT res_code, res_msg FROM pg_temp.create(%s, 'R-1', 'r-1', %s, 1)$$, :st, :oper),
              ROW(2, 'Номера первого и второго ЗПУ совпадают!'::varchar),
              'equal numbers are refused even when a reuse is confirmed');
SELECT is((SELECT count(*) FROM dbo.OPERS), 1::bigint, 'nothing refused was written');

SELECT pg_temp.login_as('t_admin');
SELECT is((SELECT res_code FROM pg_temp.create(:st, 'ab-100', '', :admin, 1)), 0,
          'a confirmed reuse is saved');
SELECT OP_ID AS op2, OP_SEAL_NOMER AS seal2 FROM dbo.OPERS WHERE OP_ID <> :op1 \gset
SELECT is(:'seal2'::text, 'ab-100', 'the number is kept as typed');
SELECT row_eq(format($$SELECT H_USER, H_TO FROM dbo.V_OPER_HISTORY
                       WHERE OP_ID = %s AND H_FIELD = 'Подтвержден повтор номера ЗПУ'$$, :op2),
              ROW('Админов Олег'::varchar,
                  format('Пломба № ab-100 уже стоит на операции № %s (вагон 50012343, дата %s).',
                         :nomer1, :'day1')::varchar),
              'the history records the confirmation and who gave it');

-- Editing: numbers the operation keeps are not asked about again.
CREATE FUNCTION pg_temp.edit(p_op integer, p_seal varchar, p_user integer, p_confirmed integer DEFAULT 0)
    RETURNS TABLE (res_id integer, res_code integer, res_msg varchar)
    LANGUAGE sql
AS $$
    SELECT r.* FROM dbo.OPERS o,
        LATERAL dbo.Proc_Upd_OPERATION(
            o.OP_ID, o.OP_WAGON_ID, o.OP_CHARGE_ID, o.OP_ORDER_ID, o.OP_TRACK_NOMER, o.OP_RASCH_NOMER,
            o.OP_MASSA_PRESET, 0, o.OP_TEMPER_SET, o.OP_DISPO_USER_ID, o.OP_DENSITY_SET, o.OP_IS_ACTIVE,
            o.OP_LSTATE, 0, 0, 0, 0, 0, 0, 0, o.OP_SEALTYPE_ID, p_seal, o.OP_SEAL_NOMER2, 0, p_user,
            p_confirmed) r
    WHERE o.OP_ID = p_op
$$;
SELECT is((SELECT res_code FROM pg_temp.edit(:op2, 'AB-100', :admin)), 0,
          'an edit that keeps a confirmed number is not asked again');
SELECT isnt((SELECT OP_SEAL_REUSE FROM dbo.OPERS WHERE OP_ID = :op2), '', 'and keeps the confirmation');
SELECT is((SELECT res_code FROM pg_temp.edit(:op1, 'Арх-1', :admin)), 7,
          'an edit that takes an archived operation''s number is refused unconfirmed');
SELECT is((SELECT res_code FROM pg_temp.edit(:op2, 'S-77', :admin)), 0, 'a new unused number is saved');
SELECT is((SELECT OP_SEAL_REUSE FROM dbo.OPERS WHERE OP_ID = :op2), '', 'and clears the confirmation');

-- The register.
SELECT results_eq(
    format($$SELECT SEAL_NOMER, OP_NOMER, OP_ARCHIVED, SEAL_REUSED FROM dbo.V_SEALS
             WHERE SEAL_KEY = dbo.seal_key(' AB-100 ') ORDER BY OP_NOMER$$),
    format($$VALUES ('Ab-100'::varchar, %s, 0::smallint, 0::smallint)$$, :nomer1),
    'the search finds the number as typed');
SELECT results_eq(
    $$SELECT SEAL_NOMER, SEAL_REUSED FROM dbo.V_SEALS
      WHERE dbo.dt19(SEAL_DATE) >= '2024-03-01 00:00:00' AND dbo.dt19(SEAL_DATE) <= '2024-03-31 23:59:59'$$,
    $$VALUES ('Арх-1'::varchar, 0::smallint)$$,
    'the period takes an archived seal by its date of loading');
SELECT pg_temp.login_as('t_oper');
SELECT is((SELECT res_code FROM pg_temp.create(:st, 'Арх-1', '', :oper, 1)), 0, 'the archived number reused');
SELECT results_eq(
    $$SELECT OP_ARCHIVED, SEAL_REUSED FROM dbo.V_SEALS WHERE SEAL_KEY = dbo.seal_key('арх-1') ORDER BY OP_ARCHIVED$$,
    $$VALUES (0::smallint, 1::smallint), (1::smallint, 1::smallint)$$,
    'a reused number is marked on both operations, current and archived');

SELECT * FROM finish();
ROLLBACK;

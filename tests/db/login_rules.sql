-- What a login may be, what the record of refusals keeps of a login that no
-- user has, the throttle of a workstation as a whole, and the checks of the
-- settings when they are written.
BEGIN;
SELECT plan(10);
\ir fixtures/users.sql
SELECT pg_temp.login_as('t_admin');
-- The answer of a statement that writes settings: accepted, or its refusal.
CREATE FUNCTION pg_temp.setting_written(p_statement text) RETURNS text
    LANGUAGE plpgsql
AS $$
BEGIN
    EXECUTE p_statement;
    RETURN 'accepted';
EXCEPTION
    WHEN check_violation THEN
        RETURN SQLERRM;
END
$$;

CREATE FUNCTION pg_temp.created(p_login varchar) RETURNS text
    LANGUAGE sql
    RETURN (SELECT r.res_code || ' ' || r.res_msg FROM dbo.Proc_Ins_USER(p_login, 'Имя', 'Фамилия', 1, 'пароль-1',
                                                                         (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin')) r);
SELECT is(pg_temp.created('coca'), '0 ', 'a login of Latin letters is created');
SELECT results_eq(
    $$SELECT c.name, pg_temp.created(c.login) FROM (VALUES
        ('no-break space', E't_guest\u00a0'), ('Cyrillic а', 'аdmin'), ('fullwidth', E'\uff54_admin'),
        ('hangul filler', E'adm\u3164in'), ('braille blank', E'adm\u2800in'), ('tag', E'adm\U000e0001in'),
        ('line separator', E'adm\u2028in'), ('paragraph separator', E'adm\u2029in'), ('blank within', 'ad min'),
        ('all Cyrillic look-alike', 'СОСА'), ('new', 'оператор.2'), ('new Latin', 'Dispatcher_2-b')) AS c (name, login)
      ORDER BY c.name$$,
    $$VALUES ('Cyrillic а', '2 Login не может смешивать латинские и русские буквы!'),
             ('all Cyrillic look-alike', '2 Login «СОСА» неотличим от Login «coca» другого пользователя!'),
             ('blank within', '2 Login может состоять только из букв, цифр и знаков «.», «_», «-»!'),
             ('braille blank', '2 Login может состоять только из букв, цифр и знаков «.», «_», «-»!'),
             ('fullwidth', '4 Пользователь с Login «t_admin» уже существует!'),
             ('hangul filler', '2 Login может состоять только из букв, цифр и знаков «.», «_», «-»!'),
             ('line separator', '2 Login может состоять только из букв, цифр и знаков «.», «_», «-»!'),
             ('new', '0 '), ('new Latin', '0 '),
             ('no-break space', '4 Пользователь с Login «t_guest» уже существует!'),
             ('paragraph separator', '2 Login может состоять только из букв, цифр и знаков «.», «_», «-»!'),
             ('tag', '2 Login может состоять только из букв, цифр и знаков «.», «_», «-»!')$$,
    'a login is stored in its NFKC form, of one script''s letters, digits and . _ - only, unlike any other');
SELECT is((SELECT U_LOGIN FROM dbo.USERS WHERE U_LOGIN LIKE 'Dispatcher%'), 'Dispatcher_2-b', 'stored as given');
SELECT is((SELECT res_code || ' ' || res_msg FROM dbo.Proc_Upd_USER(:guest, E't_guest\u2028', 'Иван', 'Гостев', 1, 1, :admin)),
          '2 Login может состоять только из букв, цифр и знаков «.», «_», «-»!', 'nor can a login be renamed so');

-- The record of refusals: a login that no user has leaves no text of it,
-- only a keyed hash that counts its repeats.
DELETE FROM dbo.LOGIN_REFUSALS;
CREATE ROLE t_ws1 LOGIN IN ROLE veks_user;
SET SESSION AUTHORIZATION t_ws1;
SELECT count(*) FROM dbo.Proc_USER_REGISTRATION('MySecret-Pw1', 'x') a, dbo.Proc_USER_REGISTRATION('MySecret-Pw1', 'y') b,
    dbo.Proc_USER_REGISTRATION('t_oper', 'wrong') c \g /dev/null
RESET SESSION AUTHORIZATION;
SELECT is((SELECT count(*) FROM dbo.LOGIN_REFUSALS r WHERE r::text LIKE '%MySecret%'), 0::bigint,
          'a refusal of an unknown login keeps no text of it');
SELECT results_eq(
    $$SELECT LR_LOGIN::text, LR_KEY LIKE 'h:%', LR_COUNT FROM dbo.LOGIN_REFUSALS ORDER BY LR_LOGIN$$,
    $$VALUES (''::text, true, 2), ('t_oper', false, 1)$$,
    'its repeats are counted under a keyed hash, a known login under its name');

-- The workstation as a whole: guesses with ever new logins stop at
-- LOGIN_CHECKS_PER_WORKSTATION checks a minute, in one row of the record.
UPDATE dbo.SETTINGS SET S_VALUE = 6 WHERE S_NAME = 'LOGIN_CHECKS_PER_WORKSTATION';
SET SESSION AUTHORIZATION t_ws1;
SELECT is((SELECT string_agg(r.RES_CODE::text, ' ' ORDER BY n)
           FROM generate_series(1, 6) AS n, LATERAL dbo.Proc_USER_REGISTRATION('guess-' || n, 'x') r),
          '1 1 1 3 3 3', 'a workstation checks a bounded number of passwords a minute, of unknown logins too');
SELECT is((SELECT RES_CODE FROM dbo.Proc_USER_REGISTRATION('t_guest', 't_guest-pw')), 3,
          'and then of known ones alike, so the refusal tells nothing of the login');
RESET SESSION AUTHORIZATION;
SELECT is((SELECT count(*) || ' ' || sum(LR_CHECKS) FROM dbo.LOGIN_REFUSALS), '6 6',
          'the refusals unchecked are one row of the workstation');

-- Settings are checked when written, with the setting and what it accepts.
SELECT results_eq(
    $$SELECT c.name, pg_temp.setting_written(c.statement) FROM (VALUES
        ('negative tolerance', 'UPDATE dbo.SETTINGS SET S_VALUE = -1 WHERE S_NAME = ''SHIPPED_TOLERANCE_PERCENT'''),
        ('NaN tolerance', 'UPDATE dbo.SETTINGS SET S_VALUE = ''NaN'' WHERE S_NAME = ''SHIPPED_TOLERANCE_PERCENT'''),
        ('inverted limits', 'UPDATE dbo.SETTINGS SET S_VALUE = 300 WHERE S_NAME = ''TEMPERATURE_MIN'''),
        ('both ends moved at once', 'UPDATE dbo.SETTINGS SET S_VALUE = S_VALUE + 1000 WHERE S_NAME LIKE ''DENSITY_M__'''),
        ('shift starts', 'UPDATE dbo.SETTINGS SET S_TEXT = ''8 утра'' WHERE S_NAME = ''SHIFT_STARTS'''),
        ('a workstation''s shift starts', 'INSERT INTO dbo.WORKSTATION_SETTINGS VALUES (''ws7'', ''SHIFT_STARTS'', NULL, ''25:00'')'),
        ('hash cost', 'UPDATE dbo.SETTINGS SET S_VALUE = 4.5 WHERE S_NAME = ''PASSWORD_HASH_COST'''),
        ('valid', 'UPDATE dbo.SETTINGS SET S_TEXT = ''07:30 19:30'' WHERE S_NAME = ''SHIFT_STARTS''')) AS c (name, statement)
      ORDER BY c.name$$,
    $$VALUES ('NaN tolerance', 'Настройка SHIPPED_TOLERANCE_PERCENT (NaN): допускается число больше 0 и не больше 100 (процентов)!'),
             ('a workstation''s shift starts', 'Настройка рабочего места ws7: Настройка SHIFT_STARTS («25:00»): допускаются начала смен ЧЧ:ММ от 00:00 до 23:59 через пробел, например «08:00 20:00»!'),
             ('both ends moved at once', 'accepted'),
             ('hash cost', 'Настройка PASSWORD_HASH_COST (4.5): допускается целое число от 4 до 15!'),
             ('inverted limits', 'Настройки TEMPERATURE_MIN (300) и TEMPERATURE_MAX (200): нижняя граница должна быть меньше верхней!'),
             ('negative tolerance', 'Настройка SHIPPED_TOLERANCE_PERCENT (-1): допускается число больше 0 и не больше 100 (процентов)!'),
             ('shift starts', 'Настройка SHIFT_STARTS («8 утра»): допускаются начала смен ЧЧ:ММ от 00:00 до 23:59 через пробел, например «08:00 20:00»!'),
             ('valid', 'accepted')$$,
    'every setting is checked when written: the message names it and what it accepts');

SELECT * FROM finish();
ROLLBACK;

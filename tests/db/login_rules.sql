-- What a login may be, what the record of refusals keeps of a login that no
-- user has, the throttle of a workstation as a whole, and the checks of the
-- settings when they are written.
BEGIN;
SELECT plan(12);
\ir fixtures/users.sql
SELECT pg_temp.login_as('t_admin');

CREATE FUNCTION pg_temp.created(p_login varchar) RETURNS text
    LANGUAGE sql
    RETURN (SELECT r.res_code || ' ' || r.res_msg FROM dbo.Proc_Ins_USER(p_login, 'Имя', 'Фамилия', 1, 'пароль-1',
                                                                         (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 't_admin')) r);
SELECT results_eq(
    $$SELECT c.name, pg_temp.created(c.login) FROM (VALUES
        ('no-break space', E't_guest\u00a0'), ('Cyrillic а', 'аdmin'), ('fullwidth', E'\uff54_admin'),
        ('hangul filler', E'adm\u3164in'), ('braille blank', E'adm\u2800in'), ('tag', E'adm\U000e0001in'),
        ('line separator', E'adm\u2028in'), ('paragraph separator', E'adm\u2029in'), ('blank within', 'ad min'),
        ('all Cyrillic look-alike', 'т_оре'), ('new', 'оператор.2'), ('new Latin', 'Dispatcher_2-b')) AS c (name, login)
      ORDER BY c.name$$,
    $$VALUES ('Cyrillic а', '2 Login не может смешивать латинские и русские буквы!'),
             ('all Cyrillic look-alike', '2 Login «т_оре» неотличим от Login «t_ope» другого пользователя!'),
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

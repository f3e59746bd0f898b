-- The procedures, called directly, store no control or format character in
-- a text, and no login that differs from another only in letter case or in
-- blanks around it.
BEGIN;
SELECT plan(4);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
SELECT pg_temp.login_as('t_admin');

CREATE TEMP TABLE refused_characters (name text, c text);
INSERT INTO refused_characters VALUES
    ('SOH', chr(1)), ('escape sequence', chr(27) || '[2J'), ('carriage return', chr(13)), ('line feed', chr(10)),
    ('tab', chr(9)), ('DEL', chr(127)), ('C1 control', chr(133)), ('right-to-left override', chr(8238)),
    ('byte order mark', chr(65279)), ('zero-width space', chr(8203)), ('left-to-right isolate', chr(8294)),
    ('soft hyphen', chr(173));
SELECT is((SELECT string_agg(r.name || ': ' || s.res_code, ', ' ORDER BY r.name)
           FROM refused_characters r, LATERAL dbo.Proc_Ins_SEALTYPE('П' || r.c || '1', 'Пломба', :admin) s
           WHERE s.res_code = 0), NULL,
          'a seal type with any of these characters in its code is refused');
SELECT is((SELECT string_agg(r.name, ', ' ORDER BY r.name)
           FROM refused_characters r, LATERAL dbo.Proc_Ins_USER('ad' || r.c || 'min', 'И', 'Ф', 1, 'пароль', :admin) s
           WHERE s.res_code = 0), NULL, 'and so is a login');
SELECT is((SELECT string_agg(s.res_code::text, ' ' ORDER BY c.n)
           FROM (VALUES (1, 'Пломба «Спрут-777» 1 000'), (2, 'ЗПУ 😀')) AS c(n, name),
                LATERAL dbo.Proc_Ins_SEALTYPE('Ч-' || c.n, c.name, :admin) s), '0 0',
          'typographic quotes, a no-break space and an emoji are stored');
SELECT is((SELECT string_agg(s.res_code || ' ' || s.res_msg, '; ' ORDER BY c.n)
           FROM (VALUES (1, 'T_ADMIN'), (2, ' t_admin')) AS c(n, login),
                LATERAL dbo.Proc_Ins_USER(c.login, 'И', 'Ф', 1, 'пароль', :admin) s),
          '4 Пользователь с Login «t_admin» уже существует!; 4 Пользователь с Login «t_admin» уже существует!',
          'a login differing from another only in letter case or blanks around it is refused, naming the stored one');

SELECT * FROM finish();
ROLLBACK;

-- The documents mark a finished loading whose net mass lies outside the
-- tolerance of its preset mass (a setting, 0.5 % by default).
BEGIN;
SELECT plan(13);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
SELECT pg_temp.login_as('t_oper');

-- Preset 60000 kg: the tolerance is 300 kg; preset 61369 kg: 306.845 kg,
-- which the difference of two doubles overshoots.
CREATE TEMPORARY TABLE shipped (seal varchar, preset float8, ship float8, delta float8, ended boolean);
INSERT INTO shipped VALUES
    ('at the tolerance, over', 60000, 60300, NULL, true),
    ('just inside, over', 60000, 60299, NULL, true),
    ('just outside, over', 60000, 60301, NULL, true),
    ('at the tolerance, under', 60000, 59700, NULL, true),
    ('just outside, under', 60000, 59699.5, NULL, true),
    ('corrected back inside', 60000, 60420, -120, true),
    ('still loading', 60000, 20000, NULL, false),
    ('at 306.845, over', 61369, 61675.845, NULL, true),
    ('a gram above 306.845', 61369, 61675.846, NULL, true),
    ('at 306.845, under', 61369, 61062.155, NULL, true),
    ('306.845 with a correction', 61369, 61675.745, 0.1, true);
SELECT count(*) FROM shipped s,
    LATERAL dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, s.preset, 0, 50, 845.3, s.seal, '', 1, :oper);
UPDATE dbo.OPERS o
SET OP_LSTATE = CASE WHEN s.ended THEN 3 ELSE 2 END, OP_START_TIME = TIMESTAMP '2024-03-05 10:00',
    OP_END_TIME = CASE WHEN s.ended THEN TIMESTAMP '2024-03-05 10:40' END,
    OP_MASSA_SHIP = s.ship, OP_MASSA_DELTA = s.delta
FROM shipped s WHERE o.OP_SEAL_NOMER = s.seal;

SELECT is((SELECT r.OP_MASSA_MARK || ' ' || coalesce(r.OP_MASSA_DEVIATION::text, '-') || ' '
                  || coalesce(r.OP_MASSA_DEVIATION_PCT::text, '-')
           FROM dbo.report_shipment r WHERE r.OP_SEAL_NOMER = c.seal),
          c.shown, c.seal)
FROM (VALUES ('at the tolerance, over', ' 300 0.5'),
             ('just inside, over', ' 299 0.5'),
             ('just outside, over', '* 301 0.5'),
             ('at the tolerance, under', ' -300 -0.5'),
             ('just outside, under', '* -300.5 -0.5'),
             ('corrected back inside', ' 300 0.5'),
             ('still loading', ' - -'),
             ('at 306.845, over', ' 306.845 0.5'),
             ('a gram above 306.845', '* 306.846 0.5'),
             ('at 306.845, under', ' -306.845 -0.5'),
             ('306.845 with a correction', ' 306.845 0.5')) AS c(seal, shown);

-- A site narrows the tolerance; the program reads it through its view.
UPDATE dbo.SETTINGS SET S_VALUE = 0.25 WHERE S_NAME = 'SHIPPED_TOLERANCE_PERCENT';
SELECT is((SELECT count(*) FROM dbo.report_shipment WHERE OP_MASSA_MARK = '*'), 10::bigint,
          'a narrower tolerance marks every finished loading here');
SET ROLE veks_user;
SELECT is((SELECT TOLERANCE_PERCENT FROM dbo.V_SHIPPED_TOLERANCE), 0.25::float8,
          'the workstations read the tolerance');
RESET ROLE;

SELECT * FROM finish();
ROLLBACK;

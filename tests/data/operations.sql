-- Operations around the test clock's day 2024-03-15 (the default period is
-- 2024-03-14 00:00:00 to 2024-03-15 23:59:59), on the cars of wagons.sql and
-- the seal types of sealtypes.sql. Numbers follow the rows' order: 1 to 8.
INSERT INTO dbo.TANKS (T_NOMER, T_CODE, T_NAME) VALUES
    (5, 'Р-5', 'Резервуар 5'),
    (7, 'Р-7', 'Резервуар 7');
INSERT INTO dbo.PRODUCTS (P_NOMER, P_CODE, P_NAME, P_DENSITY, P_PIPE_NOMER, P_SORT_NOMER) VALUES
    (1, 'М100', 'Мазут топочный М-100', 965, 1, 1),
    (2, 'ТП', 'Топливо печное', 870, 2, 2);
INSERT INTO dbo.CHARGES (CH_NOMER, CH_NAME, CH_PRODUCT_ID, CH_DENSITY15, CH_TANK_ID, CH_PASSPORT)
SELECT v.nomer, v.name, p.P_ID, v.density, t.T_ID, v.passport
FROM (VALUES ('2401', 'Мазут март', 'М100', 950.5, 5, 'ПК-1'),
             ('2402', 'Печное март', 'ТП', 870.0, 7, 'ПК-2')) AS v (nomer, name, product, density, tank, passport)
JOIN dbo.PRODUCTS p ON p.P_CODE = v.product
JOIN dbo.TANKS t ON t.T_NOMER = v.tank;
INSERT INTO dbo.ORDERDAT (OD_ORDER_NOMER, OD_ORDER_DATE, OD_DEST_STATION) VALUES
    (1045, DATE '2024-03-05', 'Ярославль-Главный'),
    (1046, DATE '2024-03-12', 'Нефтяная');

INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_TRACK_NOMER, OP_RASCH_NOMER,
                       OP_MASSA_PRESET, OP_TEMPER_SET, OP_DENSITY_SET, OP_SEAL_NOMER, OP_SEAL_NOMER2,
                       OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID, OP_LOAD_USER_ID,
                       OP_START_TIME, OP_END_TIME, OP_EMPTY_REAL, OP_MASSA_SHIP, OP_VOLUM_SHIP,
                       OP_TEMPER_LOAD, OP_DENSITY_LOAD, OP_MASSA_DELTA, OP_VOLUM_DELTA, OP_LEVEL_POS, OP_ERROR)
SELECT w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, v.track, v.route, v.preset, 50, 845.3, v.seal, '', v.active, v.lstate,
       v.dispo::timestamp, u.U_ID, CASE WHEN v.loaded THEN u.U_ID END,
       CASE WHEN v.loaded THEN v.dispo::timestamp + interval '2 hours' END,
       CASE WHEN v.loaded THEN v.dispo::timestamp + interval '2 hours 40 minutes' END,
       CASE WHEN v.loaded THEN 23800 END, CASE WHEN v.loaded THEN v.preset - 20 END,
       CASE WHEN v.loaded THEN 72.5 END, CASE WHEN v.loaded THEN 49.5 END,
       CASE WHEN v.loaded THEN 845.6 END, CASE WHEN v.loaded THEN -12.5 END,
       CASE WHEN v.loaded THEN 0.25 END, CASE WHEN v.loaded THEN 151 END,
       CASE WHEN v.loaded THEN 0 END
FROM (VALUES
    (1, '50012343', '2401', 1045, 'ЗПУ-1', 1, 1, 61369, 'С-101', 1, 1, '2024-03-01 08:00:00', false),
    (2, '50012509', '2402', 1045, 'ЗПУ-2', 2, 3, 60000, 'С-102', 1, 1, '2024-03-15 09:00:00', false),
    (3, '73014565', '2401', 1046, 'ЗПУ-1', 1, 2, 110000, 'С-103', 0, 1, '2024-03-14 12:00:00', false),
    (4, '50012343', '2402', 1045, 'ЗПУ-1', 1, 4, 61000, 'С-104', 1, 3, '2024-03-14 00:00:00', true),
    (5, '50012509', '2401', 1046, 'СПР-3', 2, 1, 62000, 'С-105', 1, 3, '2024-03-15 23:59:59', true),
    (6, '73014565', '2402', 1046, 'ЗПУ-2', 1, 1, 115000, 'С-106', 1, 3, '2024-03-16 00:00:00', true),
    (7, '50012343', '2401', 1045, 'ЗПУ-1', 2, 2, 61500, 'С-107', 1, 3, '2024-03-13 23:59:59', true),
    (8, '50012509', '2402', 1046, 'ЗПУ-2', 1, 1, 60500, 'С-108', 1, 2, '2024-03-10 10:30:00', false)
) AS v (nomer, wagon, charge, ord, sealtype, track, route, preset, seal, active, lstate, dispo, loaded)
JOIN dbo.WAGONS w ON w.W_NOMER = v.wagon
JOIN dbo.CHARGES c ON c.CH_NOMER = v.charge
JOIN dbo.ORDERDAT o ON o.OD_ORDER_NOMER = v.ord
JOIN dbo.SEALTYPE s ON s.ST_CODE = v.sealtype
JOIN dbo.USERS u ON u.U_LOGIN = 'oper'
ORDER BY v.nomer;

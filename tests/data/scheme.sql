-- Operations at the loading posts, on top of operations.sql (numbers 9 to
-- 14 follow its 1 to 8): at four posts, two of them together at track 2,
-- route 1 (a conflict), and one on a track the rack does not have. The
-- first is of a product with a long name.
INSERT INTO dbo.PRODUCTS (P_NOMER, P_CODE, P_NAME, P_DENSITY, P_PIPE_NOMER, P_SORT_NOMER) VALUES
    (3, 'БНД', 'Битум нефтяной дорожный БНД 100/130', 1000, 3, 3);
INSERT INTO dbo.CHARGES (CH_NOMER, CH_NAME, CH_PRODUCT_ID, CH_DENSITY15, CH_TANK_ID, CH_PASSPORT)
SELECT '2403', 'Битум март', p.P_ID, 1000.5, t.T_ID, 'ПК-3'
FROM dbo.PRODUCTS p CROSS JOIN dbo.TANKS t WHERE p.P_CODE = 'БНД' AND t.T_NOMER = 7;

INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_TRACK_NOMER, OP_RASCH_NOMER,
                       OP_MASSA_PRESET, OP_TEMPER_SET, OP_DENSITY_SET, OP_SEAL_NOMER, OP_SEAL_NOMER2,
                       OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID, OP_LOAD_USER_ID,
                       OP_START_TIME, OP_END_TIME, OP_EMPTY_REAL, OP_MASSA_SHIP, OP_VOLUM_SHIP)
SELECT w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, v.track, v.route, v.preset, v.temper, v.density, v.seal, '', 1,
       v.lstate, TIMESTAMP '2024-03-15 06:00:00' + v.nomer * interval '1 minute', u.U_ID,
       CASE WHEN v.shipped IS NOT NULL THEN u.U_ID END,
       CASE WHEN v.shipped IS NOT NULL THEN TIMESTAMP '2024-03-15 09:00:00' END,
       CASE WHEN v.lstate = 5 THEN TIMESTAMP '2024-03-15 09:40:00' END,
       CASE WHEN v.shipped IS NOT NULL THEN 23800 END, v.shipped, v.shipped / v.density
FROM (VALUES
    (9, '50012509', '2403', 1, 2, 2, 61000, 140, 938.5, 'С-109', 30000),
    (10, '73014565', '2401', 2, 4, 4, 110000, 50, 845.3, 'С-110', 20000),
    (11, '50012343', '2402', 2, 2, 5, 61500, 50, 845.3, 'С-111', 62000),
    (12, '50012509', '2401', 2, 1, 6, 60000, 55, 843.9, 'С-112', NULL),
    (13, '73014565', '2402', 2, 1, 2, 100000, 50, 845.3, 'С-113', 41000),
    (14, '50012343', '2401', 3, 1, 2, 61000, 50, 845.3, 'С-114', 5000)
) AS v (nomer, wagon, charge, track, route, lstate, preset, temper, density, seal, shipped)
JOIN dbo.WAGONS w ON w.W_NOMER = v.wagon
JOIN dbo.CHARGES c ON c.CH_NOMER = v.charge
JOIN dbo.ORDERDAT o ON o.OD_ORDER_NOMER = 1045
JOIN dbo.SEALTYPE s ON s.ST_CODE = 'ЗПУ-1'
JOIN dbo.USERS u ON u.U_LOGIN = 'oper'
ORDER BY v.nomer;

-- Three charges on the tanks and products of tanks_products.sql: one from one
-- tank, one from two tanks, and a blocked one. The view lists them by number.
INSERT INTO dbo.CHARGES (CH_NOMER, CH_NAME, CH_PRODUCT_ID, CH_DENSITY15, CH_TANK_ID, CH_PASSPORT,
                         CH_TANK2_ID, CH_PASSPORT2, CH_KEY_ACTIVE)
SELECT c.nomer, c.name, p.P_ID, c.density, t1.T_ID, c.passport, t2.T_ID, c.passport2, c.active
FROM (VALUES
    ('2301', 'Битум прошлого года', 'БНД', 1018.25, 12, 'ПК-0', NULL, '', 0),
    ('2401', 'Мазут январь', 'М100', 950.5, 5, 'ПК-1', NULL, '', 1),
    ('2402', 'Мазут февраль', 'М40', 957, 5, 'ПК-2', 6, 'ПК-2б', 1)
) AS c (nomer, name, product_code, density, tank, passport, tank2, passport2, active)
JOIN dbo.PRODUCTS p ON p.P_CODE = c.product_code
JOIN dbo.TANKS t1 ON t1.T_NOMER = c.tank
LEFT JOIN dbo.TANKS t2 ON t2.T_NOMER = c.tank2;

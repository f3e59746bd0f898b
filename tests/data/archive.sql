-- Archived operations around the archive's default period on 31 May 2024
-- (2024-02-29 00:00:00 to 2024-03-31 23:59:59), on the catalogs of
-- operations.sql, which must come first: its loaded operations 4 to 7 ended
-- on 14 to 16 March and are in the archive too. Numbers 9 to 13 follow the
-- rows' order.
INSERT INTO dbo.OPERS_ARCHIV (OP_ID, OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID,
                              OP_TRACK_NOMER, OP_RASCH_NOMER, OP_MASSA_PRESET, OP_TEMPER_SET, OP_DENSITY_SET,
                              OP_SEAL_NOMER, OP_SEAL_NOMER2, OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE,
                              OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_ERROR, OP_START_TIME, OP_END_TIME,
                              OP_EMPTY_REAL, OP_MASSA_SHIP, OP_VOLUM_SHIP, OP_TEMPER_LOAD, OP_DENSITY_LOAD,
                              OP_MASSA_DELTA, OP_VOLUM_DELTA, OP_LEVEL_POS)
SELECT nextval(pg_get_serial_sequence('dbo.opers', 'op_id')), nextval('dbo.opers_nomer_seq'),
       w.W_ID, c.CH_ID, o.OD_ID, s.ST_ID, v.track, v.route, 61000, 50.5, 845.3, v.seal, v.seal2, 0, 3,
       v.ended::timestamp - interval '3 hours', d.U_ID, l.U_ID, v.error,
       CASE WHEN v.loaded THEN v.ended::timestamp - interval '40 minutes' END, v.ended::timestamp,
       CASE WHEN v.loaded THEN 23800 END, CASE WHEN v.loaded THEN 60980 END,
       CASE WHEN v.loaded THEN 72.1 END, CASE WHEN v.loaded THEN 49.5 END,
       CASE WHEN v.loaded THEN 845.6 END, v.delta, CASE WHEN v.loaded THEN -0.25 END,
       CASE WHEN v.loaded THEN 151 END
FROM (VALUES
    (9, '50012343', '2401', 1045, 'ЗПУ-1', 1, 1, 'А-109', '', '2024-02-28 23:59:59', true, 0.5, 0),
    (10, '73014565', '2402', 1046, 'СПР-3', 2, 3, 'А-110', 'А-110/2', '2024-02-29 00:00:00', true, 0.5, 7),
    (11, '50012509', '2401', 1045, 'ЗПУ-2', 1, 2, 'А-111', '', '2024-03-31 23:59:59', false, NULL, NULL),
    (12, '50012343', '2402', 1046, 'ЗПУ-1', 1, 1, 'А-112', '', '2024-04-01 00:00:00', true, 0, 0),
    (13, '50012509', '2401', 1045, 'ЗПУ-1', 2, 4, 'А-113', '', '2025-01-10 08:00:00', true, 0, 0)
) AS v (nomer, wagon, charge, ord, sealtype, track, route, seal, seal2, ended, loaded, delta, error)
JOIN dbo.WAGONS w ON w.W_NOMER = v.wagon
JOIN dbo.CHARGES c ON c.CH_NOMER = v.charge
JOIN dbo.ORDERDAT o ON o.OD_ORDER_NOMER = v.ord
JOIN dbo.SEALTYPE s ON s.ST_CODE = v.sealtype
JOIN dbo.USERS d ON d.U_LOGIN = 'oper'
LEFT JOIN dbo.USERS l ON v.loaded AND l.U_LOGIN = 'admin'
ORDER BY v.nomer;

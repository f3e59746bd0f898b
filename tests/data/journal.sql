-- Journal events around the journal's default period on 31 March 2024
-- (2024-02-29 00:00:00 to 2024-03-31 23:59:59); the newest within it lies
-- half a second past the end bound's second.
INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, OP_NOMER, W_NOMER, STATUS_N, U_ID, MASSA, VOLUME, TEMPER,
                                DENSITY)
SELECT v.at::timestamp, v.code, v.nomer, v.wagon, v.status, u.U_ID, v.massa, v.volume, v.temper, v.density
FROM (VALUES
    ('2024-02-28 23:59:59.9', 2, 101, '50012343', 'Начало налива', 'oper', NULL, NULL, NULL, NULL),
    ('2024-02-29 00:00:00', 3, 101, '50012343', 'Налив', NULL, 30500, 36100, 50.5, 845.3),
    ('2024-03-15 10:00:00', 5, 102, '50012509', 'Окончание налива', NULL, 60980, 72100, 49.5, 845.6),
    ('2024-03-20 10:00:00', 2, 103, '50012343', 'Начало налива', 'admin', NULL, NULL, NULL, NULL),
    ('2024-03-31 23:59:59.5', 1, 104, '73014565', 'Выбран для налива', 'oper', NULL, NULL, NULL, NULL),
    ('2024-04-01 00:00:00', 3, 104, '73014565', 'Налив', NULL, 1000, 1180, 50, 846)
) AS v (at, code, nomer, wagon, status, login, massa, volume, temper, density)
LEFT JOIN dbo.USERS u ON u.U_LOGIN = v.login;

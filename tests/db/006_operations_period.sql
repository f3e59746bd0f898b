-- The operations list's period condition, dbo.dt19(OP_DISPO_DATE) between
-- two texts, reads a day of a busy rack through the index on the creation
-- time: for all states and for the closed ones, with literal bounds and with
-- the bound parameters of a generic plan. The planner also knows how many
-- operations such a period holds, so it does not join them row by row.
BEGIN;
SELECT plan(6);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
\ir fixtures/plans.sql

-- A year of operations, one every five minutes, most of them closed. The
-- plans are the matter here, not the change history, whose trigger would
-- take most of the time of the fill.
ALTER TABLE dbo.OPERS DISABLE TRIGGER opers_history;
INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET, OP_TEMPER_SET,
                       OP_DENSITY_SET, OP_SEAL_NOMER, OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID)
SELECT :wagon, :charge, :order, :st, 60000, 50, 845.3, 'С-' || i, (i % 7 <> 0)::int,
       CASE WHEN i % 50 = 0 THEN 1 + i % 6 ELSE 3 END,
       TIMESTAMP '2024-01-01 00:00:00' + i * interval '5 minutes', :oper
FROM generate_series(1, 105000) AS i;
ALTER TABLE dbo.OPERS ENABLE TRIGGER opers_history;
ANALYZE dbo.OPERS, dbo.WAGONS, dbo.WAGONTYPE, dbo.CHARGES, dbo.TANKS, dbo.PRODUCTS, dbo.ORDERDAT, dbo.SEALTYPE,
    dbo.USERS;

-- The queries of the filters "Все" / "Все" and "Закрыт" / "Активные".
PREPARE all_states(varchar, varchar) AS
    SELECT OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_W_EMPTY, OP_MASSA_SHIP,
           OP_MASSA_BRUTTO, OP_END_TIME, CH_NOMER, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_DISPO_DATE, OP_ID,
           OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_LSTATE,
           W_SIZE, OP_IS_ACTIVE
    FROM dbo.V_OPERS WHERE (dbo.dt19(OP_DISPO_DATE) >= $1) AND (dbo.dt19(OP_DISPO_DATE) <= $2)
    ORDER BY OP_NOMER;
PREPARE closed_active(varchar, varchar) AS
    SELECT OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_W_EMPTY, OP_MASSA_SHIP,
           OP_MASSA_BRUTTO, OP_END_TIME, CH_NOMER, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_DISPO_DATE, OP_ID,
           OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_LSTATE,
           W_SIZE, OP_IS_ACTIVE
    FROM dbo.V_OPER_Active WHERE (OP_LSTATE = 3) AND (dbo.dt19(OP_DISPO_DATE) >= $1)
        AND (dbo.dt19(OP_DISPO_DATE) <= $2)
    ORDER BY OP_NOMER;

SELECT matches(pg_temp.plan_of($$EXECUTE all_states('2024-06-01 00:00:00', '2024-06-02 23:59:59')$$),
               'Index Scan using opers_dispo_dt19_keys_idx|Bitmap Index Scan on opers_dispo_dt19_keys_idx',
               'two days of every state are read through the index on dbo.dt19(OP_DISPO_DATE)');
SELECT matches(pg_temp.plan_of($$EXECUTE closed_active('2024-06-01 00:00:00', '2024-06-02 23:59:59')$$),
               'opers_dispo_dt19_keys_idx', 'the closed active operations too');

-- June holds 8,640 operations; an estimate of a handful means nested loops
-- over every tank car for each of them.
SELECT cmp_ok(pg_temp.estimated_rows($$EXECUTE all_states('2024-06-01 00:00:00', '2024-06-30 23:59:59')$$),
              '>', 4000::numeric, 'the planner expects the thousands of operations of a month');
SELECT cmp_ok(pg_temp.estimated_rows($$EXECUTE closed_active('2024-06-01 00:00:00', '2024-06-30 23:59:59')$$),
              '>', 2000::numeric, 'and most of them closed and active');

SET LOCAL plan_cache_mode = force_generic_plan;
SELECT matches(pg_temp.plan_of($$EXECUTE all_states('2024-06-01 00:00:00', '2024-06-02 23:59:59')$$),
               'opers_dispo_dt19_keys_idx', 'with the bounds as parameters of a generic plan too');
SELECT matches(pg_temp.plan_of($$EXECUTE closed_active('2024-06-01 00:00:00', '2024-06-02 23:59:59')$$),
               'opers_dispo_dt19_keys_idx', 'the closed active operations too');

SELECT * FROM finish();
ROLLBACK;

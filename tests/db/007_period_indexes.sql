-- The program's period conditions, dbo.dt19(column) BETWEEN two texts, are
-- index range scans on large tables, with literal bounds and with the bound
-- parameters of a generic plan; the archive's estimate is the month's size.
-- The archive's first screen finds its numbers in the index alone.
-- The journal's list, newest first, reads its period in the index's order.
BEGIN;
SELECT plan(11);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
\ir fixtures/plans.sql

-- About 3.5 months of journal at one event every 30 seconds.
INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, OP_NOMER, W_NOMER, STATUS_N, U_ID, MASSA,
                                VOLUME, TEMPER, DENSITY)
SELECT TIMESTAMP '2024-01-01 00:00:00' + i * interval '30 seconds', 3, i / 60, '50012343', 'Налив',
       :oper, (i % 60) * 1000, (i % 60) * 1180, 55, 846
FROM generate_series(1, 300000) AS i;
-- Events within one second, inserted out of their order.
INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, W_NOMER, STATUS_N)
SELECT TIMESTAMP '2024-02-01 12:00:10' + f * interval '1 millisecond', 3, '50012343', 'Налив'
FROM unnest(ARRAY[700, 200, 900, 0, 999]) AS f;

\ir fixtures/archived_year.sql

ANALYZE dbo.JOURNAL_EVENTS;
ANALYZE dbo.OPERS_ARCHIV;

PREPARE journal(varchar, varchar) AS
    SELECT Event_T, W_NOMER, OP_NOMER, Status_N, UW_Famaly, MASSA, VOLUME, TEMPER, DENSITY, Event_Time
    FROM dbo.V_Journal_Events WHERE dbo.dt19(Event_Time) BETWEEN $1 AND $2
    ORDER BY dbo.dt19(Event_Time) DESC, Event_Time DESC;
PREPARE archive(varchar, varchar) AS
    SELECT OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_W_EMPTY, OP_MASSA_SHIP,
           OP_MASSA_BRUTTO, OP_END_TIME, CH_NOMER, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_DISPO_DATE,
           OP_ID, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_DISPO_USER_ID,
           OP_LOAD_USER_ID, OP_LSTATE, W_SIZE, OP_IS_ACTIVE
    FROM dbo.V_OPERS_A WHERE dbo.dt19(OP_END_TIME) BETWEEN $1 AND $2
    ORDER BY OP_NOMER;

SELECT matches(pg_temp.plan_of($$EXECUTE journal('2024-02-01 00:00:00', '2024-02-01 23:59:59')$$),
               'journal_events_period_idx',
               'a day of the journal is read through the index on dbo.dt19(EVENT_TIME)');
SELECT matches(pg_temp.plan_of($$EXECUTE archive('2023-05-01 00:00:00', '2023-05-31 23:59:59')$$),
               'opers_archiv_end_dt19_keys_idx',
               'a month of the archive is read through the index on dbo.dt19(OP_END_TIME)');

-- May holds 4,464 archived operations; through a union of the current and
-- the archived table the planner expected a few dozen and joined them row by row.
SELECT cmp_ok(pg_temp.estimated_rows($$EXECUTE archive('2023-05-01 00:00:00', '2023-05-31 23:59:59')$$),
              '>', 2000::numeric, 'the planner expects the thousands of archived operations of a month');

-- The list fetch reads a list through a cursor, each row as one text, with
-- the bounds written into the query: a month and the whole journal come in
-- the index's order, without a sort that would hold back the first rows.
CREATE FUNCTION pg_temp.journal_cursor(p_start text, p_end text) RETURNS text
    LANGUAGE sql
    RETURN format($$DECLARE journal_rows CURSOR WITH HOLD FOR SELECT ROW(q.*)::text FROM (
        SELECT Event_T, W_NOMER, OP_NOMER, Status_N, UW_Famaly, MASSA, VOLUME, TEMPER, DENSITY, Event_Time
        FROM dbo.V_Journal_Events WHERE (dbo.dt19(Event_Time) >= %L) AND (dbo.dt19(Event_Time) <= %L)
        ORDER BY dbo.dt19(Event_Time) DESC, Event_Time DESC) q$$, p_start, p_end);
SELECT matches(pg_temp.plan_of(pg_temp.journal_cursor('2024-02-01 00:00:00', '2024-02-29 23:59:59')),
               'Index Only Scan Backward using journal_events_period_idx',
               'a month of the journal is read newest first from the index alone');
SELECT doesnt_match(pg_temp.plan_of(pg_temp.journal_cursor('2000-01-01 00:00:00', '2099-12-31 23:59:59')),
                    'Sort', 'the whole journal is not sorted before its first rows');
SELECT matches(pg_temp.plan_of(pg_temp.journal_cursor('2000-01-01 00:00:00', '2099-12-31 23:59:59')),
               'Index Only Scan Backward using journal_events_period_idx', 'but read from the index too');
SELECT results_eq(
    $$SELECT Event_Time FROM dbo.V_Journal_Events
      WHERE dbo.dt19(Event_Time) BETWEEN '2024-02-01 12:00:00' AND '2024-02-01 12:00:20'
      ORDER BY dbo.dt19(Event_Time) DESC, Event_Time DESC$$,
    $$SELECT Event_Time FROM dbo.V_Journal_Events
      WHERE dbo.dt19(Event_Time) BETWEEN '2024-02-01 12:00:00' AND '2024-02-01 12:00:20'
      ORDER BY Event_Time DESC$$,
    'that order is the order of the time, fractions of a second included');

-- The first screen's range of numbers: a month's numbers from the index
-- alone, the same numbers as the list's.
SELECT matches(pg_temp.plan_of($$SELECT min(OP_NOMER), max(OP_NOMER) FROM (SELECT OP_NOMER FROM dbo.V_OPERS_A_KEYS
      WHERE dbo.dt19(OP_END_TIME) BETWEEN '2023-05-01 00:00:00' AND '2023-05-31 23:59:59'
      ORDER BY OP_NOMER LIMIT 1000) AS keys$$),
               'Index Only Scan using opers_archiv_end_dt19_keys_idx',
               'the first screen''s numbers of a month of the archive come from its index alone');
SELECT results_eq(
    $$SELECT OP_NOMER FROM dbo.V_OPERS_A_KEYS
      WHERE dbo.dt19(OP_END_TIME) BETWEEN '2023-05-01 00:00:00' AND '2023-05-31 23:59:59' ORDER BY 1$$,
    $$SELECT OP_NOMER FROM dbo.V_OPERS_A
      WHERE dbo.dt19(OP_END_TIME) BETWEEN '2023-05-01 00:00:00' AND '2023-05-31 23:59:59' ORDER BY 1$$,
    'they are the numbers of the archive''s month');

SET LOCAL plan_cache_mode = force_generic_plan;
SELECT matches(pg_temp.plan_of($$EXECUTE journal('2024-02-01 00:00:00', '2024-02-01 23:59:59')$$),
               'journal_events_period_idx',
               'with the bounds as parameters of a generic plan too');
SELECT matches(pg_temp.plan_of($$EXECUTE archive('2023-05-01 00:00:00', '2023-05-31 23:59:59')$$),
               'opers_archiv_end_dt19_keys_idx', 'the archive too');

SELECT * FROM finish();
ROLLBACK;

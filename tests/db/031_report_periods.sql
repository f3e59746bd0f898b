-- The waybill and the registry read their operations through indexes, never
-- every operation of both tables, and the registry's period selects exactly
-- the rows that comparing its texts with the date text of the end of loading
-- selects, whatever form the texts were typed in.
BEGIN;
SELECT plan(23);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
\ir fixtures/plans.sql

\ir fixtures/archived_year.sql

-- Current ones: one loaded on 5 March 2024 at the first and the last second
-- of the day and at midnight after it, one not loaded.
SELECT pg_temp.login_as('t_oper');
SELECT res_id AS op_first FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61000, 0, 50,
                                                      845.3, 'Т-1', '', 1, :oper) \gset
SELECT res_id AS op_last FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61000, 0, 50,
                                                     845.3, 'Т-2', '', 1, :oper) \gset
SELECT res_id AS op_next FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61000, 0, 50,
                                                     845.3, 'Т-3', '', 1, :oper) \gset
SELECT res_id AS op_open FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61000, 0, 50,
                                                     845.3, 'Т-4', '', 1, :oper) \gset
UPDATE dbo.OPERS o SET OP_LSTATE = 3, OP_START_TIME = e.t - interval '40 minutes', OP_END_TIME = e.t,
                       OP_MASSA_SHIP = 60950
FROM (VALUES (:op_first, TIMESTAMP '2024-03-05 00:00:00'), (:op_last, TIMESTAMP '2024-03-05 23:59:59'),
             (:op_next, TIMESTAMP '2024-03-06 00:00:00')) AS e (id, t)
WHERE o.OP_ID = e.id;
ANALYZE dbo.OPERS_ARCHIV;
ANALYZE dbo.OPERS;

CREATE ROLE t_ws LOGIN IN ROLE veks_user;
-- What the registry is compared with.
GRANT SELECT ON dbo.report_shipment TO t_ws;
SET SESSION AUTHORIZATION t_ws;

SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(1, 25000)), 0, 'the waybill of an archived operation');
SELECT matches(pg_temp.plan_of('SELECT * FROM dbo.V_REPORT_WAYBILL'), 'Index Scan using opers_archiv_pkey',
               'finds its operation by the archive''s primary key');
SELECT doesnt_match(pg_temp.plan_of('SELECT * FROM dbo.V_REPORT_WAYBILL'), 'Seq Scan on opers_archiv',
                    'without reading the archive');
SELECT row_eq('SELECT OP_ID, OP_NOMER, TYPE_REP FROM dbo.V_REPORT_WAYBILL', ROW(25000, 25000, 1),
              'and prints that operation');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param(2, :op_last)), 0, 'the waybill of a current one');
SELECT row_eq('SELECT OP_ID, TYPE_REP FROM dbo.V_REPORT_WAYBILL', ROW(:op_last, 2), 'prints that one');

SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param2(3, '2023-05-01 00:00:00', '2023-05-01 23:59:59')), 0,
          'the registry of a day of the archive');
SELECT matches(pg_temp.plan_of('SELECT * FROM dbo.V_REPORT_REGISTRY'), 'Index Scan using opers_archiv_end_time_idx',
               'finds the day''s operations by the moment their loading ended');
SELECT doesnt_match(pg_temp.plan_of('SELECT * FROM dbo.V_REPORT_REGISTRY'), 'Seq Scan on opers_archiv',
                    'without reading the archive');

-- Each case stores a period and compares the registry with the rows whose
-- date text of the end of loading lies between the two texts.
CREATE FUNCTION pg_temp.registry_is_text_period(p_start varchar, p_end varchar, p_what text) RETURNS text
    LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM dbo.Proc_Upd_Report_Param2(3, p_start, p_end);
    RETURN results_eq('SELECT OP_ID FROM dbo.V_REPORT_REGISTRY ORDER BY OP_ID',
                      format('SELECT OP_ID FROM dbo.report_shipment WHERE dbo.dt19(OP_END_TIME) BETWEEN %L AND %L
                              ORDER BY OP_ID', btrim(p_start), btrim(p_end)),
                      p_what || ' (' || (SELECT count(*) FROM dbo.V_REPORT_REGISTRY) || ' rows)');
END
$$;

SELECT pg_temp.registry_is_text_period(c.s, c.e, c.what)
FROM (VALUES
    ('2024-03-05 00:00:00', '2024-03-05 23:59:59', 'a day: its first and last second, not the next midnight'),
    ('2023-01-01 02:50:00', '2023-01-01 02:50:00', 'one second'),
    ('2023-5-1 00:00:00', '2024-12-31 23:59:59', 'a start without leading zeros excludes its whole year'),
    ('', '2023-01-02 00:00:00', 'an empty start leaves the period open'),
    ('2023-01-01 00:00:00', '', 'an empty end selects nothing'),
    ('2023-06-02 00:00:00', '2023-06-01 00:00:00', 'a start after the end selects nothing'),
    ('2023-01-01', '2023-01-02', 'dates without times: the end''s day is after it'),
    ('2023-01-01 03', '2023-01-01 05:00', 'bounds cut short'),
    (' 2024-03-05 00:00:00 ', ' 2024-03-05 23:59:59', 'bounds typed with blanks around them'),
    ('', 'zzz', 'an end after every date selects every shipment'),
    ('9999-12-31 23:59:59', '9999-12-31 23:59:59', 'the last second of the calendar')
) AS c (s, e, what);

-- The shift summary's printout finds its period alike.
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Report_Param2(4, '2024-03-05 00:00:00', '2024-03-05 23:59:59')), 0,
          'the shift summary of a day');
SELECT matches(pg_temp.plan_of('SELECT * FROM dbo.V_REPORT_SUMMARY'), 'Index Scan using opers_archiv_end_time_idx',
               'finds the day''s operations by the moment their loading ended');
SELECT results_eq('SELECT OP_ID FROM dbo.V_REPORT_SUMMARY ORDER BY OP_ID',
                  format('VALUES (%s), (%s)', :op_first, :op_last), 'and prints the day''s shipments');

RESET SESSION AUTHORIZATION;
SELECT * FROM finish();
ROLLBACK;

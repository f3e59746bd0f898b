-- What the live lists and the shift summary read besides the lists' own views
-- (023_live_rack.sql).
-- The settings that apply to the connected workstation: its own row of
-- dbo.WORKSTATION_SETTINGS, else the site's row of dbo.SETTINGS.
CREATE VIEW dbo.V_WORKSTATION_SETTINGS AS
    SELECT s.S_NAME,
           (CASE WHEN w.S_NAME IS NULL THEN s.S_VALUE ELSE w.S_VALUE END)::double precision AS S_VALUE,
           CASE WHEN w.S_NAME IS NULL THEN s.S_TEXT ELSE w.S_TEXT END AS S_TEXT
    FROM dbo.SETTINGS s
    LEFT JOIN dbo.WORKSTATION_SETTINGS w ON w.S_NAME = s.S_NAME AND w.WS_LOGIN = session_user
    WHERE s.S_NAME IN ('LIVE_LISTS', 'SHIFT_STARTS');

GRANT SELECT ON dbo.V_WORKSTATION_SETTINGS TO veks_user;

-- The journal's rows with the identifier that an announcement carries, so
-- that the journal re-reads the announced events alone.
CREATE VIEW dbo.V_Journal_Events_Keyed AS
    SELECT to_char(j.EVENT_TIME, 'DD.MM.YYYY HH24:MI:SS')::varchar AS Event_T,
           j.W_NOMER, j.OP_NOMER, j.STATUS_N AS Status_N,
           coalesce(btrim(u.U_FAMALY || ' ' || u.U_NAME), '')::varchar AS UW_Famaly,
           j.MASSA, j.VOLUME, j.TEMPER, j.DENSITY, j.EVENT_TIME AS Event_Time, j.JE_ID
    FROM dbo.JOURNAL_EVENTS j
    LEFT JOIN dbo.USERS u ON u.U_ID = j.U_ID;

GRANT SELECT ON dbo.V_Journal_Events_Keyed TO veks_user;

-- The shift summary's figures: one row per operation whose loading ended,
-- current or archived, with its net figures as the documents take them and
-- whether its net mass lies outside the tolerance of its preset mass. The
-- window, its CSV and its printout all sum these rows.
CREATE VIEW dbo.V_SHIFT_SUMMARY AS
    SELECT s.OP_ID, s.OP_NOMER, s.OP_END_TIME, s.W_NOMER, s.P_NAME, s.OD_ORDER_NOMER, s.OP_MASSA_PRESET,
           s.OP_MASSA_NETTO, s.OP_VOLUM_NETTO, s.OP_MASSA_DEVIATION, s.OP_MASSA_DEVIATION_PCT,
           (CASE WHEN s.OP_MASSA_MARK = '*' THEN 1 ELSE 0 END)::smallint AS OP_OUTSIDE
    FROM dbo.report_shipment s
    WHERE s.OP_END_TIME IS NOT NULL;

-- The summary's printout: those rows of the period stored for it, found as
-- the registry finds its own (functions/008_report_params.sql).
CREATE VIEW dbo.V_REPORT_SUMMARY AS
    SELECT s.*
    FROM dbo.V_REPORT_PARAM r
    CROSS JOIN dbo.V_SHIFT_SUMMARY s
    WHERE r.TYPE_REP = 4
      AND s.OP_END_TIME >= (SELECT dbo.text_bound_moment(p.START_TIME, false) FROM dbo.V_REPORT_PARAM p)
      AND s.OP_END_TIME < (SELECT dbo.text_bound_moment(p.END_TIME, true) FROM dbo.V_REPORT_PARAM p);

GRANT SELECT ON dbo.V_SHIFT_SUMMARY, dbo.V_REPORT_SUMMARY TO veks_user;

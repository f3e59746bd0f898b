-- What the live lists read besides their own views (023_live_lists.sql).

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

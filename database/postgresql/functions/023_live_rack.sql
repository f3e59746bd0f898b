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

-- The live lists' announcements (030_live_queue.sql). One transaction at a
-- time announces at once: it holds the advisory lock 'veks-announce' until
-- it ends, commit and flush included. While it does, the others queue their
-- identifiers for the relay, if one runs (it holds 'veks-announce-relay');
-- without a relay they announce at once.
CREATE FUNCTION dbo.announce(p_channel text, p_id bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    IF pg_try_advisory_xact_lock(hashtext('veks-announce'), 0)
       OR pg_try_advisory_xact_lock_shared(hashtext('veks-announce-relay'), 0) THEN
        PERFORM pg_notify(p_channel, p_id::text);
    ELSE
        INSERT INTO dbo.LIVE_QUEUE (LQ_CHANNEL, LQ_ID) VALUES (p_channel, p_id);
    END IF;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.announce(text, bigint) FROM PUBLIC;

-- One pass of the relay: announces what is queued and takes it out of the
-- queue, in one transaction that writes nothing to disk (the queue is
-- unlogged), so that it holds NOTIFY's lock only for a moment.
CREATE FUNCTION dbo.relay_announcements_once() RETURNS integer
    LANGUAGE sql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
    WITH taken AS (DELETE FROM dbo.LIVE_QUEUE RETURNING LQ_CHANNEL, LQ_ID)
    SELECT count(pg_notify(t.LQ_CHANNEL, t.LQ_ID::text))::integer
    FROM (SELECT DISTINCT LQ_CHANNEL, LQ_ID FROM taken) AS t
$$;

-- The relay's run: a pass every tenth of a second for p_seconds seconds,
-- each pass a transaction of its own, holding 'veks-announce-relay' so that
-- the announcing transactions know it runs. pg_cron starts it every minute
-- (install_watchdog in tools/setup/schema.sh). A second run waits for the
-- first to end.
CREATE PROCEDURE dbo.relay_announcements(p_seconds integer DEFAULT 59)
    LANGUAGE plpgsql
AS $$
DECLARE
    v_until timestamptz := clock_timestamp() + make_interval(secs => p_seconds);
BEGIN
    PERFORM pg_catalog.pg_advisory_lock(hashtext('veks-announce-relay'), 0);
    COMMIT;
    LOOP
        PERFORM dbo.relay_announcements_once();
        COMMIT;
        EXIT WHEN clock_timestamp() >= v_until;
        PERFORM pg_catalog.pg_sleep(0.1);
    END LOOP;
    -- What was queued while the lock was let go is the next run's.
    PERFORM pg_catalog.pg_advisory_unlock(hashtext('veks-announce-relay'), 0);
    PERFORM dbo.relay_announcements_once();
    COMMIT;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.relay_announcements_once() FROM PUBLIC;
REVOKE EXECUTE ON PROCEDURE dbo.relay_announcements(integer) FROM PUBLIC;

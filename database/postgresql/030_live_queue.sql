-- Announcements that need not hold up a commit.
--
-- NOTIFY takes one lock of the whole server at commit and keeps it until the
-- commit is on disk (and on the synchronous standby), so transactions that
-- announce commit one after another, each waiting for its own flush: under
-- many dispatchers and the rack at once saves queued on that lock. Now one
-- transaction at a time announces at once (dbo.announce, functions/
-- 023_live_rack.sql); the others leave their identifiers in this queue,
-- which the relay (dbo.relay_announcements, run by pg_cron) announces a
-- tenth of a second later in transactions that write nothing to disk. Where
-- no relay runs, every transaction announces at once, as before.
--
-- Unlogged: a crash or a failover empties it, and also breaks every
-- listener's connection, after which each window reads all its rows anew.
CREATE UNLOGGED TABLE dbo.LIVE_QUEUE (
    LQ_CHANNEL text   NOT NULL,
    LQ_ID      bigint NOT NULL
);

-- The triggers announce through dbo.announce, as their owner, so that
-- whoever changes the tables needs no right on the queue.
CREATE OR REPLACE FUNCTION dbo.announce_operation() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        PERFORM dbo.announce('veks_operations', OLD.OP_ID);
    ELSE
        PERFORM dbo.announce('veks_operations', NEW.OP_ID);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION dbo.announce_journal_event() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    PERFORM dbo.announce('veks_journal', NEW.JE_ID);
    RETURN NULL;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.announce_operation(), dbo.announce_journal_event() FROM PUBLIC;

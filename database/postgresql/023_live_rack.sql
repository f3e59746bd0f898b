-- A live rack: lists that follow the changes as they happen, and the shift
-- summary.

-- Every change of an operation and every new
-- journal event is announced to the listening workstations. The payload is
-- the row's identifier alone: a listener re-reads the row through the views,
-- with its own rights, so an announcement tells nothing a view would not.
-- Notifications of one transaction with the same payload arrive once.

CREATE FUNCTION dbo.announce_operation() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        PERFORM pg_notify('veks_operations', OLD.OP_ID::text);
    ELSE
        PERFORM pg_notify('veks_operations', NEW.OP_ID::text);
    END IF;
    RETURN NULL;
END
$$;

CREATE FUNCTION dbo.announce_journal_event() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    PERFORM pg_notify('veks_journal', NEW.JE_ID::text);
    RETURN NULL;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.announce_operation(), dbo.announce_journal_event() FROM PUBLIC;

CREATE TRIGGER opers_announce AFTER INSERT OR UPDATE OR DELETE ON dbo.OPERS
    FOR EACH ROW EXECUTE FUNCTION dbo.announce_operation();
CREATE TRIGGER journal_events_announce AFTER INSERT ON dbo.JOURNAL_EVENTS
    FOR EACH ROW EXECUTE FUNCTION dbo.announce_journal_event();

-- Settings of one workstation (its database login) that override the
-- site's row of the same name in dbo.SETTINGS.
CREATE TABLE dbo.WORKSTATION_SETTINGS (
    WS_LOGIN name        NOT NULL,
    S_NAME   varchar(50) NOT NULL,
    S_VALUE  numeric,
    S_TEXT   varchar(200),
    CONSTRAINT workstation_settings_pkey PRIMARY KEY (WS_LOGIN, S_NAME),
    CONSTRAINT workstation_settings_value_or_text CHECK (S_VALUE IS NOT NULL OR S_TEXT IS NOT NULL)
);

INSERT INTO dbo.SETTINGS (S_NAME, S_VALUE) VALUES
    ('LIVE_LISTS', 1);  -- 1: the operations list and the journal follow the changes as they happen

-- The starts of the shifts, "HH:MM" separated by blanks: the shift summary
-- proposes the shift under way.
INSERT INTO dbo.SETTINGS (S_NAME, S_TEXT) VALUES ('SHIFT_STARTS', '08:00 20:00');

-- The summary prints the period stored for it as the registry does (type 4).
ALTER TABLE dbo.REPORT_PARAM DROP CONSTRAINT report_param_type_check;
ALTER TABLE dbo.REPORT_PARAM ADD CONSTRAINT report_param_type_check CHECK (
    (TYPE_REP IN (1, 2) AND OP_ID IS NOT NULL)
    OR (TYPE_REP IN (3, 4) AND START_TIME IS NOT NULL AND END_TIME IS NOT NULL));

-- Every setting is checked when it is written (dbo.setting_refusal in
-- functions/027_setting_checks.sql), and the limits of the logins and of
-- the login throttle get settings of their own.

INSERT INTO dbo.SETTINGS (S_NAME, S_VALUE) VALUES
    ('WORKSTATION_CONNECTIONS', 32),       -- connections of one workstation login at once
    ('LOGIN_CHECKS_PER_WORKSTATION', 10);  -- wrong passwords a workstation may try in a minute

-- After each statement that writes settings, all of them as they then are:
-- a range whose two ends are changed in one statement is checked as a whole.
-- The check itself is made anew by every schema step after the numbered
-- files; while they run there is none, and what they write is not checked.
CREATE FUNCTION dbo.settings_written() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_refusal text;
BEGIN
    IF to_regprocedure('dbo.settings_refusal()') IS NOT NULL THEN
        EXECUTE 'SELECT dbo.settings_refusal()' INTO v_refusal;
        IF v_refusal IS NOT NULL THEN
            RAISE EXCEPTION USING ERRCODE = 'check_violation', MESSAGE = v_refusal;
        END IF;
    END IF;
    RETURN NULL;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.settings_written() FROM PUBLIC;

CREATE TRIGGER settings_check AFTER INSERT OR UPDATE ON dbo.SETTINGS
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.settings_written();
CREATE TRIGGER workstation_settings_check AFTER INSERT OR UPDATE ON dbo.WORKSTATION_SETTINGS
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.settings_written();

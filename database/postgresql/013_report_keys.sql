-- Report parameters kept per session of the program as well as per
-- workstation: programs that share a database login and an address (a
-- terminal server) each print their own document (see
-- functions/008_report_params.sql).

-- SHA-256 of the report key of the session that stored the parameters; NULL
-- when they were stored over a connection that presented no session.
ALTER TABLE dbo.REPORT_PARAM ADD COLUMN RP_KEY_HASH bytea;

-- Orders the parameter sets of a workstation: the highest was stored last.
CREATE SEQUENCE dbo.report_param_stored_seq AS bigint;
ALTER TABLE dbo.REPORT_PARAM
    ADD COLUMN RP_STORED bigint NOT NULL DEFAULT nextval('dbo.report_param_stored_seq');
ALTER SEQUENCE dbo.report_param_stored_seq OWNED BY dbo.REPORT_PARAM.RP_STORED;

ALTER TABLE dbo.REPORT_PARAM DROP CONSTRAINT report_param_workstation_key;
ALTER TABLE dbo.REPORT_PARAM ADD CONSTRAINT report_param_session_key
    UNIQUE NULLS NOT DISTINCT (RP_USER, RP_CLIENT, RP_KEY_HASH);
CREATE INDEX report_param_key_idx ON dbo.REPORT_PARAM (RP_KEY_HASH);

-- The schema version the database was brought to (schema-version beside
-- this file), recorded by every schema step through
-- dbo.record_schema_version (functions/036_schema_version.sql). One row.
CREATE TABLE dbo.SCHEMA_VERSION (
    SV_ONE        boolean     NOT NULL DEFAULT true CHECK (SV_ONE),
    SV_VERSION    integer     NOT NULL CHECK (SV_VERSION > 0),
    -- the oldest schema version whose programs work with this one
    SV_SERVES     integer     NOT NULL CHECK (SV_SERVES BETWEEN 1 AND SV_VERSION),
    -- when a schema step last changed the version
    SV_BROUGHT_AT timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT schema_version_pkey PRIMARY KEY (SV_ONE)
);

-- The schema version of the program that logged in (NULL: a program older
-- than the versions), and the version whose schema step ended the session
-- because it no longer serves that program. Such a session stays, unusable,
-- so that each connection of its program is told why.
ALTER TABLE dbo.USER_SESSIONS ADD COLUMN US_SCHEMA integer, ADD COLUMN US_UPGRADE_ENDED integer;

-- For the sessions of logins that named no schema version: the key with
-- which the programs older than the versions made their proofs (SHA-256 of
-- the secret). Such a proof opens nothing; the key only tells such a
-- program, whose connection is then marked, that it is too old. No proof the
-- database takes can be made from it.
ALTER TABLE dbo.USER_SESSIONS ADD COLUMN US_OLD_KEY bytea;
ALTER TABLE dbo.CONNECTION_SESSIONS ADD COLUMN CS_OLD_PROGRAM boolean NOT NULL DEFAULT false;

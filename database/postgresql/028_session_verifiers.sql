-- Sessions and report keys are kept as verifiers from which no proof can be
-- made (dbo.secret_verifier in functions/001_users.sql). What was kept
-- before, a plain SHA-256 that did let anyone make a proof, is removed:
-- users log in again, and the users themselves stay as they are.

DELETE FROM dbo.CONNECTION_SESSIONS;
DELETE FROM dbo.USER_SESSIONS;
DELETE FROM dbo.REPORT_PARAM WHERE RP_KEY_HASH IS NOT NULL;

-- Who is logged in at which workstation (see functions/001_users.sql).
--
-- After this file is applied, users who were logged in before must log in
-- once more before their next change.

CREATE TABLE dbo.WORKSTATION_SESSIONS (
    -- name, as session_user is: a varchar compared with it takes the collation
    -- "C" of name and misses the index
    WS_DB_USER    name        NOT NULL,
    WS_CLIENT     varchar(60) NOT NULL,
    WS_U_ID       integer     NOT NULL REFERENCES dbo.USERS (U_ID) ON DELETE CASCADE,
    WS_LOGIN_TIME timestamp   NOT NULL DEFAULT localtimestamp,
    CONSTRAINT workstation_sessions_pkey PRIMARY KEY (WS_DB_USER, WS_CLIENT)
);

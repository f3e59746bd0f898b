-- The login throttle counts password checks per login and workstation (see
-- dbo.Proc_USER_REGISTRATION in functions/001_users.sql): the record of
-- refusals keeps one row per login, workstation and minute, with how many
-- refusals and how many password checks it counts, and a login remembers the
-- workstations where it was accepted.

ALTER TABLE dbo.LOGIN_REFUSALS
    ADD COLUMN LR_MINUTE timestamp,
    ADD COLUMN LR_KEY    varchar(100),           -- the login as compared: lower case, no blanks around
    ADD COLUMN LR_COUNT  integer NOT NULL DEFAULT 1,
    ADD COLUMN LR_CHECKS integer NOT NULL DEFAULT 0;  -- of them, those that checked a password
UPDATE dbo.LOGIN_REFUSALS
SET LR_MINUTE = date_trunc('minute', LR_TIME),
    LR_KEY = lower(btrim(LR_LOGIN)),
    LR_CHECKS = CASE WHEN LR_MSG LIKE 'Слишком много%' THEN 0 ELSE 1 END;
-- the rows of one login, workstation and minute folded into the last of them
WITH folded AS (
    SELECT max(r.LR_ID) AS keep, count(*) AS refusals, sum(r.LR_CHECKS) AS checks
    FROM dbo.LOGIN_REFUSALS r
    GROUP BY r.LR_KEY, r.LR_DB_USER, r.LR_CLIENT, r.LR_MINUTE)
UPDATE dbo.LOGIN_REFUSALS r SET LR_COUNT = f.refusals, LR_CHECKS = f.checks
FROM folded f WHERE r.LR_ID = f.keep;
DELETE FROM dbo.LOGIN_REFUSALS r
WHERE r.LR_ID NOT IN (SELECT max(x.LR_ID) FROM dbo.LOGIN_REFUSALS x
                      GROUP BY x.LR_KEY, x.LR_DB_USER, x.LR_CLIENT, x.LR_MINUTE);
ALTER TABLE dbo.LOGIN_REFUSALS ALTER COLUMN LR_MINUTE SET NOT NULL, ALTER COLUMN LR_KEY SET NOT NULL;
CREATE UNIQUE INDEX login_refusals_minute_key ON dbo.LOGIN_REFUSALS (LR_KEY, LR_DB_USER, LR_CLIENT, LR_MINUTE);
CREATE INDEX login_refusals_login_idx ON dbo.LOGIN_REFUSALS (LR_KEY, LR_MINUTE);

DROP TABLE dbo.LOGIN_LOCKS;

-- Where each login was last accepted: there the hourly bound of all
-- workstations together does not apply.
CREATE TABLE dbo.LOGIN_PLACES (
    LP_KEY      varchar(100) NOT NULL,
    LP_DB_USER  name         NOT NULL,
    LP_CLIENT   varchar(60)  NOT NULL,
    LP_ACCEPTED timestamp    NOT NULL,
    CONSTRAINT login_places_pkey PRIMARY KEY (LP_KEY, LP_DB_USER, LP_CLIENT)
);

INSERT INTO dbo.SETTINGS (S_NAME, S_VALUE) VALUES
    ('LOGIN_CHECKS_PER_HOUR', 60),     -- password checks of one login, all workstations together
    ('LOGIN_REFUSALS_KEEP_DAYS', 90);  -- the retention job removes older refusals

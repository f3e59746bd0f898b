-- The record of refused logins keeps no text of a login that no user has
-- (it may be a password typed into the wrong box): such a login is named by
-- a hash keyed with the database's own random key, which counts its repeats
-- (dbo.unknown_login_key in functions/001_users.sql). The throttle also
-- counts the checks of each workstation as a whole.

CREATE TABLE dbo.LOGIN_KEY (
    LK_ONE boolean PRIMARY KEY DEFAULT true CHECK (LK_ONE),
    LK_KEY bytea   NOT NULL
);
INSERT INTO dbo.LOGIN_KEY (LK_KEY) VALUES (public.gen_random_bytes(32));

-- The refusals recorded so far of logins that no user has.
UPDATE dbo.LOGIN_REFUSALS r
SET LR_LOGIN = '',
    LR_KEY = 'h:' || encode(public.hmac(convert_to(r.LR_KEY, 'UTF8'),
                                        (SELECT k.LK_KEY FROM dbo.LOGIN_KEY k), 'sha256'), 'hex')
WHERE NOT EXISTS (SELECT 1 FROM dbo.USERS u WHERE lower(btrim(u.U_LOGIN)) = r.LR_KEY);

CREATE INDEX login_refusals_station_idx ON dbo.LOGIN_REFUSALS (LR_DB_USER, LR_CLIENT, LR_MINUTE);

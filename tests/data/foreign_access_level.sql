-- A site database whose users may hold a level this program has no name for.
ALTER TABLE dbo.ACCESS_TYPES DROP CONSTRAINT access_types_at_id_check;
INSERT INTO dbo.ACCESS_TYPES (AT_ID, AT_NAME) VALUES (7, 'Особый');
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_PSW_HASH)
    VALUES ('seven', 'Седьмов', 'Ян', 7, public.crypt('seven-pw', public.gen_salt('bf', 4)));

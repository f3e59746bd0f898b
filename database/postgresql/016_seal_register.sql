-- The seal register: every seal number of every operation, current or
-- archived, found by its normalised number (functions/016_seal_register.sql).

-- A seal number as it is compared: without the blanks around it, letters in
-- lower case. Typed numbers are stored as typed (trimmed) and compared
-- through this function only, here and in the procedures and the register.
CREATE FUNCTION dbo.seal_key(p_seal varchar) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN lower(btrim(p_seal));

GRANT EXECUTE ON FUNCTION dbo.seal_key(varchar) TO veks_user;

-- The confirmed reuse of a seal number: the facts the dispatcher was shown
-- and answered "Да" to; empty when no reuse is in force. The change history
-- records each confirmation with the user who gave it.
ALTER TABLE dbo.OPERS ADD COLUMN OP_SEAL_REUSE varchar(400) NOT NULL DEFAULT '';
ALTER TABLE dbo.OPERS_ARCHIV ADD COLUMN OP_SEAL_REUSE varchar(400) NOT NULL DEFAULT '';

-- The lookup of a number of one seal type, and the search of a number over
-- all types, in both tables and for both seals of an operation.
CREATE INDEX opers_seal_idx ON dbo.OPERS (dbo.seal_key(OP_SEAL_NOMER), OP_SEALTYPE_ID);
CREATE INDEX opers_seal2_idx ON dbo.OPERS (dbo.seal_key(OP_SEAL_NOMER2), OP_SEALTYPE_ID)
    WHERE OP_SEAL_NOMER2 <> '';
CREATE INDEX opers_archiv_seal_idx ON dbo.OPERS_ARCHIV (dbo.seal_key(OP_SEAL_NOMER), OP_SEALTYPE_ID);
CREATE INDEX opers_archiv_seal2_idx ON dbo.OPERS_ARCHIV (dbo.seal_key(OP_SEAL_NOMER2), OP_SEALTYPE_ID)
    WHERE OP_SEAL_NOMER2 <> '';

-- The register's period: the end of loading, or the creation of an
-- operation not loaded yet.
CREATE INDEX opers_seal_date_idx ON dbo.OPERS (dbo.dt19(coalesce(OP_END_TIME, OP_DISPO_DATE)));
CREATE INDEX opers_archiv_seal_date_idx ON dbo.OPERS_ARCHIV (dbo.dt19(coalesce(OP_END_TIME, OP_DISPO_DATE)));

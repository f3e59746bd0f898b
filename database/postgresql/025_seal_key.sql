-- One seal number however the dispatcher types it. The key a number is
-- compared by (016_seal_register.sql) now also takes the number in its
-- compatibility form (NFKC: full-width digits and letters become plain ones,
-- every kind of blank a plain space, a no-break hyphen a hyphen), drops the
-- blanks and hyphens typed inside it, and writes each Latin letter that looks
-- like a Cyrillic one (A B C E H K M O P T X Y, in either case) as that
-- Cyrillic letter: "аб 37305", "  АБ37305 " and "АБ-37305" are one number, and
-- so are "ВК12345" and "BK12345" typed in Latin. A number is still stored and
-- shown as typed.
CREATE OR REPLACE FUNCTION dbo.seal_key(p_seal varchar) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN translate(lower(normalize(p_seal, NFKC)),
                     -- the look-alikes, then what is dropped: blanks (space,
                     -- tab, line ends, no-break spaces), hyphens, dashes and
                     -- the minus sign
                     E'abcehkmoptxy \t\n\r\u000B\u000C\u00A0\u2007\u202F-\u00AD\u2010\u2011\u2012\u2013\u2014\u2015\u2212',
                     'авсенкмортху');

-- The stored seals' keys, as the indexes hold them, by the new rule.
REINDEX INDEX dbo.opers_seal_idx;
REINDEX INDEX dbo.opers_seal2_idx;
REINDEX INDEX dbo.opers_archiv_seal_idx;
REINDEX INDEX dbo.opers_archiv_seal2_idx;

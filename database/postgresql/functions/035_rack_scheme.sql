-- What the scheme of the rack shows: the active operations that are at a
-- loading post or wait for one, with the 23 columns of the operation lists
-- followed by the set figures and what the rack reported so far. A closed
-- operation, or one made inactive, leaves the scheme.
CREATE VIEW dbo.V_RACK_SCHEME AS
    SELECT v.*, o.OP_TEMPER_SET, o.OP_DENSITY_SET, o.OP_START_TIME, o.OP_LEVEL_POS, o.OP_ERROR
    FROM dbo.V_OPER_Active v
    JOIN dbo.OPERS o ON o.OP_ID = v.OP_ID
    WHERE v.OP_LSTATE IN (1, 2, 4, 5, 6);

GRANT SELECT ON dbo.V_RACK_SCHEME TO veks_user;

-- The first screen of a list over a period in the order of operation
-- numbers reads the numbers of the period from these indexes alone (each
-- holds the column that the period condition compares and the number), so
-- that it sorts numbers instead of the period's joined rows. They serve
-- every other query of these periods as the plain ones did.
DROP INDEX dbo.opers_dispo_dt19_idx;
DROP INDEX dbo.opers_end_dt19_idx;
DROP INDEX dbo.opers_archiv_end_dt19_idx;
CREATE INDEX opers_dispo_dt19_keys_idx ON dbo.OPERS (dbo.dt19(OP_DISPO_DATE))
    INCLUDE (OP_DISPO_DATE, OP_LSTATE, OP_NOMER);
CREATE INDEX opers_end_dt19_keys_idx ON dbo.OPERS (dbo.dt19(OP_END_TIME)) INCLUDE (OP_END_TIME, OP_NOMER);
CREATE INDEX opers_archiv_end_dt19_keys_idx ON dbo.OPERS_ARCHIV (dbo.dt19(OP_END_TIME))
    INCLUDE (OP_END_TIME, OP_NOMER);

-- The tank-car search by the beginning of the number (a LIKE pattern with a
-- fixed beginning), whatever the database's collation.
CREATE INDEX wagons_nomer_prefix_idx ON dbo.WAGONS (W_NOMER varchar_pattern_ops);

-- The operations list over a period, ordered by number: the number first,
-- then the text that the period condition compares. Read in this order, the
-- period's operations come in the list's order, the condition checked in the
-- index, so a query for the first screen starts at once instead of sorting
-- the period first.
CREATE INDEX opers_nomer_dispo_dt19_idx ON dbo.OPERS (OP_NOMER, dbo.dt19(OP_DISPO_DATE));

-- The tank-car search by the beginning of the number (a LIKE pattern with a
-- fixed beginning), whatever the database's collation.
CREATE INDEX wagons_nomer_prefix_idx ON dbo.WAGONS (W_NOMER varchar_pattern_ops);

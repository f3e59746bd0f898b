-- The tank-car search by the beginning of the number (a LIKE pattern with a
-- fixed beginning), whatever the database's collation.
CREATE INDEX wagons_nomer_prefix_idx ON dbo.WAGONS (W_NOMER varchar_pattern_ops);

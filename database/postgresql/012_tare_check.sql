-- A tare above the greatest gross weight is refused, as a net weight above it
-- is. NOT VALID: rows stored before keep loading; a change to one of them
-- must correct it.
ALTER TABLE dbo.WAGONTYPE ADD CONSTRAINT wagontype_tare_check CHECK (WT_EMPTY <= WT_MAXW) NOT VALID;
ALTER TABLE dbo.WAGONS ADD CONSTRAINT wagons_tare_check CHECK (W_EMPTY_W <= W_MAX_W) NOT VALID;

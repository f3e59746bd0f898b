-- Limits of the figures that the rack measures and the dispatcher corrects,
-- and the tolerance of a shipped mass against its preset mass. A site may
-- tighten them. A setting may now hold a fraction (the tolerance in percent).
ALTER TABLE dbo.SETTINGS ALTER COLUMN S_VALUE TYPE numeric;

INSERT INTO dbo.SETTINGS (S_NAME, S_VALUE) VALUES
    ('TEMPERATURE_MIN', -60),           -- °C
    ('TEMPERATURE_MAX', 200),           -- °C
    ('DENSITY_MIN', 500),               -- kg/m3
    ('DENSITY_MAX', 1200),              -- kg/m3
    ('MASS_MAX_GROSS_FACTOR', 2),       -- no mass above this times the car's greatest gross weight
    ('SHIPPED_TOLERANCE_PERCENT', 0.5); -- of the preset mass

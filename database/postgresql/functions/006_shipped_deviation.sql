-- How far a shipped net mass lies from its preset mass, and whether it lies
-- outside the tolerance (SHIPPED_TOLERANCE_PERCENT of the preset mass): an
-- overfill or an under-load that the dispatcher must look at. The windows
-- judge it with the same rule (core::shippedDeviation).

-- The tolerance, percent of the preset mass; what the program reads. The
-- view reads the setting with its owner's rights, which a function that it
-- called would not.
CREATE VIEW dbo.V_SHIPPED_TOLERANCE AS
    SELECT coalesce((SELECT s.S_VALUE FROM dbo.SETTINGS s WHERE s.S_NAME = 'SHIPPED_TOLERANCE_PERCENT'),
                    0.5)::double precision AS TOLERANCE_PERCENT;

GRANT SELECT ON dbo.V_SHIPPED_TOLERANCE TO veks_user;

-- Net mass (shipped with its correction, as the documents take it) minus
-- preset in kg, and in percent of the preset (2 decimal places); all NULL
-- without a shipped mass or a preset mass above 0. Each figure counts as the
-- decimal its shortest text reads, and the tolerance is decided on those
-- exactly, so that a net mass exactly at the tolerance is inside it.
CREATE FUNCTION dbo.shipped_deviation(p_preset double precision, p_shipped double precision,
                                      p_correction double precision,
                                      OUT kilograms double precision, OUT percent double precision,
                                      OUT outside boolean)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = dbo, pg_temp
BEGIN ATOMIC
    SELECT k.kilograms, dbo.round_half_even(k.kilograms / p_preset * 100, 2),
           abs(k.exact) * 100 > dbo.decimal_value(t.TOLERANCE_PERCENT) * dbo.decimal_value(p_preset)
    FROM dbo.V_SHIPPED_TOLERANCE t
    CROSS JOIN LATERAL (SELECT e.exact, e.exact::double precision AS kilograms
                        FROM (SELECT dbo.decimal_value(p_shipped) + coalesce(dbo.decimal_value(p_correction), 0)
                                     - dbo.decimal_value(p_preset) AS exact) AS e) AS k
    WHERE p_shipped IS NOT NULL AND p_preset > 0;
END;

REVOKE EXECUTE ON FUNCTION dbo.shipped_deviation(double precision, double precision, double precision) FROM PUBLIC;
-- The documents' view calls it with the workstation's rights.
GRANT EXECUTE ON FUNCTION dbo.shipped_deviation(double precision, double precision, double precision) TO veks_user;

-- The preset mass of a tank car, for what fills the database without the
-- program (the demo data, the simulator's ready operations): the same
-- arithmetic, step by step, as core::ComputePresetMass of the program, so
-- that "Рассчитать" on such an operation shows the figures it holds. A test
-- compares the two over every demo and simulated operation.

-- The value rounded to p_places decimal places, a value whose shortest
-- decimal text lies exactly halfway going to the even neighbour. The text
-- is the shortest one that reads back as the same double, as float8out
-- writes it with extra_float_digits above 0.
CREATE FUNCTION dbo.round_half_even(p_value double precision, p_places integer)
    RETURNS double precision
    LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
    SET extra_float_digits = 1
AS $$
DECLARE
    v_exact numeric;
    v_kept numeric;
    v_rest numeric;
BEGIN
    IF NOT dbo.finite(p_value) OR p_places < 0 THEN
        RETURN p_value;
    END IF;
    v_exact := abs(p_value)::text::numeric;
    v_kept := trunc(v_exact, p_places);
    v_rest := (v_exact - v_kept) * 10::numeric ^ p_places;
    IF v_rest > 0.5 OR (v_rest = 0.5 AND mod(v_kept * 10::numeric ^ p_places, 2) = 1) THEN
        v_kept := round(v_exact, p_places);
    END IF;
    RETURN sign(p_value) * v_kept::text::double precision;
END
$$;

-- Density at 15 °C (kg/m3), loading temperature (°C) and permitted loading
-- volume (m3) give the density at the loading temperature (1 decimal place)
-- and the preset mass (whole kg), by the volume correction of Table 54B for
-- generalized products; both NULL where the program refuses to calculate:
-- a density outside the table (653 or less, above 1075), a temperature
-- outside it (below -18, above 150 °C), no volume (0 or less), a figure that
-- is not finite, or a mass that no double holds.
CREATE FUNCTION dbo.preset_mass(p_density15 double precision, p_temper double precision,
                                p_load_vol double precision,
                                OUT density double precision, OUT mass double precision)
    LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_k0 double precision;
    v_k1 double precision := 0;
    v_a double precision := 0;
    v_alpha double precision;
    v_dt double precision;
    v_k double precision;
    v_density double precision;
BEGIN
    -- each group above its lower bound up to its upper one, where the
    -- published table changes group
    IF p_density15 > 653 AND p_density15 <= 770.5 THEN
        v_k0 := 346.4228; v_k1 := 0.4388;            -- gasolines
    ELSIF p_density15 > 770.5 AND p_density15 <= 787.5 THEN
        v_k0 := 2680.3206; v_a := -0.00336312;       -- transition zone
    ELSIF p_density15 > 787.5 AND p_density15 <= 838.5 THEN
        v_k0 := 594.5418;                            -- jet fuels
    ELSIF p_density15 > 838.5 AND p_density15 <= 1075 THEN
        v_k0 := 186.9696; v_k1 := 0.48618;           -- fuel oils
    ELSE
        RETURN;
    END IF;
    IF NOT coalesce(p_temper BETWEEN -18 AND 150 AND p_load_vol > 0 AND dbo.finite(p_load_vol), false) THEN
        RETURN;
    END IF;
    v_alpha := dbo.round_half_even((v_k0 + v_k1 * p_density15) / (p_density15 * p_density15) + v_a, 9);
    v_dt := p_temper - 15;
    v_k := exp(-v_alpha * v_dt * (1 + 0.8 * v_alpha * v_dt));
    v_density := dbo.round_half_even(p_density15 * v_k, 1);
    BEGIN
        mass := dbo.round_half_even(v_density * p_load_vol, 0);
    EXCEPTION
        WHEN numeric_value_out_of_range THEN  -- the product overflows
            RETURN;
    END;
    density := v_density;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.round_half_even(double precision, integer),
    dbo.preset_mass(double precision, double precision, double precision) FROM PUBLIC;

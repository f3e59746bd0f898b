-- Figures that no rack can measure are refused wherever a measured figure is
-- stored: the rack's reports of a loading and the dispatcher's corrections.
-- The limits are settings (017_figure_limits.sql); the defaults here stand
-- in for a setting that was removed.

-- A number as the messages show it: no trailing zeros, no exponent for the
-- figures of a rack.
CREATE FUNCTION dbo.figure_text(p_value double precision) RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    SET extra_float_digits = 1
    RETURN CASE WHEN abs(p_value) < 1e15 THEN trim_scale(p_value::text::numeric)::varchar
                ELSE p_value::text END;

-- The decimal a stored figure reads as: its shortest text that reads back as
-- the same double, as the program shows it. Sums and limits of figures are
-- decided on these, so that a figure exactly at a limit is at it.
CREATE FUNCTION dbo.decimal_value(p_value double precision) RETURNS numeric
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    SET extra_float_digits = 1
    RETURN p_value::text::numeric;

-- Why a figure cannot be stored, or NULL. p_caption names it as the caller's
-- user knows it, p_gross is the car's greatest gross weight (kg). Kinds:
--   mass        a mass the car holds (tare, net): not negative, not above the
--               gross weight nor MASS_MAX_GROSS_FACTOR times it
--   correction  a mass correction, of either sign, within that factor
--   volume      not negative
--   temperature within TEMPERATURE_MIN..TEMPERATURE_MAX
--   density     within DENSITY_MIN..DENSITY_MAX
--   any other   a finite number
CREATE FUNCTION dbo.figure_refusal(p_caption varchar, p_kind varchar, p_value double precision,
                                   p_gross double precision)
    RETURNS varchar
    LANGUAGE plpgsql STABLE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_min double precision;
    v_max double precision;
BEGIN
    IF p_value IS NULL THEN
        RETURN NULL;
    END IF;
    IF NOT dbo.finite(p_value) THEN
        RETURN format('Значение «%s» не является числом!', p_caption);
    END IF;
    IF p_kind IN ('mass', 'volume') AND p_value < 0 THEN
        RETURN format('Значение «%s» не может быть отрицательным!', p_caption);
    END IF;
    IF p_kind IN ('mass', 'correction') AND p_gross IS NOT NULL THEN
        v_max := dbo.setting_number('MASS_MAX_GROSS_FACTOR', 2) * p_gross;
        IF abs(p_value) > v_max THEN
            RETURN format('Значение «%s» (%s кг) больше %s кг (%s × наибольший вес брутто цистерны)!',
                          p_caption, dbo.figure_text(p_value), dbo.figure_text(v_max),
                          trim_scale(dbo.setting_number('MASS_MAX_GROSS_FACTOR', 2)));
        END IF;
        IF p_kind = 'mass' AND p_value > p_gross THEN
            RETURN format('Значение «%s» (%s кг) больше наибольшего веса брутто цистерны %s кг!',
                          p_caption, dbo.figure_text(p_value), dbo.figure_text(p_gross));
        END IF;
    END IF;
    IF p_kind IN ('temperature', 'density') THEN
        v_min := CASE p_kind WHEN 'temperature' THEN dbo.setting_number('TEMPERATURE_MIN', -60)
                             ELSE dbo.setting_number('DENSITY_MIN', 500) END;
        v_max := CASE p_kind WHEN 'temperature' THEN dbo.setting_number('TEMPERATURE_MAX', 200)
                             ELSE dbo.setting_number('DENSITY_MAX', 1200) END;
        IF p_value < v_min OR p_value > v_max THEN
            RETURN format('Значение «%s» (%s) вне допустимого диапазона от %s до %s %s!', p_caption,
                          dbo.figure_text(p_value), dbo.figure_text(v_min), dbo.figure_text(v_max),
                          CASE p_kind WHEN 'temperature' THEN 'гр.С' ELSE 'кг/м3' END);
        END IF;
    END IF;
    RETURN NULL;
END
$$;

-- Why the net mass (shipped with its correction, as the documents print it)
-- cannot be stored with the car's tare (p_tare, the weighed one or the car's
-- own) and greatest gross weight, or NULL: it is negative, or tare and net
-- together weigh more than the car may. NULL without a shipped mass.
CREATE FUNCTION dbo.net_mass_refusal(p_tare double precision, p_shipped double precision,
                                     p_correction double precision, p_gross double precision)
    RETURNS varchar
    LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v_net numeric := dbo.decimal_value(p_shipped) + coalesce(dbo.decimal_value(p_correction), 0);
    v_figures varchar := format('(отгружено %s кг, корректировка %s кг)', dbo.figure_text(p_shipped),
                                dbo.figure_text(coalesce(p_correction, 0)));
BEGIN
    IF v_net < 0 THEN
        RETURN format('Масса нетто %s кг %s не может быть отрицательной!', trim_scale(v_net), v_figures);
    END IF;
    IF dbo.decimal_value(p_tare) + v_net > dbo.decimal_value(p_gross) THEN
        RETURN format('Тара %s кг и масса нетто %s кг %s вместе больше наибольшего веса брутто цистерны %s кг!',
                      dbo.figure_text(p_tare), trim_scale(v_net), v_figures, dbo.figure_text(p_gross));
    END IF;
    RETURN NULL;
END
$$;

-- The figures of an operation as the dispatcher stores them (the create
-- dialog sends only the first three): the first refusal, or NULL. A tare or
-- corrected density of 0 means none; the captions are the dialogs'.
CREATE FUNCTION dbo.operation_figures_refusal(p_wagon_id integer, p_temper_set double precision,
                                              p_density_set double precision,
                                              p_empty_real double precision,
                                              p_massa_ship double precision,
                                              p_volum_ship double precision,
                                              p_temper_load double precision,
                                              p_density_load double precision,
                                              p_massa_delta double precision,
                                              p_volum_delta double precision)
    RETURNS varchar
    LANGUAGE sql STABLE
    SET search_path = dbo, pg_temp
BEGIN ATOMIC
    SELECT coalesce(
        dbo.figure_refusal('Температура при наливе [гр.С]', 'temperature', p_temper_set, g.gross),
        dbo.figure_refusal('Поправочная плотность [кг/м3]', 'density', nullif(p_density_set, 0), g.gross),
        dbo.figure_refusal('Тара [кг]', 'mass', p_empty_real, g.gross),
        dbo.figure_refusal('Отгружено [кг]', 'mass', p_massa_ship, g.gross),
        dbo.figure_refusal('Отгружено [м3]', 'volume', p_volum_ship, g.gross),
        dbo.figure_refusal('Усредненная температура [гр.С]', 'temperature', p_temper_load, g.gross),
        dbo.figure_refusal('Усредненная плотность [кг/куб.м]', 'density', p_density_load, g.gross),
        dbo.figure_refusal('Корректировка массы [кг]', 'correction', p_massa_delta, g.gross),
        dbo.figure_refusal('Корректировка объема [м3]', 'other', p_volum_delta, g.gross),
        dbo.net_mass_refusal(coalesce(nullif(p_empty_real, 0), g.tare), p_massa_ship, p_massa_delta, g.gross))
    FROM (SELECT max(w.W_MAX_W) AS gross, max(w.W_EMPTY_W) AS tare
          FROM dbo.WAGONS w WHERE w.W_ID = p_wagon_id) AS g;
END;

REVOKE EXECUTE ON FUNCTION dbo.figure_text(double precision), dbo.decimal_value(double precision),
    dbo.net_mass_refusal(double precision, double precision, double precision, double precision),
    dbo.figure_refusal(varchar, varchar, double precision, double precision),
    dbo.operation_figures_refusal(integer, double precision, double precision, double precision,
        double precision, double precision, double precision, double precision, double precision,
        double precision)
FROM PUBLIC;

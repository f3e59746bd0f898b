-- What each setting of dbo.SETTINGS and dbo.WORKSTATION_SETTINGS accepts;
-- the trigger of 027_setting_checks.sql refuses a statement that leaves one
-- outside, with the message of dbo.settings_refusal. Settings that no file
-- here names are not checked.

-- Why the value or text of one setting cannot stand, or NULL.
CREATE FUNCTION dbo.setting_refusal(p_name varchar, p_value numeric, p_text varchar) RETURNS varchar
    LANGUAGE plpgsql STABLE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_shown text := coalesce(p_value::text, p_text, 'пусто');
    v_low numeric;
    v_high numeric;
    v_whole boolean := true;
    v_form text;
BEGIN
    CASE upper(p_name)
        WHEN 'ARCHIVE_AFTER_DAYS' THEN v_low := 1; v_high := 3650;
        WHEN 'HISTORY_KEEP_DAYS', 'LOGIN_REFUSALS_KEEP_DAYS' THEN v_low := 1; v_high := 36500;
        WHEN 'LOGIN_CHECKS_PER_HOUR' THEN v_low := 1; v_high := 10000;
        WHEN 'LOGIN_CHECKS_PER_WORKSTATION' THEN v_low := 5; v_high := 1000;
        -- cost 15 already takes a couple of seconds for each login
        WHEN 'PASSWORD_HASH_COST' THEN v_low := 4; v_high := 15;
        WHEN 'SESSION_IDLE_MINUTES' THEN v_low := 1; v_high := 525600;
        WHEN 'WORKSTATION_CONNECTIONS' THEN
            v_low := 5;
            v_high := current_setting('max_connections')::integer - current_setting('superuser_reserved_connections')::integer;
        WHEN 'LIVE_LISTS' THEN v_low := 0; v_high := 1;
        WHEN 'TEMPERATURE_MIN', 'TEMPERATURE_MAX' THEN v_low := -273; v_high := 1000; v_whole := false;
        WHEN 'DENSITY_MIN', 'DENSITY_MAX' THEN v_low := 1; v_high := 5000; v_whole := false;
        WHEN 'MASS_MAX_GROSS_FACTOR' THEN v_low := 1; v_high := 10; v_whole := false;
        WHEN 'SHIPPED_TOLERANCE_PERCENT' THEN
            IF p_value IS NULL OR p_value = 'NaN' OR p_value <= 0 OR p_value > 100 THEN
                RETURN format('Настройка %s (%s): допускается число больше 0 и не больше 100 (процентов)!',
                              p_name, v_shown);
            END IF;
            RETURN NULL;
        WHEN 'SHIFT_STARTS' THEN
            v_form := '^ *([01][0-9]|2[0-3]):[0-5][0-9]( +([01][0-9]|2[0-3]):[0-5][0-9])* *$';
            IF coalesce(p_text, '') !~ v_form THEN
                RETURN format('Настройка %s («%s»): допускаются начала смен ЧЧ:ММ от 00:00 до 23:59 через пробел, например «08:00 20:00»!',
                              p_name, coalesce(p_text, ''));
            END IF;
            RETURN NULL;
        WHEN 'SHIPPER_NAME' THEN
            IF btrim(coalesce(p_text, '')) = '' THEN
                RETURN format('Настройка %s: допускается непустой текст!', p_name);
            END IF;
            RETURN NULL;
        ELSE
            RETURN NULL;
    END CASE;
    IF p_value IS NULL OR p_value = 'NaN' OR p_value < v_low OR p_value > v_high
       OR (v_whole AND p_value <> trunc(p_value)) THEN
        RETURN format('Настройка %s (%s): допускается %s от %s до %s!', p_name, v_shown,
                      CASE WHEN v_whole THEN 'целое число' ELSE 'число' END, v_low, v_high);
    END IF;
    RETURN NULL;
END
$$;

-- The first refusal among all the settings as they are, the ranges whose
-- two ends are settings included, or NULL.
CREATE FUNCTION dbo.settings_refusal() RETURNS varchar
    LANGUAGE sql STABLE
    SET search_path = dbo, pg_temp
    RETURN coalesce(
        (SELECT dbo.setting_refusal(s.S_NAME, s.S_VALUE, s.S_TEXT) FROM dbo.SETTINGS s
         WHERE dbo.setting_refusal(s.S_NAME, s.S_VALUE, s.S_TEXT) IS NOT NULL ORDER BY s.S_NAME LIMIT 1),
        (SELECT format('Настройка рабочего места %s: %s', w.WS_LOGIN,
                       dbo.setting_refusal(w.S_NAME, w.S_VALUE, w.S_TEXT))
         FROM dbo.WORKSTATION_SETTINGS w
         WHERE dbo.setting_refusal(w.S_NAME, w.S_VALUE, w.S_TEXT) IS NOT NULL ORDER BY w.WS_LOGIN, w.S_NAME LIMIT 1),
        (SELECT format('Настройки %s (%s) и %s (%s): нижняя граница должна быть меньше верхней!',
                       r.low_name, trim_scale(dbo.setting_number(r.low_name, NULL)),
                       r.high_name, trim_scale(dbo.setting_number(r.high_name, NULL)))
         FROM (VALUES ('TEMPERATURE_MIN', 'TEMPERATURE_MAX'), ('DENSITY_MIN', 'DENSITY_MAX')) AS r (low_name, high_name)
         WHERE dbo.setting_number(r.low_name, NULL) >= dbo.setting_number(r.high_name, NULL)
         ORDER BY r.low_name LIMIT 1));

REVOKE EXECUTE ON FUNCTION dbo.setting_refusal(varchar, numeric, varchar), dbo.settings_refusal() FROM PUBLIC;

-- The rack's control system: the functions it calls during a shipment and the
-- journal of those calls. Each call writes one journal event, refused calls
-- included (a refused call is itself worth finding in the journal), and moves
-- the operation through its load states:
--
--   1 ready --select--> 6 selected --start--> 2 shipping --end--> 3 closed
--                                              |   ^              or 5 overfill
--                                        error v   | start (resume)
--                                           4 suspended --end--> 3 / 5
--
-- Operations are named by their number OP_NOMER, which the rack's operator
-- sees. Answers are status rows as in 002_helpers.sql, RES_ID the OP_ID.

CREATE VIEW dbo.V_Journal_Events AS
    SELECT to_char(j.EVENT_TIME, 'DD.MM.YYYY HH24:MI:SS')::varchar AS Event_T,
           j.W_NOMER, j.OP_NOMER, j.STATUS_N AS Status_N,
           coalesce(btrim(u.U_FAMALY || ' ' || u.U_NAME), '')::varchar AS UW_Famaly,
           j.MASSA, j.VOLUME, j.TEMPER, j.DENSITY, j.EVENT_TIME AS Event_Time
    FROM dbo.JOURNAL_EVENTS j
    LEFT JOIN dbo.USERS u ON u.U_ID = j.U_ID;

GRANT SELECT ON dbo.V_Journal_Events TO veks_user;

-- Writes one event for the operation (NULL when the number is unknown).
CREATE FUNCTION dbo.journal_write(p_code integer, p_op dbo.OPERS, p_op_nomer integer,
                                  p_status varchar, p_user_id integer,
                                  p_massa double precision, p_volume_m3 double precision,
                                  p_temper double precision, p_density double precision)
    RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = dbo, pg_temp
BEGIN ATOMIC
    INSERT INTO dbo.JOURNAL_EVENTS (EVENT_CODE, OP_ID, OP_NOMER, W_NOMER, STATUS_N, U_ID,
                                    MASSA, VOLUME, TEMPER, DENSITY)
    SELECT p_code, (p_op).OP_ID, coalesce((p_op).OP_NOMER, p_op_nomer),
           coalesce((SELECT w.W_NOMER FROM dbo.WAGONS w WHERE w.W_ID = (p_op).OP_WAGON_ID), ''),
           left(p_status, 200), coalesce(p_user_id, (p_op).OP_LOAD_USER_ID), p_massa,
           p_volume_m3 * 1000, p_temper, p_density;
END;

REVOKE EXECUTE ON FUNCTION dbo.journal_write(integer, dbo.OPERS, integer, varchar, integer,
    double precision, double precision, double precision, double precision) FROM PUBLIC;

-- Journals a refused call and answers its status row.
CREATE FUNCTION dbo.rack_refusal(p_op dbo.OPERS, p_op_nomer integer, p_code integer,
                                 p_msg varchar, p_user_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE sql VOLATILE
    SET search_path = dbo, pg_temp
BEGIN ATOMIC
    SELECT dbo.journal_write(9, p_op, p_op_nomer, 'Отказ: ' || p_msg, p_user_id,
                             NULL, NULL, NULL, NULL);
    SELECT 0, p_code, p_msg;
END;

REVOKE EXECUTE ON FUNCTION dbo.rack_refusal(dbo.OPERS, integer, integer, varchar, integer)
    FROM PUBLIC;

-- The measured figures of a call for the operation's car: NULL when
-- acceptable, else the refusal. Each figure must be given.
CREATE FUNCTION dbo.rack_figures_refusal(p_op dbo.OPERS, p_massa double precision,
                                         p_volume double precision, p_temper double precision,
                                         p_density double precision)
    RETURNS varchar
    LANGUAGE sql STABLE
    SET search_path = dbo, pg_temp
BEGIN ATOMIC
    SELECT CASE
        WHEN p_massa IS NULL OR p_volume IS NULL OR p_temper IS NULL OR p_density IS NULL
            THEN 'Неверные данные налива (масса, объем, температура, плотность)!'
        ELSE coalesce(dbo.figure_refusal('Масса', 'mass', p_massa, g.gross),
                      dbo.figure_refusal('Объем', 'volume', p_volume, g.gross),
                      dbo.figure_refusal('Температура', 'temperature', p_temper, g.gross),
                      dbo.figure_refusal('Плотность', 'density', p_density, g.gross))
    END
    FROM (SELECT (SELECT w.W_MAX_W FROM dbo.WAGONS w WHERE w.W_ID = (p_op).OP_WAGON_ID) AS gross) AS g;
END;

REVOKE EXECUTE ON FUNCTION dbo.rack_figures_refusal(dbo.OPERS, double precision,
    double precision, double precision, double precision) FROM PUBLIC;

-- The operator has chosen the operation at the rack.
CREATE FUNCTION dbo.rack_select_for_loading(p_op_nomer integer, p_user_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_op dbo.OPERS;
    v_refusal varchar := dbo.acting_user_refusal(p_user_id, 2);
BEGIN
    IF v_refusal IS NOT NULL THEN
        -- a refusal locks nothing
        SELECT * INTO v_op FROM dbo.OPERS o WHERE o.OP_NOMER = p_op_nomer;
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 1, v_refusal, NULL);
        RETURN;
    END IF;
    SELECT * INTO v_op FROM dbo.OPERS o WHERE o.OP_NOMER = p_op_nomer FOR UPDATE;
    IF v_op.OP_ID IS NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 3, 'Заказ не найден!', p_user_id);
        RETURN;
    END IF;
    IF v_op.OP_IS_ACTIVE = 0 OR v_op.OP_LSTATE <> 1 THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 5,
            'Заказ не готов к наливу!', p_user_id);
        RETURN;
    END IF;
    UPDATE dbo.OPERS o SET OP_LSTATE = 6 WHERE o.OP_ID = v_op.OP_ID;
    PERFORM dbo.journal_write(1, v_op, p_op_nomer, 'Выбран для налива', p_user_id,
                              NULL, NULL, NULL, NULL);
    RETURN QUERY VALUES (v_op.OP_ID, 0, ''::varchar);
END
$$;

-- Loading starts (or resumes after a suspension); p_empty_real is the weighed
-- tare of the car, 0 when the rack has not weighed it.
CREATE FUNCTION dbo.rack_start_loading(p_op_nomer integer, p_user_id integer,
                                       p_empty_real double precision)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_op dbo.OPERS;
    v_refusal varchar := dbo.acting_user_refusal(p_user_id, 2);
BEGIN
    IF v_refusal IS NOT NULL THEN
        -- a refusal locks nothing
        SELECT * INTO v_op FROM dbo.OPERS o WHERE o.OP_NOMER = p_op_nomer;
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 1, v_refusal, NULL);
        RETURN;
    END IF;
    SELECT * INTO v_op FROM dbo.OPERS o WHERE o.OP_NOMER = p_op_nomer FOR UPDATE;
    IF v_op.OP_ID IS NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 3, 'Заказ не найден!', p_user_id);
        RETURN;
    END IF;
    IF v_op.OP_IS_ACTIVE = 0 OR v_op.OP_LSTATE NOT IN (1, 4, 6) THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 5,
            'Налив по заказу начать нельзя в его состоянии!', p_user_id);
        RETURN;
    END IF;
    v_refusal := dbo.figure_refusal('Тара', 'mass', p_empty_real,
        (SELECT w.W_MAX_W FROM dbo.WAGONS w WHERE w.W_ID = v_op.OP_WAGON_ID));
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 2, v_refusal, p_user_id);
        RETURN;
    END IF;
    UPDATE dbo.OPERS o
    SET OP_LSTATE = 2,
        OP_START_TIME = coalesce(o.OP_START_TIME, date_trunc('second', localtimestamp)),
        OP_LOAD_USER_ID = p_user_id,
        OP_EMPTY_REAL = coalesce(nullif(p_empty_real, 0), o.OP_EMPTY_REAL)
    WHERE o.OP_ID = v_op.OP_ID;
    PERFORM dbo.journal_write(2, v_op, p_op_nomer,
        CASE WHEN v_op.OP_LSTATE = 4 THEN 'Налив возобновлен' ELSE 'Начало налива' END,
        p_user_id, NULL, NULL, NULL, NULL);
    RETURN QUERY VALUES (v_op.OP_ID, 0, ''::varchar);
END
$$;

-- The figures of the moment while the car is being filled (volume in m3).
CREATE FUNCTION dbo.rack_loading_progress(p_op_nomer integer, p_massa double precision,
                                          p_volume double precision,
                                          p_temper double precision,
                                          p_density double precision)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_op dbo.OPERS;
    v_refusal varchar;
BEGIN
    SELECT * INTO v_op FROM dbo.OPERS o WHERE o.OP_NOMER = p_op_nomer FOR UPDATE;
    IF v_op.OP_ID IS NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 3, 'Заказ не найден!', NULL);
        RETURN;
    END IF;
    IF v_op.OP_LSTATE <> 2 THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 5,
            'Заказ не находится в отгрузке!', NULL);
        RETURN;
    END IF;
    v_refusal := dbo.rack_figures_refusal(v_op, p_massa, p_volume, p_temper, p_density);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 2, v_refusal, NULL);
        RETURN;
    END IF;
    -- the change history names the operator who started the loading
    PERFORM dbo.name_acting_user(v_op.OP_LOAD_USER_ID);
    -- the list shows how far the filling has got
    UPDATE dbo.OPERS o SET OP_MASSA_SHIP = p_massa, OP_VOLUM_SHIP = p_volume
    WHERE o.OP_ID = v_op.OP_ID;
    PERFORM dbo.journal_write(3, v_op, p_op_nomer, 'Налив', NULL,
                              p_massa, p_volume, p_temper, p_density);
    RETURN QUERY VALUES (v_op.OP_ID, 0, ''::varchar);
END
$$;

-- The rack stopped with an error code; the operation is suspended.
CREATE FUNCTION dbo.rack_report_error(p_op_nomer integer, p_error_code integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_op dbo.OPERS;
BEGIN
    SELECT * INTO v_op FROM dbo.OPERS o WHERE o.OP_NOMER = p_op_nomer FOR UPDATE;
    IF v_op.OP_ID IS NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 3, 'Заказ не найден!', NULL);
        RETURN;
    END IF;
    IF p_error_code IS NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 2,
            'Не указан код ошибки!', NULL);
        RETURN;
    END IF;
    IF v_op.OP_LSTATE NOT IN (2, 4, 6) THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 5,
            'Заказ не находится на наливе!', NULL);
        RETURN;
    END IF;
    -- the change history names the operator who started the loading
    PERFORM dbo.name_acting_user(v_op.OP_LOAD_USER_ID);
    UPDATE dbo.OPERS o SET OP_LSTATE = 4, OP_ERROR = p_error_code WHERE o.OP_ID = v_op.OP_ID;
    PERFORM dbo.journal_write(4, v_op, p_op_nomer, format('Ошибка %s, налив приостановлен', p_error_code),
                              NULL, NULL, NULL, NULL, NULL);
    RETURN QUERY VALUES (v_op.OP_ID, 0, ''::varchar);
END
$$;

-- Loading ended with the shipped figures (volume in m3, level in cm). A car
-- filled beyond its permitted volume or load is an overfill (state 5),
-- otherwise the operation is closed (state 3).
CREATE FUNCTION dbo.rack_end_loading(p_op_nomer integer, p_massa double precision,
                                     p_volume double precision, p_temper double precision,
                                     p_density double precision, p_level_pos double precision)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_op dbo.OPERS;
    v_wagon dbo.WAGONS;
    v_state smallint;
    v_refusal varchar;
BEGIN
    SELECT * INTO v_op FROM dbo.OPERS o WHERE o.OP_NOMER = p_op_nomer FOR UPDATE;
    IF v_op.OP_ID IS NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 3, 'Заказ не найден!', NULL);
        RETURN;
    END IF;
    IF v_op.OP_LSTATE NOT IN (2, 4) THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 5,
            'Налив по заказу не начат!', NULL);
        RETURN;
    END IF;
    v_refusal := coalesce(
        dbo.rack_figures_refusal(v_op, p_massa, p_volume, p_temper, p_density),
        CASE WHEN NOT coalesce(p_level_pos >= 0 AND dbo.finite(p_level_pos), true)
             THEN 'Неверный уровень заполнения!' END);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY SELECT * FROM dbo.rack_refusal(v_op, p_op_nomer, 2, v_refusal, NULL);
        RETURN;
    END IF;
    SELECT * INTO v_wagon FROM dbo.WAGONS w WHERE w.W_ID = v_op.OP_WAGON_ID;
    v_state := CASE WHEN p_volume > v_wagon.W_LOAD_VOL OR p_massa > v_wagon.W_LOAD_W
                    THEN 5 ELSE 3 END;
    -- the change history names the operator who started the loading
    PERFORM dbo.name_acting_user(v_op.OP_LOAD_USER_ID);
    UPDATE dbo.OPERS o
    SET OP_LSTATE = v_state, OP_END_TIME = greatest(date_trunc('second', localtimestamp), o.OP_START_TIME),
        OP_MASSA_SHIP = p_massa, OP_VOLUM_SHIP = p_volume, OP_TEMPER_LOAD = p_temper,
        OP_DENSITY_LOAD = p_density, OP_LEVEL_POS = nullif(p_level_pos, 0)
    WHERE o.OP_ID = v_op.OP_ID;
    PERFORM dbo.journal_write(5, v_op, p_op_nomer,
        CASE v_state WHEN 5 THEN 'Окончание налива: перелив' ELSE 'Окончание налива' END,
        NULL, p_massa, p_volume, p_temper, p_density);
    RETURN QUERY VALUES (v_op.OP_ID, 0, ''::varchar);
END
$$;

REVOKE EXECUTE ON FUNCTION
    dbo.rack_select_for_loading(integer, integer),
    dbo.rack_start_loading(integer, integer, double precision),
    dbo.rack_loading_progress(integer, double precision, double precision, double precision,
        double precision),
    dbo.rack_report_error(integer, integer),
    dbo.rack_end_loading(integer, double precision, double precision, double precision,
        double precision, double precision)
FROM PUBLIC;

GRANT EXECUTE ON FUNCTION
    dbo.rack_select_for_loading(integer, integer),
    dbo.rack_start_loading(integer, integer, double precision),
    dbo.rack_loading_progress(integer, double precision, double precision, double precision,
        double precision),
    dbo.rack_report_error(integer, integer),
    dbo.rack_end_loading(integer, double precision, double precision, double precision,
        double precision, double precision)
TO veks_rack;

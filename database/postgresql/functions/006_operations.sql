-- Loading operations and their archive: the views over both and the
-- procedures. Status rows as in 002_helpers.sql.
--
-- Load states (OP_LSTATE): 1 ready for loading, 2 shipping, 3 closed,
-- 4 suspended, 5 overfill, 6 selected for loading.

------------------------------------------------------------------------------
-- Views. Each table of operations is joined with what its operations refer
-- to on its own, current ones in OPER_CURRENT_DETAILS and archived ones in
-- OPER_ARCHIVED_DETAILS, so that the planner estimates a period from the
-- table's own statistics: over a union of the two tables it has none, expects
-- a handful of rows of a busy month and joins its thousands row by row.
-- OPER_DETAILS puts the two together for the archive and the reports.

-- The two views have the same text over their own table; a test holds them
-- to the same columns.
CREATE VIEW dbo.OPER_CURRENT_DETAILS AS
    SELECT o.OP_ID, o.OP_NOMER, o.OP_WAGON_ID, o.OP_CHARGE_ID, o.OP_ORDER_ID, o.OP_SEALTYPE_ID,
           o.OP_TRACK_NOMER, o.OP_RASCH_NOMER, o.OP_MASSA_PRESET, o.OP_TEMPER_SET, o.OP_DENSITY_SET,
           o.OP_SEAL_NOMER, o.OP_SEAL_NOMER2, o.OP_IS_ACTIVE, o.OP_LSTATE, o.OP_DISPO_DATE,
           o.OP_DISPO_USER_ID, o.OP_LOAD_USER_ID, o.OP_ERROR, o.OP_START_TIME, o.OP_END_TIME,
           o.OP_EMPTY_REAL, o.OP_MASSA_SHIP, o.OP_VOLUM_SHIP, o.OP_TEMPER_LOAD, o.OP_DENSITY_LOAD,
           o.OP_MASSA_DELTA, o.OP_VOLUM_DELTA, o.OP_LEVEL_POS,
           w.W_NOMER, wt.WT_CODE, w.W_EMPTY_W, w.W_LOAD_VOL, w.W_LOAD_W, w.W_SIZE,
           c.CH_NOMER, c.CH_DENSITY15, t.T_NOMER, p.P_NAME,
           od.OD_ORDER_NOMER::varchar AS OD_ORDER_NOMER, st.ST_NAME,
           coalesce(btrim(ud.U_FAMALY || ' ' || ud.U_NAME), '')::varchar AS USER_DS,
           coalesce(btrim(ul.U_FAMALY || ' ' || ul.U_NAME), '')::varchar AS USER_LD,
           coalesce(nullif(o.OP_EMPTY_REAL, 0), w.W_EMPTY_W) AS OP_W_EMPTY
    FROM dbo.OPERS o
    JOIN dbo.WAGONS w ON w.W_ID = o.OP_WAGON_ID
    JOIN dbo.WAGONTYPE wt ON wt.WT_ID = w.W_TYPE_ID
    JOIN dbo.CHARGES c ON c.CH_ID = o.OP_CHARGE_ID
    JOIN dbo.TANKS t ON t.T_ID = c.CH_TANK_ID
    JOIN dbo.PRODUCTS p ON p.P_ID = c.CH_PRODUCT_ID
    JOIN dbo.ORDERDAT od ON od.OD_ID = o.OP_ORDER_ID
    JOIN dbo.SEALTYPE st ON st.ST_ID = o.OP_SEALTYPE_ID
    LEFT JOIN dbo.USERS ud ON ud.U_ID = o.OP_DISPO_USER_ID
    LEFT JOIN dbo.USERS ul ON ul.U_ID = o.OP_LOAD_USER_ID;

CREATE VIEW dbo.OPER_ARCHIVED_DETAILS AS
    SELECT o.OP_ID, o.OP_NOMER, o.OP_WAGON_ID, o.OP_CHARGE_ID, o.OP_ORDER_ID, o.OP_SEALTYPE_ID,
           o.OP_TRACK_NOMER, o.OP_RASCH_NOMER, o.OP_MASSA_PRESET, o.OP_TEMPER_SET, o.OP_DENSITY_SET,
           o.OP_SEAL_NOMER, o.OP_SEAL_NOMER2, o.OP_IS_ACTIVE, o.OP_LSTATE, o.OP_DISPO_DATE,
           o.OP_DISPO_USER_ID, o.OP_LOAD_USER_ID, o.OP_ERROR, o.OP_START_TIME, o.OP_END_TIME,
           o.OP_EMPTY_REAL, o.OP_MASSA_SHIP, o.OP_VOLUM_SHIP, o.OP_TEMPER_LOAD, o.OP_DENSITY_LOAD,
           o.OP_MASSA_DELTA, o.OP_VOLUM_DELTA, o.OP_LEVEL_POS,
           w.W_NOMER, wt.WT_CODE, w.W_EMPTY_W, w.W_LOAD_VOL, w.W_LOAD_W, w.W_SIZE,
           c.CH_NOMER, c.CH_DENSITY15, t.T_NOMER, p.P_NAME,
           od.OD_ORDER_NOMER::varchar AS OD_ORDER_NOMER, st.ST_NAME,
           coalesce(btrim(ud.U_FAMALY || ' ' || ud.U_NAME), '')::varchar AS USER_DS,
           coalesce(btrim(ul.U_FAMALY || ' ' || ul.U_NAME), '')::varchar AS USER_LD,
           coalesce(nullif(o.OP_EMPTY_REAL, 0), w.W_EMPTY_W) AS OP_W_EMPTY
    FROM dbo.OPERS_ARCHIV o
    JOIN dbo.WAGONS w ON w.W_ID = o.OP_WAGON_ID
    JOIN dbo.WAGONTYPE wt ON wt.WT_ID = w.W_TYPE_ID
    JOIN dbo.CHARGES c ON c.CH_ID = o.OP_CHARGE_ID
    JOIN dbo.TANKS t ON t.T_ID = c.CH_TANK_ID
    JOIN dbo.PRODUCTS p ON p.P_ID = c.CH_PRODUCT_ID
    JOIN dbo.ORDERDAT od ON od.OD_ID = o.OP_ORDER_ID
    JOIN dbo.SEALTYPE st ON st.ST_ID = o.OP_SEALTYPE_ID
    LEFT JOIN dbo.USERS ud ON ud.U_ID = o.OP_DISPO_USER_ID
    LEFT JOIN dbo.USERS ul ON ul.U_ID = o.OP_LOAD_USER_ID;

-- Every operation, current (OP_ARCHIVED 0) or archived (1).
CREATE VIEW dbo.OPER_DETAILS AS
    SELECT 0::smallint AS OP_ARCHIVED, c.* FROM dbo.OPER_CURRENT_DETAILS c
    UNION ALL
    SELECT 1::smallint, a.* FROM dbo.OPER_ARCHIVED_DETAILS a;

-- The 23 columns of the operation lists, the same text for both (a test
-- holds them to the same columns): V_OPERS lists
-- the current operations, V_OPERS_A the archive, every operation whose end
-- of loading is recorded, whether it is still in OPERS or was moved to
-- OPERS_ARCHIV.
CREATE VIEW dbo.V_OPERS AS
    SELECT d.OP_NOMER, d.W_NOMER, d.P_NAME, d.OD_ORDER_NOMER, d.OP_MASSA_PRESET, d.OP_W_EMPTY,
           d.OP_MASSA_SHIP,
           d.OP_W_EMPTY + d.OP_MASSA_SHIP + coalesce(d.OP_MASSA_DELTA, 0) AS OP_MASSA_BRUTTO,
           d.OP_END_TIME, d.CH_NOMER, d.OP_TRACK_NOMER, d.OP_RASCH_NOMER, d.OP_DISPO_DATE,
           d.OP_ID, d.OP_WAGON_ID, d.OP_CHARGE_ID, d.OP_ORDER_ID, d.OP_SEALTYPE_ID,
           d.OP_DISPO_USER_ID, coalesce(d.OP_LOAD_USER_ID, 0) AS OP_LOAD_USER_ID, d.OP_LSTATE,
           d.W_SIZE, d.OP_IS_ACTIVE
    FROM dbo.OPER_CURRENT_DETAILS d;

CREATE VIEW dbo.V_OPERS_A AS
    SELECT d.OP_NOMER, d.W_NOMER, d.P_NAME, d.OD_ORDER_NOMER, d.OP_MASSA_PRESET, d.OP_W_EMPTY,
           d.OP_MASSA_SHIP,
           d.OP_W_EMPTY + d.OP_MASSA_SHIP + coalesce(d.OP_MASSA_DELTA, 0) AS OP_MASSA_BRUTTO,
           d.OP_END_TIME, d.CH_NOMER, d.OP_TRACK_NOMER, d.OP_RASCH_NOMER, d.OP_DISPO_DATE,
           d.OP_ID, d.OP_WAGON_ID, d.OP_CHARGE_ID, d.OP_ORDER_ID, d.OP_SEALTYPE_ID,
           d.OP_DISPO_USER_ID, coalesce(d.OP_LOAD_USER_ID, 0) AS OP_LOAD_USER_ID, d.OP_LSTATE,
           d.W_SIZE, d.OP_IS_ACTIVE
    FROM dbo.OPER_DETAILS d
    WHERE d.OP_END_TIME IS NOT NULL;

CREATE VIEW dbo.V_OPER_Active AS
    SELECT * FROM dbo.V_OPERS v WHERE v.OP_IS_ACTIVE = 1;

CREATE VIEW dbo.V_OPER_Not_Active AS
    SELECT * FROM dbo.V_OPERS v WHERE v.OP_IS_ACTIVE = 0;

-- One operation with everything the edit dialog shows (41 columns), then
-- the version of its row that the dialog read (see dbo.Proc_Upd_OPERATION).
CREATE VIEW dbo.V_Upd_OPER AS
    SELECT d.OP_ID, d.OP_WAGON_ID, d.OP_CHARGE_ID, d.OP_ORDER_ID, d.OP_NOMER, d.OP_TRACK_NOMER,
           d.OP_RASCH_NOMER, d.OP_MASSA_PRESET, d.OP_EMPTY_REAL, d.OP_TEMPER_SET,
           d.OP_DENSITY_SET, d.OP_DISPO_DATE, d.OP_DISPO_USER_ID, d.OP_IS_ACTIVE, d.OP_LSTATE,
           d.OP_ERROR, d.OP_START_TIME, d.OP_END_TIME, d.OP_TEMPER_LOAD, d.OP_DENSITY_LOAD,
           d.OP_MASSA_SHIP, d.OP_VOLUM_SHIP, d.OP_MASSA_DELTA, d.OP_VOLUM_DELTA,
           d.OP_SEALTYPE_ID, d.OP_SEAL_NOMER, d.OP_SEAL_NOMER2, d.OP_LEVEL_POS, d.W_NOMER,
           d.WT_CODE, d.W_EMPTY_W, d.W_LOAD_VOL, d.W_LOAD_W, d.CH_NOMER, d.P_NAME,
           d.OD_ORDER_NOMER, d.ST_NAME, d.USER_DS, d.USER_LD, d.CH_DENSITY15, d.T_NOMER,
           (SELECT o.xmin::text FROM dbo.OPERS o WHERE o.OP_ID = d.OP_ID)::varchar AS OP_ROW_VERSION
    FROM dbo.OPER_CURRENT_DETAILS d;

-- An archived operation: first the 36 columns that readers take by position,
-- in their order, then the identifiers that dbo.V_Upd_OPER has among them, so
-- that one declaration, selected by name, reads both, and its row version
-- (none: the view edits nothing).
CREATE VIEW dbo.V_OPER_ARCHIV AS
    SELECT d.OP_ID, d.OP_NOMER, d.OP_TRACK_NOMER, d.OP_RASCH_NOMER, d.OP_MASSA_PRESET,
           d.OP_EMPTY_REAL, d.OP_TEMPER_SET, d.OP_DENSITY_SET, d.OP_DISPO_DATE, d.OP_IS_ACTIVE,
           d.OP_LSTATE, d.OP_ERROR, d.OP_START_TIME, d.OP_END_TIME, d.OP_TEMPER_LOAD,
           d.OP_DENSITY_LOAD, d.OP_MASSA_SHIP, d.OP_VOLUM_SHIP, d.OP_MASSA_DELTA, d.OP_VOLUM_DELTA,
           d.OP_SEAL_NOMER, d.OP_SEAL_NOMER2, d.OP_LEVEL_POS, d.W_NOMER, d.WT_CODE, d.W_EMPTY_W,
           d.W_LOAD_VOL, d.W_LOAD_W, d.CH_NOMER, d.P_NAME, d.OD_ORDER_NOMER, d.ST_NAME, d.USER_DS,
           d.USER_LD, d.CH_DENSITY15, d.T_NOMER,
           d.OP_WAGON_ID, d.OP_CHARGE_ID, d.OP_ORDER_ID, d.OP_DISPO_USER_ID, d.OP_SEALTYPE_ID,
           NULL::varchar AS OP_ROW_VERSION
    FROM dbo.OPER_DETAILS d
    WHERE d.OP_END_TIME IS NOT NULL;

-- The numbers of the lists' rows without their catalogs, with what the
-- lists' conditions compare, so that a list's first screen finds its range
-- of numbers in the tables' indexes alone: V_OPER_KEYS of V_OPERS (and the
-- views over it), V_OPERS_A_KEYS of V_OPERS_A. V_OPER_KEYS's number is a
-- sum so that no plan walks the index of numbers over every operation
-- filtering the period (the busy days are the last ones).
CREATE VIEW dbo.V_OPER_KEYS AS
    SELECT o.OP_NOMER + 0 AS OP_NOMER, o.OP_DISPO_DATE, o.OP_LSTATE FROM dbo.OPERS o;

CREATE VIEW dbo.V_OPERS_A_KEYS AS
    SELECT o.OP_NOMER, o.OP_END_TIME FROM dbo.OPERS o WHERE o.OP_END_TIME IS NOT NULL
    UNION ALL
    SELECT a.OP_NOMER, a.OP_END_TIME FROM dbo.OPERS_ARCHIV a WHERE a.OP_END_TIME IS NOT NULL;

GRANT SELECT ON dbo.V_OPERS, dbo.V_OPER_Active, dbo.V_OPER_Not_Active, dbo.V_Upd_OPER,
    dbo.V_OPERS_A, dbo.V_OPER_ARCHIV, dbo.V_OPER_KEYS, dbo.V_OPERS_A_KEYS TO veks_user;

------------------------------------------------------------------------------
-- Procedures

-- The edit dialog sends 0 for every empty field: a 0 over a value never
-- recorded keeps it unrecorded.
CREATE FUNCTION dbo.sent_value(p_sent double precision, p_stored double precision)
    RETURNS double precision
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE WHEN p_sent = 0 AND p_stored IS NULL THEN NULL ELSE p_sent END;

CREATE FUNCTION dbo.sent_value(p_sent integer, p_stored integer) RETURNS integer
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE WHEN p_sent = 0 AND p_stored IS NULL THEN NULL ELSE p_sent END;

REVOKE EXECUTE ON FUNCTION dbo.sent_value(double precision, double precision),
    dbo.sent_value(integer, integer) FROM PUBLIC;

-- Checks of an operation's own values shared by create and update; the
-- refusal text or NULL.
CREATE FUNCTION dbo.operation_refusal(p_track integer, p_route integer,
                                      p_preset double precision, p_temper double precision,
                                      p_density double precision, p_seal varchar,
                                      p_is_active integer)
    RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE
        WHEN btrim(coalesce(p_seal, '')) = ''
            THEN 'Не указан номер ЗПУ!'
        WHEN NOT coalesce(p_preset > 0 AND dbo.finite(p_preset), false)
            THEN 'Заданный вес должен быть больше нуля!'
        WHEN NOT coalesce(dbo.finite(p_temper), false)
            THEN 'Температура при наливе указана неверно!'
        WHEN NOT coalesce(p_density >= 0 AND dbo.finite(p_density), false)
            THEN 'Поправочная плотность не может быть отрицательной!'
        WHEN p_track IS NULL OR p_track <= 0
            THEN 'Путь налива должен быть больше нуля!'
        WHEN p_route IS NULL OR p_route <= 0
            THEN 'Маршрут налива должен быть больше нуля!'
        WHEN p_is_active IS NULL OR p_is_active NOT IN (0, 1)
            THEN 'Признак активности заказа указан неверно!'
    END;

-- Checks of what an operation refers to. A car, charge or order that is
-- blocked may not be newly chosen; one that an operation already has may stay.
CREATE FUNCTION dbo.operation_links_refusal(p_wagon_id integer, p_charge_id integer,
                                            p_order_id integer, p_sealtype_id integer,
                                            p_preset double precision, p_old_wagon_id integer,
                                            p_old_charge_id integer, p_old_order_id integer,
                                            OUT code integer, OUT msg varchar)
    LANGUAGE plpgsql STABLE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_wagon dbo.WAGONS%ROWTYPE;
    v_charge_active smallint;
    v_order_active smallint;
BEGIN
    code := 3;
    SELECT * INTO v_wagon FROM dbo.WAGONS w WHERE w.W_ID = p_wagon_id;
    IF NOT FOUND THEN
        msg := 'Цистерна не найдена!'; RETURN;
    END IF;
    SELECT c.CH_KEY_ACTIVE INTO v_charge_active FROM dbo.CHARGES c WHERE c.CH_ID = p_charge_id;
    IF NOT FOUND THEN
        msg := 'Загрузка не найдена!'; RETURN;
    END IF;
    SELECT o.OD_KEY_ACTIVE INTO v_order_active FROM dbo.ORDERDAT o WHERE o.OD_ID = p_order_id;
    IF NOT FOUND THEN
        msg := 'Приказ не найден!'; RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.SEALTYPE s WHERE s.ST_ID = p_sealtype_id) THEN
        msg := 'Тип ЗПУ не найден!'; RETURN;
    END IF;
    code := 5;
    IF v_wagon.W_KEY_ACTIVE = 0 AND p_wagon_id IS DISTINCT FROM p_old_wagon_id THEN
        msg := format('Цистерна %s заблокирована!', v_wagon.W_NOMER); RETURN;
    END IF;
    IF v_charge_active = 0 AND p_charge_id IS DISTINCT FROM p_old_charge_id THEN
        msg := 'Загрузка заблокирована!'; RETURN;
    END IF;
    IF v_order_active = 0 AND p_order_id IS DISTINCT FROM p_old_order_id THEN
        msg := 'Приказ неактивен!'; RETURN;
    END IF;
    code := 2;
    IF p_preset > v_wagon.W_LOAD_W THEN
        msg := format('Заданный вес %s кг больше допустимого веса налива цистерны %s кг!',
                      p_preset, v_wagon.W_LOAD_W);
        RETURN;
    END IF;
    code := 0;
END
$$;

REVOKE EXECUTE ON FUNCTION
    dbo.operation_refusal(integer, integer, double precision, double precision,
        double precision, varchar, integer),
    dbo.operation_links_refusal(integer, integer, integer, integer, double precision, integer,
        integer, integer)
FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Ins_OPERATION(op_wagon_id integer, op_charge_id integer,
                                       op_order_id integer, op_sealtype_id integer,
                                       op_track_nomer integer, op_rasch_nomer integer,
                                       op_massa_preset double precision,
                                       op_empty_real double precision,
                                       op_temper_set double precision,
                                       op_density_set double precision,
                                       op_seal_nomer varchar, op_seal_nomer2 varchar,
                                       op_is_active integer, u_id integer,
                                       p_seal_reuse_ok integer DEFAULT 0)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_op_wagon_id ALIAS FOR op_wagon_id;
    p_op_charge_id ALIAS FOR op_charge_id;
    p_op_order_id ALIAS FOR op_order_id;
    p_op_sealtype_id ALIAS FOR op_sealtype_id;
    p_op_track_nomer ALIAS FOR op_track_nomer;
    p_op_rasch_nomer ALIAS FOR op_rasch_nomer;
    p_op_massa_preset ALIAS FOR op_massa_preset;
    p_op_empty_real ALIAS FOR op_empty_real;
    p_op_temper_set ALIAS FOR op_temper_set;
    p_op_density_set ALIAS FOR op_density_set;
    p_op_seal_nomer ALIAS FOR op_seal_nomer;
    p_op_seal_nomer2 ALIAS FOR op_seal_nomer2;
    p_op_is_active ALIAS FOR op_is_active;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_user integer := p_u_id;
    v_links record;
    v_seal record;
    v_id integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := coalesce(
        dbo.operation_refusal(p_op_track_nomer, p_op_rasch_nomer, p_op_massa_preset, p_op_temper_set,
                              p_op_density_set, p_op_seal_nomer, p_op_is_active),
        CASE WHEN NOT coalesce(p_op_empty_real >= 0 AND dbo.finite(p_op_empty_real), true)
             THEN 'Вес тары не может быть отрицательным!' END);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    v_links := dbo.operation_links_refusal(p_op_wagon_id, p_op_charge_id, p_op_order_id,
                                           p_op_sealtype_id, p_op_massa_preset, NULL, NULL, NULL);
    IF v_links.code <> 0 THEN
        RETURN QUERY VALUES (0, v_links.code, v_links.msg); RETURN;
    END IF;
    v_refusal := dbo.operation_figures_refusal(p_op_wagon_id, p_op_temper_set, p_op_density_set,
                                               p_op_empty_real, NULL, NULL, NULL, NULL, NULL, NULL);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    v_seal := dbo.seal_check(NULL, p_op_sealtype_id, p_op_seal_nomer, p_op_seal_nomer2, p_seal_reuse_ok);
    IF v_seal.code <> 0 THEN
        RETURN QUERY VALUES (0, v_seal.code, v_seal.msg); RETURN;
    END IF;
    BEGIN
        -- number, creation time, load state 1 and the creator come from here
        INSERT INTO dbo.OPERS AS o (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID,
                                    OP_TRACK_NOMER, OP_RASCH_NOMER, OP_MASSA_PRESET,
                                    OP_EMPTY_REAL, OP_TEMPER_SET, OP_DENSITY_SET,
                                    OP_SEAL_NOMER, OP_SEAL_NOMER2, OP_IS_ACTIVE, OP_LSTATE,
                                    OP_DISPO_USER_ID, OP_SEAL_REUSE)
        VALUES (p_op_wagon_id, p_op_charge_id, p_op_order_id, p_op_sealtype_id, p_op_track_nomer,
                p_op_rasch_nomer, p_op_massa_preset, nullif(p_op_empty_real, 0), p_op_temper_set,
                p_op_density_set, btrim(p_op_seal_nomer), btrim(coalesce(p_op_seal_nomer2, '')),
                p_op_is_active, 1, v_user, v_seal.reuse)
        RETURNING o.OP_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            -- missing: a row deleted since the checks above
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                p_missing => 'Цистерна, загрузка, приказ или тип ЗПУ не найдены!');
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

-- Creation time, number, creator, the times of loading and the filling level
-- are not changed here: they belong to the database and the control system.
CREATE FUNCTION dbo.Proc_Upd_OPERATION(op_id integer, op_wagon_id integer,
                                       op_charge_id integer, op_order_id integer,
                                       op_track_nomer integer, op_rasch_nomer integer,
                                       op_massa_preset double precision,
                                       op_empty_real double precision,
                                       op_temper_set double precision,
                                       op_dispo_user_id integer,
                                       op_density_set double precision,
                                       op_is_active integer, op_lstate integer,
                                       op_error integer, op_temper_load double precision,
                                       op_density_load double precision,
                                       op_massa_ship double precision,
                                       op_volum_ship double precision,
                                       op_massa_delta double precision,
                                       op_volum_delta double precision,
                                       op_sealtype_id integer, op_seal_nomer varchar,
                                       op_seal_nomer2 varchar, op_level_pos double precision,
                                       u_id integer, p_seal_reuse_ok integer DEFAULT 0,
                                       p_row_version varchar DEFAULT NULL)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_op_id ALIAS FOR op_id;
    p_op_wagon_id ALIAS FOR op_wagon_id;
    p_op_charge_id ALIAS FOR op_charge_id;
    p_op_order_id ALIAS FOR op_order_id;
    p_op_track_nomer ALIAS FOR op_track_nomer;
    p_op_rasch_nomer ALIAS FOR op_rasch_nomer;
    p_op_massa_preset ALIAS FOR op_massa_preset;
    p_op_empty_real ALIAS FOR op_empty_real;
    p_op_temper_set ALIAS FOR op_temper_set;
    p_op_dispo_user_id ALIAS FOR op_dispo_user_id;
    p_op_density_set ALIAS FOR op_density_set;
    p_op_is_active ALIAS FOR op_is_active;
    p_op_lstate ALIAS FOR op_lstate;
    p_op_error ALIAS FOR op_error;
    p_op_temper_load ALIAS FOR op_temper_load;
    p_op_density_load ALIAS FOR op_density_load;
    p_op_massa_ship ALIAS FOR op_massa_ship;
    p_op_volum_ship ALIAS FOR op_volum_ship;
    p_op_massa_delta ALIAS FOR op_massa_delta;
    p_op_volum_delta ALIAS FOR op_volum_delta;
    p_op_sealtype_id ALIAS FOR op_sealtype_id;
    p_op_seal_nomer ALIAS FOR op_seal_nomer;
    p_op_seal_nomer2 ALIAS FOR op_seal_nomer2;
    p_op_level_pos ALIAS FOR op_level_pos;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_id integer := p_op_id;
    v_old dbo.OPERS%ROWTYPE;
    v_links record;
    v_seal record;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := coalesce(
        dbo.operation_refusal(p_op_track_nomer, p_op_rasch_nomer, p_op_massa_preset, p_op_temper_set,
                              p_op_density_set, p_op_seal_nomer, p_op_is_active),
        CASE WHEN p_op_lstate IS NULL OR p_op_lstate NOT BETWEEN 1 AND 6
             THEN 'Состояние заказа указано неверно!' END);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    SELECT * INTO v_old FROM dbo.OPERS o WHERE o.OP_ID = v_id FOR UPDATE;
    IF NOT FOUND THEN
        RETURN QUERY VALUES (0, 3, 'Заказ не найден!'::varchar); RETURN;
    END IF;
    -- The caller sends every field: one that read the row before the rack
    -- (or another dispatcher) changed it would write its old figures and
    -- state over theirs. A caller that names the version it read (the
    -- OP_ROW_VERSION of dbo.V_Upd_OPER) is refused instead.
    IF p_row_version IS NOT NULL
       AND p_row_version IS DISTINCT FROM (SELECT o.xmin::text FROM dbo.OPERS o WHERE o.OP_ID = v_id) THEN
        RETURN QUERY VALUES (0, 8, format('Заказ № %s изменен после того, как его открыли для редактирования '
            '(системой налива или другим пользователем). Изменения не сохранены: откройте заказ снова.',
            v_old.OP_NOMER)::varchar);
        RETURN;
    END IF;
    v_links := dbo.operation_links_refusal(p_op_wagon_id, p_op_charge_id, p_op_order_id,
                                           p_op_sealtype_id, p_op_massa_preset, v_old.OP_WAGON_ID,
                                           v_old.OP_CHARGE_ID, v_old.OP_ORDER_ID);
    IF v_links.code <> 0 THEN
        RETURN QUERY VALUES (0, v_links.code, v_links.msg); RETURN;
    END IF;
    -- the figures as they would be stored
    v_refusal := dbo.operation_figures_refusal(p_op_wagon_id, p_op_temper_set, p_op_density_set,
        dbo.sent_value(p_op_empty_real, v_old.OP_EMPTY_REAL),
        dbo.sent_value(p_op_massa_ship, v_old.OP_MASSA_SHIP),
        dbo.sent_value(p_op_volum_ship, v_old.OP_VOLUM_SHIP),
        dbo.sent_value(p_op_temper_load, v_old.OP_TEMPER_LOAD),
        dbo.sent_value(p_op_density_load, v_old.OP_DENSITY_LOAD),
        dbo.sent_value(p_op_massa_delta, v_old.OP_MASSA_DELTA),
        dbo.sent_value(p_op_volum_delta, v_old.OP_VOLUM_DELTA));
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    v_seal := dbo.seal_check(v_id, p_op_sealtype_id, p_op_seal_nomer, p_op_seal_nomer2, p_seal_reuse_ok);
    IF v_seal.code <> 0 THEN
        RETURN QUERY VALUES (0, v_seal.code, v_seal.msg); RETURN;
    END IF;
    BEGIN
        UPDATE dbo.OPERS o
        SET OP_WAGON_ID = p_op_wagon_id,
            OP_CHARGE_ID = p_op_charge_id,
            OP_ORDER_ID = p_op_order_id,
            OP_SEALTYPE_ID = p_op_sealtype_id,
            OP_TRACK_NOMER = p_op_track_nomer,
            OP_RASCH_NOMER = p_op_rasch_nomer,
            OP_MASSA_PRESET = p_op_massa_preset,
            OP_TEMPER_SET = p_op_temper_set,
            OP_DENSITY_SET = p_op_density_set,
            OP_SEAL_NOMER = btrim(p_op_seal_nomer),
            OP_SEAL_NOMER2 = btrim(coalesce(p_op_seal_nomer2, '')),
            OP_SEAL_REUSE = v_seal.reuse,
            OP_IS_ACTIVE = p_op_is_active,
            OP_LSTATE = p_op_lstate,
            OP_ERROR = dbo.sent_value(p_op_error, v_old.OP_ERROR),
            OP_EMPTY_REAL = dbo.sent_value(p_op_empty_real, v_old.OP_EMPTY_REAL),
            OP_TEMPER_LOAD = dbo.sent_value(p_op_temper_load, v_old.OP_TEMPER_LOAD),
            OP_DENSITY_LOAD = dbo.sent_value(p_op_density_load, v_old.OP_DENSITY_LOAD),
            OP_MASSA_SHIP = dbo.sent_value(p_op_massa_ship, v_old.OP_MASSA_SHIP),
            OP_VOLUM_SHIP = dbo.sent_value(p_op_volum_ship, v_old.OP_VOLUM_SHIP),
            OP_MASSA_DELTA = dbo.sent_value(p_op_massa_delta, v_old.OP_MASSA_DELTA),
            OP_VOLUM_DELTA = dbo.sent_value(p_op_volum_delta, v_old.OP_VOLUM_DELTA)
        WHERE o.OP_ID = v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                p_missing => 'Цистерна, загрузка, приказ или тип ЗПУ не найдены!');
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

-- An operation may be deleted only while nothing is happening to it and
-- nothing was shipped under it: inactive, not at the rack, no end of loading.
-- Why the operation cannot be deleted, or NULL.
CREATE FUNCTION dbo.operation_delete_refusal(p_op dbo.OPERS) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    RETURN CASE
        WHEN p_op.OP_ID IS NULL THEN 'Заказ не найден!'
        WHEN p_op.OP_IS_ACTIVE <> 0 THEN 'Активный заказ удалить нельзя!'
        WHEN p_op.OP_LSTATE IN (2, 6) THEN 'Заказ находится на наливе, удаление невозможно!'
        WHEN p_op.OP_END_TIME IS NOT NULL THEN 'По заказу произведена отгрузка, удаление невозможно!'
    END;

REVOKE EXECUTE ON FUNCTION dbo.operation_delete_refusal(dbo.OPERS) FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Del_OPERATION(op_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_op_id ALIAS FOR op_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_id integer := p_op_id;
    v_old dbo.OPERS%ROWTYPE;
    v_locked integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    -- Read first without a lock, so that a refused delete holds none; a row
    -- that may go is locked and read again, as another may have changed it.
    FOR v_locked IN 0..1 LOOP
        IF v_locked = 0 THEN
            SELECT * INTO v_old FROM dbo.OPERS o WHERE o.OP_ID = v_id;
        ELSE
            SELECT * INTO v_old FROM dbo.OPERS o WHERE o.OP_ID = v_id FOR UPDATE;
        END IF;
        v_refusal := dbo.operation_delete_refusal(v_old);
        IF v_refusal IS NOT NULL THEN
            RETURN QUERY VALUES (0, CASE WHEN v_old.OP_ID IS NULL THEN 3 ELSE 5 END, v_refusal); RETURN;
        END IF;
    END LOOP;
    DELETE FROM dbo.OPERS o WHERE o.OP_ID = v_id;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

REVOKE EXECUTE ON FUNCTION
    dbo.Proc_Ins_OPERATION(integer, integer, integer, integer, integer, integer,
        double precision, double precision, double precision, double precision, varchar,
        varchar, integer, integer, integer),
    dbo.Proc_Upd_OPERATION(integer, integer, integer, integer, integer, integer,
        double precision, double precision, double precision, integer, double precision,
        integer, integer, integer, double precision, double precision, double precision,
        double precision, double precision, double precision, integer, varchar, varchar,
        double precision, integer, integer, varchar),
    dbo.Proc_Del_OPERATION(integer, integer)
FROM PUBLIC;

GRANT EXECUTE ON FUNCTION
    dbo.Proc_Ins_OPERATION(integer, integer, integer, integer, integer, integer,
        double precision, double precision, double precision, double precision, varchar,
        varchar, integer, integer, integer),
    dbo.Proc_Upd_OPERATION(integer, integer, integer, integer, integer, integer,
        double precision, double precision, double precision, integer, double precision,
        integer, integer, integer, double precision, double precision, double precision,
        double precision, double precision, double precision, integer, varchar, varchar,
        double precision, integer, integer, varchar),
    dbo.Proc_Del_OPERATION(integer, integer)
TO veks_user;

------------------------------------------------------------------------------
-- Archive maintenance, run by the maintainer or a scheduled job (not by the
-- program): moves closed operations whose loading ended more than
-- p_days days ago (default: the setting ARCHIVE_AFTER_DAYS) into OPERS_ARCHIV.
-- One statement deletes and inserts, so a row is either moved or left.
-- RES_ID is the number of operations moved.
CREATE FUNCTION dbo.archive_closed_operations(p_days integer DEFAULT NULL)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_days integer := coalesce(p_days, dbo.setting('ARCHIVE_AFTER_DAYS', NULL));
    v_moved integer;
BEGIN
    IF v_days IS NULL OR v_days < 0 THEN
        RETURN QUERY VALUES (0, 2, 'Срок хранения заказов до архивации указан неверно!'::varchar);
        RETURN;
    END IF;
    WITH moved AS (
        DELETE FROM dbo.OPERS o
        WHERE o.OP_LSTATE = 3
          AND o.OP_END_TIME < date_trunc('second', localtimestamp) - make_interval(days => v_days)
        RETURNING o.*
    )
    INSERT INTO dbo.OPERS_ARCHIV (OP_ID, OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID,
                                  OP_SEALTYPE_ID, OP_TRACK_NOMER, OP_RASCH_NOMER,
                                  OP_MASSA_PRESET, OP_TEMPER_SET, OP_DENSITY_SET,
                                  OP_SEAL_NOMER, OP_SEAL_NOMER2, OP_IS_ACTIVE, OP_LSTATE,
                                  OP_DISPO_DATE, OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_ERROR,
                                  OP_START_TIME, OP_END_TIME, OP_EMPTY_REAL, OP_MASSA_SHIP,
                                  OP_VOLUM_SHIP, OP_TEMPER_LOAD, OP_DENSITY_LOAD,
                                  OP_MASSA_DELTA, OP_VOLUM_DELTA, OP_LEVEL_POS, OP_SEAL_REUSE)
    SELECT m.OP_ID, m.OP_NOMER, m.OP_WAGON_ID, m.OP_CHARGE_ID, m.OP_ORDER_ID,
           m.OP_SEALTYPE_ID, m.OP_TRACK_NOMER, m.OP_RASCH_NOMER, m.OP_MASSA_PRESET,
           m.OP_TEMPER_SET, m.OP_DENSITY_SET, m.OP_SEAL_NOMER, m.OP_SEAL_NOMER2,
           m.OP_IS_ACTIVE, m.OP_LSTATE, m.OP_DISPO_DATE, m.OP_DISPO_USER_ID,
           m.OP_LOAD_USER_ID, m.OP_ERROR, m.OP_START_TIME, m.OP_END_TIME, m.OP_EMPTY_REAL,
           m.OP_MASSA_SHIP, m.OP_VOLUM_SHIP, m.OP_TEMPER_LOAD, m.OP_DENSITY_LOAD,
           m.OP_MASSA_DELTA, m.OP_VOLUM_DELTA, m.OP_LEVEL_POS, m.OP_SEAL_REUSE
    FROM moved m;
    GET DIAGNOSTICS v_moved = ROW_COUNT;
    RETURN QUERY VALUES (v_moved, 0, ''::varchar);
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.archive_closed_operations(integer) FROM PUBLIC;

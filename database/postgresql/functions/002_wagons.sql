-- Seal types, tank-car types and tank cars: views and procedures. The status
-- row and the helpers they share are in 002_helpers.sql.

------------------------------------------------------------------------------
-- Seal types

CREATE VIEW dbo.V_SEALTYPE AS
    SELECT s.ST_CODE, s.ST_NAME, s.ST_ID
    FROM dbo.SEALTYPE s
    ORDER BY s.ST_CODE;

GRANT SELECT ON dbo.V_SEALTYPE TO veks_user;

CREATE FUNCTION dbo.Proc_Ins_SEALTYPE(st_code varchar, st_name varchar, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_st_code ALIAS FOR st_code;
    p_st_name ALIAS FOR st_name;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_code varchar := btrim(coalesce(p_st_code, ''));
    v_name varchar := btrim(coalesce(p_st_name, ''));
    v_id integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    IF v_code = '' OR v_name = '' THEN
        RETURN QUERY VALUES (0, 2, 'Не указан код или название типа ЗПУ!'::varchar); RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.SEALTYPE AS s (ST_CODE, ST_NAME)
        VALUES (v_code, v_name)
        RETURNING s.ST_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Тип ЗПУ с кодом «%s» уже существует!', v_code));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_SEALTYPE(st_code varchar, st_name varchar, st_id integer,
                                      u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_st_code ALIAS FOR st_code;
    p_st_name ALIAS FOR st_name;
    p_st_id ALIAS FOR st_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_code varchar := btrim(coalesce(p_st_code, ''));
    v_name varchar := btrim(coalesce(p_st_name, ''));
    v_id integer := p_st_id;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    IF v_code = '' OR v_name = '' THEN
        RETURN QUERY VALUES (0, 2, 'Не указан код или название типа ЗПУ!'::varchar); RETURN;
    END IF;
    BEGIN
        UPDATE dbo.SEALTYPE s SET ST_CODE = v_code, ST_NAME = v_name
        WHERE s.ST_ID = v_id;
        IF NOT FOUND THEN
            RETURN QUERY VALUES (0, 3, 'Тип ЗПУ не найден!'::varchar); RETURN;
        END IF;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Тип ЗПУ с кодом «%s» уже существует!', v_code));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Del_SEALTYPE(st_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_st_id ALIAS FOR st_id;
    p_u_id ALIAS FOR u_id;
BEGIN
    RETURN QUERY SELECT * FROM dbo.catalog_row_delete('sealtype', 'st_id', p_st_id, p_u_id,
        'Тип ЗПУ не найден!', 'Тип ЗПУ указан в заказах, удаление невозможно!');
END
$$;

------------------------------------------------------------------------------
-- Tank-car types

CREATE VIEW dbo.V_WAGONTYPE AS
    SELECT t.WT_NAME, t.WT_CODE, t.WT_LOADVOL, t.WT_VOLUME, t.WT_EMPTY, t.WT_MAXW,
           t.WT_LOADW, t.WT_SIZE, t.WT_ID
    FROM dbo.WAGONTYPE t
    ORDER BY t.WT_CODE;

GRANT SELECT ON dbo.V_WAGONTYPE TO veks_user;

-- Shared checks of the five figures and the size of a type or a car; NULL
-- when they are acceptable, otherwise the refusal text.
CREATE FUNCTION dbo.wagon_figures_refusal(p_empty double precision, p_maxw double precision,
                                          p_loadw double precision, p_volume double precision,
                                          p_loadvol double precision, p_size integer)
    RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE
        WHEN NOT coalesce(p_empty > 0 AND dbo.finite(p_empty), false)
            THEN 'Вес тары должен быть больше нуля!'
        WHEN NOT coalesce(p_loadw > 0 AND dbo.finite(p_loadw), false)
            THEN 'Максимальный вес нетто должен быть больше нуля!'
        WHEN NOT coalesce(p_maxw > 0 AND dbo.finite(p_maxw), false)
            THEN 'Максимальный вес брутто должен быть больше нуля!'
        WHEN NOT coalesce(p_volume > 0 AND dbo.finite(p_volume), false)
            THEN 'Объем цистерны должен быть больше нуля!'
        WHEN NOT coalesce(p_loadvol > 0 AND dbo.finite(p_loadvol), false)
            THEN 'Объем взлива должен быть больше нуля!'
        WHEN p_loadw > p_maxw
            THEN 'Максимальный вес нетто больше максимального веса брутто!'
        WHEN p_empty > p_maxw
            THEN 'Вес тары больше максимального веса брутто!'
        WHEN p_loadvol > p_volume
            THEN 'Объем взлива больше объема цистерны!'
        WHEN p_size IS NULL OR p_size NOT IN (1, 3)
            THEN 'Размер цистерны указан неверно (1 - четырехосная, 3 - восьмиосная)!'
    END;

REVOKE EXECUTE ON FUNCTION dbo.wagon_figures_refusal(double precision, double precision,
    double precision, double precision, double precision, integer) FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Ins_WAGONTYPE(wt_code varchar, wt_name varchar,
                                       wt_empty double precision, wt_maxw double precision,
                                       wt_loadw double precision, wt_volume double precision,
                                       wt_loadvol double precision, wt_size integer,
                                       u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_wt_code ALIAS FOR wt_code;
    p_wt_name ALIAS FOR wt_name;
    p_wt_empty ALIAS FOR wt_empty;
    p_wt_maxw ALIAS FOR wt_maxw;
    p_wt_loadw ALIAS FOR wt_loadw;
    p_wt_volume ALIAS FOR wt_volume;
    p_wt_loadvol ALIAS FOR wt_loadvol;
    p_wt_size ALIAS FOR wt_size;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_code varchar := btrim(coalesce(p_wt_code, ''));
    v_name varchar := btrim(coalesce(p_wt_name, ''));
    v_id integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := CASE WHEN v_code = '' OR v_name = ''
                      THEN 'Не указан код или название типа цистерны!'
                      ELSE dbo.wagon_figures_refusal(p_wt_empty, p_wt_maxw, p_wt_loadw, p_wt_volume,
                                                     p_wt_loadvol, p_wt_size) END;
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.WAGONTYPE AS t (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW,
                                        WT_VOLUME, WT_LOADVOL, WT_SIZE)
        VALUES (v_code, v_name, p_wt_empty, p_wt_maxw, p_wt_loadw, p_wt_volume, p_wt_loadvol, p_wt_size)
        RETURNING t.WT_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Тип цистерны с кодом «%s» уже существует!', v_code));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_WAGONTYPE(wt_code varchar, wt_name varchar,
                                       wt_empty double precision, wt_maxw double precision,
                                       wt_loadw double precision, wt_volume double precision,
                                       wt_loadvol double precision, wt_size integer,
                                       wt_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_wt_code ALIAS FOR wt_code;
    p_wt_name ALIAS FOR wt_name;
    p_wt_empty ALIAS FOR wt_empty;
    p_wt_maxw ALIAS FOR wt_maxw;
    p_wt_loadw ALIAS FOR wt_loadw;
    p_wt_volume ALIAS FOR wt_volume;
    p_wt_loadvol ALIAS FOR wt_loadvol;
    p_wt_size ALIAS FOR wt_size;
    p_wt_id ALIAS FOR wt_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_code varchar := btrim(coalesce(p_wt_code, ''));
    v_name varchar := btrim(coalesce(p_wt_name, ''));
    v_id integer := p_wt_id;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := CASE WHEN v_code = '' OR v_name = ''
                      THEN 'Не указан код или название типа цистерны!'
                      ELSE dbo.wagon_figures_refusal(p_wt_empty, p_wt_maxw, p_wt_loadw, p_wt_volume,
                                                     p_wt_loadvol, p_wt_size) END;
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    BEGIN
        -- The cars keep their own figures: they were copied when the type was chosen.
        UPDATE dbo.WAGONTYPE t
        SET WT_CODE = v_code, WT_NAME = v_name, WT_EMPTY = p_wt_empty,
            WT_MAXW = p_wt_maxw, WT_LOADW = p_wt_loadw,
            WT_VOLUME = p_wt_volume,
            WT_LOADVOL = p_wt_loadvol, WT_SIZE = p_wt_size
        WHERE t.WT_ID = v_id;
        IF NOT FOUND THEN
            RETURN QUERY VALUES (0, 3, 'Тип цистерны не найден!'::varchar); RETURN;
        END IF;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Тип цистерны с кодом «%s» уже существует!', v_code));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Del_WAGONTYPE(wt_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_wt_id ALIAS FOR wt_id;
    p_u_id ALIAS FOR u_id;
BEGIN
    RETURN QUERY SELECT * FROM dbo.catalog_row_delete('wagontype', 'wt_id', p_wt_id, p_u_id,
        'Тип цистерны не найден!', 'Тип цистерны указан у цистерн, удаление невозможно!');
END
$$;

------------------------------------------------------------------------------
-- Tank cars

CREATE VIEW dbo.V_WAGONS AS
    SELECT w.W_NOMER, t.WT_CODE, w.W_EMPTY_W, w.W_MAX_W, w.W_LOAD_W, w.W_LOAD_VOL,
           w.W_VOLUME, w.W_SIZE,
           (CASE w.W_KEY_ACTIVE WHEN 1 THEN 'Нет' ELSE 'Да' END)::varchar AS W_KEY,
           w.W_COMMENT, w.W_ID, w.W_TYPE_ID, w.W_PASS_NOMER, w.W_ZEUGN_NOMER, w.W_KEY_ACTIVE
    FROM dbo.WAGONS w
    JOIN dbo.WAGONTYPE t ON t.WT_ID = w.W_TYPE_ID
    ORDER BY w.W_NOMER;

GRANT SELECT ON dbo.V_WAGONS TO veks_user;

-- Shared checks of a car's own values; NULL when acceptable.
CREATE FUNCTION dbo.wagon_refusal(p_nomer varchar,
                                  p_empty double precision, p_maxw double precision,
                                  p_loadw double precision, p_volume double precision,
                                  p_loadvol double precision, p_size integer,
                                  p_key_active integer)
    RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE
        WHEN NOT coalesce(dbo.wagon_number_valid(p_nomer), false)
            THEN 'Номер цистерны введен некорректно!'
        WHEN p_key_active IS NULL OR p_key_active NOT IN (0, 1)
            THEN 'Признак блокировки цистерны указан неверно!'
        ELSE dbo.wagon_figures_refusal(p_empty, p_maxw, p_loadw, p_volume, p_loadvol, p_size)
    END;

REVOKE EXECUTE ON FUNCTION dbo.wagon_refusal(varchar, double precision,
    double precision, double precision, double precision, double precision, integer,
    integer) FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Ins_WAGON(w_type_id integer, w_nomer varchar, w_pass_nomer varchar,
                                   w_zeugn_nomer varchar, w_empty_w double precision,
                                   w_max_w double precision, w_load_w double precision,
                                   w_volume double precision, w_load_vol double precision,
                                   w_size integer, w_key_active integer, w_comment varchar,
                                   u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_w_type_id ALIAS FOR w_type_id;
    p_w_nomer ALIAS FOR w_nomer;
    p_w_pass_nomer ALIAS FOR w_pass_nomer;
    p_w_zeugn_nomer ALIAS FOR w_zeugn_nomer;
    p_w_empty_w ALIAS FOR w_empty_w;
    p_w_max_w ALIAS FOR w_max_w;
    p_w_load_w ALIAS FOR w_load_w;
    p_w_volume ALIAS FOR w_volume;
    p_w_load_vol ALIAS FOR w_load_vol;
    p_w_size ALIAS FOR w_size;
    p_w_key_active ALIAS FOR w_key_active;
    p_w_comment ALIAS FOR w_comment;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_nomer varchar := btrim(coalesce(p_w_nomer, ''));
    v_type_id integer := p_w_type_id;
    v_id integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := dbo.wagon_refusal(v_nomer, p_w_empty_w, p_w_max_w, p_w_load_w, p_w_volume,
                                   p_w_load_vol, p_w_size, p_w_key_active);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.WAGONTYPE t WHERE t.WT_ID = v_type_id) THEN
        RETURN QUERY VALUES (0, 3, 'Тип цистерны не найден!'::varchar); RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.WAGONS AS w (W_NOMER, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER,
                                     W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, W_LOAD_VOL,
                                     W_SIZE, W_KEY_ACTIVE, W_COMMENT)
        VALUES (v_nomer, p_w_type_id, btrim(coalesce(p_w_pass_nomer, '')),
                btrim(coalesce(p_w_zeugn_nomer, '')), p_w_empty_w, p_w_max_w, p_w_load_w, p_w_volume,
                p_w_load_vol, p_w_size, p_w_key_active, btrim(coalesce(p_w_comment, '')))
        RETURNING w.W_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Цистерна с номером %s уже существует!', v_nomer),
                p_missing => 'Тип цистерны не найден!');
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_WAGON(w_type_id integer, w_nomer varchar, w_pass_nomer varchar,
                                   w_zeugn_nomer varchar, w_empty_w double precision,
                                   w_max_w double precision, w_load_w double precision,
                                   w_volume double precision, w_load_vol double precision,
                                   w_size integer, w_key_active integer, w_comment varchar,
                                   w_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_w_type_id ALIAS FOR w_type_id;
    p_w_nomer ALIAS FOR w_nomer;
    p_w_pass_nomer ALIAS FOR w_pass_nomer;
    p_w_zeugn_nomer ALIAS FOR w_zeugn_nomer;
    p_w_empty_w ALIAS FOR w_empty_w;
    p_w_max_w ALIAS FOR w_max_w;
    p_w_load_w ALIAS FOR w_load_w;
    p_w_volume ALIAS FOR w_volume;
    p_w_load_vol ALIAS FOR w_load_vol;
    p_w_size ALIAS FOR w_size;
    p_w_key_active ALIAS FOR w_key_active;
    p_w_comment ALIAS FOR w_comment;
    p_w_id ALIAS FOR w_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_nomer varchar := btrim(coalesce(p_w_nomer, ''));
    v_type_id integer := p_w_type_id;
    v_id integer := p_w_id;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := dbo.wagon_refusal(v_nomer, p_w_empty_w, p_w_max_w, p_w_load_w, p_w_volume,
                                   p_w_load_vol, p_w_size, p_w_key_active);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.WAGONTYPE t WHERE t.WT_ID = v_type_id) THEN
        RETURN QUERY VALUES (0, 3, 'Тип цистерны не найден!'::varchar); RETURN;
    END IF;
    BEGIN
        UPDATE dbo.WAGONS w
        SET W_NOMER = v_nomer, W_TYPE_ID = p_w_type_id,
            W_PASS_NOMER = btrim(coalesce(p_w_pass_nomer, '')),
            W_ZEUGN_NOMER = btrim(coalesce(p_w_zeugn_nomer, '')),
            W_EMPTY_W = p_w_empty_w, W_MAX_W = p_w_max_w,
            W_LOAD_W = p_w_load_w, W_VOLUME = p_w_volume,
            W_LOAD_VOL = p_w_load_vol, W_SIZE = p_w_size,
            W_KEY_ACTIVE = p_w_key_active,
            W_COMMENT = btrim(coalesce(p_w_comment, ''))
        WHERE w.W_ID = v_id;
        IF NOT FOUND THEN
            RETURN QUERY VALUES (0, 3, 'Цистерна не найдена!'::varchar); RETURN;
        END IF;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Цистерна с номером %s уже существует!', v_nomer),
                p_missing => 'Тип цистерны не найден!');
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

-- Only a blocked car may be deleted, and only while nothing refers to it.
CREATE FUNCTION dbo.Proc_Del_WAGON(w_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_w_id ALIAS FOR w_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_id integer := p_w_id;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    BEGIN
        DELETE FROM dbo.WAGONS w WHERE w.W_ID = v_id AND w.W_KEY_ACTIVE = 0;
        IF NOT FOUND THEN
            IF EXISTS (SELECT 1 FROM dbo.WAGONS w WHERE w.W_ID = v_id) THEN
                RETURN QUERY VALUES (0, 5,
                    'Активную цистерну удалить нельзя! Сначала заблокируйте ее.'::varchar);
            ELSE
                RETURN QUERY VALUES (0, 3, 'Цистерна не найдена!'::varchar);
            END IF;
            RETURN;
        END IF;
    EXCEPTION
        WHEN foreign_key_violation THEN
            RETURN QUERY VALUES (0, 5, 'Цистерна указана в заказах, удаление невозможно!'::varchar);
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

------------------------------------------------------------------------------

REVOKE EXECUTE ON FUNCTION
    dbo.Proc_Ins_SEALTYPE(varchar, varchar, integer),
    dbo.Proc_Upd_SEALTYPE(varchar, varchar, integer, integer),
    dbo.Proc_Del_SEALTYPE(integer, integer),
    dbo.Proc_Ins_WAGONTYPE(varchar, varchar, double precision, double precision,
        double precision, double precision, double precision, integer, integer),
    dbo.Proc_Upd_WAGONTYPE(varchar, varchar, double precision, double precision,
        double precision, double precision, double precision, integer, integer, integer),
    dbo.Proc_Del_WAGONTYPE(integer, integer),
    dbo.Proc_Ins_WAGON(integer, varchar, varchar, varchar, double precision,
        double precision, double precision, double precision, double precision, integer,
        integer, varchar, integer),
    dbo.Proc_Upd_WAGON(integer, varchar, varchar, varchar, double precision,
        double precision, double precision, double precision, double precision, integer,
        integer, varchar, integer, integer),
    dbo.Proc_Del_WAGON(integer, integer)
FROM PUBLIC;

GRANT EXECUTE ON FUNCTION
    dbo.Proc_Ins_SEALTYPE(varchar, varchar, integer),
    dbo.Proc_Upd_SEALTYPE(varchar, varchar, integer, integer),
    dbo.Proc_Del_SEALTYPE(integer, integer),
    dbo.Proc_Ins_WAGONTYPE(varchar, varchar, double precision, double precision,
        double precision, double precision, double precision, integer, integer),
    dbo.Proc_Upd_WAGONTYPE(varchar, varchar, double precision, double precision,
        double precision, double precision, double precision, integer, integer, integer),
    dbo.Proc_Del_WAGONTYPE(integer, integer),
    dbo.Proc_Ins_WAGON(integer, varchar, varchar, varchar, double precision,
        double precision, double precision, double precision, double precision, integer,
        integer, varchar, integer),
    dbo.Proc_Upd_WAGON(integer, varchar, varchar, varchar, double precision,
        double precision, double precision, double precision, double precision, integer,
        integer, varchar, integer, integer),
    dbo.Proc_Del_WAGON(integer, integer)
TO veks_user;

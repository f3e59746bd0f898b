-- Storage tanks, products and charges (batches of one product in one or two
-- tanks). Status rows as in 002_helpers.sql.

------------------------------------------------------------------------------
-- Tanks

CREATE VIEW dbo.V_TANKS AS
    SELECT t.T_NOMER, t.T_CODE, t.T_NAME, t.T_ID
    FROM dbo.TANKS t
    ORDER BY t.T_NOMER;

GRANT SELECT ON dbo.V_TANKS TO veks_user;

-- The message for a duplicate among several unique constraints.
CREATE FUNCTION dbo.duplicate_text(p_constraint text) RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE p_constraint
        WHEN 'tanks_nomer_key' THEN 'Резервуар с таким номером уже существует!'
        WHEN 'tanks_code_key' THEN 'Резервуар с таким кодом уже существует!'
        WHEN 'products_nomer_key' THEN 'Продукт с таким номером уже существует!'
        WHEN 'products_code_key' THEN 'Продукт с таким кодом уже существует!'
        ELSE 'Такая запись уже существует!'
    END;

REVOKE EXECUTE ON FUNCTION dbo.duplicate_text(text) FROM PUBLIC;

-- Checks shared by create and update of a tank: the refusal text, or NULL.
CREATE FUNCTION dbo.tank_refusal(p_nomer integer, p_code varchar, p_name varchar)
    RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE
        WHEN btrim(coalesce(p_code, '')) = '' OR btrim(coalesce(p_name, '')) = ''
            THEN 'Не указан код или название резервуара!'
        WHEN p_nomer IS NULL OR p_nomer <= 0
            THEN 'Номер резервуара должен быть больше нуля!'
    END;

REVOKE EXECUTE ON FUNCTION dbo.tank_refusal(integer, varchar, varchar) FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Ins_TANK(t_nomer integer, t_code varchar, t_name varchar, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_t_nomer ALIAS FOR t_nomer;
    p_t_code ALIAS FOR t_code;
    p_t_name ALIAS FOR t_name;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_nomer integer := p_t_nomer;
    v_code varchar := btrim(coalesce(p_t_code, ''));
    v_name varchar := btrim(coalesce(p_t_name, ''));
    v_constraint text;
    v_id integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := dbo.tank_refusal(v_nomer, v_code, v_name);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.TANKS AS t (T_NOMER, T_CODE, T_NAME)
        VALUES (v_nomer, v_code, v_name)
        RETURNING t.T_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE, dbo.duplicate_text(v_constraint));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_TANK(t_nomer integer, t_code varchar, t_name varchar,
                                  t_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_t_nomer ALIAS FOR t_nomer;
    p_t_code ALIAS FOR t_code;
    p_t_name ALIAS FOR t_name;
    p_t_id ALIAS FOR t_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_nomer integer := p_t_nomer;
    v_code varchar := btrim(coalesce(p_t_code, ''));
    v_name varchar := btrim(coalesce(p_t_name, ''));
    v_id integer := p_t_id;
    v_constraint text;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := dbo.tank_refusal(v_nomer, v_code, v_name);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    BEGIN
        UPDATE dbo.TANKS t SET T_NOMER = v_nomer, T_CODE = v_code, T_NAME = v_name
        WHERE t.T_ID = v_id;
        IF NOT FOUND THEN
            RETURN QUERY VALUES (0, 3, 'Резервуар не найден!'::varchar); RETURN;
        END IF;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE, dbo.duplicate_text(v_constraint));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Del_TANK(t_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_t_id ALIAS FOR t_id;
    p_u_id ALIAS FOR u_id;
BEGIN
    RETURN QUERY SELECT * FROM dbo.catalog_row_delete('tanks', 't_id', p_t_id, p_u_id,
        'Резервуар не найден!', 'Резервуар указан в загрузках, удаление невозможно!');
END
$$;

------------------------------------------------------------------------------
-- Products

CREATE VIEW dbo.V_PRODUCTS AS
    SELECT p.P_NAME, p.P_NOMER, p.P_CODE, p.P_DENSITY, p.P_PIPE_NOMER, p.P_SORT_NOMER, p.P_ID
    FROM dbo.PRODUCTS p
    ORDER BY p.P_NOMER;

GRANT SELECT ON dbo.V_PRODUCTS TO veks_user;

CREATE FUNCTION dbo.product_refusal(p_nomer integer, p_code varchar, p_name varchar,
                                    p_density double precision, p_pipe integer,
                                    p_sort integer)
    RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE
        WHEN btrim(coalesce(p_code, '')) = '' OR btrim(coalesce(p_name, '')) = ''
            THEN 'Не указан код или название продукта!'
        WHEN p_nomer IS NULL OR p_nomer <= 0
            THEN 'Номер продукта должен быть больше нуля!'
        WHEN NOT coalesce(p_density > 0 AND dbo.finite(p_density), false)
            THEN 'Плотность продукта должна быть больше нуля!'
        WHEN p_pipe IS NULL OR p_pipe <= 0
            THEN 'Номер маршрута должен быть больше нуля!'
        WHEN p_sort IS NULL OR p_sort <= 0
            THEN 'Номер сорта должен быть больше нуля!'
    END;

REVOKE EXECUTE ON FUNCTION dbo.product_refusal(integer, varchar, varchar, double precision,
    integer, integer) FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Ins_PRODUCT(p_nomer integer, p_code varchar, p_name varchar,
                                     p_density double precision, p_pipe_nomer integer,
                                     p_sort_nomer integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_p_nomer ALIAS FOR p_nomer;
    p_p_code ALIAS FOR p_code;
    p_p_name ALIAS FOR p_name;
    p_p_density ALIAS FOR p_density;
    p_p_pipe_nomer ALIAS FOR p_pipe_nomer;
    p_p_sort_nomer ALIAS FOR p_sort_nomer;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_constraint text;
    v_id integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := dbo.product_refusal(p_p_nomer, p_p_code, p_p_name, p_p_density, p_p_pipe_nomer,
                                     p_p_sort_nomer);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.PRODUCTS AS p (P_NOMER, P_CODE, P_NAME, P_DENSITY, P_PIPE_NOMER,
                                       P_SORT_NOMER)
        VALUES (p_p_nomer, btrim(p_p_code), btrim(p_p_name), p_p_density, p_p_pipe_nomer, p_p_sort_nomer)
        RETURNING p.P_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE, dbo.duplicate_text(v_constraint));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_PRODUCT(p_nomer integer, p_code varchar, p_name varchar,
                                     p_density double precision, p_pipe_nomer integer,
                                     p_sort_nomer integer, p_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_p_nomer ALIAS FOR p_nomer;
    p_p_code ALIAS FOR p_code;
    p_p_name ALIAS FOR p_name;
    p_p_density ALIAS FOR p_density;
    p_p_pipe_nomer ALIAS FOR p_pipe_nomer;
    p_p_sort_nomer ALIAS FOR p_sort_nomer;
    p_p_id ALIAS FOR p_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_id integer := p_p_id;
    v_constraint text;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := dbo.product_refusal(p_p_nomer, p_p_code, p_p_name, p_p_density, p_p_pipe_nomer,
                                     p_p_sort_nomer);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    BEGIN
        -- Charges keep their own density at 15 °C; it was only proposed from here.
        UPDATE dbo.PRODUCTS p
        SET P_NOMER = p_p_nomer, P_CODE = btrim(p_p_code),
            P_NAME = btrim(p_p_name), P_DENSITY = p_p_density,
            P_PIPE_NOMER = p_p_pipe_nomer,
            P_SORT_NOMER = p_p_sort_nomer
        WHERE p.P_ID = v_id;
        IF NOT FOUND THEN
            RETURN QUERY VALUES (0, 3, 'Продукт не найден!'::varchar); RETURN;
        END IF;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE, dbo.duplicate_text(v_constraint));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Del_PRODUCT(p_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_p_id ALIAS FOR p_id;
    p_u_id ALIAS FOR u_id;
BEGIN
    RETURN QUERY SELECT * FROM dbo.catalog_row_delete('products', 'p_id', p_p_id, p_u_id,
        'Продукт не найден!', 'Продукт указан в загрузках, удаление невозможно!');
END
$$;

------------------------------------------------------------------------------
-- Charges

CREATE VIEW dbo.V_CHARGES AS
    SELECT c.CH_NOMER, c.CH_NAME, p.P_NAME, c.CH_DENSITY15, t1.T_NOMER, c.CH_PASSPORT,
           coalesce(t2.T_NOMER::varchar, '')::varchar AS T_NOMER2, c.CH_PASSPORT2,
           (CASE c.CH_KEY_ACTIVE WHEN 1 THEN 'Да' ELSE 'Нет' END)::varchar AS CH_ACTIVE,
           c.CH_ID, c.CH_PRODUCT_ID, c.CH_TANK_ID, coalesce(c.CH_TANK2_ID, 0) AS CH_TANK2_ID,
           c.CH_KEY_ACTIVE
    FROM dbo.CHARGES c
    JOIN dbo.PRODUCTS p ON p.P_ID = c.CH_PRODUCT_ID
    JOIN dbo.TANKS t1 ON t1.T_ID = c.CH_TANK_ID
    LEFT JOIN dbo.TANKS t2 ON t2.T_ID = c.CH_TANK2_ID
    ORDER BY c.CH_NOMER;

GRANT SELECT ON dbo.V_CHARGES TO veks_user;

-- Checks shared by create and update; the code and the text of the refusal,
-- or NULL when the charge may be stored. A product or first tank of 0 was not
-- chosen in the dialog; a second tank of 0 means none.
CREATE FUNCTION dbo.charge_refusal(p_nomer varchar, p_product_id integer, p_name varchar,
                                   p_density double precision, p_tank_id integer,
                                   p_passport varchar, p_key_active integer,
                                   p_tank2_id integer, OUT code integer, OUT msg varchar)
    LANGUAGE plpgsql STABLE
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    code := 2;
    IF btrim(coalesce(p_nomer, '')) = '' OR btrim(coalesce(p_name, '')) = '' THEN
        msg := 'Не указан номер или название загрузки!';
    ELSIF btrim(coalesce(p_passport, '')) = '' THEN
        msg := 'Не указан паспорт загрузки!';
    ELSIF NOT coalesce(p_density > 0 AND dbo.finite(p_density), false) THEN
        msg := 'Плотность при 15 гр.С должна быть больше нуля!';
    ELSIF coalesce(p_product_id, 0) = 0 THEN
        msg := 'Не выбран продукт загрузки!';
    ELSIF coalesce(p_tank_id, 0) = 0 THEN
        msg := 'Не выбран резервуар загрузки!';
    ELSIF p_key_active IS NULL OR p_key_active NOT IN (0, 1) THEN
        msg := 'Признак блокировки загрузки указан неверно!';
    ELSIF p_tank2_id <> 0 AND p_tank2_id = p_tank_id THEN
        msg := 'Второй резервуар совпадает с первым!';
    ELSE
        code := 3;
        IF NOT EXISTS (SELECT 1 FROM dbo.PRODUCTS p WHERE p.P_ID = p_product_id) THEN
            msg := 'Продукт загрузки не найден!';
        ELSIF NOT EXISTS (SELECT 1 FROM dbo.TANKS t WHERE t.T_ID = p_tank_id) THEN
            msg := 'Резервуар загрузки не найден!';
        ELSIF coalesce(p_tank2_id, 0) <> 0
              AND NOT EXISTS (SELECT 1 FROM dbo.TANKS t WHERE t.T_ID = p_tank2_id) THEN
            msg := 'Второй резервуар загрузки не найден!';
        ELSE
            code := 0;
        END IF;
    END IF;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.charge_refusal(varchar, integer, varchar, double precision,
    integer, varchar, integer, integer) FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Ins_CHARGE(ch_nomer varchar, ch_product_id integer, ch_name varchar,
                                    ch_density15 double precision, ch_tank_id integer,
                                    ch_passport varchar, ch_key_active integer,
                                    ch_tank2_id integer, ch_passport2 varchar, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_ch_nomer ALIAS FOR ch_nomer;
    p_ch_product_id ALIAS FOR ch_product_id;
    p_ch_name ALIAS FOR ch_name;
    p_ch_density15 ALIAS FOR ch_density15;
    p_ch_tank_id ALIAS FOR ch_tank_id;
    p_ch_passport ALIAS FOR ch_passport;
    p_ch_key_active ALIAS FOR ch_key_active;
    p_ch_tank2_id ALIAS FOR ch_tank2_id;
    p_ch_passport2 ALIAS FOR ch_passport2;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_check record;
    v_nomer varchar := btrim(coalesce(p_ch_nomer, ''));
    v_tank2 integer := nullif(p_ch_tank2_id, 0);
    v_id integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_check := dbo.charge_refusal(p_ch_nomer, p_ch_product_id, p_ch_name, p_ch_density15, p_ch_tank_id,
                                  p_ch_passport, p_ch_key_active, p_ch_tank2_id);
    IF v_check.code <> 0 THEN
        RETURN QUERY VALUES (0, v_check.code, v_check.msg); RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.CHARGES AS c (CH_NOMER, CH_NAME, CH_PRODUCT_ID, CH_DENSITY15, CH_TANK_ID,
                                      CH_PASSPORT, CH_TANK2_ID, CH_PASSPORT2, CH_KEY_ACTIVE)
        VALUES (v_nomer, btrim(p_ch_name), p_ch_product_id, p_ch_density15, p_ch_tank_id,
                btrim(p_ch_passport), v_tank2,
                CASE WHEN v_tank2 IS NULL THEN '' ELSE btrim(coalesce(p_ch_passport2, '')) END,
                p_ch_key_active)
        RETURNING c.CH_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Загрузка с номером «%s» уже существует!', v_nomer),
                p_missing => 'Продукт или резервуар загрузки не найден!');
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_CHARGE(ch_nomer varchar, ch_product_id integer, ch_name varchar,
                                    ch_density15 double precision, ch_tank_id integer,
                                    ch_passport varchar, ch_key_active integer,
                                    ch_tank2_id integer, ch_passport2 varchar, ch_id integer,
                                    u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_ch_nomer ALIAS FOR ch_nomer;
    p_ch_product_id ALIAS FOR ch_product_id;
    p_ch_name ALIAS FOR ch_name;
    p_ch_density15 ALIAS FOR ch_density15;
    p_ch_tank_id ALIAS FOR ch_tank_id;
    p_ch_passport ALIAS FOR ch_passport;
    p_ch_key_active ALIAS FOR ch_key_active;
    p_ch_tank2_id ALIAS FOR ch_tank2_id;
    p_ch_passport2 ALIAS FOR ch_passport2;
    p_ch_id ALIAS FOR ch_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_check record;
    v_nomer varchar := btrim(coalesce(p_ch_nomer, ''));
    v_tank2 integer := nullif(p_ch_tank2_id, 0);
    v_id integer := p_ch_id;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_check := dbo.charge_refusal(p_ch_nomer, p_ch_product_id, p_ch_name, p_ch_density15, p_ch_tank_id,
                                  p_ch_passport, p_ch_key_active, p_ch_tank2_id);
    IF v_check.code <> 0 THEN
        RETURN QUERY VALUES (0, v_check.code, v_check.msg); RETURN;
    END IF;
    BEGIN
        -- Operations already created keep the density they were given.
        UPDATE dbo.CHARGES c
        SET CH_NOMER = v_nomer, CH_NAME = btrim(p_ch_name),
            CH_PRODUCT_ID = p_ch_product_id,
            CH_DENSITY15 = p_ch_density15,
            CH_TANK_ID = p_ch_tank_id,
            CH_PASSPORT = btrim(p_ch_passport),
            CH_TANK2_ID = v_tank2,
            CH_PASSPORT2 = CASE WHEN v_tank2 IS NULL THEN ''
                                ELSE btrim(coalesce(p_ch_passport2, '')) END,
            CH_KEY_ACTIVE = p_ch_key_active
        WHERE c.CH_ID = v_id;
        IF NOT FOUND THEN
            RETURN QUERY VALUES (0, 3, 'Загрузка не найдена!'::varchar); RETURN;
        END IF;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Загрузка с номером «%s» уже существует!', v_nomer),
                p_missing => 'Продукт или резервуар загрузки не найден!');
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Del_CHARGE(ch_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_ch_id ALIAS FOR ch_id;
    p_u_id ALIAS FOR u_id;
BEGIN
    RETURN QUERY SELECT * FROM dbo.catalog_row_delete('charges', 'ch_id', p_ch_id, p_u_id,
        'Загрузка не найдена!', 'Загрузка указана в заказах, удаление невозможно!');
END
$$;

------------------------------------------------------------------------------

REVOKE EXECUTE ON FUNCTION
    dbo.Proc_Ins_TANK(integer, varchar, varchar, integer),
    dbo.Proc_Upd_TANK(integer, varchar, varchar, integer, integer),
    dbo.Proc_Del_TANK(integer, integer),
    dbo.Proc_Ins_PRODUCT(integer, varchar, varchar, double precision, integer, integer, integer),
    dbo.Proc_Upd_PRODUCT(integer, varchar, varchar, double precision, integer, integer, integer,
        integer),
    dbo.Proc_Del_PRODUCT(integer, integer),
    dbo.Proc_Ins_CHARGE(varchar, integer, varchar, double precision, integer, varchar, integer,
        integer, varchar, integer),
    dbo.Proc_Upd_CHARGE(varchar, integer, varchar, double precision, integer, varchar, integer,
        integer, varchar, integer, integer),
    dbo.Proc_Del_CHARGE(integer, integer)
FROM PUBLIC;

GRANT EXECUTE ON FUNCTION
    dbo.Proc_Ins_TANK(integer, varchar, varchar, integer),
    dbo.Proc_Upd_TANK(integer, varchar, varchar, integer, integer),
    dbo.Proc_Del_TANK(integer, integer),
    dbo.Proc_Ins_PRODUCT(integer, varchar, varchar, double precision, integer, integer, integer),
    dbo.Proc_Upd_PRODUCT(integer, varchar, varchar, double precision, integer, integer, integer,
        integer),
    dbo.Proc_Del_PRODUCT(integer, integer),
    dbo.Proc_Ins_CHARGE(varchar, integer, varchar, double precision, integer, varchar, integer,
        integer, varchar, integer),
    dbo.Proc_Upd_CHARGE(varchar, integer, varchar, double precision, integer, varchar, integer,
        integer, varchar, integer, integer),
    dbo.Proc_Del_CHARGE(integer, integer)
TO veks_user;

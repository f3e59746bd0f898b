-- Loading orders. Status rows as in 002_helpers.sql.

CREATE VIEW dbo.V_ORDERDAT AS
    SELECT o.OD_ORDER_NOMER, o.OD_ORDER_DATE, o.OD_DEST_STATION, o.OD_ID
    FROM dbo.ORDERDAT o
    ORDER BY o.OD_ORDER_DATE DESC, o.OD_ORDER_NOMER DESC;

GRANT SELECT ON dbo.V_ORDERDAT TO veks_user;

-- An order date as the dialog sends it: DD.MM.YYYY or YYYY-MM-DD, blanks
-- around it ignored. NULL when the text is not a real date.
CREATE FUNCTION dbo.order_date(p_text varchar) RETURNS date
    LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    v text := btrim(coalesce(p_text, ''));
BEGIN
    IF v ~ '^[0-9]{1,2}\.[0-9]{1,2}\.[0-9]{4}$' THEN
        RETURN make_date(split_part(v, '.', 3)::integer, split_part(v, '.', 2)::integer,
                         split_part(v, '.', 1)::integer);
    ELSIF v ~ '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}$' THEN
        RETURN make_date(split_part(v, '-', 1)::integer, split_part(v, '-', 2)::integer,
                         split_part(v, '-', 3)::integer);
    END IF;
    RETURN NULL;
EXCEPTION
    WHEN data_exception THEN  -- 31.02.2024, month 13, year 0
        RETURN NULL;
END
$$;

-- An order number as decimal text (leading zeros allowed); NULL otherwise.
CREATE FUNCTION dbo.order_number(p_text varchar) RETURNS bigint
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE WHEN btrim(coalesce(p_text, '')) ~ '^[0-9]{1,18}$'
                THEN btrim(p_text)::bigint END;

REVOKE EXECUTE ON FUNCTION dbo.order_date(varchar), dbo.order_number(varchar) FROM PUBLIC;

-- Checks shared by create and update: the refusal text, or NULL.
CREATE FUNCTION dbo.order_refusal(p_nomer varchar, p_date varchar, p_station varchar)
    RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE
        WHEN dbo.order_number(p_nomer) IS NULL
            THEN 'Номер приказа должен быть числом!'
        WHEN dbo.order_number(p_nomer) = 0
            THEN 'Номер приказа должен быть больше нуля!'
        WHEN dbo.order_date(p_date) IS NULL
            THEN 'Дата приказа указана неверно (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)!'
        WHEN btrim(coalesce(p_station, '')) = ''
            THEN 'Не указана станция отправления!'
    END;

REVOKE EXECUTE ON FUNCTION dbo.order_refusal(varchar, varchar, varchar) FROM PUBLIC;

CREATE FUNCTION dbo.Proc_Ins_ORDERDAT(od_info_nomer varchar, od_info_date varchar,
                                      od_order_nomer varchar, od_order_date varchar,
                                      od_dest_station varchar, od_sour_station varchar,
                                      od_reseiver_nomer varchar, od_reseiver varchar,
                                      od_pay_nomer varchar, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_od_info_nomer ALIAS FOR od_info_nomer;
    p_od_info_date ALIAS FOR od_info_date;
    p_od_order_nomer ALIAS FOR od_order_nomer;
    p_od_order_date ALIAS FOR od_order_date;
    p_od_dest_station ALIAS FOR od_dest_station;
    p_od_sour_station ALIAS FOR od_sour_station;
    p_od_reseiver_nomer ALIAS FOR od_reseiver_nomer;
    p_od_reseiver ALIAS FOR od_reseiver;
    p_od_pay_nomer ALIAS FOR od_pay_nomer;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_nomer bigint := dbo.order_number(p_od_order_nomer);
    v_id integer;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := dbo.order_refusal(p_od_order_nomer, p_od_order_date, p_od_dest_station);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.ORDERDAT AS o (OD_ORDER_NOMER, OD_ORDER_DATE, OD_DEST_STATION,
                                       OD_SOUR_STATION, OD_INFO_NOMER, OD_INFO_DATE,
                                       OD_RESEIVER_NOMER, OD_RESEIVER, OD_PAY_NOMER)
        VALUES (v_nomer, dbo.order_date(p_od_order_date), btrim(p_od_dest_station),
                btrim(coalesce(p_od_sour_station, '')), btrim(coalesce(p_od_info_nomer, '')),
                btrim(coalesce(p_od_info_date, '')), btrim(coalesce(p_od_reseiver_nomer, '')),
                btrim(coalesce(p_od_reseiver, '')), btrim(coalesce(p_od_pay_nomer, '')))
        RETURNING o.OD_ID INTO v_id;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Приказ с номером %s уже существует!', v_nomer));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Upd_ORDERDAT(od_info_nomer varchar, od_info_date varchar,
                                      od_order_nomer varchar, od_order_date varchar,
                                      od_dest_station varchar, od_sour_station varchar,
                                      od_reseiver_nomer varchar, od_reseiver varchar,
                                      od_pay_nomer varchar, od_key_active varchar,
                                      od_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_od_info_nomer ALIAS FOR od_info_nomer;
    p_od_info_date ALIAS FOR od_info_date;
    p_od_order_nomer ALIAS FOR od_order_nomer;
    p_od_order_date ALIAS FOR od_order_date;
    p_od_dest_station ALIAS FOR od_dest_station;
    p_od_sour_station ALIAS FOR od_sour_station;
    p_od_reseiver_nomer ALIAS FOR od_reseiver_nomer;
    p_od_reseiver ALIAS FOR od_reseiver;
    p_od_pay_nomer ALIAS FOR od_pay_nomer;
    p_od_key_active ALIAS FOR od_key_active;
    p_od_id ALIAS FOR od_id;
    p_u_id ALIAS FOR u_id;
    v_refusal varchar := dbo.acting_user_refusal(p_u_id, 2);
    v_nomer bigint := dbo.order_number(p_od_order_nomer);
    v_key text := btrim(coalesce(p_od_key_active, ''));
    v_id integer := p_od_id;
BEGIN
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 1, v_refusal); RETURN;
    END IF;
    v_refusal := coalesce(dbo.order_refusal(p_od_order_nomer, p_od_order_date, p_od_dest_station),
                          CASE WHEN v_key NOT IN ('0', '1')
                               THEN 'Признак активности приказа указан неверно!' END);
    IF v_refusal IS NOT NULL THEN
        RETURN QUERY VALUES (0, 2, v_refusal); RETURN;
    END IF;
    BEGIN
        UPDATE dbo.ORDERDAT o
        SET OD_ORDER_NOMER = v_nomer,
            OD_ORDER_DATE = dbo.order_date(p_od_order_date),
            OD_DEST_STATION = btrim(p_od_dest_station),
            OD_SOUR_STATION = btrim(coalesce(p_od_sour_station, '')),
            OD_INFO_NOMER = btrim(coalesce(p_od_info_nomer, '')),
            OD_INFO_DATE = btrim(coalesce(p_od_info_date, '')),
            OD_RESEIVER_NOMER = btrim(coalesce(p_od_reseiver_nomer, '')),
            OD_RESEIVER = btrim(coalesce(p_od_reseiver, '')),
            OD_PAY_NOMER = btrim(coalesce(p_od_pay_nomer, '')),
            OD_KEY_ACTIVE = v_key::smallint
        WHERE o.OD_ID = v_id;
        IF NOT FOUND THEN
            RETURN QUERY VALUES (0, 3, 'Приказ не найден!'::varchar); RETURN;
        END IF;
    EXCEPTION
        WHEN integrity_constraint_violation OR data_exception THEN
            RETURN QUERY SELECT * FROM dbo.write_refusal(SQLSTATE,
                format('Приказ с номером %s уже существует!', v_nomer));
            RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

CREATE FUNCTION dbo.Proc_Del_ORDERDAT(od_id integer, u_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_od_id ALIAS FOR od_id;
    p_u_id ALIAS FOR u_id;
BEGIN
    RETURN QUERY SELECT * FROM dbo.catalog_row_delete('orderdat', 'od_id', p_od_id, p_u_id,
        'Приказ не найден!', 'Приказ указан в заказах, удаление невозможно!');
END
$$;

REVOKE EXECUTE ON FUNCTION
    dbo.Proc_Ins_ORDERDAT(varchar, varchar, varchar, varchar, varchar, varchar, varchar,
        varchar, varchar, integer),
    dbo.Proc_Upd_ORDERDAT(varchar, varchar, varchar, varchar, varchar, varchar, varchar,
        varchar, varchar, varchar, integer, integer),
    dbo.Proc_Del_ORDERDAT(integer, integer)
FROM PUBLIC;

GRANT EXECUTE ON FUNCTION
    dbo.Proc_Ins_ORDERDAT(varchar, varchar, varchar, varchar, varchar, varchar, varchar,
        varchar, varchar, integer),
    dbo.Proc_Upd_ORDERDAT(varchar, varchar, varchar, varchar, varchar, varchar, varchar,
        varchar, varchar, varchar, integer, integer),
    dbo.Proc_Del_ORDERDAT(integer, integer)
TO veks_user;

-- Parameters of the waybill and the registry, kept per workstation (see the
-- table in 008_report_params.sql): the views and procedures.
--
-- A stored parameter set that the procedures refuse removes the
-- workstation's previous one: a failed print never shows an old document.

-- The parameters of the workstation that asks.
CREATE VIEW dbo.V_REPORT_PARAM AS
    SELECT r.TYPE_REP, r.OP_ID, r.START_TIME, r.END_TIME, r.RP_TIME
    FROM dbo.REPORT_PARAM r
    WHERE r.RP_USER = session_user
      AND r.RP_CLIENT = coalesce(host(inet_client_addr()), 'local');

-- The waybill's operation, current or archived, with everything it names.
CREATE VIEW dbo.V_REPORT_WAYBILL AS
    SELECT r.TYPE_REP, d.*
    FROM dbo.V_REPORT_PARAM r
    JOIN dbo.OPER_DETAILS d ON d.OP_ID = r.OP_ID
    WHERE r.TYPE_REP IN (1, 2);

-- The registry: the shipments whose loading ended within the period.
CREATE VIEW dbo.V_REPORT_REGISTRY AS
    SELECT r.TYPE_REP, r.START_TIME, r.END_TIME, d.*
    FROM dbo.V_REPORT_PARAM r
    JOIN dbo.OPER_DETAILS d
      ON dbo.dt19(d.OP_END_TIME) BETWEEN r.START_TIME AND r.END_TIME
    WHERE r.TYPE_REP = 3;

GRANT SELECT ON dbo.V_REPORT_PARAM, dbo.V_REPORT_WAYBILL, dbo.V_REPORT_REGISTRY TO veks_user;

CREATE FUNCTION dbo.report_param_forget() RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = dbo, pg_temp
BEGIN ATOMIC
    DELETE FROM dbo.REPORT_PARAM r
    WHERE r.RP_USER = session_user
      AND r.RP_CLIENT = coalesce(host(inet_client_addr()), 'local');
END;

REVOKE EXECUTE ON FUNCTION dbo.report_param_forget() FROM PUBLIC;

-- The waybill of one operation: Type_Rep 1 (four-axle) or 2 (eight-axle).
CREATE FUNCTION dbo.Proc_Upd_Report_Param(Type_Rep integer, OP_ID integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_type integer := Type_Rep;
    v_op integer := OP_ID;
    v_id integer;
BEGIN
    IF v_type IS NULL OR v_type NOT IN (1, 2) THEN
        PERFORM dbo.report_param_forget();
        RETURN QUERY VALUES (0, 2, 'Тип отчета указан неверно!'::varchar); RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.OPERS o WHERE o.OP_ID = v_op)
       AND NOT EXISTS (SELECT 1 FROM dbo.OPERS_ARCHIV a WHERE a.OP_ID = v_op) THEN
        PERFORM dbo.report_param_forget();
        RETURN QUERY VALUES (0, 3, 'Заказ не найден!'::varchar); RETURN;
    END IF;
    INSERT INTO dbo.REPORT_PARAM AS r (TYPE_REP, OP_ID, START_TIME, END_TIME)
    VALUES (v_type, v_op, NULL, NULL)
    ON CONFLICT (RP_USER, RP_CLIENT) DO UPDATE
        SET TYPE_REP = excluded.TYPE_REP, OP_ID = excluded.OP_ID, START_TIME = NULL,
            END_TIME = NULL, RP_TIME = excluded.RP_TIME
    RETURNING r.RP_ID INTO v_id;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

-- The registry of a period: Type_Rep 3, the two bounds as the user typed them.
CREATE FUNCTION dbo.Proc_Upd_Report_Param2(Type_Rep integer, START_TIME varchar,
                                           END_TIME varchar)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_type integer := Type_Rep;
    v_start varchar := btrim(coalesce(START_TIME, ''));
    v_end varchar := btrim(coalesce(END_TIME, ''));
    v_id integer;
BEGIN
    IF v_type IS NULL OR v_type <> 3 THEN
        PERFORM dbo.report_param_forget();
        RETURN QUERY VALUES (0, 2, 'Тип отчета указан неверно!'::varchar); RETURN;
    END IF;
    BEGIN
        INSERT INTO dbo.REPORT_PARAM AS r (TYPE_REP, OP_ID, START_TIME, END_TIME)
        VALUES (v_type, NULL, v_start, v_end)
        ON CONFLICT (RP_USER, RP_CLIENT) DO UPDATE
            SET TYPE_REP = excluded.TYPE_REP, OP_ID = NULL, START_TIME = excluded.START_TIME,
                END_TIME = excluded.END_TIME, RP_TIME = excluded.RP_TIME
        RETURNING r.RP_ID INTO v_id;
    EXCEPTION
        WHEN data_exception THEN  -- a bound longer than any date-time text
            PERFORM dbo.report_param_forget();
            RETURN QUERY VALUES (0, 2, 'Период отчета указан неверно!'::varchar); RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.Proc_Upd_Report_Param(integer, integer),
    dbo.Proc_Upd_Report_Param2(integer, varchar, varchar) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dbo.Proc_Upd_Report_Param(integer, integer),
    dbo.Proc_Upd_Report_Param2(integer, varchar, varchar) TO veks_user;

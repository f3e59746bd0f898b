-- Parameters of the waybill and the registry, handed from the program to the
-- report program veks-report through the database (tables in
-- 008_report_params.sql and 013_report_keys.sql): the views the report
-- program reads and the procedures that store them.
--
-- Programs on one terminal server may share a database login and an
-- address, so the parameters are also kept under the session of the program
-- that stores them. Its report key, hex(SHA-256('veks-report:' || secret)),
-- is derived one way from the session's secret; the program hands it to the
-- report program it starts, which presents it (dbo.Proc_REPORT_SESSION, with
-- a proof for a value issued to its connection, as a session is presented:
-- functions/001_users.sql) and then reads that program's document and no
-- other. The key opens nothing but the parameters: the report program never
-- holds the secret. The database computes the key at the login and keeps
-- only its verifier (USER_SESSIONS.US_REPORT_KEY_HASH). A
-- connection that presents no key reads what was stored last at its
-- workstation, its database login and address.
--
-- A stored parameter set that the procedures refuse removes the previous
-- one of the same session (or of the workstation, without a session): a
-- failed print never shows an old document.

-- The report key of a session's secret; NULL without one.
CREATE FUNCTION dbo.report_key(p_secret varchar) RETURNS varchar
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE WHEN coalesce(p_secret, '') <> ''
                THEN encode(sha256(convert_to('veks-report:' || p_secret, 'UTF8')), 'hex') END;

-- What is kept of a report key: its verifier, from which no proof can be
-- made (functions/001_users.sql).
CREATE FUNCTION dbo.report_key_hash(p_key varchar) RETURNS bytea
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN CASE WHEN coalesce(p_key, '') <> '' THEN dbo.secret_verifier(p_key) END;

-- What is kept of the report key that the calling connection presented;
-- NULL when it presented none.
CREATE FUNCTION dbo.presented_report_key_hash() RETURNS bytea
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = dbo, pg_temp
    RETURN (dbo.this_connection()).CS_REPORT_KEY_HASH;

REVOKE EXECUTE ON FUNCTION dbo.report_key(varchar), dbo.report_key_hash(varchar),
    dbo.presented_report_key_hash() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dbo.presented_report_key_hash() TO veks_user;

-- The parameters that the calling connection prints: those of the report key
-- it presented, else the last ones stored at its workstation, with the
-- shipper's name of the setting SHIPPER_NAME. At most one row.
CREATE VIEW dbo.V_REPORT_PARAM AS
    SELECT r.TYPE_REP, r.OP_ID, r.START_TIME, r.END_TIME, r.RP_TIME,
           coalesce((SELECT s.S_TEXT FROM dbo.SETTINGS s WHERE s.S_NAME = 'SHIPPER_NAME'), '')::varchar
               AS SHIPPER_NAME
    FROM dbo.REPORT_PARAM r
    WHERE r.RP_USER = session_user
      AND CASE WHEN dbo.presented_report_key_hash() IS NULL
               THEN r.RP_CLIENT = coalesce(host(inet_client_addr()), 'local')
               ELSE r.RP_KEY_HASH = dbo.presented_report_key_hash()
          END
    ORDER BY r.RP_STORED DESC
    LIMIT 1;

-- One operation, current or archived, with everything its documents print.
-- Net mass and volume include the dispatcher's corrections, as the gross
-- mass of the lists does, so that tare + net = gross on paper. A finished
-- loading whose net mass is outside the tolerance of its preset mass is
-- marked.
CREATE VIEW dbo.report_shipment AS
    SELECT d.OP_ID, d.OP_NOMER,
           coalesce(d.OP_END_TIME, d.OP_DISPO_DATE)::date AS OP_DATE,
           d.OP_DISPO_DATE, d.OP_START_TIME, d.OP_END_TIME, d.OP_TRACK_NOMER, d.OP_RASCH_NOMER,
           d.W_NOMER, d.WT_CODE, wt.WT_NAME,
           CASE WHEN d.W_SIZE = 1 THEN 4 ELSE 8 END AS W_AXLES,
           w.W_PASS_NOMER, w.W_ZEUGN_NOMER, w.W_LOAD_W, w.W_LOAD_VOL, w.W_VOLUME,
           d.OP_W_EMPTY, d.OP_MASSA_PRESET,
           d.OP_MASSA_SHIP + coalesce(d.OP_MASSA_DELTA, 0) AS OP_MASSA_NETTO,
           d.OP_W_EMPTY + d.OP_MASSA_SHIP + coalesce(d.OP_MASSA_DELTA, 0) AS OP_MASSA_BRUTTO,
           d.OP_VOLUM_SHIP + coalesce(d.OP_VOLUM_DELTA, 0) AS OP_VOLUM_NETTO,
           round(((d.OP_W_EMPTY + d.OP_MASSA_SHIP + coalesce(d.OP_MASSA_DELTA, 0))
                  / CASE WHEN d.W_SIZE = 1 THEN 4 ELSE 8 END)::numeric)::double precision AS OP_AXLE_LOAD,
           d.P_NAME, p.P_CODE, d.CH_NOMER, c.CH_NAME, d.CH_DENSITY15,
           coalesce(d.OP_DENSITY_LOAD, nullif(d.OP_DENSITY_SET, 0)) AS OP_DENSITY_LOAD,
           coalesce(d.OP_TEMPER_LOAD, d.OP_TEMPER_SET) AS OP_TEMPER_LOAD,
           (d.T_NOMER::varchar || coalesce(', ' || t2.T_NOMER, ''))::varchar AS CH_TANKS,
           (c.CH_PASSPORT || CASE WHEN c.CH_PASSPORT2 <> '' THEN ', ' || c.CH_PASSPORT2 ELSE '' END)::varchar
               AS CH_PASSPORTS,
           d.ST_NAME, d.OP_SEAL_NOMER, d.OP_SEAL_NOMER2,
           (d.OP_SEAL_NOMER || CASE WHEN btrim(d.OP_SEAL_NOMER2) <> '' THEN ', ' || d.OP_SEAL_NOMER2 ELSE '' END)::varchar
               AS OP_SEALS,
           CASE WHEN btrim(d.OP_SEAL_NOMER2) <> '' THEN 2 ELSE 1 END AS OP_SEAL_COUNT,
           d.OD_ORDER_NOMER, od.OD_ORDER_DATE, od.OD_SOUR_STATION, od.OD_DEST_STATION, od.OD_RESEIVER,
           od.OD_RESEIVER_NOMER, od.OD_PAY_NOMER, d.USER_DS, d.USER_LD,
           dv.kilograms AS OP_MASSA_DEVIATION, dv.percent AS OP_MASSA_DEVIATION_PCT,
           CASE WHEN dv.outside THEN '*' ELSE '' END::varchar AS OP_MASSA_MARK
    FROM dbo.OPER_DETAILS d
    CROSS JOIN LATERAL dbo.shipped_deviation(d.OP_MASSA_PRESET,
        CASE WHEN d.OP_END_TIME IS NOT NULL THEN d.OP_MASSA_SHIP END, d.OP_MASSA_DELTA) AS dv
    JOIN dbo.WAGONS w ON w.W_ID = d.OP_WAGON_ID
    JOIN dbo.WAGONTYPE wt ON wt.WT_ID = w.W_TYPE_ID
    JOIN dbo.CHARGES c ON c.CH_ID = d.OP_CHARGE_ID
    JOIN dbo.PRODUCTS p ON p.P_ID = c.CH_PRODUCT_ID
    JOIN dbo.ORDERDAT od ON od.OD_ID = d.OP_ORDER_ID
    LEFT JOIN dbo.TANKS t2 ON t2.T_ID = c.CH_TANK2_ID;

-- The first moment, to the second, whose date text (dbo.dt19) is not less
-- than p_bound, or with p_after greater than it: the texts compared as every
-- period of the program compares them, so that a period typed in any form
-- selects the same rows, but found as a moment, which an index of the
-- column's own values serves. -infinity when every moment's text qualifies
-- (an empty start), infinity when none does. The date texts grow with the
-- moment from year 1 to 9999, so the moment is found by halving that span.
CREATE FUNCTION dbo.text_bound_moment(p_bound varchar, p_after boolean) RETURNS timestamp
    LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_first constant timestamp := '0001-01-01 00:00:00';
    -- seconds from the first moment: none qualifies at v_low, one does at v_high
    v_low bigint := 0;
    v_high bigint := extract(epoch FROM timestamp '9999-12-31 23:59:59' - v_first)::bigint;
    v_middle bigint;
    v_text varchar;
BEGIN
    v_text := dbo.dt19(v_first);
    IF v_text > p_bound OR (NOT p_after AND v_text = p_bound) THEN
        RETURN '-infinity';
    END IF;
    v_text := dbo.dt19(v_first + make_interval(secs => v_high));
    IF v_text < p_bound OR (p_after AND v_text = p_bound) THEN
        RETURN 'infinity';
    END IF;
    WHILE v_high - v_low > 1 LOOP
        v_middle := (v_low + v_high) / 2;
        v_text := dbo.dt19(v_first + make_interval(secs => v_middle));
        IF v_text > p_bound OR (NOT p_after AND v_text = p_bound) THEN
            v_high := v_middle;
        ELSE
            v_low := v_middle;
        END IF;
    END LOOP;
    RETURN v_first + make_interval(secs => v_high);
END
$$;

GRANT EXECUTE ON FUNCTION dbo.text_bound_moment(varchar, boolean) TO veks_user;

-- The waybill's operation. Its identifier is also a condition of its own, a
-- value known before the operations are read, so that each table's primary
-- key finds the one operation instead of every operation being joined first.
CREATE VIEW dbo.V_REPORT_WAYBILL AS
    SELECT r.TYPE_REP, r.RP_TIME, s.*
    FROM dbo.V_REPORT_PARAM r
    JOIN dbo.report_shipment s ON s.OP_ID = r.OP_ID
    WHERE r.TYPE_REP IN (1, 2)
      AND s.OP_ID = (SELECT p.OP_ID FROM dbo.V_REPORT_PARAM p);

-- The registry: the shipments whose loading ended within the period, both
-- bounds included, as the texts of the period compare with the date text of
-- the end of loading. The period is a range of moments known before the
-- operations are read, which the index of the end of loading of each table
-- serves (031_report_indexes.sql).
CREATE VIEW dbo.V_REPORT_REGISTRY AS
    SELECT r.TYPE_REP, r.START_TIME, r.END_TIME, r.RP_TIME, s.*
    FROM dbo.V_REPORT_PARAM r
    CROSS JOIN dbo.report_shipment s
    WHERE r.TYPE_REP = 3
      AND s.OP_END_TIME >= (SELECT dbo.text_bound_moment(p.START_TIME, false) FROM dbo.V_REPORT_PARAM p)
      AND s.OP_END_TIME < (SELECT dbo.text_bound_moment(p.END_TIME, true) FROM dbo.V_REPORT_PARAM p);

GRANT SELECT ON dbo.V_REPORT_PARAM, dbo.V_REPORT_WAYBILL, dbo.V_REPORT_REGISTRY TO veks_user;

-- Where the calling connection stores: its workstation and the report key of
-- the session it presented, if any.
CREATE FUNCTION dbo.report_param_key_hash() RETURNS bytea
    LANGUAGE sql STABLE
    RETURN (SELECT s.US_REPORT_KEY_HASH FROM dbo.USER_SESSIONS s
            WHERE s.US_ID = (dbo.this_connection()).CS_US_ID AND s.US_DB_USER = session_user);

CREATE FUNCTION dbo.report_param_forget() RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = dbo, pg_temp
BEGIN ATOMIC
    DELETE FROM dbo.REPORT_PARAM r
    WHERE r.RP_USER = session_user
      AND r.RP_CLIENT = dbo.session_client()
      AND r.RP_KEY_HASH IS NOT DISTINCT FROM dbo.report_param_key_hash();
END;

-- Stores one parameter set as the newest of its workstation. The sets of
-- ended sessions are kept a day, long enough for any report program that
-- was started to read its own; the newest set always stays.
CREATE FUNCTION dbo.report_param_store(p_type integer, p_op integer, p_start varchar, p_end varchar)
    RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_id integer;
BEGIN
    INSERT INTO dbo.REPORT_PARAM AS r (TYPE_REP, OP_ID, START_TIME, END_TIME, RP_KEY_HASH)
    VALUES (p_type, p_op, p_start, p_end, dbo.report_param_key_hash())
    ON CONFLICT ON CONSTRAINT report_param_session_key DO UPDATE
        SET TYPE_REP = excluded.TYPE_REP, OP_ID = excluded.OP_ID, START_TIME = excluded.START_TIME,
            END_TIME = excluded.END_TIME, RP_TIME = excluded.RP_TIME,
            RP_STORED = nextval('dbo.report_param_stored_seq')
    RETURNING r.RP_ID INTO v_id;
    DELETE FROM dbo.REPORT_PARAM r
    WHERE r.RP_USER = session_user
      AND r.RP_CLIENT = dbo.session_client()
      AND r.RP_TIME < localtimestamp - interval '1 day'
      AND r.RP_ID <> v_id;
    RETURN v_id;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.report_param_key_hash(), dbo.report_param_forget(),
    dbo.report_param_store(integer, integer, varchar, varchar) FROM PUBLIC;

-- The waybill of one operation: Type_Rep 1 (four-axle) or 2 (eight-axle).
CREATE FUNCTION dbo.Proc_Upd_Report_Param(type_rep integer, op_id integer)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_type_rep ALIAS FOR type_rep;
    p_op_id ALIAS FOR op_id;
    v_type integer := p_type_rep;
    v_op integer := p_op_id;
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
    RETURN QUERY VALUES (dbo.report_param_store(v_type, v_op, NULL, NULL), 0, ''::varchar);
END
$$;

-- The registry (Type_Rep 3) or the shift summary (4) of a period, the two
-- bounds as the user typed them.
CREATE FUNCTION dbo.Proc_Upd_Report_Param2(type_rep integer, start_time varchar,
                                           end_time varchar)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    p_type_rep ALIAS FOR type_rep;
    p_start_time ALIAS FOR start_time;
    p_end_time ALIAS FOR end_time;
    v_type integer := p_type_rep;
    v_start varchar := btrim(coalesce(p_start_time, ''));
    v_end varchar := btrim(coalesce(p_end_time, ''));
    v_id integer;
BEGIN
    IF v_type IS NULL OR v_type NOT IN (3, 4) THEN
        PERFORM dbo.report_param_forget();
        RETURN QUERY VALUES (0, 2, 'Тип отчета указан неверно!'::varchar); RETURN;
    END IF;
    BEGIN
        v_id := dbo.report_param_store(v_type, NULL, v_start, v_end);
    EXCEPTION
        WHEN data_exception THEN  -- a bound longer than any date-time text
            PERFORM dbo.report_param_forget();
            RETURN QUERY VALUES (0, 2, 'Период отчета указан неверно!'::varchar); RETURN;
    END;
    RETURN QUERY VALUES (v_id, 0, ''::varchar);
END
$$;

-- The report program presents the report key it was handed, by its proof
-- for the value last issued to the connection (dbo.Proc_USER_SESSION_NONCE):
-- from now on the connection reads the parameters stored under it. RES_ID is
-- the stored report type, or 0 with code 1 when this database login stored
-- nothing under the key; the connection then presents no key.
CREATE FUNCTION dbo.Proc_REPORT_SESSION(p_rp_proof varchar)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = dbo, pg_temp
    SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_type integer;
BEGIN
    UPDATE dbo.CONNECTION_SESSIONS c
    SET CS_NONCE = NULL,
        -- an empty hash, which no key has, when the proof fits none
        CS_REPORT_KEY_HASH = coalesce((SELECT r.RP_KEY_HASH FROM dbo.REPORT_PARAM r
                                       WHERE r.RP_USER = session_user AND r.RP_KEY_HASH IS NOT NULL
                                         AND dbo.proof_opens(c.CS_NONCE, r.RP_KEY_HASH, p_rp_proof)
                                       LIMIT 1), ''::bytea)
    WHERE c.CS_TOKEN = (dbo.this_connection()).CS_TOKEN;
    SELECT r.TYPE_REP INTO v_type FROM dbo.REPORT_PARAM r
    WHERE r.RP_USER = session_user AND r.RP_KEY_HASH = dbo.presented_report_key_hash();
    IF v_type IS NULL THEN
        RETURN QUERY VALUES (0, 1, 'Параметры отчета не найдены!'::varchar); RETURN;
    END IF;
    RETURN QUERY VALUES (v_type, 0, ''::varchar);
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.Proc_Upd_Report_Param(integer, integer),
    dbo.Proc_Upd_Report_Param2(integer, varchar, varchar), dbo.Proc_REPORT_SESSION(varchar) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dbo.Proc_Upd_Report_Param(integer, integer),
    dbo.Proc_Upd_Report_Param2(integer, varchar, varchar), dbo.Proc_REPORT_SESSION(varchar) TO veks_user;

-- The change history (its table and triggers: 014_change_history.sql): the
-- views that read it with the captions the dialogs give the columns and the
-- values as a user reads them, and the retention job.

-- Names the acting user of the changes the current statement makes, as the
-- history's trigger reads it (014_change_history.sql); NULL names nobody.
CREATE FUNCTION dbo.name_acting_user(p_user_id integer) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    PERFORM set_config('veks.acting_user',
                       coalesce(p_user_id || '@' || extract(epoch FROM statement_timestamp()), ''), true);
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.name_acting_user(integer) FROM PUBLIC;

-- The recorded columns: their caption, their place in the dialog's order and
-- how their values read. A column missing here is shown by its name.
CREATE VIEW dbo.HISTORY_COLUMNS AS
    SELECT c.H_TABLE, c.H_COLUMN, c.H_POS, c.H_CAPTION, c.H_KIND
    FROM (VALUES
        ('OPERS', 'op_nomer', 1, '№ заказа', NULL),
        ('OPERS', 'op_wagon_id', 2, 'Номер цистерны', 'wagon'),
        ('OPERS', 'op_charge_id', 3, 'Загрузка №', 'charge'),
        ('OPERS', 'op_massa_preset', 4, 'Заданный вес [кг]', NULL),
        ('OPERS', 'op_density_set', 5, 'Поправочная плотность [кг/м3]', NULL),
        ('OPERS', 'op_temper_set', 6, 'Температура при наливе [гр.С]', NULL),
        ('OPERS', 'op_order_id', 7, 'Приказ', 'order'),
        ('OPERS', 'op_track_nomer', 8, 'Путь налива', NULL),
        ('OPERS', 'op_rasch_nomer', 9, 'Маршрут налива', NULL),
        ('OPERS', 'op_sealtype_id', 10, 'Тип ЗПУ', 'sealtype'),
        ('OPERS', 'op_seal_nomer', 11, 'Номер ЗПУ', NULL),
        ('OPERS', 'op_seal_nomer2', 12, 'Номер второго ЗПУ', NULL),
        ('OPERS', 'op_is_active', 13, 'Активный заказ', 'yes'),
        ('OPERS', 'op_dispo_date', 14, 'Дата создания', 'time'),
        ('OPERS', 'op_dispo_user_id', 15, 'Оформил', 'user'),
        ('OPERS', 'op_start_time', 16, 'Начало налива', 'time'),
        ('OPERS', 'op_end_time', 17, 'Окончание налива', 'time'),
        ('OPERS', 'op_load_user_id', 18, 'Отгрузил', 'user'),
        ('OPERS', 'op_empty_real', 19, 'Тара [кг]', NULL),
        ('OPERS', 'op_massa_ship', 20, 'Отгружено [кг]', NULL),
        ('OPERS', 'op_volum_ship', 21, 'Отгружено [м3]', NULL),
        ('OPERS', 'op_temper_load', 22, 'Усредненная температура [гр.С]', NULL),
        ('OPERS', 'op_density_load', 23, 'Усредненная плотность [кг/куб.м]', NULL),
        ('OPERS', 'op_level_pos', 24, 'Уровень заполнения (инфо) [см]', NULL),
        ('OPERS', 'op_massa_delta', 25, 'Корректировка массы [кг]', NULL),
        ('OPERS', 'op_volum_delta', 26, 'Корректировка объема [м3]', NULL),
        ('OPERS', 'op_lstate', 27, 'Состояние заказа', 'state'),
        ('OPERS', 'op_error', 28, 'Ошибка', NULL),
        ('OPERS', 'op_archived_at', 29, 'Перенесен в архив', 'time'),
        ('OPERS', 'op_seal_reuse', 30, 'Подтвержден повтор номера ЗПУ', NULL),
        ('SEALTYPE', 'st_code', 1, 'Код типа ЗПУ', NULL),
        ('SEALTYPE', 'st_name', 2, 'Название типа ЗПУ', NULL),
        ('WAGONTYPE', 'wt_code', 1, 'Код типа цистерны', NULL),
        ('WAGONTYPE', 'wt_name', 2, 'Название типа цистерны', NULL),
        ('WAGONTYPE', 'wt_empty', 3, 'Вес тары [кг]', NULL),
        ('WAGONTYPE', 'wt_loadw', 4, 'Макс. вес нетто [кг]', NULL),
        ('WAGONTYPE', 'wt_maxw', 5, 'Макс. вес брутто [кг]', NULL),
        ('WAGONTYPE', 'wt_volume', 6, 'Макс.объем налива [м3]', NULL),
        ('WAGONTYPE', 'wt_loadvol', 7, 'Объем взлива [м3]', NULL),
        ('WAGONTYPE', 'wt_size', 8, 'Размер', 'size'),
        ('WAGONS', 'w_nomer', 1, 'Номер цистерны', NULL),
        ('WAGONS', 'w_type_id', 2, 'Тип цистерны', 'wagontype'),
        ('WAGONS', 'w_empty_w', 3, 'Вес тары [кг]', NULL),
        ('WAGONS', 'w_load_w', 4, 'Макс. вес нетто [кг]', NULL),
        ('WAGONS', 'w_max_w', 5, 'Макс. вес брутто [кг]', NULL),
        ('WAGONS', 'w_volume', 6, 'Объем цистерны [м3]', NULL),
        ('WAGONS', 'w_load_vol', 7, 'Объем взлива [м3]', NULL),
        ('WAGONS', 'w_pass_nomer', 8, 'Номер паспорта', NULL),
        ('WAGONS', 'w_zeugn_nomer', 9, 'Номер свидетельства', NULL),
        ('WAGONS', 'w_size', 10, 'Размер', 'size'),
        ('WAGONS', 'w_key_active', 11, 'Блокирована', 'blocked'),
        ('WAGONS', 'w_comment', 12, 'Комментарий', NULL),
        ('TANKS', 't_nomer', 1, 'Номер резервуара', NULL),
        ('TANKS', 't_code', 2, 'Код резервуара', NULL),
        ('TANKS', 't_name', 3, 'Название резервуара', NULL),
        ('PRODUCTS', 'p_nomer', 1, 'Номер продукта', NULL),
        ('PRODUCTS', 'p_code', 2, 'Код продукта', NULL),
        ('PRODUCTS', 'p_name', 3, 'Название продукта', NULL),
        ('PRODUCTS', 'p_density', 4, 'Плотность продукта [кг/куб.м]', NULL),
        ('PRODUCTS', 'p_pipe_nomer', 5, 'Номер маршрута', NULL),
        ('PRODUCTS', 'p_sort_nomer', 6, 'Номер сорта', NULL),
        ('CHARGES', 'ch_name', 1, 'Название загрузки', NULL),
        ('CHARGES', 'ch_nomer', 2, 'Номер загрузки', NULL),
        ('CHARGES', 'ch_tank_id', 3, 'Номер резервуара', 'tank'),
        ('CHARGES', 'ch_passport', 4, 'Паспорт', NULL),
        ('CHARGES', 'ch_product_id', 5, 'Продукт', 'product'),
        ('CHARGES', 'ch_density15', 6, 'Плотность при 15гр.С', NULL),
        ('CHARGES', 'ch_tank2_id', 7, 'Номер резервуара 2', 'tank'),
        ('CHARGES', 'ch_passport2', 8, 'Паспорт 2', NULL),
        ('CHARGES', 'ch_key_active', 9, 'Блокировка', 'blocked'),
        ('ORDERDAT', 'od_order_nomer', 1, 'Номер приказа', NULL),
        ('ORDERDAT', 'od_order_date', 2, 'Дата приказа', 'date'),
        ('ORDERDAT', 'od_dest_station', 3, 'Станция отправления', NULL),
        ('ORDERDAT', 'od_key_active', 4, 'Активный', 'yes'),
        ('USERS', 'u_login', 1, 'Login', NULL),
        ('USERS', 'u_famaly', 2, 'Фамилия', NULL),
        ('USERS', 'u_name', 3, 'Имя', NULL),
        ('USERS', 'u_access_id', 4, 'Тип доступа', 'access'),
        ('USERS', 'u_key_active', 5, 'Блокирован', 'blocked'),
        ('USERS', 'u_psw_hash', 6, 'Пароль', NULL)
    ) AS c(H_TABLE, H_COLUMN, H_POS, H_CAPTION, H_KIND);

-- A recorded value as the user reads it: names in place of identifiers, the
-- load state by its name, flags as "Да" or "Нет", times as DD.MM.YYYY
-- hh:mm:ss; the empty text for none. It runs as its owner, who reads the
-- catalogs that the workstations read through their views.
CREATE FUNCTION dbo.history_value_text(p_kind varchar, p_value jsonb) RETURNS varchar
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_text varchar := p_value #>> '{}';
    v_id integer;
    v_name varchar;
BEGIN
    IF v_text IS NULL THEN
        RETURN '';
    END IF;
    IF p_kind IN ('wagon', 'charge', 'order', 'sealtype', 'user', 'wagontype', 'product', 'tank', 'access') THEN
        v_id := v_text::integer;
        v_name := CASE p_kind
            WHEN 'wagon' THEN (SELECT w.W_NOMER FROM dbo.WAGONS w WHERE w.W_ID = v_id)
            WHEN 'charge' THEN (SELECT c.CH_NOMER FROM dbo.CHARGES c WHERE c.CH_ID = v_id)
            WHEN 'order' THEN (SELECT o.OD_ORDER_NOMER::varchar FROM dbo.ORDERDAT o WHERE o.OD_ID = v_id)
            WHEN 'sealtype' THEN (SELECT s.ST_NAME FROM dbo.SEALTYPE s WHERE s.ST_ID = v_id)
            WHEN 'user' THEN (SELECT dbo.user_caption(u) FROM dbo.USERS u WHERE u.U_ID = v_id)
            WHEN 'wagontype' THEN (SELECT t.WT_CODE FROM dbo.WAGONTYPE t WHERE t.WT_ID = v_id)
            WHEN 'product' THEN (SELECT p.P_NAME FROM dbo.PRODUCTS p WHERE p.P_ID = v_id)
            WHEN 'tank' THEN (SELECT t.T_NOMER::varchar FROM dbo.TANKS t WHERE t.T_ID = v_id)
            WHEN 'access' THEN (SELECT a.AT_NAME FROM dbo.ACCESS_TYPES a WHERE a.AT_ID = v_id)
        END;
        -- a row deleted since: its identifier
        RETURN coalesce(v_name, '#' || v_text);
    END IF;
    RETURN CASE p_kind
        WHEN 'time' THEN to_char(v_text::timestamp, 'DD.MM.YYYY HH24:MI:SS')
        WHEN 'date' THEN to_char(v_text::date, 'DD.MM.YYYY')
        WHEN 'yes' THEN CASE v_text WHEN '1' THEN 'Да' WHEN '0' THEN 'Нет' ELSE v_text END
        WHEN 'blocked' THEN CASE v_text WHEN '0' THEN 'Да' WHEN '1' THEN 'Нет' ELSE v_text END
        WHEN 'size' THEN CASE v_text WHEN '1' THEN 'Четырехосная цистерна'
                                     WHEN '3' THEN 'Восьмиосная цистерна' ELSE v_text END
        WHEN 'state' THEN CASE v_text WHEN '1' THEN 'Готов к наливу' WHEN '2' THEN 'Отгрузка'
                                      WHEN '3' THEN 'Закрыт' WHEN '4' THEN 'Приостановлен'
                                      WHEN '5' THEN 'Перелив' WHEN '6' THEN 'Выбран для налива'
                                      ELSE v_text END
        ELSE v_text
    END;
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.history_value_text(varchar, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dbo.history_value_text(varchar, jsonb) TO veks_user;

-- One row for each recorded column of each history row (one row, without a
-- column, for a move to the archive); the rack's control system is named
-- after its operator, a change made without a program's session by the
-- database login in brackets.
CREATE VIEW dbo.HISTORY_ENTRIES AS
    SELECT h.H_ID, h.H_TIME, to_char(h.H_TIME, 'DD.MM.YYYY HH24:MI:SS')::varchar AS H_TIME_T,
           h.H_TABLE, h.H_ROW_ID, h.H_ROW_TEXT,
           (CASE WHEN h.H_BY_RACK = 1 AND h.H_USER_NAME = '' THEN 'АСУ налива'
                 WHEN h.H_BY_RACK = 1 THEN h.H_USER_NAME || ' (АСУ налива)'
                 WHEN h.H_USER_NAME <> '' THEN h.H_USER_NAME
                 ELSE '[' || (h.H_DB_USER COLLATE "default") || ']' END)::varchar AS H_USER,
           ((h.H_DB_USER COLLATE "default") || ' ' || h.H_CLIENT)::varchar AS H_WORKSTATION,
           (CASE h.H_ACTION WHEN 'I' THEN 'Создание' WHEN 'U' THEN 'Изменение'
                            WHEN 'D' THEN 'Удаление' ELSE 'Перенос в архив' END)::varchar AS H_ACTION,
           coalesce(c.H_CAPTION, upper(f.key), 'Перенесен в архив')::varchar AS H_FIELD,
           dbo.history_value_text(c.H_KIND, h.H_OLD -> f.key) AS H_FROM,
           dbo.history_value_text(c.H_KIND, h.H_NEW -> f.key) AS H_TO,
           coalesce(c.H_POS, CASE WHEN f.key IS NULL THEN 0 ELSE 99 END) AS H_POS
    FROM dbo.CHANGE_HISTORY h
    LEFT JOIN LATERAL jsonb_object_keys(coalesce(h.H_OLD, '{}') || coalesce(h.H_NEW, '{}')) AS f(key) ON true
    LEFT JOIN dbo.HISTORY_COLUMNS c
        ON c.H_TABLE = CASE h.H_TABLE WHEN 'OPERS_ARCHIV' THEN 'OPERS' ELSE h.H_TABLE END
       AND c.H_COLUMN = f.key;

-- The history of operations, current or archived, by OP_ID. The program
-- lists one operation's newest first: ORDER BY H_TIME DESC, H_ID DESC, H_POS.
CREATE VIEW dbo.V_OPER_HISTORY AS
    SELECT e.H_ROW_ID AS OP_ID, nullif(e.H_ROW_TEXT, '')::integer AS OP_NOMER, e.H_TIME, e.H_TIME_T,
           e.H_USER, e.H_FIELD, e.H_FROM, e.H_TO, e.H_ACTION, e.H_WORKSTATION, e.H_ID, e.H_POS
    FROM dbo.HISTORY_ENTRIES e
    WHERE e.H_TABLE IN ('OPERS', 'OPERS_ARCHIV');

-- The history of the catalogs: which catalog, the row's identifier and the
-- row as users name it (number, code, login).
CREATE VIEW dbo.V_CATALOG_HISTORY AS
    SELECT (CASE e.H_TABLE WHEN 'SEALTYPE' THEN 'Типы ЗПУ' WHEN 'WAGONTYPE' THEN 'Типы цистерн'
                           WHEN 'WAGONS' THEN 'Цистерны' WHEN 'TANKS' THEN 'Резервуары'
                           WHEN 'PRODUCTS' THEN 'Продукты' WHEN 'CHARGES' THEN 'Загрузки'
                           WHEN 'ORDERDAT' THEN 'Приказы на налив' WHEN 'USERS' THEN 'Пользователи'
                           ELSE e.H_TABLE END)::varchar AS H_CATALOG,
           e.H_TABLE, e.H_ROW_ID, e.H_ROW_TEXT AS H_RECORD, e.H_TIME, e.H_TIME_T, e.H_USER,
           e.H_FIELD, e.H_FROM, e.H_TO, e.H_ACTION, e.H_WORKSTATION, e.H_ID, e.H_POS
    FROM dbo.HISTORY_ENTRIES e
    WHERE e.H_TABLE NOT IN ('OPERS', 'OPERS_ARCHIV');

GRANT SELECT ON dbo.V_OPER_HISTORY, dbo.V_CATALOG_HISTORY TO veks_user;

-- The retention job's removals, run by the owner of the history table (not
-- by the program): the history older than p_days days (default: the setting
-- HISTORY_KEEP_DAYS), which the history's trigger lets through and no other
-- delete; the journal's events older than p_journal_days days (default:
-- JOURNAL_KEEP_DAYS) unless p_journal is false; the login refusals older than LOGIN_REFUSALS_KEEP_DAYS
-- and the places of logins not accepted there for as long as they count
-- (functions/001_users.sql). One row for each table, with the rows removed
-- and the rows left, from which tools/setup/retention.sh, the job itself,
-- decides which tables to vacuum, index anew and analyze once this has been
-- committed: a table that lost most of its rows keeps index pages for all of
-- them, and the planner, reading those pages as the index's size, turns the
-- lists' streaming index scans into a scan and sort of the whole table.
CREATE FUNCTION dbo.retention_purge(p_days integer DEFAULT NULL, p_journal_days integer DEFAULT NULL,
    p_journal boolean DEFAULT true)
    RETURNS TABLE (TABLE_NAME varchar, REMOVED bigint, REMAINING bigint)
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v_days integer := coalesce(p_days, dbo.setting('HISTORY_KEEP_DAYS', 1830));
    v_journal_days integer := coalesce(p_journal_days, dbo.setting('JOURNAL_KEEP_DAYS', 1830));
    v_removed bigint;
BEGIN
    IF v_days < 0 OR v_journal_days < 0 THEN
        RAISE EXCEPTION 'a retention period cannot be negative' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM set_config('veks.history_retention', 'on', true);
    DELETE FROM dbo.CHANGE_HISTORY h WHERE h.H_TIME < localtimestamp - make_interval(days => v_days);
    GET DIAGNOSTICS v_removed = ROW_COUNT;
    PERFORM set_config('veks.history_retention', '', true);
    RETURN QUERY SELECT 'dbo.change_history'::varchar, v_removed, (SELECT count(*) FROM dbo.CHANGE_HISTORY);

    -- Without the journal, no row of it: counting the events costs a scan.
    IF p_journal THEN
        DELETE FROM dbo.JOURNAL_EVENTS j WHERE j.EVENT_TIME < localtimestamp - make_interval(days => v_journal_days);
        GET DIAGNOSTICS v_removed = ROW_COUNT;
        RETURN QUERY SELECT 'dbo.journal_events'::varchar, v_removed, (SELECT count(*) FROM dbo.JOURNAL_EVENTS);
    END IF;

    DELETE FROM dbo.LOGIN_REFUSALS r
    WHERE r.LR_MINUTE < localtimestamp - make_interval(days => dbo.setting('LOGIN_REFUSALS_KEEP_DAYS', 90));
    GET DIAGNOSTICS v_removed = ROW_COUNT;
    RETURN QUERY SELECT 'dbo.login_refusals'::varchar, v_removed, (SELECT count(*) FROM dbo.LOGIN_REFUSALS);

    DELETE FROM dbo.LOGIN_PLACES p WHERE p.LP_ACCEPTED < localtimestamp - interval '90 days';
    GET DIAGNOSTICS v_removed = ROW_COUNT;
    RETURN QUERY SELECT 'dbo.login_places'::varchar, v_removed, (SELECT count(*) FROM dbo.LOGIN_PLACES);
END
$$;

-- The history's removals as they always were, as a status row: RES_ID is the
-- number of rows of history removed; a negative period is refused. It leaves
-- the journal alone: a mass delete of events wants the index rebuild that
-- only tools/setup/retention.sh does, outside a transaction.
CREATE FUNCTION dbo.history_purge(p_days integer DEFAULT NULL)
    RETURNS TABLE (RES_ID integer, RES_CODE integer, RES_MSG varchar)
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
BEGIN
    IF coalesce(p_days, dbo.setting('HISTORY_KEEP_DAYS', 1830)) < 0 THEN
        RETURN QUERY VALUES (0, 2, 'Срок хранения истории изменений указан неверно!'::varchar);
        RETURN;
    END IF;
    RETURN QUERY SELECT r.REMOVED::integer, 0, ''::varchar
                 FROM dbo.retention_purge(p_days, NULL, false) r WHERE r.TABLE_NAME = 'dbo.change_history';
END
$$;

REVOKE EXECUTE ON FUNCTION dbo.retention_purge(integer, integer, boolean) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION dbo.history_purge(integer) FROM PUBLIC;

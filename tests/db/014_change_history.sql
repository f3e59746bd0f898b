-- The change history: who changed what in an operation and in the catalogs,
-- from the dispatcher's creation over the rack's reports to a correction;
-- what it never holds; and that nobody but the retention job removes any of it.
BEGIN;
SELECT plan(37);

\ir fixtures/users.sql
\ir fixtures/catalog.sql
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_PSW_HASH)
VALUES ('t_loader', 'Наливов', 'Игорь', 2, public.crypt('t_loader-pw', public.gen_salt('bf', 4)))
RETURNING U_ID AS loader \gset
CREATE ROLE t_station LOGIN IN ROLE veks_user;

SELECT is(array_agg(column_name::text ORDER BY ordinal_position), c.cols, c.view || ' columns')
FROM (VALUES
    ('v_oper_history', ARRAY['op_id', 'op_nomer', 'h_time', 'h_time_t', 'h_user', 'h_field', 'h_from',
                             'h_to', 'h_action', 'h_workstation', 'h_id', 'h_pos']),
    ('v_catalog_history', ARRAY['h_catalog', 'h_table', 'h_row_id', 'h_record', 'h_time', 'h_time_t',
                                'h_user', 'h_field', 'h_from', 'h_to', 'h_action', 'h_workstation',
                                'h_id', 'h_pos'])
) AS c(view, cols)
JOIN information_schema.columns ic ON ic.table_schema = 'dbo' AND ic.table_name = c.view
GROUP BY c.view, c.cols
ORDER BY c.view;

-- Created by a dispatcher, loaded at the rack by its operator, corrected by
-- another dispatcher.
SELECT pg_temp.login_as('t_admin');
SELECT res_id AS op FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 61369, 0, 50,
                                                845.3, 'С-1', '', 1, :admin) \gset
SELECT OP_NOMER AS nomer FROM dbo.OPERS WHERE OP_ID = :op \gset
SET ROLE veks_rack;
SELECT is((SELECT res_code FROM dbo.rack_select_for_loading(:nomer, :loader)), 0, 'the rack selects the car');
SELECT is((SELECT res_code FROM dbo.rack_start_loading(:nomer, :loader, 23650)), 0, 'loading starts');
SELECT is((SELECT res_code FROM dbo.rack_loading_progress(:nomer, 30000, 35.5, 55, 846)), 0, 'progress');
SELECT is((SELECT res_code FROM dbo.rack_end_loading(:nomer, 61300, 72.5, 55.2, 845.6, 210)), 0,
          'loading ends with the rack''s figures');
RESET ROLE;
SELECT pg_temp.login_as('t_oper');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_OPERATION(:op, :wagon, :charge, :order, 1, 1, 61369, 23650, 50,
                                                       :admin, 845.3, 1, 3, 0, 55.2, 845.6, 61250, 72.5, 0, 0,
                                                       :st, 'С-1', '', 0, :oper)),
          0, 'the dispatcher corrects the shipped mass');

SELECT results_eq(
    format($$SELECT H_ACTION, H_USER, count(DISTINCT H_ID) FROM dbo.V_OPER_HISTORY WHERE OP_ID = %s
             GROUP BY H_ACTION, H_USER ORDER BY min(H_ID)$$, :op),
    $$VALUES ('Создание'::varchar, 'Админов Олег'::varchar, 1::bigint),
             ('Изменение', 'Наливов Игорь (АСУ налива)', 4),
             ('Изменение', 'Операторов Петр', 1)$$,
    'one history row per change: the creation, four reports of the rack under its operator, the correction');
SELECT results_eq(
    format($$SELECT H_USER, H_FROM, H_TO FROM dbo.V_OPER_HISTORY
             WHERE OP_ID = %s AND H_FIELD = 'Отгружено [кг]' ORDER BY H_ID DESC$$, :op),
    $$VALUES ('Операторов Петр'::varchar, '61300'::varchar, '61250'::varchar),
             ('Наливов Игорь (АСУ налива)', '30000', '61300'),
             ('Наливов Игорь (АСУ налива)', '', '30000')$$,
    'the correction shows the rack''s figure beside the dispatcher''s, newest first');
SELECT is((SELECT count(*) FROM dbo.V_OPER_HISTORY
           WHERE OP_ID = :op AND H_USER = 'Операторов Петр'), 1::bigint,
          'the correction records only the one column it changed');
SELECT results_eq(
    format($$SELECT H_FIELD, H_FROM, H_TO FROM dbo.V_OPER_HISTORY
             WHERE OP_ID = %s AND H_FIELD IN ('Номер цистерны', 'Заданный вес [кг]', 'Активный заказ',
                                              'Оформил', 'Состояние заказа', 'Отгрузил', 'Номер второго ЗПУ')
             ORDER BY H_ID, H_POS$$, :op),
    $$VALUES ('Номер цистерны'::varchar, ''::varchar, '50012343'::varchar),
             ('Заданный вес [кг]', '', '61369'),
             ('Активный заказ', '', 'Да'),
             ('Оформил', '', 'Админов Олег'),
             ('Состояние заказа', '', 'Готов к наливу'),
             ('Состояние заказа', 'Готов к наливу', 'Выбран для налива'),
             ('Отгрузил', '', 'Наливов Игорь'),
             ('Состояние заказа', 'Выбран для налива', 'Отгрузка'),
             ('Состояние заказа', 'Отгрузка', 'Закрыт')$$,
    'the captions of the dialogs and readable values: names for identifiers, states by name, an empty text not at all');
SELECT row_eq($$SELECT count(*) FILTER (WHERE H_BY_RACK = 1 AND H_U_ID = $$ || :loader || $$),
                       count(*) FILTER (WHERE H_BY_RACK = 0 AND H_U_ID IN ($$ || :admin || ', ' || :oper || $$)),
                       count(*) FILTER (WHERE H_DB_USER = session_user AND H_CLIENT = 'local'),
                       count(*)
                FROM dbo.CHANGE_HISTORY WHERE H_TABLE = 'OPERS'$$,
              ROW(4::bigint, 2::bigint, 6::bigint, 6::bigint),
              'the rack''s rows are marked as its own with the operator it named; all name the workstation');

-- A client may write the setting itself, for the very statement: without
-- the session of the user it names, it names nobody.
CREATE FUNCTION pg_temp.forged_move_back(p_user integer, p_op integer) RETURNS void
    LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM set_config('veks.acting_user', p_user || '@' || extract(epoch FROM statement_timestamp()), true);
    UPDATE dbo.OPERS SET OP_START_TIME = OP_START_TIME - interval '40 days',
                         OP_END_TIME = OP_END_TIME - interval '40 days'
    WHERE OP_ID = p_op;
END
$$;
RESET veks.connection;
SELECT pg_temp.forged_move_back(:admin, :op);
SELECT row_eq(format($$SELECT H_U_ID, H_USER_NAME FROM dbo.CHANGE_HISTORY
                       WHERE H_TABLE = 'OPERS' AND H_ROW_ID = %s ORDER BY H_ID DESC LIMIT 1$$, :op),
              ROW(NULL::integer, ''::varchar), 'a change without the session names no user');
SELECT is((SELECT H_USER FROM dbo.V_OPER_HISTORY WHERE OP_ID = :op ORDER BY H_ID DESC LIMIT 1),
          ('[' || session_user || ']')::varchar, 'but the database login that made it');

-- Archived, the operation keeps its history, and the move is one row.
SELECT is((SELECT res_id FROM dbo.archive_closed_operations(30)), 1, 'the operation goes to the archive');
SELECT results_eq(
    format($$SELECT H_ACTION, H_FIELD, H_FROM, H_TO FROM dbo.V_OPER_HISTORY
             WHERE OP_ID = %s AND H_ACTION IN ('Удаление', 'Перенос в архив')$$, :op),
    $$VALUES ('Перенос в архив'::varchar, 'Перенесен в архив'::varchar, ''::varchar, ''::varchar)$$,
    'the move to the archive is one row, not a deletion');
SELECT is((SELECT count(DISTINCT H_ID) FROM dbo.V_OPER_HISTORY WHERE OP_ID = :op), 8::bigint,
          'and the history before it stays with the operation');

-- The catalogs, a password without its hash, a hash made anew at a login.
SELECT pg_temp.login_as('t_admin');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_SEALTYPE('СП', 'Спрут-888', :st, :admin)), 0, 'a seal type is renamed');
SELECT is((SELECT res_code FROM dbo.Proc_Upd_Psw_USER(:guest, 'новый-пароль', :admin)), 0, 'a password is changed');
SELECT results_eq(
    $$SELECT H_CATALOG, H_RECORD, H_USER, H_ACTION, H_FIELD, H_FROM, H_TO FROM dbo.V_CATALOG_HISTORY
      WHERE H_USER = 'Админов Олег' ORDER BY H_ID$$,
    $$VALUES ('Типы ЗПУ'::varchar, 'СП'::varchar, 'Админов Олег'::varchar, 'Изменение'::varchar,
              'Название типа ЗПУ'::varchar, 'Спрут-777'::varchar, 'Спрут-888'::varchar),
             ('Пользователи', 't_guest', 'Админов Олег', 'Изменение', 'Пароль', '***', '***')$$,
    'the catalogs'' history names the catalog, the record, the user and the field');
SELECT is((SELECT count(*) FROM dbo.CHANGE_HISTORY
           WHERE coalesce(H_OLD::text, '') || coalesce(H_NEW::text, '') LIKE '%$2a$%'), 0::bigint,
          'no password hash is ever copied into the history');
SELECT count(*) AS before_login FROM dbo.CHANGE_HISTORY \gset
UPDATE dbo.SETTINGS SET S_VALUE = 5 WHERE S_NAME = 'PASSWORD_HASH_COST';
SELECT pg_temp.login_as('t_oper');
SELECT row_eq($$SELECT left(U_PSW_HASH, 7), (SELECT count(*) FROM dbo.CHANGE_HISTORY)
                FROM dbo.USERS WHERE U_LOGIN = 't_oper'$$,
              ROW('$2a$05$'::text, :before_login::bigint),
              'the hash made anew at a login, of the same password, is no change of it');

-- A refused change leaves no history row.
SELECT count(*) AS before_refusals FROM dbo.CHANGE_HISTORY \gset
SELECT res_id AS op2 FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 60000, 0, 50,
                                                 845.3, 'С-2', '', 1, :oper) \gset
SELECT OP_NOMER AS nomer2 FROM dbo.OPERS WHERE OP_ID = :op2 \gset
SELECT count(*) AS before_refusals FROM dbo.CHANGE_HISTORY \gset
SELECT is(array_agg(c.code ORDER BY c.n), ARRAY[1, 2, 2, 4, 5], 'five changes are refused')
FROM (VALUES
    (1, (SELECT res_code FROM dbo.Proc_Upd_OPERATION(:op2, :wagon, :charge, :order, 1, 1, 60000, 0, 50, :oper,
                                                     845.3, 1, 1, 0, 0, 0, 0, 0, 0, 0, :st, 'С-2', '', 0, :guest))),
    (2, (SELECT res_code FROM dbo.Proc_Upd_OPERATION(:op2, :wagon, :charge, :order, 1, 1, 60000, 0, 50, :oper,
                                                     845.3, 1, 1, 0, 0, 0, 0, 0, 0, 0, :st, repeat('С', 31), '', 0,
                                                     :oper))),
    (3, (SELECT res_code FROM dbo.Proc_Upd_OPERATION(:op2, :wagon, :charge, :order, 1, 1, 60000, 0, 50, :oper,
                                                     845.3, 1, 1, 0, 0, 0, -5, 0, 0, 0, :st, 'С-2', '', 0, :oper))),
    (4, (SELECT res_code FROM dbo.Proc_Ins_SEALTYPE('СП', 'Двойник', :oper))),
    (5, (SELECT res_code FROM dbo.rack_end_loading(:nomer2, 100, 1, 50, 845, 0)))
) AS c(n, code);
SELECT is((SELECT count(*) FROM dbo.CHANGE_HISTORY), :before_refusals::bigint,
          'and none of them left a history row');

-- Nobody changes or removes the history: not a workstation, not the rack,
-- not a procedure run for them, not the owner outside the retention job.
SET SESSION AUTHORIZATION t_station;
SELECT throws_ok(c.sql, '42501', NULL, 'a workstation login: ' || c.descr)
FROM (VALUES ('UPDATE dbo.CHANGE_HISTORY SET H_U_ID = 1', 'no update'),
             ('DELETE FROM dbo.CHANGE_HISTORY', 'no delete'),
             ('SELECT * FROM dbo.history_purge(0)', 'no retention job')) AS c(sql, descr);
RESET SESSION AUTHORIZATION;
SET ROLE veks_rack;
SELECT throws_ok('DELETE FROM dbo.CHANGE_HISTORY', '42501', NULL, 'the rack''s role: no delete');
RESET ROLE;
CREATE FUNCTION pg_temp.erase() RETURNS bigint
    LANGUAGE sql SECURITY DEFINER
    BEGIN ATOMIC
        SELECT set_config('veks.history_retention', 'on', true);
        WITH gone AS (DELETE FROM dbo.CHANGE_HISTORY RETURNING 1) SELECT count(*) FROM gone;
    END;
SET SESSION AUTHORIZATION t_station;
SELECT throws_ok('SELECT pg_temp.erase()', '42501', NULL,
                 'a procedure of the owner, run for a workstation, removes nothing, even with the job''s setting');
RESET SESSION AUTHORIZATION;
SELECT throws_ok(c.sql, '42501', NULL, 'the owner: ' || c.descr)
FROM (VALUES ('UPDATE dbo.CHANGE_HISTORY SET H_USER_NAME = ''x''', 'no update'),
             ('DELETE FROM dbo.CHANGE_HISTORY', 'no delete outside the retention job'),
             ('TRUNCATE dbo.CHANGE_HISTORY', 'no truncate')) AS c(sql, descr);

-- The retention job removes what is older than it keeps, and nothing else.
INSERT INTO dbo.CHANGE_HISTORY (H_TIME, H_TABLE, H_ROW_ID, H_ACTION)
VALUES (localtimestamp - interval '1831 days', 'OPERS', :op2, 'U'),
       (localtimestamp - interval '1829 days', 'OPERS', :op2, 'U');
INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, STATUS_N)
VALUES (localtimestamp - interval '1900 days', 1, 'старое событие');
SELECT count(*) AS before_purge FROM dbo.CHANGE_HISTORY \gset
SELECT count(*) AS events_before FROM dbo.JOURNAL_EVENTS \gset
SELECT row_eq('SELECT res_id, res_code FROM dbo.history_purge()', ROW(1, 0),
              'the retention job removes the row older than HISTORY_KEEP_DAYS');
SELECT is((SELECT count(*) FROM dbo.JOURNAL_EVENTS), :events_before::bigint,
          'history_purge, as cron lines call it, removes no journal event');
SELECT is((SELECT removed FROM dbo.retention_purge() WHERE table_name = 'dbo.journal_events'), 1::bigint,
          'the retention job''s own removals take the events older than JOURNAL_KEEP_DAYS');
SELECT is((SELECT count(*) FROM dbo.CHANGE_HISTORY), (:before_purge - 1)::bigint, 'and keeps every other');
SELECT throws_ok('DELETE FROM dbo.CHANGE_HISTORY', '42501', NULL, 'after it, a delete is refused again');

SELECT * FROM finish();
ROLLBACK;

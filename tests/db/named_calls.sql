-- Every procedure another program may call is callable in named notation with
-- its interface's parameter names, and its arguments are exactly those names
-- in that order (with only defaulted ones after them). The calls run in the
-- table's order, each on what the ones before it made.
BEGIN;

\ir fixtures/users.sql
\ir fixtures/catalog.sql

CREATE FUNCTION pg_temp.user_id(p_login varchar) RETURNS integer
    LANGUAGE sql STABLE RETURN (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = p_login);

CREATE TEMP TABLE calls (n serial, proc text, args text);
INSERT INTO calls (proc, args) VALUES
    ('Proc_USER_REGISTRATION', $a$u_login => 't_admin', u_psw => 't_admin-pw'$a$),
    ('Proc_Ins_SEALTYPE', $a$st_code => 'ИМ-1', st_name => 'Имя', u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_SEALTYPE', $a$st_code => 'ИМ-2', st_name => 'Имя 2',
        st_id => (SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'ИМ-1'), u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_SEALTYPE', $a$st_id => (SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'ИМ-2'),
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Ins_TANK', $a$t_nomer => 71, t_code => 'Р-71', t_name => 'Резервуар', u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_TANK', $a$t_nomer => 72, t_code => 'Р-72', t_name => 'Резервуар 72',
        t_id => (SELECT T_ID FROM dbo.TANKS WHERE T_NOMER = 71), u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Ins_PRODUCT', $a$p_nomer => 71, p_code => 'П-71', p_name => 'Мазут', p_density => 950.5,
        p_pipe_nomer => 2, p_sort_nomer => 3, u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_PRODUCT', $a$p_nomer => 72, p_code => 'П-72', p_name => 'Мазут 72', p_density => 951,
        p_pipe_nomer => 2, p_sort_nomer => 3, p_id => (SELECT P_ID FROM dbo.PRODUCTS WHERE P_NOMER = 71),
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Ins_CHARGE', $a$ch_nomer => '7101', ch_product_id => (SELECT P_ID FROM dbo.PRODUCTS WHERE P_NOMER = 72),
        ch_name => 'Мазут', ch_density15 => 950.5, ch_tank_id => (SELECT T_ID FROM dbo.TANKS WHERE T_NOMER = 72),
        ch_passport => 'ПК-71', ch_key_active => 1, ch_tank2_id => 0, ch_passport2 => '',
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_CHARGE', $a$ch_nomer => '7102', ch_product_id => (SELECT P_ID FROM dbo.PRODUCTS WHERE P_NOMER = 72),
        ch_name => 'Мазут 2', ch_density15 => 951, ch_tank_id => (SELECT T_ID FROM dbo.TANKS WHERE T_NOMER = 72),
        ch_passport => 'ПК-72', ch_key_active => 0, ch_tank2_id => 0, ch_passport2 => '',
        ch_id => (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '7101'), u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_CHARGE', $a$ch_id => (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '7102'),
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_TANK', $a$t_id => (SELECT T_ID FROM dbo.TANKS WHERE T_NOMER = 72), u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_PRODUCT', $a$p_id => (SELECT P_ID FROM dbo.PRODUCTS WHERE P_NOMER = 72),
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Ins_WAGONTYPE', $a$wt_code => 'Т-71', wt_name => 'Тип', wt_empty => 23700, wt_maxw => 93500,
        wt_loadw => 69800, wt_volume => 73.1, wt_loadvol => 72.6, wt_size => 1, u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_WAGONTYPE', $a$wt_code => 'Т-72', wt_name => 'Тип 72', wt_empty => 23700, wt_maxw => 93500,
        wt_loadw => 69800, wt_volume => 73.1, wt_loadvol => 72.6, wt_size => 3,
        wt_id => (SELECT WT_ID FROM dbo.WAGONTYPE WHERE WT_CODE = 'Т-71'), u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Ins_WAGON', $a$w_type_id => (SELECT WT_ID FROM dbo.WAGONTYPE WHERE WT_CODE = 'Т-72'),
        w_nomer => '51234540', w_pass_nomer => 'П-1', w_zeugn_nomer => 'С-1', w_empty_w => 23700,
        w_max_w => 93500, w_load_w => 69800, w_volume => 73.1, w_load_vol => 72.6, w_size => 1,
        w_key_active => 1, w_comment => 'новая', u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_WAGON', $a$w_type_id => (SELECT WT_ID FROM dbo.WAGONTYPE WHERE WT_CODE = 'Т-72'),
        w_nomer => '50000009', w_pass_nomer => 'П-1', w_zeugn_nomer => 'С-1', w_empty_w => 23700,
        w_max_w => 93500, w_load_w => 69800, w_volume => 73.1, w_load_vol => 72.6, w_size => 1,
        w_key_active => 0, w_comment => 'заблокирована',
        w_id => (SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '51234540'), u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_WAGON', $a$w_id => (SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50000009'),
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_WAGONTYPE', $a$wt_id => (SELECT WT_ID FROM dbo.WAGONTYPE WHERE WT_CODE = 'Т-72'),
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Ins_ORDERDAT', $a$od_info_nomer => '', od_info_date => '', od_order_nomer => '7101',
        od_order_date => '05.03.2024', od_dest_station => 'Нефтяная', od_sour_station => '',
        od_reseiver_nomer => '', od_reseiver => '', od_pay_nomer => '', u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_ORDERDAT', $a$od_info_nomer => '', od_info_date => '', od_order_nomer => '7102',
        od_order_date => '06.03.2024', od_dest_station => 'Нефтяная', od_sour_station => '',
        od_reseiver_nomer => '', od_reseiver => '', od_pay_nomer => '', od_key_active => '1',
        od_id => (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 7101), u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_ORDERDAT', $a$od_id => (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 7102),
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Ins_USER', $a$u_login => 't_named', u_name => 'Имя', u_famaly => 'Фамилия', u_access_id => 2,
        u_password => 'пароль', user_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_USER', $a$u_id => pg_temp.user_id('t_named'), u_login => 't_named', u_name => 'Имя',
        u_famaly => 'Другая', u_access_id => 1, u_key_active => 0, user_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_Psw_USER', $a$u_id => pg_temp.user_id('t_named'), u_password => 'другой',
        user_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_USER', $a$user_id => pg_temp.user_id('t_named'), u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Ins_OPERATION', $a$op_wagon_id => (SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'),
        op_charge_id => (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2401'),
        op_order_id => (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045),
        op_sealtype_id => (SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'СП'), op_track_nomer => 1,
        op_rasch_nomer => 2, op_massa_preset => 61369, op_empty_real => 0, op_temper_set => 50,
        op_density_set => 845.3, op_seal_nomer => 'ИМ-1', op_seal_nomer2 => '', op_is_active => 1,
        u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Upd_Report_Param', $a$type_rep => 1, op_id => (SELECT OP_ID FROM dbo.OPERS)$a$),
    ('Proc_Upd_Report_Param2', $a$type_rep => 3, start_time => '2024-03-05 00:00:00',
        end_time => '2024-03-05 23:59:59'$a$),
    ('Proc_Upd_OPERATION', $a$op_id => (SELECT OP_ID FROM dbo.OPERS),
        op_wagon_id => (SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'),
        op_charge_id => (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2401'),
        op_order_id => (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045), op_track_nomer => 1,
        op_rasch_nomer => 2, op_massa_preset => 61369, op_empty_real => 0, op_temper_set => 50,
        op_dispo_user_id => pg_temp.user_id('t_admin'), op_density_set => 845.3, op_is_active => 0,
        op_lstate => 1, op_error => 0, op_temper_load => 0, op_density_load => 0, op_massa_ship => 0,
        op_volum_ship => 0, op_massa_delta => 0, op_volum_delta => 0,
        op_sealtype_id => (SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'СП'), op_seal_nomer => 'ИМ-1',
        op_seal_nomer2 => '', op_level_pos => 0, u_id => pg_temp.user_id('t_admin')$a$),
    ('Proc_Del_OPERATION', $a$op_id => (SELECT OP_ID FROM dbo.OPERS), u_id => pg_temp.user_id('t_admin')$a$);

SELECT plan((SELECT 2 * count(*)::integer + 1 FROM calls));

CREATE FUNCTION pg_temp.named_call_results() RETURNS SETOF text
    LANGUAGE plpgsql
AS $$
DECLARE
    v_call record;
    v_code integer;
    v_msg varchar;
BEGIN
    FOR v_call IN SELECT * FROM calls ORDER BY n LOOP
        RETURN NEXT is((SELECT p.proargnames[1:p.pronargs - p.pronargdefaults]
                        FROM pg_proc p WHERE p.oid = to_regproc('dbo.' || v_call.proc)),
                       ARRAY(SELECT m[1] FROM regexp_matches(v_call.args, '(\w+) =>', 'g') m),
                       v_call.proc || ' takes exactly these parameters, in this order');
        EXECUTE format('SELECT res_code, res_msg FROM dbo.%s(%s)', v_call.proc, v_call.args)
            INTO v_code, v_msg;
        RETURN NEXT is(format('%s %s', v_code, v_msg), '0 ', v_call.proc || ' called by name is accepted');
        IF v_call.proc = 'Proc_USER_REGISTRATION' THEN
            PERFORM pg_temp.login_as('t_admin');
        END IF;
    END LOOP;
END
$$;
SELECT * FROM pg_temp.named_call_results();

-- No procedure is left out of the table but the program's own.
SELECT is((SELECT array_agg(p.proname::text ORDER BY p.proname)
           FROM pg_proc p
           WHERE p.pronamespace = 'dbo'::regnamespace AND p.proname LIKE 'proc\_%'
             AND p.proname <> ALL (SELECT lower(proc) FROM calls)
             AND p.pronargs > 0),
          ARRAY['proc_find_seal_reuse', 'proc_report_session', 'proc_user_session'],
          'the procedures with parameters left out of the table are the program''s own three');

SELECT * FROM finish();
ROLLBACK;

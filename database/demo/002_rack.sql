-- A believable rack for demonstrations: catalogs, about fifty tank cars,
-- operations in every load state, half a year of archive and a month of
-- journal. Dates are relative to the day the demo is loaded. Needs the demo
-- users of 001_users.sql.

INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES
    ('СП-777', 'Спрут-777'),
    ('КЛ-60', 'Клещ-60СЦ'),
    ('ЛВ-1', 'Лавр-1'),
    ('ТП-3', 'Твист-Про'),
    ('ГР-2', 'Гарант-2');

INSERT INTO dbo.TANKS (T_NOMER, T_CODE, T_NAME)
SELECT n, 'Р-' || n,
       CASE WHEN n <= 6 THEN 'РВС-5000 № ' || n || ' (мазут)'
            ELSE 'РВС-3000 № ' || n || ' (битум, с подогревом)' END
FROM generate_series(1, 8) AS n;

INSERT INTO dbo.PRODUCTS (P_NOMER, P_CODE, P_NAME, P_DENSITY, P_PIPE_NOMER, P_SORT_NOMER) VALUES
    (1, 'М-100', 'Мазут топочный М-100', 968.0, 1, 1),
    (2, 'М-40', 'Мазут топочный М-40', 935.0, 1, 2),
    (3, 'Ф-5', 'Мазут флотский Ф-5', 915.0, 2, 3),
    (4, 'ТПБ', 'Топливо печное бытовое', 905.0, 2, 4),
    (5, 'БНД 70/100', 'Битум нефтяной дорожный БНД 70/100', 1000.0, 3, 5),
    (6, 'БНД 100/130', 'Битум нефтяной дорожный БНД 100/130', 995.0, 3, 6),
    (7, 'Гудрон', 'Гудрон', 985.0, 4, 7);

-- Figures of the types: tare, gross, net in kg; volume and filling-mark volume in m3.
-- The eight-axle cars take dark products up to a mark that their net holds.
INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_VOLUME, WT_LOADVOL, WT_SIZE) VALUES
    ('15-1443', 'Цистерна для мазута, 4-осная', 23700, 93500, 69800, 73.1, 72.6, 1),
    ('15-1566', 'Цистерна для мазута с паровой рубашкой, 4-осная', 24600, 94000, 68000, 76.0, 75.0, 1),
    ('15-9541', 'Цистерна-термос для битума, 4-осная', 32000, 94000, 62000, 60.0, 58.5, 1),
    ('15-1500', 'Цистерна для нефтепродуктов, 8-осная', 48800, 176000, 125000, 161.6, 130.0, 3),
    ('15-871', 'Цистерна для темных нефтепродуктов, 8-осная', 51000, 172000, 120000, 140.0, 125.0, 3);

-- 40 four-axle cars (numbers 7xxxxxxC) and 10 eight-axle ones (79xxxxxC),
-- each number completed with its check digit; every ninth car is blocked.
INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_EMPTY_W, W_MAX_W,
                        W_LOAD_W, W_VOLUME, W_LOAD_VOL, W_SIZE, W_KEY_ACTIVE, W_COMMENT)
SELECT c.prefix || dbo.wagon_check_digit(c.prefix), t.WT_ID,
       'ТП-' || lpad((10000 + c.i * 37)::text, 6, '0'), 'СВ-' || (5000 + c.i),
       t.WT_EMPTY + (c.i % 7) * 50 - 150, t.WT_MAXW, t.WT_LOADW, t.WT_VOLUME, t.WT_LOADVOL,
       t.WT_SIZE, CASE WHEN c.i % 9 = 0 THEN 0 ELSE 1 END,
       CASE WHEN c.i % 18 = 0 THEN 'Плановый ремонт'
            WHEN c.i % 9 = 0 THEN 'Неисправность сливного прибора'
            ELSE '' END
FROM (SELECT i, CASE WHEN i <= 40 THEN (7000000 + i * 7919)::text
                     ELSE (7900000 + (i - 40) * 613)::text END AS prefix,
             CASE WHEN i <= 40 THEN (ARRAY['15-1443', '15-1443', '15-1566', '15-9541'])[1 + i % 4]
                  ELSE (ARRAY['15-1500', '15-871'])[1 + i % 2] END AS type_code
      FROM generate_series(1, 50) AS i) AS c
JOIN dbo.WAGONTYPE t ON t.WT_CODE = c.type_code;

-- Charges: fuel oils in one tank or in two, bitumen in the heated tanks; the
-- oldest batches are blocked (used up).
INSERT INTO dbo.CHARGES (CH_NOMER, CH_NAME, CH_PRODUCT_ID, CH_DENSITY15, CH_TANK_ID, CH_PASSPORT,
                         CH_TANK2_ID, CH_PASSPORT2, CH_KEY_ACTIVE)
SELECT c.nomer, p.P_NAME || ', партия ' || c.nomer, p.P_ID, c.density, t1.T_ID,
       'ПК-' || c.nomer || '/1', t2.T_ID, CASE WHEN t2.T_ID IS NULL THEN '' ELSE 'ПК-' || c.nomer || '/2' END,
       c.active
FROM (VALUES ('101', 'М-100', 966.4, 1, NULL::integer, 0),
             ('102', 'М-40', 933.8, 2, NULL, 0),
             ('103', 'БНД 70/100', 1001.2, 7, NULL, 0),
             ('104', 'М-100', 969.1, 1, 2, 1),
             ('105', 'М-40', 936.5, 3, NULL, 1),
             ('106', 'Ф-5', 914.2, 4, NULL, 1),
             ('107', 'ТПБ', 903.7, 5, 6, 1),
             ('108', 'БНД 70/100', 999.0, 7, 8, 1),
             ('109', 'БНД 100/130', 994.3, 8, NULL, 1),
             ('110', 'Гудрон', 986.8, 6, NULL, 1),
             ('111', 'М-100', 967.7, 2, NULL, 1),
             ('112', 'М-40', 934.9, 3, 4, 1)
     ) AS c(nomer, product_code, density, tank, tank2, active)
JOIN dbo.PRODUCTS p ON p.P_CODE = c.product_code
JOIN dbo.TANKS t1 ON t1.T_NOMER = c.tank
LEFT JOIN dbo.TANKS t2 ON t2.T_NOMER = c.tank2;

-- An order every ten days over the last half year.
INSERT INTO dbo.ORDERDAT (OD_ORDER_NOMER, OD_ORDER_DATE, OD_DEST_STATION, OD_RESEIVER)
SELECT 1030 + i, current_date - (190 - i * 10),
       (ARRAY['Ярославль-Главный', 'Нефтяная', 'Лоста', 'Кострома-Новая', 'Приволжье'])[1 + i % 5],
       (ARRAY['ООО «ТеплоЭнерго»', 'АО «Дорстрой»', 'ПАО «Северная ТЭЦ»'])[1 + i % 3]
FROM generate_series(0, 19) AS i;

------------------------------------------------------------------------------
-- Operations. One plan row per operation, in the order of creation, so that
-- numbers grow with time; the archive comes first.

CREATE TEMPORARY TABLE demo_plan ON COMMIT DROP AS
WITH cars AS (
    -- bitumen and tar go into the thermos cars, fuel oils into the others
    SELECT w.W_ID, w.W_LOAD_VOL, w.W_LOAD_W, w.W_EMPTY_W, t.WT_CODE = '15-9541' AS hot,
           row_number() OVER (PARTITION BY t.WT_CODE = '15-9541' ORDER BY w.W_NOMER) AS k,
           count(*) OVER (PARTITION BY t.WT_CODE = '15-9541') AS n
    FROM dbo.WAGONS w JOIN dbo.WAGONTYPE t ON t.WT_ID = w.W_TYPE_ID
    WHERE w.W_KEY_ACTIVE = 1
), charges AS (
    SELECT h.CH_ID, h.CH_DENSITY15, h.CH_KEY_ACTIVE,
           p.P_CODE LIKE 'БНД%' OR p.P_CODE = 'Гудрон' AS hot,
           row_number() OVER (PARTITION BY h.CH_KEY_ACTIVE ORDER BY h.CH_ID) AS k,
           count(*) OVER (PARTITION BY h.CH_KEY_ACTIVE) AS n
    FROM dbo.CHARGES h JOIN dbo.PRODUCTS p ON p.P_ID = h.CH_PRODUCT_ID
), plan AS (
    -- 300 archived shipments, from half a year ago to a month ago; the older
    -- half from the batches that are used up by now
    SELECT i AS seq, 'archive' AS kind, 3 AS lstate, 0 AS active,
           date_trunc('second', localtimestamp) - interval '180 days'
               + i * interval '12 hours' + ((i * 53) % 600) * interval '1 minute' AS dispo
    FROM generate_series(0, 299) AS i
    UNION ALL
    -- the last month: closed ones, then what is at the rack now and what waits
    SELECT 1000 + row_number() OVER (), 'current', s.lstate, s.active,
           date_trunc('second', localtimestamp) - s.age
    FROM (VALUES
        (3, 1, interval '29 days'), (3, 0, interval '28 days 3 hours'), (3, 0, interval '27 days'),
        (3, 0, interval '25 days'), (3, 1, interval '24 days 5 hours'), (3, 0, interval '22 days'),
        (3, 0, interval '21 days'), (3, 0, interval '19 days 2 hours'), (3, 0, interval '18 days'),
        (3, 0, interval '16 days'), (3, 0, interval '14 days 6 hours'), (3, 1, interval '13 days'),
        (3, 0, interval '11 days'), (3, 0, interval '10 days 4 hours'), (3, 0, interval '8 days'),
        (3, 0, interval '7 days'), (3, 0, interval '5 days 3 hours'), (3, 0, interval '4 days'),
        (3, 1, interval '3 days'), (3, 1, interval '2 days 5 hours'), (5, 1, interval '2 days'),
        (3, 1, interval '1 day 6 hours'), (3, 1, interval '1 day 2 hours'), (4, 1, interval '1 day'),
        (3, 1, interval '20 hours'), (3, 1, interval '8 hours'), (4, 1, interval '6 hours'),
        (2, 1, interval '5 hours'), (2, 1, interval '4 hours 30 minutes'),
        (6, 1, interval '3 hours 40 minutes'), (6, 1, interval '3 hours 10 minutes'),
        (1, 1, interval '26 hours'), (1, 1, interval '2 hours 50 minutes'),
        (1, 1, interval '2 hours 20 minutes'), (1, 1, interval '1 hour 45 minutes'),
        (1, 1, interval '1 hour 30 minutes'), (1, 1, interval '1 hour'),
        (1, 1, interval '40 minutes'), (1, 0, interval '5 hours 15 minutes'),
        (1, 0, interval '20 hours 10 minutes')
    ) AS s(lstate, active, age)
)
SELECT p.seq, p.kind, p.lstate, p.active, p.dispo, c.W_ID, c.W_LOAD_VOL, c.W_LOAD_W,
       c.W_EMPTY_W, ch.CH_ID, ch.CH_DENSITY15, ch.hot, t.temper, c.density, c.preset,
       (SELECT o.OD_ID FROM dbo.ORDERDAT o WHERE o.OD_ORDER_DATE <= p.dispo::date
        ORDER BY o.OD_ORDER_DATE DESC LIMIT 1) AS order_id,
       (SELECT s.ST_ID FROM dbo.SEALTYPE s ORDER BY s.ST_ID OFFSET p.seq % 5 LIMIT 1) AS st_id
FROM plan p
JOIN charges ch
  ON ch.CH_KEY_ACTIVE = CASE WHEN p.kind = 'archive' AND p.seq < 150 THEN 0 ELSE 1 END
 AND ch.k = 1 + (p.seq * 5) % ch.n
-- temperature at loading, bitumen hot
CROSS JOIN LATERAL (SELECT CASE WHEN ch.hot THEN 135 + p.seq % 15 ELSE 50 + p.seq % 20 END
                               ::double precision AS temper) AS t
-- the density at that temperature and the preset mass as "Рассчитать" gives
-- them, in a car whose permitted load holds that mass
JOIN LATERAL (
    SELECT f.*
    FROM (SELECT c.*, m.density, m.mass AS preset,
                 row_number() OVER (ORDER BY c.k) AS nth, count(*) OVER () AS fitting
          FROM cars c
          CROSS JOIN LATERAL dbo.preset_mass(ch.CH_DENSITY15, t.temper, c.W_LOAD_VOL) AS m
          WHERE c.hot = ch.hot AND m.mass <= c.W_LOAD_W) AS f
    WHERE f.nth = 1 + (p.seq * 7) % f.fitting
) AS c ON true;

-- What was shipped.
ALTER TABLE demo_plan ADD COLUMN shipped double precision,
    ADD COLUMN started timestamp, ADD COLUMN ended timestamp;
UPDATE demo_plan SET
    started = CASE WHEN lstate IN (3, 4, 5) THEN dispo + interval '40 minutes'
                   WHEN lstate = 2 THEN date_trunc('second', localtimestamp)
                                        - (12 + seq % 5) * interval '1 minute' END;
UPDATE demo_plan SET
    shipped = CASE lstate WHEN 5 THEN round(density * (W_LOAD_VOL + 0.6))
                          WHEN 3 THEN preset - (seq * 13) % 140
                          WHEN 2 THEN round(preset * 0.4)
                          WHEN 4 THEN round(preset * 0.7) END,
    ended = CASE WHEN lstate IN (3, 5)
                 THEN started + interval '35 minutes' + (seq % 20) * interval '1 minute' END;

INSERT INTO dbo.OPERS_ARCHIV (OP_ID, OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID,
                              OP_SEALTYPE_ID, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_MASSA_PRESET,
                              OP_TEMPER_SET, OP_DENSITY_SET, OP_SEAL_NOMER, OP_SEAL_NOMER2,
                              OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID,
                              OP_LOAD_USER_ID, OP_ERROR, OP_START_TIME, OP_END_TIME,
                              OP_EMPTY_REAL, OP_MASSA_SHIP, OP_VOLUM_SHIP, OP_TEMPER_LOAD,
                              OP_DENSITY_LOAD, OP_MASSA_DELTA, OP_VOLUM_DELTA, OP_LEVEL_POS,
                              OP_ARCHIVED_AT)
SELECT nextval(pg_get_serial_sequence('dbo.opers', 'op_id')), nextval('dbo.opers_nomer_seq'),
       d.W_ID, d.CH_ID, d.order_id, d.st_id, 1 + d.seq % 2, 1 + d.seq % 4, d.preset, d.temper,
       d.density, lpad((400000 + d.seq * 3)::text, 7, '0'),
       CASE WHEN d.seq % 4 = 0 THEN lpad((400001 + d.seq * 3)::text, 7, '0') ELSE '' END,
       0, 3, d.dispo, (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'operator'),
       (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'operator'), NULL, d.started, d.ended,
       NULL, d.shipped, round((d.shipped / d.density)::numeric, 3)::double precision,
       d.temper - 1 + (d.seq % 3) * 0.5, d.density + 0.3, 0, 0, 205 + d.seq % 40,
       least(d.ended + interval '31 days', date_trunc('second', localtimestamp))
FROM demo_plan d
WHERE d.kind = 'archive'
ORDER BY d.dispo;

INSERT INTO dbo.OPERS (OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID,
                       OP_TRACK_NOMER, OP_RASCH_NOMER, OP_MASSA_PRESET, OP_TEMPER_SET,
                       OP_DENSITY_SET, OP_SEAL_NOMER, OP_SEAL_NOMER2, OP_IS_ACTIVE, OP_LSTATE,
                       OP_DISPO_DATE, OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_ERROR,
                       OP_START_TIME, OP_END_TIME, OP_EMPTY_REAL, OP_MASSA_SHIP, OP_VOLUM_SHIP,
                       OP_TEMPER_LOAD, OP_DENSITY_LOAD, OP_MASSA_DELTA, OP_VOLUM_DELTA,
                       OP_LEVEL_POS)
SELECT nextval('dbo.opers_nomer_seq'), d.W_ID, d.CH_ID, d.order_id, d.st_id, 1 + d.seq % 2,
       1 + d.seq % 4, d.preset, d.temper, d.density, lpad((500000 + d.seq * 3)::text, 7, '0'),
       CASE WHEN d.seq % 3 = 0 THEN lpad((500001 + d.seq * 3)::text, 7, '0') ELSE '' END,
       d.active, d.lstate, d.dispo,
       (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = CASE WHEN d.seq % 5 = 0 THEN 'admin' ELSE 'operator' END),
       CASE WHEN d.started IS NOT NULL THEN (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'operator') END,
       CASE WHEN d.lstate = 4 THEN 10 + d.seq % 5 END, d.started, d.ended,
       CASE WHEN d.started IS NOT NULL THEN d.W_EMPTY_W + 40 END,
       d.shipped,
       CASE WHEN d.shipped IS NOT NULL THEN round((d.shipped / d.density)::numeric, 3)::double precision END,
       CASE WHEN d.ended IS NOT NULL THEN d.temper - 0.5 END,
       CASE WHEN d.ended IS NOT NULL THEN d.density + 0.2 END,
       CASE WHEN d.ended IS NOT NULL AND d.seq % 6 = 0 THEN -15 END,
       NULL,
       CASE WHEN d.ended IS NOT NULL THEN 210 + d.seq % 30 END
FROM demo_plan d
WHERE d.kind = 'current'
ORDER BY d.dispo;

------------------------------------------------------------------------------
-- The journal of the last month, as the control system would have written
-- it: selection, start, progress every three minutes, then the end or the
-- error; and one refused call.

INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, OP_ID, OP_NOMER, W_NOMER, STATUS_N, U_ID,
                                MASSA, VOLUME, TEMPER, DENSITY)
SELECT e.at, e.code, o.OP_ID, o.OP_NOMER, w.W_NOMER, e.status, o.OP_LOAD_USER_ID, e.massa,
       round((e.massa / o.OP_DENSITY_SET * 1000)::numeric)::double precision,
       CASE WHEN e.massa IS NOT NULL THEN o.OP_TEMPER_SET END,
       CASE WHEN e.massa IS NOT NULL THEN o.OP_DENSITY_SET END
FROM dbo.OPERS o
JOIN dbo.WAGONS w ON w.W_ID = o.OP_WAGON_ID
-- progress reports every three minutes: until the end, until now, or five before the error
CROSS JOIN LATERAL (
    SELECT greatest(1, CASE WHEN o.OP_END_TIME IS NOT NULL
                            THEN floor(extract(epoch FROM o.OP_END_TIME - o.OP_START_TIME) / 180) - 1
                            -- the last report of a loading under way lies behind now
                            WHEN o.OP_LSTATE = 2
                            THEN floor(extract(epoch FROM localtimestamp - o.OP_START_TIME) / 180) - 1
                            ELSE 5 END)::integer AS n
) AS steps
CROSS JOIN LATERAL (
    SELECT o.OP_START_TIME - interval '4 minutes' + interval '1.3 seconds', 1::smallint,
           'Выбран для налива'::varchar, NULL::double precision
    UNION ALL
    SELECT o.OP_START_TIME + interval '0.4 seconds', 2, 'Начало налива', NULL
    UNION ALL
    SELECT o.OP_START_TIME + k * interval '3 minutes' + interval '0.7 seconds', 3, 'Налив',
           round(o.OP_MASSA_SHIP * k / (steps.n + CASE WHEN o.OP_END_TIME IS NULL THEN 0 ELSE 1 END))
    FROM generate_series(1, steps.n) AS k
    UNION ALL
    SELECT o.OP_END_TIME, 5,
           CASE o.OP_LSTATE WHEN 5 THEN 'Окончание налива: перелив' ELSE 'Окончание налива' END,
           o.OP_MASSA_SHIP
    WHERE o.OP_END_TIME IS NOT NULL
    UNION ALL
    SELECT o.OP_START_TIME + interval '17 minutes', 4,
           'Ошибка ' || o.OP_ERROR || ', налив приостановлен', NULL
    WHERE o.OP_LSTATE = 4
) AS e(at, code, status, massa)
WHERE o.OP_START_TIME IS NOT NULL;

-- Cars chosen at the rack and waiting, and a refused call for an inactive operation.
INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, OP_ID, OP_NOMER, W_NOMER, STATUS_N, U_ID)
SELECT least(o.OP_DISPO_DATE + interval '30 minutes', localtimestamp - interval '1 minute'),
       CASE o.OP_LSTATE WHEN 6 THEN 1 ELSE 9 END,
       o.OP_ID, o.OP_NOMER, w.W_NOMER,
       CASE o.OP_LSTATE WHEN 6 THEN 'Выбран для налива' ELSE 'Отказ: Заказ не готов к наливу!' END,
       (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'operator')
FROM dbo.OPERS o JOIN dbo.WAGONS w ON w.W_ID = o.OP_WAGON_ID
WHERE o.OP_LSTATE = 6 OR (o.OP_IS_ACTIVE = 0 AND o.OP_LSTATE = 1);

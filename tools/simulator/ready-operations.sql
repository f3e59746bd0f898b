-- Makes sure that at least :count active operations are ready for loading,
-- creating the missing ones as a dispatcher would: a free active tank car
-- that holds the preset mass of the product at its loading temperature, an
-- active charge and loading order. For the demo database: it writes the
-- table directly, so it runs as the database's owner. Prints how many it
-- created.
--
--   psql -v count=N -f tools/simulator/ready-operations.sql

WITH missing AS (
    SELECT greatest(:count - count(*), 0) AS n
    FROM dbo.OPERS o
    WHERE o.OP_IS_ACTIVE = 1 AND o.OP_LSTATE = 1
),
-- cars not waiting or being loaded already come first
cars AS (
    SELECT w.W_ID, w.W_LOAD_VOL, w.W_LOAD_W,
           row_number() OVER (ORDER BY EXISTS (SELECT 1 FROM dbo.OPERS o
                                               WHERE o.OP_WAGON_ID = w.W_ID AND o.OP_LSTATE IN (1, 2, 4, 6)),
                                       random()) AS k
    FROM dbo.WAGONS w
    WHERE w.W_KEY_ACTIVE = 1
),
charges AS (
    SELECT c.CH_ID, c.CH_DENSITY15, row_number() OVER (ORDER BY random()) AS k
    FROM dbo.CHARGES c
    WHERE c.CH_KEY_ACTIVE = 1
),
orders AS (
    SELECT od.OD_ID, row_number() OVER (ORDER BY od.OD_ORDER_DATE DESC, od.OD_ID DESC) AS k
    FROM dbo.ORDERDAT od
    WHERE od.OD_KEY_ACTIVE = 1
),
plan AS (
    SELECT g.i, c.CH_ID, c.CH_DENSITY15, od.OD_ID,
           (50 + (random() * 20)::integer)::double precision AS temper
    FROM generate_series(1, (SELECT n FROM missing)) AS g (i)
    JOIN charges c ON c.k = 1 + (g.i - 1) % nullif((SELECT count(*) FROM charges), 0)
    JOIN orders od ON od.k = 1 + (g.i - 1) % nullif(least((SELECT count(*) FROM orders), 3), 0)
),
-- the density at the loading temperature and the preset mass as
-- "Рассчитать" gives them, in the next car, from the i-th on, whose permitted
-- load holds that mass
placed AS (
    SELECT p.*, w.W_ID, w.density, w.mass
    FROM plan p
    CROSS JOIN LATERAL (
        SELECT w.W_ID, m.density, m.mass
        FROM cars w
        CROSS JOIN LATERAL dbo.preset_mass(p.CH_DENSITY15, p.temper, w.W_LOAD_VOL) AS m
        WHERE m.mass <= w.W_LOAD_W
        ORDER BY ((w.k - p.i) % (SELECT count(*) FROM cars) + (SELECT count(*) FROM cars))
                 % (SELECT count(*) FROM cars)
        LIMIT 1
    ) AS w
),
created AS (
    INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_TRACK_NOMER,
                           OP_RASCH_NOMER, OP_MASSA_PRESET, OP_TEMPER_SET, OP_DENSITY_SET,
                           OP_SEAL_NOMER, OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_USER_ID)
    SELECT p.W_ID, p.CH_ID, p.OD_ID, st.ST_ID, 1 + p.i % 2, 1 + p.i % 4, p.mass, p.temper,
           p.density, lpad((700000 + (random() * 299999)::integer)::text, 7, '0'), 1, 1, u.U_ID
    FROM placed p
    CROSS JOIN (SELECT min(s.ST_ID) AS ST_ID FROM dbo.SEALTYPE s) AS st
    CROSS JOIN (SELECT u.U_ID FROM dbo.USERS u
                WHERE u.U_KEY_ACTIVE = 1 AND u.U_ACCESS_ID >= 2
                ORDER BY u.U_ACCESS_ID, u.U_ID LIMIT 1) AS u
    WHERE st.ST_ID IS NOT NULL
    RETURNING 1
)
SELECT count(*) FROM created;

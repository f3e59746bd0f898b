-- What the rack's control system reads: the operations waiting at the rack or
-- being loaded, with the figures the equipment needs, and the users who may
-- operate the rack. Only the control system's role reads them.

CREATE VIEW dbo.V_RACK_QUEUE AS
    SELECT o.OP_NOMER, o.OP_LSTATE, w.W_NOMER, w.W_SIZE, w.W_EMPTY_W, w.W_LOAD_VOL, w.W_LOAD_W,
           o.OP_TRACK_NOMER, o.OP_RASCH_NOMER, o.OP_MASSA_PRESET, o.OP_TEMPER_SET,
           o.OP_DENSITY_SET, c.CH_NOMER, c.CH_DENSITY15, p.P_NAME, p.P_PIPE_NOMER,
           p.P_SORT_NOMER, o.OP_MASSA_SHIP, o.OP_DISPO_DATE
    FROM dbo.OPERS o
    JOIN dbo.WAGONS w ON w.W_ID = o.OP_WAGON_ID
    JOIN dbo.CHARGES c ON c.CH_ID = o.OP_CHARGE_ID
    JOIN dbo.PRODUCTS p ON p.P_ID = c.CH_PRODUCT_ID
    WHERE o.OP_IS_ACTIVE = 1 AND o.OP_LSTATE IN (1, 2, 4, 6)
    ORDER BY o.OP_NOMER;

CREATE VIEW dbo.V_RACK_OPERATORS AS
    SELECT u.U_ID, u.U_LOGIN, u.U_FAMALY, u.U_NAME, u.U_ACCESS_ID
    FROM dbo.USERS u
    WHERE u.U_KEY_ACTIVE = 1 AND u.U_ACCESS_ID >= 2
    ORDER BY u.U_LOGIN;

GRANT SELECT ON dbo.V_RACK_QUEUE, dbo.V_RACK_OPERATORS TO veks_rack;

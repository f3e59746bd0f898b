-- Three tanks and three products, in the views' order by number.
INSERT INTO dbo.TANKS (T_NOMER, T_CODE, T_NAME) VALUES
    (5, 'Р-5', 'Резервуар РВС-5000 № 5'),
    (6, 'Р-6', 'Резервуар РВС-5000 № 6'),
    (12, 'Р-12', 'Резервуар обогреваемый для битума');

INSERT INTO dbo.PRODUCTS (P_NOMER, P_CODE, P_NAME, P_DENSITY, P_PIPE_NOMER, P_SORT_NOMER) VALUES
    (5, 'М40', 'Мазут топочный М-40', 955.5, 1, 1),
    (12, 'М100', 'Мазут топочный М-100', 965, 1, 2),
    (120, 'БНД', 'Битум нефтяной БНД 60/90', 1020, 2, 3);

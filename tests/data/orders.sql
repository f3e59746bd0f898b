-- Three loading orders whose order by date differs from their order by
-- number.
INSERT INTO dbo.ORDERDAT (OD_ORDER_NOMER, OD_ORDER_DATE, OD_DEST_STATION) VALUES
    (1045, DATE '2007-03-05', 'Ярославль-Главный'),
    (123, DATE '2008-11-20', 'Нефтяная'),
    (1200, DATE '2006-01-15', 'Кстово');

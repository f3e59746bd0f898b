-- What the waybills print about the demo orders: the rack's station of
-- departure and the receivers' and payers' codes.

UPDATE dbo.ORDERDAT o SET
    OD_SOUR_STATION = 'Нефтезаводская',
    OD_RESEIVER_NOMER = CASE o.OD_RESEIVER
                            WHEN 'ООО «ТеплоЭнерго»' THEN '40215873'
                            WHEN 'АО «Дорстрой»' THEN '05718362'
                            ELSE '00104927' END,
    OD_PAY_NOMER = (1004500 + o.OD_ORDER_NOMER % 7)::varchar,
    OD_INFO_NOMER = 'ТЛГ-' || o.OD_ORDER_NOMER,
    OD_INFO_DATE = to_char(o.OD_ORDER_DATE, 'DD.MM.YYYY')
WHERE o.OD_SOUR_STATION = '';

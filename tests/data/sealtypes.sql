-- Three seal types, in the view's order by code.
INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES
    ('ЗПУ-1', 'Замок-пломба «Клещ-60»'),
    ('ЗПУ-2', 'Замок-пломба «Спрут-777»'),
    ('СПР-3', 'Стержневое пломбировочное устройство');

-- Three tank-car types and five cars, two of them blocked. Numbers carry
-- valid check digits.
INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_VOLUME, WT_LOADVOL, WT_SIZE) VALUES
    ('15-1443', 'Цистерна 4-осная для темных нефтепродуктов', 23700, 93500, 69800, 73.1, 72.6, 1),
    ('15-1500', 'Цистерна 8-осная для мазута', 48800, 188000, 125000, 140, 138.5, 3),
    ('15-150Б', 'Цистерна для битума', 26000, 94000, 66000, 54, 52.5, 1);

INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, W_LOAD_VOL, W_SIZE,
                        W_KEY_ACTIVE, W_COMMENT, W_PASS_NOMER, W_ZEUGN_NOMER)
SELECT v.nomer, t.WT_ID, v.empty_w, v.max_w, v.load_w, v.volume, v.load_vol, t.WT_SIZE, v.active, v.comment,
       v.pass, v.zeugn
FROM (VALUES
    ('50012343', '15-1443', 23700, 93500, 69800, 73.1, 72.6, 1, 'после ремонта', 'П-101', 'С-1'),
    ('50012509', '15-1443', 23650, 93500, 69850, 73.1, 72.6, 1, '', 'П-102', ''),
    ('50017771', '15-1500', 48800, 188000, 125000, 140, 138.5, 0, 'течь клапана', 'П-201', 'С-7'),
    ('73014565', '15-1500', 48900, 188000, 124900, 140, 138.5, 1, '', 'П-202', ''),
    ('76543214', '15-150Б', 26000, 94000, 66000, 54, 52.5, 0, '', 'П-301', '')
) AS v (nomer, type_code, empty_w, max_w, load_w, volume, load_vol, active, comment, pass, zeugn)
JOIN dbo.WAGONTYPE t ON t.WT_CODE = v.type_code;

-- Settings may hold a text: the shipper's name that the waybill prints,
-- which differs from site to site and so lives in the database rather than
-- in the templates.
ALTER TABLE dbo.SETTINGS ALTER COLUMN S_VALUE DROP NOT NULL;
ALTER TABLE dbo.SETTINGS ADD COLUMN S_TEXT varchar(200);
ALTER TABLE dbo.SETTINGS ADD CONSTRAINT settings_value_or_text CHECK (S_VALUE IS NOT NULL OR S_TEXT IS NOT NULL);

INSERT INTO dbo.SETTINGS (S_NAME, S_TEXT) VALUES ('SHIPPER_NAME', 'Эстакада налива темных нефтепродуктов');

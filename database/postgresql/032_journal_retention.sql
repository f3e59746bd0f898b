-- How long the retention job keeps the journal's events, in days.
INSERT INTO dbo.SETTINGS (S_NAME, S_VALUE) VALUES ('JOURNAL_KEEP_DAYS', 1830) ON CONFLICT DO NOTHING;

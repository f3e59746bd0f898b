-- The registry and the shift summary's printout find the operations of their
-- period by the moment their loading ended (functions/008_report_params.sql).
CREATE INDEX opers_end_time_idx ON dbo.OPERS (OP_END_TIME);
CREATE INDEX opers_archiv_end_time_idx ON dbo.OPERS_ARCHIV (OP_END_TIME);

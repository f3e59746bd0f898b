-- The journal lists a period newest first, ordered by dbo.dt19(EVENT_TIME)
-- and then EVENT_TIME, which is the order of the time itself. Read backwards
-- in this index, the period's rows come in that order, so the first screen
-- comes without the server sorting the whole period first; holding the other
-- columns of the journal's view as well, the index gives the rows without
-- computing dbo.dt19 for each of them again. It serves the period condition
-- as the index it replaces did.
CREATE INDEX journal_events_period_idx ON dbo.JOURNAL_EVENTS (dbo.dt19(EVENT_TIME), EVENT_TIME)
    INCLUDE (W_NOMER, OP_NOMER, STATUS_N, U_ID, MASSA, VOLUME, TEMPER, DENSITY);
DROP INDEX dbo.journal_events_dt19_idx;

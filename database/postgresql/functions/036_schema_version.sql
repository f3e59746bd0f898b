-- The schema version of the database and the programs it serves.

-- For the programs: the version the database was brought to and the oldest
-- version of a program it still serves.
CREATE VIEW dbo.V_SCHEMA_VERSION AS
    SELECT v.SV_VERSION, v.SV_SERVES, v.SV_BROUGHT_AT FROM dbo.SCHEMA_VERSION v;

-- Why a program built for schema version p_schema cannot work with this
-- database, or NULL. NULL for p_schema: a program older than the versions,
-- which does not say its own.
CREATE FUNCTION dbo.schema_refusal(p_schema integer) RETURNS varchar
    LANGUAGE plpgsql STABLE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v dbo.SCHEMA_VERSION%ROWTYPE;
BEGIN
    SELECT * INTO v FROM dbo.SCHEMA_VERSION;
    IF p_schema IS NULL THEN
        RETURN format('База данных обновлена до версии схемы %s, а программа на этом рабочем месте старше '
                      'и с ней не работает. Установите на это рабочее место новую версию программы.', v.SV_VERSION);
    ELSIF p_schema > v.SV_VERSION THEN
        RETURN format('Версия схемы базы данных — %s, а эта программа работает с версией %s. Базу данных нужно '
                      'обновить: администратор запускает veks-central-db из пакета этой версии программы.',
                      v.SV_VERSION, p_schema);
    ELSIF p_schema < v.SV_SERVES THEN
        RETURN format('База данных обновлена до версии схемы %s и работает с программами версии схемы не ниже %s, '
                      'а эта программа — версии %s. Установите на это рабочее место новую версию программы.',
                      v.SV_VERSION, v.SV_SERVES, p_schema);
    END IF;
    RETURN NULL;
END
$$;

-- What a connection of a session that a schema step ended is told.
CREATE FUNCTION dbo.upgrade_ended_text(p_version integer) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    RETURN format('База данных обновлена до версии схемы %s, сеанс работы завершен. Зарегистрируйтесь снова!',
                  p_version);

-- Whether the calling connection was one of a session that an upgrade ended
-- by removing the record of its connections (an upgrade before the versions
-- did so): it was given a name (veks.connection) that no record holds any
-- more, and it is older than the last change of the version. The version it
-- was brought to, or NULL.
CREATE FUNCTION dbo.connection_ended_by_upgrade() RETURNS integer
    LANGUAGE sql STABLE
    SET search_path = dbo, pg_temp
    RETURN (SELECT v.SV_VERSION FROM dbo.SCHEMA_VERSION v
            WHERE coalesce(current_setting('veks.connection', true), '') <> ''
              AND (dbo.this_connection()).CS_TOKEN IS NULL
              AND (SELECT a.backend_start FROM pg_stat_activity a WHERE a.pid = pg_backend_pid()) < v.SV_BROUGHT_AT);

-- Run by the schema step at its end: records the version the database was
-- brought to. When the version changes, the sessions of the programs it no
-- longer serves end; a session of a program it still serves goes on.
CREATE FUNCTION dbo.record_schema_version(p_version integer, p_serves integer) RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET search_path = dbo, pg_temp
AS $$
DECLARE
    v dbo.SCHEMA_VERSION%ROWTYPE;
BEGIN
    SELECT * INTO v FROM dbo.SCHEMA_VERSION FOR UPDATE;
    IF v.SV_VERSION > p_version THEN
        RAISE EXCEPTION 'The database has the schema version %, newer than % of these schema files.',
            v.SV_VERSION, p_version;
    END IF;
    IF v.SV_VERSION IS NOT DISTINCT FROM p_version AND v.SV_SERVES IS NOT DISTINCT FROM p_serves THEN
        RETURN;
    END IF;
    INSERT INTO dbo.SCHEMA_VERSION AS s (SV_VERSION, SV_SERVES) VALUES (p_version, p_serves)
    ON CONFLICT (SV_ONE) DO UPDATE
        SET SV_VERSION = excluded.SV_VERSION, SV_SERVES = excluded.SV_SERVES, SV_BROUGHT_AT = now();
    UPDATE dbo.USER_SESSIONS s SET US_UPGRADE_ENDED = p_version
    WHERE s.US_UPGRADE_ENDED IS NULL
      AND (s.US_SCHEMA IS NULL OR s.US_SCHEMA NOT BETWEEN p_serves AND p_version);
END
$$;

REVOKE ALL ON dbo.V_SCHEMA_VERSION FROM PUBLIC;
GRANT SELECT ON dbo.V_SCHEMA_VERSION TO veks_user;
REVOKE EXECUTE ON FUNCTION dbo.schema_refusal(integer), dbo.upgrade_ended_text(integer),
    dbo.connection_ended_by_upgrade(), dbo.record_schema_version(integer, integer) FROM PUBLIC;

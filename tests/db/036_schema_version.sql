-- The schema version the database records, the programs it serves at the
-- login, and what a program is told whose session a schema step ended: a
-- step that no longer serves it, a step that removed the record of its
-- connections, and a program older than the versions, whose proofs are
-- of the old kind.
BEGIN;
SELECT plan(12);

\ir fixtures/users.sql
\ir fixtures/catalog.sql

CREATE ROLE t_sv_station LOGIN IN ROLE veks_user;
\set file_version `sed -n 's/^version //p' "$VEKS_SOURCE_DIR/database/postgresql/schema-version"`
\set file_serves `sed -n 's/^serves //p' "$VEKS_SOURCE_DIR/database/postgresql/schema-version"`
SELECT SV_VERSION AS v, SV_SERVES AS s FROM dbo.V_SCHEMA_VERSION \gset
SELECT is(:v || ' ' || :s, :'file_version' || ' ' || :'file_serves',
          'the schema step recorded the version of its files and the oldest it serves');

CREATE FUNCTION pg_temp.outcome(p_code integer, p_msg varchar) RETURNS text
    LANGUAGE sql IMMUTABLE
    RETURN CASE WHEN p_code > 0 THEN 'refused: ' || p_msg ELSE 'accepted' END;
CREATE FUNCTION pg_temp.new_sealtype(p_code varchar, p_actor integer) RETURNS text
    LANGUAGE sql
    RETURN (SELECT pg_temp.outcome(r.res_code, r.res_msg) FROM dbo.Proc_Ins_SEALTYPE(p_code, 'Пломба', p_actor) r);
CREATE FUNCTION pg_temp.login(p_login varchar, p_schema integer) RETURNS text
    LANGUAGE sql
    RETURN (SELECT r.res_code || ' ' || r.res_msg
            FROM dbo.Proc_USER_REGISTRATION(p_login, p_login || '-pw', p_schema) r);
-- The proof of the programs older than the versions: HMAC of the value keyed
-- with SHA-256 of the secret.
CREATE FUNCTION pg_temp.old_proof(p_secret varchar) RETURNS varchar
    LANGUAGE sql
    RETURN encode(pg_temp.hmac_sha256(sha256(convert_to(p_secret, 'UTF8')),
                                      decode((SELECT n.res_nonce FROM dbo.Proc_USER_SESSION_NONCE() n), 'hex')),
                  'hex');
\set ended_prefix 'refused: База данных обновлена до версии схемы '
\set ended_suffix ', сеанс работы завершен. Зарегистрируйтесь снова!'
\set too_old 'База данных обновлена до версии схемы ' :v ', а программа на этом рабочем месте старше и с ней не работает. Установите на это рабочее место новую версию программы.'

SET SESSION AUTHORIZATION t_sv_station;
SELECT is(pg_temp.login('t_oper', :v + 1),
          '4 Версия схемы базы данных — ' || :v || ', а эта программа работает с версией ' || (:v + 1)
          || '. Базу данных нужно обновить: администратор запускает veks-central-db из пакета этой версии программы.',
          'a program built for a newer schema is refused at the login, naming both versions and what to do');
SELECT is(pg_temp.login('t_oper', :s - 1),
          '4 База данных обновлена до версии схемы ' || :v || ' и работает с программами версии схемы не ниже '
          || :s || ', а эта программа — версии ' || (:s - 1) || '. Установите на это рабочее место новую версию программы.',
          'so is one built for a schema older than the database serves');
SELECT is(pg_temp.login('t_oper', :v), '0 ', 'a program of the database''s version logs in');

-- A program older than the versions names none: its login is accepted, but
-- its proof opens nothing and tells it so, and so does every change.
SELECT r.res_session AS old_secret FROM dbo.Proc_USER_REGISTRATION('t_oper', 't_oper-pw') r \gset
SELECT is((SELECT pg_temp.outcome(r.res_code, r.res_msg) FROM dbo.Proc_USER_SESSION(pg_temp.old_proof(:'old_secret')) r),
          'refused: ' || :'too_old', 'the old kind of proof tells the program it is too old');
SELECT is(pg_temp.new_sealtype('В-0', :oper), 'refused: ' || :'too_old', 'and so does its change');
SELECT is((SELECT res_code FROM pg_temp.present_session(:'old_secret')), 0,
          'the same session presented as the program of today presents it opens');

-- A schema step that still serves the program keeps its session; one that
-- no longer does ends it, and each connection presenting it is told why.
SELECT r.res_session AS secret FROM dbo.Proc_USER_REGISTRATION('t_oper', 't_oper-pw', :v) r \gset
SELECT pg_temp.present_session(:'secret') \g /dev/null
RESET SESSION AUTHORIZATION;
SELECT dbo.record_schema_version(:v + 1, :s);
SET SESSION AUTHORIZATION t_sv_station;
SELECT is(pg_temp.new_sealtype('В-1', :oper), 'accepted', 'an upgrade that still serves the program keeps its session');
RESET SESSION AUTHORIZATION;
SELECT dbo.record_schema_version(:v + 2, :v + 2);
SET SESSION AUTHORIZATION t_sv_station;
SELECT is(pg_temp.new_sealtype('В-2', :oper), :'ended_prefix' || (:v + 2) || :'ended_suffix',
          'an upgrade that no longer serves it ends its session, saying so');
SELECT is((SELECT pg_temp.outcome(res_code, res_msg) FROM pg_temp.present_session(:'secret')),
          :'ended_prefix' || (:v + 2) || :'ended_suffix', 'a connection that presents the session anew is told too');

-- An upgrade that removed the record of the connections (as one before the
-- versions did): a connection older than it is told that the database was
-- upgraded; a new one only that it presents no session.
SELECT r.res_session AS secret FROM dbo.Proc_USER_REGISTRATION('t_oper', 't_oper-pw', :v + 2) r \gset
SELECT pg_temp.present_session(:'secret') \g /dev/null
RESET SESSION AUTHORIZATION;
DELETE FROM dbo.CONNECTION_SESSIONS;
SELECT dbo.record_schema_version(:v + 3, :v + 2);
SET SESSION AUTHORIZATION t_sv_station;
SELECT is(pg_temp.new_sealtype('В-3', :oper), :'ended_prefix' || (:v + 3) || :'ended_suffix',
          'a connection whose record an upgrade removed is told the database was upgraded');
SELECT dbo.Proc_USER_SESSION_NONCE() \g /dev/null
SELECT is(pg_temp.new_sealtype('В-4', :oper), 'refused: Пользователь не зарегистрирован на этом рабочем месте!',
          'once it is a new connection, it is one without a session');
RESET SESSION AUTHORIZATION;

SELECT * FROM finish();
ROLLBACK;

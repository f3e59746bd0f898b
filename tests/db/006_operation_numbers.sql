-- Two workstations creating operations at the same moment get different
-- numbers. The workstations are two more connections (dblink) that present
-- the operator's session, as the connections of his program do. The fixture
-- and the login are committed first; the database is thrown away after the
-- test.
\ir fixtures/users.sql
\ir fixtures/catalog.sql
SELECT res_session AS oper_secret FROM dbo.Proc_USER_REGISTRATION('t_oper', 't_oper-pw') \gset
SELECT pg_temp.present_session(:'oper_secret') \g /dev/null
CREATE EXTENSION IF NOT EXISTS dblink;

SELECT format('host=%s port=%s dbname=%s user=%s',
              split_part(current_setting('unix_socket_directories'), ',', 1),
              current_setting('port'), current_database(), current_user) AS conn \gset
-- each workstation with seal numbers of its own: the same number would make
-- the second wait for the first on purpose
SELECT format($$SELECT count(*) FROM generate_series(1, 50) AS i,
                LATERAL dbo.Proc_Ins_OPERATION(%s, %s, %s, %s, 1, 1, 50000, 0, 50, 845, '%%s-' || i, '', 1, %s) r
                WHERE r.res_code = 0$$, :wagon, :charge, :order, :st, :oper) AS create_50 \gset
SELECT format(:'create_50', 'С') AS create_50_ws1, format(:'create_50', 'Т') AS create_50_ws2 \gset

BEGIN;
SELECT plan(5);

SELECT dblink_connect('ws1', :'conn'), dblink_connect('ws2', :'conn');
-- a connection of dblink has no pg_temp helpers: the proof made in place
SELECT format($$SELECT res_code FROM dbo.Proc_USER_SESSION(
                  (SELECT encode(dbo.xor_bytes(public.hmac(convert_to('Client Key', 'UTF8'), convert_to(%L, 'UTF8'), 'sha256'),
                                               public.hmac(decode(n.res_nonce, 'hex'), dbo.secret_verifier(%L), 'sha256')), 'hex')
                   FROM dbo.Proc_USER_SESSION_NONCE() n))$$, :'oper_secret', :'oper_secret') AS present \gset
SELECT * FROM dblink('ws1', :'present') AS ws1(code integer), dblink('ws2', :'present') AS ws2(code integer) \g /dev/null
-- numbering that made one workstation wait for the other fails here instead of hanging
SELECT dblink_exec('ws1', 'SET lock_timeout = ''5s'''), dblink_exec('ws2', 'SET lock_timeout = ''5s''');
SELECT dblink_exec('ws1', 'BEGIN'), dblink_exec('ws2', 'BEGIN');
-- Both send their creations before either reads its answer, and both
-- transactions stay open until all hundred are made.
SELECT dblink_send_query('ws1', :'create_50_ws1'), dblink_send_query('ws2', :'create_50_ws2');
SELECT is((SELECT n FROM dblink_get_result('ws1') AS t(n bigint)), 50::bigint,
          'the first workstation created its 50 operations');
SELECT is((SELECT n FROM dblink_get_result('ws2') AS t(n bigint)), 50::bigint,
          'the second workstation created its 50 operations while the first had not committed');
-- the empty result that ends each asynchronous query
SELECT * FROM dblink_get_result('ws1') AS t(n bigint);
SELECT * FROM dblink_get_result('ws2') AS t(n bigint);
SELECT dblink_exec('ws2', 'COMMIT'), dblink_exec('ws1', 'COMMIT');

SELECT is((SELECT count(*) FROM dbo.OPERS), 100::bigint, 'all hundred operations are stored');
SELECT is((SELECT count(DISTINCT OP_NOMER) FROM dbo.OPERS), 100::bigint,
          'no two of them share a number');

-- A creation that is rolled back does not hand its number out again.
SELECT format($$SELECT res_id FROM dbo.Proc_Ins_OPERATION(%s, %s, %s, %s, 1, 1, 50000, 0, 50, 845,
                                                          'С', '', 1, %s)$$,
              :wagon, :charge, :order, :st, :oper) AS create_1 \gset
SELECT dblink_exec('ws1', 'BEGIN');
SELECT id AS lost_id FROM dblink('ws1', :'create_1') AS t(id integer) \gset
SELECT n AS lost FROM dblink('ws1', 'SELECT OP_NOMER FROM dbo.OPERS WHERE OP_ID = ' || :lost_id)
    AS t(n integer) \gset
SELECT dblink_exec('ws1', 'ROLLBACK');
SELECT dblink_disconnect('ws1'), dblink_disconnect('ws2');
SELECT res_id AS next_id FROM dbo.Proc_Ins_OPERATION(:wagon, :charge, :order, :st, 1, 1, 50000, 0, 50,
                                                     845, 'С', '', 1, :oper) \gset
SELECT cmp_ok((SELECT OP_NOMER FROM dbo.OPERS WHERE OP_ID = :next_id), '>', :lost,
              'the next operation gets a number above the one a rolled-back creation took');

SELECT * FROM finish();
ROLLBACK;

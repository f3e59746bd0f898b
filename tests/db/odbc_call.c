/*
 * odbc_call: runs one statement through an ODBC data source with bound
 * parameters, the way the program's QODBC driver binds them (texts as UTF-16
 * SQL_WVARCHAR, integers as SQL_INTEGER, measures as SQL_DOUBLE), and prints
 * every row of the answer: columns separated by tabs, NULL as \N.
 *
 *   odbc_call [--session SECRET] "DSN=to_VEKS;Database=x" \
 *             "{call dbo.Proc_Ins_SEALTYPE(?, ?, ?)}" s:ЗПУ-1 s:Спрут i:1
 *
 * With --session, the connection first presents that session, as the
 * program does on every connection it opens: it asks for the value issued to
 * the connection and answers the proof the program makes (src/db/proof.h).
 * Parameters: s:<text>, i:<integer>, d:<double>. Exit status 1 on any ODBC
 * error, with the driver's diagnostics on stderr.
 */
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sql.h>
#include <sqlext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Sizes the per-parameter arrays in main, which refuses a longer command line before it binds
   anything, so the parameter index stays inside them. */
#define MAX_PARAMS 32

/* Ends the program, so callers need no error return. Diagnostic records are numbered from 1 and
   belong to the handle, so callers pass the very handle the failed call used, before freeing it. */
static void fail(SQLSMALLINT type, SQLHANDLE handle, const char* what)
{
    SQLCHAR state[6], text[1024];
    SQLINTEGER native;
    SQLSMALLINT len;
    fprintf(stderr, "odbc_call: %s failed\n", what);
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len) == SQL_SUCCESS; ++i)
        fprintf(stderr, "  %s: %s\n", state, text);
    exit(1);
}

/* UTF-8 to UTF-16 (surrogate pairs above the BMP); returns code units written. */
static size_t to_utf16(const char* in, SQLWCHAR* out, size_t cap)
{
    const unsigned char* s = (const unsigned char*)in;
    size_t n = 0;
    /* Asks for room for two units and the closing zero before each character, so a surrogate pair
       is never split; a longer text is cut here. With cap 512 the last character starts at unit
       509 at the latest and the zero lands at 511 at most. */
    while (*s && n + 2 < cap) {
        unsigned long c;
        if (*s < 0x80) {
            c = *s++;
        } else if ((*s & 0xE0) == 0xC0) {
            /* For example Ж, the bytes D0 96: 0x10 << 6 is 0x400, and 0x16 from the second byte
               makes U+0416. */
            c = (unsigned long)(*s++ & 0x1F) << 6;
            c |= *s++ & 0x3F;
        } else if ((*s & 0xF0) == 0xE0) {
            c = (unsigned long)(*s++ & 0x0F) << 12;
            c |= (unsigned long)(*s++ & 0x3F) << 6;
            c |= *s++ & 0x3F;
        } else {
            c = (unsigned long)(*s++ & 0x07) << 18;
            c |= (unsigned long)(*s++ & 0x3F) << 12;
            c |= (unsigned long)(*s++ & 0x3F) << 6;
            c |= *s++ & 0x3F;
        }
        if (c >= 0x10000) {
            /* U+1F600 leaves 0xF600 here; its upper ten bits, 0x3D, give D83D and its lower ten,
               0x200, give DE00. */
            c -= 0x10000;
            out[n++] = (SQLWCHAR)(0xD800 + (c >> 10));
            out[n++] = (SQLWCHAR)(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = (SQLWCHAR)c;
        }
    }
    out[n] = 0;
    return n;
}

/* Takes a count of code units, as the driver reports a length, and does not look for a closing
   zero. */
static void put_utf8(const SQLWCHAR* in, size_t units)
{
    for (size_t i = 0; i < units; ++i) {
        unsigned long c = in[i];
        /* A high surrogate takes the next unit with it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
           U+1F600. The test of i + 1 keeps the pair inside the value. */
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units)
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
        if (c < 0x80) {
            putchar((int)c);
        } else if (c < 0x800) {
            putchar((int)(0xC0 | (c >> 6)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            putchar((int)(0xE0 | (c >> 12)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else {
            putchar((int)(0xF0 | (c >> 18)));
            putchar((int)(0x80 | ((c >> 12) & 0x3F)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        }
    }
}

/* The proof of the secret for the value issued to this connection, as hex. */
static void session_proof(SQLHDBC dbc, const char* secret, char proof[65])
{
    SQLHSTMT stmt;
    SQLCHAR nonce_hex[129];
    SQLLEN len = 0;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    /* Each call needs the one before it, and || stops at the first failure, so the diagnostics
       that fail prints are those of the call that went wrong. */
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"{call dbo.Proc_USER_SESSION_NONCE()}", SQL_NTS))
        || !SQL_SUCCEEDED(SQLFetch(stmt))
        || !SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, nonce_hex, sizeof nonce_hex, &len)))
        fail(SQL_HANDLE_STMT, stmt, "ask for the value to prove the session with");
    /* Freeing the statement also closes its cursor before the connection is used for the next
       call. */
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    unsigned char nonce[64], client_key[EVP_MAX_MD_SIZE], stored_key[SHA256_DIGEST_LENGTH], mac[EVP_MAX_MD_SIZE];
    /* Two hex digits make a byte. The buffer holds at most 128 digits, so this is at most 64, the
       size of nonce. */
    size_t nonce_len = strlen((const char*)nonce_hex) / 2;
    for (size_t i = 0; i < nonce_len && i < sizeof nonce; ++i) {
        unsigned int byte;
        sscanf((const char*)nonce_hex + 2 * i, "%2x", &byte);
        nonce[i] = (unsigned char)byte;
    }
    unsigned int key_len = 0, mac_len = 0;
    /* The secret keys the client key, the hash of that is the stored key, and the stored key signs
       the nonce. Whoever holds the stored key can work out the same mac, take it off the proof
       with XOR and hash the result to compare, without knowing the secret. */
    HMAC(EVP_sha256(), secret, (int)strlen(secret), (const unsigned char*)"Client Key", 10, client_key, &key_len);
    SHA256(client_key, key_len, stored_key);
    HMAC(EVP_sha256(), stored_key, sizeof stored_key, nonce, nonce_len, mac, &mac_len);
    /* Both values are 32 bytes of SHA-256, so the proof is 64 digits, and with the zero that
       sprintf adds it fills proof[65] exactly. */
    for (unsigned int i = 0; i < mac_len && i < 32; ++i)
        sprintf(proof + 2 * i, "%02x", mac[i] ^ client_key[i]);
}

/* Runs on a connection that is already open and before the caller's own statement. The nonce is
   fetched and the proof sent over the same connection, because the nonce was issued to that one. */
static void present_session(SQLHDBC dbc, const char* secret)
{
    SQLHSTMT stmt;
    static SQLWCHAR text[512], call[64];
    char proof[65] = "";
    session_proof(dbc, secret, proof);
    to_utf16("{call dbo.Proc_USER_SESSION(?)}", call, 64);
    /* A length in bytes, without the closing zero: 64 digits make 128. */
    SQLLEN len = (SQLLEN)(to_utf16(proof, text, 512) * sizeof(SQLWCHAR));
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    /* Binding stores the addresses of text and len; their contents are read when the statement is
       executed, so both must keep their values until then. */
    if (!SQL_SUCCEEDED(
            SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 64, 0, text, sizeof text, &len)))
        fail(SQL_HANDLE_STMT, stmt, "bind the session");
    if (!SQL_SUCCEEDED(SQLExecDirectW(stmt, call, SQL_NTS)))
        fail(SQL_HANDLE_STMT, stmt, "present the session");
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

int main(int argc, char** argv)
{
    const char* session = NULL;
    /* After the shift the connection string is argv[1] and the statement argv[2], with or without
       the option, so the code below needs one set of indexes. */
    if (argc > 2 && strcmp(argv[1], "--session") == 0) {
        session = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc - 3 > MAX_PARAMS) {
        fprintf(stderr, "usage: odbc_call [--session SECRET] <connection string> <statement> [s:|i:|d:value]...\n");
        return 2;
    }
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    /* The ODBC version has to be set before a connection handle is allocated from the environment. */
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);

    SQLWCHAR conn[1024];
    to_utf16(argv[1], conn, 1024);
    if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, NULL, conn, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
        fail(SQL_HANDLE_DBC, dbc, "connect");
    if (session)
        present_session(dbc, session);
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);

    /* The driver keeps pointers to these until the statement runs, so each parameter has a slot of
       its own; one shared buffer would send the last value for all of them. */
    static SQLWCHAR texts[MAX_PARAMS][512];
    static SQLINTEGER ints[MAX_PARAMS];
    static SQLDOUBLE doubles[MAX_PARAMS];
    static SQLLEN lens[MAX_PARAMS];
    for (int p = 0; p < argc - 3; ++p) {
        const char* arg = argv[p + 3];
        SQLUSMALLINT no = (SQLUSMALLINT)(p + 1);
        SQLRETURN rc;
        if (strncmp(arg, "s:", 2) == 0) {
            size_t units = to_utf16(arg + 2, texts[p], 512);
            lens[p] = (SQLLEN)(units * sizeof(SQLWCHAR));
            /* An empty text is declared one character wide, since a width of 0 is no proper size
               for a character type. Its length stays 0, so it goes as an empty text and not as
               NULL. */
            rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, units ? units : 1, 0, texts[p],
                sizeof texts[p], &lens[p]);
        } else if (strncmp(arg, "i:", 2) == 0) {
            ints[p] = (SQLINTEGER)strtol(arg + 2, NULL, 10);
            /* For a fixed-size type the length matters only as the mark of NULL, so 0 says that
               there is a value. */
            lens[p] = 0;
            rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &ints[p], 0, &lens[p]);
        } else if (strncmp(arg, "d:", 2) == 0) {
            doubles[p] = strtod(arg + 2, NULL);
            lens[p] = 0;
            rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &doubles[p], 0, &lens[p]);
        } else {
            fprintf(stderr, "odbc_call: parameter %d must start with s:, i: or d:\n", p + 1);
            return 2;
        }
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, stmt, "bind");
    }

    SQLWCHAR sql[4096];
    to_utf16(argv[2], sql, 4096);
    if (!SQL_SUCCEEDED(SQLExecDirectW(stmt, sql, SQL_NTS)))
        fail(SQL_HANDLE_STMT, stmt, "execute");

    SQLSMALLINT cols = 0;
    SQLNumResultCols(stmt, &cols);
    SQLRETURN rc;
    /* SQL_NO_DATA is the normal end; anything else that is not a success stops the program after
       the rows already printed. */
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, stmt, "fetch");
        for (SQLUSMALLINT c = 1; c <= cols; ++c) {
            SQLWCHAR value[2048];
            SQLLEN len = 0;
            if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_WCHAR, value, sizeof value, &len)))
                fail(SQL_HANDLE_STMT, stmt, "read");
            if (c > 1)
                putchar('\t');
            /* NULL is told by the length alone, so it has to be checked before the length is used
               as a size. */
            if (len == SQL_NULL_DATA)
                fputs("\\N", stdout);
            else
                put_utf8(value, (size_t)len / sizeof(SQLWCHAR));
        }
        putchar('\n');
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}

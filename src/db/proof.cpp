/*
 * Turns a secret into a proof for a value the database has just issued, and hands that proof to a
 * procedure. Both calls of proveOn() go over the same connection, and the secret itself is not
 * among the parameters of either.
 */
#include "proof.h"

#include "db/query.h"
#include "db/row.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

using namespace Qt::Literals::StringLiterals;

namespace db {

QString proofOf(const QString& secret, const QString& nonceHex)
{
    const QByteArray clientKey = QMessageAuthenticationCode::hash(
        QByteArrayLiteral("Client Key"), secret.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray nonce = QByteArray::fromHex(nonceHex.toLatin1());
    QByteArray proof = QMessageAuthenticationCode::hash(nonce, storedKey, QCryptographicHash::Sha256);
    // The XOR is done in place; both arrays are SHA-256 results of 32 bytes, so an index into one
    // fits the other.
    for (qsizetype i = 0; i < proof.size(); ++i)
        proof[i] = char(proof[i] ^ clientKey[i]);
    return QString::fromLatin1(proof.toHex());
}

CommandOutcome proveOn(const Connection& connection, const QString& procedure, const QString& secret)
{
    const QueryResult nonce = callProcedure(connection, u"Proc_USER_SESSION_NONCE"_s, {});
    // An answer without rows stops here too, before Row reads row 0.
    if (!nonce.ok || nonce.rows.rowCount() == 0) {
        CommandOutcome failed;
        failed.message = nonce.ok ? u"База данных не выдала значение для подтверждения сеанса."_s : nonce.error;
        return failed;
    }
    return executeCommand(connection, procedure, { proofOf(secret, Row(nonce.rows, 0).text(0)) });
}

} // namespace db

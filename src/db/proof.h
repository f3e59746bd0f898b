#pragma once

#include "db/command.h"
#include "db/connection.h"

#include <QString>

namespace db {

// The proof of a secret for a value the database issued to one connection:
// HMAC-SHA256 of the value, keyed with the SHA-256 of the secret's UTF-8,
// as lower-case hex. The database keeps only that SHA-256, so it can check
// the proof, and a proof is worth nothing on any other connection.
QString proofOf(const QString& secret, const QString& nonceHex);

// Asks the connection for a value of its own (dbo.Proc_USER_SESSION_NONCE)
// and calls dbo.<procedure> with the proof of the secret for it.
CommandOutcome proveOn(const Connection& connection, const QString& procedure, const QString& secret);

} // namespace db

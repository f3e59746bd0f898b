#pragma once

#include "db/command.h"
#include "db/connection.h"

#include <QString>

namespace db {

// The proof of a secret for a value the database issued to one connection,
// made as SCRAM makes its client proof: the client key, HMAC-SHA256 of
// "Client Key" keyed with the secret's UTF-8, XOR HMAC-SHA256 of the value
// keyed with the stored key SHA-256(client key); lower-case hex. The
// database keeps only the stored key, from which it checks the proof but
// cannot make one, and a proof is worth nothing on any other connection.
QString proofOf(const QString& secret, const QString& nonceHex);

// Asks the connection for a value of its own (dbo.Proc_USER_SESSION_NONCE)
// and calls dbo.<procedure> with the proof of the secret for it.
CommandOutcome proveOn(const Connection& connection, const QString& procedure, const QString& secret);

} // namespace db

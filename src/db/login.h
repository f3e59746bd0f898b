#pragma once

#include "db/connection.h"

#include <QString>

namespace db {

// The answer of the login procedure.
struct LoginAnswer
{
    bool accepted = false;
    qint32 userId = 0;
    QString caption;
    qint16 access = 0;
    QString message;
    QString session; // the secret of the new session (db/session.h)
};

// Asks dbo.Proc_USER_REGISTRATION whether the login and password are valid.
// Only the database checks the password; nothing here keeps it.
LoginAnswer registerUser(const Connection& connection, const QString& login, const QString& password);

} // namespace db

#pragma once

#include <QString>

namespace db {

// What the QODBC driver must be given for line 3 of the settings file: a bare
// data-source name ("to_VEKS"), a data source with attributes
// ("DSN=to_VEKS;Database=x"), or a string that names its driver or server
// ("Driver=PostgreSQL Unicode;Servername=..."). QODBC puts "DSN=" before any
// text that names neither a driver nor a server, so a leading "DSN=" is
// taken off here. Blanks and semicolons at either end are dropped, and the
// attributes the program insists on are appended (server-side prepared
// statements, the libpq options of pq::linkWatchAttribute); more may be
// appended to the result as ";Key=value".
QString odbcConnectionString(const QString& settingsLine3);

// What QODBC hands the ODBC driver manager for that line, for a connection
// made on the driver manager itself: the text above, with "DSN=" before it
// when it names neither a driver nor a server.
QString driverManagerConnectionString(const QString& settingsLine3);

// Line 3 as a message or the log may show it: the data source's name, or
// the connection string without its password attributes (PWD, Password,
// and password or sslpassword within pqopt), each left out whole, a value
// in braces too.
QString shownConnectionString(const QString& settingsLine3);

} // namespace db

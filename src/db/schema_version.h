#pragma once

#include "db/connection.h"

#include <QString>

namespace db {

// The schema version this program was built for (schema-version beside
// the schema files).
int programSchemaVersion();

// What the database records of its schema version (dbo.V_SCHEMA_VERSION).
struct SchemaVersion
{
    enum class State {
        Recorded, // `version` and `serves` are the database's
        Missing, // a PostgreSQL database without a recorded version: not brought to any
        NotChecked, // another DBMS, whose schema is the site's own
        Unreadable, // the database could not be asked; `problem` says why
    };
    State state = State::Unreadable;
    int version = 0;
    int serves = 0; // the oldest schema version of a program it works with
    QString problem;

    bool servesProgram(int program) const { return serves <= program && program <= version; }
};

SchemaVersion readSchemaVersion(const Connection& connection);

// What the program says where the database records no schema version.
QString missingSchemaVersionText(int program);

} // namespace db

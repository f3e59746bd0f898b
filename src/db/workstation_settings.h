#pragma once

#include "db/connection.h"

#include <QString>

#include <optional>

namespace db {

// A setting as it applies to this workstation (its database login): the
// workstation's own row, else the site's. None when the database has no such
// setting or cannot be asked.
struct WorkstationSetting
{
    std::optional<double> value;
    QString text;
};
std::optional<WorkstationSetting> workstationSetting(const Connection& connection, const QString& name);

// The setting LIVE_LISTS: whether the operations list and the journal follow
// the database's changes as they happen (on when the setting is missing).
bool liveListsEnabled(const Connection& connection);

} // namespace db

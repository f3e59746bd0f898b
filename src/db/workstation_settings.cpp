/*
 * Reads a named setting from a database view and decides from one of them whether lists update
 * live. A failed query and a missing row look the same to the caller: no setting.
 */
#include "workstation_settings.h"

#include "db/query.h"
#include "db/row.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

std::optional<WorkstationSetting> workstationSetting(const Connection& connection, const QString& name)
{
    const QueryResult result
        = runQuery(connection, u"SELECT S_VALUE, S_TEXT FROM dbo.V_WORKSTATION_SETTINGS WHERE S_NAME = ?"_s, { name });
    if (!result.ok || result.rows.rowCount() == 0)
        return std::nullopt;
    const Row row(result.rows, 0);
    WorkstationSetting setting;
    if (!row.isNull(0))
        setting.value = row.number(0);
    setting.text = row.text(1);
    return setting;
}

bool liveListsEnabled(const Connection& connection)
{
    const std::optional<WorkstationSetting> setting = workstationSetting(connection, u"LIVE_LISTS"_s);
    // Only a stored 0 turns the lists off; a NULL S_VALUE leaves them on, as a failed query does.
    return !setting || !setting->value || *setting->value != 0;
}

} // namespace db

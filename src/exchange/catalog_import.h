#pragma once

#include "db/connection.h"
#include "db/list_fetch.h"
#include "exchange/import_plan.h"

#include <optional>

namespace exchange {

// What the database holds of the catalog (and, for tank cars, of their
// types), read through the lists' own fetch path; none, with `error` set,
// when it cannot be read.
std::optional<ExistingRecords> readExisting(
    const QString& connectionString, db::FetchPath path, Catalog catalog, QString* error);

// Sends each row to be created or changed to its procedure in a transaction
// of its own that is rolled back: the database's own checks, without
// anything stored or any lock kept. Rows it refuses are refused with its
// message. An empty text, or why the trial stopped (then the rows not tried
// keep their plan).
QString tryRows(const db::Connection& connection, qint32 userId, ImportPlan& plan, Progress& progress);

// How the rows are stored.
enum class Commit {
    // Each row's call commits by itself: a refused row never stops the
    // others, and every stored row is in the change history at once.
    EachRow,
    // One transaction for the file: stored only when every row is accepted.
    AllOrNothing,
};

struct StoreOutcome
{
    // Why storing stopped before the end (a lost connection, a cancel), or empty.
    QString stopped;
    // All or nothing, and something was refused: nothing was stored.
    bool rolledBack = false;
};

// Stores the rows to be created or changed through the catalog's procedures,
// the acting user `userId`; each row's result and reason is set.
StoreOutcome storeRows(
    const db::Connection& connection, qint32 userId, ImportPlan& plan, Commit commit, Progress& progress);

// The rows that were not stored (refused, not tried, of an unknown fate),
// in the file's own columns with the reason last, so that they can be
// corrected and imported again. False with the reason when the file cannot
// be written.
bool writeRefusedRows(const ImportPlan& plan, const QString& path, bool workbook, QString* error);

// "Создано: 3, изменено: 2, без изменений: 10, отказано: 1."
QString summaryText(const ImportPlan& plan, bool stored);

} // namespace exchange

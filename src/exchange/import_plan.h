#pragma once

#include "exchange/catalogs.h"
#include "exchange/cell.h"
#include "exchange/header_mapping.h"
#include "exchange/progress.h"
#include "exchange/table_source.h"

#include <QHash>

namespace exchange {

// The rows of a file, its first line the header.
struct TableRows
{
    QStringList header;
    QList<Record> records;
    QString description;
    // Why the file cannot be imported; empty when it can.
    QString problem;
    bool cancelled = false;
};

// Reads the whole table, at most maxDataRows rows after the header.
TableRows readRows(TableSource& source, Progress& progress);

// What the database holds of a catalog, as the import compares it.
struct ExistingRecords
{
    QHash<QString, int> byKey;
    QList<QVariantList> values; // the catalog's valueSlots
    QList<qint32> ids;
    // Tank cars: the types by code, with their identifier and the figures
    // and size of a car of that type (the car's valueSlots Empty to Size).
    struct Type
    {
        qint32 id = 0;
        QVariantList figures;
    };
    QHash<QString, Type> types;
};

enum class RowAction { Create, Update, Unchanged, Refused };
// What became of a row that was to be stored.
enum class RowResult { Pending, Created, Updated, Unchanged, Refused, Uncertain, NotStored };

struct PlanRow
{
    qint64 line = 0;
    RowAction action = RowAction::Refused;
    RowResult result = RowResult::Pending;
    // Why it is refused, or not stored.
    QString reason;
    // The record's key as the user knows it.
    QString key;
    QVariantList values;
    qint32 id = 0; // the record it updates
    qint32 typeId = 0; // a tank car's type
    QList<Cell> cells; // as the file has them

    // Whether it was to be stored and is not, or may not be.
    bool notStored() const
    {
        return result == RowResult::Refused || result == RowResult::NotStored || result == RowResult::Uncertain;
    }
};

struct ImportPlan
{
    Catalog catalog = Catalog::Wagons;
    QStringList header;
    HeaderMapping mapping;
    QList<PlanRow> rows;
    // Said about the file as a whole: columns not loaded.
    QStringList notes;
    // Why nothing of the file can be imported; empty when it can.
    QString problem;

    int count(RowAction action) const;
    int count(RowResult result) const;
    // The rows that were to be stored and are not, or may not be.
    int countNotStored() const;
};

// The key a slot's value is found by.
QString keyText(const QVariant& value);

// What each row becomes: its cells read for the mapped fields, checked (the
// dialogs' checks, the tank-car number, a known type, a duplicate in the
// file), and compared with what the database holds: a new record, a change
// of one, no change, or refused with its reason. Columns the file lacks keep
// a record's values, and give a new record its defaults (a new tank car the
// figures of its type).
ImportPlan makePlan(
    Catalog catalog, const TableRows& table, const HeaderMapping& mapping, const ExistingRecords& existing);

// The sheet of a workbook to read when none is chosen: the first whose
// header has the catalog's key column, or else the first.
QString sheetFor(Catalog catalog, const QString& path, const QStringList& sheets);

// A file whose columns are another catalog's: its title, if one explains
// every column with a header and this catalog does not.
std::optional<Catalog> otherCatalogOf(Catalog catalog, const QStringList& header);

} // namespace exchange

/*
 * Reads a table and decides for each row whether it creates a record, changes one, changes nothing
 * or is refused. readRows() gathers the header and the records, and makePlan() takes them together
 * with the column mapping and the records already in the database. Planning goes in passes over
 * the rows: own values, duplicates within the file, filling in and comparing, and last the marking
 * of refusals. The passes share PlanRow::reason, where a text that is not empty means the row is
 * refused. Nothing is written to the database here.
 */
#include "import_plan.h"

#include "core/text.h"
#include "exchange/cell_values.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

QString quotedCaption(const QString& caption)
{
    return u"«"_s + caption + u"»"_s;
}

QString lineList(const QList<qint64>& lines)
{
    QStringList texts;
    for (qint64 line : lines)
        texts.append(QString::number(line));
    return texts.join(u", "_s);
}

// Numbers are compared as numbers whatever type the other side has. Double is tested first because
// toInt() rounds: as whole numbers 2 and 1.5 would be equal.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::Int || b.typeId() == QMetaType::Int)
        return a.toInt() == b.toInt();
    return a.toString() == b.toString();
}

} // namespace

int ImportPlan::count(RowAction action) const
{
    return int(
        std::count_if(rows.cbegin(), rows.cend(), [action](const PlanRow& row) { return row.action == action; }));
}

int ImportPlan::count(RowResult result) const
{
    return int(
        std::count_if(rows.cbegin(), rows.cend(), [result](const PlanRow& row) { return row.result == result; }));
}

int ImportPlan::countNotStored() const
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const PlanRow& row) { return row.notStored(); }));
}

// The text under which rows are looked up among existing records and compared for duplicates. A
// value that is not set gives an empty text, which makePlan() takes as a missing key.
QString keyText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Int)
        return QString::number(value.toInt());
    return value.toString();
}

TableRows readRows(TableSource& source, Progress& progress)
{
    TableRows table;
    table.description = source.description();
    progress.begin(u"Чтение файла"_s, source.size());
    std::optional<Record> first = source.next();
    if (!first) {
        // No first record can mean an empty file or a failed read; the source's own error is
        // preferred.
        table.problem = source.error().isEmpty() ? u"В файле нет ни одной строки."_s : source.error();
        return table;
    }
    // Empty captions are kept, so that a position in the header stays the column's number in the
    // records.
    for (const Cell& cell : first->cells)
        table.header.append(core::trimSpaces(cellText(cell)));
    while (std::optional<Record> record = source.next()) {
        // Tested before appending: exactly maxDataRows rows are accepted, and one more refuses the
        // whole file instead of cutting it short.
        if (table.records.size() >= maxDataRows) {
            table.problem = u"В файле больше %1 строк: загрузите его частями."_s.arg(
                QLocale(QLocale::Russian).toString(maxDataRows));
            return table;
        }
        table.records.append(std::move(*record));
        // Progress is told once per 1000 records. Cancelling leaves `problem` empty, so a caller
        // whose progress can cancel has to look at `cancelled` as well.
        if (table.records.size() % 1000 == 0 && !progress.advance(source.position())) {
            table.cancelled = true;
            return table;
        }
    }
    // The loop ends the same way at the end of the file and on an error, so the error is asked for
    // before the table counts as complete.
    if (!source.error().isEmpty())
        table.problem = source.error();
    else if (table.records.isEmpty())
        table.problem = u"В файле нет строк после заголовка."_s;
    return table;
}

// Finds the first sheet whose header has the catalog's key column. If none has it, the first sheet
// is returned, and a list without sheets gives an empty name.
QString sheetFor(Catalog catalog, const QString& path, const QStringList& sheets)
{
    // A workbook of one sheet has no other to read.
    if (sheets.size() < 2)
        return sheets.value(0);
    const CatalogSpec& spec = catalogSpec(catalog);
    for (const QString& sheet : sheets) {
        // Each sheet is opened on its own and only its first record is read; a sheet that cannot
        // be opened or is empty is passed over.
        OpenedTable opened = openTable(path, sheet);
        const std::optional<Record> first = opened.source ? opened.source->next() : std::nullopt;
        if (!first)
            continue;
        QStringList header;
        for (const Cell& cell : first->cells)
            header.append(cellText(cell));
        for (int field : mapHeader(catalog, header).fields) {
            if (field >= 0 && spec.fields.at(field).slot == spec.keySlot)
                return sheet;
        }
    }
    return sheets.value(0);
}

std::optional<Catalog> otherCatalogOf(Catalog catalog, const QStringList& header)
{
    // The asked catalog goes first: a header that fits it is accepted even if it would fit another
    // one too.
    if (explainsHeader(catalog, header))
        return std::nullopt;
    for (Catalog other : allCatalogs()) {
        if (other != catalog && explainsHeader(other, header))
            return other;
    }
    return std::nullopt;
}

// Problems of the file as a whole go to plan.problem and end the planning early, without rows;
// problems of a row go to its reason and leave the other rows alone.
ImportPlan makePlan(
    Catalog catalog, const TableRows& table, const HeaderMapping& mapping, const ExistingRecords& existing)
{
    const CatalogSpec& spec = catalogSpec(catalog);
    ImportPlan plan;
    plan.catalog = catalog;
    plan.header = table.header;
    plan.mapping = mapping;
    if (!mapping.problem.isEmpty()) {
        plan.problem = mapping.problem;
        return plan;
    }
    // Which valueSlots the file sets, and from which column.
    QList<int> columnOfSlot(spec.valueSlots.size(), -1);
    for (qsizetype column = 0; column < mapping.fields.size(); ++column) {
        // A slot has one column at most here, because mapHeader() reports two columns for one slot
        // as a problem and that has returned above.
        if (const int field = mapping.fields.at(column); field >= 0)
            columnOfSlot[spec.fields.at(field).slot] = int(column);
    }
    for (int column : mapping.unknown)
        plan.notes.append(u"Столбец «%1» не распознан и не загружается."_s.arg(table.header.at(column)));
    if (columnOfSlot.at(spec.keySlot) < 0) {
        const QString caption = spec.valueSlots.at(spec.keySlot).caption;
        plan.problem
            = u"В файле нет столбца «%1»: без него не узнать, какую запись справочника «%2» задает строка."_s.arg(
                caption, spec.title);
        // A header that fits another catalog explains the missing key better, so this message
        // replaces the one about the column.
        if (const std::optional<Catalog> other = otherCatalogOf(catalog, table.header))
            plan.problem
                = u"Это, похоже, файл справочника «%1», а не «%2»."_s.arg(catalogSpec(*other).title, spec.title);
        return plan;
    }

    // Each row's own values and their problems.
    for (const Record& record : table.records) {
        PlanRow row;
        row.line = record.line;
        row.cells = record.cells;
        // One value per slot, all unset at first. Unset means the file gives nothing, which the
        // later passes tell apart from an empty text or 0.
        row.values = QVariantList(spec.valueSlots.size());
        QStringList problems;
        for (qsizetype column = 0; column < mapping.fields.size(); ++column) {
            const int field = mapping.fields.at(column);
            if (field < 0)
                continue;
            // A record may have fewer cells than the header; the ones it lacks are read as empty
            // cells.
            const Cell cell = column < record.cells.size() ? record.cells.at(column) : Cell();
            QString problem;
            const QVariant value = fieldValue(spec.fields.at(field), cell, &problem);
            if (!problem.isEmpty())
                problems.append(problem);
            row.values[spec.fields.at(field).slot] = value;
        }
        row.key = keyText(row.values.at(spec.keySlot));
        // A key that is no valid value is shown as the file has it.
        if (const int column = columnOfSlot.at(spec.keySlot); row.key.isEmpty() && column < record.cells.size())
            row.key = core::trimSpaces(cellText(record.cells.at(column)));
        if (!problems.isEmpty())
            row.reason = problems.join(u' ');
        else if (row.key.isEmpty())
            row.reason = u"Не указано «%1»."_s.arg(spec.valueSlots.at(spec.keySlot).caption);
        plan.rows.append(row);
    }

    // Keys and unique values that the file gives more than once.
    for (int slot : QList<int> { spec.keySlot } + spec.uniqueSlots) {
        QHash<QString, QList<int>> rowsOf;
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            // Rows without a value are left out, so several blanks in a unique column are no
            // duplicates.
            if (const QVariant& value = plan.rows.at(i).values.at(slot); value.isValid())
                rowsOf[keyText(value)].append(int(i));
        }
        for (auto it = rowsOf.cbegin(); it != rowsOf.cend(); ++it) {
            if (it.value().size() < 2)
                continue;
            QList<qint64> lines;
            for (int i : it.value())
                lines.append(plan.rows.at(i).line);
            for (int i : it.value()) {
                PlanRow& row = plan.rows[i];
                const QString duplicate = u"%1 %2 встречается в файле несколько раз (строки %3)."_s.arg(
                    quotedCaption(spec.valueSlots.at(slot).caption), it.key(), lineList(lines));
                row.reason = row.reason.isEmpty() ? duplicate : row.reason + u' ' + duplicate;
            }
        }
    }

    // New records, changes and rows that change nothing.
    for (PlanRow& row : plan.rows) {
        if (!row.reason.isEmpty())
            continue;
        const int found = existing.byKey.value(row.key, -1);
        QVariantList values = row.values;
        if (found >= 0) {
            row.id = existing.ids.at(found);
            // What the file leaves unset keeps its stored value, so a file with just the key and
            // one other column changes that column alone.
            for (qsizetype slot = 0; slot < values.size(); ++slot) {
                if (!values.at(slot).isValid())
                    values[slot] = existing.values.at(found).at(slot);
            }
        }
        if (catalog == Catalog::Wagons) {
            const QString code = values.at(wagon::TypeCode).toString();
            const auto type = existing.types.constFind(code);
            // An empty code is not reported as an unknown type; whether it may be missing is
            // decided by the check of required slots below.
            if (!code.isEmpty() && type == existing.types.cend()) {
                row.reason = u"Тип цистерны «%1» не найден в справочнике типов цистерн."_s.arg(code);
                continue;
            }
            if (type != existing.types.cend()) {
                row.typeId = type->id;
                // The type's figures fill only what neither the row nor the stored record gives,
                // so this has to come after the stored values. The figures start at wagon::Empty,
                // hence index 0 for that slot.
                for (int slot = wagon::Empty; slot <= wagon::Size; ++slot) {
                    if (!values.at(slot).isValid())
                        values[slot] = type->figures.at(slot - wagon::Empty);
                }
            }
            // Reached unset only if neither the file nor a stored record says otherwise, so an
            // existing wagon keeps its state.
            if (!values.at(wagon::Active).isValid())
                values[wagon::Active] = 1;
        }
        if (catalog == Catalog::WagonTypes && !values.at(wagonType::Size).isValid())
            values[wagonType::Size] = 1;
        QStringList missing;
        for (qsizetype slot = 0; slot < values.size(); ++slot) {
            const Slot& about = spec.valueSlots.at(slot);
            if (values.at(slot).isValid())
                continue;
            // Only now, after stored values, type figures and defaults, is a slot truly missing.
            // Required ones are gathered to be named in one message; optional ones become an empty
            // text or 0.
            if (about.required)
                missing.append(quotedCaption(about.caption)
                    + (columnOfSlot.at(slot) < 0 ? u" (в файле нет этого столбца)"_s : QString()));
            else
                values[slot] = about.kind == SlotKind::Text ? QVariant(QString()) : QVariant(0);
        }
        if (!missing.isEmpty()) {
            row.reason = u"Не указано: "_s + missing.join(u", "_s) + u'.';
            continue;
        }
        // Set only for a row that passed; a refused row keeps just the values read from the file.
        row.values = values;
        if (found < 0) {
            row.action = RowAction::Create;
            continue;
        }
        bool same = true;
        // Slots filled from the stored record are equal by themselves, so only a value the file
        // gives can make the row an update.
        for (qsizetype slot = 0; slot < values.size(); ++slot)
            same = same && sameValue(values.at(slot), existing.values.at(found).at(slot));
        row.action = same ? RowAction::Unchanged : RowAction::Update;
        // The outcome is known without the database, so the result is set already while planning.
        if (same)
            row.result = RowResult::Unchanged;
    }
    // Refusals come from several passes, so they are turned into action and result in one place,
    // after the last pass that can add a reason.
    for (PlanRow& row : plan.rows) {
        if (!row.reason.isEmpty()) {
            row.action = RowAction::Refused;
            row.result = RowResult::Refused;
        }
    }
    return plan;
}

} // namespace exchange

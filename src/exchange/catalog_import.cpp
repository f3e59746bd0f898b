/*
 * Carries a catalog file's plan into the database. readExisting loads the records and, for wagons,
 * their types; tryRows runs the call of each row to be created or updated in a transaction that is
 * rolled back; storeRows makes the calls for good, one by one or as a whole; writeRefusedRows and
 * summaryText report the result. The shared state is the ImportPlan: a refusal found by tryRows is
 * written into its row, and storeRows then passes that row over. Both compare
 * connection.openedAt() around their calls, since a transaction does not outlive its connection.
 */
#include "catalog_import.h"

#include "db/command.h"
#include "exchange/cell_values.h"
#include "exchange/table_writer.h"

#include <QDate>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// Every row of a view's columns, over the lists' fetch path.
std::optional<db::RowStore> readView(
    const QString& connectionString, db::FetchPath path, const QString& sql, QString* error)
{
    db::ListFetch fetch(connectionString, path);
    db::RowStore rows;
    QEventLoop loop;
    // Starts the store afresh with the arrived columns, so it has to run before the first block:
    // appendBlock expects a block with the same columns.
    QObject::connect(&fetch, &db::ListFetch::columnsArrived, &loop,
        [&rows](const QList<db::ResultColumn>& columns) { rows = db::RowStore(columns); });
    QObject::connect(&fetch, &db::ListFetch::blockArrived, &loop,
        [&rows](const std::shared_ptr<db::RowStore>& block) { rows.appendBlock(std::move(*block)); });
    QString failure;
    QObject::connect(&fetch, &db::ListFetch::finished, &loop, [&](const QString& message) {
        failure = message;
        loop.quit();
    });
    fetch.start(sql, {});
    // The fetch reports through signals, so a local loop waits here until `finished` quits it.
    // Clicks and keys are held back meanwhile, so the user cannot start something else in the
    // middle of the read.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!failure.isEmpty()) {
        *error = failure;
        return std::nullopt;
    }
    return rows;
}

// The cell as a slot of the plan holds it. NULL gives 0 for both number kinds and an empty text
// otherwise. A date keeps the first ten characters of the stored text and changes their order:
// "2024-03-05 00:00:00" becomes "05.03.2024"; a text that is no date becomes empty.
QVariant storedValue(const db::RowStore& rows, int row, int column, SlotKind kind, bool date)
{
    switch (kind) {
    case SlotKind::Integer:
        return int(rows.number(row, column));
    case SlotKind::Number:
        return rows.number(row, column);
    case SlotKind::Text:
        break;
    }
    if (date)
        return QDate::fromString(rows.text(row, column).left(10), u"yyyy-MM-dd"_s).toString(u"dd.MM.yyyy"_s);
    return rows.text(row, column);
}

// Only a lost answer gets the words about the broken connection; other outcomes speak through
// their own message.
QString stoppedBy(const db::CommandOutcome& outcome)
{
    return outcome.kind == db::CommandOutcome::Kind::AnswerLost
        ? u"Связь с базой данных прервалась: "_s + outcome.message
        : outcome.message;
}

QString connectionRenewed(qint64 line)
{
    return u"Связь с базой данных прервалась и восстановлена: строка %1 могла сохраниться сама по себе, "
           "без общей транзакции; остальное не сохранено. Загрузите файл снова."_s.arg(line);
}

QString allOrNothingReason()
{
    return u"Не сохранено: в файле есть отклоненные строки, а выбрано «Все или ничего»."_s;
}

// The one test of which rows lead to a database call. tryRows and storeRows both use it, so a row
// set to RowAction::Refused by the trial is left out of the storing.
bool toStore(const PlanRow& row)
{
    return row.action == RowAction::Create || row.action == RowAction::Update;
}

} // namespace

std::optional<ExistingRecords> readExisting(
    const QString& connectionString, db::FetchPath path, Catalog catalog, QString* error)
{
    // The view's columns must come in the order of the value slots with the record's id right
    // after them: with five slots, columns 0 to 4 are values and column 5 is the id. For orders,
    // slot 1 is the date.
    const CatalogSpec& spec = catalogSpec(catalog);
    const std::optional<db::RowStore> rows = readView(
        connectionString, path, u"SELECT "_s + spec.viewColumns.join(u", "_s) + u" FROM "_s + spec.view, error);
    if (!rows)
        return std::nullopt;
    ExistingRecords existing;
    const int valueSlots = int(spec.valueSlots.size());
    for (int row = 0; row < rows->rowCount(); ++row) {
        QVariantList values;
        for (int slot = 0; slot < valueSlots; ++slot)
            values.append(
                storedValue(*rows, row, slot, spec.valueSlots.at(slot).kind, catalog == Catalog::Orders && slot == 1));
        // The key leads to the row's index, which is also its place in `values` and `ids`, so the
        // three must be filled together, once for each row.
        existing.byKey.insert(keyText(values.at(spec.keySlot)), row);
        existing.values.append(values);
        existing.ids.append(qint32(rows->number(row, valueSlots)));
    }
    if (catalog == Catalog::Wagons) {
        const std::optional<db::RowStore> types = readView(connectionString, path,
            u"SELECT WT_CODE, WT_ID, WT_EMPTY, WT_MAXW, WT_LOADW, WT_LOADVOL, WT_VOLUME, WT_SIZE FROM dbo.V_WAGONTYPE"_s,
            error);
        if (!types)
            return std::nullopt;
        for (int row = 0; row < types->rowCount(); ++row) {
            // Column 0 is the key and column 1 the id. The figures follow in the order of the
            // SELECT: WT_EMPTY to WT_VOLUME as doubles, then WT_SIZE as an int. A change to the
            // query's column order changes what each figure means.
            ExistingRecords::Type type { qint32(types->number(row, 1)), {} };
            for (int column = 2; column <= 6; ++column)
                type.figures.append(types->number(row, column));
            type.figures.append(int(types->number(row, 7)));
            existing.types.insert(types->text(row, 0), type);
        }
    }
    return existing;
}

// Each row has a transaction of its own, so a row is tried without the effects of the rows before
// it. An empty answer means that the trial reached the end, even if rows were refused; a text says
// why it stopped early.
QString tryRows(const db::Connection& connection, qint32 userId, ImportPlan& plan, Progress& progress)
{
    progress.begin(u"Проверка в базе данных"_s, plan.rows.size());
    QSqlDatabase database = connection.database();
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        PlanRow& row = plan.rows[i];
        if (!toStore(row))
            continue;
        // Asked between two transactions, so a stop here leaves none open.
        if (!progress.advance(i))
            return u"Проверка прервана."_s;
        const RecordCall call = recordCall(plan.catalog, row.values, row.id, row.typeId, userId);
        const qint64 openedAt = connection.openedAt();
        if (!database.transaction())
            return u"Не удается начать транзакцию: "_s + database.lastError().text();
        const db::CommandOutcome outcome = db::executeCommand(connection, call.procedure, call.params);
        // Undone whatever the answer was: an accepted call has only shown that the database would
        // take the row.
        database.rollback();
        // A connection opened anew before the call had no transaction: the call committed by itself.
        if (connection.openedAt() != openedAt)
            return connectionRenewed(row.line);
        if (outcome.kind == db::CommandOutcome::Kind::Refused) {
            // Both fields are needed: the action keeps storeRows from calling for this row, and
            // the result is what its all-or-nothing check counts.
            row.action = RowAction::Refused;
            row.result = RowResult::Refused;
            row.reason = outcome.message;
        } else if (outcome.kind != db::CommandOutcome::Kind::Accepted) {
            return stoppedBy(outcome);
        }
    }
    return {};
}

// With AllOrNothing one transaction spans all calls; otherwise none is begun here, and a failure
// leaves the rows stored before it in place. A refusal does not end the loop in either mode, so
// one run finds the refusals of the whole file. What ends it early is a stop by the user or
// trouble with the connection.
StoreOutcome storeRows(
    const db::Connection& connection, qint32 userId, ImportPlan& plan, Commit commit, Progress& progress)
{
    StoreOutcome outcome;
    QSqlDatabase database = connection.database();
    const bool whole = commit == Commit::AllOrNothing;
    // A row refused already leaves nothing to store of the whole.
    if (whole && plan.count(RowResult::Refused) > 0) {
        for (PlanRow& row : plan.rows) {
            if (toStore(row)) {
                row.result = RowResult::NotStored;
                row.reason = allOrNothingReason();
            }
        }
        outcome.rolledBack = true;
        return outcome;
    }
    if (whole && !database.transaction()) {
        outcome.stopped = u"Не удается начать транзакцию: "_s + database.lastError().text();
        return outcome;
    }
    progress.begin(u"Загрузка"_s, plan.rows.size());
    const qint64 openedAt = connection.openedAt();
    bool refused = false;
    // Declared outside the loop because the loop after it goes on from where this one stopped. A
    // stop by the user leaves `i` on the row not yet called; the other breaks step past the row
    // they have already marked.
    qsizetype i = 0;
    for (; i < plan.rows.size(); ++i) {
        PlanRow& row = plan.rows[i];
        if (!toStore(row))
            continue;
        if (!progress.advance(i)) {
            outcome.stopped = u"Загрузка прервана."_s;
            break;
        }
        const RecordCall call = recordCall(plan.catalog, row.values, row.id, row.typeId, userId);
        const db::CommandOutcome answer = db::executeCommand(connection, call.procedure, call.params);
        if (whole && connection.openedAt() != openedAt) {
            // The file's transaction went with the old connection; this call committed by itself.
            row.result = RowResult::Uncertain;
            row.reason = connectionRenewed(row.line);
            outcome.stopped = row.reason;
            ++i;
            break;
        }
        if (answer.kind == db::CommandOutcome::Kind::Accepted) {
            row.result = row.action == RowAction::Create ? RowResult::Created : RowResult::Updated;
        } else if (answer.kind == db::CommandOutcome::Kind::Refused) {
            row.result = RowResult::Refused;
            row.reason = answer.message;
            refused = true;
        } else {
            // The connection is gone, the rest are not tried. A call that
            // broke on its way may or may not be stored; one that could not
            // be sent (the server unreachable) is not.
            const bool sent = answer.kind == db::CommandOutcome::Kind::AnswerLost;
            // In a whole load even a call that reached the server is not stored, as its
            // transaction was not committed. Row by row, a call whose answer was lost may have
            // been committed, hence Uncertain.
            row.result = whole || !sent ? RowResult::NotStored : RowResult::Uncertain;
            row.reason = stoppedBy(answer);
            outcome.stopped = row.reason;
            ++i;
            break;
        }
    }
    // Rows not reached get the reason of the stop. After a full pass `i` is at the end and nothing
    // happens here.
    for (; i < plan.rows.size(); ++i) {
        if (toStore(plan.rows.at(i)) && plan.rows.at(i).result == RowResult::Pending) {
            plan.rows[i].result = RowResult::NotStored;
            plan.rows[i].reason = outcome.stopped;
        }
    }
    if (whole) {
        // The commit is tried only when no row was refused and nothing stopped the load. Say three
        // rows came out Created, Refused and Updated: the commit is skipped, the first and third
        // turn into NotStored, and the second keeps its own reason. An Uncertain row stays so,
        // since the rollback does not reach a call made outside the transaction.
        if (refused || !outcome.stopped.isEmpty() || !database.commit()) {
            // Neither a refusal nor a stop means that the commit itself failed. Its error is read
            // before the rollback, which may replace it.
            if (outcome.stopped.isEmpty() && !refused)
                outcome.stopped = u"Транзакция не сохранена: "_s + database.lastError().text();
            database.rollback();
            outcome.rolledBack = true;
            for (PlanRow& row : plan.rows) {
                if (row.result == RowResult::Created || row.result == RowResult::Updated) {
                    row.result = RowResult::NotStored;
                    row.reason = allOrNothingReason();
                }
            }
        }
    }
    return outcome;
}

bool writeRefusedRows(const ImportPlan& plan, const QString& path, bool workbook, QString* error)
{
    std::unique_ptr<TableWriter> writer = TableWriter::create(path, workbook, error);
    if (!writer)
        return false;
    // A file of rows refused before has their old reasons: the new ones
    // take their place.
    const QString reasonKey = headerKey(reasonCaption());
    const auto oldReason = std::find_if(plan.header.cbegin(), plan.header.cend(),
        [&reasonKey](const QString& caption) { return headerKey(caption) == reasonKey; });
    const qsizetype oldReasonColumn = oldReason == plan.header.cend() ? -1 : oldReason - plan.header.cbegin();
    QStringList header = plan.header;
    if (oldReasonColumn >= 0)
        header.removeAt(oldReasonColumn);
    header.append(reasonCaption());
    writer->writeHeader(header, {});
    for (const PlanRow& row : plan.rows) {
        if (!row.notStored())
            continue;
        // Cells are brought to the width of the old header first, so that the old reason is at its
        // index even in a short row. With a header of three captions, the last the old reason, a
        // row of two cells is filled to three, loses the third and gets the new reason there,
        // under its caption.
        QList<Cell> cells = row.cells;
        while (cells.size() < plan.header.size())
            cells.append(Cell());
        cells = cells.mid(0, plan.header.size());
        if (oldReasonColumn >= 0)
            cells.removeAt(oldReasonColumn);
        cells.append(Cell::ofText(u"Строка %1: "_s.arg(row.line) + row.reason));
        if (!writer->writeRow(cells))
            break;
    }
    return writer->finish(error);
}

// Before the storing the plan's actions are counted, afterwards the results. The sentences on rows
// not stored or uncertain appear only when there are such rows.
QString summaryText(const ImportPlan& plan, bool stored)
{
    if (!stored) {
        return u"Будет создано: %1, изменено: %2, без изменений: %3, отклонено: %4."_s
            .arg(plan.count(RowAction::Create))
            .arg(plan.count(RowAction::Update))
            .arg(plan.count(RowAction::Unchanged))
            .arg(plan.count(RowAction::Refused));
    }
    QString text = u"Создано: %1, изменено: %2, без изменений: %3, отклонено: %4."_s.arg(plan.count(RowResult::Created))
                       .arg(plan.count(RowResult::Updated))
                       .arg(plan.count(RowResult::Unchanged))
                       .arg(plan.count(RowResult::Refused));
    if (const int notStored = plan.count(RowResult::NotStored))
        text += u" Не сохранено: %1."_s.arg(notStored);
    if (const int uncertain = plan.count(RowResult::Uncertain))
        text += u" Неизвестно, сохранено ли: %1."_s.arg(uncertain);
    return text;
}

} // namespace exchange

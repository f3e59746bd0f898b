/*
 * Writes a table as CSV or XLSX into a temporary file that takes the target's name only in
 * finish(). TableWriter::create() picks the writer and calls its begin(), so callers get one that
 * is ready for writeHeader(), then writeRow() for each row, then finish(). A writer destroyed
 * before finish() discards its partial file and leaves the target as it was. Errors met along the
 * way are kept and reported by finish().
 */
#include "table_writer.h"

#include "core/numbers.h"
#include "core/sheet_text.h"
#include "exchange/cell_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// QSaveFile does the work of replacing the target: it writes elsewhere, and without a commit() its
// destructor drops what was written.
class CsvWriter final : public TableWriter
{
public:
    explicit CsvWriter(const QString& path)
        : m_file(path)
    {
    }

    bool begin(QString* error)
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            *error = m_file.errorString();
            return false;
        }
        m_file.write(core::csvByteOrderMark());
        return true;
    }

    void writeHeader(const QStringList& captions, const QList<int>&) override
    {
        QList<core::CsvField> fields;
        for (const QString& caption : captions)
            fields.append({ caption });
        m_file.write(core::csvLine(fields));
    }

    bool writeRow(const QList<Cell>& cells) override
    {
        QList<core::CsvField> fields;
        // The flag tells csvLine() which fields are numbers; the rest, dates included, are passed
        // as plain text.
        for (const Cell& cell : cells)
            fields.append({ cellText(cell), cell.kind == Cell::Kind::Number });
        return m_file.write(core::csvLine(fields)) >= 0;
    }

    bool finish(QString* error) override
    {
        // commit() also fails when an earlier write failed, so the header's unchecked write is
        // covered here.
        if (!m_file.commit()) {
            *error = m_file.errorString();
            return false;
        }
        return true;
    }

private:
    QSaveFile m_file;
};

// Milliseconds are dropped: the seconds come from the whole-second part of the time.
lxw_datetime lxwMoment(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    return { date.year(), date.month(), date.day(), time.hour(), time.minute(), double(time.second()) };
}

// m_workbook is set from a successful begin() until finish() closes it, and the destructor takes
// it as the sign of an unfinished file. Messages from the library gather in m_failure.
class XlsxWriter final : public TableWriter
{
public:
    explicit XlsxWriter(const QString& path)
        : m_path(path)
    {
    }

    ~XlsxWriter() override
    {
        if (m_workbook) {
            // Never finished: the partial file goes.
            workbook_close(m_workbook);
            QFile::remove(m_partial);
        }
    }

    bool begin(QString* error)
    {
        // Beside the target, so that the finished file takes its place in one step.
        QTemporaryFile partial(QFileInfo(m_path).absolutePath() + u"/.veks-export-XXXXXX.xlsx"_s);
        if (!partial.open()) {
            *error = partial.errorString();
            return false;
        }
        m_partial = partial.fileName();
        // The temporary object goes out of scope at the end of begin(), while the library still
        // needs the file under this name. From here on this class has to remove it.
        partial.setAutoRemove(false);
        partial.close();
        // Done while the file is still empty, before any data is in it.
        takeTargetPermissions();
        lxw_workbook_options options {};
        // Rows go to a temporary file as they are written, not into memory.
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(QFile::encodeName(m_partial).constData(), &options);
        if (!m_workbook) {
            // With no workbook the destructor does nothing, so the partial file has to be removed
            // here.
            QFile::remove(m_partial);
            *error = u"не удается создать книгу XLSX"_s;
            return false;
        }
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
        m_bold = workbook_add_format(m_workbook);
        format_set_bold(m_bold);
        m_text = workbook_add_format(m_workbook);
        // A string cell is never a formula; in the text format ("@") it stays
        // text when the user edits it too, as a leading apostrophe keeps it in CSV.
        format_set_num_format(m_text, "@");
        m_date = workbook_add_format(m_workbook);
        format_set_num_format(m_date, "dd.mm.yyyy");
        m_dateTime = workbook_add_format(m_workbook);
        format_set_num_format(m_dateTime, "dd.mm.yyyy hh:mm:ss");
        return true;
    }

    void writeHeader(const QStringList& captions, const QList<int>& widthsTwips) override
    {
        for (qsizetype column = 0; column < widthsTwips.size(); ++column) {
            // About 120 twips to a character of the default font.
            const double characters = std::max(8.0, widthsTwips.at(column) / 120.0);
            worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), characters, nullptr);
        }
        for (qsizetype column = 0; column < captions.size(); ++column)
            check(worksheet_write_string(
                m_sheet, 0, lxw_col_t(column), captions.at(column).toUtf8().constData(), m_bold));
        worksheet_freeze_panes(m_sheet, 1, 0);
        // Row numbers start at 0 and the header has taken row 0. In constant-memory mode rows must
        // be written in ascending order, as an earlier one can no longer be changed.
        m_row = 1;
    }

    bool writeRow(const QList<Cell>& cells) override
    {
        // m_row counts from 0, so the last row written has index 1048575. With the header in row
        // 0, that leaves room for 1048575 rows of data.
        if (m_row >= maxSheetRows) {
            m_failure = u"в листе XLSX не больше %1 строк; выгрузите список в CSV"_s.arg(maxSheetRows);
            return false;
        }
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const Cell& cell = cells.at(i);
            const lxw_col_t column = lxw_col_t(i);
            switch (cell.kind) {
            // Nothing is written, but the column comes from the cell's index, so the cells after
            // it keep their places.
            case Cell::Kind::Empty:
                break;
            case Cell::Kind::Number:
                check(worksheet_write_number(m_sheet, m_row, column, cell.number, nullptr));
                break;
            case Cell::Kind::Boolean:
                check(worksheet_write_boolean(m_sheet, m_row, column, cell.number != 0, nullptr));
                break;
            case Cell::Kind::Date:
            case Cell::Kind::DateTime: {
                lxw_datetime moment = lxwMoment(cell.moment);
                check(worksheet_write_datetime(
                    m_sheet, m_row, column, &moment, cell.kind == Cell::Kind::Date ? m_date : m_dateTime));
                break;
            }
            case Cell::Kind::Text:
            case Cell::Kind::Unusable:
                if (!cell.text.isEmpty()) {
                    // Only a text that reads as a formula gets the text format; others keep the
                    // default one.
                    check(worksheet_write_string(m_sheet, m_row, column, cell.text.toUtf8().constData(),
                        core::readsAsFormula(cell.text) ? m_text : nullptr));
                }
                break;
            }
        }
        ++m_row;
        // False also for an error kept from the header or an earlier cell, so the caller stops at
        // the first row after it.
        return m_failure.isEmpty();
    }

    bool finish(QString* error) override
    {
        // Closing is what assembles the workbook file, so its result matters as much as those of
        // the cells. It frees the workbook even when it fails; the pointer is cleared at once so
        // that the destructor does not close it again.
        const lxw_error closed = workbook_close(m_workbook);
        m_workbook = nullptr;
        if (m_failure.isEmpty() && closed != LXW_NO_ERROR)
            m_failure = QString::fromUtf8(lxw_strerror(closed));
        if (m_failure.isEmpty()
            && std::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_path).constData()) != 0)
            m_failure = u"не удается записать файл на место"_s;
        if (!m_failure.isEmpty()) {
            QFile::remove(m_partial);
            *error = m_failure;
            return false;
        }
        return true;
    }

private:
    // The finished workbook opens for whoever may read a file saved there,
    // as QSaveFile has it for CSV: the permissions of the file it replaces,
    // else those the umask leaves, never the temporary file's owner-only ones.
    void takeTargetPermissions() const
    {
        if (QFileInfo::exists(m_path)) {
            QFile::setPermissions(m_partial, QFile::permissions(m_path));
            return;
        }
        // The umask can be read only by setting it, so the second call puts it back. With a mask
        // of 022 the file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(QFile::encodeName(m_partial).constData(), 0666 & ~mask);
    }

    // Keeps the first error only, since later ones may merely follow from it.
    void check(lxw_error result)
    {
        if (result != LXW_NO_ERROR && m_failure.isEmpty())
            m_failure = QString::fromUtf8(lxw_strerror(result));
    }

    QString m_path;
    QString m_partial;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_text = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    // The index of the next row to write, which is also the number of rows written so far.
    lxw_row_t m_row = 0;
    // The first error met; while it is empty, finish() may put the file in place.
    QString m_failure;
};

} // namespace

TableWriter::~TableWriter() = default;

// When begin() fails the writer is destroyed on return, and the message is already in `error`.
std::unique_ptr<TableWriter> TableWriter::create(const QString& path, bool workbook, QString* error)
{
    if (workbook) {
        auto writer = std::make_unique<XlsxWriter>(path);
        if (!writer->begin(error))
            return nullptr;
        return writer;
    }
    auto writer = std::make_unique<CsvWriter>(path);
    if (!writer->begin(error))
        return nullptr;
    return writer;
}

} // namespace exchange

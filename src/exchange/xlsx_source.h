#pragma once

#include "exchange/table_source.h"

#include <QHash>
#include <QXmlStreamReader>

struct zip;
struct zip_file;

namespace exchange {

// One sheet of an XLSX workbook (the zip container of Office Open XML),
// its XML read piece by piece as it is unpacked. Cells come as the
// spreadsheet stored them: texts, numbers, dates (numbers in a date format),
// and for a formula the value it stored; nothing is ever calculated.
class XlsxSource final : public TableSource
{
public:
    ~XlsxSource() override;

    // The workbook's sheet called `sheet` (the first one when empty); on
    // failure none, and `error` says why. `sheets` receives the workbook's
    // sheet names when it could be read that far.
    static std::unique_ptr<XlsxSource> open(
        const QString& path, const QString& sheet, QStringList* sheets, QString* error);

    std::optional<Record> next() override;
    qint64 position() const override { return m_read; }
    qint64 size() const override { return m_sheetSize; }
    QString description() const override;

private:
    XlsxSource() = default;
    // Gives the reader the next piece of the sheet; false at its end or on an error.
    bool feed();
    Cell cellValue(const QString& type, int style, const QString& value, bool formula, const QString& inlineText) const;

    zip* m_archive = nullptr;
    zip_file* m_sheet = nullptr;
    QString m_sheetName;
    qint64 m_sheetSize = 0;
    qint64 m_read = 0;
    bool m_sheetEnded = false;
    QXmlStreamReader m_xml;
    QStringList m_strings;
    // For each cell style: 0 no date, 1 a date, 2 a date and time.
    QList<int> m_dateStyles;
    bool m_date1904 = false;
    qint64 m_nextRow = 1;
};

// The value of a cell stored as a number in a date format: Excel's day
// count (from 1899-12-30, its leap day of 1900 counted; or from 1904-01-01),
// with the time of day as the fraction.
QDateTime spreadsheetMoment(double serial, bool date1904);

} // namespace exchange

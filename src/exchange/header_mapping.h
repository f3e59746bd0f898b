#pragma once

#include "exchange/catalogs.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace exchange {

// A header as it is compared: letters and digits only, in lower case, "ё"
// as "е", "№" as "номер", "³" as "3". "Макс. вес брутто [кг]" and "Макс.вес
// брутто, кг" are the same header.
QString headerKey(const QString& header);

// Which field of the catalog each column of a file holds.
struct HeaderMapping
{
    // For each column of the file: the field's index in the catalog, or -1.
    QList<int> fields;
    // The columns whose header names no field and no remembered choice.
    QList<int> unknown;
    // Why the columns cannot be used (two columns for one field), or empty.
    QString problem;
};

// What the user chose for headers of a catalog that named no field: the
// header's key and the field's column name, or an empty text for a column
// not to load.
using RememberedColumns = QHash<QString, QString>;

// The columns are recognised by the list's captions, the view's column
// names, the dialog's captions and the usual variants, each with or
// without its unit ("Вес тары"), then by what was remembered; a column of a
// file of refused rows that tells the reason is no field and is not asked about.
HeaderMapping mapHeader(Catalog catalog, const QStringList& header, const RememberedColumns& remembered = {});

// Whether every column of the file with a header is known.
bool explainsHeader(Catalog catalog, const QStringList& header);

// The caption of the column that tells why a row was refused.
QString reasonCaption();

// Where the choices for unknown headers are kept: a settings file of the
// user's ($XDG_CONFIG_HOME/veks/import-columns.ini), one group per catalog.
class ColumnMemory
{
public:
    // The file; the user's own when empty.
    explicit ColumnMemory(QString path = {});
    RememberedColumns load(Catalog catalog) const;
    void save(Catalog catalog, const RememberedColumns& columns) const;

private:
    QString m_path;
};

} // namespace exchange

/*
 * Matches the column headers of a file to the fields of a catalog. Headers and field names are
 * both reduced by headerKey(), so that spelling, case and punctuation do not matter, and
 * mapHeader() looks the reduced form up in a table built from the catalog's specification. Headers
 * not found there are tried against the user's earlier choices, which ColumnMemory keeps in a
 * settings file under the same reduced keys. A change to headerKey() therefore also affects which
 * saved choices are found again.
 */
#include "header_mapping.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// The caption without its unit: what comes before "[", "(" or ",".
QString withoutUnit(const QString& caption)
{
    // A caption that starts with a bracket is kept whole, since cutting it would leave nothing to
    // compare.
    const qsizetype cut = caption.indexOf(QRegularExpression(u"[\\[(,]"_s));
    return cut > 0 ? caption.left(cut) : caption;
}

// Enters a name with and without its unit: "Вес тары, кг" gives "вестарыкг" and "вестары". The
// first field to claim a key keeps it, so the order of the calls decides who wins.
void addKey(QHash<QString, int>& keys, const QString& name, int field)
{
    for (const QString& form : { name, withoutUnit(name) }) {
        const QString key = headerKey(form);
        if (!key.isEmpty() && !keys.contains(key))
            keys.insert(key, field);
    }
}

// The headers of the catalog's fields: captions first, so that a caption
// that is also another field's variant stays its own field's.
QHash<QString, int> fieldKeys(Catalog catalog)
{
    const CatalogSpec& spec = catalogSpec(catalog);
    QHash<QString, int> keys;
    for (qsizetype i = 0; i < spec.fields.size(); ++i) {
        addKey(keys, spec.fields.at(i).column, int(i));
        addKey(keys, spec.fields.at(i).caption, int(i));
    }
    for (qsizetype i = 0; i < spec.fields.size(); ++i) {
        for (const QString& variant : spec.fields.at(i).variants)
            addKey(keys, variant, int(i));
    }
    return keys;
}

// The full header is tried before the one without its unit, so a name that differs only after the
// bracket or comma can still find its own field. The result is an index into the catalog's fields,
// or -1.
int fieldOf(const QHash<QString, int>& keys, const QString& header)
{
    if (const auto found = keys.constFind(headerKey(header)); found != keys.cend())
        return found.value();
    if (const auto found = keys.constFind(headerKey(withoutUnit(header))); found != keys.cend())
        return found.value();
    return -1;
}

} // namespace

// "Объем, м³" becomes "объемм3". A header of nothing but punctuation or blanks gives an empty key,
// which callers treat as no header.
QString headerKey(const QString& header)
{
    QString key;
    for (const QChar c : header) {
        if (c == u'№')
            key += u"номер"_s;
        else if (c == u'³')
            key += u'3';
        else if (c == u'ё' || c == u'Ё')
            key += u'е';
        else if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

QString reasonCaption()
{
    return u"Причина отказа"_s;
}

HeaderMapping mapHeader(Catalog catalog, const QStringList& header, const RememberedColumns& remembered)
{
    const CatalogSpec& spec = catalogSpec(catalog);
    const QHash<QString, int> keys = fieldKeys(catalog);
    const QString reason = headerKey(reasonCaption());
    HeaderMapping mapping;
    QHash<int, int> columnOfField;
    for (qsizetype column = 0; column < header.size(); ++column) {
        const QString& name = header.at(column);
        int field = fieldOf(keys, name);
        const QString key = headerKey(name);
        // Remembered choices count only for headers the catalog does not know itself. An empty
        // choice, or one naming no present field, leaves the column at -1 without listing it as
        // unknown.
        if (field < 0 && remembered.contains(key)) {
            const QString chosen = remembered.value(key);
            for (qsizetype i = 0; i < spec.fields.size(); ++i) {
                if (spec.fields.at(i).column == chosen)
                    field = int(i);
            }
        } else if (field < 0 && !key.isEmpty() && key != reason) {
            mapping.unknown.append(int(column));
        }
        // Appended for unmatched columns too, because the position in this list is the column's
        // number in the file.
        mapping.fields.append(field);
        if (field < 0)
            continue;
        // Only the first conflict is reported; later ones leave the text as it is.
        if (columnOfField.contains(field) && mapping.problem.isEmpty()) {
            mapping.problem = u"Столбцы «%1» и «%2» оба означают «%3»: оставьте в файле один."_s.arg(
                header.at(columnOfField.value(field)), name, spec.fields.at(field).caption);
        }
        // Two columns that set one value (blocked and active) are one too many as well.
        for (auto it = columnOfField.cbegin(); it != columnOfField.cend(); ++it) {
            if (it.key() != field && spec.fields.at(it.key()).slot == spec.fields.at(field).slot
                && mapping.problem.isEmpty()) {
                mapping.problem = u"Столбцы «%1» и «%2» оба задают «%3»: оставьте в файле один."_s.arg(
                    header.at(it.value()), name, spec.valueSlots.at(spec.fields.at(field).slot).caption);
            }
        }
        columnOfField.insert(field, int(column));
    }
    return mapping;
}

// The mapping is made without remembered choices, so the answer depends on the header alone. The
// key column must be among those recognised; a conflict between columns is not looked at here.
bool explainsHeader(Catalog catalog, const QStringList& header)
{
    const HeaderMapping mapping = mapHeader(catalog, header);
    const int keySlot = catalogSpec(catalog).keySlot;
    bool hasKey = false;
    for (int field : mapping.fields) {
        if (field >= 0 && catalogSpec(catalog).fields.at(field).slot == keySlot)
            hasKey = true;
    }
    return hasKey && mapping.unknown.isEmpty();
}

ColumnMemory::ColumnMemory(QString path)
    : m_path(path.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/veks/import-columns.ini"_s
            : std::move(path))
{
}

RememberedColumns ColumnMemory::load(Catalog catalog) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(catalogSpec(catalog).name);
    RememberedColumns columns;
    // The keys in the group are reduced headers as headerKey() makes them, ready for mapHeader()
    // to look up.
    for (const QString& key : settings.childKeys())
        columns.insert(key, settings.value(key).toString());
    return columns;
}

void ColumnMemory::save(Catalog catalog, const RememberedColumns& columns) const
{
    QDir().mkpath(QFileInfo(m_path).path());
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(catalogSpec(catalog).name);
    // Choices saved earlier for other headers stay in the group; only the given ones are added or
    // replaced.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

} // namespace exchange

/*
 * Reads one sheet of an XLSX workbook row by row, unpacking the sheet as it goes. open() follows
 * the container's relationships to the workbook, loads the cell styles and shared texts whole, and
 * leaves the chosen sheet's entry open. next() then pulls XML tokens from m_xml; when the reader
 * runs dry, feed() hands it another unpacked piece, and cellValue() turns a finished cell into a
 * typed value with the tables that open() filled. An empty result of next() means either the end
 * of the rows or a failure, and m_error tells the two apart.
 */
#include "xlsx_source.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// The parts besides the sheet are read whole: a workbook of a catalog has
// a few hundred kilobytes of them.
constexpr qint64 maxPartBytes = 64 * 1024 * 1024;
constexpr qint64 pieceBytes = 64 * 1024;

QString damaged()
{
    return u"Файл XLSX поврежден или записан не до конца: откройте его в табличной программе и сохраните снова."_s;
}

// A part of the container, whole; empty with `error` set when it cannot be read.
QByteArray readPart(zip_t* archive, const QString& name, QString* error, bool* missing = nullptr)
{
    const QByteArray entry = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // With `missing` given, an absent part sets only that flag and leaves `error` alone, so the
    // caller has to look at both. Without it, absence counts as damage.
    if (zip_stat(archive, entry.constData(), ZIP_FL_ENC_UTF_8, &stat) != 0) {
        if (missing)
            *missing = true;
        else
            *error = damaged();
        return {};
    }
    // The declared size lets an oversized part be refused before anything is unpacked. The loop
    // below counts the real bytes too, since the declared size may be absent or wrong.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > quint64(maxPartBytes)) {
        *error = u"Часть %1 книги XLSX больше %2 МБ: это не справочник."_s.arg(name).arg(maxPartBytes >> 20);
        return {};
    }
    zip_file_t* file = zip_fopen(archive, entry.constData(), ZIP_FL_ENC_UTF_8);
    if (!file) {
        *error = damaged();
        return {};
    }
    QByteArray bytes;
    char buffer[pieceBytes];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            *error = damaged();
            // Cleared so that a failed read does not hand back the beginning of a part as if it
            // were the whole.
            bytes.clear();
            break;
        }
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(got));
        if (bytes.size() > maxPartBytes) {
            *error = u"Часть %1 книги XLSX больше %2 МБ: это не справочник."_s.arg(name).arg(maxPartBytes >> 20);
            bytes.clear();
            break;
        }
    }
    zip_fclose(file);
    return bytes;
}

// Office Open XML writes characters that XML cannot hold as _xHHHH_.
QString unescapeOoxml(QString text)
{
    if (!text.contains(u"_x"))
        return text;
    // Matches do not overlap, so an escaped underscore protects what follows it: "_x005F_x0041_"
    // becomes "_x0041_", not "A".
    static const QRegularExpression escape(u"_x([0-9A-Fa-f]{4})_"_s);
    QString out;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).sliced(last, match.capturedStart() - last);
        out += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    return out + text.sliced(last);
}

// The path of a part that a relationship of `base` points to.
QString resolvedTarget(const QString& base, const QString& target)
{
    // Entry names in the container have no leading slash: "/xl/styles.xml" is the entry
    // "xl/styles.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    // Other targets are relative to the folder of `base`: from "xl/workbook.xml",
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../a.xml" gives "a.xml".
    const QString folder = base.contains(u'/') ? base.left(base.lastIndexOf(u'/') + 1) : QString();
    QStringList parts;
    for (const QString& part : (folder + target).split(u'/')) {
        if (part == u"..") {
            // A ".." above the root of the container is dropped.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!part.isEmpty() && part != u".") {
            parts.append(part);
        }
    }
    return parts.join(u'/');
}

// Relationship id -> target, of a .rels part.
QHash<QString, QString> relationships(const QByteArray& xml, const QString& base)
{
    QHash<QString, QString> targets;
    QXmlStreamReader reader(xml);
    // An XML error also ends this loop, leaving the targets read so far; empty input, as from an
    // absent part, gives an empty table.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Relationship")
            targets.insert(reader.attributes().value(u"Id"_s).toString(),
                resolvedTarget(base, reader.attributes().value(u"Target"_s).toString()));
    }
    return targets;
}

// 0 no date, 1 a date, 2 a date and time, for a number format.
int dateKind(int id, const QString& code)
{
    // Built-in formats are known by id alone, as a workbook need not spell out their codes. They
    // are therefore settled before `code` is looked at.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return 1;
    if ((id >= 18 && id <= 22) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return 2;
    if (code.isEmpty())
        return 0;
    // The letters of the format outside quotes, brackets and escapes.
    QString letters;
    bool quoted = false;
    int bracket = 0;
    // A backslash, "_" or "*" takes the next character with it, so that one is skipped as well. In
    // `0.00 "kg/day"` the quoted d and y are not collected, and the format stays a plain number.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'[')
            ++bracket;
        else if (c == u']')
            bracket = std::max(0, bracket - 1);
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (bracket == 0)
            letters += c.toLower();
    }
    // "dd.mm.yyyy" gives 1, "dd.mm.yyyy hh:mm" gives 2, and a bare "h:mm" also gives 2. The letter
    // m decides nothing, because it stands for months as well as minutes.
    const bool date = letters.contains(u'd') || letters.contains(u'y');
    const bool time = letters.contains(u'h') || letters.contains(u's');
    return date && !time ? 1 : (date || time ? 2 : 0);
}

// The column of a cell reference ("AB12" -> 27); -1 when it has none.
int referenceColumn(QStringView reference)
{
    // Base 26 with digits from 1 to 26, not from 0: "AB" is 1 * 26 + 2 = 28, less one for a
    // zero-based index. The row digits end the loop.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i)
        column = column * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
    return i == 0 ? -1 : column - 1;
}

} // namespace

QDateTime spreadsheetMoment(double serial, bool date1904)
{
    // floor() rather than truncation keeps the fraction non-negative for negative serials too:
    // -0.25 is day -1 plus 0.75 of a day.
    double days = std::floor(serial);
    // Rounded to whole seconds because the fraction is rarely exact in binary: 45292.75 gives
    // 64800, that is 18:00 on 1 January 2024. A fraction just below 1 can round to 86400, which
    // addSecs() carries into the next day where a QTime could not hold it.
    const qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(qint64(days));
    // Serials before 1 March 1900 count the leap day that 1900 did not have.
    else if (days < 61)
        date = QDate(1899, 12, 31).addDays(qint64(days));
    else
        date = QDate(1899, 12, 30).addDays(qint64(days));
    return QDateTime(date, QTime(0, 0)).addSecs(seconds);
}

XlsxSource::~XlsxSource()
{
    // The entry is closed while its archive still exists. Either handle can be null, because
    // open() drops a half-built source on its failure paths and relies on this destructor to
    // release what was opened.
    if (m_sheet)
        zip_fclose(m_sheet);
    if (m_archive)
        zip_discard(m_archive);
}

std::unique_ptr<XlsxSource> XlsxSource::open(
    const QString& path, const QString& sheet, QStringList* sheets, QString* error)
{
    // The steps below detect a failed readPart() by a non-empty `error`, so an old message must
    // not survive to this point.
    error->clear();
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<XlsxSource> source(new XlsxSource);
    int code = 0;
    source->m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!source->m_archive) {
        *error = damaged();
        return nullptr;
    }
    zip_t* archive = source->m_archive;

    bool missing = false;
    // An absent root relationship part is tolerated: the table is then empty and the usual
    // workbook path below applies.
    const QHash<QString, QString> root = relationships(readPart(archive, u"_rels/.rels"_s, error, &missing), {});
    if (!error->isEmpty())
        return nullptr;
    QString workbookPath = u"xl/workbook.xml"_s;
    for (auto it = root.cbegin(); it != root.cend(); ++it) {
        if (it.value().endsWith(u"workbook.xml"))
            workbookPath = it.value();
    }
    // readPart() only ever sets the flag, and the root relationships may have left it true.
    missing = false;
    const QByteArray workbook = readPart(archive, workbookPath, error, &missing);
    // OpenDocument files are ZIP archives too and keep their content in content.xml, which allows
    // a more helpful message for them.
    if (missing) {
        *error = zip_name_locate(archive, "content.xml", 0) >= 0
            ? u"Это таблица OpenDocument (ODS), а не XLSX: сохраните ее как XLSX или CSV."_s
            : u"Файл — архив ZIP, но не книга XLSX."_s;
        return nullptr;
    }
    if (!error->isEmpty())
        return nullptr;
    const QString base = workbookPath;
    // The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" has
    // "xl/_rels/workbook.xml.rels".
    const QString relsPath
        = base.left(base.lastIndexOf(u'/') + 1) + u"_rels/"_s + base.mid(base.lastIndexOf(u'/') + 1) + u".rels"_s;
    // Here an absent part is an error, since without it no sheet name can be traced to its XML.
    const QHash<QString, QString> parts = relationships(readPart(archive, relsPath, error), base);
    if (!error->isEmpty())
        return nullptr;

    // The sheets, in the workbook's order.
    QList<std::pair<QString, QString>> sheetParts;
    QString stylesPath, stringsPath;
    {
        QXmlStreamReader reader(workbook);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == u"sheet") {
                const QXmlStreamAttributes attributes = reader.attributes();
                QString id;
                // The relationship id carries a namespace prefix, usually "r:id", that a writer
                // may choose freely, so the local name is compared. "sheetId" is a different local
                // name and does not match.
                for (const QXmlStreamAttribute& attribute : attributes) {
                    if (attribute.name() == u"id")
                        id = attribute.value().toString();
                }
                // An id without a relationship leaves the path empty. The sheet is still listed by
                // name, and opening fails only if it is the one chosen.
                sheetParts.append(std::pair { attributes.value(u"name"_s).toString(), parts.value(id) });
            } else if (reader.name() == u"workbookPr") {
                const QStringView value = reader.attributes().value(u"date1904"_s);
                source->m_date1904 = value == u"1" || value == u"true";
            }
        }
        if (reader.hasError()) {
            *error = damaged();
            return nullptr;
        }
    }
    // Both parts are recognized by file name and both are optional; a path left empty skips its
    // step below.
    for (const QString& target : parts) {
        if (target.endsWith(u"/styles.xml") || target == u"styles.xml")
            stylesPath = target;
        else if (target.endsWith(u"/sharedStrings.xml") || target == u"sharedStrings.xml")
            stringsPath = target;
    }
    for (const auto& [name, part] : sheetParts)
        sheets->append(name);
    if (sheetParts.isEmpty()) {
        *error = u"В книге XLSX нет ни одного листа."_s;
        return nullptr;
    }
    qsizetype chosen = 0;
    if (!sheet.isEmpty()) {
        // The index found in `sheets` is used on sheetParts, so the caller must pass the list in
        // empty. Among equal names the first one wins.
        chosen = sheets->indexOf(sheet);
        if (chosen < 0) {
            *error = u"В книге нет листа «%1»; в ней есть: %2."_s.arg(sheet, sheets->join(u", "_s));
            return nullptr;
        }
    }
    source->m_sheetName = sheetParts.at(chosen).first;

    // Number formats: which cell styles show dates.
    if (!stylesPath.isEmpty()) {
        // A styles part that is named but absent leaves m_dateStyles empty, and numbers then stay
        // numbers.
        missing = false;
        const QByteArray styles = readPart(archive, stylesPath, error, &missing);
        if (!error->isEmpty())
            return nullptr;
        QHash<int, QString> codes;
        QXmlStreamReader reader(styles);
        // Other style lists contain xf elements as well, but a cell's style number counts only
        // those inside cellXfs.
        bool inCellXfs = false;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const QXmlStreamAttributes attributes = reader.attributes();
                if (reader.name() == u"numFmt")
                    codes.insert(attributes.value(u"numFmtId"_s).toInt(), attributes.value(u"formatCode"_s).toString());
                else if (reader.name() == u"cellXfs")
                    inCellXfs = true;
                else if (inCellXfs && reader.name() == u"xf") {
                    const int id = attributes.value(u"numFmtId"_s).toInt();
                    // One entry for each xf, in order, so that the position equals the style
                    // number: the third xf describes cells with s="2". Custom codes are already
                    // collected, because numFmts comes before cellXfs in the part.
                    source->m_dateStyles.append(dateKind(id, codes.value(id)));
                }
            } else if (token == QXmlStreamReader::EndElement && reader.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    }

    // The shared texts that cells refer to by number.
    if (!stringsPath.isEmpty()) {
        missing = false;
        const QByteArray strings = readPart(archive, stringsPath, error, &missing);
        if (!error->isEmpty())
            return nullptr;
        QXmlStreamReader reader(strings);
        QString text;
        // An rPh element holds a phonetic reading of the text; its t elements must not end up in
        // the value.
        int phonetic = 0;
        bool inText = false;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (reader.name() == u"si")
                    text.clear();
                else if (reader.name() == u"rPh")
                    ++phonetic;
                else if (reader.name() == u"t")
                    inText = phonetic == 0;
            } else if (token == QXmlStreamReader::Characters && inText) {
                // Formatted text is split into runs with a t each, so pieces are added up until
                // the si element ends. An empty si is stored too, as cells refer to these texts by
                // position.
                text += reader.text();
            } else if (token == QXmlStreamReader::EndElement) {
                if (reader.name() == u"t")
                    inText = false;
                else if (reader.name() == u"rPh")
                    --phonetic;
                else if (reader.name() == u"si")
                    source->m_strings.append(unescapeOoxml(text));
            }
        }
        // This also catches a part that the relationships name but the archive lacks, since empty
        // input is an unfinished document to the reader.
        if (reader.hasError()) {
            *error = damaged();
            return nullptr;
        }
    }

    const QByteArray sheetEntry = sheetParts.at(chosen).second.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (sheetEntry.isEmpty() || zip_stat(archive, sheetEntry.constData(), ZIP_FL_ENC_UTF_8, &stat) != 0) {
        *error = damaged();
        return nullptr;
    }
    // The unpacked size, the same unit in which feed() counts m_read, so position() and size() can
    // be compared. It is 0 when the archive does not state it.
    source->m_sheetSize = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
    source->m_sheet = zip_fopen(archive, sheetEntry.constData(), ZIP_FL_ENC_UTF_8);
    if (!source->m_sheet) {
        *error = damaged();
        return nullptr;
    }
    return source;
}

QString XlsxSource::description() const
{
    return u"XLSX, лист «"_s + m_sheetName + u'»';
}

bool XlsxSource::feed()
{
    if (m_sheetEnded)
        return false;
    // Left uninitialized because zip_fread() fills it and truncate() cuts off the rest before the
    // reader sees it.
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    const zip_int64_t got = zip_fread(m_sheet, piece.data(), zip_uint64_t(piece.size()));
    if (got < 0) {
        m_error = damaged();
        return false;
    }
    if (got == 0) {
        m_sheetEnded = true;
        return false;
    }
    piece.truncate(qsizetype(got));
    m_read += got;
    m_xml.addData(piece);
    return true;
}

Cell XlsxSource::cellValue(
    const QString& type, int style, const QString& value, bool formula, const QString& inlineText) const
{
    // Inline text arrives in its own argument and `value` is normally empty, so this must come
    // before the check for an empty value.
    if (type == u"inlineStr")
        return Cell::ofText(unescapeOoxml(inlineText));
    // An empty "str" is a formula whose result is an empty text, hence a real value. For the other
    // types nothing was stored.
    if (value.isEmpty() && type != u"str")
        return formula ? Cell::unusable(u"формула, значение которой не сохранено"_s) : Cell();
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= m_strings.size())
            return Cell::unusable(u"ссылка на несуществующий текст книги"_s);
        return Cell::ofText(m_strings.at(index));
    }
    if (type == u"str")
        return Cell::ofText(unescapeOoxml(value));
    if (type == u"b")
        return { Cell::Kind::Boolean, {}, value == u"1" ? 1.0 : 0.0, {} };
    if (type == u"e")
        return Cell::unusable(u"ошибка «"_s + value + u"» в ячейке"_s);
    if (type == u"d") {
        const QDateTime moment = QDateTime::fromString(value, Qt::ISODate);
        return moment.isValid() ? Cell::ofDateTime(moment) : Cell::unusable(u"дата «"_s + value + u'»');
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return Cell::unusable(u"число «"_s + value + u'»');
    // A style number outside the table counts as no date.
    const int kind = style >= 0 && style < m_dateStyles.size() ? m_dateStyles.at(style) : 0;
    if (kind == 0)
        return Cell::ofNumber(number);
    const QDateTime moment = spreadsheetMoment(number, m_date1904);
    // A number too large for the calendar is passed on as the number it is.
    if (!moment.isValid())
        return Cell::ofNumber(number);
    // A date format can hide a time of day: 45292.5 shown as a date still comes out as a date and
    // time, so nothing is lost.
    return kind == 1 && moment.time() == QTime(0, 0) ? Cell::ofDate(moment.date()) : Cell::ofDateTime(moment);
}

std::optional<Record> XlsxSource::next()
{
    std::optional<Record> row;
    // The cell being read.
    int column = -1, nextColumn = 0, style = 0;
    QString type, value, inlineText;
    bool formula = false;
    enum class In { Nothing, Value, InlineText } in = In::Nothing;
    // Once an error is set, further calls return nothing without touching the reader.
    while (m_error.isEmpty()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            // Running out of input is the normal way to ask for more: m_xml starts with no data,
            // so the first call passes through here. After addData() the reader carries on where
            // it stopped.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (feed())
                    continue;
                // feed() returned false without an error of its own, so the entry ended in the
                // middle of the document.
                if (m_error.isEmpty())
                    m_error = damaged();
            } else {
                m_error = damaged();
            }
            return std::nullopt;
        }
        if (token == QXmlStreamReader::EndDocument)
            return std::nullopt;
        const QStringView name = m_xml.name();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = m_xml.attributes();
            if (name == u"row") {
                row = Record();
                const qint64 number = attributes.value(u"r"_s).toLongLong();
                row->line = number > 0 ? number : m_nextRow;
                m_nextRow = row->line + 1;
                nextColumn = 0;
            } else if (name == u"c" && row) {
                const QStringView reference = attributes.value(u"r"_s);
                // Blank cells may be left out of the XML, so the reference, not the count of
                // cells, gives the column: "D7" is column 3 even as the first cell of its row.
                column = reference.isEmpty() ? nextColumn : referenceColumn(reference);
                if (column < 0)
                    column = nextColumn;
                type = attributes.value(u"t"_s).toString();
                style = attributes.value(u"s"_s).toInt();
                // The cell state outlives the element, so each new cell starts by clearing what
                // the previous one left.
                value = QString();
                inlineText.clear();
                formula = false;
            } else if (name == u"v") {
                in = In::Value;
            } else if (name == u"f") {
                formula = true;
            } else if (name == u"t" && type == u"inlineStr") {
                in = In::InlineText;
            }
        } else if (token == QXmlStreamReader::Characters) {
            // Text can arrive in several tokens, so it is appended and converted only at the end
            // of the cell.
            if (in == In::Value)
                value += m_xml.text();
            else if (in == In::InlineText)
                inlineText += m_xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"v" || name == u"t") {
                in = In::Nothing;
            } else if (name == u"c" && row && column >= 0) {
                // Index 16383, column XFD, is the last one an XLSX sheet can have. Checking before
                // the padding below keeps a bad reference from growing the row without bound.
                if (column >= 16384) {
                    m_error = damaged();
                    return std::nullopt;
                }
                const Cell cell = cellValue(type, style, value, formula, inlineText);
                if (cell.kind != Cell::Kind::Empty) {
                    // Fills the columns that the XML skipped: with A stored and D next, blanks go
                    // in at 1 and 2 so that D lands at index 3. A column given twice keeps its
                    // last non-empty value.
                    while (row->cells.size() < column)
                        row->cells.append(Cell());
                    if (row->cells.size() == column)
                        row->cells.append(cell);
                    else
                        row->cells[column] = cell;
                }
                nextColumn = column + 1;
            } else if (name == u"row" && row) {
                // Rows with nothing but blank cells are passed over, yet they have already
                // advanced m_nextRow, so later line numbers still match the sheet.
                for (const Cell& cell : row->cells) {
                    if (!cell.isBlank())
                        return row;
                }
                row.reset();
            } else if (name == u"sheetData") {
                // What follows the rows in the part holds no cells and is not read.
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

} // namespace exchange

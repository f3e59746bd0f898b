/*
 * Turns a CSV file into records, decoding it in pieces so that a large file need not be held in
 * memory whole. The constructor skips the byte order mark and guesses the separator from the start
 * of the text; next() then walks the same buffer character by character. Both get text through
 * ensure(), which appends decoded pieces to m_text while m_pos marks the next character to parse.
 * A failure is left in m_error, so a caller that gets no record has to look there to tell it from
 * the end.
 */
#include "csv_source.h"

#include "core/sheet_text.h"

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

constexpr qint64 pieceBytes = 256 * 1024;

} // namespace

TableSource::~TableSource() = default;

CsvSource::CsvSource(std::unique_ptr<QFile> file, TextDecoder decoder)
    : m_file(std::move(file))
    , m_decoder(std::move(decoder))
{
    // The mark has to be skipped before guessSeparator(), which already reads and decodes from the
    // file's current place.
    m_file->seek(m_decoder.markLength());
    m_separator = guessSeparator();
}

QString CsvSource::description() const
{
    const QString separator = m_separator == u'\t' ? u"табуляция"_s : u"«"_s + m_separator + u'»';
    return u"CSV, "_s + encodingName(m_decoder.encoding()) + u", разделитель "_s + separator;
}

// False means either the end of the file or an error; callers that treat the two differently check
// m_error afterwards.
bool CsvSource::ensure(qsizetype n)
{
    while (m_text.size() - m_pos < n && !m_end && m_error.isEmpty()) {
        // Drops the parsed text once more than 1 Mi characters of it have piled up. This moves the
        // text under m_pos, so an index into m_text kept across a call of ensure() would be stale.
        if (m_pos > 1024 * 1024) {
            m_text.remove(0, m_pos);
            m_pos = 0;
        }
        const QByteArray bytes = m_file->read(pieceBytes);
        // An empty read is both the normal end and a failed read; only the file's error state
        // tells them apart.
        if (bytes.isEmpty()) {
            m_end = true;
            if (m_file->error() != QFileDevice::NoError)
                m_error = u"Не удается прочитать файл: "_s + m_file->errorString();
            else
                m_decoder.finish(&m_error);
            break;
        }
        m_text += m_decoder.decode(bytes, &m_error);
    }
    return m_error.isEmpty() && m_text.size() - m_pos >= n;
}

QChar CsvSource::guessSeparator()
{
    // The first line, outside quotes: the separator it has most of.
    qsizetype end = -1;
    while (m_error.isEmpty()) {
        end = m_text.indexOf(u'\n', m_pos);
        if (end >= 0 || m_end || m_text.size() > maxCellChars * 4)
            break;
        // Asks for more than the buffer holds, so that a further piece is read on each pass.
        ensure(m_text.size() - m_pos + pieceBytes);
    }
    const QStringView line = QStringView(m_text).sliced(m_pos, (end < 0 ? m_text.size() : end) - m_pos);
    int semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    // On a tie a tab beats a comma, but a semicolon beats both: one semicolon and one comma give a
    // semicolon.
    if (tabs > semicolons && tabs >= commas)
        return u'\t';
    if (commas > semicolons)
        return u',';
    return u';';
}

std::optional<Record> CsvSource::next()
{
    for (;;) {
        Record record;
        record.line = m_line;
        QString field;
        bool quoted = false; // inside a quoted part
        bool wasQuoted = false; // the field began with a quote
        bool any = false; // the line has begun
        const auto take = [&] {
            // A text that the writer guarded against being read as a formula reads as it was.
            record.cells.append(Cell::ofText(core::unguardedCellText(field)));
            field.clear();
            wasQuoted = false;
        };
        for (;;) {
            if (!ensure(1)) {
                if (!m_error.isEmpty())
                    return std::nullopt;
                if (quoted) {
                    m_error = u"Строка %1: кавычка не закрыта до конца файла."_s.arg(record.line);
                    return std::nullopt;
                }
                // The file ended right after a line break, so there is no further record; a last
                // line without a break is still taken below.
                if (!any)
                    return std::nullopt;
                take();
                break;
            }
            const QChar c = m_text.at(m_pos);
            any = true;
            if (quoted) {
                if (c == u'"') {
                    // A doubled quote stands for one. A quote that is the last character of the
                    // file makes ensure(2) fail without an error and simply closes the part.
                    if (ensure(2) && m_text.at(m_pos + 1) == u'"') {
                        field += u'"';
                        m_pos += 2;
                        continue;
                    }
                    if (!m_error.isEmpty())
                        return std::nullopt;
                    quoted = false;
                } else {
                    if (c == u'\n')
                        ++m_line;
                    field += c;
                }
                ++m_pos;
            } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
                // Quotes open a quoted part only at the start of a field; later in an unquoted
                // field they are plain characters.
                quoted = wasQuoted = true;
                ++m_pos;
            } else if (c == m_separator) {
                take();
                ++m_pos;
            } else if (c == u'\r' || c == u'\n') {
                ++m_pos;
                // CRLF counts as one line end, even when the LF comes only with the next piece.
                if (c == u'\r' && ensure(1) && m_text.at(m_pos) == u'\n')
                    ++m_pos;
                ++m_line;
                take();
                break;
            } else {
                field += c;
                ++m_pos;
            }
            // Checked while the field grows, so that an unclosed quote does not gather the rest of
            // a large file into one cell.
            if (field.size() > maxCellChars) {
                m_error = u"Строка %1: ячейка длиннее %2 символов, такой не бывает в справочнике."_s.arg(record.line)
                              .arg(maxCellChars);
                return std::nullopt;
            }
        }
        // Lines of nothing but separators and blanks are no rows.
        for (const Cell& cell : record.cells) {
            if (!cell.isBlank())
                return record;
        }
    }
}

} // namespace exchange

#include "row_text.h"

#include "db/driver_cells.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// What a character of a row text is to its splitting.
enum CharacterClass : quint8 { Plain, EndMark, Quote, Backslash };

constexpr std::array<quint8, 256> characterClasses = [] {
    std::array<quint8, 256> classes {};
    classes[','] = classes[')'] = EndMark;
    classes['"'] = Quote;
    classes['\\'] = Backslash;
    return classes;
}();

quint8 classOf(char c)
{
    return characterClasses[static_cast<unsigned char>(c)];
}

// Reads the cell that begins at `p`, up to the unquoted ',' or ')' after it,
// and returns the position of that mark, or nullptr when there is none. A
// cell in quotes without quotes or backslashes inside is a view of the row
// text; otherwise it is unquoted into `unquoted`.
const char* readCell(const char* p, const char* end, std::optional<QByteArrayView>& text, QByteArray& unquoted)
{
    const char* const begin = p;
    while (p < end && classOf(*p) == Plain)
        ++p;
    if (p == end)
        return nullptr;
    if (classOf(*p) == EndMark) {
        if (p == begin)
            text.reset();
        else
            text = QByteArrayView(begin, p - begin);
        return p;
    }
    if (p == begin && *p == '"') {
        const char* close = p + 1;
        while (close < end && classOf(*close) <= EndMark)
            ++close;
        if (close + 1 < end && *close == '"' && classOf(close[1]) == EndMark) {
            text = QByteArrayView(p + 1, close - p - 1);
            return close + 1;
        }
    }
    // Inside quotes a doubled quote is one; a backslash takes the next
    // character as it is, inside quotes or not.
    unquoted.clear();
    unquoted.append(begin, p - begin);
    bool quoted = false;
    while (p < end && (quoted || classOf(*p) != EndMark)) {
        if (*p == '\\') {
            if (++p == end)
                return nullptr;
            unquoted.append(*p++);
        } else if (*p == '"') {
            if (quoted && p + 1 < end && p[1] == '"') {
                unquoted.append('"');
                p += 2;
            } else {
                quoted = !quoted;
                ++p;
            }
        } else {
            unquoted.append(*p++);
        }
    }
    if (p == end)
        return nullptr;
    text = QByteArrayView(unquoted);
    return p;
}

} // namespace

QString rowTextQuery(const QString& sql)
{
    return u"SELECT ROW(q.*)::text FROM ("_s + sql + u") q"_s;
}

bool appendRowText(QByteArrayView rowText, const std::vector<RowTextColumn>& columns, RowStore& block)
{
    if (rowText.size() < 2 || rowText.front() != '(' || rowText.back() != ')' || columns.empty())
        return false;
    const char* p = rowText.data() + 1;
    const char* const end = rowText.data() + rowText.size();
    QByteArray unquoted;
    CellScratch scratch;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        std::optional<QByteArrayView> text;
        const char* const mark = readCell(p, end, text, unquoted);
        if (!mark || *mark != (column + 1 == columns.size() ? ')' : ','))
            return false;
        p = mark + 1;
        const RowTextColumn& kind = columns[column];
        if (!text)
            block.appendNull();
        else if (kind.boolean)
            block.appendCell(*text == "t" ? "1" : *text == "f" ? "0" : *text);
        else
            block.appendCell(canonicalCellText(kind.kind, *text, scratch));
    }
    return p == end;
}

} // namespace db

/*
 * Guards text cells with an apostrophe, takes that guard off again, and joins fields into CSV
 * lines. csvLine lets a field through unguarded only when it is flagged as a number and also looks
 * like one; other fields pass through guardedCellText, and quoting comes last. Guarding and
 * unguarding share readsAsFormula, so that one undoes the other.
 */
#include "sheet_text.h"

using namespace Qt::Literals::StringLiterals;

namespace core {

namespace {

// -?[0-9]+([.,][0-9]+)?, read by hand: a list's export asks it of millions of cells.
bool looksLikeNumber(const QString& text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const auto digits = [&text, &i] {
        const qsizetype from = i;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < text.size() && (text.at(i) == u'.' || text.at(i) == u',')) {
        ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

} // namespace

bool readsAsFormula(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == u'\'')
        ++first;
    if (first == text.size())
        return false;
    switch (text.at(first).unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

QString guardedCellText(const QString& text)
{
    return readsAsFormula(text) ? u'\'' + text : text;
}

// An apostrophe that guards nothing stays: "'abc" comes back unchanged, while "'=1" becomes "=1"
// and "''=1" becomes "'=1".
QString unguardedCellText(const QString& text)
{
    return text.startsWith(u'\'') && readsAsFormula(text) ? text.mid(1) : text;
}

QByteArray csvByteOrderMark()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

QByteArray csvLine(const QList<CsvField>& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ';';
        const CsvField& field = fields.at(i);
        // Without the number case "-12,5" would gain an apostrophe for its minus; "-5+A1" fails
        // the check and is guarded.
        QString text = field.number && looksLikeNumber(field.text) ? field.text : guardedCellText(field.text);
        if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
            text = u'"' + text.replace(u"\""_s, u"\"\""_s) + u'"';
        line += text.toUtf8();
    }
    return line + "\r\n";
}

} // namespace core

#include "sheet_text.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace core {

namespace {

bool looksLikeNumber(const QString& text)
{
    static const QRegularExpression number(u"^-?[0-9]+([.,][0-9]+)?$"_s);
    return number.match(text).hasMatch();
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
        QString text = field.number && looksLikeNumber(field.text) ? field.text : guardedCellText(field.text);
        if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
            text = u'"' + text.replace(u"\""_s, u"\"\""_s) + u'"';
        line += text.toUtf8();
    }
    return line + "\r\n";
}

} // namespace core

/*
 * Groups digits by working on the text alone, so no figure is converted or rounded on the way.
 */
#include "digit_grouping.h"

#include <QLocale>

namespace core {

QChar groupSeparator()
{
    const QString separator = QLocale(QLocale::Russian, QLocale::Russia).groupSeparator();
    // The result is a single QChar, so a locale separator of any other length gives way to U+00A0.
    return separator.size() == 1 ? separator.front() : QChar(0x00a0);
}

QString groupedDigits(const QString& numberText)
{
    qsizetype start = 0;
    while (start < numberText.size()
        && (numberText.at(start) == u' ' || numberText.at(start) == u'-' || numberText.at(start) == u'+'))
        ++start;
    qsizetype end = start;
    while (end < numberText.size() && numberText.at(end) >= u'0' && numberText.at(end) <= u'9')
        ++end;
    if (end - start <= 3)
        return numberText;
    QString grouped = numberText.left(start);
    for (qsizetype i = start; i < end; ++i) {
        // end - i counts the digits still to come: "1297863" gets separators before index 1, with
        // six left, and index 4, with three left.
        if (i > start && (end - i) % 3 == 0)
            grouped += groupSeparator();
        grouped += numberText.at(i);
    }
    return grouped + numberText.mid(end);
}

QString withDigits(const QString& numberText, Digits digits)
{
    return digits == Digits::Grouped ? groupedDigits(numberText) : numberText;
}

} // namespace core

#include "bound_text.h"

using namespace Qt::Literals::StringLiterals;

namespace core {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString boundTextProblem(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool valid = !isControl(c.unicode());
        if (c.isHighSurrogate()) {
            valid = i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            ++i;
        } else if (c.isLowSurrogate()) {
            valid = false;
        }
        if (!valid)
            return u"Текст содержит недопустимые символы (управляющие или неполные символы Юникода)!"_s;
    }
    return {};
}

} // namespace core

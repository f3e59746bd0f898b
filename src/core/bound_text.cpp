#include "bound_text.h"

using namespace Qt::Literals::StringLiterals;

namespace core {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Characters that hide text or change its order on screen (soft hyphen,
// zero-width and direction marks, embeddings and overrides, isolates, the
// byte order mark, interlinear annotations). The database refuses the same
// list (dbo.plain_text).
bool isFormat(char16_t c)
{
    return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

} // namespace

QString boundTextProblem(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool valid = !isControl(c.unicode()) && !isFormat(c.unicode());
        if (c.isHighSurrogate()) {
            valid = i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            ++i;
        } else if (c.isLowSurrogate()) {
            valid = false;
        }
        if (!valid)
            return u"Текст содержит недопустимые символы (управляющие, скрытые или неполные символы Юникода)!"_s;
    }
    return {};
}

} // namespace core

#pragma once

#include <QString>

namespace core {

// Empty when the text may be sent to the database; otherwise the message for
// the user. Control characters (NUL, the other C0 and C1 codes, DEL) and
// halves of a Unicode surrogate pair without their other half are refused:
// the ODBC layers would cut the text at a NUL or garble it, so that what is
// stored, or the password that is checked, is not what was typed. So are the
// format characters that hide text or reorder it on screen (U+202E and the
// like), which would make a name look like another.
QString boundTextProblem(const QString& text);

} // namespace core

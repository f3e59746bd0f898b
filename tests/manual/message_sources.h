#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// The messages the program can show, read from its source: what every call
// of the message service (`warn`, `askYesNo`) is given to show, followed back
// through the pieces it is made of (literals, `+`, `.arg()`, functions and
// their returns, variables, parameters and the arguments of the calls,
// fields and what is put into them); and the refusals of the database's
// functions. A part the source does not tell (a driver's text, a number) is
// a variable part, as are the %1 of `.arg()` and the %s of `format()`.
namespace manual {

struct MessagePattern
{
    struct Part
    {
        bool variable = false;
        QString text;
    };
    QList<Part> parts;
    QString origin; // file:line where the message is shown or made

    // The text with each variable part as "…".
    QString text() const;
    // Matches a text whose variable parts are any text (or "…").
    QRegularExpression regex() const;
};

// The messages of the C++ source under `folder` (src/).
QList<MessagePattern> programMessages(const QString& folder);
// The refusal texts of the SQL files in `folder` (database/postgresql/functions).
QList<MessagePattern> databaseMessages(const QString& folder);

// A message as the manual's chapter names it (the first cell of a row of its
// tables), its variable parts (in italics) as "…".
struct ChapterEntry
{
    QString text;
    int line = 0;
};
QList<ChapterEntry> chapterMessages(const QString& markdownFile);

// Whether the chapter's entry is this message: each, its variable parts taken
// as any text, reads as the other.
bool describes(const ChapterEntry& entry, const MessagePattern& message);
// Whether the message stands in the entry, also as a part of it (a text of
// the database that the program shows within a message of its own).
bool mentions(const ChapterEntry& entry, const MessagePattern& message);

// Spaces, line breaks and tabs as one space, none at either end.
QString normalized(const QString& text);

} // namespace manual

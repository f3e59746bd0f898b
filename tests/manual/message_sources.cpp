/*
 * Finds the Russian messages a program can show, in its C++ sources and in its SQL scripts, and
 * compares them with the message tables of a Markdown chapter. The C++ side is read without a
 * compiler: sources are cut into tokens, indexed into functions and structs, and the last argument
 * of a warn or askYesNo call is then followed back through variables, parameters, fields and
 * returns to its literals. The SQL side joins literals and format() calls along their || chains.
 * Both sides give a message as a list of fixed and variable parts, tidied so that equal texts
 * compare equal. Chapter cells become plain text with an ellipsis for a variable part, and the
 * last functions match the two forms in both directions.
 */
#include "message_sources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace manual {

namespace {

// Past this many alternatives an expression's text counts as variable.
constexpr int mostAlternatives = 500;
// Bounds how far a text is followed through calls, callers, fields and arg() values. At a context
// depth of 17 evaluate() gives up with a variable part, and at 16 substituted() no longer looks
// into the values of a literal's placeholders.
constexpr int deepest = 16;

// Stands for a variable part in readable text. textOf() writes it, chapterMessages() puts it in
// place of italics, and entryRegex() and mostGeneral() look for it, so these must share the same
// character.
const QString ellipsis = u"…"_s;

// One letter from U+0400 to U+04FF is enough. This is the test for text of the program's own:
// ownTexts() turns alternatives that fail it into a variable part, and messages whose fixed text
// fails it are dropped.
bool hasCyrillic(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

using Pattern = QList<MessagePattern::Part>;

Pattern fixedText(const QString& text)
{
    return { { false, text } };
}

// The answer wherever a value can't be told. It is a pattern of one part and not an empty one,
// because an empty pattern would read as a known empty text and the message would lose its gap.
Pattern variablePart()
{
    return { { true, {} } };
}

// A literal whose %1 ... %9 (Qt's arg()) are variable parts.
Pattern withPlaceholders(const QString& text, const QRegularExpression& placeholder)
{
    // The caller supplies the expression, so the same code serves format() of SQL. With an
    // expression for %s, the text "Нет %s в базе" gives fixed "Нет ", variable, fixed " в базе". A
    // placeholder at either end leaves an empty fixed part, which tidy() removes.
    Pattern pattern;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        pattern.append(MessagePattern::Part { false, text.mid(at, match.capturedStart() - at) });
        pattern.append(MessagePattern::Part { true, {} });
        at = match.capturedEnd();
    }
    pattern.append(MessagePattern::Part { false, text.mid(at) });
    return pattern;
}

// Parts that meet at the seam are not merged here; "Нет " and "поля" stay two fixed parts until
// tidy() makes them one.
Pattern joined(const Pattern& a, const Pattern& b)
{
    Pattern result = a;
    result.append(b);
    return result;
}

// Adjacent fixed parts as one, adjacent variable parts (with only blanks
// between them) as one, spaces normalized; a whole message without blanks
// at its ends.
Pattern tidy(const Pattern& pattern, bool whole = true)
{
    // The steps build on each other: empty parts go first so that the neighbours they kept apart
    // can merge, blanks are normalized after merging so that a blank on both sides of a seam
    // becomes one, and trimming comes last because it can empty a part again.
    Pattern result;
    for (const MessagePattern::Part& part : pattern) {
        // An empty fixed part between two variable parts would otherwise keep them from merging,
        // and the same message would then have two different texts.
        if (!part.variable && part.text.isEmpty())
            continue;
        // For two variable parts this appends an empty text to an empty text, so the pair simply
        // becomes one.
        if (!result.isEmpty() && result.last().variable == part.variable) {
            result.last().text += part.text;
            continue;
        }
        result.append(part);
    }
    for (MessagePattern::Part& part : result) {
        // Line breaks and tabs inside a literal also become one blank, so a message laid out over
        // several lines equals the same message on one line.
        if (!part.variable)
            part.text.replace(QRegularExpression(u"\\s+"_s), u" "_s);
    }
    // A blank alone between two variable parts joins them.
    Pattern merged;
    for (int i = 0; i < result.size(); ++i) {
        const MessagePattern::Part& part = result.at(i);
        // The neighbours are looked up in result and not in merged, so a longer chain falls
        // together as well: variable, blank, variable, blank, variable leaves just the first
        // variable part.
        if (!part.variable && part.text.trimmed().isEmpty() && i > 0 && i + 1 < result.size()
            && result.at(i - 1).variable && result.at(i + 1).variable) {
            // Steps over the variable part behind the blank; the one before it is already in
            // merged and stands for both.
            ++i;
            continue;
        }
        merged.append(part);
    }
    // Done for a whole message only. capped() tidies pieces that are still to be joined, and there
    // the blank at the end of "Нет " must survive until "поля" follows it.
    if (whole && !merged.isEmpty() && !merged.first().variable) {
        merged.first().text = merged.first().text.trimmed().isEmpty() ? QString() : merged.first().text;
        while (merged.first().text.startsWith(u' '))
            merged.first().text.remove(0, 1);
    }
    if (whole && !merged.isEmpty() && !merged.last().variable) {
        while (merged.last().text.endsWith(u' '))
            merged.last().text.chop(1);
    }
    // Trimming may have emptied the first or last part, as with a lone blank before a variable
    // part.
    Pattern clean;
    for (const MessagePattern::Part& part : merged) {
        if (part.variable || !part.text.isEmpty())
            clean.append(part);
    }
    return clean;
}

// The fixed parts run together with nothing between them, which is enough for its use: asking
// whether the pattern holds Cyrillic letters at all.
QString fixedOf(const Pattern& pattern)
{
    QString text;
    for (const MessagePattern::Part& part : pattern) {
        if (!part.variable)
            text += part.text;
    }
    return text;
}

// This text is also the identity of a message: two patterns with the same text count as duplicates
// when messages are collected. Fixed "Нет поля " followed by a variable part reads "Нет поля …".
QString textOf(const Pattern& pattern)
{
    QString text;
    for (const MessagePattern::Part& part : pattern)
        text += part.variable ? ellipsis : part.text;
    return text;
}

// A file that can't be opened reads as empty, so it adds no tokens, messages or entries and raises
// no error.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// ---- C++ ----------------------------------------------------------------

struct Token
{
    // Keywords are Identifier tokens too, so code that looks for a name has to rule them out
    // itself. Punct covers whatever is neither a word, a number nor a literal.
    enum Kind { Identifier, String, Char, Number, Punct } kind;
    QString text; // the spelling (the value of a literal)
    // Counted from 1. Adjacent literals merged into one token keep the line of the first; a raw
    // string over several lines has the line it ends on.
    int line = 0;
};

// Functions and ranges refer to tokens by their position in this list, so the list must stay as it
// is once it has been indexed.
struct Source
{
    QString path;
    QList<Token> tokens;
};

// How a punctuation token changes the depth of brackets: one more for an
// opening one, one less for a closing one.
int nestingStep(const QString& punct)
{
    if (punct == u"(" || punct == u"{" || punct == u"[")
        return 1;
    if (punct == u")" || punct == u"}" || punct == u"]")
        return -1;
    return 0;
}

// Any Unicode letter counts, not just Latin ones. The SQL reader uses the same two tests for its
// words.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The caller steps one further after the call, so i has to end on the last character that belongs
// to the escape: on the n of \n, but on the last digit of a numeric one.
QChar escapeValue(const QString& s, qsizetype& i)
{
    // s[i] is the character after the backslash; leaves i on the last one read.
    const QChar c = s.at(i);
    switch (c.unicode()) {
    case 'n':
        return u'\n';
    case 't':
        return u'\t';
    case 'r':
        return u'\r';
    case '0':
        return QChar(0);
    case 'u': {
        const uint code = s.mid(i + 1, 4).toUInt(nullptr, 16);
        i += 4;
        return QChar(char16_t(code));
    }
    // Takes as many hexadecimal digits as follow, so j stops at the first other character and i is
    // set one before it. The value is cut to 16 bits.
    case 'x': {
        qsizetype j = i + 1;
        while (j < s.size() && QStringLiteral("0123456789abcdefABCDEF").contains(s.at(j)))
            ++j;
        const uint code = s.mid(i + 1, j - i - 1).toUInt(nullptr, 16);
        i = j - 1;
        return QChar(char16_t(code));
    }
    // An escaped quote or backslash stands for itself.
    default:
        return c;
    }
}

// One pass from left to right, in which each branch moves i past what it has read. The order of
// the branches matters: comments come before the punctuation they start with, and literals before
// identifiers, or the u of u"..." would become a name. Comments and preprocessor directives leave
// no tokens, so they don't separate adjacent literals, and macro definitions are not seen later.
QList<Token> tokenize(const QString& s)
{
    QList<Token> tokens;
    int line = 1;
    bool lineStart = true;
    // Read as one token so that later tests for "=", "+" or ":" don't hit "==", "+=" or "::". ">>"
    // is not in the list: the end of a nested template stays two ">" tokens, and the tests for a
    // type before a name look for a single one.
    static const QStringList longPuncts { u"::"_s, u"->"_s, u"=="_s, u"!="_s, u"<="_s, u">="_s, u"&&"_s, u"||"_s,
        u"+="_s, u"-="_s, u"++"_s, u"--"_s };
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        // Comes before the general test for blanks, because a line break also allows a directive
        // again. Other blanks leave lineStart alone, so an indented # is still recognized.
        if (c == u'\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A directive runs to the first line break without a backslash before it, so the
        // continuation lines of a macro are skipped with it. The character at i - 1 is read only
        // at a line break, and the scan starts at the #, so i is at least 1 there.
        if (c == u'#' && lineStart) {
            while (i < s.size() && !(s.at(i) == u'\n' && s.at(i - 1) != u'\\'))
                ++i;
            continue;
        }
        lineStart = false;
        // Stops in front of the line break, which the first branch then counts.
        if (s.mid(i, 2) == u"//") {
            while (i < s.size() && s.at(i) != u'\n')
                ++i;
            continue;
        }
        if (s.mid(i, 2) == u"/*") {
            // A comment without an end takes the rest of the source. Its line breaks are added to
            // the line count in one go, since the scan jumps over them.
            const qsizetype end = s.indexOf(u"*/"_s, i + 2);
            const qsizetype stop = end < 0 ? s.size() : end + 2;
            line += int(s.mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        // A literal's prefix: u, U, L, u8, R and their combinations.
        qsizetype j = i;
        // Looks ahead by at most three characters, the length of u8R. For a name such as Row the
        // scan stops at the o, no quote follows, and the name is read further down as an
        // identifier.
        while (j < s.size() && j - i < 3 && QStringLiteral("uUL8R").contains(s.at(j)))
            ++j;
        const QString prefix = s.mid(i, j - i);
        const bool literalAhead = j < s.size() && (s.at(j) == u'"' || s.at(j) == u'\'')
            && (prefix.isEmpty() || prefix == u"u" || prefix == u"U" || prefix == u"L" || prefix == u"u8"
                || prefix.endsWith(u'R'));
        if (literalAhead) {
            const QChar quote = s.at(j);
            QString value;
            qsizetype k = j + 1;
            // In a raw string backslashes are plain text, and the end is the closing parenthesis
            // with the same delimiter. For R"x(a)x" the delimiter text is )x" and the value is a.
            if (prefix.endsWith(u'R') && quote == u'"') {
                const qsizetype open = s.indexOf(u'(', k);
                const QString delimiter = u')' + s.mid(k, open - k) + u'"';
                const qsizetype close = s.indexOf(delimiter, open);
                value = s.mid(open + 1, close - open - 1);
                line += int(value.count(u'\n'));
                k = close + delimiter.size();
            } else {
                while (k < s.size() && s.at(k) != quote) {
                    // k moves on to the character behind the backslash, escapeValue() leaves it on
                    // the last one of the escape, and the common step below goes past it. An
                    // escaped quote therefore doesn't end the literal.
                    if (s.at(k) == u'\\') {
                        ++k;
                        value += escapeValue(s, k);
                    } else {
                        value += s.at(k);
                    }
                    ++k;
                }
                ++k;
            }
            // A user-defined suffix (_s) belongs to the literal.
            while (k < s.size() && isIdentChar(s.at(k)))
                ++k;
            // C++ joins adjacent literals, so u"Нет " "поля"_s becomes one String token with the
            // value "Нет поля". The merged token keeps its first line. Character literals are not
            // joined.
            if (quote == u'"' && !tokens.isEmpty() && tokens.last().kind == Token::String)
                tokens.last().text += value;
            else
                tokens.append({ quote == u'"' ? Token::String : Token::Char, value, line });
            i = k;
            continue;
        }
        if (isIdentStart(c)) {
            qsizetype k = i;
            while (k < s.size() && isIdentChar(s.at(k)))
                ++k;
            tokens.append({ Token::Identifier, s.mid(i, k - i), line });
            i = k;
            continue;
        }
        if (c.isDigit()) {
            qsizetype k = i;
            // The digit separator must be consumed here: in 1'000 the apostrophe would otherwise
            // open a character literal and swallow the code behind it.
            while (k < s.size() && (isIdentChar(s.at(k)) || s.at(k) == u'.' || s.at(k) == u'\''))
                ++k;
            tokens.append({ Token::Number, s.mid(i, k - i), line });
            i = k;
            continue;
        }
        // Tried before the single character, since "-" would otherwise be taken out of "->".
        const QString two = s.mid(i, 2);
        if (longPuncts.contains(two)) {
            tokens.append({ Token::Punct, two, line });
            i += 2;
            continue;
        }
        tokens.append({ Token::Punct, QString(c), line });
        ++i;
    }
    return tokens;
}

// A function definition with its body. Mere declarations are not recorded, so a call to a function
// without a body in the indexed sources has no definition to follow. The body is the range from
// bodyBegin up to, but not including, bodyEnd.
struct Function
{
    // An index into m_sources; the token positions below count within that source.
    int source = 0;
    QString name;
    // An unnamed parameter has an empty string here, so that positions still agree with the
    // arguments of a call and with paramTypes.
    QStringList params;
    // Each type is its tokens with a blank after each, such as "const QString & ". Users split it
    // at the blanks and look for a whole word.
    QStringList paramTypes;
    // The tokens before the name in the same form; for a definition written A::f the "A ::" is
    // among them. It serves to find "return { ... }" in functions that return a given struct.
    QString returnType;
    QString owner; // the class of a member function (A of A::f, or the class it is defined in)
    // Together with the size of params this gives the range of argument counts a call may have.
    int required = 0; // the parameters without a default
    int bodyBegin = 0; // the token after '{'
    int bodyEnd = 0; // the '}'
};

// Classes are kept here as well as structs. The place of a name in fields is taken as the place of
// its value in a braced list, so the order of declaration must be kept, and types runs parallel to
// fields.
struct Struct
{
    QString name;
    QStringList fields;
    QList<QStringList> types; // each field's type, as its tokens
};

using Range = std::pair<int, int>; // [begin, end) of one source's tokens

// Says in which function an expression is being read and what its parameters stand for. A binding
// points to the caller's Context, which lives on the stack of the evaluation in progress, so a
// Context must not be stored beyond that evaluation.
struct Context
{
    const Function* function = nullptr;
    // A parameter's argument at the call being followed, in the caller's context.
    QHash<QString, std::pair<Range, const Context*>> bindings;
    // Grows by one with each call, caller, field or placeholder value that is followed; evaluate()
    // compares it with the limit.
    int depth = 0;
};

// Whether `general`, its variable parts taken as any text, reads as `text`.
bool readsAs(const MessagePattern& general, const QString& text)
{
    // Matches the whole text. Where text itself has an ellipsis for a variable part, that is an
    // ordinary character which a variable part of general can cover.
    return QRegularExpression(
        QRegularExpression::anchoredPattern(general.regex().pattern()), QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// Without the messages that a more general one of them describes (the same
// text with a variable part where it has a field's name); of two that
// describe each other, the first.
QList<MessagePattern> mostGeneral(const QList<MessagePattern>& messages)
{
    // Compares each message with the others. "Нет …" reads as "Нет поля …", but not the other way
    // round, so the second is dropped and the first kept.
    QList<MessagePattern> kept;
    for (int i = 0; i < messages.size(); ++i) {
        const MessagePattern& message = messages.at(i);
        bool described = false;
        for (int j = 0; j < messages.size() && !described; ++j) {
            const MessagePattern& other = messages.at(j);
            if (i == j || !other.text().contains(ellipsis) || !readsAs(other, message.text()))
                continue;
            // When the two describe each other, the one that comes first stays; without the
            // comparison of indexes both would be dropped.
            described = !readsAs(message, other.text()) || j < i;
        }
        if (!described)
            kept.append(message);
    }
    return kept;
}

// Builds its index in the constructor and then evaluates expressions by name, without types from a
// compiler. Where several definitions or assignments may apply, it takes the texts of all it finds
// as alternatives; where it finds nothing, it answers with a variable part. Evaluation is
// recursive, with m_active to break cycles, m_memo to reuse answers and a depth limit in Context.
class Collector
{
public:
    explicit Collector(const QString& folder)
    {
        QDirIterator it(folder, { u"*.cpp"_s, u"*.h"_s }, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths.append(it.next());
        // A fixed order matters: the first place where a message is found becomes its origin, and
        // of two messages that describe each other the first is kept. The order in which the file
        // system lists files must not decide that.
        paths.sort();
        for (const QString& path : paths)
            m_sources.append({ QDir(folder).relativeFilePath(path), tokenize(readText(path)) });
        // Indexing starts when m_sources is complete, since functions refer to it by index and
        // later code holds references to its token lists.
        for (int i = 0; i < m_sources.size(); ++i)
            index(i);
    }

    // Walks the indexed function bodies, so calls outside them don't count. Each alternative of a
    // call's text becomes a message of its own: warn(a, b, c ? x : y) can give two.
    QList<MessagePattern> messages()
    {
        QList<MessagePattern> found;
        QSet<QString> seen;
        for (const Function& function : m_functions) {
            const QList<Token>& t = tokens(function);
            for (int i = function.bodyBegin; i + 1 < function.bodyEnd; ++i) {
                // Goes by the name alone, whatever object the call is made on. The test for "("
                // leaves out places where the name is merely mentioned.
                if (t[i].kind != Token::Identifier || (t[i].text != u"warn" && t[i].text != u"askYesNo")
                    || t[i + 1].text != u"(")
                    continue;
                const QList<Range> args = arguments(t, i + 1);
                // The text is taken from the last argument of a call with three or more; a shorter
                // call is some other function of that name.
                if (args.size() < 3)
                    continue;
                Context context { &function, {}, 0 };
                const QString origin = m_sources[function.source].path + u':' + QString::number(t[i].line);
                for (const Pattern& pattern : evaluate(function.source, args.last(), context)) {
                    const Pattern clean = tidy(pattern);
                    // With no Cyrillic in its fixed parts, the pattern is wholly variable or some
                    // technical text, and nothing in the chapter could be tied to it.
                    if (!hasCyrillic(fixedOf(clean)))
                        continue;
                    const QString text = textOf(clean);
                    // The same text from another call adds nothing; the origin stays that of the
                    // first one found.
                    if (seen.contains(text))
                        continue;
                    seen.insert(text);
                    found.append({ clean, origin });
                }
            }
        }
        return mostGeneral(found);
    }

private:
    const QList<Token>& tokens(const Function& function) const { return m_sources[function.source].tokens; }

    // The ';' that ends the statement going on at `from` (or `end`).
    static int statementEnd(const QList<Token>& t, int from, int end)
    {
        int depth = 0;
        for (int k = from; k < end; ++k) {
            if (t[k].kind != Token::Punct)
                continue;
            const QString& x = t[k].text;
            // A semicolon inside brackets is not the end: in "x = [] { return 1; };" the first one
            // is at depth 1, and the one after the brace at depth 0 ends the statement.
            depth += nestingStep(x);
            if (depth == 0 && x == u";")
                return k;
        }
        return end;
    }

    // Counts only brackets of the kind that stands at open. The others are expected to be balanced
    // in between.
    static int matching(const QList<Token>& t, int open)
    {
        const QString opening = t[open].text;
        const QString closing = opening == u"(" ? u")"_s : opening == u"{" ? u"}"_s : u"]"_s;
        int depth = 0;
        for (int i = open; i < t.size(); ++i) {
            if (t[i].kind != Token::Punct)
                continue;
            if (t[i].text == opening)
                ++depth;
            else if (t[i].text == closing && --depth == 0)
                return i;
        }
        // With no closing bracket the last token is the answer, so that callers still get an index
        // within the list.
        return int(t.size()) - 1;
    }

    // The "(" of the ")" at `close`, looking back no further than `begin`
    // (one before it when there is none).
    static int openingOf(const QList<Token>& t, int close, int begin)
    {
        int depth = 0;
        int open = close;
        for (; open >= begin; --open) {
            if (t[open].kind != Token::Punct)
                continue;
            if (t[open].text == u")")
                ++depth;
            else if (t[open].text == u"(" && --depth == 0)
                break;
        }
        // Gives begin - 1 when the loop runs out. Callers compare the result with begin before
        // they read the tokens in front of it.
        return open;
    }

    // The arguments of the call whose '(' is at `open`.
    static QList<Range> arguments(const QList<Token>& t, int open)
    {
        // An empty pair of parentheses gives an empty list, not one empty argument.
        const int close = matching(t, open);
        return split(t, open + 1, close, u","_s);
    }

    // The parts of [begin, end) between the separators at depth 0.
    static QList<Range> split(const QList<Token>& t, int begin, int end, const QString& separator)
    {
        // For the inside of f(a, g(b, c)) the comma within g is at depth 1, so the parts are "a"
        // and "g(b, c)".
        QList<Range> parts;
        int depth = 0;
        int start = begin;
        for (int i = begin; i < end; ++i) {
            const QString& x = t[i].text;
            if (t[i].kind == Token::Punct) {
                depth += nestingStep(x);
                if (depth == 0 && x == separator) {
                    parts.append({ start, i });
                    start = i + 1;
                }
            }
        }
        // After a separator the last part is added even when it is empty, which evaluate() then
        // takes as a variable part. An empty range without separators gives no parts.
        if (end > start || !parts.isEmpty())
            parts.append({ start, end });
        return parts;
    }

    // Walks the tokens at the level of namespaces and classes. Scopes are entered and remembered,
    // while function bodies and initializers are jumped over whole, so a brace met here belongs to
    // a scope. A class is also read by structOf(), and the walk still goes on into it, which is
    // how member functions defined inside it are found.
    void index(int source)
    {
        const QList<Token>& t = m_sources[source].tokens;
        // Scopes: namespaces, classes and structs hold definitions.
        QList<QString> scopes; // "scope" or a struct's name
        for (int i = 0; i < t.size(); ++i) {
            const Token& token = t[i];
            // Closes the innermost scope. The braces of bodies and initializers don't arrive here,
            // because their ends are jumped over together with them.
            if (token.kind == Token::Punct && token.text == u"}") {
                if (!scopes.isEmpty())
                    scopes.removeLast();
                continue;
            }
            if (token.kind == Token::Punct && token.text == u"{") {
                // A scope opened by namespace, class, struct, enum or extern.
                int j = i - 1;
                QString kind;
                QString name;
                // Looks back from the brace to the end of the previous statement for a keyword.
                // The one furthest to the left stays: "enum class E {" first meets class and then
                // enum, so it counts as an enum and its list is skipped instead of being recorded
                // as a class.
                while (j >= 0
                    && !(t[j].kind == Token::Punct && (t[j].text == u";" || t[j].text == u"}" || t[j].text == u"{"))) {
                    if (t[j].kind == Token::Identifier
                        && (t[j].text == u"namespace" || t[j].text == u"class" || t[j].text == u"struct"
                            || t[j].text == u"enum" || t[j].text == u"extern" || t[j].text == u"union")) {
                        kind = t[j].text;
                        if (j + 1 < i && t[j + 1].kind == Token::Identifier)
                            name = t[j + 1].text;
                    }
                    // A closing parenthesis or an "=" means that the brace follows an expression
                    // or a parameter list, so a keyword further back doesn't belong to it.
                    if (t[j].kind == Token::Punct && (t[j].text == u")" || t[j].text == u"="))
                        break;
                    --j;
                }
                if (!kind.isEmpty() && kind != u"enum") {
                    // A class puts its name on the stack, so that functions defined inside it get
                    // it as their owner; a namespace or extern block puts the neutral word there.
                    scopes.append(kind == u"struct" || kind == u"class" ? name : u"scope"_s);
                    if (kind == u"struct" || kind == u"class")
                        m_structs.append(structOf(name, t, i));
                    continue;
                }
                // Anything else at the scope level is an initializer: skip it.
                i = matching(t, i);
                continue;
            }
            // A name with "(" behind it may be a definition. What follows the closing parenthesis
            // decides: qualifiers and a trailing return type are passed over, and then a "{" or a
            // constructor's ":" must come.
            if (token.kind == Token::Identifier && i + 1 < t.size() && t[i + 1].text == u"(") {
                const int close = matching(t, i + 1);
                int k = close + 1;
                static const QStringList qualifiers { u"const"_s, u"override"_s, u"final"_s, u"noexcept"_s,
                    u"volatile"_s, u"&"_s, u"&&"_s, u"mutable"_s };
                while (k < t.size() && qualifiers.contains(t[k].text))
                    ++k;
                if (k < t.size() && t[k].text == u"->") {
                    while (k < t.size() && t[k].text != u"{" && t[k].text != u";")
                        ++k;
                }
                int body = -1;
                if (k < t.size() && t[k].text == u"{") {
                    body = k;
                } else if (k < t.size() && t[k].text == u":") {
                    // A constructor's initializers, then its body.
                    for (int m = k + 1; m < t.size(); ++m) {
                        // In "A() : a(1), b{2} {" the brace after the name b initializes a member
                        // and is skipped. The last brace follows another brace, not a name, so it
                        // opens the body.
                        if (t[m].text == u"(" || (t[m].text == u"{" && m > 0 && t[m - 1].kind == Token::Identifier)) {
                            m = matching(t, m);
                            continue;
                        }
                        if (t[m].text == u"{") {
                            body = m;
                            break;
                        }
                        if (t[m].text == u";")
                            break;
                    }
                }
                // A declaration, or a macro used like a call. The walk goes on behind its
                // parentheses so that names among the parameters are not taken for functions.
                if (body < 0) {
                    i = close;
                    continue;
                }
                Function function;
                function.source = source;
                function.name = token.text;
                if (i > 1 && t[i - 1].text == u"::" && t[i - 2].kind == Token::Identifier)
                    function.owner = t[i - 2].text;
                // Without a qualifier the innermost named class around the definition is the
                // owner. A free function keeps an empty owner, which memberCall() relies on to
                // leave it out.
                for (int k = int(scopes.size()) - 1; k >= 0 && function.owner.isEmpty(); --k) {
                    if (scopes[k] != u"scope")
                        function.owner = scopes[k];
                }
                const QList<Range> params = split(t, i + 2, close, u","_s);
                for (const auto& [b, e] : params) {
                    int last = e - 1;
                    // The name is the last token before the default value. In "const QString& only
                    // = {}" the "=" moves last back to only, and what stands before it is the
                    // type.
                    for (int m = b; m < e; ++m) {
                        if (t[m].text == u"=") {
                            last = m - 1;
                            break;
                        }
                    }
                    bool defaulted = false;
                    for (int m = b; m < e; ++m)
                        defaulted = defaulted || t[m].text == u"=";
                    // A lone void between the parentheses means no parameter and isn't counted.
                    if (!defaulted && e > b && !(e - b == 1 && t[b].text == u"void"))
                        ++function.required;
                    if (last >= b && t[last].kind == Token::Identifier) {
                        function.params.append(t[last].text);
                        QString type;
                        for (int m = b; m < last; ++m)
                            type += t[m].text + u' ';
                        function.paramTypes.append(type);
                    } else {
                        // Holds the place of an unnamed parameter; leaving it out would bind the
                        // arguments behind it to the wrong names.
                        function.params.append(QString());
                        function.paramTypes.append(QString());
                    }
                }
                // Goes back from the name to the end of the previous statement, a brace or an
                // access label such as "public:", which would otherwise be read as part of the
                // type.
                for (int m = i - 1; m >= 0 && t[m].text != u";" && t[m].text != u"}" && t[m].text != u"{"
                     && !(t[m].text == u":" && m > 0
                         && (t[m - 1].text == u"public" || t[m - 1].text == u"private"
                             || t[m - 1].text == u"protected"));
                     --m)
                    function.returnType.prepend(t[m].text + u' ');
                function.bodyBegin = body + 1;
                function.bodyEnd = matching(t, body);
                m_functions.append(function);
                // Overloads and functions of the same name in different classes share one entry.
                // callable() and memberCall() narrow it down.
                m_byName[function.name].append(int(m_functions.size()) - 1);
                // Ends on the closing brace, and the loop's own step goes past it. If that brace
                // were read, it would remove a scope that is still open.
                i = function.bodyEnd;
            }
        }
    }

    // The fields of the struct whose '{' is at `open`, in their order.
    static Struct structOf(const QString& name, const QList<Token>& t, int open)
    {
        Struct result { name, {}, {} };
        const int close = matching(t, open);
        // The first token of the member being read; each path that finishes a member must move it
        // on.
        int start = open + 1;
        for (int i = open + 1; i < close; ++i) {
            if (t[i].text == u"{" || t[i].text == u"(") {
                bool initialized = false;
                // A parenthesis after "=" belongs to a default value, as in "int a = f(1);", and
                // the member is a field. Without "=" it opens the parameters of a member function.
                for (int m = start; m < i; ++m)
                    initialized = initialized || t[m].text == u"=";
                const bool function = t[i].text == u"(" && !initialized;
                i = matching(t, i);
                if (function) {
                    // A member function: skip to its end.
                    while (i + 1 < close && t[i + 1].text != u";" && t[i + 1].text != u"{")
                        ++i;
                    if (i + 1 < close && t[i + 1].text == u"{")
                        i = matching(t, i + 1);
                    // The next member starts behind the body. For a mere declaration start lands
                    // on its semicolon, where no tokens are left for a field, so nothing is
                    // recorded.
                    start = i + 1;
                }
                continue;
            }
            if (t[i].text == u";") {
                int last = i - 1;
                // The name stands before the initializer: "int line = 0;" gives the field line of
                // type int, and "QString text {};" gives text.
                for (int m = start; m < i; ++m) {
                    if (t[m].text == u"=" || t[m].text == u"{") {
                        last = m - 1;
                        break;
                    }
                }
                // Aliases, friends, enums and static members are left out; a static member takes
                // no value from a braced list.
                if (last >= start && t[last].kind == Token::Identifier && t[start].text != u"using"
                    && t[start].text != u"friend" && t[start].text != u"enum" && t[start].text != u"static") {
                    result.fields.append(t[last].text);
                    QStringList type;
                    for (int m = start; m < last; ++m)
                        type.append(t[m].text);
                    result.types.append(type);
                }
                start = i + 1;
            } else if (t[i].text == u":" && i > start
                && (t[i - 1].text == u"public" || t[i - 1].text == u"private" || t[i - 1].text == u"protected")) {
                // Without this the access label would become part of the next field's type.
                start = i + 1;
            }
        }
        return result;
    }

    // What a variable part may be (a path, a procedure's name, a driver's
    // text) is no text of the program's own: those alternatives as one
    // variable part.
    static QList<Pattern> ownTexts(const QList<Pattern>& alternatives)
    {
        // The alternatives "Вход", "dbo" and a variable part give "Вход" and one variable part,
        // which comes last. This keeps the number of combinations down, and an empty list stays
        // empty.
        QList<Pattern> own;
        bool variable = false;
        for (const Pattern& alternative : alternatives) {
            if (hasCyrillic(fixedOf(alternative)))
                own.append(alternative);
            else
                variable = true;
        }
        if (variable)
            own.append(variablePart());
        return own;
    }

    // Each of the heads followed by each of the tails; too many to tell apart
    // and the tail is a variable part.
    QList<Pattern> followedBy(const QList<Pattern>& heads, QList<Pattern> tails) const
    {
        // The limit is tested on the product before the combinations are built. 30 heads and 20
        // tails would give 600, more than 500, so the tails become one variable part and 30
        // patterns remain.
        if (qsizetype(heads.size()) * tails.size() > mostAlternatives)
            tails = { variablePart() };
        QList<Pattern> next;
        for (const Pattern& head : heads) {
            for (const Pattern& tail : std::as_const(tails))
                next.append(joined(head, tail));
        }
        return capped(next);
    }

    // Removes duplicates and bounds the number of alternatives: 500 different ones are kept, 501
    // become a single variable part. It bounds every join and union that passes through it, so
    // that lists don't grow without limit along a chain of calls.
    QList<Pattern> capped(const QList<Pattern>& alternatives) const
    {
        QList<Pattern> distinct;
        QSet<QString> seen;
        for (const Pattern& pattern : alternatives) {
            // Tidied as a piece: the blanks at its ends are kept, since another piece may still be
            // joined to it.
            const Pattern clean = tidy(pattern, false);
            QString key;
            // A variable part goes into the key as a null character and not as the ellipsis, so a
            // literal that contains an ellipsis is not taken for the same pattern.
            for (const MessagePattern::Part& part : clean)
                key += part.variable ? QString(QChar(0)) : part.text;
            if (!seen.contains(key)) {
                seen.insert(key);
                distinct.append(clean);
            }
        }
        if (distinct.size() > mostAlternatives)
            return { variablePart() };
        return distinct;
    }

    // Gives the texts an expression may have. Operators are taken apart from the weakest binding
    // to the strongest: first the conditional, then the sum, and what is left goes to
    // operandValue(). Splitting at "+" first would tear the condition and the branches of "c ? a :
    // b + d" apart.
    QList<Pattern> evaluate(int source, Range range, const Context& context)
    {
        const QList<Token>& t = m_sources[source].tokens;
        auto [begin, end] = range;
        // An empty argument, as a trailing comma leaves it. The test must come before the tokens
        // at begin are read.
        if (begin >= end)
            return { variablePart() };
        if (context.depth > deepest) {
            ++m_truncated;
            return { variablePart() };
        }
        // Outer parentheses.
        while (t[begin].text == u"(" && matching(t, begin) == end - 1)
            ++begin, --end;
        // cond ? a : b
        int depth = 0;
        for (int i = begin; i < end; ++i) {
            const QString& x = t[i].text;
            if (t[i].kind != Token::Punct)
                continue;
            depth += nestingStep(x);
            if (depth == 0 && x == u"?") {
                // Finds the ":" that belongs to this "?". In "a ? b ? c : d : e" the inner "?"
                // raises nested to 1, the first ":" takes it back to 0, and the second one finds 0
                // and separates the branches. A "::" is a token of its own and doesn't count.
                int nested = 0;
                int inner = 0;
                for (int k = i + 1; k < end; ++k) {
                    if (t[k].kind != Token::Punct)
                        continue;
                    const QString& y = t[k].text;
                    inner += nestingStep(y);
                    if (inner == 0 && y == u"?")
                        ++nested;
                    else if (inner == 0 && y == u":" && nested-- == 0) {
                        // The condition isn't evaluated; the texts of both branches are
                        // alternatives.
                        QList<Pattern> both = evaluate(source, { i + 1, k }, context);
                        both += evaluate(source, { k + 1, end }, context);
                        return capped(both);
                    }
                }
            }
        }
        // a + b + ...
        QList<Range> operands;
        depth = 0;
        int start = begin;
        for (int i = begin; i < end; ++i) {
            const QString& x = t[i].text;
            if (t[i].kind != Token::Punct)
                continue;
            depth += nestingStep(x);
            // A "+" at the start of an operand or after another operator is a sign, not a sum.
            // After a closing bracket, a name or a literal it joins two operands.
            if (depth == 0 && x == u"+" && i > start) {
                const Token& before = t[i - 1];
                if (before.kind != Token::Punct || before.text == u")" || before.text == u"]" || before.text == u"}") {
                    operands.append({ start, i });
                    start = i + 1;
                }
            }
        }
        operands.append({ start, end });
        // Starts with one empty pattern, so that the first join gives the first operand's texts.
        // An empty list would make every join empty.
        QList<Pattern> result { Pattern() };
        for (const Range& operand : operands) {
            QList<Pattern> parts = operandValue(source, operand, context);
            // A literal in the sum keeps its text even without Cyrillic, so punctuation such as "
            // (" stays fixed. Results of names and calls go through ownTexts(): u"Нет "_s + path
            // gives "Нет …" when path holds no text of the program's own.
            if (t[operand.first].kind != Token::String && t[operand.first].kind != Token::Char)
                parts = ownTexts(parts);
            result = followedBy(result, parts);
        }
        return result;
    }

    // Gives the texts of one operand of a sum. The first token settles literals and braced lists;
    // otherwise the end of the operand decides, since in a.b().c it is the last step that makes
    // the value.
    QList<Pattern> operandValue(int source, Range range, const Context& context)
    {
        const QList<Token>& t = m_sources[source].tokens;
        auto [begin, end] = range;
        // Unary operators and casts that keep the text.
        while (begin < end && (t[begin].text == u"*" || t[begin].text == u"&"))
            ++begin;
        if (begin >= end)
            return { variablePart() };
        const Token& first = t[begin];
        if (first.kind == Token::String)
            return substituted(source, begin, end, context);
        if (first.kind == Token::Char)
            return { fixedText(first.text) };
        if (first.text == u"{") {
            // A braced list: whichever of its elements is the text.
            const int close = matching(t, begin);
            // The list is not matched with a type here, so each element counts as a possible text.
            QList<Pattern> any;
            for (const Range& element : split(t, begin + 1, close, u","_s))
                any += evaluate(source, element, context);
            return capped(any);
        }
        // The chain's last step decides: drop what keeps the text as it is.
        static const QStringList keeping { u"arg"_s, u"trimmed"_s, u"simplified"_s, u"toString"_s, u"value_or"_s };
        // An exclusive end that moves left as the steps are peeled off. For x.trimmed().arg(y) it
        // goes to the dot before arg, then to the dot before trimmed, and x remains. Placeholders
        // whose values are dropped this way stay variable parts.
        int last = end;
        for (;;) {
            if (last - 1 > begin && t[last - 1].text == u")") {
                const int open = openingOf(t, last - 1, begin);
                if (open - 2 >= begin && t[open - 1].kind == Token::Identifier && keeping.contains(t[open - 1].text)
                    && (t[open - 2].text == u"." || t[open - 2].text == u"->")) {
                    last = open - 2;
                    continue;
                }
            }
            break;
        }
        // name(args) at the end: a call.
        if (t[last - 1].text == u")") {
            const int open = openingOf(t, last - 1, begin);
            if (open > begin && t[open - 1].kind == Token::Identifier) {
                static const QStringList wrappers { u"QStringLiteral"_s, u"QString"_s, u"fromUtf8"_s, u"move"_s,
                    u"QLatin1String"_s, u"tr"_s, u"fromLatin1"_s };
                const QString name = t[open - 1].text;
                // These give back the text of their first argument, so that argument is evaluated
                // in place of the call. Without arguments there is no text to follow.
                if (wrappers.contains(name)) {
                    const QList<Range> args = arguments(t, open);
                    return args.isEmpty() ? QList<Pattern> { variablePart() } : evaluate(source, args.first(), context);
                }
                // Names the call by its source and the position of its "(", so two calls on the
                // same line are kept apart. The prefix separates it from the keys for fields,
                // callers and variables, which share m_active and m_memo.
                const QString site = u"call:"_s + QString::number(source) + u':' + QString::number(open);
                // receiver.method(...): a member function of the receiver's class
                // (of some class of the program's own where its type is not told);
                // one of Qt's (error().text()) is a variable part.
                if (open - 2 >= begin && (t[open - 2].text == u"." || t[open - 2].text == u"->")) {
                    // Stays empty unless the receiver is a plain name whose declared type contains
                    // a known class. memberCall() then accepts that method from whichever class
                    // has it.
                    QString receiverClass;
                    if (open - 3 >= begin && t[open - 3].kind == Token::Identifier && context.function) {
                        for (const QString& word : typeOf(*context.function, t[open - 3].text)) {
                            if (isClass(word))
                                receiverClass = word;
                        }
                    }
                    return memberCall(name, receiverClass, arguments(t, open), context, site);
                }
                return call(name, arguments(t, open), context, site);
            }
            // (expression) or a cast
            return evaluate(source, { open + 1, last - 1 }, context);
        }
        if (t[last - 1].kind == Token::Identifier) {
            const QString name = t[last - 1].text;
            // A name alone may be a parameter or a local variable. Behind a dot or an arrow it
            // belongs to another object, so it is looked up as a field.
            const bool member = last - 2 >= begin && (t[last - 2].text == u"." || t[last - 2].text == u"->");
            if (!member && last - 1 == begin)
                return variable(name, context);
            // receiver.field: the fields of the receiver's struct, where its type is known.
            QString holder;
            if (member && last - 3 >= begin && t[last - 3].kind == Token::Identifier && context.function)
                holder = holderOf(typeOf(*context.function, t[last - 3].text), name);
            return field(name, context.depth, holder);
        }
        // A number, an index in brackets and the like: no text that could be followed.
        return { variablePart() };
    }

    // A literal and its .arg(...): each %n (in the order Qt fills them) is
    // the text of its argument, or a variable part where that is no text of
    // the program's own.
    QList<Pattern> substituted(int source, int begin, int end, const Context& context)
    {
        const QList<Token>& t = m_sources[source].tokens;
        static const QRegularExpression placeholder(u"%([1-9])"_s);
        const QString text = t[begin].text;
        QList<Range> values;
        // Gathers the values of consecutive arg() calls, so that .arg(a).arg(b) gives the same
        // list as .arg(a, b). Another method ends the search.
        for (int i = begin + 1; i + 2 < end && (t[i].text == u"." || t[i].text == u"->");) {
            if (t[i + 1].text != u"arg" || t[i + 2].text != u"(")
                break;
            values += arguments(t, i + 2);
            i = matching(t, i + 2) + 1;
        }
        QList<int> numbers;
        for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
            if (!numbers.contains(match.captured(1).toInt()))
                numbers.append(match.captured(1).toInt());
        }
        // Qt fills the lowest placeholder number first. For "%3 из %1" the sorted numbers are 1
        // and 3, so the first value goes to %1 and the second to %3, though %3 stands first in the
        // text. A number used twice has one slot.
        std::sort(numbers.begin(), numbers.end());
        QList<Pattern> result { Pattern() };
        qsizetype at = 0;
        for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
            const QString piece = text.mid(at, match.capturedStart() - at);
            at = match.capturedEnd();
            const int slot = int(numbers.indexOf(match.captured(1).toInt()));
            QList<Pattern> value { variablePart() };
            // A placeholder without a value remains a variable part, and at the depth limit the
            // value is no longer looked into.
            if (slot < values.size() && context.depth < deepest) {
                // Goes one deeper, so that arg() values nested within each other count toward the
                // limit as calls do.
                Context inner = context;
                ++inner.depth;
                value = ownTexts(evaluate(source, values[slot], inner));
            }
            result = followedBy(followedBy(result, { fixedText(piece) }), value);
        }
        // The text behind the last placeholder, or the whole literal when it has none. It is the
        // same for each alternative, so it adds no combinations.
        for (Pattern& pattern : result)
            pattern.append(MessagePattern::Part { false, text.mid(at) });
        return result;
    }

    // A call: what its definitions return, their parameters bound to the
    // call's arguments; one answer for each call site (`site`).
    // The definitions that a call with so many arguments can be of.
    QList<int> callable(const QString& name, int arguments) const
    {
        QList<int> definitions;
        for (int index : m_byName.value(name)) {
            const Function& function = m_functions[index];
            const bool empty
                = function.params.size() == 1 && function.params.first().isEmpty() && function.required == 0;
            const int most = empty ? 0 : int(function.params.size());
            // A function f(a, b = 0) has required 1 and two parameters, so it fits calls with one
            // or two arguments.
            if (function.required <= arguments && arguments <= most)
                definitions.append(index);
        }
        return definitions;
    }

    // Used for calls without a receiver. Functions are taken by name and argument count, whatever
    // their owner, since a member function may call another one of its class this way.
    QList<Pattern> call(const QString& name, const QList<Range>& args, const Context& context, const QString& site)
    {
        const QList<int> definitions = callable(name, int(args.size()));
        return callOnce(definitions, args, context, site);
    }

    bool isClass(const QString& name) const
    {
        for (const Struct& s : m_structs) {
            if (s.name == name)
                return true;
        }
        return false;
    }

    QList<Pattern> memberCall(const QString& name, const QString& receiverClass, const QList<Range>& args,
        const Context& context, const QString& site)
    {
        QList<int> definitions;
        for (int index : callable(name, int(args.size()))) {
            const QString& owner = m_functions[index].owner;
            // Leaves out free functions, whose owner is no class. With a known receiver class its
            // own definitions remain; without one, those of all classes in the index.
            if (isClass(owner) && (receiverClass.isEmpty() || owner == receiverClass))
                definitions.append(index);
        }
        return callOnce(definitions, args, context, site);
    }

    // The texts a call site gives, worked out once; a site met again while it
    // is being worked out (recursion) gives any text.
    QList<Pattern> callOnce(
        const QList<int>& definitions, const QList<Range>& args, const Context& context, const QString& site)
    {
        // No definition in the index, as for a library function, so the result may be any text.
        if (definitions.isEmpty())
            return { variablePart() };
        // The key is the call site alone, so the first answer also serves later visits that arrive
        // through other callers.
        if (const auto known = m_memo.constFind(site); known != m_memo.cend())
            return *known;
        if (m_active.contains(site))
            return { variablePart() };
        // Marks the site for the time of the evaluation. It has to be removed again afterwards, or
        // the site would look recursive wherever it is met before its answer is stored.
        m_active.insert(site);
        QList<Pattern> any = callDefinitions(definitions, args, context);
        m_active.remove(site);
        m_memo.insert(site, any);
        return any;
    }

    QList<Pattern> callDefinitions(const QList<int>& definitions, const QList<Range>& args, const Context& context)
    {
        QList<Pattern> any;
        for (int index : definitions) {
            const Function& function = m_functions[index];
            Context inner { &function, {}, context.depth + 1 };
            // Binds a parameter to the tokens of its argument and to the context they must be read
            // in; nothing is evaluated until the parameter is used. A parameter left to its
            // default gets no binding, and variableValue() then looks at its callers.
            for (int p = 0; p < function.params.size() && p < args.size(); ++p) {
                if (!function.params[p].isEmpty())
                    inner.bindings.insert(function.params[p], { args[p], &context });
            }
            any += returns(function, inner);
        }
        return capped(any);
    }

    // The texts of the return statements in the body are alternatives, with no regard to the
    // conditions around them. A function without a returned value gives an empty list.
    QList<Pattern> returns(const Function& function, const Context& context)
    {
        const QList<Token>& t = tokens(function);
        QList<Pattern> any;
        for (int i = function.bodyBegin; i < function.bodyEnd; ++i) {
            if (t[i].text != u"return")
                continue;
            const int k = statementEnd(t, i + 1, function.bodyEnd);
            // A bare "return;" has its semicolon at i + 1 and adds nothing.
            if (k > i + 1)
                any += evaluate(function.source, { i + 1, k }, context);
            i = k;
        }
        return capped(any);
    }

    QList<Pattern> variable(const QString& name, const Context& context)
    {
        if (!context.function)
            return field(name, context.depth);
        // A variable made from itself (text += ...) is followed once.
        const QString key = u"variable:"_s + QString::number(quintptr(&context)) + u':' + name;
        if (m_active.contains(key))
            return { variablePart() };
        m_active.insert(key);
        QList<Pattern> value = variableValue(name, context);
        m_active.remove(key);
        return value;
    }

    // Looks in a fixed order: the argument bound at the call being followed, then the arguments of
    // all known calls, then assignments in the body, and at last a field of that name. The nearer
    // source is the more exact one.
    QList<Pattern> variableValue(const QString& name, const Context& context)
    {
        const Function& function = *context.function;
        if (function.params.contains(name)) {
            if (const auto bound = context.bindings.constFind(name); bound != context.bindings.cend()) {
                // The argument is the caller's, in its own source.
                const Context* caller = bound->second;
                // The range counts tokens of the caller's source, so it must be evaluated with
                // that source and that context, not with the current ones.
                return evaluate(caller->function->source, bound->first, *caller);
            }
            return callers(function, int(function.params.indexOf(name)), context.depth);
        }
        const QList<Token>& t = tokens(function);
        // Gathers the values given to the name anywhere in the body. Order and conditions are not
        // followed, so each assignment adds its own alternatives.
        QList<Pattern> any;
        bool local = false;
        for (int i = function.bodyBegin; i < function.bodyEnd; ++i) {
            if (t[i].kind != Token::Identifier || t[i].text != name)
                continue;
            const QString before = i > 0 ? t[i - 1].text : QString();
            const QString after = i + 1 < t.size() ? t[i + 1].text : QString();
            // Behind a dot, an arrow or "::" the same name means something that belongs to another
            // object or scope.
            if (before == u"." || before == u"->" || before == u"::")
                continue;
            // auto [a, name] = ...: unknown here.
            if (before == u"[" || before == u",") {
                // Goes back to the "[" of the list the name stands in. If auto or & is in front of
                // it, this is a structured binding and the value can't be told.
                int k = i;
                while (k > function.bodyBegin && t[k].text != u"[" && t[k].text != u";" && t[k].text != u"{")
                    --k;
                if (t[k].text == u"[" && k > 0 && (t[k - 1].text == u"auto" || t[k - 1].text == u"&"))
                    return { variablePart() };
            }
            static const QStringList keywords { u"return"_s, u"else"_s, u"case"_s, u"throw"_s, u"new"_s, u"delete"_s,
                u"co_return"_s, u"sizeof"_s };
            // A type before the name makes it a declaration: a word that is no keyword, or the
            // ">", "&" or "*" a type may end with. Without the list of keywords "return name"
            // would read as one.
            const bool declared = (t[i - 1].kind == Token::Identifier && !keywords.contains(before)) || before == u">"
                || before == u"&" || before == u"*";
            // The address given as a whole argument, as in read(path, &error). "a & b" is not
            // meant, so the token before the "&" must be a parenthesis or a comma.
            if (before == u"&" && i > 1 && (t[i - 2].text == u"(" || t[i - 2].text == u",")
                && (after == u")" || after == u",")) {
                // Given to a call to fill in (`*param = ...` there).
                any += filledBy(t, i - 1, context.depth);
            } else if (after == u"=" || after == u"+=") {
                // Evaluates from behind the operator to the end of the statement, for "=" and "+="
                // alike.
                const int k = statementEnd(t, i + 2, function.bodyEnd);
                any += evaluate(function.source, { i + 2, k }, context);
                if (declared)
                    local = true;
            } else if (declared && (after == u"(" || after == u"{")) {
                local = true;
                // Covers "QString text(x)" and "QString text { x }": what stands between the
                // brackets is the initial value.
                any += evaluate(function.source, { i + 2, matching(t, i + 1) }, context);
            } else if (declared && (after == u";" || after == u",")) {
                local = true;
            }
        }
        // A variable declared here without a value that can be followed is unknown. It must not
        // fall through to field(), which would give it the texts of an unrelated field with the
        // same name.
        if (local || !any.isEmpty())
            return any.isEmpty() ? QList<Pattern> { variablePart() } : capped(any);
        return field(name, context.depth);
    }

    // What the callee of the call around `at` (an argument's first token)
    // writes through that argument.
    QList<Pattern> filledBy(const QList<Token>& t, int at, int depth)
    {
        // Walks back from the argument to the "(" of its call. Commas at the same level count the
        // arguments before it: for read(path, &error) one comma is passed, so index is 1. The
        // commas of nested calls are hidden by nesting.
        int open = at;
        int nesting = 0;
        int index = 0;
        for (; open > 0; --open) {
            const QString& x = t[open - 1].text;
            if (x == u")" || x == u"}" || x == u"]")
                ++nesting;
            else if ((x == u"(" || x == u"{" || x == u"[") && nesting-- == 0)
                break;
            else if (x == u"," && nesting == 0)
                ++index;
        }
        // The loop looks at the token before open, so one more step back puts open on the bracket
        // itself.
        --open;
        // A brace or a parenthesis without a name in front of it is no call, so there is no callee
        // to look into.
        if (open <= 0 || t[open].text != u"(" || t[open - 1].kind != Token::Identifier)
            return {};
        QList<Pattern> any;
        for (int d : m_byName.value(t[open - 1].text)) {
            const Function& callee = m_functions[d];
            if (index >= callee.params.size())
                continue;
            const QString param = callee.params[index];
            const QList<Token>& c = tokens(callee);
            // Has no bindings: parameters of the callee used in the assigned text are followed
            // through all of its known callers.
            Context inner { &callee, {}, depth + 1 };
            for (int i = callee.bodyBegin; i + 2 < callee.bodyEnd; ++i) {
                // Recognizes "*param = ..." and takes the text up to the semicolon as one that the
                // callee may write there.
                if (c[i].text == u"*" && c[i + 1].text == param && c[i + 2].text == u"=") {
                    int k = i + 3;
                    while (k < callee.bodyEnd && c[k].text != u";")
                        ++k;
                    any += evaluate(callee.source, { i + 3, k }, inner);
                }
            }
        }
        return any;
    }

    // A parameter without the call at hand: the arguments of every call, and
    // of every emission of a signal connected to the function.
    QList<Pattern> callers(const Function& function, int index, int depth)
    {
        return callersOf(function.name, index, depth);
    }

    // Goes by name and argument position, so functions that share a name also share their callers.
    QList<Pattern> callersOf(const QString& name, int index, int depth)
    {
        const QString key = u"callers:"_s + name + u':' + QString::number(index);
        // Reached again while it is still being worked out, for example when a function passes its
        // own parameter on to itself.
        if (m_active.contains(key))
            return { variablePart() };
        if (const auto known = m_memo.constFind(key); known != m_memo.cend())
            return *known;
        m_active.insert(key);
        QList<Pattern> any;
        for (const Function& caller : m_functions) {
            const QList<Token>& t = tokens(caller);
            for (int i = caller.bodyBegin; i + 1 < caller.bodyEnd; ++i) {
                if (t[i].text == u"connect" && t[i + 1].text == u"(") {
                    // connect(sender, &S::signal, receiver, &R::name)
                    const QList<Range> args = arguments(t, i + 1);
                    // When the fourth argument of connect() names the function, the second one
                    // names the signal. An emission looks like a call of the signal, so its
                    // callers are searched in the same way, and the argument at index there is the
                    // one the function receives.
                    if (args.size() >= 4 && t[args[3].second - 1].text == name && args[1].second > args[1].first)
                        any += callersOf(t[args[1].second - 1].text, index, depth + 1);
                    continue;
                }
                if (t[i].text != name || t[i + 1].text != u"(")
                    continue;
                const QList<Range> args = arguments(t, i + 1);
                // A call that leaves the argument to its default adds nothing.
                if (index < args.size()) {
                    Context context { &caller, {}, depth + 1 };
                    any += evaluate(caller.source, args[index], context);
                }
            }
        }
        m_active.remove(key);
        // With no caller found, the parameter may hold any text.
        if (any.isEmpty())
            any = { variablePart() };
        any = capped(any);
        m_memo.insert(key, any);
        return any;
    }

    // Where braces make an S: S { ... } or S( ... ), return { ... } in a
    // function that returns S, f({ ... }) where f takes an S there, and the
    // braces of an S's field within the braces that make its owner.
    QList<std::pair<const Function*, int>> aggregates(const QString& holder, int depth) const
    {
        // Each result is a function and the position of the opening bracket in its tokens; the
        // caller splits the elements from there.
        QList<std::pair<const Function*, int>> sites;
        // Stops the search through owners of owners at the fourth level, which also ends it for
        // structs that contain each other.
        if (depth > 3)
            return sites;
        for (const Function& function : m_functions) {
            const QList<Token>& t = tokens(function);
            for (int i = function.bodyBegin; i + 1 < function.bodyEnd; ++i) {
                const Token& token = t[i];
                if (token.text == holder && (t[i + 1].text == u"{" || t[i + 1].text == u"("))
                    sites.append({ &function, i + 1 });
                else if (token.text == u"return" && t[i + 1].text == u"{"
                    && function.returnType.split(u' ', Qt::SkipEmptyParts).contains(holder))
                    sites.append({ &function, i + 1 });
                else if (token.kind == Token::Identifier && t[i + 1].text == u"(") {
                    // For f({ ... }) the callee's parameter types tell what the braces make. The
                    // definitions of that name are tried one after another.
                    for (int d : m_byName.value(token.text)) {
                        const Function& callee = m_functions[d];
                        const QList<Range> args = arguments(t, i + 1);
                        for (int k = 0; k < args.size() && k < callee.paramTypes.size(); ++k) {
                            if (callee.paramTypes[k].split(u' ', Qt::SkipEmptyParts).contains(holder)
                                && args[k].first < args[k].second && t[args[k].first].text == u"{")
                                sites.append({ &function, args[k].first });
                        }
                    }
                }
            }
        }
        // Braces inside the owner's braces name no type of their own. With a field of type holder
        // in place k of the owner, element k of the owner's list is such a site if it starts with
        // a brace: in Owner { { x } } that is the inner one for k = 0.
        for (const Struct& owner : m_structs) {
            for (int k = 0; k < owner.types.size(); ++k) {
                if (owner.name.isEmpty() || owner.name == holder || !owner.types[k].contains(holder))
                    continue;
                for (const auto& [function, open] : aggregates(owner.name, depth + 1)) {
                    const QList<Token>& t = tokens(*function);
                    const QList<Range> elements = split(t, open + 1, matching(t, open), u","_s);
                    if (k < elements.size() && elements[k].first < elements[k].second
                        && t[elements[k].first].text == u"{")
                        sites.append({ function, elements[k].first });
                }
            }
        }
        return sites;
    }

    // The declared type of a parameter or local variable, as its tokens;
    // empty when the function does not tell (auto, a member).
    QStringList typeOf(const Function& function, const QString& name) const
    {
        // A parameter is tried first, since its type was already recorded by index().
        if (const int at = int(function.params.indexOf(name)); at >= 0)
            return function.paramTypes[at].split(u' ', Qt::SkipEmptyParts);
        const QList<Token>& t = tokens(function);
        for (int i = function.bodyBegin + 1; i + 1 < function.bodyEnd; ++i) {
            if (t[i].text != name || t[i].kind != Token::Identifier)
                continue;
            const QString before = t[i - 1].text;
            const QString after = t[i + 1].text;
            // The token before the name must be able to end a type, and the one behind it must be
            // able to follow a declared name. "return name;" fits both, so return is ruled out by
            // name.
            const bool typed = t[i - 1].kind == Token::Identifier || before == u">" || before == u"&" || before == u"*";
            if (!typed || before == u"return" || !(after == u"=" || after == u"(" || after == u"{" || after == u";"))
                continue;
            QStringList type;
            // Collects the type backwards to the start of the statement or to a bracket or comma,
            // so "const Form form;" gives const and Form. A type with auto in it says nothing
            // about the class and counts as unknown.
            for (int k = i - 1; k >= function.bodyBegin; --k) {
                const QString& x = t[k].text;
                if (x == u";" || x == u"{" || x == u"}" || x == u"(" || x == u")" || x == u",")
                    break;
                type.prepend(x);
            }
            return type.contains(u"auto"_s) ? QStringList() : type;
        }
        return {};
    }

    // The struct of that type that has the field; empty when none is known.
    QString holderOf(const QStringList& type, const QString& fieldName) const
    {
        // The type's tokens may hold qualifiers and template names as well, so a struct qualifies
        // when its name is among them and it has the field. The first such struct in the index is
        // taken.
        for (const Struct& s : m_structs) {
            if (!s.name.isEmpty() && type.contains(s.name) && s.fields.contains(fieldName))
                return s.name;
        }
        return {};
    }

    // A field: whatever any function puts into a field of that name, by
    // assignment or as the element of an aggregate's braces; of the one
    // struct `only` where the receiver's type is known.
    QList<Pattern> field(const QString& name, int depth, const QString& only = {})
    {
        // The restriction is part of the key: the answer for one struct and the answer for the
        // name in all structs differ and must not replace each other.
        const QString key = u"field:"_s + only + u':' + name;
        if (m_active.contains(key))
            return { variablePart() };
        if (const auto known = m_memo.constFind(key); known != m_memo.cend())
            return *known;
        m_active.insert(key);
        QList<Pattern> any;
        QList<std::pair<QString, int>> holders; // struct, field index
        // Remembers in which place each struct has the field, since in a braced list the value is
        // known by its place alone.
        for (const Struct& s : m_structs) {
            if (const int at = int(s.fields.indexOf(name));
                at >= 0 && !s.name.isEmpty() && (only.isEmpty() || s.name == only))
                holders.append({ s.name, at });
        }
        for (const Function& function : m_functions) {
            const QList<Token>& t = tokens(function);
            Context context { &function, {}, depth + 1 };
            for (int i = function.bodyBegin; i + 1 < function.bodyEnd; ++i) {
                const Token& token = t[i];
                const bool member = i > 1 && (t[i - 1].text == u"." || t[i - 1].text == u"->");
                // An assignment counts behind a dot or an arrow, or for a name that starts with
                // m_. A bare name without that prefix is more likely a local variable.
                bool assigned = token.text == name && t[i + 1].text == u"=" && (member || name.startsWith(u"m_"));
                // The receiver's type can be checked only when it is a plain name. Then the
                // assignment counts if that name is declared with the wanted struct; otherwise it
                // is accepted as it is.
                if (assigned && member && !only.isEmpty() && t[i - 2].kind == Token::Identifier) {
                    // receiver.name = ...: of a receiver declared as that struct.
                    assigned = typeOf(function, t[i - 2].text).contains(only);
                }
                if (assigned) {
                    const int k = statementEnd(t, i + 2, function.bodyEnd);
                    any += evaluate(function.source, { i + 2, k }, context);
                    continue;
                }
            }
        }
        for (const auto& [holder, at] : holders) {
            for (const auto& [function, open] : aggregates(holder, 0)) {
                const QList<Token>& t = tokens(*function);
                Context context { function, {}, depth + 1 };
                const QList<Range> elements = split(t, open + 1, matching(t, open), u","_s);
                // A shorter list leaves the field to its default and adds nothing.
                if (at < elements.size())
                    any += evaluate(function->source, elements[at], context);
            }
        }
        // The key is released before the answer is stored. An answer that met the same field again
        // on its way contains a variable part for that inner visit.
        m_active.remove(key);
        if (any.isEmpty())
            any = { variablePart() };
        any = capped(any);
        m_memo.insert(key, any);
        return any;
    }

    // Filled by the constructor and not changed afterwards; references to the token lists are held
    // throughout an evaluation.
    QList<Source> m_sources;
    QList<Function> m_functions;
    QList<Struct> m_structs;
    // Function name to indexes in m_functions, in the order of indexing.
    QHash<QString, QList<int>> m_byName;
    // Keys of the call sites, variables, fields and callers being worked out just now. A key found
    // here again means a cycle, which is answered with a variable part.
    QSet<QString> m_active;
    int m_truncated = 0;
    // Finished answers for call sites, fields and callers. They stay valid for the lifetime of the
    // object because the index no longer changes.
    QHash<QString, QList<Pattern>> m_memo;
};

} // namespace

QString MessagePattern::text() const
{
    return textOf(parts);
}

// A variable part must match at least one character. The expression is not anchored: mentions()
// searches with it inside a longer text, and whoever needs a whole match anchors it.
QRegularExpression MessagePattern::regex() const
{
    QString expression;
    for (const Part& part : parts)
        expression += part.variable ? u".+?"_s : QRegularExpression::escape(part.text);
    return QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
}

QString normalized(const QString& text)
{
    return text.simplified();
}

QList<MessagePattern> programMessages(const QString& folder)
{
    return Collector(folder).messages();
}

// Reads the .sql files directly in the folder, in the order of their names. Strings are taken from
// the scripts by their form, wherever they stand, and the test for a refusal below separates
// messages from other texts.
QList<MessagePattern> databaseMessages(const QString& folder)
{
    QList<MessagePattern> found;
    // Shared by all files, so a message repeated in a later script keeps the first one as its
    // origin.
    QSet<QString> seen;
    QDir dir(folder);
    // The placeholders of PostgreSQL's format(): text, identifier and literal.
    static const QRegularExpression formatPlaceholder(u"%[sIL]"_s);
    for (const QString& name : dir.entryList({ u"*.sql"_s }, QDir::Files, QDir::Name)) {
        const QString sql = readText(dir.filePath(name));
        // Tokens: literals ('' within), identifiers, "||", parentheses, others.
        struct SqlToken
        {
            // Literal, Word and Other carry a text; for the remaining kinds the kind says it all.
            enum Kind { Literal, Word, Concat, Open, Close, Comma, Other } kind;
            QString text;
            int line;
        };
        QList<SqlToken> t;
        int line = 1;
        // Where the last literal ended: two literals with only blanks and a
        // line break between them are one, as PostgreSQL reads them.
        qsizetype literalEnd = -1;
        for (qsizetype i = 0; i < sql.size();) {
            const QChar c = sql.at(i);
            // Counts the line and then falls through to the step at the end of the loop, which
            // moves past the line break.
            if (c == u'\n')
                ++line;
            if (sql.mid(i, 2) == u"--") {
                while (i < sql.size() && sql.at(i) != u'\n')
                    ++i;
                continue;
            }
            if (c == u'\'') {
                QString value;
                qsizetype k = i + 1;
                for (;;) {
                    if (k >= sql.size())
                        break;
                    if (sql.at(k) == u'\'') {
                        // A doubled quote inside a literal is one quote of its text, so 'a''b' has
                        // the value a'b. A single one ends the literal.
                        if (k + 1 < sql.size() && sql.at(k + 1) == u'\'') {
                            value += u'\'';
                            k += 2;
                            continue;
                        }
                        break;
                    }
                    if (sql.at(k) == u'\n')
                        ++line;
                    value += sql.at(k++);
                }
                // The rule needs a line break between the two literals, with nothing but blanks
                // around it. A comment there keeps them apart here, since it is not blank.
                const QStringView between = QStringView(sql).mid(literalEnd, i - literalEnd);
                if (!t.isEmpty() && t.last().kind == SqlToken::Literal && literalEnd >= 0 && between.trimmed().isEmpty()
                    && between.contains(u'\n'))
                    t.last().text += value;
                else
                    t.append({ SqlToken::Literal, value, line });
                i = k + 1;
                literalEnd = i;
                continue;
            }
            if (sql.mid(i, 2) == u"||") {
                t.append({ SqlToken::Concat, {}, line });
                i += 2;
                continue;
            }
            if (isIdentStart(c)) {
                qsizetype k = i;
                // A name with its schema stays one word, such as dbo.USERS.
                while (k < sql.size() && (isIdentChar(sql.at(k)) || sql.at(k) == u'.'))
                    ++k;
                t.append({ SqlToken::Word, sql.mid(i, k - i), line });
                i = k;
                continue;
            }
            if (c == u'(' || c == u')' || c == u',') {
                t.append({ c == u'(' ? SqlToken::Open : c == u')' ? SqlToken::Close : SqlToken::Comma, {}, line });
                ++i;
                continue;
            }
            // Other characters become tokens one at a time, so a cast :: arrives as two colons.
            if (!c.isSpace())
                t.append({ SqlToken::Other, QString(c), line });
            ++i;
        }
        // One operand: a literal, format('...', ...), or anything else
        // (variable); `i` is left after it.
        std::function<Pattern(int&)> operand = [&](int& i) -> Pattern {
            if (t[i].kind == SqlToken::Literal) {
                const Pattern value = fixedText(t[i].text);
                ++i;
                // '...'::varchar
                while (i < t.size() && t[i].kind == SqlToken::Other && t[i].text == u":")
                    i += 2;
                return value;
            }
            // Recognized only with a literal as its first argument, since the text has to be there
            // to be read.
            const bool format = t[i].kind == SqlToken::Word && t[i].text.compare(u"format"_s, Qt::CaseInsensitive) == 0
                && i + 2 < t.size() && t[i + 1].kind == SqlToken::Open && t[i + 2].kind == SqlToken::Literal;
            int depth = 0;
            const int start = i;
            // Steps over one operand. For f(x) || 'b' it passes f, goes to depth 1 and back, and
            // stops behind the ")". For v || 'b' it passes v and stops at the ||. Commas and ||
            // inside parentheses belong to the operand.
            for (; i < t.size(); ++i) {
                if (t[i].kind == SqlToken::Open)
                    ++depth;
                else if (t[i].kind == SqlToken::Close) {
                    // This parenthesis closes something that was opened before the operand, so it
                    // is left for the caller.
                    if (depth == 0)
                        break;
                    if (--depth == 0 && i > start) {
                        ++i;
                        break;
                    }
                } else if (depth == 0 && (t[i].kind == SqlToken::Comma || t[i].kind == SqlToken::Concat))
                    break;
                else if (depth == 0 && i > start && t[i].kind != SqlToken::Open)
                    break;
            }
            // The values given to format() are not followed; each placeholder becomes a variable
            // part.
            if (format)
                return withPlaceholders(t[start + 2].text, formatPlaceholder);
            return variablePart();
        };
        for (int i = 0; i < t.size();) {
            const bool starts = t[i].kind == SqlToken::Literal
                || (t[i].kind == SqlToken::Word && t[i].text.compare(u"format"_s, Qt::CaseInsensitive) == 0);
            // A chain is read from its first literal or format() onwards; other tokens are passed
            // one by one.
            if (!starts) {
                ++i;
                continue;
            }
            const int firstLine = t[i].line;
            const int before = i;
            Pattern pattern = operand(i);
            // Takes in the operands joined by ||. A || at the very end of the script has nothing
            // behind it, hence the test before the next operand is read.
            while (i < t.size() && t[i].kind == SqlToken::Concat) {
                ++i;
                if (i < t.size())
                    pattern = joined(pattern, operand(i));
            }
            if (i == before)
                ++i;
            const Pattern clean = tidy(pattern);
            const QString fixed = fixedOf(clean);
            const QString text = textOf(clean);
            // Tells a message to the user from other Cyrillic strings: it has an exclamation mark,
            // or it ends with a full stop and has at least three blanks. "Нет такой записи в
            // базе." has four and counts; "Пломба." has none and doesn't.
            const bool refusal = text.contains(u'!') || (text.endsWith(u'.') && text.count(u' ') >= 3);
            if (!hasCyrillic(fixed) || !refusal || seen.contains(text))
                continue;
            seen.insert(text);
            found.append({ clean, name + u':' + QString::number(firstLine) });
        }
    }
    return found;
}

// Takes the first cell of each body row of the chapter's tables and turns its Markdown into plain
// text: "*Имя* не найдено" becomes "… не найдено". The line is kept, counted from 1.
QList<ChapterEntry> chapterMessages(const QString& markdownFile)
{
    QList<ChapterEntry> entries;
    const QStringList lines = readText(markdownFile).split(u'\n');
    // A single pair of asterisks, neither doubled nor escaped: italics mark what varies in a
    // message, while bold is mere emphasis.
    static const QRegularExpression italic(u"(?<![*\\\\])\\*(?!\\*)([^*]+?)(?<!\\\\)\\*(?!\\*)"_s);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!line.startsWith(u'|'))
            continue;
        // The header row is the one above the separator; the separator itself.
        if (line.contains(u"---"_s) || (i + 1 < lines.size() && lines.at(i + 1).trimmed().startsWith(u"|-"_s))
            || (i + 1 < lines.size() && lines.at(i + 1).trimmed().startsWith(u"| -"_s)))
            continue;
        QString cell;
        for (qsizetype k = 1; k < line.size(); ++k) {
            // An escaped character is copied together with its backslash. An escaped bar thus
            // doesn't end the cell, and an escaped asterisk is still marked as such when italics
            // are replaced.
            if (line.at(k) == u'\\' && k + 1 < line.size()) {
                cell += line.at(k);
                cell += line.at(++k);
                continue;
            }
            if (line.at(k) == u'|')
                break;
            cell += line.at(k);
        }
        // Must come before the backslashes are removed, since an escaped asterisk would then look
        // like the start of italics.
        cell.replace(italic, ellipsis);
        cell.remove(u"**"_s);
        cell.remove(u'`');
        cell.replace(u"<br>"_s, u" "_s);
        cell.replace(u"<br />"_s, u" "_s);
        cell.replace(QRegularExpression(u"\\\\(.)"_s), u"\\1"_s);
        cell.replace(u"&lt;"_s, u"<"_s);
        cell.replace(u"&gt;"_s, u">"_s);
        cell.replace(u"&quot;"_s, u"\""_s);
        // The last of the entities, so that "&amp;lt;" gives the text "&lt;" and isn't decoded a
        // second time.
        cell.replace(u"&amp;"_s, u"&"_s);
        // Leaves the blanks as tidy() leaves them in a message: single ones, and none at the ends.
        // The replacements above may have added some.
        cell = normalized(cell);
        if (!cell.isEmpty())
            entries.append({ cell, i + 1 });
    }
    return entries;
}

namespace {

// The counterpart of MessagePattern::regex() for a chapter entry. "Нет … в базе" is split into
// "Нет " and " в базе", and the second piece puts .+? in front of itself, so the text between them
// may be anything that isn't empty.
QRegularExpression entryRegex(const QString& entry)
{
    QString expression;
    for (const QString& piece : entry.split(ellipsis)) {
        if (!expression.isEmpty() || entry.startsWith(ellipsis))
            expression += u".+?"_s;
        expression += QRegularExpression::escape(piece);
    }
    return QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
}

// The options have to be passed on separately, since the pattern's text doesn't carry them;
// without them a variable part couldn't span a line break.
bool fullMatch(const QRegularExpression& expression, const QString& text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(expression.pattern()), expression.patternOptions())
        .match(text)
        .hasMatch();
}

} // namespace

// Tried in both directions, because either side may be the more general one. The entry "Нет поля"
// fits the message "Нет …", and the entry "Нет …" fits the message "Нет поля".
bool describes(const ChapterEntry& entry, const MessagePattern& message)
{
    return fullMatch(message.regex(), entry.text) || fullMatch(entryRegex(entry.text), message.text());
}

// Weaker than describes(): the message may also stand somewhere inside a longer entry, such as one
// that quotes several messages in a cell.
bool mentions(const ChapterEntry& entry, const MessagePattern& message)
{
    return describes(entry, message) || message.regex().match(entry.text).hasMatch();
}

} // namespace manual

// Every message the program can show stands in the manual's chapter
// "Сообщения оператору", and the chapter names none the program no longer has.

#include "message_sources.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed at build time; the manual, src and the SQL functions are all looked up below it.
const QString root = QStringLiteral(VEKS_SOURCE_ROOT);

// The chapter: the manual's file whose heading carries the anchor "messages".
QString chapterFile()
{
    const QDir manual(root + u"/doc/manual"_s);
    // Sorted by name, so if two files carried the anchor the first by name would count; a file
    // that cannot be opened is passed over like one without it.
    for (const QString& name : manual.entryList({ u"*.md"_s }, QDir::Files, QDir::Name)) {
        QFile file(manual.filePath(name));
        // The closing brace is left out of the search, so a heading with more attributes after the
        // anchor, such as {#messages .wide}, is found too.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("{#messages"))
            return manual.filePath(name);
    }
    return {};
}

// How the message would stand in the chapter: its variable parts in italics.
QString asRow(const manual::MessagePattern& message)
{
    QString text;
    // For the parts "Код ", variable, " неизвестен." the row reads | Код *…* неизвестен. | что
    // значит | что делать |, with the last two cells left to fill in.
    for (const manual::MessagePattern::Part& part : message.parts)
        text += part.variable ? u"*…*"_s : part.text;
    return u"| "_s + text + u" | что значит | что делать |"_s;
}

// Sorted so that a comparison does not hang on the order in which messages are collected;
// duplicates stay, so a message collected twice still shows as a difference.
QStringList texts(const QList<manual::MessagePattern>& messages)
{
    QStringList all;
    for (const manual::MessagePattern& message : messages)
        all.append(message.text());
    all.sort();
    return all;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Compares both ways: each collected message must have a chapter entry, and each entry a message.
// initTestCase() fills the lists once; the _data functions then make one row per element, carrying
// only its index, and the test functions look the element up again, so the lists must not change
// after that.
class TestManualMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_program = manual::programMessages(root + u"/src"_s);
        m_database = manual::databaseMessages(root + u"/database/postgresql/functions"_s);
        m_chapter = chapterFile();
        QVERIFY2(!m_chapter.isEmpty(), "no chapter of doc/manual has the heading {#messages}");
        m_entries = manual::chapterMessages(m_chapter);
        // With no entries the check from chapter to code would have nothing to test and could not
        // fail.
        QVERIFY(!m_entries.isEmpty());
    }

    // The collector itself, on a small source that makes its messages in
    // each of the ways it follows.
    void collectorFollowsHowMessagesAreMade()
    {
        const QString fixtures = QFINDTESTDATA("fixtures");
        QCOMPARE(texts(manual::programMessages(fixtures + u"/src"_s)),
            sorted({ u"Код … неизвестен."_s, u"Запись занята!"_s, u"Запись не найдена! Искать дальше?"_s,
                u"Нет связи: …"_s, u"Ответ не получен от …."_s, u"Поле «Название» пусто!"_s,
                u"Поле «Код» длиннее … знаков!"_s, u"Сохранено."_s }));
        QCOMPARE(texts(manual::databaseMessages(fixtures + u"/functions"_s)),
            sorted({ u"Запись … занята пользователем …!"_s, u"Код «…» уже есть!"_s,
                u"Код … занят, а запись не сохранена!"_s, u"Не указан код!"_s,
                u"Пломба № … уже стоит на другой операции."_s }));
    }

    void matchingTakesVariablePartsAsAnyText_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("describes");
        QTest::newRow("same text") << u"Не все реквизиты указаны!"_s << u"Не все реквизиты указаны!"_s << true;
        QTest::newRow("another text") << u"Не все реквизиты указаны!"_s << u"Не все поля указаны!"_s << false;
        // An … matches on either side: here it stands in the entry, in the next row in the
        // message.
        QTest::newRow("the entry names the variable part") << u"Поле «…» пусто!"_s << u"Поле «Код» пусто!"_s << true;
        QTest::newRow("the program's variable part") << u"Поле «Код» пусто!"_s << u"Поле «…» пусто!"_s << true;
        // The match covers the whole message, so text left over at the end makes it another one.
        QTest::newRow("a longer text is another") << u"Поле «…» пусто!"_s << u"Поле «Код» пусто! Заполните."_s << false;
    }

    void matchingTakesVariablePartsAsAnyText()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QFETCH(bool, describes);
        manual::MessagePattern pattern;
        for (const QString& piece : message.split(u"…"_s)) {
            // split() gives the fixed pieces, and a variable part goes between each two: "Поле «…»
            // пусто!" becomes "Поле «", variable, "» пусто!". A message without … stays one fixed
            // part.
            if (!pattern.parts.isEmpty())
                pattern.parts.append(manual::MessagePattern::Part { true, {} });
            pattern.parts.append(manual::MessagePattern::Part { false, piece });
        }
        QCOMPARE(manual::describes({ entry, 1 }, pattern), describes);
    }

    void programMessageIsInTheChapter_data() { rows(m_program); }
    void programMessageIsInTheChapter()
    {
        QFETCH(int, index);
        const manual::MessagePattern& message = m_program.at(index);
        // The first matching entry ends the test as passed; QFAIL is reached only after all
        // entries have been tried.
        for (const manual::ChapterEntry& entry : std::as_const(m_entries)) {
            if (manual::describes(entry, message))
                return;
        }
        QFAIL(qPrintable(u"the program shows a message (at src/"_s + message.origin + u") that "_s + m_chapter
            + u" lacks; add it to a table of the chapter:\n"_s + asRow(message)));
    }

    void databaseRefusalIsInTheChapter_data() { rows(m_database); }
    void databaseRefusalIsInTheChapter()
    {
        QFETCH(int, index);
        const manual::MessagePattern& message = m_database.at(index);
        for (const manual::ChapterEntry& entry : std::as_const(m_entries)) {
            // A match by mentions() counts only in this direction:
            // chapterNamesOnlyMessagesThatExist() asks describes() for the database texts as well.
            if (manual::mentions(entry, message))
                return;
        }
        QFAIL(qPrintable(u"the database refuses with a text (database/postgresql/functions/"_s + message.origin
            + u") that "_s + m_chapter + u" lacks; add it to a table of the chapter:\n"_s + asRow(message)));
    }

    void chapterNamesOnlyMessagesThatExist_data()
    {
        QTest::addColumn<int>("index");
        // Two entries with the same first 60 characters get the same row name but stay apart by
        // index.
        for (int i = 0; i < m_entries.size(); ++i)
            QTest::newRow(qPrintable(m_entries.at(i).text.left(60))) << i;
    }
    void chapterNamesOnlyMessagesThatExist()
    {
        QFETCH(int, index);
        const manual::ChapterEntry& entry = m_entries.at(index);
        for (const QList<manual::MessagePattern>* messages : { &m_program, &m_database }) {
            for (const manual::MessagePattern& message : *messages) {
                if (manual::describes(entry, message))
                    return;
            }
        }
        QFAIL(qPrintable(m_chapter + u":"_s + QString::number(entry.line)
            + u" names a message that neither the program nor the database has (any more): "_s + entry.text));
    }

private:
    void rows(const QList<manual::MessagePattern>& messages)
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < messages.size(); ++i)
            QTest::newRow(qPrintable(messages.at(i).text().left(60))) << i;
    }

    QList<manual::MessagePattern> m_program;
    QList<manual::MessagePattern> m_database;
    QString m_chapter;
    QList<manual::ChapterEntry> m_entries;
};

QTEST_GUILESS_MAIN(TestManualMessages)
#include "test_manual_messages.moc"

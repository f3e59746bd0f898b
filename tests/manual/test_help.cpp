// F1 in every window of the program opens the operator's manual at that
// window's section: the tour of the manual's pictures opens each window, and
// at each one F1 must bring the manual there.

#include "demo_data.h"
#include "gui_helpers.h"
#include "test_database.h"
#include "tour.h"
#include "work_folder.h"

#include "app/program_windows.h"
#include "ui/form_help.h"
#include "ui/help.h"

#include <QDirIterator>
#include <QMessageBox>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every window class of the program: the classes named Form_... in src/.
QStringList windowClasses()
{
    static const QRegularExpression declaration(u"\\bclass\\s+(Form_\\w+)\\s*(?:final\\s*)?[:{]"_s);
    QSet<QString> found;
    QDirIterator it(QStringLiteral(VEKS_SOURCE_ROOT) + u"/src"_s, { u"*.h"_s, u"*.cpp"_s }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : declaration.globalMatch(text))
            found.insert(match.captured(1));
    }
    QStringList classes = found.values();
    classes.sort();
    return classes;
}

// The anchors of the manual's document.
QSet<QString> anchorsOf(const QTextDocument* document)
{
    QSet<QString> anchors;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames())
                anchors.insert(name);
        }
    }
    return anchors;
}

// Where the anchor's text starts in the browser's viewport; nothing when the
// document has no such anchor.
std::optional<int> anchorTop(const QTextBrowser* browser, const QString& anchor)
{
    const QTextDocument* document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor)) {
                QTextCursor cursor(const_cast<QTextDocument*>(document));
                cursor.setPosition(it.fragment().position());
                return browser->cursorRect(cursor).top();
            }
        }
    }
    return std::nullopt;
}

// At each window of the tour: F1, and the manual must show its section.
class F1Presser final : public manual::TourGuide
{
public:
    explicit F1Presser(ui::Help& help)
        : m_help(help)
    {
    }

    void visit(QWidget* window, const QString& picture) override
    {
        if (qobject_cast<QMessageBox*>(window))
            return; // a message box answers its question first
        // The window's own class (its type, also without a meta-object of its own).
        const QString expected = ui::windowClass(window);
        if (Form_Help* open = m_help.window())
            open->close();
        QTest::keyClick(window, Qt::Key_F1);
        // Over a dialog that waits for its answer, the manual is a window of that dialog's.
        Form_Help* help = m_help.window();
        for (Form_Help* own : window->findChildren<Form_Help*>(Qt::FindDirectChildrenOnly)) {
            if (own->isVisible())
                help = own;
        }
        if (!help || !help->isVisible()) {
            m_problems.append(expected + u" ("_s + picture + u"): F1 opened no manual"_s);
            return;
        }
        auto* browser = help->findChild<QTextBrowser*>(u"Browser_Manual"_s);
        if (help->section() != expected) {
            m_problems.append(expected + u": F1 opened the section \""_s + help->section() + u'"');
            return;
        }
        // The section's heading at the top of the page, or the page scrolled
        // as far as it goes.
        const bool shown = QTest::qWaitFor(
            [&] {
                const std::optional<int> top = anchorTop(browser, expected);
                const QScrollBar* bar = browser->verticalScrollBar();
                return top && *top >= 0 && (*top < browser->viewport()->height() / 4 || bar->value() == bar->maximum());
            },
            5000);
        if (!shown)
            m_problems.append(expected + u": the manual does not show the section "_s + expected);
        m_visited.insert(expected);
        help->close();
    }

    QSet<QString> visited() const { return m_visited; }
    QStringList problems() const { return m_problems; }

private:
    ui::Help& m_help;
    QSet<QString> m_visited;
    QStringList m_problems;
};

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_index = ui::manualIndex();
        QVERIFY2(!m_index.isEmpty(), "the manual's HTML is not in the build tree (target veks_manual_html)");
        QTextBrowser browser;
        browser.setSource(QUrl::fromLocalFile(m_index));
        m_anchors = anchorsOf(browser.document());
        m_classes = windowClasses();
        QVERIFY(m_classes.size() > 30);
    }

    void everyWindowHasItsSection_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString& window : std::as_const(m_classes))
            QTest::newRow(qPrintable(window)) << window;
    }

    void everyWindowHasItsSection()
    {
        QFETCH(QString, window);
        QVERIFY2(m_anchors.contains(window),
            qPrintable(u"the manual (doc/manual) has no section for the window "_s + window
                + u": give its heading the anchor {#"_s + window + u'}'));
    }

    void everyWindowSectionIsOfAWindow()
    {
        QStringList stale;
        for (const QString& anchor : std::as_const(m_anchors)) {
            if (anchor.startsWith(u"Form_"_s) && !m_classes.contains(anchor))
                stale.append(anchor);
        }
        QVERIFY2(stale.isEmpty(),
            qPrintable(u"the manual has sections of windows the program no longer has: "_s + stale.join(u", "_s)));
    }

    // F1 on a message: the chapter of messages at the message's row.
    void f1OnAMessageFindsItInTheChapter()
    {
        ui::Help help(m_index);
        qApp->installEventFilter(&help);
        QMessageBox box(QMessageBox::Warning, u"Внимание!"_s, u"Цистерна 70079199 заблокирована!"_s, QMessageBox::Ok);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key_F1);
        qApp->removeEventFilter(&help);
        // The box waits for its answer: the manual opens as a window of the box's.
        Form_Help* manual = box.findChild<Form_Help*>();
        QVERIFY(manual && manual->isVisible());
        QCOMPARE(manual->section(), u"messages"_s);
        auto* browser = manual->findChild<QTextBrowser*>(u"Browser_Manual"_s);
        // The row found is the message's own, its number as the chapter names it.
        QCOMPARE(browser->textCursor().selectedText(), u"Цистерна номер заблокирована!"_s);
        QVERIFY(anchorTop(browser, u"messages"_s).has_value());
        manual->close();
    }

    // The tour opens every window as a dispatcher does; F1 in each opens the
    // manual at its section.
    void f1OpensTheWindowsSection()
    {
        TestDatabase db(u"help"_s);
        QVERIFY2(db.isReady(), qPrintable(db.error()));
        const QString demo = loadDemoData(db);
        QVERIFY2(demo.isEmpty(), qPrintable(demo));
        WorkFolder folder;
        // The columns an import asks about are remembered in the user's configuration.
        const QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        TestContext test;
        app::registerProgramWindows(test.context);
        ui::Help help(m_index);
        qApp->installEventFilter(&help);
        F1Presser presser(help);
        const QString stopped = manual::runTour(test.context, presser, u"admin"_s, u"admin-pw"_s);
        qApp->removeEventFilter(&help);
        closeAllWindows();
        QVERIFY2(stopped.isEmpty(), qPrintable(u"the tour stopped: "_s + stopped));
        QVERIFY2(presser.problems().isEmpty(), qPrintable(presser.problems().join(u'\n')));
        QStringList unvisited;
        for (const QString& window : std::as_const(m_classes)) {
            if (!presser.visited().contains(window))
                unvisited.append(window);
        }
        QVERIFY2(unvisited.isEmpty(),
            qPrintable(u"the tour (tools/manual/tour.cpp) opens no "_s + unvisited.join(u", "_s)
                + u": open it there, so that the manual has its picture and F1 is tried in it"_s));
    }

private:
    QString m_index;
    QSet<QString> m_anchors;
    QStringList m_classes;
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"

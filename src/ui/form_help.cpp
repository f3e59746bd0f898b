/*
 * Shows the operator's manual, a local HTML file, in a text browser and searches its text. The
 * browser's source URL is the shared state: showSection puts the section into its fragment,
 * section reads it back, and findFromSection starts from that anchor, so a caller that wants a
 * message looked up within a section shows the section first. Both searches leave their hit as the
 * browser's text cursor, from which findNext goes on.
 */
#include "form_help.h"

#include "ui_form_help.h"

#include "ui/window_registry.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

Form_Help::Form_Help(QString index, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::Form_Help>())
    , m_index(std::move(index))
{
    m_ui->setupUi(this);
    QTextBrowser* browser = m_ui->Browser_Manual;
    browser->setOpenExternalLinks(true);
    connect(m_ui->Comm_Back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(m_ui->Comm_Forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    connect(m_ui->Comm_Contents, &QPushButton::clicked, this, [this] { showSection(u"contents"_s); });
    connect(browser, &QTextBrowser::backwardAvailable, m_ui->Comm_Back, &QPushButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, m_ui->Comm_Forward, &QPushButton::setEnabled);
    connect(m_ui->Txt_Find, &QLineEdit::returnPressed, this, [this] { findNext(); });
    // textEdited fires for the user's typing only, not for setText, so findFromSection clears the
    // label itself.
    connect(m_ui->Txt_Find, &QLineEdit::textEdited, this, [this] { m_ui->Lbl_Found->clear(); });
    connect(m_ui->Comm_FindNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(m_ui->Comm_FindPrevious, &QPushButton::clicked, this, [this] { findNext(true); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_ui->Txt_Find->setFocus();
        m_ui->Txt_Find->selectAll();
    });
    auto* again = new QShortcut(QKeySequence::FindNext, this);
    connect(again, &QShortcut::activated, this, [this] { findNext(); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    if (m_index.isEmpty()) {
        browser->setHtml(u"<p>Руководство оператора не установлено вместе с программой.</p>"_s);
    } else {
        // Relative links and images in the manual resolve against the folder of the index file.
        browser->setSearchPaths({ QUrl::fromLocalFile(m_index).adjusted(QUrl::RemoveFilename).toLocalFile() });
        browser->setSource(QUrl::fromLocalFile(m_index));
    }
    // Beside the windows, which open from the top left, and as tall as the screen lets it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // On an available area of 1920 by 1040 this gives 980 by 936; at 1200 wide, three quarters
        // win and the width is 900.
        const QSize size(qMin(980, available.width() * 3 / 4), available.height() * 9 / 10);
        resize(size);
        move(available.right() - size.width() - 20, available.top() + 20);
    }
}

Form_Help::~Form_Help() = default;

void Form_Help::showSection(const QString& section)
{
    QTextBrowser* browser = m_ui->Browser_Manual;
    // Without a manual the placeholder text stays and the window is still brought to the front.
    if (!m_index.isEmpty()) {
        QUrl url = QUrl::fromLocalFile(m_index);
        if (!section.isEmpty())
            url.setFragment(section);
        // The same URL may have been scrolled away from, so it is only scrolled back to its
        // anchor.
        if (browser->source() == url)
            browser->scrollToAnchor(section);
        else
            browser->setSource(url);
    }
    ui::WindowRegistry::bringToFront(this);
}

QString Form_Help::section() const
{
    return m_ui->Browser_Manual->source().fragment();
}

// Looks for the message as a pattern first, and falls back to a plain search for its opening
// words.
void Form_Help::findFromSection(const QString& text)
{
    // The message with any text where the program fills in a number, a name
    // in quotes or brackets, or a path; the first of its words in the box.
    static const QRegularExpression variable(u"[0-9][0-9.,:-]*|«[^»]*»|\\([^)]*\\)|\"[^\"]*\""_s);
    const QString message = text.simplified();
    QString pattern;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : variable.globalMatch(message)) {
        // Fixed text is escaped and each variable part matches 1 to 60 characters: "Вагон 12
        // занят" finds "Вагон N занят" too, and leaves "Вагон" in the box.
        pattern += QRegularExpression::escape(message.mid(at, match.capturedStart() - at)) + u".{1,60}?"_s;
        at = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(message.mid(at));
    QString words = message;
    if (const QRegularExpressionMatch first = variable.match(message); first.hasMatch() && first.capturedStart() > 0)
        words = message.left(first.capturedStart()).trimmed();
    // At most the first five words; a message that begins with a variable part is taken from its
    // start.
    m_ui->Txt_Find->setText(words.section(u' ', 0, 4));
    // From the section's heading on.
    QTextBrowser* browser = m_ui->Browser_Manual;
    const QString anchor = section();
    QTextCursor from(browser->document());
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // The position test keeps the first fragment that carries the anchor; with no such
            // anchor the search starts at the top of the manual.
            if (it.fragment().charFormat().anchorNames().contains(anchor) && from.position() == 0)
                from.setPosition(it.fragment().position());
        }
    }
    const QTextCursor found = browser->document()->find(QRegularExpression(pattern), from);
    if (found.isNull()) {
        // findNext searches from the browser's cursor, so it has to stand at the section first;
        // findNext also sets the label.
        browser->setTextCursor(from);
        findNext();
        return;
    }
    browser->setTextCursor(found);
    browser->ensureCursorVisible();
    m_ui->Lbl_Found->clear();
}

void Form_Help::findNext(bool backward)
{
    const QString text = m_ui->Txt_Find->text();
    if (text.isEmpty())
        return;
    QTextBrowser* browser = m_ui->Browser_Manual;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = browser->find(text, flags);
    // A search stops at the end of the document, so a miss may only mean that the hit lies on the
    // other side of the cursor.
    if (!found) {
        // Once more from the other end of the manual.
        QTextCursor cursor = browser->textCursor();
        cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        browser->setTextCursor(cursor);
        found = browser->find(text, flags);
    }
    m_ui->Lbl_Found->setText(found ? QString() : u"Не найдено"_s);
}

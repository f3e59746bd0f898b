#include "report_render.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

constexpr double leftMarginMm = 20;
constexpr double otherMarginMm = 10;
constexpr double footerPt = 14; // room for the sheet number under the text

// The filled template as a document that is never laid out, so that
// changing it costs no layout.
void readHtml(QTextDocument& source, const QString& html)
{
    source.setDefaultFont(QFont(u"Times New Roman"_s, 11));
    source.setDocumentMargin(0);
    source.setHtml(html);
}

// Lays the source out on the printer's pages in one pass. A document set as
// a whole (setHtml, a new page size) Qt lays out in steps, each from the
// document's beginning, so a table of many pages was laid out twice. Copied
// (as QTextDocument::clone() copies) into a document already laid out empty
// at the page's size, the content is laid out at once.
void layOut(QTextDocument& document, const QTextDocument& source, QPrinter& printer, const QSizeF& page)
{
    document.documentLayout()->setPaintDevice(&printer);
    document.setDefaultFont(source.defaultFont());
    document.rootFrame()->setFrameFormat(source.rootFrame()->frameFormat());
    document.setPageSize(page);
    QTextCursor(&document).insertFragment(QTextDocumentFragment(&source));
}

constexpr int rowsKept = 2; // the table's rows that keep with its closing lines

// The last table of the document with more rows than are kept and text
// after it: its closing lines (totals, signatures) must not stand alone on a
// page.
QTextTable* tableWithClosingLines(QTextDocument& document)
{
    QTextTable* last = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table && table->rows() - rowsKept > table->format().headerRowCount())
            last = table;
    }
    if (!last)
        return nullptr;
    QTextCursor after(&document);
    after.setPosition(last->lastPosition() + 1);
    after.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    return after.selectedText().trimmed().isEmpty() ? nullptr : last;
}

// Whether the last page holds fewer of the table's rows than are kept with
// its closing lines: the last of the table's rows that would stay where they
// are lies on an earlier page. Read from the document's own layout, which a
// copy laid out anew would take as long again to make.
bool closingLinesTooAlone(const QTextDocument& document, const QTextTable& table)
{
    const int pages = document.pageCount();
    if (pages < 2)
        return false;
    const QTextTableCell staying = table.cellAt(table.rows() - rowsKept, 0);
    const QRectF bounds = document.documentLayout()->blockBoundingRect(staying.lastCursorPosition().block());
    return int(bounds.bottom() / document.pageSize().height()) < pages - 1;
}

// The table's last rows go to a page of their own with its closing lines:
// the table is split in two before them, and the second part, with the
// header rows, begins a page.
void splitBeforeKeptRows(QTextDocument& document, QTextTable* table)
{
    const int headerRows = table->format().headerRowCount();
    const int firstKept = table->rows() - rowsKept;

    QTextCursor whole(&document);
    whole.setPosition(table->firstPosition() - 1);
    whole.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    const QTextDocumentFragment copy(whole);
    QTextCursor after(&document);
    after.setPosition(table->lastPosition() + 1);
    after.insertFragment(copy);

    QTextTable* kept = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (frame->firstPosition() > table->lastPosition())
            kept = qobject_cast<QTextTable*>(frame);
        if (kept)
            break;
    }
    if (!kept)
        return;
    kept->removeRows(headerRows, firstKept - headerRows);
    QTextTableFormat format = kept->format();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    format.setTopMargin(0);
    kept->setFormat(format);
    table->removeRows(firstKept, rowsKept);
}

} // namespace

Document::Document(QString html, bool landscape)
    : m_html(std::move(html))
    , m_landscape(landscape)
{
}

void Document::setUpPage(QPrinter& printer) const
{
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(leftMarginMm, otherMarginMm, otherMarginMm, otherMarginMm), QPageLayout::Millimeter));
    printer.setDocName(title());
    printer.setCreator(u"veks-report"_s);
}

bool Document::print(QPrinter& printer) const
{
    const QRectF body = printer.pageLayout().paintRectPixels(printer.resolution()).toRectF();
    const double footer = footerPt * printer.resolution() / 72.0;
    const QSizeF page(body.width(), body.height() - footer);
    QTextDocument source;
    readHtml(source, m_html);
    auto document = std::make_unique<QTextDocument>();
    layOut(*document, source, printer, page);
    // Where the closing lines after the table would take a page of their own,
    // the table's last rows go to that page with them. The source is split,
    // not the laid out copy, which every change would lay out again.
    if (QTextTable* table = tableWithClosingLines(*document); table && closingLinesTooAlone(*document, *table)) {
        if (QTextTable* inSource = tableWithClosingLines(source)) {
            splitBeforeKeptRows(source, inSource);
            document = std::make_unique<QTextDocument>();
            layOut(*document, source, printer, page);
        }
    }
    const int pages = document->pageCount();

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont footerFont = document->defaultFont();
    footerFont.setPointSizeF(9);
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            printer.newPage();
        painter.save();
        painter.translate(0, -index * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, index * page.height()), page);
        painter.setClipRect(context.clip);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
        if (pages > 1) {
            painter.setFont(footerFont);
            painter.drawText(QRectF(0, page.height(), page.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                u"Лист %1 из %2"_s.arg(index + 1).arg(pages));
        }
    }
    return painter.end();
}

QString Document::title() const
{
    static const QRegularExpression titleTag(u"<title>(.*?)</title>"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QTextDocument plain;
    plain.setHtml(titleTag.match(m_html).captured(1));
    return plain.toPlainText().simplified();
}

bool writePdf(const Document& document, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    document.setUpPage(printer);
    return document.print(printer);
}

void showPreview(const Document& document)
{
    QPrinter printer(QPrinter::HighResolution);
    document.setUpPage(printer);
    QPrintPreviewDialog preview(&printer);
    preview.setWindowTitle(document.title());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&document](QPrinter* target) { document.print(*target); });
    // Large also where no window manager maximises it.
    if (const QScreen* screen = preview.screen())
        preview.resize(screen->availableGeometry().size() * 0.9);
    preview.showMaximized();
    preview.exec();
}

} // namespace report

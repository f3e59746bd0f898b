#include "report_render.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

constexpr double leftMarginMm = 20;
constexpr double otherMarginMm = 10;
constexpr double footerPt = 14; // room for the sheet number under the text

void setUp(QTextDocument& document, const QString& html, QPrinter& printer)
{
    document.documentLayout()->setPaintDevice(&printer);
    document.setDefaultFont(QFont(u"Times New Roman"_s, 11));
    document.setDocumentMargin(0);
    document.setHtml(html);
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
    QTextDocument document;
    setUp(document, m_html, printer);
    const QRectF body = printer.pageLayout().paintRectPixels(printer.resolution()).toRectF();
    const double footer = footerPt * printer.resolution() / 72.0;
    const QSizeF page(body.width(), body.height() - footer);
    document.setPageSize(page);
    const int pages = document.pageCount();

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont footerFont = document.defaultFont();
    footerFont.setPointSizeF(9);
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            printer.newPage();
        painter.save();
        painter.translate(0, -index * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, index * page.height()), page);
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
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

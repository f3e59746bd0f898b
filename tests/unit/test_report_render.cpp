#include "report/report_render.h"
#include "report/report_template.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// How a filled template is laid out on pages: the closing lines of a
// document never stand alone on a page, and what the template sets for the
// whole page (its background, an embedded image, numbered lists) is printed.
class TestReportRender : public QObject
{
    Q_OBJECT
private slots:
    void registrySignaturesKeepWithItsRows();
    void documentWideFormatsArePrinted();
};

namespace {

report::Record registryFields()
{
    using db::CellKind;
    return {
        { u"TYPE_REP"_s, { CellKind::Integer, u"3"_s, false } },
        { u"START_TIME"_s, { CellKind::Text, u"2024-03-05 00:00:00"_s, false } },
        { u"END_TIME"_s, { CellKind::Text, u"2024-03-05 23:59:59"_s, false } },
        { u"RP_TIME"_s, { CellKind::DateTime, u"2024-03-06 08:00:00"_s, false } },
        { u"SHIPPER_NAME"_s, { CellKind::Text, u"Эстакада"_s, false } },
    };
}

// Cars numbered 50000001 onwards.
db::RowStore shipments(int count)
{
    using db::CellKind;
    db::RowStore store({ { u"OP_NOMER"_s, CellKind::Integer }, { u"OP_END_TIME"_s, CellKind::DateTime },
        { u"W_NOMER"_s, CellKind::Text }, { u"WT_CODE"_s, CellKind::Text }, { u"P_NAME"_s, CellKind::Text },
        { u"OD_ORDER_NOMER"_s, CellKind::Integer }, { u"OD_DEST_STATION"_s, CellKind::Text },
        { u"OP_MASSA_NETTO"_s, CellKind::Real }, { u"OP_VOLUM_NETTO"_s, CellKind::Real },
        { u"OP_SEALS"_s, CellKind::Text }, { u"OP_MASSA_MARK"_s, CellKind::Text } });
    for (int row = 1; row <= count; ++row) {
        for (const QByteArray& cell :
            { QByteArray::number(row), QByteArray("2024-03-05 10:00:00"), QByteArray::number(50000000 + row),
                QByteArray("15-1566"), QByteArray("Мазут М-100"), QByteArray("12"), QByteArray("Новороссийск"),
                QByteArray("60000"), QByteArray("63.5"), QByteArray("А123, А124"), QByteArray() })
            store.appendCell(cell);
    }
    return store;
}

// The text of each page of a PDF file.
QStringList pageTexts(const QString& pdf)
{
    QProcess text;
    text.start(u"pdftotext"_s, { pdf, u"-"_s });
    if (!text.waitForFinished(60000))
        return {};
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    pages.removeLast(); // after the last page's form feed
    return pages;
}

} // namespace

void TestReportRender::registrySignaturesKeepWithItsRows()
{
    QFile file(QStringLiteral(VEKS_REPORT_TEMPLATES) + u"/Reestr.fr3"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const report::ParsedTemplate parsed = report::parseTemplate(QString::fromUtf8(file.readAll()));
    QVERIFY2(parsed.parsed, qPrintable(parsed.problem));
    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"registry.pdf"_s);

    // Every length around the first page break, so that one of them brings
    // the signatures, and one the total, to the foot of a page.
    int longestOnePage = 0;
    for (int cars = 15; cars <= 35; ++cars) {
        const report::FilledTemplate filled = report::fillTemplate(*parsed.parsed, registryFields(), shipments(cars));
        QVERIFY2(filled.problem.isEmpty(), qPrintable(filled.problem));
        QVERIFY(report::writePdf(report::Document(filled.html, parsed.parsed->landscape), pdf));
        const QStringList pages = pageTexts(pdf);
        QVERIFY(!pages.isEmpty());
        if (pages.size() == 1)
            longestOnePage = cars;

        const QString& last = pages.last();
        const QByteArray at = "cars: " + QByteArray::number(cars);
        QVERIFY2(last.contains(u"Реестр проверил"_s), at.constData());
        // The last car and the total with them.
        QVERIFY2(last.contains(QString::number(50000000 + cars)), at.constData());
        QVERIFY2(last.contains(u"Итого цистерн"_s), at.constData());
        if (pages.size() > 1)
            QVERIFY2(last.contains(u"№ цистерны"_s), at.constData()); // the table's header on its page too
        for (int car = 1; car <= cars; ++car)
            QVERIFY2(pages.join(u'\f').count(QString::number(50000000 + car)) == 1, at.constData());
    }
    QVERIFY2(longestOnePage > 15 && longestOnePage < 33, "the lengths tried cross a page break");
}

void TestReportRender::documentWideFormatsArePrinted()
{
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(red.save(&buffer, "PNG"));
    const QString html = u"<html><body style=\"background-color: #00ff00;\"><ol><li>первый</li><li>второй</li></ol>"
                         "<p><img src=\"data:image/png;base64,"_s
        + QString::fromLatin1(png.toBase64()) + u"\" width=\"200\" height=\"200\"></p></body></html>"_s;
    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"page.pdf"_s);
    QVERIFY(report::writePdf(report::Document(html, false), pdf));

    const QString text = pageTexts(pdf).join(u'\f');
    QVERIFY2(text.contains(u"2."_s) && text.contains(u"второй"_s), qPrintable(text));
    QProcess raster;
    raster.start(u"pdftoppm"_s, { u"-r"_s, u"20"_s, u"-png"_s, u"-singlefile"_s, pdf, folder.filePath(u"page"_s) });
    QVERIFY(raster.waitForFinished(60000));
    const QImage page(folder.filePath(u"page.png"_s));
    QVERIFY(!page.isNull());
    int green = 0, reds = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            green += pixel == qRgb(0, 255, 0);
            reds += qRed(pixel) > 240 && qGreen(pixel) < 16 && qBlue(pixel) < 16; // a PDF's colours may round
        }
    }
    // The background fills the page within its margins; the image is 200 px
    // of 96 dpi, about 20 px at this resolution.
    QVERIFY2(green > page.width() * page.height() / 2, qPrintable(QString::number(green)));
    QVERIFY2(reds > 15 * 15, qPrintable(QString::number(reds)));
}

QTEST_MAIN(TestReportRender)
#include "test_report_render.moc"

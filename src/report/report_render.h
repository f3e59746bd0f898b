#pragma once

#include <QString>

class QPrinter;

namespace report {

// A filled template laid out on A4 pages: "Лист n из m" at the foot of each
// page when there is more than one.
class Document
{
public:
    Document(QString html, bool landscape);

    // A4 in the template's orientation with the margins of a document.
    void setUpPage(QPrinter& printer) const;
    // Lays the document out on the printer's current pages and paints them;
    // false when the printer cannot be written (a PDF file that cannot be
    // made).
    bool print(QPrinter& printer) const;
    // The <title> of the template.
    QString title() const;

private:
    QString m_html;
    bool m_landscape;
};

// Writes the document as a PDF file; false when the file cannot be written.
bool writePdf(const Document& document, const QString& path);

// A print preview with printing, page set-up and zoom, until it is closed.
void showPreview(const Document& document);

} // namespace report

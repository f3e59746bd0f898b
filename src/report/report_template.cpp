/*
 * Turns template text into finished HTML in two steps. parseTemplate reads only the meta tags and
 * leaves the body unexamined; fillTemplate then locates the row block, computes the totals and
 * substitutes values through fillPart. The block scan and the substitution share one pattern, so
 * they agree on what counts as a placeholder. Failures travel as text in `problem`, which a caller
 * must test first, because the html may then hold a half-filled page.
 */
#include "report_template.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

// Compared with the upper-cased name, so {{#rows}} opens the block as well.
const QString rowsBlock = u"ROWS"_s;

// The content of <meta name="..." content="...">, attributes in either order.
std::optional<QString> metaContent(const QString& text, const QString& name)
{
    static const QRegularExpression meta(u"<meta\\b[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nameAttribute(
        u"\\bname\\s*=\\s*[\"']([^\"']*)[\"']"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression contentAttribute(
        u"\\bcontent\\s*=\\s*[\"']([^\"']*)[\"']"_s, QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch& tag : meta.globalMatch(text)) {
        const QString element = tag.captured();
        // The first tag with the wanted name decides. If it lacks a content attribute the result
        // is an empty text, not nullopt, so parseTemplate reports an unknown kind or orientation
        // instead of a missing tag.
        if (nameAttribute.match(element).captured(1).compare(name, Qt::CaseInsensitive) == 0)
            return contentAttribute.match(element).captured(1).trimmed().toLower();
    }
    return std::nullopt;
}

// Group 1 is the block mark, group 2 the name, group 3 the format: "{{ SUM_X | 2 }}" gives "",
// "SUM_X" and " 2 ", which fillPart trims. Text that does not fit, such as {{A-B}}, is no
// placeholder and stays in the output unchanged.
const QRegularExpression& placeholder()
{
    static const QRegularExpression pattern(u"\\{\\{\\s*([#/]?)([A-Za-z0-9_]+)\\s*(?:\\|([^}]*))?\\}\\}"_s);
    return pattern;
}

// The values a part of the template may name.
struct Scope
{
    const Record* own = nullptr;
    const Record* outer = nullptr;

    // The row's own field hides an outer one of the same name, and outer fields such as ROW_COUNT
    // can still be named inside the block. The pointer leads into the record, so it holds only
    // while that record is unchanged.
    const Value* find(const QString& name) const
    {
        for (const Record* record : { own, outer }) {
            if (record) {
                const auto found = record->constFind(name);
                if (found != record->constEnd())
                    return &found.value();
            }
        }
        return nullptr;
    }
};

// Replaces the placeholders of a part without blocks; false with `problem`
// set when one names no value of the scope or has a wrong format.
bool fillPart(const QString& part, const Scope& scope, QString& out, QString& problem)
{
    // End of the text already copied. For "a{{X}}b" the match spans 1 to 6: "a" is copied, then
    // the value, and the tail from 6 adds "b". `out` is appended to, never cleared, so successive
    // parts build one page.
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : placeholder().globalMatch(part)) {
        out += part.mid(done, match.capturedStart() - done);
        done = match.capturedEnd();
        const QString name = match.captured(2).toUpper();
        const QString format = match.captured(3).trimmed();
        const Value* value = scope.find(name);
        if (!value) {
            problem = u"неизвестное поле "_s + match.captured();
            return false;
        }
        // An empty text is no sign of failure, since NULL also shows as nothing; only this message
        // tells a wrong format apart.
        QString formatProblem;
        const QString text = displayText(*value, format, &formatProblem);
        if (!formatProblem.isEmpty()) {
            problem = u"поле "_s + match.captured() + u": "_s + formatProblem;
            return false;
        }
        out += text.toHtmlEscaped();
    }
    out += part.mid(done);
    return true;
}

bool isNumeric(db::CellKind kind)
{
    return kind == db::CellKind::Integer || kind == db::CellKind::Real;
}

} // namespace

ParsedTemplate parseTemplate(const QString& text)
{
    const std::optional<QString> kind = metaContent(text, u"veks-report"_s);
    if (!kind)
        return { std::nullopt, u"в нем нет строки <meta name=\"veks-report\" content=\"...\">"_s };
    Template parsed;
    if (*kind == u"waybill"_s)
        parsed.kind = TemplateKind::Waybill;
    else if (*kind == u"registry"_s)
        parsed.kind = TemplateKind::Registry;
    else if (*kind == u"summary"_s)
        parsed.kind = TemplateKind::Summary;
    else
        return { std::nullopt, u"неизвестный вид отчета \""_s + *kind + u"\" (waybill, registry или summary)"_s };
    const std::optional<QString> orientation = metaContent(text, u"veks-orientation"_s);
    if (orientation && *orientation != u"landscape"_s && *orientation != u"portrait"_s)
        return { std::nullopt,
            u"неизвестная ориентация страницы \""_s + *orientation + u"\" (portrait или landscape)"_s };
    // An absent optional equals no text, so a template without the orientation tag is portrait.
    parsed.landscape = orientation == u"landscape"_s;
    parsed.text = text;
    return { parsed, {} };
}

bool printsReportType(TemplateKind kind, int reportType)
{
    switch (kind) {
    case TemplateKind::Waybill:
        return reportType == 1 || reportType == 2;
    case TemplateKind::Registry:
        return reportType == 3;
    case TemplateKind::Summary:
        return reportType == 4;
    }
    return false;
}

QString kindName(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::Waybill:
        return u"накладную"_s;
    case TemplateKind::Registry:
        return u"реестр"_s;
    case TemplateKind::Summary:
        return u"сводку"_s;
    }
    return {};
}

QString reportTypeName(int reportType)
{
    switch (reportType) {
    case 1:
        return u"накладная четырехосной цистерны"_s;
    case 2:
        return u"накладная восьмиосной цистерны"_s;
    case 3:
        return u"реестр"_s;
    case 4:
        return u"сводка"_s;
    default:
        return u"отчет вида "_s + QString::number(reportType);
    }
}

FilledTemplate fillTemplate(const Template& report, const Record& fields, const db::RowStore& rows)
{
    const QString& text = report.text;
    // Offsets into the text, -1 until found. In "A{{#ROWS}}b{{/ROWS}}C" they become 1, 10, 11 and
    // 20: the body is "b" and the tail starts at "C". The block structure is checked completely
    // before any value is filled in.
    qsizetype blockStart = -1; // where {{#ROWS}} begins
    qsizetype bodyStart = -1;
    qsizetype bodyEnd = -1;
    qsizetype blockEnd = -1; // where {{/ROWS}} ends
    for (const QRegularExpressionMatch& match : placeholder().globalMatch(text)) {
        const QString mark = match.captured(1);
        if (mark.isEmpty())
            continue;
        const QString name = match.captured(2).toUpper();
        if (name != rowsBlock)
            return { {}, u"неизвестный блок "_s + match.captured() };
        if (mark == u"#"_s) {
            if (blockStart >= 0)
                return { {}, u"блок {{#ROWS}} может быть только один"_s };
            blockStart = match.capturedStart();
            bodyStart = match.capturedEnd();
        } else {
            // Refuses a closing mark that comes before the opening one, and also a second closing
            // mark.
            if (bodyStart < 0 || bodyEnd >= 0)
                return { {}, u"{{/ROWS}} без {{#ROWS}}"_s };
            bodyEnd = match.capturedStart();
            blockEnd = match.capturedEnd();
        }
    }
    if (blockStart >= 0 && bodyEnd < 0)
        return { {}, u"{{#ROWS}} без {{/ROWS}}"_s };

    // Works on a copy, leaving the caller's fields alone. The computed names are inserted last and
    // replace fields of the same name.
    Record outer = fields;
    outer.insert(u"ROW_COUNT"_s, { db::CellKind::Integer, QString::number(rows.rowCount()), false });
    for (int column = 0; column < rows.columnCount(); ++column) {
        if (!isNumeric(rows.columns().at(column).kind))
            continue;
        // NULLs count as zero, and a table without rows gives totals of 0, so {{SUM_...}} resolves
        // for each numeric column even then.
        double sum = 0;
        for (int row = 0; row < rows.rowCount(); ++row)
            sum += rows.isNull(row, column) ? 0.0 : rows.text(row, column).toDouble();
        outer.insert(u"SUM_"_s + rows.columns().at(column).name.toUpper(), numberValue(sum));
    }

    FilledTemplate filled;
    const Scope outerScope { &outer, nullptr };
    if (blockStart < 0) {
        // The result needs no test here: a failure is already recorded in `filled.problem`.
        fillPart(text, outerScope, filled.html, filled.problem);
        return filled;
    }
    if (!fillPart(text.left(blockStart), outerScope, filled.html, filled.problem))
        return filled;
    const QString body = text.mid(bodyStart, bodyEnd - bodyStart);
    // An empty table still has its placeholders checked, on a row of NULLs.
    db::RowStore checkRow(rows.columns());
    for (int column = 0; column < rows.columnCount(); ++column)
        checkRow.appendNull();
    const db::RowStore& source = rows.rowCount() > 0 ? rows : checkRow;
    // Collected apart from the page so that the output of the check row can be dropped when the
    // table is empty.
    QString rowsHtml;
    for (int row = 0; row < source.rowCount(); ++row) {
        Record own = recordOf(source, row);
        // Numbered from 1, so row 0 shows "1"; a column that is itself called ROW_NO is replaced.
        own.insert(u"ROW_NO"_s, { db::CellKind::Integer, QString::number(row + 1), false });
        if (!fillPart(body, { &own, &outer }, rowsHtml, filled.problem))
            return filled;
    }
    if (rows.rowCount() > 0)
        filled.html += rowsHtml;
    fillPart(text.mid(blockEnd), outerScope, filled.html, filled.problem);
    return filled;
}

} // namespace report

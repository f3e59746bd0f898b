/*
 * Decides from a file's first bytes how it is to be read and returns a source for it. Cheap checks
 * on the path and size come first, then the signatures of binary formats, and last the detection
 * of a text encoding. Each refusal leaves `source` empty and puts its message in `error`.
 */
#include "table_source.h"

#include "exchange/csv_source.h"
#include "exchange/xlsx_source.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

OpenedTable openTable(const QString& path, const QString& sheet)
{
    OpenedTable opened;
    const QFileInfo info(path);
    if (!info.exists()) {
        opened.error = u"Файл не найден: "_s + path;
        return opened;
    }
    if (!info.isFile()) {
        opened.error = u"Это не файл: "_s + path;
        return opened;
    }
    if (info.size() == 0) {
        opened.error = u"Файл пуст."_s;
        return opened;
    }
    // A file of exactly 64 MiB still passes. The shift by 20 turns the limit into the 64 shown in
    // the message.
    if (info.size() > maxFileBytes) {
        opened.error = u"Файл больше %1 МБ (%2 МБ): такой справочник не загружается целиком. Разделите его на "
                       u"несколько файлов."_s.arg(maxFileBytes >> 20)
                           .arg(double(info.size()) / (1 << 20), 0, 'f', 0);
        return opened;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        opened.error = u"Не удается открыть файл: "_s + file->errorString();
        return opened;
    }
    // peek() leaves the read position at the start, so the CSV source gets the file from its first
    // byte, mark included.
    const QByteArray start = file->peek(64 * 1024);
    if (start.startsWith("PK\x03\x04")) {
        // The workbook is opened anew by its path, so this handle is closed first.
        file.reset();
        opened.workbook = true;
        auto source = XlsxSource::open(path, sheet, &opened.sheets, &opened.error);
        opened.source = std::move(source);
        return opened;
    }
    if (start.startsWith("\xD0\xCF\x11\xE0")) {
        opened.error = u"Это книга Excel старого формата (XLS): сохраните ее как XLSX или CSV."_s;
        return opened;
    }
    std::optional<TextDecoder> decoder = TextDecoder::detect(start, &opened.error);
    if (!decoder)
        return opened;
    opened.source = std::make_unique<CsvSource>(std::move(file), std::move(*decoder));
    return opened;
}

} // namespace exchange

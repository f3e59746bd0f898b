#pragma once

#include "exchange/table_source.h"
#include "exchange/text_decoding.h"

#include <QFile>

namespace exchange {

// A CSV file read piece by piece: quoted fields (with quotes doubled, line
// breaks and separators inside), lines ended by CRLF, LF or CR.
class CsvSource final : public TableSource
{
public:
    // `file` is open; `decoder` told the encoding of its first bytes.
    CsvSource(std::unique_ptr<QFile> file, TextDecoder decoder);

    std::optional<Record> next() override;
    qint64 position() const override { return m_file->pos(); }
    qint64 size() const override { return m_file->size(); }
    QString description() const override;

    QChar separator() const { return m_separator; }

private:
    // At least n characters from m_pos on, unless the file ends first.
    bool ensure(qsizetype n);
    QChar guessSeparator();

    std::unique_ptr<QFile> m_file;
    TextDecoder m_decoder;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_end = false;
    qint64 m_line = 1;
    QChar m_separator = u';';
};

} // namespace exchange

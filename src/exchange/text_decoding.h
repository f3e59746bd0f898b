#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace exchange {

// The encodings a text table comes in: what spreadsheets and the railway's
// systems write for Russian text.
enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1251 };

// Decodes a text file piece by piece in the encoding its first bytes tell:
// a byte order mark (UTF-8, UTF-16), else UTF-8 when the bytes are valid
// UTF-8, else Windows-1251. A file of binary data is no text.
class TextDecoder
{
public:
    // From the first bytes of the file (up to 64 KiB); empty, with the
    // message in `error`, when they are not text.
    static std::optional<TextDecoder> detect(const QByteArray& start, QString* error);

    Encoding encoding() const { return m_encoding; }
    // The length of the byte order mark the file starts with.
    int markLength() const { return m_markLength; }

    // The next piece of the file as text; `error` set when it is not text of
    // the encoding after all (the piece's text is then not to be used).
    QString decode(QByteArrayView bytes, QString* error);
    // The end of the file: a character cut off at its end is an error.
    void finish(QString* error);

private:
    explicit TextDecoder(Encoding encoding, int markLength);

    Encoding m_encoding;
    int m_markLength;
    QStringDecoder m_unicode;
    qint64 m_bytes = 0;
    QByteArray m_tail; // the last bytes decoded
};

// The name the user is told: "UTF-8", "Windows-1251", ...
QString encodingName(Encoding encoding);

} // namespace exchange

/*
 * Finds the encoding of a text file from its first bytes and turns the file into QString piece by
 * piece. detect() tries its choice on the start with a throwaway decoder and returns a new one;
 * the caller then passes the pieces to decode() in file order and calls finish() once at the end.
 * Windows-1251 goes through a table of 128 characters, the Unicode encodings through a stateful
 * QStringDecoder. The byte count and the last four bytes are kept for finish().
 */
#include "text_decoding.h"

#include <QList>

#include <array>
#include <iconv.h>

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// The characters of the bytes 0x80 to 0xFF in Windows-1251, as the C
// library's converter knows them; U+FFFD for 0x98, which the encoding lacks.
const std::array<char16_t, 128>& windows1251Upper()
{
    // Built on the first call and shared afterwards; the initialization of a local static is
    // thread-safe.
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> chars {};
        chars.fill(u'\uFFFD');
        iconv_t converter = iconv_open("UTF-16LE", "CP1251");
        // Without the converter the table stays all U+FFFD, and decode() then reports every byte
        // from 0x80 up as an error.
        if (converter == reinterpret_cast<iconv_t>(-1))
            return chars;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            char in = char(byte);
            char out[4] = {};
            char* inPointer = &in;
            char* outPointer = out;
            size_t inLeft = 1;
            size_t outLeft = sizeof out;
            // Resets the converter, so a byte that failed does not affect the next one.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            // Two of the four bytes left means exactly one UTF-16 unit came out. For 0xC0 these
            // are 0x10 and 0x04, joined low byte first to 0x0410.
            if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != size_t(-1) && outLeft == 2)
                chars[byte - 0x80] = char16_t(quint8(out[0]) | quint8(out[1]) << 8);
        }
        iconv_close(converter);
        return chars;
    }();
    return table;
}

// Whether the bytes are UTF-8, a character cut off at their end allowed
// (a stateful decoder keeps it for the next piece).
bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion runs when its result becomes a text.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Tab, line feed, carriage return and 0x1A pass; other characters below 0x20, zero included, and
// 0x7F mark the data as binary.
bool hasBinaryControls(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != 0x1A) || u == 0x7F)
            return true;
    }
    return false;
}

QString notText()
{
    return u"Файл не является таблицей: в нем двоичные данные, а не текст CSV."_s;
}

} // namespace

// Windows-1251 falls through to the UTF-16LE decoder here, which decode() does not use for that
// encoding.
TextDecoder::TextDecoder(Encoding encoding, int markLength)
    : m_encoding(encoding)
    , m_markLength(markLength)
    // Stateful: a character may be split between two pieces.
    , m_unicode(encoding == Encoding::Utf8           ? QStringDecoder::Utf8
              : encoding == Encoding::Utf16BigEndian ? QStringDecoder::Utf16BE
                                                     : QStringDecoder::Utf16LE)
{
}

std::optional<TextDecoder> TextDecoder::detect(const QByteArray& start, QString* error)
{
    std::optional<std::pair<Encoding, int>> found;
    if (start.startsWith("\xEF\xBB\xBF"))
        found = { Encoding::Utf8, 3 };
    else if (start.startsWith("\xFF\xFE"))
        found = { Encoding::Utf16LittleEndian, 2 };
    else if (start.startsWith("\xFE\xFF"))
        found = { Encoding::Utf16BigEndian, 2 };
    else if (!start.contains('\0'))
        found = { isUtf8(start) ? Encoding::Utf8 : Encoding::Windows1251, 0 };
    if (found) {
        // The same test as for the rest of the file, on a decoder of its own.
        TextDecoder probe(found->first, found->second);
        QString problem;
        const QString text = probe.decode(QByteArrayView(start).sliced(found->second), &problem);
        if (problem.isEmpty() && !hasBinaryControls(text))
            return TextDecoder(found->first, found->second);
    }
    // The probe's more exact message is dropped: any refusal here is told as binary data.
    if (error)
        *error = notText();
    return std::nullopt;
}

QString TextDecoder::decode(QByteArrayView bytes, QString* error)
{
    QString text;
    m_bytes += bytes.size();
    // Joined with the old tail, so that pieces shorter than four bytes still leave the file's last
    // four: after "abcd" a piece "e" gives "bcde".
    m_tail = (m_tail + bytes.last(std::min<qsizetype>(4, bytes.size())).toByteArray()).right(4);
    if (m_encoding == Encoding::Windows1251) {
        const std::array<char16_t, 128>& upper = windows1251Upper();
        text.resize(bytes.size());
        QChar* out = text.data();
        for (const char byte : bytes) {
            const quint8 b = quint8(byte);
            *out++ = QChar(b < 0x80 ? char16_t(b) : upper[b - 0x80]);
            if (b >= 0x80 && upper[b - 0x80] == u'\uFFFD' && error)
                *error = u"В файле есть байт 0x%1, которого нет в кодировке Windows-1251: это не текст."_s.arg(
                    b, 2, 16, QChar(u'0'));
        }
    } else {
        text = m_unicode.decode(bytes);
        if (m_unicode.hasError() && error)
            *error = u"Текст файла не в кодировке %1: в нем есть неверные байты."_s.arg(encodingName(m_encoding));
    }
    // `error` is not cleared by this method, so it must come in empty; a message set above is kept
    // in preference to this one.
    if (error && error->isEmpty() && text.contains(QChar(0)))
        *error = notText();
    return text;
}

void TextDecoder::finish(QString* error)
{
    bool cut = false;
    if (m_encoding == Encoding::Utf8 && !m_tail.isEmpty()) {
        // The last lead byte and how many bytes its character takes.
        qsizetype lead = m_tail.size() - 1;
        // Steps back over continuation bytes, those of the form 10xxxxxx. Four bytes of tail are
        // enough, as no UTF-8 character is longer.
        while (lead > 0 && (quint8(m_tail.at(lead)) & 0xC0) == 0x80)
            --lead;
        const quint8 b = quint8(m_tail.at(lead));
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // With a tail of 41 42 E2 82 the lead is E2 at index 2: its character takes 3 bytes and
        // only 2 are there, so it is cut. A tail ending in D0 90 has both its bytes and passes.
        cut = m_tail.size() - lead < length;
    } else if (m_encoding != Encoding::Windows1251) {
        // UTF-16 comes in units of two bytes, so an odd total means half a unit at the end.
        // Windows-1251 needs no test, each byte being a whole character.
        cut = m_bytes % 2 != 0;
    }
    if (cut && error)
        *error = u"Файл обрывается посреди символа %1: он записан не до конца."_s.arg(encodingName(m_encoding));
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return u"UTF-8"_s;
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian:
        return u"UTF-16"_s;
    case Encoding::Windows1251:
        return u"Windows-1251"_s;
    }
    return {};
}

} // namespace exchange

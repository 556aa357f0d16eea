/*
 * Turns bytes into text and back for settings and text files. A single-byte code page covers bytes
 * 0x80 and up through the 128-entry table. A strict UTF-8 decoder rejects any malformed input, and
 * UTF-16 is chosen by a byte-order mark. Both splitters pick the decoding from a leading mark,
 * then cut at CR, LF and CR LF. Without a mark, SplitIntoLines always uses the code page, while
 * SplitTextFileIntoLines tries strict UTF-8 first.
 */
#include "platform/Text.h"

#include <QHash>

#include <optional>

namespace {

// Windows-1250, bytes 0x80 to 0xFF. The five bytes the code page leaves unassigned map to
// the C1 controls of the same value.
const char16_t kHighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

const QHash<char16_t, char>& EncodeTable()
{
    // Built once, on first use, by inverting the table. ASCII is not in it and is handled before
    // any lookup.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i)
            t.insert(kHighHalf[i], char(0x80 + i));
        return t;
    }();
    return table;
}

QString DecodeUtf16(const char* data, qsizetype size, bool bigEndian)
{
    QString text;
    text.reserve(size / 2);
    // A trailing odd byte is dropped. For example, 41 00 little-endian gives (0x00 << 8) | 0x41 =
    // 0x0041.
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const auto a = quint8(data[i]);
        const auto b = quint8(data[i + 1]);
        text.append(QChar(char16_t(bigEndian ? (a << 8) | b : (b << 8) | a)));
    }
    return text;
}

}  // namespace

QString DecodeAnsi(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = quint8(c);
        *out++ = QChar(b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80]);
    }
    return text;
}

QByteArray EncodeAnsi(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const auto& table = EncodeTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // ASCII passes through unchanged. Any other character needs a table hit, or it becomes
        // '?'.
        if (u < 0x80) {
            bytes.append(char(u));
            continue;
        }
        const auto it = table.constFind(u);
        if (it != table.constEnd()) {
            bytes.append(*it);
            continue;
        }
        // A character outside the code page, a surrogate pair counting as one.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.append('?');
    }
    return bytes;
}

// Returns an empty string at the first malformed sequence, so an empty result stands for both
// empty input and failure; SplitTextFileIntoLines relies on this to fall back.
QString DecodeUtf8Strict(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const quint8*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const quint8 lead = *p;
        if (lead < 0x80) {
            text.append(QChar(char16_t(lead)));
            ++p;
            continue;
        }
        int length;
        char32_t cp;
        char32_t min;
        // For example, C3 A9: lead C3 gives length 2 and cp 0x03, the continuation adds (0x03 <<
        // 6) | 0x29 = 0xE9, which is at least 0x80, so U+00E9 is appended.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
            min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            min = 0x10000;
        } else {
            return {};  // a continuation byte, an overlong two-byte lead (C0, C1) or F5 to FF
        }
        // A sequence cut off by the end of the input fails the whole decode.
        if (end - p < length)
            return {};
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return {};
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // min rejects overlong forms such as E0 80 80 (cp 0, below 0x800). Lead F4 can reach
        // 0x110000 and is refused by the upper bound; surrogate code points are refused too.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return {};
        if (cp >= 0x10000) {
            text.append(QChar::highSurrogate(cp));
            text.append(QChar::lowSurrogate(cp));
        } else {
            text.append(QChar(char16_t(cp)));
        }
        p += length;
    }
    return text;
}

namespace {

// The text cut at every CR LF, every other CR and every other LF.
QStringList CutLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // A line is added at each break, so "a\n\nb" gives a, an empty line, and b. A final break
        // adds no empty line, because start then equals n.
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// The text behind a UTF-16 byte-order mark (the mark dropped); nothing for bytes without one.
std::optional<QString> DecodeUtf16ByMark(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return DecodeUtf16(bytes.constData() + 2, bytes.size() - 2, false);
    if (bytes.startsWith("\xFE\xFF"))
        return DecodeUtf16(bytes.constData() + 2, bytes.size() - 2, true);
    return std::nullopt;
}

}  // namespace

QStringList SplitIntoLines(const QByteArray& bytes)
{
    QString text;
    // Bytes without a mark are never read as UTF-8 here; a UTF-8 mark goes to Qt's lenient
    // decoder.
    if (const auto utf16 = DecodeUtf16ByMark(bytes))
        text = *utf16;
    else if (bytes.startsWith(kUtf8Mark))
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    else
        text = DecodeAnsi(bytes);

    // Everything from the first NUL on is dropped.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return CutLines(text);
}

QStringList SplitTextFileIntoLines(const QByteArray& bytes)
{
    if (const auto utf16 = DecodeUtf16ByMark(bytes))
        return CutLines(*utf16);
    // Only the UTF-8 mark is stripped; the body still has to pass the strict decoder.
    const QByteArray body = bytes.startsWith(kUtf8Mark) ? bytes.mid(kUtf8Mark.size()) : bytes;
    const QString utf8 = DecodeUtf8Strict(body);
    // Invalid UTF-8 falls back to the code page. Empty input gives an empty string either way, and
    // so no lines.
    return CutLines(utf8.isEmpty() ? DecodeAnsi(body) : utf8);
}

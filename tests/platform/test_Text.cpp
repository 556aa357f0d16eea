// The 8-bit code page, strict UTF-8 and the splitting of a body into lines.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <QSet>

#include "platform/Text.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// Lists print joined with "|" inside brackets, so element boundaries and empty lines show.
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(QStringLiteral("|")).toStdString() << ']'; }

// DecodeAnsi maps each of the 256 bytes to one character, none of them the replacement character,
// and EncodeAnsi turns the text back into the same bytes.
TEST(Text, CodePageMapsEveryByteToACharacterAndBack)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = DecodeAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeAnsi(text), all);
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));
    // 256 distinct characters prove that the mapping is one-to-one.
    EXPECT_EQ(QSet<QChar>(text.begin(), text.end()).size(), 256);  // no two bytes share a character

    // The unassigned bytes are their own C1 controls; a few landmarks of the table.
    for (int b : {0x81, 0x83, 0x88, 0x90, 0x98})
        EXPECT_EQ(text.at(b).unicode(), b);
    EXPECT_EQ(text.at(0x80).unicode(), 0x20AC);  // euro sign
    EXPECT_EQ(text.at(0xA0).unicode(), 0x00A0);
    EXPECT_EQ(text.at(0xFF).unicode(), 0x02D9);
}

TEST(Text, PolishLetters)
{
    // The letters in order with their single-byte codes; encoding and decoding must agree both
    // ways.
    const QString letters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    const QByteArray bytes("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    EXPECT_EQ(EncodeAnsi(letters), bytes);
    EXPECT_EQ(DecodeAnsi(bytes), letters);
}

TEST(Text, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // Cyrillic, a CJK character, an emoji (one surrogate pair), a lone surrogate.
    const QString text = QStringLiteral("a\u0416b\u4E2Dc") + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xD800) +
                         QStringLiteral("d");
    EXPECT_EQ(EncodeAnsi(text), QByteArray("a?b?c??d"));
}

// DecodeUtf8Strict rejects overlong forms, surrogates, code points above U+10FFFF, invalid lead
// bytes, stray or missing continuation bytes and truncation; a leading BOM is kept as U+FEFF and
// NUL passes.
TEST(Text, StrictUtf8)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;  // empty: rejected
    };
    const Case cases[] = {
        {"ASCII", "abc", QStringLiteral("abc")},
        {"Polish", "Zak\xC5\x82" "ad \xC5\xBC\xC3\xB3\xC5\x82ty", QStringLiteral("Zakład żółty")},
        {"BOM kept", "\xEF\xBB\xBFx", QStringLiteral("\uFEFFx")},
        {"four bytes", "\xF0\x9F\x98\x80", QString::fromUtf16(u"\U0001F600")},
        {"highest code point", "\xF4\x8F\xBF\xBF", QString::fromUtf16(u"\U0010FFFF")},
        {"NUL passes", QByteArray("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
        {"overlong slash", "\xC0\xAF", {}},
        {"overlong two bytes", "\xC1\xBF", {}},
        {"overlong three bytes", "\xE0\x80\xAF", {}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {}},
        {"surrogate high", "\xED\xA0\x80", {}},
        {"surrogate low", "\xED\xBF\xBF", {}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {}},
        {"F5 lead", "\xF5\x80\x80\x80", {}},
        {"FF byte", "a\xFF", {}},
        {"lone continuation", "a\x80z", {}},
        {"truncated at the end", "ab\xC5", {}},
        {"truncated four bytes", "\xF0\x9F\x98", {}},
        {"continuation missing inside", "\xE2\x82z", {}},
        {"code page text", "Zak\xB3" "ad", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeUtf8Strict(c.bytes), c.text);
    }
}

// A body and the lines it splits into.
struct LinesCase {
    const char* what;
    QByteArray bytes;
    QStringList lines;
};

// CR LF, a lone CR and a lone LF each count as one break, while LF CR counts as two; a trailing
// break adds no empty line and a NUL ends the text. Without a BOM the bytes are read with the code
// page; a UTF-8 or UTF-16 mark at the start selects that encoding and is dropped.
TEST(Text, SplitIntoLines)
{
    const LinesCase cases[] = {
        {"empty", "", {}},
        {"one line", "abc", {"abc"}},
        {"CR LF", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"lone CR and lone LF", "a\rb\nc", {"a", "b", "c"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"trailing break gives no empty line", "a\r\n", {"a"}},
        {"two trailing breaks give one empty line", "a\n\n", {"a", ""}},
        {"leading break", "\r\nb", {"", "b"}},
        {"only a break", "\n", {""}},
        {"NUL ends the text", QByteArray("a\nb\0c\nd", 7), {"a", "b"}},
        {"NUL at the start", QByteArray("\0a", 2), {}},
        {"code page", "Zak\xB3" "ad\r\n\xA5", {QStringLiteral("Zakład"), QStringLiteral("Ą")}},
        {"UTF-8 read as code page without BOM", "\xC5\x82", {QStringLiteral("Ĺ‚")}},
        {"UTF-8 BOM", "\xEF\xBB\xBFZak\xC5\x82" "ad\nx", {QStringLiteral("Zakład"), "x"}},
        {"UTF-16 LE BOM", QByteArray("\xFF\xFE" "a\0\r\0\n\0\x42\x01", 10), {"a", QStringLiteral("ł")}},
        {"UTF-16 BE BOM", QByteArray("\xFE\xFF\0a\0\n\x01\x42", 8), {"a", QStringLiteral("ł")}},
        {"UTF-16 NUL character ends the text", QByteArray("\xFF\xFE" "a\0\0\0b\0", 8), {"a"}},
        {"a BOM only at the start counts", "x\xEF\xBB\xBF", {QStringLiteral("xď»ż")}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitIntoLines(c.bytes), c.lines);
    }
}

// Here the bytes are first tried as strict UTF-8, with the code page as the fallback, even after a
// UTF-8 mark; unlike SplitIntoLines, a NUL is kept inside its line.
TEST(Text, SplitTextFileIntoLines)
{
    const LinesCase cases[] = {
        {"empty", "", {}},
        {"UTF-8 without a mark", "Zak\xC5\x82" "ad\r\nx", {QStringLiteral("Zakład"), "x"}},
        {"code page when not UTF-8", "Zak\xB3" "ad\rx", {QStringLiteral("Zakład"), "x"}},
        {"UTF-8 mark", "\xEF\xBB\xBFZak\xC5\x82" "ad\n", {QStringLiteral("Zakład")}},
        {"code page after a UTF-8 mark", "\xEF\xBB\xBFZak\xB3" "ad\n", {QStringLiteral("Zakład")}},
        {"UTF-16 LE mark", QByteArray("\xFF\xFE" "a\0\n\0\x42\x01", 8), {"a", QStringLiteral("ł")}},
        {"NUL kept", QByteArray("a\nb\0c\nd", 7), {"a", QString("b") + QChar(u'\0') + "c", "d"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitTextFileIntoLines(c.bytes), c.lines);
    }
}

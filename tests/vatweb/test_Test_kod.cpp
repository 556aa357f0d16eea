#include <gtest/gtest.h>

#include "vatweb/Test_kod.h"

namespace {

struct NipCase {
    const char* text;
    bool valid;
};

TEST(SprawdzKodNIP, AcceptsOnlyTenDigitsWithTheRightCheckDigit)
{
    const NipCase cases[] = {
        {"1234563218", true},
        {"123-456-32-18", true},         // separators are ignored
        {"PL 123 456 32 18", true},
        {"1a2b3c4d5e6f3g2h1i8", true},   // letters between the digits
        {"1234563219", false},           // wrong check digit
        {"5260250274", true},
        {"5260250275", false},
        {"123456321", false},            // nine digits
        {"12345632180", false},          // eleven digits
        {"1234563218123", false},        // thirteen digits
        {"12345632181234", false},       // more than thirteen digits
        {"", false},
        {"NIP", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SprawdzKodNIP(QByteArray(c.text)), c.valid) << c.text;
}

TEST(SprawdzKodNIP, RemainderTenMatchesNoCheckDigit)
{
    // 0 2 0 0 0 0 0 0 0 weigh 5 * 2 = 10: no tenth digit makes the number valid.
    for (char last = '0'; last <= '9'; ++last)
        EXPECT_FALSE(SprawdzKodNIP(QByteArray("020000000") + last)) << last;
    // Remainder 0 is matched by 0 only.
    EXPECT_TRUE(SprawdzKodNIP("0000000000"));
    EXPECT_FALSE(SprawdzKodNIP("0000000001"));
}

TEST(SumaWazona, SumsAllButTheCheckDigitAndReportsLengthBeforeDigits)
{
    struct Case {
        const char* digits;
        int len;
        int result;
    } const cases[] = {
        {"1234563218", 10, 118},
        {"123456321X", 10, 118},   // the check digit is not examined
        {"12A4563218", 10, -1},
        {"123456321", 10, -2},
        {"12A", 10, -2},           // a wrong length wins over a non-digit
        {"", 0, 0},
        {"98", 2, 54},             // 6 * 9
    };
    for (const auto& c : cases)
        EXPECT_EQ(SumaWazona(static_cast<quint8>(c.len), QByteArray(c.digits), kWagiNIP), c.result) << c.digits;
}

TEST(TylkoCyfryNIP, KeepsTheDigitsInOrder)
{
    EXPECT_EQ(TylkoCyfryNIP("PL-123 45x6"), QByteArray("123456"));
    EXPECT_EQ(TylkoCyfryNIP("bez cyfr"), QByteArray());
    EXPECT_EQ(TylkoCyfryNIP(ShortString(QStringLiteral("ąę 1½2"))), QByteArray("12"));
}

TEST(ShortString, CutsTheTypedTextAfter255Characters)
{
    const QString filler(250, QChar(u'ż'));
    EXPECT_EQ(ShortString(filler + QStringLiteral("1234563218")).size(), 255);
    // Only the digits within the first 255 characters count.
    EXPECT_EQ(TylkoCyfryNIP(ShortString(filler + QStringLiteral("1234563218"))), QByteArray("12345"));
    EXPECT_TRUE(SprawdzKodNIP(ShortString(QString(245, QChar(u'ł')) + QStringLiteral("1234563218"))));
    EXPECT_FALSE(SprawdzKodNIP(ShortString(QString(246, QChar(u'ł')) + QStringLiteral("1234563218"))));
}

}  // namespace

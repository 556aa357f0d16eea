#include "vatweb/Test_kod.h"

#include "platform/Text.h"

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Longest text a short string holds.
constexpr int kShortStringMax = 255;
// The digits of a NIP buffer: more than a NIP's ten, so that a longer number is seen as
// too long rather than cut to ten.
constexpr int kNipBufferMax = 13;
}  // namespace

const QByteArray kWagiNIP("\x06\x05\x07\x02\x03\x04\x05\x06\x07", 9);

QByteArray ShortString(const QString& text) { return EncodeAnsi(text).left(kShortStringMax); }

QByteArray TylkoCyfryNIP(const QByteArray& text)
{
    QByteArray digits;
    for (char c : text) {
        if (isDigit(c))
            digits += c;
    }
    return digits;
}

int SumaWazona(quint8 len, const QByteArray& digits, const QByteArray& weights)
{
    if (digits.size() != len)
        return -2;
    int sum = 0;
    for (int i = 0; i + 1 < len; ++i) {
        if (!isDigit(digits[i]))
            return -1;
        sum += static_cast<unsigned char>(weights.at(i)) * (digits[i] - '0');
    }
    return sum;
}

bool SprawdzKodNIP(const QByteArray& text)
{
    QByteArray buffer;
    for (char c : text) {
        if (isDigit(c) && buffer.size() < kNipBufferMax)
            buffer += c;
    }
    const int sum = SumaWazona(10, buffer, kWagiNIP);
    if (sum < 0)
        return false;
    const int check = sum % 11;
    return check != 10 && buffer[9] - '0' == check;
}

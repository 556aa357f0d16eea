#pragma once
// The NIP check digit. The routines work on short strings: at most 255 single-byte
// characters of the 8-bit code page, as the typed number is handed to them.

#include <QByteArray>
#include <QString>

// The typed text as a short string: converted to the 8-bit code page and cut after 255
// characters.
QByteArray ShortString(const QString& text);

// The digits '0' to '9' of the text, in their order; every other character is dropped.
QByteArray TylkoCyfryNIP(const QByteArray& text);

// The weights of the first nine NIP digits, as byte values: 6 5 7 2 3 4 5 6 7.
extern const QByteArray kWagiNIP;

// The weighted sum of the first len - 1 characters of `digits` (the last one, the check
// digit, is neither examined nor summed): -2 when `digits` is not len characters long,
// -1 when one of the summed characters is not a digit.
int SumaWazona(quint8 len, const QByteArray& digits, const QByteArray& weights);

// True when the digits of the text form a NIP with the right check digit: exactly ten
// digits (of at most the first thirteen), the weighted sum mod 11 equal to the tenth
// digit; a remainder of 10 never matches.
bool SprawdzKodNIP(const QByteArray& text);

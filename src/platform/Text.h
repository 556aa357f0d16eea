#pragma once
// Text conversions the windows rely on: the system's 8-bit code page (Windows-1250, the
// Polish one), strict UTF-8, and splitting a body of bytes into lines.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Windows-1250. The five bytes the code page leaves unassigned (0x81, 0x83, 0x88, 0x90,
// 0x98) map to the C1 controls of the same value, so every byte goes to a character and
// back unchanged.
QString DecodeAnsi(const QByteArray& bytes);
// A character the code page lacks becomes its default character, '?'.
QByteArray EncodeAnsi(const QString& text);

// UTF-8, strictly: bytes that are not well-formed UTF-8 (overlong forms, surrogates,
// truncated sequences, code points above U+10FFFF) give the empty text. A leading
// byte-order mark is kept as U+FEFF.
QString DecodeUtf8Strict(const QByteArray& bytes);

// The lines of a body: bytes beginning with a byte-order mark of UTF-8, UTF-16 LE or
// UTF-16 BE are decoded in that encoding with the mark dropped, all others in the 8-bit
// code page; the text is cut at every CR LF, every other CR and every other LF (the
// breaks belong to no line); a text ending in a break gives no empty last line; a NUL
// character ends the text.
QStringList SplitIntoLines(const QByteArray& bytes);

// The lines of a text file the operator keeps or edits (list files, settings files): as
// SplitIntoLines, except that text after a UTF-8 byte-order mark or without a mark is
// UTF-8 when it is valid UTF-8 and else in the code page (a Windows-1250 file), and that a
// NUL character is kept like any other, so that nothing of the file is lost.
QStringList SplitTextFileIntoLines(const QByteArray& bytes);

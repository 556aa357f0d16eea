#pragma once
// The memos of the windows are lists of text lines: the main window's log, the check
// windows' traces and info memos, the NIP list. These helpers give them the list
// operations the windows use. An entry whose text holds line breaks (CR LF, CR or LF)
// shows as several lines, as one added entry always did.
//
// A line is one paragraph of the memo's document, read and written as it is held: a
// no-break space stays one, and a line separator (U+2028) only breaks the line on screen.
// A line is found by its number without reading the others.

#include <QString>
#include <QStringList>

class QPlainTextEdit;

// Appends `entry` as the new last line (or lines).
void MemoAdd(QPlainTextEdit* memo, const QString& entry);
// Replaces every line by `text`.
void MemoSetText(QPlainTextEdit* memo, const QString& text);
// Replaces every line by `lines`, each into exactly one line of the memo. A character
// that would end the line there instead is replaced: a paragraph separator (U+2029), CR
// or LF by a line separator (U+2028), a frame mark of the document (U+FDD0, U+FDD1) by
// the replacement character (U+FFFD).
void MemoSetLines(QPlainTextEdit* memo, const QStringList& lines);
// Removes every line.
void MemoClear(QPlainTextEdit* memo);
// The lines, without an empty last line.
QStringList MemoLines(const QPlainTextEdit* memo);
// The number of lines, without an empty last line.
int MemoLineCount(const QPlainTextEdit* memo);
// Line `index`; an index beyond the end gives the empty text.
QString MemoLine(const QPlainTextEdit* memo, int index);
// Replaces line `index`; an index beyond the end changes nothing.
void MemoSetLine(QPlainTextEdit* memo, int index, const QString& line);

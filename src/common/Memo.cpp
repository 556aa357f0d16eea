#include "common/Memo.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/Ui.h"

void MemoAdd(QPlainTextEdit* memo, const QString& entry) { memo->appendPlainText(DisplayText(entry)); }

void MemoSetText(QPlainTextEdit* memo, const QString& text) { memo->setPlainText(DisplayText(text)); }

void MemoSetLines(QPlainTextEdit* memo, const QStringList& lines)
{
    // Inserted plain text starts a new paragraph at each of these characters (and drops
    // the character); any other one, U+2028 included, stays inside its paragraph.
    QStringList kept = lines;
    for (QString& line : kept) {
        for (QChar& c : line) {
            switch (c.unicode()) {
            case u'\r':
            case u'\n':
            case QChar::ParagraphSeparator:
                c = QChar::LineSeparator;
                break;
            case 0xFDD0:  // beginning of a frame
            case 0xFDD1:  // end of a frame
                c = QChar::ReplacementCharacter;
                break;
            default:
                break;
            }
        }
    }
    memo->setPlainText(kept.join(QLatin1Char('\n')));
}

void MemoClear(QPlainTextEdit* memo) { memo->clear(); }

QStringList MemoLines(const QPlainTextEdit* memo)
{
    const int count = MemoLineCount(memo);
    QStringList lines;
    lines.reserve(count);
    QTextBlock block = memo->document()->firstBlock();
    for (int i = 0; i < count; ++i, block = block.next())
        lines.append(block.text());
    return lines;
}

int MemoLineCount(const QPlainTextEdit* memo)
{
    const QTextDocument* document = memo->document();
    // A paragraph's length counts its text and the break after it.
    return document->blockCount() - (document->lastBlock().length() <= 1 ? 1 : 0);
}

QString MemoLine(const QPlainTextEdit* memo, int index)
{
    // The last paragraph, when empty, is no line, and its text is empty anyway.
    return memo->document()->findBlockByNumber(index).text();
}

void MemoSetLine(QPlainTextEdit* memo, int index, const QString& line)
{
    if (index < 0 || index >= MemoLineCount(memo))
        return;
    QTextCursor cursor(memo->document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(DisplayText(line));
}

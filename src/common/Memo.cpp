#include "common/Memo.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/Ui.h"

void MemoAdd(QPlainTextEdit* memo, const QString& entry) { memo->appendPlainText(DisplayText(entry)); }

void MemoSetText(QPlainTextEdit* memo, const QString& text) { memo->setPlainText(DisplayText(text)); }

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

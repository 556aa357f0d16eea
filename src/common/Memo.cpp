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
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void MemoSetLine(QPlainTextEdit* memo, int index, const QString& line)
{
    const QTextBlock block = memo->document()->findBlockByNumber(index);
    if (!block.isValid() || index >= MemoLines(memo).size())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(DisplayText(line));
}

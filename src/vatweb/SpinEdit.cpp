/*
 * Reads the value from the edit text as typed and clamps it into the range when the focus leaves.
 */
#include "vatweb/SpinEdit.h"

#include <QLineEdit>

#include <algorithm>

SpinEdit::SpinEdit(int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
}

int SpinEdit::Value() const
{
    bool ok = false;
    const int typed = lineEdit()->text().trimmed().toInt(&ok);
    return ok ? typed : minimum();
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Read before the base handler can rewrite the text: "250" typed in 1..100 settles at 100.
    const int settled = std::clamp(Value(), minimum(), maximum());
    QSpinBox::focusOutEvent(event);
    setValue(settled);
}

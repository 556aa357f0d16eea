#pragma once
// A spin edit whose value is read from the text as it stands: a number typed but not yet
// confirmed counts at once, even outside the range, and a text that is no whole number
// reads as the minimum. The value is brought into the range when the field loses the
// focus.

#include <QSpinBox>

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    SpinEdit(int minimum, int maximum, int value, QWidget* parent = nullptr);

    // The number in the field's text now (see above).
    int Value() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

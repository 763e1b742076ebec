// SPDX-License-Identifier: GPL-3.0-or-later
// An edit box for a whole number with arrow buttons.
#pragma once

#include <QLineEdit>

class QToolButton;

// An edit box for a whole number with two arrow buttons at its right edge.
// - Typing accepts digits, "+", "-" and the locale's decimal separator; other characters are
//   refused with a beep. Pasted text is taken as it is.
// - value() is the number the text holds, or the minimum when it holds none (for instance
//   while it is empty); a typed number may lie outside the range until the focus leaves.
// - setValue() brings the number into the range first; the arrows and the Up and Down keys
//   step by one within the range.
// - changed() follows every change of the text, and only a change: setting the value that
//   the text already shows raises nothing.
class SpinEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);

    int minimum() const { return FMinimum; }
    int maximum() const { return FMaximum; }
    void setRange(int minimum, int maximum);
    int value() const;
    void setValue(int value);
    void stepBy(int steps);

    QToolButton *upButton() const { return FUp; }
    QToolButton *downButton() const { return FDown; }

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int checkValue(int value) const;
    bool isValidChar(QChar c) const;
    void arrowPressed(int steps);

    QToolButton *FUp;
    QToolButton *FDown;
    int FMinimum = 0;
    int FMaximum = 100;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// An edit box for a whole number with arrow buttons.
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <algorithm>
#include <limits>

namespace {
// The width kept free at the right of the text for the arrows.
constexpr int ArrowWidth = 15;

QToolButton *makeArrow(Qt::ArrowType arrow, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    // Auto-repeat raises pressed() again and again while an arrow is held, so holding it keeps
    // stepping.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    return button;
}
} // namespace

SpinEdit::SpinEdit(QWidget *parent)
    : QLineEdit(QStringLiteral("0"), parent), FUp(makeArrow(Qt::UpArrow, this)),
      FDown(makeArrow(Qt::DownArrow, this))
{
    // The right margin keeps the text from running under the arrows.
    setTextMargins(0, 0, ArrowWidth, 0);
    connect(this, &QLineEdit::textChanged, this, &SpinEdit::changed);
    connect(FUp, &QToolButton::pressed, this, [this] { arrowPressed(1); });
    connect(FDown, &QToolButton::pressed, this, [this] { arrowPressed(-1); });
}

void SpinEdit::setRange(int minimum, int maximum)
{
    FMinimum = minimum;
    // A maximum below the minimum is raised to it: setRange(10, 5) gives the range 10 to 10.
    FMaximum = std::max(minimum, maximum);
}

int SpinEdit::value() const
{
    bool ok = false;
    const int number = text().toInt(&ok);
    // toInt takes an optional sign and whole digits only, so "", "1.5" or a number beyond int all
    // give the minimum.
    return ok ? number : FMinimum;
}

void SpinEdit::setValue(int value)
{
    const QString shown = QString::number(checkValue(value));
    if (shown != text())
        setText(shown);
}

void SpinEdit::stepBy(int steps)
{
    // The sum is taken in 64 bits so that stepping past the int limits cannot overflow; setValue
    // then clamps into the range.
    const qint64 next = qint64(value()) + steps;
    setValue(int(std::clamp<qint64>(next, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max())));
}

int SpinEdit::checkValue(int value) const
{
    return std::clamp(value, FMinimum, FMaximum);
}

bool SpinEdit::isValidChar(QChar c) const
{
    // A typed decimal separator is accepted here, but text holding one makes value() fall back to
    // the minimum.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
           c == QLatin1Char('-') || QString(c) == locale().decimalPoint();
}

void SpinEdit::arrowPressed(int steps)
{
    // Like a click into the box, an arrow takes the focus for it.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // The step starts from value(), that is from the minimum when the text holds no number.
    stepBy(steps);
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Shortcuts such as Ctrl+V are no typed characters.
    const bool shortcut =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Keys such as Backspace or Delete carry no printable text and go straight to the line edit.
    const bool printable = !shortcut && !typed.isEmpty() && typed[0].isPrint();
    // One invalid character refuses the whole typed text.
    if (printable &&
        !std::all_of(typed.begin(), typed.end(), [this](QChar c) { return isValidChar(c); })) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the box brings a number outside the range back into it: with a range of 0 to 100,
    // "250" becomes "100". Empty text stays empty, since its value is the minimum, which lies
    // inside the range.
    if (checkValue(value()) != value())
        setValue(value());
}

void SpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int inset = 2;
    // The odd pixel goes to the down arrow: a height of 21 leaves 17 inside, split into 8 for up
    // and 9 for down.
    const int half = (height() - 2 * inset) / 2;
    FUp->setGeometry(width() - inset - ArrowWidth, inset, ArrowWidth, half);
    FDown->setGeometry(width() - inset - ArrowWidth, inset + half, ArrowWidth,
                       height() - 2 * inset - half);
}

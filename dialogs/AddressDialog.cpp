// SPDX-License-Identifier: GPL-3.0-or-later
// The address input dialog, built at run time in dialog units.
#include "dialogs/AddressDialog.h"
#include "core/MulDiv.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/ModalForm.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// setMaxLength also cuts a longer starting value down to this length.
constexpr int InputQueryMaxLength = 255;

} // namespace

QSize AverageCharSize(const QFontMetrics &metrics)
{
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QLatin1Char(c);
    // 52 letters; integer division drops the remainder, so 314 pixels give a width of 6.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

bool InputQueryPos(const QString &caption, const QString &prompt, QString &value,
                   FormPosition position, QWidget *mainWindow)
{
    // Owned by the call, not by the main window; gone when the call returns.
    ModalForm form;
    form.setFont(defaultDialogFont());
    const QSize units = AverageCharSize(QFontMetrics(form.font()));
    const int cx = units.width();
    const int cy = units.height();
    // A horizontal dialog unit is a quarter of the average width and a vertical one an eighth of
    // the height: with cx 6 and cy 16, 180 × 63 units become 270 × 126 pixels.
    form.setFixedDialogBorder(MulDiv(180, cx, 4), MulDiv(63, cy, 8));
    form.setWindowTitle(caption);
    form.setPosition(position, mainWindow);

    QLabel *label = makeLabel(prompt, MulDiv(8, cx, 4), MulDiv(8, cy, 8), &form);
    auto *edit = new QLineEdit(&form);
    // The prompt names the edit box for screen readers.
    label->setBuddy(edit);
    // The edit box shares the label's left edge and keeps its own preferred height.
    edit->setGeometry(label->x(), MulDiv(19, cy, 8), MulDiv(164, cx, 4), edit->sizeHint().height());
    edit->setMaxLength(InputQueryMaxLength);
    edit->setText(value);
    // Everything is selected, so typing replaces the starting value at once.
    edit->selectAll();

    const int buttonTop = MulDiv(41, cy, 8);
    const QSize buttonSize(MulDiv(50, cx, 4), MulDiv(14, cy, 8));
    // OK spans 38 to 88 units and Cancel starts at 92, leaving a gap of 4 units.
    QPushButton *ok = makeButton(QStringLiteral("OK"),
                                 QRect(QPoint(MulDiv(38, cx, 4), buttonTop), buttonSize), &form);
    QPushButton *cancel = makeButton(
        QStringLiteral("Cancel"), QRect(QPoint(MulDiv(92, cx, 4), buttonTop), buttonSize), &form);
    form.setModalResult(ok, ModalOK);
    // Enter presses OK; the cancel button answers Esc.
    form.setDefaultButton(ok);
    form.setModalResult(cancel, ModalCancel);
    form.setCancelButton(cancel);

    edit->setFocus();
    // Any result other than ModalOK returns before value is touched.
    if (form.exec() != ModalOK)
        return false;
    // The text is read here because the form and its edit box go away when the call returns.
    value = edit->text();
    return true;
}

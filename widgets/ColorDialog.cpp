// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker with custom colours of its own.
#include "widgets/ColorDialog.h"

#include <QColorDialog>
#include <QPointer>
#include <QWidget>

ColorDialog::ColorDialog(QObject *owner) : QObject(owner)
{
    for (QColor &custom : FCustomColors)
        custom = Qt::white;
}

bool ColorDialog::execute()
{
    // Qt keeps one set of custom colours for the whole program; this picker lends its own.
    QColor programColors[CustomCount];
    for (int i = 0; i < CustomCount; ++i) {
        programColors[i] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, FCustomColors[i]);
    }
    QWidget *window = qobject_cast<QWidget *>(parent());
    QPointer<QColorDialog> picker = new QColorDialog(colorFromTColor(FColor), window);
    // The owner may go while the picker runs; then the picker and this object go with it.
    const QPointer<ColorDialog> alive = this;
    const bool confirmed = picker->exec() == QDialog::Accepted && picker && alive;
    if (confirmed)
        FColor = tColorFromColor(picker->selectedColor());
    delete picker;
    for (int i = 0; i < CustomCount; ++i) {
        if (alive)
            FCustomColors[i] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, programColors[i]);
    }
    return confirmed;
}

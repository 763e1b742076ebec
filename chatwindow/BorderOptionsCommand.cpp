// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, Border Options: the View command and the two handlers it attaches to the dialog.
#include "chatwindow/ParlaneU.h"
#include "core/ChatError.h"
#include "core/HandlerGuard.h"
#include "dialogs/BorderOptionsDialog.h"
#include "widgets/ColorDialog.h"
#include "widgets/ColorPanel.h"
#include "widgets/SpinEdit.h"

// The dialog's colour and width changes apply to the window at once through the two handlers;
// anything but OK puts the values read before the dialog back. FServerMode picks the current
// role's entry in each setting.
void TFoChat::MeEinstClick(QObject *)
{
    TFoEinst dialog(this);
    // The captured control is passed as the sender, which each handler checks by its type.
    connect(dialog.PaColor, &ColorPanel::clicked, this,
            guarded([this, panel = dialog.PaColor] { BorderColorClick(panel); }));
    connect(dialog.SpWidth, &SpinEdit::changed, this,
            guarded([this, spin = dialog.SpWidth] { BorderWidthChange(spin); }));
    // Read before the dialog opens, because the handlers overwrite the stored values while it is
    // open.
    const TColor oldColor = RoleSettings().BorderColor[FServerMode];
    dialog.PaColor->setColor(oldColor);
    dialog.ColorDlg->setColor(oldColor);
    const qint32 oldWidth = RoleSettings().BorderWidth[FServerMode];
    // A stored width beyond the spin edit's range shows, and applies, its nearest value.
    dialog.SpWidth->setValue(oldWidth);
    dialog.exec();
    if (dialog.modalResult() != ModalOK) {
        SetBorderColor(oldColor);
        RoleSettings().BorderWidth[FServerMode] = oldWidth;
        ArrangePanels();
    }
}

// Throws EInvalidCast unless the sender is a SpinEdit; the new width goes to the current role's
// setting and ArrangePanels lays the window out again.
void TFoChat::BorderWidthChange(QObject *sender)
{
    auto *spinEdit = qobject_cast<SpinEdit *>(sender);
    if (!spinEdit)
        throw EInvalidCast();
    RoleSettings().BorderWidth[FServerMode] = spinEdit->value();
    ArrangePanels();
}

void TFoChat::BorderColorClick(QObject *sender)
{
    auto *panel = qobject_cast<ColorPanel *>(sender);
    if (!panel)
        throw EInvalidCast();
    // The colour panel must sit directly in the Border Options dialog, whose colour dialog it
    // opens.
    auto *dialog = qobject_cast<TFoEinst *>(panel->parentWidget());
    if (!dialog)
        throw EInvalidCast();
    // A cancelled colour dialog changes neither the panel nor the border.
    if (!dialog->ColorDlg->execute())
        return;
    panel->setColor(dialog->ColorDlg->color());
    SetBorderColor(dialog->ColorDlg->color());
}

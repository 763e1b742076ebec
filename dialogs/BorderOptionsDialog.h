// SPDX-License-Identifier: GPL-3.0-or-later
// The Border Options dialog TFoEinst: border width and colour of the current role.
#pragma once

#include "widgets/ModalForm.h"

class ColorDialog;
class ColorPanel;
class QFrame;
class QLabel;
class QPushButton;
class SpinEdit;

// The Border Options dialog for the current role's border colour and width. It holds no state
// of its own: while it is open the main window handles SpWidth's changed() and PaColor's
// clicked(), and after it has closed the main window reads modalResult().
class TFoEinst : public ModalForm
{
    Q_OBJECT
public:
    explicit TFoEinst(QWidget *owner = nullptr);

    QPushButton *BuOK = nullptr;
    QPushButton *BuCancel = nullptr;
    ColorDialog *ColorDlg = nullptr;
    SpinEdit *SpWidth = nullptr;
    QFrame *Bevel1 = nullptr;
    ColorPanel *PaColor = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

    // Sees every key that no button took: Enter or Esc held with Shift, Ctrl or Alt close the
    // dialog with ModalCancel. key is a Qt::Key.
    void FormKeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
};

// The Border Options dialog TFoEinst: border width and colour of the current role.
#pragma once

#include "platform/ModalForm.h"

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

    QPushButton *BuOK;
    QPushButton *BuCancel;
    ColorDialog *ColorDlg;
    SpinEdit *SpWidth;
    QFrame *Bevel1;
    ColorPanel *PaColor;
    QLabel *Label1;
    QLabel *Label2;

    // Sees every key that no button took: Enter or Esc held with Shift, Ctrl or Alt close the
    // dialog with ModalCancel. key is a Qt::Key.
    void FormKeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
};

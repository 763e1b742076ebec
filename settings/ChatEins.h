#pragma once

#include "platform/FormPosition.h"
#include "platform/ModalForm.h"

#include <QSize>
#include <QString>

class ColorDialog;
class ColorPanel;
class QFontMetrics;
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

// Asks for one line of text in a dialog built for the call, sized in dialog units of its font.
// On OK value becomes the text as typed and the result is true; otherwise value stays as it
// was. MainFormCenter centres the dialog on mainWindow, or on the active window when that is
// nullptr.
bool InputQueryPos(const QString &caption, const QString &prompt, QString &value,
                   FormPosition position, QWidget *mainWindow = nullptr);

// The average width of "A" to "Z" and "a" to "z" (remainder dropped) and the text height.
QSize AverageCharSize(const QFontMetrics &metrics);

// SPDX-License-Identifier: GPL-3.0-or-later
// A modal form with the dialog keys, modal results and placement of the program's dialogs.
#pragma once

#include "widgets/FormPosition.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QPushButton;
class WindowFrame;

// What closed a modal form. Closing by the close box or by close() gives ModalCancel.
enum ModalResult : int
{
    ModalOK = 1,
    ModalCancel = 2
};

// A form that is shown modally and handles keys as the program's dialogs do:
// - Enter or Esc pressed without Shift, Ctrl or Alt goes to the buttons first: Enter to the
//   focused button, or to the default button when the focus is elsewhere; Esc to the cancel
//   button. A multi-line text box keeps both keys for itself.
// - With key preview on, keyDown sees every key that no button took, before the focused
//   control does. Buttons never click on Enter or Esc held with a modifier.
// It is placed where its position says, again once the window manager has framed it, and a
// form that gets minimised comes straight back.
class ModalForm : public QDialog
{
    Q_OBJECT
public:
    explicit ModalForm(QWidget *owner = nullptr);

    // ModalOK or ModalCancel once the form has closed.
    int modalResult() const { return result(); }
    // Clicking button closes the form with result.
    void setModalResult(QAbstractButton *button, int result);
    void setDefaultButton(QPushButton *button);
    void setCancelButton(QPushButton *button);
    void setKeyPreview(bool on) { FKeyPreview = on; }
    // Applied each time the form is shown.
    void setPosition(FormPosition position, QWidget *mainWindow = nullptr);
    // A dialog border: the client area cannot be resized, and only the close box remains.
    void setFixedDialogBorder(int clientWidth, int clientHeight);
    // The form's size with the window manager's frame.
    WindowFrame *frame() const { return FFrame; }

    void setVisible(bool visible) override;
    void reject() override;

signals:
    // key is a Qt::Key.
    void keyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QWidget *receiver, QKeyEvent *event);

    QPointer<QPushButton> FDefaultButton;
    QPointer<QPushButton> FCancelButton;
    bool FKeyPreview = false;
    std::optional<FormPosition> FPosition;
    QPointer<QWidget> FMainWindow;
    WindowFrame *FFrame;
};

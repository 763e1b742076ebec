// SPDX-License-Identifier: GPL-3.0-or-later
// A modal form with the dialog keys, modal results and placement of the program's dialogs.
#include "widgets/ModalForm.h"
#include "widgets/DialogWindow.h"
#include "widgets/WindowFrame.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A multi-line text box takes Enter and Esc itself, so they never reach the buttons.
bool keepsDialogKeys(QWidget *widget)
{
    return qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget);
}
} // namespace

ModalForm::ModalForm(QWidget *owner) : QDialog(owner)
{
    // The forms share the button face as their background; a background role would pass on
    // to child panels and hide their own colour.
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);
    keepFromMinimising(this);
    FFrame = new WindowFrame(this);
    // Placed again once the window manager has framed the form: before, its size on screen
    // is only a guess.
    connect(FFrame, &WindowFrame::frameChanged, this, [this] {
        if (FPosition && isVisible())
            placeForm(this, *FPosition, FMainWindow);
    });
}

void ModalForm::setModalResult(QAbstractButton *button, int result)
{
    connect(button, &QAbstractButton::clicked, this, [this, result] { done(result); });
}

void ModalForm::setDefaultButton(QPushButton *button)
{
    FDefaultButton = button;
    button->setDefault(true);
}

void ModalForm::setCancelButton(QPushButton *button)
{
    FCancelButton = button;
}

void ModalForm::setPosition(FormPosition position, QWidget *mainWindow)
{
    FPosition = position;
    FMainWindow = mainWindow;
}

void ModalForm::setFixedDialogBorder(int clientWidth, int clientHeight)
{
    setFixedDialogHints(this);
    setFixedSize(clientWidth, clientHeight);
}

void ModalForm::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Key preview: the form sees each key before the control that has the focus.
        installEventFilter(this);
        for (QWidget *child : findChildren<QWidget *>())
            child->installEventFilter(this);
        if (FPosition)
            placeForm(this, *FPosition, FMainWindow);
    }
    QDialog::setVisible(visible);
}

void ModalForm::reject()
{
    done(ModalCancel);
}

bool ModalForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // A key that the focused control passes on reaches its parents too; it counts once.
    QWidget *receiver = focusWidget() ? focusWidget() : this;
    if (watched != receiver)
        return false;
    return handleKey(receiver, static_cast<QKeyEvent *>(event));
}

void ModalForm::keyPressEvent(QKeyEvent *event)
{
    // The dialog keys have been dealt with before the focused control saw the key.
    event->ignore();
}

bool ModalForm::handleKey(QWidget *receiver, QKeyEvent *event)
{
    const int key = event->key();
    const bool dialogKey = isEnter(key) || key == Qt::Key_Escape;
    const bool plain =
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (dialogKey && plain && !keepsDialogKeys(receiver)) {
        QPushButton *button = FCancelButton;
        if (isEnter(key)) {
            button = qobject_cast<QPushButton *>(receiver);
            if (!button)
                button = FDefaultButton;
        }
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    if (FKeyPreview) {
        const QPointer<QWidget> alive = receiver;
        emit keyDown(receiver, key, event->modifiers());
        if (!alive)
            return true;
    }
    return dialogKey && qobject_cast<QAbstractButton *>(receiver);
}

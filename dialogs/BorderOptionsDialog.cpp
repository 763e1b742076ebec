// SPDX-License-Identifier: GPL-3.0-or-later
// The Border Options dialog TFoEinst: border width and colour of the current role.
#include "dialogs/BorderOptionsDialog.h"
#include "core/HandlerGuard.h"
#include "widgets/ColorDialog.h"
#include "widgets/ColorPanel.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/SpinEdit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TFoEinst::TFoEinst(QWidget *owner) : ModalForm(owner)
{
    setFixedDialogBorder(193, 150);
    setWindowTitle(QStringLiteral("Border Options"));
    setFont(defaultDialogFont());
    setPosition(FormPosition::MainFormCenter);

    BuOK = makeButton(QStringLiteral("OK"), QRect(19, 116, 65, 25), this);
    BuCancel = makeButton(QStringLiteral("Cancel"), QRect(107, 116, 65, 25), this);
    ColorDlg = new ColorDialog(this);
    SpWidth = new SpinEdit(this);
    SpWidth->setGeometry(104, 28, 57, 22);
    SpWidth->setRange(0, 20);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setGeometry(12, 12, 165, 89);
    // A bevel is drawn on the form itself, beneath every control.
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Bevel1->lower();
    PaColor = new ColorPanel(this);
    PaColor->setGeometry(104, 60, 57, 25);
    Label1 = makeLabel(QStringLiteral("Border Width:"), 24, 32, this);
    Label2 = makeLabel(QStringLiteral("Border &Color:"), 24, 64, this);
    // The captions name the width box and the colour panel; Alt+C opens the colour dialog,
    // since the panel is no tab stop.
    Label1->setBuddy(SpWidth);
    PaColor->setCaption(Label2);
    Label2->adjustSize();

    setDefaultButton(BuOK);
    setCancelButton(BuCancel);
    setModalResult(BuOK, ModalOK);
    setModalResult(BuCancel, ModalCancel);
    setKeyPreview(true);
    connect(this, &ModalForm::keyDown, this,
            [this](QObject *sender, int key, Qt::KeyboardModifiers shift) {
                runHandler([&] { FormKeyDown(sender, key, shift); });
            });

    setTabOrder(BuOK, BuCancel);
    setTabOrder(BuCancel, SpWidth);
    BuOK->setFocus();
}

void TFoEinst::FormKeyDown(QObject *, int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        close();
}

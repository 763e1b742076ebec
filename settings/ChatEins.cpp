/*
 * Builds the Border Options dialog's controls at fixed places and links its buttons to modal
 * results, and offers a one-line text query whose dialog is built, run and destroyed within one
 * call. TFoEinst's constructor only lays out and connects; reading SpWidth and PaColor is left to
 * the code that opens it. InputQueryPos sizes everything from AverageCharSize, in quarters of the
 * average letter width and eighths of the font height, so the query grows with its font. Only a
 * ModalOK result from exec() copies the typed text back into value.
 */
#include "settings/ChatEins.h"
#include "platform/ColorDialog.h"
#include "platform/ColorPanel.h"
#include "platform/DialogFont.h"
#include "platform/Labels.h"
#include "platform/MulDiv.h"
#include "platform/SpinEdit.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// QLineEdit cuts both typed text and the text set from value to this many characters, so an
// accepted value can come back shorter than it went in.
constexpr int InputQueryMaxLength = 255;

QPushButton *makeButton(const QString &caption, const QRect &place, QWidget *parent)
{
    // Parented to the form, so Qt deletes the button with it.
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    return button;
}
} // namespace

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
    // Widths outside 0 to 20 cannot be entered.
    SpWidth->setRange(0, 20);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setGeometry(12, 12, 165, 89);
    // A bevel is drawn on the form itself, beneath every control.
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without lower(), the bevel would stack above the buttons and SpWidth made before it and hide
    // them; PaColor and the labels, made later, stack above it anyway.
    Bevel1->lower();
    PaColor = new ColorPanel(this);
    PaColor->setGeometry(104, 60, 57, 25);
    Label1 = makeLabel(QStringLiteral("Border Width:"), 24, 32, this);
    Label2 = makeLabel(QStringLiteral("Border Color:"), 24, 64, this);

    setDefaultButton(BuOK);
    setCancelButton(BuCancel);
    setModalResult(BuOK, ModalOK);
    setModalResult(BuCancel, ModalCancel);
    setKeyPreview(true);
    connect(this, &ModalForm::keyDown, this, &TFoEinst::FormKeyDown);

    setTabOrder(BuOK, BuCancel);
    setTabOrder(BuCancel, SpWidth);
    // The dialog opens with OK focused; tab then goes OK, Cancel, SpWidth.
    BuOK->setFocus();
}

void TFoEinst::FormKeyDown(QObject *, int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        close();
}

QSize AverageCharSize(const QFontMetrics &metrics)
{
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QLatin1Char(c);
    // 52 is the count of letters added above; integer division drops the rest, e.g. 370 pixels for
    // all letters gives width 7.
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
    // With cx 8 and cy 16, the form is 180*8/4 = 360 by 63*16/8 = 126 pixels.
    form.setFixedDialogBorder(MulDiv(180, cx, 4), MulDiv(63, cy, 8));
    form.setWindowTitle(caption);
    form.setPosition(position, mainWindow);

    QLabel *label = makeLabel(prompt, MulDiv(8, cx, 4), MulDiv(8, cy, 8), &form);
    auto *edit = new QLineEdit(&form);
    edit->setGeometry(label->x(), MulDiv(19, cy, 8), MulDiv(164, cx, 4), edit->sizeHint().height());
    edit->setMaxLength(InputQueryMaxLength);
    edit->setText(value);
    // Selected so that the first key typed replaces the old value instead of adding to it.
    edit->selectAll();

    const int buttonTop = MulDiv(41, cy, 8);
    const QSize buttonSize(MulDiv(50, cx, 4), MulDiv(14, cy, 8));
    QPushButton *ok = makeButton(QStringLiteral("OK"),
                                 QRect(QPoint(MulDiv(38, cx, 4), buttonTop), buttonSize), &form);
    QPushButton *cancel = makeButton(
        QStringLiteral("Cancel"), QRect(QPoint(MulDiv(92, cx, 4), buttonTop), buttonSize), &form);
    form.setModalResult(ok, ModalOK);
    form.setDefaultButton(ok);
    form.setModalResult(cancel, ModalCancel);
    form.setCancelButton(cancel);

    // Focus goes to the edit, not the OK button, so the user can type at once; Enter still reaches
    // the default OK button.
    edit->setFocus();
    if (form.exec() != ModalOK)
        return false;
    value = edit->text();
    return true;
}

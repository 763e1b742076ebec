// SPDX-License-Identifier: GPL-3.0-or-later
// The Border Options and address dialogs, the colour picker, the spin edit and the dialog keys.
#include "core/MulDiv.h"
#include "dialogs/AddressDialog.h"
#include "dialogs/BorderOptionsDialog.h"
#include "tests/support/widgets/ModalDriver.h"
#include "widgets/ColorDialog.h"
#include "widgets/ColorPanel.h"
#include "widgets/Colors.h"
#include "widgets/MessageBoxes.h"
#include "widgets/SpinEdit.h"

#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Maps a name from borderOptionsLayout_data to the form's member. A name not in the table gives
// nullptr through QHash::value, which the QVERIFY in borderOptionsLayout then catches.
QWidget *borderControl(TFoEinst &form, const QString &name)
{
    const QHash<QString, QWidget *> controls = {
        {"BuOK", form.BuOK},     {"BuCancel", form.BuCancel}, {"SpWidth", form.SpWidth},
        {"Bevel1", form.Bevel1}, {"PaColor", form.PaColor},   {"Label1", form.Label1},
        {"Label2", form.Label2}};
    return controls.value(name);
}

// The spin edit of the Border Options dialog, with its text set without a change signal.
void setQuietly(SpinEdit &spin, const QString &text)
{
    // The blocker lasts until return. Spies created after this call see only later edits, and the
    // spin edit emits again once the blocker is gone.
    const QSignalBlocker blocker(spin);
    spin.setText(text);
}

// The value every address-dialog run starts with. Cancelled runs must leave the caller's string
// equal to it.
const QString StartAddress = QStringLiteral("10.0.0.1");
} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void borderOptionsLayout_data();
    void borderOptionsLayout();
    void borderOptionsCloses_data();
    void borderOptionsCloses();
    void colorPanelClicks_data();
    void colorPanelClicks();
    void colorDialogRuns_data();
    void colorDialogRuns();
    void colorDialogKeepsItsCustomColors();
    void colorsConvert_data();
    void colorsConvert();

    void spinEditTyping_data();
    void spinEditTyping();
    void spinEditEmptied();
    void spinEditSetValue_data();
    void spinEditSetValue();
    void spinEditSteps_data();
    void spinEditSteps();
    void spinEditLeaving_data();
    void spinEditLeaving();

    void mulDiv_data();
    void mulDiv();
    void averageCharSize();
    void inputQueryLayout();
    void inputQueryCloses_data();
    void inputQueryCloses();
    void inputQueryStopsAt255();
    void inputQueryPlacement_data();
    void inputQueryPlacement();

    void fixedDialogsHaveACloseBoxOnly_data();
    void fixedDialogsHaveACloseBoxOnly();
};

void DialogsTest::borderOptionsLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    // Control geometries are in client pixels. The OK and Cancel buttons share top 116 and size 65
    // × 25.
    QTest::newRow("OK") << "BuOK" << QRect(19, 116, 65, 25);
    QTest::newRow("Cancel") << "BuCancel" << QRect(107, 116, 65, 25);
    QTest::newRow("spin edit") << "SpWidth" << QRect(104, 28, 57, 22);
    QTest::newRow("bevel") << "Bevel1" << QRect(12, 12, 165, 89);
    QTest::newRow("colour panel") << "PaColor" << QRect(104, 60, 57, 25);
    // Labels are sized to their text: only their place is fixed.
    QTest::newRow("width label") << "Label1" << QRect(24, 32, 0, 0);
    QTest::newRow("colour label") << "Label2" << QRect(24, 64, 0, 0);
}

void DialogsTest::borderOptionsLayout()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);
    TFoEinst form;
    QCOMPARE(form.size(), QSize(193, 150));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.windowTitle(), QStringLiteral("Border Options"));
    QWidget *widget = borderControl(form, control);
    QVERIFY(widget);
    // A zero-size QRect is empty. This is how the label rows choose the check of position alone.
    if (place.isEmpty())
        QCOMPARE(widget->pos(), place.topLeft());
    else
        QCOMPARE(widget->geometry(), place);
    // The bevel lies beneath the controls inside it.
    QWidget *hit = form.childAt(QPoint(110, 35));
    // Point (110, 35) lies inside the bevel (12..176, 12..100) and inside the spin edit (104..160,
    // 28..49). The hit must be the spin edit or one of its children, so the bevel cannot cover it.
    QVERIFY(hit == form.SpWidth || form.SpWidth->isAncestorOf(hit));
}

void DialogsTest::borderOptionsCloses_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("result");
    // Result 1 marks the rows that end on OK, and 2 the rows that end cancelled.
    QTest::newRow("Enter at once") << "Return" << 1;
    QTest::newRow("keypad Enter") << "Enter" << 1;
    QTest::newRow("OK clicked") << "click:OK" << 1;
    // The rows fix the Tab order from OK: one Tab reaches Cancel and two reach the spin edit,
    // where Enter still confirms. A third Tab comes back to OK.
    QTest::newRow("Enter in the spin edit") << "Tab Tab Return" << 1;
    QTest::newRow("Tab comes round to OK") << "Tab Tab Tab Return" << 1;
    QTest::newRow("Enter after typing a width") << "Tab Tab 7 Return" << 1;
    QTest::newRow("Cancel clicked") << "click:Cancel" << 2;
    QTest::newRow("Enter on Cancel") << "Tab Return" << 2;
    QTest::newRow("Esc") << "Esc" << 2;
    QTest::newRow("Esc in the spin edit") << "Tab Tab Esc" << 2;
    QTest::newRow("close box") << "close" << 2;
    // Enter with Shift or Ctrl, and Esc with Alt, must not give 1. These rows expect the cancelled
    // result even from inside the spin edit.
    QTest::newRow("Shift+Enter") << "Shift+Return" << 2;
    QTest::newRow("Ctrl+Enter") << "Ctrl+Return" << 2;
    QTest::newRow("Alt+Esc") << "Alt+Esc" << 2;
    QTest::newRow("Shift+Enter in the spin edit") << "Tab Tab Shift+Return" << 2;
}

void DialogsTest::borderOptionsCloses()
{
    QFETCH(QString, steps);
    QFETCH(int, result);
    TFoEinst form;
    QWidget *focusAtStart = nullptr;
    ModalDriver::whenModal([&](QWidget *dialog) {
        focusAtStart = dialog->focusWidget();
        ModalDriver::perform(dialog, steps);
    });
    // exec's return value and modalResult() must agree.
    QCOMPARE(form.exec(), result);
    QCOMPARE(form.modalResult(), result);
    // Whatever the steps, the focus at the moment the form becomes modal is on BuOK.
    QCOMPARE(focusAtStart, form.BuOK);
}

void DialogsTest::colorPanelClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("releasedAt");
    QTest::addColumn<int>("clicks");
    // Each press is at (10, 10). A click counts only for the left button released inside the 57 ×
    // 25 panel; x = 80 is past its width, and a right click never counts.
    QTest::newRow("left click") << Qt::LeftButton << QPoint(10, 10) << 1;
    QTest::newRow("right click") << Qt::RightButton << QPoint(10, 10) << 0;
    QTest::newRow("released outside") << Qt::LeftButton << QPoint(80, 10) << 0;
}

void DialogsTest::colorPanelClicks()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, releasedAt);
    QFETCH(int, clicks);
    ColorPanel panel;
    panel.resize(57, 25);
    QSignalSpy clicked(&panel, &ColorPanel::clicked);
    QTest::mousePress(&panel, button, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&panel, button, Qt::NoModifier, releasedAt);
    QCOMPARE(clicked.count(), clicks);
}

void DialogsTest::colorDialogRuns_data()
{
    QTest::addColumn<TColor>("start");
    QTest::addColumn<QColor>("shownAtStart");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<TColor>("kept");
    // TColor keeps red in the lowest byte. So 0x008000 is (0, 128, 0), and the (1, 2, 3) the hook
    // picks is stored as 0x030201.
    QTest::newRow("confirmed") << TColor(0x008000) << QColor(0, 128, 0) << true << TColor(0x030201);
    QTest::newRow("cancelled") << TColor(0x008000) << QColor(0, 128, 0) << false
                               << TColor(0x008000);
    // A system colour is first shown as the palette's Button colour. Once the dialog is confirmed,
    // the picked RGB replaces it.
    QTest::newRow("system colour becomes RGB")
        << TColor(0x8000000F) << QGuiApplication::palette().color(QPalette::Button) << true
        << TColor(0x030201);
}

void DialogsTest::colorDialogRuns()
{
    QFETCH(TColor, start);
    QFETCH(QColor, shownAtStart);
    QFETCH(bool, confirm);
    QFETCH(TColor, kept);
    ColorDialog colorDialog;
    colorDialog.setColor(start);
    QColor shown;
    ModalDriver::whenModal([&](QWidget *dialog) {
        auto *picker = qobject_cast<QColorDialog *>(dialog);
        // Any modal window that is not a QColorDialog is closed, so exec cannot hang. shown then
        // stays invalid and the comparison below fails.
        if (!picker) {
            dialog->close();
            return;
        }
        shown = picker->currentColor();
        picker->setCurrentColor(QColor(1, 2, 3));
        // Accept keeps the (1, 2, 3) just set. Reject must leave the start colour, as in the
        // "cancelled" row.
        confirm ? picker->accept() : picker->reject();
    });
    QCOMPARE(colorDialog.execute(), confirm);
    QCOMPARE(shown, shownAtStart);
    QCOMPARE(colorDialog.color(), kept);
}

// customColor(0) is a process-wide QColorDialog setting. Each ColorDialog must show white in slot
// 0 at first and keep its own custom colours across its own runs. The program's value must be back
// once the dialogs are done.
void DialogsTest::colorDialogKeepsItsCustomColors()
{
    const QColor programColor = QColorDialog::customColor(0);
    auto customColorInPicker = [](ColorDialog &colorDialog, const QColor &set) {
        QColor seen;
        ModalDriver::whenModal([&](QWidget *dialog) {
            seen = QColorDialog::customColor(0);
            if (set.isValid())
                QColorDialog::setCustomColor(0, set);
            dialog->close();
        });
        colorDialog.execute();
        return seen;
    };
    // The first dialog shows white and gets red. Its second run must show that red. A new dialog
    // must show white again.
    ColorDialog first;
    QCOMPARE(customColorInPicker(first, Qt::red), QColor(Qt::white));
    QCOMPARE(customColorInPicker(first, QColor()), QColor(Qt::red));
    ColorDialog second;
    QCOMPARE(customColorInPicker(second, QColor()), QColor(Qt::white));
    QCOMPARE(QColorDialog::customColor(0), programColor);
}

void DialogsTest::colorsConvert_data()
{
    const QPalette palette = QGuiApplication::palette();
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<bool>("plain");
    QTest::newRow("black") << TColor(0x000000) << QColor(0, 0, 0) << true;
    QTest::newRow("red in the lowest byte") << TColor(0x0000FF) << QColor(255, 0, 0) << true;
    QTest::newRow("blue in the third byte") << TColor(0xFF0000) << QColor(0, 0, 255) << true;
    // Byte order traced: 0x563412 gives red 0x12, green 0x34 and blue 0x56.
    QTest::newRow("mixed") << TColor(0x563412) << QColor(0x12, 0x34, 0x56) << true;
    QTest::newRow("button face") << TColor(0x8000000F) << palette.color(QPalette::Button) << false;
    QTest::newRow("window") << TColor(0x80000005) << palette.color(QPalette::Base) << false;
    QTest::newRow("window text") << TColor(0x80000008) << palette.color(QPalette::Text) << false;
    // A highest byte of 0x80 with an unknown index, or any other nonzero highest byte, must show
    // gray.
    QTest::newRow("unknown system colour") << TColor(0x800000FF) << QColor(Qt::gray) << false;
    QTest::newRow("other highest byte") << TColor(0x1FFFFFFF) << QColor(Qt::gray) << false;
}

void DialogsTest::colorsConvert()
{
    QFETCH(TColor, color);
    QFETCH(QColor, shown);
    QFETCH(bool, plain);
    QCOMPARE(colorFromTColor(color), shown);
    // Only plain colours go back to the same TColor. System colours and the gray fallbacks are
    // checked one way only.
    if (plain)
        QCOMPARE(tColorFromColor(shown), color);
}

void DialogsTest::spinEditTyping_data()
{
    // The separator is taken from the current locale, so the decimal row types the character the
    // locale uses.
    const QString separator = QLocale().decimalPoint();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "12"
                            << "12" << 12;
    // Letters and blanks are refused key by key: "1a 2b" leaves "12", and only the two digits
    // count as changes.
    QTest::newRow("letters and blanks refused") << "1a 2b"
                                                << "12" << 12;
    // The range 0..20 is not enforced while typing, so "-3" and "35" stay as typed and value()
    // reports them.
    QTest::newRow("minus sign, below range") << "-3"
                                             << "-3" << -3;
    QTest::newRow("plus sign") << "+7"
                               << "+7" << 7;
    QTest::newRow("above range") << "35"
                                 << "35" << 35;
    // A decimal text is accepted as typed, but value() gives 0 because it is not a whole number.
    QTest::newRow("decimal separator") << "1" + separator + "5"
                                       << "1" + separator + "5" << 0;
}

void DialogsTest::spinEditTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, value);
    SpinEdit spin;
    spin.setRange(0, 20);
    // The spin edit starts empty, so the typed characters form the whole text.
    setQuietly(spin, QString());
    QSignalSpy changed(&spin, &SpinEdit::changed);
    QTest::keyClicks(&spin, typed);
    QCOMPARE(spin.text(), text);
    QCOMPARE(spin.value(), value);
    // Every accepted character changes the text once.
    QCOMPARE(changed.count(), text.size());
}

void DialogsTest::spinEditEmptied()
{
    SpinEdit spin;
    spin.setRange(0, 20);
    spin.setValue(7);
    QSignalSpy changed(&spin, &SpinEdit::changed);
    // Select-all then Backspace empties the text in one edit, which gives one change. Empty text
    // reads as value 0.
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_Backspace);
    QCOMPARE(spin.text(), QString());
    QCOMPARE(spin.value(), 0);
    QCOMPARE(changed.count(), 1);
}

void DialogsTest::spinEditSetValue_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("changes");
    // The rows show SpWidth clamping setValue to 0..20. A change is signalled only when the shown
    // text differs, so 25 on "20" gives no signal.
    QTest::newRow("above range") << "0" << 25 << "20" << 1;
    QTest::newRow("below range") << "5" << -5 << "0" << 1;
    QTest::newRow("in range") << "0" << 4 << "4" << 1;
    QTest::newRow("text stays 0") << "0" << 0 << "0" << 0;
    QTest::newRow("text stays 20") << "20" << 25 << "20" << 0;
    // Empty text set to 0 shows "0", and that counts as one change.
    QTest::newRow("empty text") << "" << 0 << "0" << 1;
}

void DialogsTest::spinEditSetValue()
{
    QFETCH(QString, before);
    QFETCH(int, value);
    QFETCH(QString, shown);
    QFETCH(int, changes);
    TFoEinst form;
    // before is set with signals blocked, so only setValue's own change reaches the spy.
    setQuietly(*form.SpWidth, before);
    QSignalSpy changed(form.SpWidth, &SpinEdit::changed);
    form.SpWidth->setValue(value);
    QCOMPARE(form.SpWidth->text(), shown);
    QCOMPARE(changed.count(), changes);
}

void DialogsTest::spinEditSteps_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("after");
    QTest::newRow("Up") << "5"
                        << "Up"
                        << "6";
    QTest::newRow("Down") << "5"
                          << "Down"
                          << "4";
    QTest::newRow("Up at the maximum") << "20"
                                       << "Up"
                                       << "20";
    QTest::newRow("Down at the minimum") << "0"
                                         << "Down"
                                         << "0";
    // Empty text steps as value 0 and stays at the minimum. From "35" the step result is clamped,
    // giving 20 and not 36.
    QTest::newRow("Down from empty") << ""
                                     << "Down"
                                     << "0";
    QTest::newRow("Up from above range") << "35"
                                         << "Up"
                                         << "20";
    QTest::newRow("up arrow") << "5"
                              << "up arrow"
                              << "6";
    QTest::newRow("down arrow") << "5"
                                << "down arrow"
                                << "4";
}

void DialogsTest::spinEditSteps()
{
    QFETCH(QString, before);
    QFETCH(QString, how);
    QFETCH(QString, after);
    SpinEdit spin;
    spin.setRange(0, 20);
    // The same size as SpWidth in the Border Options dialog, so the arrow buttons are laid out as
    // they are there.
    spin.resize(57, 22);
    setQuietly(spin, before);
    if (how == QLatin1String("Up"))
        QTest::keyClick(&spin, Qt::Key_Up);
    else if (how == QLatin1String("Down"))
        QTest::keyClick(&spin, Qt::Key_Down);
    else
        QTest::mouseClick(how == QLatin1String("up arrow") ? spin.upButton() : spin.downButton(),
                          Qt::LeftButton);
    QCOMPARE(spin.text(), after);
}

void DialogsTest::spinEditLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterLeaving");
    // Leaving clamps into 0..20: 35 becomes 20 and -4 becomes 0. An empty text stays empty and
    // does not become "0".
    QTest::newRow("above range") << "35"
                                 << "20";
    QTest::newRow("below range") << "-4"
                                 << "0";
    QTest::newRow("in range") << "7"
                              << "7";
    QTest::newRow("empty") << ""
                           << "";
}

void DialogsTest::spinEditLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, afterLeaving);
    QWidget window;
    auto *spin = new SpinEdit(&window);
    spin->setRange(0, 20);
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(spin);
    layout->addWidget(other);
    window.show();
    // Focus changes take effect only in an active window, so the test waits for activation before
    // moving focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    spin->selectAll();
    // Clears any text already there, so the typed characters form the whole text before leaving.
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, typed);
    // Moving the focus to the other edit is the "leaving" that triggers the clamp.
    other->setFocus();
    QCOMPARE(spin->text(), afterLeaving);
    // An arrow takes the focus back into the spin edit.
    QTest::mouseClick(spin->upButton(), Qt::LeftButton);
    QVERIFY(spin->hasFocus());
}

void DialogsTest::mulDiv_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("result");
    // The input dialog with 6 × 13 dialog units: client 270 × 102, label 12, 13, edit 12, 31
    // width 246, buttons 75 × 23 at top 67, OK at 57, Cancel at 138.
    QTest::newRow("client width") << 180 << 6 << 4 << 270;
    QTest::newRow("client height") << 63 << 13 << 8 << 102;
    QTest::newRow("label top") << 8 << 13 << 8 << 13;
    QTest::newRow("edit top") << 19 << 13 << 8 << 31;
    QTest::newRow("edit width") << 164 << 6 << 4 << 246;
    QTest::newRow("button top") << 41 << 13 << 8 << 67;
    QTest::newRow("button height") << 14 << 13 << 8 << 23;
    QTest::newRow("OK left") << 38 << 6 << 4 << 57;
    QTest::newRow("Cancel left") << 92 << 6 << 4 << 138;
    // Halves round away from zero: 3 / 2 = 1.5 gives 2, -1.5 gives -2, and 5 / -2 = -2.5 gives -3.
    QTest::newRow("half rounds up") << 3 << 1 << 2 << 2;
    QTest::newRow("negative half rounds down") << -3 << 1 << 2 << -2;
    QTest::newRow("negative divisor") << 5 << 1 << -2 << -3;
    // The product 10^10 does not fit in 32 bits. It must be carried in 64 bits so that the result
    // is 100000.
    QTest::newRow("64-bit product") << 100000 << 100000 << 100000 << 100000;
    // A divisor of 0 gives -1. So does 0x40000000 × 4 / 2 = 2^31, which is one past the largest
    // int.
    QTest::newRow("divisor 0") << 5 << 1 << 0 << -1;
    QTest::newRow("result too large") << 0x40000000 << 4 << 2 << -1;
}

void DialogsTest::mulDiv()
{
    QFETCH(int, n);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(int, result);
    QCOMPARE(MulDiv(n, m, d), result);
}

void DialogsTest::averageCharSize()
{
    // The font is set by pixel size, so the check does not depend on screen DPI.
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(11);
    const QFontMetrics metrics(mono);
    // In a fixed-pitch font the 52 letters are as wide as any 52 characters.
    QCOMPARE(
        AverageCharSize(metrics),
        QSize(metrics.horizontalAdvance(QString(52, QLatin1Char('x'))) / 52, metrics.height()));
}

void DialogsTest::inputQueryLayout()
{
    QSize client, labelSize, charSize;
    QRect label, edit, ok, cancel;
    QWidget *focused = nullptr;
    QLineEdit *editBox = nullptr;
    QString caption, selected;
    // The hook records the layout, the focus and the selection, then closes the dialog. That makes
    // InputQueryPos return false.
    ModalDriver::whenModal([&](QWidget *dialog) {
        charSize = AverageCharSize(QFontMetrics(dialog->font()));
        client = dialog->size();
        caption = dialog->windowTitle();
        label = dialog->findChild<QLabel *>()->geometry();
        editBox = dialog->findChild<QLineEdit *>();
        edit = editBox->geometry();
        selected = editBox->selectedText();
        focused = dialog->focusWidget();
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            (button->text() == QLatin1String("OK") ? ok : cancel) = button->geometry();
        dialog->close();
    });
    QString value = StartAddress;
    QVERIFY(!InputQueryPos("Server to connect to", "Address:", value, FormPosition::ScreenCenter));
    const int cx = charSize.width();
    const int cy = charSize.height();
    // A zero character size would make every expected rectangle collapse, so it is rejected first.
    QVERIFY(cx > 0 && cy > 0);
    QCOMPARE(caption, QStringLiteral("Server to connect to"));
    // The client is 180 × 63 dialog units. With cx 6 and cy 13 that is 270 × 102, as in the mulDiv
    // rows.
    QCOMPARE(client, QSize(MulDiv(180, cx, 4), MulDiv(63, cy, 8)));
    QCOMPARE(label.topLeft(), QPoint(MulDiv(8, cx, 4), MulDiv(8, cy, 8)));
    // The edit shares the label's left edge and sits 19 vertical units from the top.
    QCOMPARE(edit.topLeft(), QPoint(label.left(), MulDiv(19, cy, 8)));
    QCOMPARE(edit.width(), MulDiv(164, cx, 4));
    // Both buttons are 50 × 14 dialog units and share the top of 41 units. With 6 × 13 this is 75
    // × 23.
    const QSize buttonSize(MulDiv(50, cx, 4), MulDiv(14, cy, 8));
    QCOMPARE(ok, QRect(QPoint(MulDiv(38, cx, 4), MulDiv(41, cy, 8)), buttonSize));
    QCOMPARE(cancel, QRect(QPoint(MulDiv(92, cx, 4), MulDiv(41, cy, 8)), buttonSize));
    QCOMPARE(focused, editBox);
    // The start value is fully selected, so the first typed character replaces it.
    QCOMPARE(selected, StartAddress);
}

void DialogsTest::inputQueryCloses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("value");
    QTest::newRow("OK at once") << ""
                                << "click:OK" << true << StartAddress;
    QTest::newRow("Enter at once") << ""
                                   << "Return" << true << StartAddress;
    QTest::newRow("typing replaces the value") << "server"
                                               << "Return" << true << "server";
    // Leading, inner and trailing blanks are returned untouched.
    QTest::newRow("blanks kept") << "  a b  "
                                 << "Return" << true << "  a b  ";
    // Backspace removes the selected start value, and OK then returns an empty string.
    QTest::newRow("emptied") << ""
                             << "Backspace click:OK" << true << "";
    QTest::newRow("Enter on OK") << "x"
                                 << "Tab Return" << true << "x";
    QTest::newRow("Cancel after typing") << "x"
                                         << "click:Cancel" << false << StartAddress;
    // The Tab order runs edit, OK, Cancel: one Tab puts Enter on OK, and two put it on Cancel.
    QTest::newRow("Enter on Cancel") << "x"
                                     << "Tab Tab Return" << false << StartAddress;
    QTest::newRow("Esc") << "x"
                         << "Esc" << false << StartAddress;
    // Every cancelled row leaves asked at StartAddress, whatever was typed.
    QTest::newRow("close box") << "x"
                               << "close" << false << StartAddress;
}

void DialogsTest::inputQueryCloses()
{
    QFETCH(QString, typed);
    QFETCH(QString, steps);
    QFETCH(bool, confirmed);
    QFETCH(QString, value);
    ModalDriver::whenModal([&](QWidget *dialog) {
        ModalDriver::typeText(dialog, typed);
        ModalDriver::perform(dialog, steps);
    });
    QString asked = StartAddress;
    QCOMPARE(InputQueryPos("Server to connect to", "Address:", asked, FormPosition::MainFormCenter),
             confirmed);
    QCOMPARE(asked, value);
}

void DialogsTest::inputQueryStopsAt255()
{
    ModalDriver::whenModal([](QWidget *dialog) {
        // 300 characters are typed, and only the first 255 reach the returned value.
        ModalDriver::typeText(dialog, QString(300, QLatin1Char('a')));
        ModalDriver::pressKey(dialog, Qt::Key_Return);
    });
    QString value;
    QVERIFY(InputQueryPos("Server to connect to", "Address:", value, FormPosition::ScreenCenter));
    QCOMPARE(value, QString(255, QLatin1Char('a')));
}

void DialogsTest::inputQueryPlacement_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("passMainWindow");
    QTest::addColumn<bool>("onMainWindow");
    // MainFormCenter centres on the window passed in. Without one it must use the active window,
    // which is mainWindow here. ScreenCenter ignores a passed window.
    QTest::newRow("main window given") << int(FormPosition::MainFormCenter) << true << true;
    QTest::newRow("active window") << int(FormPosition::MainFormCenter) << false << true;
    QTest::newRow("screen centre") << int(FormPosition::ScreenCenter) << true << false;
}

void DialogsTest::inputQueryPlacement()
{
    QFETCH(int, position);
    QFETCH(bool, passMainWindow);
    QFETCH(bool, onMainWindow);
    QWidget mainWindow;
    mainWindow.setGeometry(40, 30, 700, 500);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    QRect placed;
    ModalDriver::whenModal([&](QWidget *dialog) {
        placed = dialog->frameGeometry();
        dialog->close();
    });
    QString value;
    InputQueryPos("Caption", "Prompt:", value, FormPosition(position),
                  passMainWindow ? &mainWindow : nullptr);
    // A placement is checked against the main window's frame or the whole screen of mainWindow.
    const QRect area = onMainWindow ? mainWindow.frameGeometry() : mainWindow.screen()->geometry();
    // Centring uses integer halves. For example, a 300-wide frame over a 700-wide area at left 40
    // gives 40 + 200 = 240.
    QCOMPARE(placed.topLeft(), QPoint(area.left() + (area.width() - placed.width()) / 2,
                                      area.top() + (area.height() - placed.height()) / 2));
}

void DialogsTest::fixedDialogsHaveACloseBoxOnly_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *dialog : {"Border Options", "address dialog", "message box", "error box"})
        QTest::newRow(dialog) << QString::fromLatin1(dialog);
}

void DialogsTest::fixedDialogsHaveACloseBoxOnly()
{
    QFETCH(QString, dialog);
    Qt::WindowFlags flags;
    Qt::WindowType type = Qt::Widget;
    QStringList buttons;
    bool buttonIcons = false;
    bool minimised = false;
    bool cameBack = false;
    ModalDriver::whenModal([&](QWidget *shown) {
        // The hook records the window flags, the type, the button texts, and whether any button
        // carries an icon.
        flags = shown->windowFlags();
        type = shown->windowType();
        for (QPushButton *button : shown->findChildren<QPushButton *>()) {
            buttons.append(button->text());
            buttonIcons = buttonIcons || !button->icon().isNull();
        }
        // Minimised, it comes straight back.
        shown->showMinimized();
        minimised = shown->isMinimized();
        // qWaitFor polls until the dialog is no longer minimised or its timeout runs out.
        cameBack = QTest::qWaitFor([shown] { return !shown->isMinimized(); });
        shown->close();
    });
    // The setting is reset straight after the dialog is opened. This happens before any QCOMPARE
    // can return early and leave it changed for later tests.
    setBoxesAnswerThemselves(false);
    QString value;
    if (dialog == QLatin1String("Border Options"))
        TFoEinst().exec();
    else if (dialog == QLatin1String("address dialog"))
        InputQueryPos("Caption", "Prompt:", value, FormPosition::ScreenCenter);
    else if (dialog == QLatin1String("message box"))
        showMessageBoxCentred(QStringLiteral("text"), nullptr);
    else
        showErrorBox(QStringLiteral("text"));
    resetBoxesAnswerThemselves();
    QCOMPARE(type, Qt::Dialog);
    // A title and a close button are required, and neither the minimise nor the maximise hint may
    // be set.
    QVERIFY(flags.testFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testAnyFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The boxes have one plain OK button, without the style's icon.
    if (dialog.endsWith(QLatin1String("box")))
        QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    // No dialog of the four, box or not, may show a button icon.
    QVERIFY(!buttonIcons);
    // showMinimized must have minimised the dialog, and it must then have come back within the
    // wait.
    QVERIFY(minimised);
    QVERIFY(cameBack);
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"

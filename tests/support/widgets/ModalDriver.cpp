// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: answering modal dialogs.
#include "tests/support/widgets/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace ModalDriver {

namespace {
// Milliseconds between checks for a new modal widget.
constexpr int PollInterval = 10;
// How long a modal widget that has appeared may stay inactive before the action is run on it
// anyway.
constexpr int ActivationWaitMs = 1000;

QWidget *focusTarget(QWidget *window)
{
    QWidget *focused = window->focusWidget();
    return focused ? focused : window;
}
} // namespace

void whenModal(std::function<void(QWidget *)> action, int timeoutMs)
{
    // QPointer turns null if the modal active at call time is destroyed, so a later dialog created
    // at the same address is not mistaken for it.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    // Parented to the application, the timer outlives this call; deleteLater frees it once it has
    // fired for the last time.
    auto *poll = new QTimer(qApp);
    QElapsedTimer waited;
    waited.start();
    // The lambda is copied by value and cannot change its captures, so the time of first sight is
    // kept in a shared timer that each timeout can start.
    auto seen = std::make_shared<QElapsedTimer>();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        bool found = modal && modal != before && modal->isVisible();
        // A person types into the dialog once it is the active window; one that does not get
        // there is acted on all the same, a moment later.
        if (found && !seen->isValid())
            seen->start();
        // Example: a dialog seen at t=0 that never becomes active counts as found at the first
        // poll after 1000 ms.
        if (found && !modal->isActiveWindow() && !seen->hasExpired(ActivationWaitMs))
            found = false;
        // Polling goes on until a dialog counts as found or timeoutMs has passed.
        if (!found && !waited.hasExpired(timeoutMs))
            return;
        // The timer is stopped before the action runs: an action may open a nested dialog whose
        // event loop would otherwise fire this lambda again.
        poll->stop();
        poll->deleteLater();
        if (found)
            action(modal);
        else
            qWarning("ModalDriver: no modal dialog appeared");
    });
    poll->start(PollInterval);
}

void pressKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focusTarget(window), Qt::Key(key), modifiers);
}

void typeText(QWidget *window, const QString &text)
{
    QTest::keyClicks(focusTarget(window), text);
}

bool clickButton(QWidget *window, const QString &text)
{
    // The first visible button whose caption matches wins, in findChildren order, which includes
    // buttons nested at any depth.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Example: a caption "&OK" becomes "OK" and matches text "OK".
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return true;
        }
    }
    return false;
}

void perform(QWidget *window, const QString &steps)
{
    const QString clickPrefix = QStringLiteral("click:");
    // Steps are split at single blanks and run in order; runs of several blanks give empty parts,
    // which are skipped.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.startsWith(clickPrefix)) {
            if (!clickButton(window, step.mid(clickPrefix.size())))
                qWarning("ModalDriver: no button %s", qPrintable(step));
        } else if (step == QLatin1String("close")) {
            window->close();
        } else {
            // Only the first key of the parsed sequence is used. Example: "Shift+Return" gives
            // Key_Return with ShiftModifier.
            const QKeyCombination key = QKeySequence::fromString(step)[0];
            // Text that QKeySequence cannot read gives a zero or unknown key, which is reported
            // and not pressed.
            if (key.toCombined() == 0 || key.key() == Qt::Key_unknown)
                qWarning("ModalDriver: no key %s", qPrintable(step));
            else
                pressKey(window, key.key(), key.keyboardModifiers());
        }
    }
}

QString messageBoxText(QWidget *widget)
{
    // qobject_cast gives null for any other widget type, which yields the empty string.
    auto *box = qobject_cast<QMessageBox *>(widget);
    return box ? box->text() : QString();
}

} // namespace ModalDriver

// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: windows and raw peers chatting over 127.0.0.1:1024.
#include "tests/support/chatwindow/NetFixture.h"
#include "chatwindow/ParlaneU.h"
#include "net/ReadShare.h"
#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/widgets/ModalDriver.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

void clickMenu(QAction *entry)
{
    entry->trigger();
}

void connectThroughDialog(TFoChat &window, const QString &address)
{
    // Registered before the click that opens the dialog, so it is in place when the dialog
    // appears; the first line edit found gets the address, and Return is pressed even if there is
    // none.
    ModalDriver::whenModal([address](QWidget *dialog) {
        if (auto *edit = dialog->findChild<QLineEdit *>())
            edit->setText(address);
        ModalDriver::pressKey(dialog, Qt::Key_Return);
    });
    clickMenu(inside(window).MeConnec());
}

void liftShare(TFoChat &window)
{
    // Both are needed: the window's rule is what page mode comes back to, and the table's rule is
    // the one in force now.
    inside(window).FShareRule() = ShareRule{};
    inside(window).Shares()->setRule(ShareRule{});
}

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Always waits the full time, since nothing ends it early; events are processed in steps of 10
    // ms, so it can overrun by about a step.
    while (timer.elapsed() < milliseconds)
        QTest::qWait(10);
}

QStringList listed(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

QByteArray relayedBytes(const QByteArray &stream, const QByteArray &head)
{
    QByteArray bytes = stream;
    // Works on a copy because stream is const; every occurrence of head goes, including one inside
    // the sender's own bytes. With head "M a: ", the stream "M a: hi\nM a: yo\n" gives "hi\nyo\n".
    return bytes.replace(head, QByteArray());
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: windows and raw peers chatting over 127.0.0.1:1024.
#pragma once

// Helpers for tests that chat over 127.0.0.1:1024 with real windows and raw peers.

#include "tests/support/plain/RawClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QListWidget;
class TFoChat;

// Runs a menu entry as a click does, error box boundary included.
void clickMenu(QAction *entry);
// The Connect command with address typed into its dialog and confirmed.
void connectThroughDialog(TFoChat &window, const QString &address);
// What a client read of the relay lines of one sender, with every relay line's head (letter,
// blank, endpoint text, colon, blank) taken out: the sender's bytes as they were sent.
QByteArray relayedBytes(const QByteArray &stream, const QByteArray &head);
// The items of a list box.
QStringList listed(const QListWidget *list);
// Lifts the share of the server for a test whose point is something else: the window's rule
// (which page mode comes back to) and the table in force both bound nothing.
void liftShare(TFoChat &window);
// Lets the event loop run a while; for checking that something does not happen.
void settle(int milliseconds = 100);

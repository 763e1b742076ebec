// SPDX-License-Identifier: GPL-3.0-or-later
// The console's first and last words: where the clients connect and how to stop, how many were
// there.
#pragma once

#include <QString>
#include <QStringList>

// What a teacher needs to start the lesson: where the clients connect (the host's own
// addresses, first one first), the commands, and how to stop.
QString consoleGreeting(const QStringList &addresses);
// The console's last line.
QString serverStoppedText(int clients);

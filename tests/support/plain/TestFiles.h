// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: writing and reading whole files.
#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes as the whole file; a failure fails the running test.
void writeBytes(const QString &path, const QByteArray &bytes);
// The whole file; "<unreadable>" when it cannot be opened.
QByteArray readBytes(const QString &path);

// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: writing and reading whole files.
#include "tests/support/plain/TestFiles.h"

#include <QFile>
#include <QTest>

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY2 fails the test and returns from this function, so nothing is written,
    // and the path shows in the failure message.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // The marker text, rather than an empty array, makes a comparison against expected contents
    // fail with a visible value.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

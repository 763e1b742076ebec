// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: what this process holds now, read from /proc.
#include "tests/support/plain/ProcessFigures.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The chat page and the icon that the web port serves to browsers.
#include "web/WebPage.h"

#include <QFile>
#include <QList>

// Outside any namespace: the macro declares the resource's own function.
static void initWeb()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(web);
        return true;
    }();
    Q_UNUSED(registered);
}

QByteArray webPage()
{
    initWeb();
    QFile page(QStringLiteral(":/web/chat.html"));
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

namespace {
void appendLittle(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * i) & 0xFF);
}
} // namespace

QByteArray webIcon()
{
    initWeb();
    // The pictures the desktop menus show, Fendrake's as the server's window shows it.
    const QList<int> sizes = {16, 32, 48};
    QList<QByteArray> pictures;
    for (int size : sizes) {
        QFile file(QStringLiteral(":/web/icon-%1.png").arg(size));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        pictures.append(file.readAll());
    }
    // The ICO head, one directory entry per picture, then the pictures.
    QByteArray ico;
    appendLittle(ico, 0, 2);
    appendLittle(ico, 1, 2);
    appendLittle(ico, quint32(sizes.size()), 2);
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        appendLittle(ico, quint32(sizes[i]), 1);
        appendLittle(ico, quint32(sizes[i]), 1);
        appendLittle(ico, 0, 2);  // no palette, reserved
        appendLittle(ico, 1, 2);  // colour planes
        appendLittle(ico, 32, 2); // bits per pixel
        appendLittle(ico, quint32(pictures[i].size()), 4);
        appendLittle(ico, offset, 4);
        offset += quint32(pictures[i].size());
    }
    for (const QByteArray &picture : pictures)
        ico += picture;
    return ico;
}

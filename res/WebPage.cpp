// SPDX-License-Identifier: GPL-3.0-or-later
// The chat page that the web port serves to browsers.
#include "res/WebPage.h"

#include <QFile>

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

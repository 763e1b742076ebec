// SPDX-License-Identifier: GPL-3.0-or-later
// The program's fonts, asked for by name and sized in pixels.
#include "widgets/Fonts.h"

#include <QStringList>

QFont pixelFont(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont courierNewFont()
{
    return pixelFont(QStringLiteral("Courier New"), 11);
}

QFont defaultDialogFont()
{
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Arial")});
    font.setPixelSize(11);
    return font;
}

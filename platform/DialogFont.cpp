/*
 * Builds the dialogs' font from a family list tried in order, at a fixed 11-pixel size.
 */
#include "platform/DialogFont.h"

#include <QStringList>

QFont defaultDialogFont()
{
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Arial")});
    font.setPixelSize(11);
    return font;
}

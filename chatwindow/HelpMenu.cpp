// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, Help menu: the About box and the Help dialog.
#include "chatwindow/ParlaneU.h"
#include "dialogs/ChatHelp.h"
#include "dialogs/FoAbout.h"

void TFoChat::MeAboutClick(QObject *)
{
    TAboutBox box(FProgramKind, this);
    box.exec();
}

void TFoChat::MeHelp1Click(QObject *)
{
    TDlgHelp dialog(this);
    dialog.exec();
}

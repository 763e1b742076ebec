// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, the lesson transcripts: the kept lessons shown from the View menu (the server keeps
// the transcript from Listen to ShutDown).
#include "chatwindow/ParlaneU.h"
#include "dialogs/LessonTranscriptsDialog.h"

void TFoChat::MeViTransClick(QObject *)
{
    // One window for the lesson, made when first asked for; it never blocks the chat.
    if (!FTranscriptsWindow)
        FTranscriptsWindow = new LessonTranscriptsDialog(this);
    FTranscriptsWindow->present();
}

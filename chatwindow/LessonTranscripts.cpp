// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, the lesson transcript: kept from Listen to ShutDown, the kept lessons shown from the
// View menu.
#include "chatwindow/ParlaneU.h"
#include "console/ConsoleLog.h"
#include "dialogs/LessonTranscriptsDialog.h"
#include "settings/LessonFolder.h"

void TFoChat::StartTranscript()
{
    if (!FKeepTranscripts)
        return;
    // Said once, on the status bar and the console, and the lesson goes on without it.
    FTranscript.onStopped = [this](const QString &reason) {
        SetStatusText(1, reason);
        consoleLog(reason);
    };
    const QString folder = userLessonFolder();
    if (folder.isEmpty()) {
        FTranscript.onStopped(QStringLiteral("Lesson transcript off: ") + noLessonFolderReason());
        return;
    }
    FTranscript.record(folder);
}

void TFoChat::StopTranscript()
{
    FTranscript.stop();
}

void TFoChat::MeViTransClick(QObject *)
{
    // One window for the lesson, made when first asked for; it never blocks the chat.
    if (!FTranscriptsWindow)
        FTranscriptsWindow = new LessonTranscriptsDialog(this);
    FTranscriptsWindow->present();
}

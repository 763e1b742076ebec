// TFoChat, the lesson transcript: kept from Listen to ShutDown, its folder shown from the View
// menu.
#include "chatwindow/ParlaneU.h"
#include "platform/ConsoleLog.h"
#include "platform/MessageBoxes.h"
#include "settings/LessonFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {
const QString NoLessonFolder = QStringLiteral("neither XDG_DATA_HOME nor HOME is set");
}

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
        FTranscript.onStopped(QStringLiteral("Lesson transcript off: ") + NoLessonFolder);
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
    const QString folder = userLessonFolder();
    // Before the first lesson the file manager shows the folder empty rather than failing.
    if (!folder.isEmpty() && QDir().mkpath(folder) &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return;
    showMessageBoxAt(QStringLiteral("The lesson transcripts are kept in the folder\n%1")
                         .arg(folder.isEmpty() ? NoLessonFolder : folder),
                     messageBoxPlace());
}

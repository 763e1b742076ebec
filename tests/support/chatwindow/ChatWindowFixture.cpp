// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: starting main windows in a folder of their own and recording their boxes.
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "files/ProgramFiles.h"
#include "settings/RoleSettings.h"

#include <QRect>
#include <QTest>

// The order matters: role settings are reset and the program path is pointed into the folder
// before the window is built, so the construction already sees both; the kind is applied only
// afterwards, as the program entry does.
std::unique_ptr<TFoChat> startChatWindow(ProgramKind kind, const QString &folder,
                                         const QString &programName)
{
    resetRoleSettings();
    // For folder "/tmp/a" and the default name "Fendrake" the program path becomes
    // "/tmp/a/Fendrake".
    setProgramFilePathForTesting(folder + QLatin1Char('/') + programName);
    auto window = std::make_unique<TFoChat>();
    window->SetProgramKind(kind);
    return window;
}

// folder is declared before window in StartedWindow, so it is already constructed when
// folder.path() is read here; destruction runs in reverse, window first and folder last.
StartedWindow::StartedWindow(ProgramKind kind, const QString &programName)
    : window(startChatWindow(kind, folder.path(), programName))
{}

BoxRecorder::BoxRecorder()
{
    setBoxesAnswerThemselves(true);
    // The observer captures this, so the destructor removes it before the list it appends to goes
    // away.
    setBoxObserver([this](BoxKind kind, const QString &text) { boxes.append({kind, text}); });
}

BoxRecorder::~BoxRecorder()
{
    setBoxObserver({});
    resetBoxesAnswerThemselves();
}

QStringList BoxRecorder::texts() const
{
    // Keeps the order in which the boxes were shown and drops their kinds.
    QStringList result;
    for (const auto &box : boxes)
        result.append(box.second);
    return result;
}

Edges edgesOf(const QRect &rect)
{
    // Right and bottom are one past the last pixel: QRect(10, 20, 30, 40) gives (10, 20, 40, 60),
    // where QRect::right() and bottom() would give 39 and 59.
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

char *toString(const Edges &edges)
{
    // QTest calls this overload to print Edges in a failed QCOMPARE; QTest::toString hands back a
    // new[] string that QTest itself frees.
    return QTest::toString(QStringLiteral("(%1, %2, %3, %4)")
                               .arg(edges.left)
                               .arg(edges.top)
                               .arg(edges.right)
                               .arg(edges.bottom));
}

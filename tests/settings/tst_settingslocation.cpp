// SPDX-License-Identifier: GPL-3.0-or-later
// Where Chat.ini lives: beside the program, or in the user's configuration folder with the room's
// defaults beside the program read first.
#include "core/ChatError.h"
#include "files/ProgramFiles.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/plain/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Sets an environment variable for the length of one test.
class EnvironmentValue
{
public:
    // Records whether the variable was set and its old bytes before overwriting it. FWasSet is
    // kept apart from FOld because qgetenv gives an empty array both for an unset variable and for
    // one set to empty, so FOld alone cannot tell the destructor which state to restore.
    EnvironmentValue(const char *name, const QString &value)
        : FName(name), FWasSet(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        qputenv(FName, value.toLocal8Bit());
    }
    ~EnvironmentValue()
    {
        // A variable that was unset before the test is removed rather than set to empty, so code
        // that checks qEnvironmentVariableIsSet afterwards sees the same state as before the test.
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is stored, so the caller's string must outlive this object; the string
    // literal passed in this file does.
    const char *FName;
    bool FWasSet;
    QByteArray FOld;
};
} // namespace

class SettingsLocationTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void chosenFiles_data();
    void chosenFiles();
    void ownFileReadOverTheRoomDefaults();
    void ownFolderIsMadeForTheSave();
    void ownFolderThatCannotBeMadeFailsTheSave();
    void windowOfAnUnwritableFolderUsesTheOwnFile();
};

// Runs after every test function and clears the program file path set for testing, so no test
// starts with a path left over from an earlier one.
void SettingsLocationTest::cleanup()
{
    setProgramFilePathForTesting(QString());
}

// Each row gives the program folder, whether that folder is writable, XDG_CONFIG_HOME, HOME, the
// expected own file, and the expected shared file. The shared file is empty whenever the own file
// is already the one beside the program.
void SettingsLocationTest::chosenFiles_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("ownFile");
    QTest::addColumn<QString>("sharedFile");
    // A writable program folder wins even though a configuration folder exists.
    QTest::newRow("writable folder: beside the program")
        << "/media/stick/chat" << true << "/home/anna/.cfg"
        << "/home/anna"
        << "/media/stick/chat/Chat.ini"
        << "";
    QTest::newRow("installed: XDG_CONFIG_HOME") << "/usr/bin" << false << "/home/anna/.cfg"
                                                << "/home/anna"
                                                << "/home/anna/.cfg/lanchat/Chat.ini"
                                                << "/usr/bin/Chat.ini";
    // A closing slash on the configuration folder must not produce a doubled slash before lanchat.
    QTest::newRow("installed: XDG_CONFIG_HOME with closing slash")
        << "/usr/bin" << false << "/home/anna/.cfg/"
        << "/home/anna"
        << "/home/anna/.cfg/lanchat/Chat.ini"
        << "/usr/bin/Chat.ini";
    QTest::newRow("installed: XDG_CONFIG_HOME unset, default under HOME")
        << "/usr/bin" << false << ""
        << "/home/anna"
        << "/home/anna/.config/lanchat/Chat.ini"
        << "/usr/bin/Chat.ini";
    // With a relative XDG_CONFIG_HOME, the default under HOME is used: "/home/anna" plus
    // ".config/lanchat/Chat.ini".
    QTest::newRow("installed: relative XDG_CONFIG_HOME counts as unset")
        << "/opt/lanchat/bin" << false << "cfg"
        << "/home/anna"
        << "/home/anna/.config/lanchat/Chat.ini"
        << "/opt/lanchat/bin/Chat.ini";
    // An absolute XDG_CONFIG_HOME is used even when HOME is empty.
    QTest::newRow("installed: service with its state folder")
        << "/usr/bin" << false << "/var/lib/lanchat"
        << ""
        << "/var/lib/lanchat/lanchat/Chat.ini"
        << "/usr/bin/Chat.ini";
    // With neither folder usable, the file stays beside the program even though that folder is not
    // writable, and there is no separate shared file.
    QTest::newRow("installed, no configuration folder at all: beside the program")
        << "/usr/bin" << false << ""
        << ""
        << "/usr/bin/Chat.ini"
        << "";
    QTest::newRow("installed, relative HOME: beside the program") << "/usr/bin" << false << ""
                                                                  << "anna"
                                                                  << "/usr/bin/Chat.ini"
                                                                  << "";
    // The root folder must give "/Chat.ini", not "//Chat.ini".
    QTest::newRow("program in the root folder") << "/" << true << ""
                                                << "/root"
                                                << "/Chat.ini"
                                                << "";
}

void SettingsLocationTest::chosenFiles()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, writable);
    QFETCH(QString, configHome);
    QFETCH(QString, home);
    QFETCH(QString, ownFile);
    QFETCH(QString, sharedFile);
    // The own file is passed to sharedSettingsFile, which the rows show returns empty when that
    // file already lies in the program folder.
    const QString own = ownSettingsFile({programFolder, writable, configHome, home});
    QCOMPARE(own, ownFile);
    QCOMPARE(sharedSettingsFile(programFolder, own), sharedFile);
}

// The shared file is loaded first, then the own file over it. BorderWidth 9 becomes 2. WindowWidth
// 700 stays because the own file does not name it. WindowHeight is named by neither file, so it
// keeps its starting value of 450. PageEnabled 1 becomes 0.
void SettingsLocationTest::ownFileReadOverTheRoomDefaults()
{
    QTemporaryDir folder;
    const QString shared = folder.filePath(QStringLiteral("shared.ini"));
    const QString own = folder.filePath(QStringLiteral("own.ini"));
    writeBytes(shared, "[Client]\r\nBorderWidth=9\r\nWindowWidth=700\r\n"
                       "[Server]\r\nShowWrite=1\r\nPageEnabled=1\r\n");
    writeBytes(own, "[Client]\r\nBorderWidth=2\r\n[Server]\r\nPageEnabled=0\r\n");
    RoleSettingsTables settings;
    ServerViewOptions sharedView;
    loadSettingsFile(shared, settings, sharedView);
    ServerViewOptions view;
    // The view is read with sharedView as its base, so ShowWrite=1 from the shared file carries
    // over, while Show_Read, named by neither file, stays false.
    loadSettingsFile(own, settings, view, sharedView);
    QCOMPARE(settings.BorderWidth[ClientRole], 2);
    QCOMPARE(settings.WindowWidth[ClientRole], 700);
    QCOMPARE(settings.WindowHeight[ClientRole], 450);
    QCOMPARE(view.ShowWrite, true);
    QCOMPARE(view.Show_Read, false);
    QCOMPARE(view.PageEnabled, false);
}

void SettingsLocationTest::ownFolderIsMadeForTheSave()
{
    QTemporaryDir folder;
    const QString programs = folder.filePath(QStringLiteral("programs"));
    const QString own = folder.filePath(QStringLiteral("config/lanchat/Chat.ini"));
    // Creates the missing config/lanchat folders under the temporary folder so that the save that
    // follows can write the file.
    makeOwnSettingsFolder(programs, own);
    saveSettingsFile(own, RoleSettingsTables(), ServerViewOptions());
    QVERIFY(readBytes(own).startsWith("[Client]\r\nBorderColor=000000\r\n"));
    // Settings beside the program never make the program's folder.
    makeOwnSettingsFolder(programs, QDir(programs).filePath(QStringLiteral("Chat.ini")));
    // Calling it with a path inside the program folder must leave that folder uncreated.
    QVERIFY(!QFileInfo::exists(programs));
}

void SettingsLocationTest::ownFolderThatCannotBeMadeFailsTheSave()
{
    QTemporaryDir folder;
    // A plain file named config stands where a folder is needed, so the folder cannot be made.
    writeBytes(folder.filePath(QStringLiteral("config")), "a file, not a folder");
    const QString own = folder.filePath(QStringLiteral("config/lanchat/Chat.ini"));
    makeOwnSettingsFolder(folder.filePath(QStringLiteral("programs")), own);
    QString message;
    try {
        saveSettingsFile(own, RoleSettingsTables(), ServerViewOptions());
    } catch (const ChatError &error) {
        message = error.message();
    }
    // The save throws ChatError, and its message names the full path of the own file.
    QCOMPARE(message, QStringLiteral("Unable to write to %1").arg(own));
}

void SettingsLocationTest::windowOfAnUnwritableFolderUsesTheOwnFile()
{
    // A folder that does not exist cannot be written, by root either.
    QTemporaryDir folder;
    // Points the configuration folder into the temporary folder, so the own file lands there and
    // not in the real user folder. The value is restored when the test ends.
    const EnvironmentValue configHome("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("cfg")));
    // The program folder named gone is never created.
    const QString programs = folder.filePath(QStringLiteral("gone"));
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::Switchable, programs);
    const QString own = folder.filePath(QStringLiteral("cfg/lanchat/Chat.ini"));
    QCOMPARE(inside(w).iniFileName(), own);
    // Destroying the window is what writes the file, so the checks below must follow this reset.
    w.reset();
    // The fallback to the own file must happen without showing any message box.
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(readBytes(own).endsWith("PageEnabled=0\r\n"));
    QVERIFY(!QFileInfo::exists(programs));
}

QTEST_MAIN(SettingsLocationTest)
#include "tst_settingslocation.moc"

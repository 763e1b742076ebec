// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own files: the folder of a path, the installed data folder, writable folders.
#include "files/ProgramFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class ProgramFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void folderOfPath_data();
    void folderOfPath();
    void dataFolderFollowsTheProgram_data();
    void dataFolderFollowsTheProgram();
    void writableFolders();
};

void ProgramFilesTest::cleanup()
{
    setProgramFilePathForTesting(QString());
}

void ProgramFilesTest::folderOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("installed program") << "/usr/bin/Tarquand"
                                       << "/usr/bin";
    QTest::newRow("file in the root folder") << "/Tarquand"
                                             << "/";
    QTest::newRow("dots in the name") << "/media/stick/TALK2.NEW.EXE"
                                      << "/media/stick";
    QTest::newRow("no folder") << "Tarquand"
                               << ".";
}

void ProgramFilesTest::folderOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(folderOf(path), folder);
}

void ProgramFilesTest::dataFolderFollowsTheProgram_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("as configured") << QString();
    QTest::newRow("another prefix") << "/tmp/staged";
}

void ProgramFilesTest::dataFolderFollowsTheProgram()
{
    // The build's own installation folders, moved under another prefix as cmake --install
    // --prefix and the Debian package's staging do.
    QFETCH(QString, prefix);
    setProgramFilePathForTesting(prefix + QStringLiteral(INSTALLED_PROGRAM));
    QCOMPARE(programFolder(), QDir::cleanPath(prefix + QStringLiteral(INSTALLED_PROGRAM "/..")));
    QCOMPARE(installedDataFolder(), QDir::cleanPath(prefix + QStringLiteral(INSTALLED_DATA)));
}

void ProgramFilesTest::writableFolders()
{
    QTemporaryDir folder;
    QVERIFY(folderIsWritable(folder.path()));
    QVERIFY(!folderIsWritable(folder.filePath(QStringLiteral("missing"))));
    // A read-only mount, which stops root too, is tried by the install test.
}

QTEST_MAIN(ProgramFilesTest)
#include "tst_programfiles.moc"

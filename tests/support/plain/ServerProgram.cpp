// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the real server program, started headless from a folder of its own.
#include "tests/support/plain/ServerProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {
// Used twice by stop(): once for the end after SIGTERM and once more after the kill, so a stop can
// take up to twice this long.
constexpr int EndWaitMs = 20000;
// With 100 attempts of up to 200 ms each plus a 100 ms pause, connectWhenListening gives up after
// at most about 30 seconds.
constexpr int ConnectAttempts = 100;
constexpr int AttemptWaitMs = 200;
constexpr int AttemptPauseMs = 100;
} // namespace

ServerProgram::ServerProgram(const QString &builtProgram) : FBuiltProgram(builtProgram) {}

ServerProgram::~ServerProgram()
{
    stop();
}

bool ServerProgram::start(ServerStart how)
{
    // The copy keeps the built program's file name, so the program runs from the temporary folder.
    // QFile::copy does not overwrite an existing file, so a second start on the same object fails
    // here.
    const QString program = FFolder.filePath(QFileInfo(FBuiltProgram).fileName());
    if (!FFolder.isValid() || !QFile::copy(FBuiltProgram, program))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    // Display settings inherited from the test's own environment are removed first, so the chosen
    // Platform case alone decides how the program finds, or lacks, a display.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    switch (how.platform) {
    case ServerStart::Platform::OffscreenVariable:
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        break;
    case ServerStart::Platform::OffscreenOption:
        arguments = QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")};
        break;
    case ServerStart::Platform::None:
        break;
    }
    FProcess.setProcessEnvironment(environment);
    FProcess.setWorkingDirectory(FFolder.path());
    if (const int fileLimit = how.fileLimit; fileLimit > 0) {
        // Soft and hard: the program raises its soft limit to the hard one at start.
        FProcess.setChildProcessModifier([fileLimit] {
            // Both fields get the same value, so the soft limit cannot be raised above it inside
            // the program.
            const rlimit limit{rlim_t(fileLimit), rlim_t(fileLimit)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    // The same pipe opened once more, as the program's standard output.
    if (how.standardOutput >= 0)
        FProcess.setStandardOutputFile(QStringLiteral("/proc/self/fd/%1").arg(how.standardOutput));
    FProcess.start(program, arguments);
    return FProcess.waitForStarted();
}

void ServerProgram::signal(int number)
{
    // Only a process that is still running is signalled; a finished one's process id is not used.
    if (FProcess.state() != QProcess::NotRunning)
        ::kill(pid_t(FProcess.processId()), number);
}

void ServerProgram::stop()
{
    // Stopping an ended program does nothing, so the destructor's call after an explicit stop() is
    // harmless.
    if (FProcess.state() == QProcess::NotRunning)
        return;
    signal(SIGTERM);
    if (!FProcess.waitForFinished(EndWaitMs)) {
        // On Unix QProcess::kill sends SIGKILL, which the program cannot catch, for a program that
        // ignored or stalled on SIGTERM.
        FProcess.kill();
        FProcess.waitForFinished(EndWaitMs);
    }
}

std::unique_ptr<RawClient> connectWhenListening(const QByteArray &localAddress)
{
    for (int attempt = 0; attempt < ConnectAttempts; ++attempt) {
        // Each attempt uses a fresh client bound to localAddress. A failed one is destroyed at the
        // end of the iteration.
        auto client = std::make_unique<RawClient>(localAddress);
        if (client->connectTo(1024, "127.0.0.1", AttemptWaitMs))
            return client;
        // qWait keeps processing events during the pause, so the test's own objects go on working
        // while the server starts.
        QTest::qWait(AttemptPauseMs);
    }
    return nullptr;
}

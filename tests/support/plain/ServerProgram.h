// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the real server program, started headless from a folder of its own.
#pragma once

#include "tests/support/plain/RawClient.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

// How the server program is started.
struct ServerStart
{
    // The soft and hard limit of open files; 0 keeps the test's own.
    int fileLimit = 0;
    // How it is told that no display is there.
    enum class Platform
    {
        // QT_QPA_PLATFORM=offscreen in the environment.
        OffscreenVariable,
        // Qt's own command-line option, -platform offscreen.
        OffscreenOption,
        // No platform and no display at all, as under a service manager.
        None
    };
    Platform platform = Platform::OffscreenVariable;
    // A descriptor that becomes the program's standard output (the write end of a pipe the
    // test reads, or stops reading); -1 for the process's own channel.
    int standardOutput = -1;
};

// The built server program, copied into a temporary folder (so its Chat.ini is written there)
// and started without a display, as a teacher runs it on a machine without one.
class ServerProgram
{
public:
    explicit ServerProgram(const QString &builtProgram);
    ~ServerProgram();
    ServerProgram(const ServerProgram &) = delete;
    ServerProgram &operator=(const ServerProgram &) = delete;

    // Copies and starts it; false when either failed.
    bool start(ServerStart how = {});
    // Sends the signal, as Ctrl+C (SIGINT) or a service manager (SIGTERM) does.
    void signal(int number);
    // SIGTERM, then waits for the end; killed when it does not end in time.
    void stop();

    QProcess &process() { return FProcess; }
    QString filePath(const QString &name) const { return FFolder.filePath(name); }

private:
    QString FBuiltProgram;
    QTemporaryDir FFolder;
    QProcess FProcess;
};

// A raw client at localAddress, connected to 127.0.0.1:1024 once a server started a moment ago
// listens there (it listens once its window is up; a refused connect is tried again for a few
// seconds); null when it never did.
std::unique_ptr<RawClient> connectWhenListening(const QByteArray &localAddress);

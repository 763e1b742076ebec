// SPDX-License-Identifier: GPL-3.0-or-later
// The headless program's standard input: lines read without ever making the program wait.
#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>

class QSocketNotifier;

// Reads a descriptor (standard input) line by line on the event loop: a read is made only when
// it returns at once, so the program never waits for the input. A line longer than MaxLineBytes is
// cut there and the rest of it dropped. At the end of the input, or when it cannot be read at all
// (closed, or /dev/null as under a service manager), it stops quietly.
class ConsoleInput : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype MaxLineBytes = 8192;

    explicit ConsoleInput(int descriptor, QObject *parent = nullptr);
    ~ConsoleInput() override;

    // Called with each line, without its line break (LF or CR LF).
    std::function<void(const QByteArray &line)> onLine;
    // Still reading.
    bool reading() const { return FNotifier != nullptr; }

private:
    void readable();
    void stop();
    void takeLine(QByteArray line);

    int FDescriptor;
    QSocketNotifier *FNotifier = nullptr;
    QByteArray FPending;
    // The rest of a cut line is being dropped.
    bool FDropping = false;
};

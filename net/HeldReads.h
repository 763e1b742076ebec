// SPDX-License-Identifier: GPL-3.0-or-later
// The connections of one host that its share holds back: one timer for all, resumed in turn.
#pragma once

#include <QObject>
#include <deque>
#include <memory>

class QTimer;
class ReadShare;
class SocketConnection;

// A host may hold hundreds of connections that its share keeps waiting. They wait here in the
// order they were held, and one timer of the host resumes them one after the other as the
// share allows: a host's many connections cost one timer, not one each, and each is read in
// its turn.
class HeldReads : public QObject
{
    Q_OBJECT

public:
    explicit HeldReads(const ReadShare &share);
    ~HeldReads() override;

    // The connection waits for its turn; it is not read meanwhile. At least this long.
    void hold(const std::shared_ptr<SocketConnection> &connection, qint64 waitMs);
    // Connections waiting now, gone ones included until their turn.
    qsizetype waiting() const { return qsizetype(FWaiting.size()); }

private:
    void resumeInTurn();
    void wake(qint64 waitMs);

    const ReadShare &FShare;
    std::deque<std::weak_ptr<SocketConnection>> FWaiting;
    QTimer *FTimer;
};

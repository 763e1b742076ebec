// The web port's listener: keeps every HTTP connection small and short until it becomes a
// WebSocket.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// Accepts the connections of the web port for the HTTP server. A connection that has not become
// a WebSocket may send a few KiB and live a few seconds: a browser fetches the page in much
// less, and a peer that sends without end or dribbles a request is dropped, not waited for.
// A host holds only so many such connections at once.
class HttpGate : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr qint64 MaxRequestBytes = 16 * 1024;
    static constexpr int RequestTimeoutMs = 5000;
    static constexpr int DefaultOpenPerHost = 16;

    explicit HttpGate(QObject *parent = nullptr);
    // At most this many connections from one host that are no WebSocket yet; a lab where the
    // whole class browses from one terminal server needs as many as it has students.
    void setMaxOpenPerHost(int count) { FMaxOpenPerHost = count; }
    // The connection of this peer has become a WebSocket: it is no longer limited here.
    void upgraded(const QHostAddress &address, quint16 port);
    // Drops every connection that has not become a WebSocket.
    void dropAll();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Watched
    {
        quint32 host = 0;
        quint16 port = 0;
        qint64 received = 0;
        // The socket's child: gone with it.
        QPointer<QTimer> deadline;
    };
    void countRead(QTcpSocket *socket);
    void forget(QTcpSocket *socket);
    int openFrom(quint32 address) const;

    QHash<QTcpSocket *, Watched> FWatched;
    int FMaxOpenPerHost = DefaultOpenPerHost;
};

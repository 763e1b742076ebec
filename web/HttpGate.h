// SPDX-License-Identifier: GPL-3.0-or-later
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
// A host holds only so many such connections at once. The gate reads each request's head before
// the HTTP server does: a Host that does not name the server gets "421 Misdirected Request" and
// nothing else (a page of another site whose name was made to lead here must not reach the
// chat), and "Connection: close" ends the connection once the answer has gone out.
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
    // The life of a connection that is no WebSocket, for tests.
    void setRequestTimeout(int milliseconds) { FRequestTimeoutMs = milliseconds; }
    // The connection of this peer has become a WebSocket: it is no longer limited here. Returns
    // its socket, null when the gate does not know it, and in early what the browser sent right
    // behind the upgrade (Qt's WebSocket reads that itself).
    QTcpSocket *upgraded(const QHostAddress &address, quint16 port, QByteArray &early);
    // Whether a request's Host value names this server as reached on the web port.
    bool namesServer(QByteArrayView host) const;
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
        // The head of the request now coming, as far as it has come; once whole it is looked
        // at, and the next request's head is awaited after the answer has gone out.
        QByteArray head;
        bool headRead = false;
        // What came right behind an upgrade's head.
        QByteArray early;
    };
    void countRead(QTcpSocket *socket);
    // Looks at the head once it is whole; false when the connection was refused.
    bool inspectHead(QTcpSocket *socket, Watched &watched);
    void refuseMisdirected(QTcpSocket *socket);
    void closeAfterAnswer(QTcpSocket *socket);
    void forget(QTcpSocket *socket);
    int openFrom(quint32 address) const;

    QHash<QTcpSocket *, Watched> FWatched;
    int FMaxOpenPerHost = DefaultOpenPerHost;
    int FRequestTimeoutMs = RequestTimeoutMs;
};

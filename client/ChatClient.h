// SPDX-License-Identifier: GPL-3.0-or-later
// ChatClient: the client's chat without a window: its connection to the server, what the server's
// messages mean, and the student's lines and page on their way.
#pragma once

#include "protocol/ClientReading.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class ClientSocket;
class QTimer;
class SocketConnection;
class SocketEndpoints;
enum class SocketErrorEvent;

// Everything a student's program does with the server. A window shows it from its signals and
// commands it through its members; it makes no widget.
class ChatClient : public QObject
{
    Q_OBJECT
public:
    explicit ChatClient(QObject *parent = nullptr);
    ~ChatClient() override;

    // Connects to the chat port of a dotted IPv4 address (no name is looked up): lookingUp comes
    // inside the call, then established or errorOccurred from the event loop. An address that
    // cannot be tried at all ends in disconnected inside the call, and the call throws.
    void Connect(const QString &address);
    // Ends the connection or the attempt; an established connection says disconnected inside the
    // call, and a second Disconnect from inside that does nothing.
    void Disconnect();
    // The student's line or page to the server; nothing when empty or not connected.
    void sendText(const QByteArray &bytes);
    // Established and not yet ended.
    bool connected() const;
    // Page mode, as the server's markers switched it on this connection.
    bool pageActive() const { return FPageActive; }
    // The two ends of the connection, for the endpoint texts.
    const SocketEndpoints &ends() const;

signals:
    // An attempt to connect has begun.
    void lookingUp();
    // The connection stands, between these two addresses.
    void established(const QString &localAddress, const QString &serverAddress);
    // Page mode switched on or off by the server; on, the page follows with its next change.
    void pageModeSwitched(bool active);
    // The server's page, in page mode.
    void pageShown(const QByteArray &page);
    // The server's list of the connected clients.
    void clientListChanged(const QList<QByteArray> &entries);
    // A line the server relayed, or one of its own.
    void lineShown(const QByteArray &line);
    // The established connection ended; the server's address as it was.
    void disconnected(const QString &serverAddress);
    // An attempt failed, or the connection broke: the system's text of the error.
    void errorOccurred(const QString &text);

private:
    // Tests reach the socket, the handlers and the state through this one class.
    friend class ChatClientAccess;

    void ClieSockLookup(SocketConnection *socket);
    void ClieSockConnect(SocketConnection *socket);
    void ClieSockDisconnect(SocketConnection *socket);
    void ClieSockRead(SocketConnection *socket);
    void ClieSockError(SocketConnection *socket, SocketErrorEvent event, int &errorCode);
    // The messages of the server's reads in order; a message held back for its rest is taken
    // as it stands once it has waited long enough.
    void HandleServerMessages(const QList<ServerMessage> &messages);
    void HeldMessageWaited();

    ClientSocket *ClieSock = nullptr;
    // The reading of the server's messages, and its wait for a held message's rest.
    ServerReading FServerReading;
    QTimer *FHeldMessageWait = nullptr;
    bool FPageActive = false;
    // The entries of the list read last: a page-on marker counts only while it holds one at
    // most. The window's list shows the same entries and is emptied with the connection.
    int FListedClients = 0;
};

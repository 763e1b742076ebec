// SPDX-License-Identifier: GPL-3.0-or-later
// ChatServer: the server's chat without a window: its ports, clients, relay, lists, page mode,
// moderation and the lesson's transcript.
#pragma once

#include "console/LessonTranscript.h"
#include "net/ReadShare.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class MuteList;
struct ServerSettings;
class ServerPeers;
class ServerSocket;
class SocketConnection;
class SocketEndpoints;
class SocketPeer;
class WebServer;
enum class MuteChange;
enum class SocketErrorEvent;

// Everything the server does for its clients, TCP and browser alike. A window or a console
// shows it from its signals and commands it through its members; it makes no widget.
class ChatServer : public QObject
{
    Q_OBJECT
public:
    explicit ChatServer(QObject *parent = nullptr);
    ~ChatServer() override;

    // From Chat.ini: the limit per address, the web port (0 serves no page), the share of each
    // sending host and whether the lessons are kept; all of them at once, or one by one.
    void applySettings(const ServerSettings &settings);
    void setMaxClientsPerAddress(int count);
    void setWebPort(quint16 port);
    quint16 webPort() const { return FWebPort; }
    void setShareRule(const ShareRule &rule);
    void setKeepTranscripts(bool keep) { FKeepTranscripts = keep; }
    // The browsers' page and icon as the web port serves them.
    void setWebPage(const QByteArray &html, const QByteArray &icon);
    // The host's own addresses, first one first, for the browsers' page addresses.
    void setLocalAddresses(const QStringList &addresses) { FLocalAddresses = addresses; }
    // The browsers' page at each address, first one first; none when no page is served.
    QStringList webPageAddressTexts() const;
    // Whether the browsers' page is served now.
    bool webPageServed() const;

    // Listen: the chat port opens (a port that cannot be had throws and leaves it closed), the
    // lesson's transcript starts, the web port opens. ShutDown closes them in turn.
    void Listen();
    void ShutDown();
    bool listening() const;
    void CloseServerPorts();
    void StartTranscript();
    void StopTranscript();

    // Page mode: wanted by the teacher, active while exactly one client is connected.
    void SetPageMode(bool on);
    bool pageActive() const { return FPageActive; }
    bool pageWanted() const { return FPageWanted; }
    void setPageWanted(bool wanted) { FPageWanted = wanted; }
    // The teacher's page, to the one client.
    void SendPage(const QByteArray &page);

    // The teacher's line to every client; what the read area shows of it, empty when it went to
    // nobody.
    QByteArray SendServerLine(const QByteArray &line);

    // Moderation: muting by address, disconnecting, a line to one client
    void MuteClients(MuteChange change, const QString &host);
    void DisconnectClient(SocketPeer *client);
    void SendLineToClient(SocketPeer *client, const QByteArray &line);
    const MuteList &mutes() const { return *FMutes; }

    // The connection that a row of the last client list stands for; null once it has gone.
    SocketPeer *listedConnection(int row) const;
    // The number of connections in the server's lists, TCP and browser.
    int connectionCount() const;
    // How many clients are connected now.
    int connectedClientCount() const;
    // Every client of the server, TCP and browser, in the order they joined.
    ServerPeers clientPeers() const;
    // Endpoint texts in the server's form (with or without the ports).
    bool showPorts() const;
    QString LocalEndpointText(const SocketEndpoints &socket) const;
    QString RemoteEndpointText(const SocketEndpoints &socket) const;

signals:
    // A line for the read area: relayed, muted, or the server's own; the sender is the host of
    // the student whose message it is, empty for the server's own lines.
    void lineShown(const QByteArray &line, const QString &sender);
    // The one client's page, in page mode.
    void pageShown(const QByteArray &page);
    // The client list was rebuilt with these entries; the muted marks follow with mutesChanged.
    void clientListChanged(const QList<QByteArray> &entries);
    // Who is muted changed, or the list was rebuilt.
    void mutesChanged();
    // The rebuilt list has gone to the clients.
    void clientListSent();
    // A client is connecting: page mode may be switched on with one client only.
    void pageSwitchPossible(bool possible);
    // The server's own endpoint as the newest client sees it.
    void serverEndpointChanged(const QString &text);
    // A status panel's text (0 the first, 1 the news).
    void statusText(int index, const QString &text);
    // A client connection's error, for the error box; further errors while it is shown are
    // counted on the status bar.
    void errorReported(const QString &text);
    // Page mode switched on or off; the markers go to the clients right after.
    void pageModeSwitched(bool active);
    // Page mode was wanted, yet the list no longer holds one client.
    void pageClientLost();
    // The web port opened or closed.
    void webPageChanged();
    // The chat port opened or closed.
    void listeningChanged(bool listening);

private:
    // Tests reach the sockets, the handlers and the state through this one class.
    friend class ChatServerAccess;

    void OpenWebPort();
    // The client handlers serve TCP clients and browser clients alike.
    void ServSockClientConnect(SocketPeer *socket);
    void ServSockAccept(SocketPeer *socket);
    void ServSockClientRead(SocketConnection *socket);
    // A browser client's message: it arrives whole, one per WebSocket frame.
    void WebServClientRead(SocketPeer *socket, const QByteArray &message);
    // One message of a client: relayed, or shown as the page, or shown to the teacher alone.
    void ClientMessageRead(SocketPeer &socket, const QByteArray &message);
    void ServSockClientDisconnect(SocketPeer *socket);
    void ServSockClientError(SocketPeer *socket, SocketErrorEvent event, int &errorCode);
    // A connection beyond the limit per address, never listed: told why, then closed.
    void ServSockClientRefused(SocketPeer *socket);
    void ServSockClientSlowed(SocketPeer *socket);
    // No descriptor is left for new clients: they are refused until others leave.
    void ServSockAcceptError(int errorCode);
    // The client list's rebuild, queued behind the events that asked for it.
    void PostClientListRefresh();
    void WMRefreshClients();
    // Notes the connections behind the rows of the list just rebuilt.
    void listConnections();
    // A line for the read area and the console.
    void ShowLine(const QByteArray &line, const QString &sender = QString());
    void SetStatus(const QString &first, const QString &second);
    void createSockets();

    ServerSocket *ServSock = nullptr;
    WebServer *WebServ = nullptr;
    ShareTable *Shares = nullptr;

    bool FPageActive = false;
    bool FPageWanted = false;
    bool FRefreshPosted = false;
    // A box for a client connection's error is open; errors since are only counted.
    bool FErrorBoxOpen = false;
    int FErrorsSinceBox = 0;
    // When the console last noted a refused address (steady clock, ms), by address.
    QHash<QString, qint64> FRefusalsNoted;
    QHash<QString, qint64> FSlowedNoted;
    // Why a client is about to leave, for its leave line on the console.
    QHash<const SocketPeer *, QString> FLeavingReasons;
    // The share of each sending host as Chat.ini sets it; page mode lifts it.
    ShareRule FShareRule;
    bool FKeepTranscripts = true;
    quint16 FWebPort = 0;
    QStringList FLocalAddresses;
    LessonTranscript FTranscript;
    // Who is muted, for as long as the server runs.
    std::unique_ptr<MuteList> FMutes;
    // The connections behind the client list's rows, as the last rebuild listed them.
    QList<QPointer<SocketPeer>> FListedConnections;
};

// A line of the read area to the console and the lesson's transcript; the sender is the host of
// the student whose line it is, empty for lines the transcript always keeps whole.
void logReadLine(const QByteArray &line, const QString &sender);

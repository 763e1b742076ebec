// SPDX-License-Identifier: GPL-3.0-or-later
// The main window TFoChat: its controls, handlers and private state.
#pragma once

#include "console/LessonTranscript.h"
#include "core/PostedMessage.h"
#include "net/ReadShare.h"
#include "protocol/ClientReading.h"
#include "settings/ProgramKind.h"
#include "settings/RoleSettings.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTimer;
class ClientSocket;
class IntervalTimer;
class LessonTranscriptsDialog;
class MuteList;
class Panel;
class PanelStatusBar;
class ServerSocket;
class ShareTable;
class SocketConnection;
class SocketPeer;
class ServerPeers;
class WebServer;
class SocketEndpoints;
class SpeedButton;
class SpokenNotice;
class WindowFrame;
enum class SocketErrorEvent;
enum class MuteChange;
struct ClientAddress;

// The chat's main window: every control, both sockets, the timer and all chat state.
class TFoChat : public QMainWindow
{
    Q_OBJECT
public:
    // The read area keeps at most the newest lines and characters; when it holds more
    // characters, the oldest lines leave until the kept number remains.
    static constexpr int MaxReadAreaLines = 100000;
    static constexpr int MaxReadAreaCharacters = 16 * 1024 * 1024;
    static constexpr int KeptReadAreaCharacters = 15 * 1024 * 1024;

    explicit TFoChat(QWidget *parent = nullptr);
    ~TFoChat() override;

    // Private window messages, posted to the window and handled from its queue.
    static constexpr int WM_REFRESHCLIENTS = WM_USER + 400;
    static constexpr int WM_AUTOLISTEN = WM_USER + 401;

    // Start-up: the program entry hands the window its kind once it is created.
    void SetProgramKind(ProgramKind kind);
    // The host's own addresses as the address box lists them, first one first.
    QStringList localAddressTexts() const;
    // The browsers' page at each of them, first one first; none when no page is served.
    QStringList webPageAddressTexts() const;
    // The headless console hands the window each line the teacher typed.
    void consoleLine(const QString &line);
    // How many clients are connected now, for the console's last line.
    int connectedClientCount() const;

protected:
    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tests reach the controls, the handlers and the state through this one class.
    friend class ChatWindowAccess;

    // Role and page state
    void SetServerMode(bool server);
    void SetPageMode(bool on);
    void SetBorderColor(TColor color);
    void ShowWritePanel(bool visible);
    void ShowReadPanel(bool visible);
    void SetStatusText(int index, const QString &text);
    void SetStatus(const QString &first, const QString &second);
    void MePageDoClick(QObject *sender);

    // Panel layout
    void ArrangePanels();
    void FormResize(QObject *sender);

    // Menu commands
    // A speed button's menu twin: the button goes down or up, then its own click runs.
    void clickSpeedButtonTwin(SpeedButton *button, bool down, void (TFoChat::*click)(QObject *),
                              QObject *sender);
    void MeClientClick(QObject *sender);
    void MeServerClick(QObject *sender);
    void MePageEnClick(QObject *sender);
    void MeEndeClick(QObject *sender);
    void MeClearClick(QObject *sender);
    void MeViPortClick(QObject *sender);
    void MeViWritClick(QObject *sender);
    void MeViReadClick(QObject *sender);

    // Message entry
    void MoWritKeyDown(int key, Qt::KeyboardModifiers shift);
    void MoWritChange(QObject *sender);

    // Server role
    void SpBuListenClick(QObject *sender);
    // The Listen button's menu twins and animation for listening or not.
    void ShowListening(bool listening);
    void MeListenClick(QObject *sender);
    void MeShutDnClick(QObject *sender);
    void WMAutoListen();
    void WMRefreshClients();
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
    // The web port opens and closes with listening; a port that cannot be had is said, and
    // the chat goes on without browsers.
    void OpenWebPort();
    void CloseServerPorts();
    // The address box's tooltip: the page at the address it shows, while the page is served.
    void ShowWebPageTip();
    // No descriptor is left for new clients: they are refused until others leave.
    void ServSockAcceptError(int errorCode);
    void DrawListenFrame(int x, int y);
    void TimerTimer(QObject *sender);

    // Lesson transcript: kept from Listen to ShutDown; the View menu shows where.
    void StartTranscript();
    void StopTranscript();
    void MeViTransClick(QObject *sender);
    // Moderation: muting by address, disconnecting, a line to one client
    void MuteClients(MuteChange change, const QString &host);
    void DisconnectClient(SocketPeer *client);
    void SendLineToClient(SocketPeer *client, const QByteArray &line);
    // Marks the muted entries of the client list box.
    void ShowClientMutes();
    // Notes the connections behind the rows of the list just rebuilt and marks the muted ones.
    void listConnections();
    // The connection that a row of the client list box stands for; null once it has gone.
    SocketPeer *listedConnection(int row) const;
    // Opens the client list's menu for the selected entry, at a point of the screen.
    void LiBxClieContextMenu(const QPoint &globalPosition);
    void MeMuteClick(QObject *sender);
    void MeLineToClick(QObject *sender);
    void MeKickClick(QObject *sender);
    void MeMuteAllClick(QObject *sender);
    void MeUnmuteAllClick(QObject *sender);
    void createClientListMenu();
    bool clientListMenuEvent(QObject *watched, QEvent *event);

    // The headless console's commands
    void ConsoleCommandList();
    // Runs the action on every client at the address; says so when nobody has it.
    void ConsoleCommandOnClients(const ClientAddress &address,
                                 const std::function<void(SocketPeer *)> &action);
    QList<SocketPeer *> clientsAt(const ClientAddress &address) const;

    // Client role
    void MeConnecClick(QObject *sender);
    void MeDisconClick(QObject *sender);
    void SpBuConnectClick(QObject *sender);
    void ConnectToServer();
    void DisconnectFromServer();
    void ClieSockLookup(SocketConnection *socket);
    void ClieSockConnect(SocketConnection *socket);
    void ClieSockDisconnect(SocketConnection *socket);
    void ClieSockRead(SocketConnection *socket);
    void ClieSockError(SocketConnection *socket, SocketErrorEvent event, int &errorCode);
    // The messages of the server's reads in order; a message held back for its rest is taken
    // as it stands once it has waited long enough.
    void HandleServerMessages(const QList<ServerMessage> &messages);
    void HeldMessageWaited();

    // Endpoint texts and local addresses
    QString LocalEndpointText(const SocketEndpoints &socket) const;
    QString RemoteEndpointText(const SocketEndpoints &socket) const;
    bool FillLocalAddresses();

    // Settings
    void LoadSettings();
    void SaveSettings();
    void MeEinstClick(QObject *sender);
    void BorderWidthChange(QObject *sender);
    void BorderColorClick(QObject *sender);

    // Help menu
    void MeAboutClick(QObject *sender);
    void MeHelp1Click(QObject *sender);

    // Read access to the private state.
    ProgramKind programKind() const { return FProgramKind; }
    quint8 serverMode() const { return FServerMode; }
    bool pageActive() const { return FPageActive; }
    bool pageWanted() const { return FPageWanted; }
    bool ready() const { return FReady; }
    const QString &serverAddress() const { return FServerAddress; }
    const QString &iniFileName() const { return FIniFileName; }
    int aniFrame() const { return FAniFrame; }
    // The write area's text as the protocol sees it, lines joined by CR LF.
    QString writeText() const;
    // The number of connections in the server's lists, TCP and browser.
    int connectionCount() const;
    // Every client of the server, TCP and browser, in the order they joined.
    ServerPeers clientPeers() const;

    // Controls, named as designed
    Panel *ClientArea = nullptr;
    PanelStatusBar *StatusBar = nullptr;
    // Speaks new lines and the status's news to a screen reader; the focus stays put.
    SpokenNotice *Notice = nullptr;
    Panel *PaOben = nullptr;
    Panel *PaObenLi = nullptr;
    Panel *PaObenMi = nullptr;
    QComboBox *CoBxIPs = nullptr;
    QLabel *LaIP = nullptr;
    Panel *PaObenRe = nullptr;
    QLabel *LaTitl = nullptr;
    SpeedButton *SpBuListen = nullptr;
    SpeedButton *SpBuConnect = nullptr;
    Panel *PaMitt = nullptr;
    Panel *PaMittLi = nullptr;
    Panel *PaClieOu = nullptr;
    Panel *PaClieIn = nullptr;
    QLabel *LaClie = nullptr;
    QLabel *LaServer = nullptr;
    QListWidget *LiBxClie = nullptr;
    Panel *PaMittRe = nullptr;
    Panel *PaWritOu = nullptr;
    QLabel *LaWritIn = nullptr;
    Panel *PaWritIn = nullptr;
    QLabel *LaWrit = nullptr;
    QPlainTextEdit *MoWrit = nullptr;
    Panel *PaUntn = nullptr;
    Panel *PaReadOu = nullptr;
    QLabel *LaReadIn = nullptr;
    Panel *PaReadIn = nullptr;
    QLabel *LaRead = nullptr;
    QPlainTextEdit *MoRead = nullptr;

    ServerSocket *ServSock = nullptr;
    WebServer *WebServ = nullptr;
    ShareTable *Shares = nullptr;
    ClientSocket *ClieSock = nullptr;
    IntervalTimer *Timer = nullptr;

    QMenu *MeMode = nullptr;
    QAction *MeClient = nullptr;
    QAction *MeServer = nullptr;
    QAction *MePageEn = nullptr;
    QAction *N2 = nullptr;
    QAction *MeExit = nullptr;
    QAction *MeListen = nullptr;
    QAction *MeShutDn = nullptr;
    QAction *MeConnec = nullptr;
    QAction *MeDiscon = nullptr;
    QAction *MeClear = nullptr;
    QMenu *MeView = nullptr;
    QAction *MeEinst = nullptr;
    QAction *MeViPort = nullptr;
    QAction *N1 = nullptr;
    QAction *MeViWrit = nullptr;
    QAction *MeViRead = nullptr;
    QAction *MeViTrans = nullptr;
    QAction *MePageDo = nullptr;
    QMenu *MeHelp = nullptr;
    QAction *MeAbout = nullptr;
    QAction *MeHelp1 = nullptr;
    // The client list box's menu, in the server role.
    QMenu *MeClie = nullptr;
    QAction *MeMute = nullptr;
    QAction *MeLineTo = nullptr;
    QAction *MeKick = nullptr;
    QAction *N3 = nullptr;
    QAction *MeMuteAll = nullptr;
    QAction *MeUnmuteAll = nullptr;

    void createControls();
    void createMenu();
    void createSockets();
    // Keyboard and screen readers: names after captions, F6 between the areas.
    void nameControlsByCaptions();
    void switchAreaFocus();
    void focusClientList();
    void focusShownWriteArea(bool wasHidden);
    void clientAreaResized();
    void FormCreate(QObject *sender);
    // Shared steps of message handling.
    void ShowPage(const QByteArray &page);
    // The sender is the host of the student whose message the line relays; empty for the
    // server's own lines, which the lesson's transcript always keeps whole.
    void AppendReadLine(const QByteArray &line, const QString &sender = QString());
    void KeepReadAreaBounded();
    void ReplaceClientList(const QList<QByteArray> &entries);
    void PostClientListRefresh();
    // The client-list column's width that shows the widest entry, the width template, whole
    // with the border width given.
    int clientColumnFitting(const QString &widthTemplate, int border) const;
    // ShowPorts of the current role: the form of the endpoint texts built now.
    bool showPorts() const;
    QPoint messageBoxPlace() const;
    void FormDestroy(QObject *sender);

    ProgramKind FProgramKind = ProgramKind::ClientOnly;
    quint8 FServerMode = ClientRole;
    bool FPageActive = false;
    bool FPageWanted = false;
    bool FReady = false;
    QString FServerAddress;
    QString FIniFileName;
    int FAniFrame = 0;
    bool FDestroyed = false;
    // The outer size that the last FormResize saw.
    QSize FHandledSize;
    bool FArranging = false;
    bool FRefreshPosted = false;
    // A box for a client connection's error is open; errors since are only counted.
    bool FErrorBoxOpen = false;
    int FErrorsSinceBox = 0;
    // The client's reading of the server's messages, and its wait for a held message's rest.
    ServerReading FServerReading;
    QTimer *FHeldMessageWait = nullptr;
    // When the console last noted a refused address (steady clock, ms), by address.
    QHash<QString, qint64> FRefusalsNoted;
    QHash<QString, qint64> FSlowedNoted;
    // Why a client is about to leave, for its leave line on the console.
    QHash<const SocketPeer *, QString> FLeavingReasons;
    // The share of each sending host as Chat.ini sets it; page mode lifts it.
    ShareRule FShareRule;
    // KeepTranscripts of Chat.ini, and the transcript of the lesson while listening.
    bool FKeepTranscripts = true;
    // WebPort of Chat.ini: the port of the browsers' page; 0 serves none.
    quint16 FWebPort = 0;
    LessonTranscript FTranscript;
    // The Lesson Transcripts window, once opened; it lives as long as the main window.
    LessonTranscriptsDialog *FTranscriptsWindow = nullptr;
    // Who is muted, for as long as the server runs.
    std::unique_ptr<MuteList> FMutes;
    // The connections behind the client list box's rows, as the last rebuild listed them.
    QList<QPointer<SocketPeer>> FListedConnections;
    // The window's outer size, the frame included, as the sizes kept per role are.
    WindowFrame *FFrame = nullptr;
};

// The rectangle inside a panel's client area that leaves the four insets free.
QRect InnerRect(const QWidget *panel, const QMargins &insets);
// Centres a label in a panel's client area, keeping the label's size.
void CenterLabel(const QWidget *panel, QLabel *label);

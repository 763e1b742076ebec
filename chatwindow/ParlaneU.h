// SPDX-License-Identifier: GPL-3.0-or-later
// The main window TFoChat: its controls, handlers and private state.
#pragma once

#include "settings/ProgramKind.h"
#include "settings/RoleSettings.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class ChatClient;
class ChatServer;
class IntervalTimer;
class LessonTranscriptsDialog;
class Panel;
class PanelStatusBar;
class SocketPeer;
class SocketEndpoints;
class SpeedButton;
class SpokenNotice;
class WindowFrame;

// The chat's main window: every control and the timer; the server role's chat is its ChatServer
// and the client role's its ChatClient, which it shows.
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

    // Start-up: the program entry hands the window its kind once it is created.
    void SetProgramKind(ProgramKind kind);
    // The host's own addresses as the address box lists them, first one first.
    QStringList localAddressTexts() const;
    // The browsers' page at each of them, first one first; none when no page is served.
    QStringList webPageAddressTexts() const;
    // The server role's chat, for the headless console.
    ChatServer &chatServer() const { return *FServer; }

protected:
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
    // A server-only program listens by itself, from the queue once its window is set up.
    void WMAutoListen();
    // The server's news shown: its signals reach these.
    void connectServer();
    // A client connection's error in the error box.
    void ShowClientError(const QString &text);
    // The page mode's window side: the areas and the menu entry's caption.
    void ShowPageModeSwitched(bool active);
    // After the list has gone to the clients: the server's address and the page's menu entry.
    void ShowClientListSent();
    // The address box's tooltip: the page at the address it shows, while the page is served.
    void ShowWebPageTip();
    void DrawListenFrame(int x, int y);
    void TimerTimer(QObject *sender);

    // Lesson transcripts: the View menu shows where the server keeps them.
    void MeViTransClick(QObject *sender);
    // Moderation's window side: the client list's menu and the muted marks of its entries.
    void ShowClientMutes();
    // Opens the client list's menu for the selected entry, at a point of the screen.
    void LiBxClieContextMenu(const QPoint &globalPosition);
    void MeMuteClick(QObject *sender);
    void MeLineToClick(QObject *sender);
    void MeKickClick(QObject *sender);
    void MeMuteAllClick(QObject *sender);
    void MeUnmuteAllClick(QObject *sender);
    void createClientListMenu();
    bool clientListMenuEvent(QObject *watched, QEvent *event);

    // Client role
    void MeConnecClick(QObject *sender);
    void MeDisconClick(QObject *sender);
    void SpBuConnectClick(QObject *sender);
    void ConnectToServer();
    void DisconnectFromServer();
    // The client's news shown: its signals reach these.
    void connectClient();
    void ShowConnected(const QString &localAddress, const QString &serverAddress);
    void ShowServerLine(const QByteArray &line);
    void ShowServerDown(const QString &serverAddress);
    void ShowConnectError(const QString &text);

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
    bool pageWanted() const;
    bool ready() const { return FReady; }
    const QString &serverAddress() const { return FServerAddress; }
    const QString &iniFileName() const { return FIniFileName; }
    int aniFrame() const { return FAniFrame; }
    // The write area's text as the protocol sees it, lines joined by CR LF.
    QString writeText() const;
    // The number of connections in the server's lists, TCP and browser.
    int connectionCount() const;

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

    // The server role's chat: its ports, clients, lists, page mode, moderation and transcript.
    ChatServer *FServer = nullptr;
    // The client role's chat: its connection to the server and the reading of what comes.
    ChatClient *FClient = nullptr;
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
    // The read area's part of it: the line shown and told.
    void ShowReadLine(const QByteArray &line);
    void KeepReadAreaBounded();
    void ReplaceClientList(const QList<QByteArray> &entries);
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
    bool FReady = false;
    QString FServerAddress;
    QString FIniFileName;
    int FAniFrame = 0;
    bool FDestroyed = false;
    // The outer size that the last FormResize saw.
    QSize FHandledSize;
    bool FArranging = false;
    // The Lesson Transcripts window, once opened; it lives as long as the main window.
    LessonTranscriptsDialog *FTranscriptsWindow = nullptr;
    // The window's outer size, the frame included, as the sizes kept per role are.
    WindowFrame *FFrame = nullptr;
};

// The rectangle inside a panel's client area that leaves the four insets free.
QRect InnerRect(const QWidget *panel, const QMargins &insets);
// Centres a label in a panel's client area, keeping the label's size.
void CenterLabel(const QWidget *panel, QLabel *label);

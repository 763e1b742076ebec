// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, composition: the controls, menu and sockets, create and destroy, window events.
#include "chatwindow/ParlaneU.h"
#include "client/ChatClient.h"
#include "core/HandlerGuard.h"
#include "core/IntervalTimer.h"
#include "core/PostedMessage.h"
#include "files/AppTitle.h"
#include "res/ChatAni.h"
#include "server/ChatServer.h"
#include "settings/SettingsLocation.h"
#include "widgets/Fonts.h"
#include "widgets/MenuItem.h"
#include "widgets/NewestLineFollower.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpokenNotice.h"
#include "widgets/TailShowingItems.h"
#include "widgets/WindowFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {
constexpr QPoint DesignedPosition(423, 313);
constexpr QSize DesignedSize(523, 431);
constexpr QSize SmallestSize(450, 300);
constexpr int DesignedTimerInterval = 125;
constexpr int StatusPanelWidth = 130;
// Held with Enter in the write area, they would keep the memo from breaking the line.
constexpr Qt::KeyboardModifiers LineBreakModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

QFont labelFont()
{
    return pixelFont(QStringLiteral("Arial"), 12);
}

QLabel *newLabel(QWidget *parent, const QString &caption, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPlainTextEdit *newMemo(QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFrameStyle(QFrame::Box | QFrame::Plain);
    memo->setLineWidth(1);
    return memo;
}
} // namespace

TFoChat::TFoChat(QWidget *parent) : QMainWindow(parent)
{
    createControls();
    createMenu();
    createSockets();
    createClientListMenu();
    // Where the platform knows the frame at once, the outer position and sizes hold from the
    // start; elsewhere they are applied again once the window manager has framed the window.
    winId();
    FFrame = new WindowFrame(this);
    FFrame->setSmallestOuterSize(SmallestSize);
    FFrame->setOuterPosition(DesignedPosition);
    FFrame->setOuterSize(DesignedSize);
    runHandler([this] { FormCreate(this); });
}

TFoChat::~TFoChat()
{
    if (!FDestroyed) {
        FDestroyed = true;
        runHandler([this] { FormDestroy(this); });
    }
    // The controls go before the server and the client do: nothing they might still say
    // reaches them.
    disconnect(FServer, nullptr, this, nullptr);
    disconnect(FClient, nullptr, this, nullptr);
}

void TFoChat::createControls()
{
    const QColor buttonFace = palette().color(QPalette::Button);
    const QColor windowColor = palette().color(QPalette::Base);

    ClientArea = new Panel(this);
    ClientArea->setColor(windowColor);
    ClientArea->setBorderWidth(1);
    ClientArea->setFont(courierNewFont());
    setCentralWidget(ClientArea);

    PaOben = new Panel(ClientArea);
    PaOben->resize(PaOben->width(), 32);
    PaMitt = new Panel(ClientArea);
    StatusBar = new PanelStatusBar(ClientArea, StatusPanelWidth);
    StatusBar->setFixedHeight(21);
    StatusBar->setFont(defaultDialogFont());
    Notice = new SpokenNotice(this);
    PaUntn = new Panel(ClientArea);
    ClientArea->addAligned(PaOben, Align::Top);
    ClientArea->addAligned(PaMitt, Align::Top);
    ClientArea->addAligned(StatusBar, Align::Bottom);
    ClientArea->addAligned(PaUntn, Align::Client);

    // The top bar: spacer, the host's addresses, title and role button.
    PaObenLi = new Panel(PaOben);
    PaObenMi = new Panel(PaOben);
    PaObenMi->resize(236, PaObenMi->height());
    PaObenMi->setBevel(Panel::Bevel::Raised);
    PaObenRe = new Panel(PaOben);
    PaObenRe->setBevel(Panel::Bevel::Raised);
    PaObenRe->setBorderWidth(1);
    PaOben->addAligned(PaObenLi, Align::Left);
    PaOben->addAligned(PaObenMi, Align::Left);
    PaOben->addAligned(PaObenRe, Align::Client);

    CoBxIPs = new QComboBox(PaObenMi);
    CoBxIPs->setEditable(false);
    CoBxIPs->setGeometry(2, 5, 137, 22);
    setWidgetColor(CoBxIPs, windowColor);
    // While browsers may join, the box tells the page's address at the address it shows.
    connect(CoBxIPs, &QComboBox::currentIndexChanged, this, [this] { ShowWebPageTip(); });
    LaIP = newLabel(PaObenMi, QStringLiteral("my IP-Address"), labelFont());
    LaIP->move(146, 8);
    LaIP->adjustSize();

    LaTitl = newLabel(PaObenRe, QString(), pixelFont(QStringLiteral("Arial"), 24, true));
    LaTitl->move(LaTitl->x(), 2);
    SpBuListen = new SpeedButton(PaObenRe);
    SpBuListen->setGeometry(0, 2, 27, 28);
    SpBuListen->setToolTip(QStringLiteral("Listen as Server"));
    SpBuListen->setGlyph(listenGlyph(), 1);
    SpBuConnect = new SpeedButton(PaObenRe);
    SpBuConnect->setGeometry(0, 2, 27, 28);
    SpBuConnect->setToolTip(QStringLiteral("Connect as Client"));
    SpBuConnect->setGlyph(connectGlyph(), 4);
    connect(SpBuListen, &SpeedButton::clicked, this,
            guarded([this] { SpBuListenClick(SpBuListen); }));
    connect(SpBuConnect, &SpeedButton::clicked, this,
            guarded([this] { SpBuConnectClick(SpBuConnect); }));

    // The middle band: the client-list column and the write area.
    PaMittLi = new Panel(PaMitt);
    PaMittRe = new Panel(PaMitt);
    PaMitt->addAligned(PaMittLi, Align::Left);
    PaMitt->addAligned(PaMittRe, Align::Client);

    PaClieOu = new Panel(PaMittLi);
    PaClieIn = new Panel(PaClieOu);
    LaClie = newLabel(PaClieIn, QStringLiteral("Clients at Server:"), labelFont());
    LaClie->resize(LaClie->width(), 16);
    LaServer = newLabel(PaClieIn, QString(), labelFont());
    LaServer->resize(LaServer->width(), 20);
    LiBxClie = new QListWidget(PaClieIn);
    LiBxClie->setFocusPolicy(Qt::ClickFocus);
    LiBxClie->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The list is as narrow as an address: an entry with its port or the muted mark shows its
    // end, where students differ.
    new TailShowingItems(LiBxClie);
    setWidgetColor(LiBxClie, buttonFace);
    PaClieIn->addAligned(LaClie, Align::Top);
    PaClieIn->addAligned(LaServer, Align::Top);
    PaClieIn->addAligned(LiBxClie, Align::Client);

    PaWritOu = new Panel(PaMittRe);
    LaWritIn = newLabel(PaWritOu, QString(), courierNewFont());
    LaWritIn->setAlignment(Qt::AlignCenter);
    PaWritIn = new Panel(PaWritOu);
    LaWrit = newLabel(PaWritIn, QString(), labelFont());
    LaWrit->resize(LaWrit->width(), 20);
    MoWrit = newMemo(PaWritIn);
    setWidgetColor(MoWrit, windowColor);
    PaWritIn->addAligned(LaWrit, Align::Top);
    PaWritIn->addAligned(MoWrit, Align::Client);
    MoWrit->installEventFilter(this);
    connect(MoWrit, &QPlainTextEdit::textChanged, this, guarded([this] { MoWritChange(MoWrit); }));

    // The lower band: the read area.
    PaReadOu = new Panel(PaUntn);
    LaReadIn = newLabel(PaReadOu, QString(), courierNewFont());
    LaReadIn->setAlignment(Qt::AlignCenter);
    PaReadIn = new Panel(PaReadOu);
    LaRead = newLabel(PaReadIn, QString(), labelFont());
    LaRead->resize(LaRead->width(), 20);
    MoRead = newMemo(PaReadIn);
    MoRead->setReadOnly(true);
    MoRead->setMaximumBlockCount(MaxReadAreaLines);
    MoRead->setFocusPolicy(Qt::ClickFocus);
    MoRead->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    new NewestLineFollower(MoRead);
    setWidgetColor(MoRead, buttonFace);
    PaReadIn->addAligned(LaRead, Align::Top);
    PaReadIn->addAligned(MoRead, Align::Client);

    // Tab moves between the tab stops, address box and write area: a chat line typed by
    // hand holds no tab character. The first tab stop has the focus at start.
    MoWrit->setTabChangesFocus(true);
    setTabOrder(CoBxIPs, MoWrit);
    CoBxIPs->setFocus();
    LaWritIn->hide();
    LaReadIn->hide();
    nameControlsByCaptions();
    // The layout runs on the client area's resizes only once every control exists.
    ClientArea->installEventFilter(this);

    Timer = new IntervalTimer(DesignedTimerInterval, this);
    Timer->setEnabled(true);
    connect(Timer, &IntervalTimer::tick, this, guarded([this] { TimerTimer(Timer); }));
}

void TFoChat::createMenu()
{
    QMenuBar *bar = menuBar();
    auto command = [this](QWidget *menu, const char *caption, void (TFoChat::*handler)(QObject *)) {
        return addMenuItem(menu, QString::fromLatin1(caption),
                           [this, handler] { (this->*handler)(nullptr); });
    };

    MeMode = bar->addMenu(QStringLiteral("&Mode"));
    MeClient = command(MeMode, "&Client", &TFoChat::MeClientClick);
    MeServer = command(MeMode, "&Server", &TFoChat::MeServerClick);
    MePageEn = command(MeMode, "&Page Enabled", &TFoChat::MePageEnClick);
    N2 = MeMode->addSeparator();
    MeExit = command(MeMode, "&Exit", &TFoChat::MeEndeClick);
    MeListen = command(bar, "&Listen", &TFoChat::MeListenClick);
    MeShutDn = command(bar, "&ShutDown", &TFoChat::MeShutDnClick);
    MeConnec = command(bar, "&Connect", &TFoChat::MeConnecClick);
    MeDiscon = command(bar, "&Disconnect", &TFoChat::MeDisconClick);
    MeClear = command(bar, "Clea&r", &TFoChat::MeClearClick);
    MeView = bar->addMenu(QStringLiteral("&View"));
    MeEinst = command(MeView, "&Border Options...", &TFoChat::MeEinstClick);
    MeViPort = command(MeView, "&Show IP-Ports", &TFoChat::MeViPortClick);
    N1 = MeView->addSeparator();
    MeViWrit = command(MeView, "&Write To Clients", &TFoChat::MeViWritClick);
    MeViRead = command(MeView, "&Read From Clients", &TFoChat::MeViReadClick);
    MeView->addSeparator();
    MeViTrans = command(MeView, "Lesson &Transcripts...", &TFoChat::MeViTransClick);
    MePageDo = command(bar, "&Page-On", &TFoChat::MePageDoClick);
    MeHelp = bar->addMenu(QStringLiteral("&Help"));
    MeAbout = command(MeHelp, "&About", &TFoChat::MeAboutClick);
    MeHelp1 = command(MeHelp, "&Help", &TFoChat::MeHelp1Click);

    // A separator first, last or after another among the visible entries is not shown.
    MeMode->setSeparatorsCollapsible(true);
    MeView->setSeparatorsCollapsible(true);
}

void TFoChat::createSockets()
{
    // The server role's chat lives in its own object; the window shows what it tells.
    FServer = new ChatServer(this);
    connectServer();

    // So does the client role's.
    FClient = new ChatClient(this);
    connectClient();
}

void TFoChat::FormCreate(QObject *)
{
    if (FillLocalAddresses())
        FServerAddress = CoBxIPs->itemText(0);
    FIniFileName = ownSettingsFile(programSettingsPlace());
    LoadSettings();
    FServer->setPageWanted(false);
    LaWritIn->setText(QStringLiteral("A server is usually mute.\nTo write Server-Messages,\n"
                                     "select View / WriteToClients"));
    LaWritIn->adjustSize();
    LaReadIn->setText(QStringLiteral("A server is usually deaf.\nTo read Messages,\n"
                                     "select View / ReadFromClients"));
    LaReadIn->adjustSize();
}

void TFoChat::FormDestroy(QObject *)
{
    SaveSettings();
    FServer->CloseServerPorts();
    FClient->Disconnect();
}

void TFoChat::SetProgramKind(ProgramKind kind)
{
    FProgramKind = kind;
    setWindowTitle(applicationTitle());
    MeClient->setVisible(kind == ProgramKind::Switchable);
    MeServer->setVisible(kind == ProgramKind::Switchable);
    MePageEn->setVisible(kind != ProgramKind::ClientOnly);
    SetServerMode(kind == ProgramKind::ServerOnly);
    if (!FReady && kind == ProgramKind::ServerOnly)
        postMessage(this, WM_AUTOLISTEN);
    FReady = true;
}

QString TFoChat::writeText() const
{
    return MoWrit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

int TFoChat::connectionCount() const
{
    return FServer->connectionCount();
}

bool TFoChat::pageWanted() const
{
    return FServer->pageWanted();
}

void TFoChat::clientAreaResized()
{
    if (FArranging)
        return;
    // A window size already handled needs no second record: the client area also changes
    // when the window is first shown, when the menu bar takes another height, and when the
    // window manager's frame becomes known, which leaves the outer size as it was.
    if (FFrame->outerSize() != FHandledSize)
        runHandler([this] { FormResize(this); });
    else
        runHandler([this] { ArrangePanels(); });
}

void TFoChat::customEvent(QEvent *event)
{
    if (!PostedMessage::isPostedMessage(event))
        return;
    switch (static_cast<PostedMessage *>(event)->message()) {
    case WM_AUTOLISTEN:
        runHandler([this] { WMAutoListen(); });
        break;
    }
}

bool TFoChat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ClientArea && event->type() == QEvent::Resize)
        clientAreaResized();
    if (clientListMenuEvent(watched, event))
        return true;
    if (watched == MoWrit && event->type() == QEvent::KeyPress) {
        // The write area's key-down handler sees the key before the memo inserts anything.
        auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        const Qt::KeyboardModifiers shift = key->modifiers();
        runHandler([this, code, shift] { MoWritKeyDown(code, shift); });
        // Enter breaks the line whatever modifier is held, as a plain Enter does; the memo
        // itself would insert nothing for Ctrl+Enter, gluing the next line to this one.
        const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
        if (enter && shift.testAnyFlags(LineBreakModifiers)) {
            MoWrit->insertPlainText(QStringLiteral("\n"));
            MoWrit->ensureCursorVisible();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

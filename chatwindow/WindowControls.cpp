// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, its face: the controls and the menu built as designed, top to bottom, from the
// table of designed values.
#include "chatwindow/DesignedControls.h"
#include "chatwindow/ParlaneU.h"
#include "core/HandlerGuard.h"
#include "core/IntervalTimer.h"
#include "widgets/MenuItem.h"
#include "widgets/NewestLineFollower.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpokenNotice.h"
#include "widgets/TailShowingItems.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {
QFont fontOf(const FontDesign &font)
{
    return pixelFont(QString::fromLatin1(font.family), font.pixelSize, font.bold);
}

QLabel *newLabel(QWidget *parent, const QString &caption, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *newCaption(QWidget *parent, const QString &caption = QString())
{
    return newLabel(parent, caption, fontOf(Designed.captionFont));
}

QLabel *newNotice(QWidget *parent, const NoticeDesign &design)
{
    // Its text comes when the window is created; until then it is an empty label.
    QLabel *notice = newLabel(parent, QString(), design.font());
    notice->setAlignment(design.alignment);
    return notice;
}

QPlainTextEdit *newMemo(QWidget *parent, const AreaDesign &design, const QPalette &palette)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFrameStyle(Designed.listFrameStyle);
    memo->setLineWidth(Designed.listFrameWidth);
    setWidgetColor(memo, palette.color(design.color));
    return memo;
}

SpeedButton *newRoleButton(QWidget *parent, const RoleButtonDesign &design)
{
    auto *button = new SpeedButton(parent);
    button->setGeometry(design.geometry);
    button->setToolTip(QString::fromLatin1(design.hint));
    button->setGlyph(design.glyph(), design.glyphCells);
    return button;
}

void setHeight(QWidget *widget, int height)
{
    widget->resize(widget->width(), height);
}
} // namespace

void TFoChat::createControls()
{
    const QPalette colors = palette();

    ClientArea = new Panel(this);
    ClientArea->setColor(colors.color(Designed.ClientArea.color));
    ClientArea->setBorderWidth(Designed.ClientArea.borderWidth);
    ClientArea->setFont(Designed.ClientArea.font());
    setCentralWidget(ClientArea);

    PaOben = new Panel(ClientArea);
    setHeight(PaOben, Designed.PaOben.height);
    PaMitt = new Panel(ClientArea);
    StatusBar = new PanelStatusBar(ClientArea, Designed.StatusBar.firstPanelWidth);
    StatusBar->setFixedHeight(Designed.StatusBar.height);
    StatusBar->setFont(Designed.StatusBar.font());
    Notice = new SpokenNotice(this);
    PaUntn = new Panel(ClientArea);
    ClientArea->addAligned(PaOben, Designed.PaOben.align);
    ClientArea->addAligned(PaMitt, Designed.PaMitt.align);
    ClientArea->addAligned(StatusBar, Designed.StatusBar.align);
    ClientArea->addAligned(PaUntn, Designed.PaUntn.align);

    // The top band: spacer, the host's addresses, title and role button.
    PaObenLi = new Panel(PaOben);
    PaObenMi = new Panel(PaOben);
    PaObenMi->resize(Designed.PaObenMi.width, PaObenMi->height());
    PaObenMi->setBevel(Designed.PaObenMi.bevel);
    PaObenRe = new Panel(PaOben);
    PaObenRe->setBevel(Designed.PaObenRe.bevel);
    PaObenRe->setBorderWidth(Designed.PaObenRe.borderWidth);
    PaOben->addAligned(PaObenLi, Designed.PaObenLi.align);
    PaOben->addAligned(PaObenMi, Designed.PaObenMi.align);
    PaOben->addAligned(PaObenRe, Designed.PaObenRe.align);

    CoBxIPs = new QComboBox(PaObenMi);
    CoBxIPs->setEditable(false);
    CoBxIPs->setGeometry(Designed.CoBxIPs.geometry);
    setWidgetColor(CoBxIPs, colors.color(Designed.CoBxIPs.color));
    // While browsers may join, the box tells the page's address at the address it shows.
    connect(CoBxIPs, &QComboBox::currentIndexChanged, this, guarded([this] { ShowWebPageTip(); }));
    LaIP = newCaption(PaObenMi, QString::fromLatin1(Designed.LaIP.caption));
    LaIP->move(Designed.LaIP.position);
    LaIP->adjustSize();

    LaTitl = newLabel(PaObenRe, QString(), fontOf(Designed.LaTitl.font));
    LaTitl->move(LaTitl->x(), Designed.LaTitl.top);
    SpBuListen = newRoleButton(PaObenRe, Designed.SpBuListen);
    SpBuConnect = newRoleButton(PaObenRe, Designed.SpBuConnect);
    connect(SpBuListen, &SpeedButton::clicked, this,
            guarded([this] { SpBuListenClick(SpBuListen); }));
    connect(SpBuConnect, &SpeedButton::clicked, this,
            guarded([this] { SpBuConnectClick(SpBuConnect); }));

    // The middle band: the client-list column and the write area.
    PaMittLi = new Panel(PaMitt);
    PaMittRe = new Panel(PaMitt);
    PaMitt->addAligned(PaMittLi, Designed.PaMittLi.align);
    PaMitt->addAligned(PaMittRe, Designed.PaMittRe.align);

    PaClieOu = new Panel(PaMittLi);
    PaClieIn = new Panel(PaClieOu);
    LaClie = newCaption(PaClieIn, QString::fromLatin1(Designed.LaClie.caption));
    setHeight(LaClie, Designed.LaClie.height);
    LaServer = newCaption(PaClieIn);
    setHeight(LaServer, Designed.LaServer.height);
    LiBxClie = new QListWidget(PaClieIn);
    LiBxClie->setFocusPolicy(Qt::ClickFocus);
    LiBxClie->setFrameStyle(Designed.listFrameStyle);
    // The list is as narrow as an address: an entry with its port or the muted mark shows its
    // end, where students differ.
    new TailShowingItems(LiBxClie);
    setWidgetColor(LiBxClie, colors.color(Designed.LiBxClie.color));
    PaClieIn->addAligned(LaClie, Designed.LaClie.align);
    PaClieIn->addAligned(LaServer, Designed.LaServer.align);
    PaClieIn->addAligned(LiBxClie, Designed.LiBxClie.align);

    PaWritOu = new Panel(PaMittRe);
    LaWritIn = newNotice(PaWritOu, Designed.LaWritIn);
    PaWritIn = new Panel(PaWritOu);
    LaWrit = newCaption(PaWritIn);
    setHeight(LaWrit, Designed.LaWrit.height);
    MoWrit = newMemo(PaWritIn, Designed.MoWrit, colors);
    PaWritIn->addAligned(LaWrit, Designed.LaWrit.align);
    PaWritIn->addAligned(MoWrit, Designed.MoWrit.align);
    MoWrit->installEventFilter(this);
    connect(MoWrit, &QPlainTextEdit::textChanged, this, guarded([this] { MoWritChange(MoWrit); }));

    // The lower band: the read area.
    PaReadOu = new Panel(PaUntn);
    LaReadIn = newNotice(PaReadOu, Designed.LaReadIn);
    PaReadIn = new Panel(PaReadOu);
    LaRead = newCaption(PaReadIn);
    setHeight(LaRead, Designed.LaRead.height);
    MoRead = newMemo(PaReadIn, Designed.MoRead, colors);
    MoRead->setReadOnly(true);
    MoRead->setMaximumBlockCount(MaxReadAreaLines);
    MoRead->setFocusPolicy(Qt::ClickFocus);
    MoRead->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    new NewestLineFollower(MoRead);
    PaReadIn->addAligned(LaRead, Designed.LaRead.align);
    PaReadIn->addAligned(MoRead, Designed.MoRead.align);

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

    Timer = new IntervalTimer(Designed.timerInterval, this);
    Timer->setEnabled(true);
    connect(Timer, &IntervalTimer::tick, this, guarded([this] { TimerTimer(Timer); }));
}

void TFoChat::createMenu()
{
    // One row per entry, in the order shown: its control, where it is, its caption and the
    // command it runs.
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

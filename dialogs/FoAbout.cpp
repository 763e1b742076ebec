// SPDX-License-Identifier: GPL-3.0-or-later
// The About box TAboutBox: program, version, author and the running ear animation.
#include "dialogs/FoAbout.h"
#include "core/Ansi.h"
#include "core/HandlerGuard.h"
#include "core/IntervalTimer.h"
#include "files/AppTitle.h"
#include "res/ChatAni.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/Panel.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
const char *const AuthorText = "Informatik-Team";
const char *const ContactText = "Lehrerzimmer, Raum 1";
const char *const VersionText = "1.0";
// Milliseconds per frame, eight frames a second.
constexpr int FrameInterval = 125;

// In the ANSI code page, with a carriage return between the lines.
const char *commentText(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::ClientOnly:
        return "\"Ombrelin.exe\" ist ein Chat-Client\r"
               "f\xFC"
               "r den Chat-Server \"Tarquand.exe\".\r"
               "(Zum Einsatz im Informatikunterricht)";
    case ProgramKind::ServerOnly:
        return "\"Tarquand.exe\" ist der Chat-Server\r"
               "f\xFC"
               "r die Chat-Clienten \"Ombrelin.exe\".\r"
               "(Zum Einsatz im Informatikunterricht)";
    case ProgramKind::Switchable:
        return "\"Fendrake.exe\" ist als Chat-Client\r"
               "und als Chat-Server umschaltbar.\r"
               "(Zum Einsatz im Informatikunterricht)";
    }
    // Reached only by a value outside the three kinds; the comment is then empty.
    return "";
}
} // namespace

QString aboutComment(ProgramKind kind)
{
    // A label breaks its lines at "\n" only.
    return fromAnsi(commentText(kind)).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

TAboutBox::TAboutBox(ProgramKind kind, QWidget *owner) : ModalForm(owner)
{
    // The client area keeps this size; the dialog cannot be resized.
    setFixedDialogBorder(298, 211);
    setWindowTitle(QStringLiteral("About"));
    setFont(defaultDialogFont());
    setPosition(FormPosition::ScreenCenter);

    Panel1 = new Panel(this);
    Panel1->setGeometry(8, 8, 283, 161);
    Panel1->setBevel(Panel::Bevel::Lowered, Panel::Bevel::Raised);
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(28, 20, AniCellSize, AniCellSize);
    ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The icon starts as aboutPicture; each tick paints one strip cell over what the icon shows.
    ProgramIcon->setPixmap(aboutPicture());
    ProductName = makeLabel(QStringLiteral("Programm:"), 84, 12, Panel1);
    Version = makeLabel(QStringLiteral("Version:"), 84, 32, Panel1);
    Copyright = makeLabel(QStringLiteral("Copyright:"), 16, 64, Panel1);
    Comments = makeLabel(QStringLiteral("Comments:"), 16, 108, Panel1);
    OKButton = makeButton(QStringLiteral("OK"), QRect(111, 176, 75, 25), this);
    LaProg = makeLabel(applicationTitle(), 156, 12, Panel1);
    LaVers = makeLabel(QString::fromLatin1(VersionText), 156, 32, Panel1);
    // Plain text, so nothing in the comment is taken as markup; it wraps inside 189 pixels and
    // also breaks at each "\n".
    LaComm = new QLabel(aboutComment(kind), Panel1);
    LaComm->setTextFormat(Qt::PlainText);
    LaComm->setWordWrap(true);
    LaComm->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LaComm->setGeometry(84, 108, 189, 45);
    Label1 = makeLabel(QString::fromLatin1(AuthorText), 84, 64, Panel1);
    Timer1 = new IntervalTimer(FrameInterval, this);
    // The slot runs behind guarded: an error in one frame goes to the error box and the next tick
    // still comes.
    connect(Timer1, &IntervalTimer::tick, this, guarded([this] { Timer1Timer(); }));
    Label2 = makeLabel(QString::fromLatin1(ContactText), 84, 80, Panel1);

    setDefaultButton(OKButton);
    setModalResult(OKButton, ModalOK);
    OKButton->setFocus();
    // Called last, after ProgramIcon exists, since the timer's slot paints into it.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    // IntervalTimer leaves a running timer alone, so a second call does not reset the animation's
    // timing.
    Timer1->setEnabled(true);
}

void TAboutBox::Timer1Timer()
{
    // FFrame starts at 0, so the first tick shows cell 1; after the last cell it wraps back to 0.
    FFrame = (FFrame + 1) % AniCellCount;
    // A copy of the current pixmap as an image; painting goes into that copy, and the label gets
    // it back below.
    QImage shown = picture();
    QPainter painter(&shown);
    // Source mode replaces the pixels, their transparency included, instead of blending the new
    // cell over the last frame.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Cell n starts AniCellSize × n pixels from the strip's left edge; with a cell size of 32,
    // frame 3 starts at x 96.
    painter.drawImage(0, 0, copyStripArea(AniCellSize * FFrame, 0));
    painter.end();
    ProgramIcon->setPixmap(QPixmap::fromImage(shown));
}

QImage TAboutBox::picture() const
{
    // The image is whatever the label shows now, so each frame is painted over the one before it.
    return ProgramIcon->pixmap().toImage();
}

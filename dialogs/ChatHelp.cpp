// SPDX-License-Identifier: GPL-3.0-or-later
// The Help dialog TDlgHelp: the text of ChatHelp.txt in a resizable window.
#include "dialogs/ChatHelp.h"
#include "core/Ansi.h"
#include "core/ChatError.h"
#include "core/HandlerGuard.h"
#include "dialogs/HelpFile.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/Panel.h"
#include "widgets/WindowFrame.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace {
// A help text is a few pages; a file beyond this is shown up to this size.
constexpr qint64 MaxHelpBytes = 1024 * 1024;
// The strip at the bottom where the buttons stand, and their place in it.
constexpr int ButtonStripHeight = 40;
constexpr int ButtonTopInStrip = 8;
// The window's size at opening, its frame included.
constexpr QSize OpeningSize(520, 298);
} // namespace

QString helpTextFromBytes(const QByteArray &bytes)
{
    // A lone CR ends a line too.
    return fromAnsiLines(bytes).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

TDlgHelp::TDlgHelp(QWidget *owner) : ModalForm(owner)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setFont(defaultDialogFont());
    setPosition(FormPosition::ScreenCenter);

    OKBtn = makeButton(QStringLiteral("OK"), QRect(143, 240, 75, 25), this);
    CancelBtn = makeButton(QStringLiteral("Cancel"), QRect(227, 240, 75, 25), this);
    Panel1 = new Panel(this);
    Panel1->setBevel(Panel::Bevel::Raised);
    Memo1 = new QPlainTextEdit(Panel1);
    // White like every text box, not the panel's button face.
    setWidgetColor(Memo1, palette().color(QPalette::Base));
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setFont(courierNewFont());
    Memo1->setPlainText(QStringLiteral("Memo1"));
    Panel1->addAligned(Memo1, Align::Client);

    setDefaultButton(OKBtn);
    setModalResult(OKBtn, ModalOK);
    setCancelButton(CancelBtn);
    setModalResult(CancelBtn, ModalCancel);
    OKBtn->setFocus();

    frame()->setOuterSize(OpeningSize);
    FormResize();
    runHandler([this] { FormCreate(); });
}

void TDlgHelp::FormCreate()
{
    QFile file(findHelpFile(helpFileFolders()));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        throw ChatError(QStringLiteral("Cannot open file %1").arg(HelpFileName));
    const QByteArray bytes = file.read(MaxHelpBytes);
    if (file.error() != QFileDevice::NoError)
        throw ChatError(QStringLiteral("Stream read error"));
    Memo1->setPlainText(helpTextFromBytes(bytes));
}

void TDlgHelp::FormResize()
{
    Panel1->setGeometry(0, 0, width(), std::max(0, height() - ButtonStripHeight));
    // The buttons keep their places across and stand in the strip however tall the window is.
    const int buttonTop = height() - ButtonStripHeight + ButtonTopInStrip;
    OKBtn->move(OKBtn->x(), buttonTop);
    CancelBtn->move(CancelBtn->x(), buttonTop);
}

void TDlgHelp::resizeEvent(QResizeEvent *event)
{
    ModalForm::resizeEvent(event);
    FormResize();
}

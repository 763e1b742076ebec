// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, message entry: the write area's Enter and change handlers, and showing what arrives.
#include "chatwindow/ParlaneU.h"
#include "client/ChatClient.h"
#include "core/Ansi.h"
#include "core/WireText.h"
#include "protocol/ReceivedText.h"
#include "protocol/WireProtocol.h"
#include "server/ChatServer.h"
#include "widgets/SpokenNotice.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// The rows a screen reader is told of a line: not those that only repeat the sender of the row
// before (a student's line that ends with a line break brings such an empty last row).
QString rowsWorthTelling(const QString &shown)
{
    QStringList kept;
    QString sender;
    for (const QString &row : shown.split(QLatin1Char('\n'))) {
        if (!sender.isEmpty() && row.trimmed() == sender)
            continue;
        const qsizetype end = row.indexOf(QLatin1String(": "));
        sender = end < 0 ? QString() : row.left(end + 1);
        kept.append(row);
    }
    return kept.join(QLatin1Char('\n'));
}
} // namespace

void TFoChat::MoWritKeyDown(int key, Qt::KeyboardModifiers)
{
    // Only Enter sends; the line is taken from the write area then, not on every key.
    if (FPageActive || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return;
    const QByteArray line = typedLine(MoWrit->toPlainText());
    if (FServerMode == ClientRole) {
        FClient->sendText(line);
        return;
    }
    FServer->SendServerLine(line);
}

void TFoChat::MoWritChange(QObject *)
{
    if (!FPageActive)
        return;
    const QByteArray page = toWire(writeText());
    if (page.isEmpty())
        return;
    if (FServerMode == ClientRole) {
        FClient->sendText(page);
        return;
    }
    FServer->SendPage(page);
}

void TFoChat::ShowPage(const QByteArray &page)
{
    const QString sent = fromWire(page);
    const QString text = QString(sent).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MoRead->setPlainText(text);
    // The caret goes two characters before the end of the text as sent, where a line break
    // is CR LF, that is before a final line break.
    qsizetype caret = 0;
    if (sent.size() >= 2)
        caret =
            sent.left(sent.size() - 2).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).size();
    QTextCursor cursor = MoRead->textCursor();
    cursor.setPosition(int(qMin<qsizetype>(caret, text.size())));
    MoRead->setTextCursor(cursor);
    MoRead->ensureCursorVisible();
}

void TFoChat::AppendReadLine(const QByteArray &line, const QString &sender)
{
    ShowReadLine(line);
    logReadLine(line, sender);
}

void TFoChat::ShowReadLine(const QByteArray &line)
{
    const QString shown = receivedTextLines(line);
    MoRead->appendPlainText(shown);
    KeepReadAreaBounded();
    Notice->tellLines(rowsWorthTelling(shown));
}

void TFoChat::KeepReadAreaBounded()
{
    // The read area shows the lesson's newest lines; a busy class must not fill the memory
    // with old ones. Whole lines leave, a good part at once, so that not every line trims.
    QTextDocument *text = MoRead->document();
    if (text->characterCount() <= MaxReadAreaCharacters)
        return;
    // The first line kept is the one that holds the kept count's first character, or the next
    // when that is the oldest line itself or when keeping it whole would stay above the bound.
    QTextBlock kept = text->findBlock(text->characterCount() - KeptReadAreaCharacters);
    while (kept.isValid() && (kept.position() == 0 ||
                              text->characterCount() - kept.position() > MaxReadAreaCharacters))
        kept = kept.next();
    if (!kept.isValid())
        return;
    // In an edit block the cursor does not lay out the lines it passes (a relayed line can be a
    // mebibyte long, and its layout many times that).
    QTextCursor cursor(text);
    cursor.beginEditBlock();
    cursor.setPosition(kept.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void TFoChat::ReplaceClientList(const QList<QByteArray> &entries)
{
    QStringList shown;
    shown.reserve(entries.size());
    for (const QByteArray &entry : entries)
        shown.append(fromAnsi(entry));
    LiBxClie->clear();
    LiBxClie->addItems(shown);
}

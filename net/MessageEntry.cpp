// TFoChat, message entry: the write area's Enter and change handlers, and showing what arrives.
#include "chatwindow/ParlaneU.h"
#include "net/CommaText.h"
#include "net/ConnectionList.h"
#include "net/WireProtocol.h"
#include "platform/Ansi.h"
#include "platform/ClientSocket.h"
#include "platform/ServerSocket.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace {
// The last line of the write area; a line break at the very end begins no further line.
QByteArray lastLine(const QString &text)
{
    // "a\nb\n" is chopped to "a\nb" and gives "b"; text without a line break gives itself whole,
    // since lastIndexOf gives -1 and the cut starts at 0.
    QStringView lines(text);
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    return toAnsi(lines.mid(lines.lastIndexOf(QLatin1Char('\n')) + 1).toString())
        .left(MaxLineLength);
}
} // namespace

void TFoChat::MoWritKeyDown(int key, Qt::KeyboardModifiers)
{
    // In page mode Enter sends nothing here; MoWritChange sends the whole page on every change
    // instead.
    if (FPageActive)
        return;
    const QByteArray line = lastLine(MoWrit->toPlainText());
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (FServerMode == ClientRole) {
        // The client sends its line bare, and an empty line not at all; the server adds the prefix
        // and endpoint when it relays it.
        if (SocketConnection *connection = ClieSock->connection(); connection && !line.isEmpty())
            connection->sendText(line);
        return;
    }
    // Holds the line sent to the last connection, which carries that connection's local endpoint;
    // it is shown once in the read area, and not at all when no connection is listed.
    QByteArray last;
    // A connection discarded during a send reads as null in the snapshot and is skipped.
    for (const QPointer<SocketConnection> &connection : connectionSnapshot(*ServSock)) {
        if (!connection)
            continue;
        last = relayLine(ServerLineLetter, LocalEndpointText(*connection), line);
        connection->sendText(last);
    }
    if (!last.isEmpty())
        AppendReadLine(last);
}

void TFoChat::MoWritChange(QObject *)
{
    if (!FPageActive)
        return;
    // The whole write text goes out on each change; an empty one sends nothing.
    const QByteArray page = toAnsi(writeText());
    if (page.isEmpty())
        return;
    SocketConnection *connection = nullptr;
    if (FServerMode == ClientRole)
        connection = ClieSock->connection();
    else if (ServSock->connectionCount() > 0)
        connection = ServSock->connection(0);
    if (connection)
        connection->sendText(page);
}

void TFoChat::HandleServerMessage(SocketConnection *sender, const QByteArray &message)
{
    if (FPageActive) {
        ShowPage(message);
        return;
    }
    const QString endpoint = RemoteEndpointText(*sender);
    const QByteArray relayed = relayLine(RelayedLineLetter, endpoint, message);
    const QByteArray echo = relayLine(EchoLineLetter, endpoint, message);
    AppendReadLine(relayed);
    // The sender is known by its remote port alone.
    const int senderPort = sender->remotePort();
    // Every connection whose remote port equals the sender's gets the echo form, all others the
    // relayed form.
    for (const QPointer<SocketConnection> &connection : connectionSnapshot(*ServSock)) {
        if (connection)
            connection->sendText(connection->remotePort() == senderPort ? echo : relayed);
    }
}

void TFoChat::HandleClientMessage(QByteArray message)
{
    // Leading markers that switch page mode on are stripped first, then those that switch it off,
    // so a message beginning with an on marker and then an off marker ends with page mode off.
    while (message.startsWith(PageMarkers[true])) {
        SetPageMode(true);
        message.remove(0, PageMarkerLength);
    }
    while (message.startsWith(PageMarkers[false])) {
        SetPageMode(false);
        message.remove(0, PageMarkerLength);
    }
    // A client list message replaces the whole list box with its comma-separated entries.
    if (message.startsWith(CommListMarker)) {
        LiBxClie->clear();
        for (const QByteArray &entry : readCommaText(message.mid(CommListMarker.size())))
            LiBxClie->addItem(fromAnsi(entry));
    } else if (FPageActive) {
        ShowPage(message);
    } else if (!message.isEmpty()) {
        AppendReadLine(message);
    }
}

void TFoChat::ShowPage(const QByteArray &page)
{
    const QString text = fromAnsiLines(page);
    MoRead->setPlainText(text);
    // The caret goes two characters before the end of the text as sent, where a line break
    // is CR LF, that is before a final line break.
    const qsizetype sentLength = page.size();
    // Example: a page "ab\r\n" of 4 bytes gives the text before its last two bytes, "ab", so the
    // caret lands at 2; a page shorter than 2 bytes puts it at 0.
    qsizetype caret = 0;
    if (sentLength >= 2) {
        const QByteArray before = page.left(sentLength - 2);
        caret = fromAnsiLines(before).size();
    }
    QTextCursor cursor = MoRead->textCursor();
    // Clamped to the shown text's length, in case the conversion of the shorter part comes out
    // longer.
    cursor.setPosition(int(qMin<qsizetype>(caret, text.size())));
    MoRead->setTextCursor(cursor);
    MoRead->ensureCursorVisible();
}

void TFoChat::AppendReadLine(const QByteArray &line)
{
    MoRead->appendPlainText(fromAnsiLines(line));
}

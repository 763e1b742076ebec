// A snapshot of the server's connection list that survives entries leaving it.
#include "net/ConnectionList.h"
#include "platform/ServerSocket.h"

QList<QPointer<SocketConnection>> connectionSnapshot(const ServerSocket &server)
{
    QList<QPointer<SocketConnection>> connections;
    connections.reserve(server.connectionCount());
    for (int i = 0; i < server.connectionCount(); ++i)
        connections.append(server.connection(i));
    return connections;
}

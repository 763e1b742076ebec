// A snapshot of the server's connection list that survives entries leaving it.
#pragma once

#include <QList>
#include <QPointer>

class ServerSocket;
class SocketConnection;

// The server's connections in list order, held so that a loop survives entries that are
// discarded while a dialog of the loop is open: a discarded entry reads as null.
QList<QPointer<SocketConnection>> connectionSnapshot(const ServerSocket &server);

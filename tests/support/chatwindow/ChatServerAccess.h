// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the one way in which tests reach the chat server's sockets, handlers and state.
#pragma once

#include "server/ChatServer.h"

#include <utility>

// Names every member as the server does: access(server).ServSock(), access(server).FShareRule().
class ChatServerAccess
{
public:
    // Holds a reference, not a copy: the accessor is good only while the server it was built from
    // lives, and every field getter below aliases that server's own member.
    explicit ChatServerAccess(ChatServer &server) : FServer(server) {}

// Expands to a const getter that returns a reference to the server's member of that name, so a
// test can read it or assign to it; the const applies to the accessor, not to the server behind
// the reference.
#define CHAT_SERVER_FIELD(name)                                                                    \
    auto &name() const                                                                             \
    {                                                                                              \
        return FServer.name;                                                                       \
    }
// Forwards any arguments unchanged to the server's member function of that name; decltype(auto)
// keeps the exact return type, references included, and the template is instantiated only where a
// test calls it.
#define CHAT_SERVER_METHOD(name)                                                                   \
    template <typename... Arguments> decltype(auto) name(Arguments &&...arguments) const           \
    {                                                                                              \
        return FServer.name(std::forward<Arguments>(arguments)...);                                \
    }

    // Sockets, the share table and the state
    CHAT_SERVER_FIELD(ServSock)
    CHAT_SERVER_FIELD(WebServ)
    CHAT_SERVER_FIELD(Shares)
    CHAT_SERVER_FIELD(FShareRule)
    CHAT_SERVER_FIELD(FTranscript)

    // Handlers
    CHAT_SERVER_METHOD(ServSockAccept)
    CHAT_SERVER_METHOD(ServSockAcceptError)
    CHAT_SERVER_METHOD(ServSockClientConnect)
    CHAT_SERVER_METHOD(ServSockClientDisconnect)
    CHAT_SERVER_METHOD(ServSockClientError)
    CHAT_SERVER_METHOD(ServSockClientRead)
    CHAT_SERVER_METHOD(WMRefreshClients)

#undef CHAT_SERVER_FIELD
#undef CHAT_SERVER_METHOD

private:
    ChatServer &FServer;
};

// Builds a fresh accessor per use, so tests write access(server).Member() inline instead of
// keeping one around.
inline ChatServerAccess access(ChatServer &server)
{
    return ChatServerAccess(server);
}
inline ChatServerAccess access(ChatServer *server)
{
    // Dereferences the pointer without a check, so the pointer form needs a non-null server.
    return ChatServerAccess(*server);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the one way in which tests reach the chat client's socket, handlers and state.
#pragma once

#include "client/ChatClient.h"

#include <utility>

// Names every member as the client does: access(client).ClieSock(),
// access(client).FServerReading().
class ChatClientAccess
{
public:
    explicit ChatClientAccess(ChatClient &client) : FClient(client) {}

#define CHAT_CLIENT_FIELD(name)                                                                    \
    auto &name() const                                                                             \
    {                                                                                              \
        return FClient.name;                                                                       \
    }
#define CHAT_CLIENT_METHOD(name)                                                                   \
    template <typename... Arguments> decltype(auto) name(Arguments &&...arguments) const           \
    {                                                                                              \
        return FClient.name(std::forward<Arguments>(arguments)...);                                \
    }

    // The socket, the reading and its wait
    CHAT_CLIENT_FIELD(ClieSock)
    CHAT_CLIENT_FIELD(FServerReading)
    CHAT_CLIENT_FIELD(FHeldMessageWait)

    // Handlers
    CHAT_CLIENT_METHOD(ClieSockConnect)
    CHAT_CLIENT_METHOD(ClieSockDisconnect)
    CHAT_CLIENT_METHOD(ClieSockError)
    CHAT_CLIENT_METHOD(ClieSockLookup)
    CHAT_CLIENT_METHOD(ClieSockRead)
    CHAT_CLIENT_METHOD(HeldMessageWaited)

#undef CHAT_CLIENT_FIELD
#undef CHAT_CLIENT_METHOD

private:
    ChatClient &FClient;
};

inline ChatClientAccess access(ChatClient &client)
{
    return ChatClientAccess(client);
}
inline ChatClientAccess access(ChatClient *client)
{
    return ChatClientAccess(*client);
}

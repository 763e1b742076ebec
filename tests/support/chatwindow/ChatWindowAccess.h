// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the one way in which tests reach the main window's controls, handlers and state.
#pragma once

#include "chatwindow/ParlaneU.h"
#include "tests/support/chatwindow/ChatServerAccess.h"
#include "tests/support/client/ChatClientAccess.h"

#include <memory>
#include <utility>

// Names every member as the window does: inside(window).MoWrit(), inside(window).SetPageMode(true).
class ChatWindowAccess
{
public:
    // Keeps a reference to the window; accessors are built per use by inside() and must not
    // outlive the window they refer to.
    explicit ChatWindowAccess(TFoChat &window) : FWindow(window) {}

// Like the server accessor's macro: a const getter returning a reference to the window's member,
// so a test can read a control or state, or assign to it.
#define CHAT_WINDOW_FIELD(name)                                                                    \
    auto &name() const                                                                             \
    {                                                                                              \
        return FWindow.name;                                                                       \
    }
// Perfect forwarding to the window's member function; decltype(auto) returns exactly what the
// window's method returns, references kept.
#define CHAT_WINDOW_METHOD(name)                                                                   \
    template <typename... Arguments> decltype(auto) name(Arguments &&...arguments) const           \
    {                                                                                              \
        return FWindow.name(std::forward<Arguments>(arguments)...);                                \
    }

    // The server role's chat, and its sockets, state and handlers as the window's were.
    ChatServer *server() const
    {
        // Reads the window's server pointer each time it is called, so the forwarders below always
        // reach the server the window holds at that moment.
        return FWindow.FServer;
    }
// Each forwarder goes window, then server pointer, then ChatServerAccess, then the member; being
// variadic, one macro serves both fields (called with no arguments) and handlers, and
// decltype(auto) passes a field's reference through unchanged. access(ChatServer *) dereferences
// without a check, so the server pointer must be non-null when one of these is called.
#define CHAT_SERVER_MEMBER(name)                                                                   \
    template <typename... Arguments> decltype(auto) name(Arguments &&...arguments) const           \
    {                                                                                              \
        return access(server()).name(std::forward<Arguments>(arguments)...);                       \
    }
    // Mirrors the list in ChatServerAccess; a name is reachable through the window only if it
    // appears in both lists.
    CHAT_SERVER_MEMBER(ServSock)
    CHAT_SERVER_MEMBER(WebServ)
    CHAT_SERVER_MEMBER(Shares)
    CHAT_SERVER_MEMBER(FShareRule)
    CHAT_SERVER_MEMBER(FTranscript)
    CHAT_SERVER_MEMBER(ServSockAccept)
    CHAT_SERVER_MEMBER(ServSockAcceptError)
    CHAT_SERVER_MEMBER(ServSockClientConnect)
    CHAT_SERVER_MEMBER(ServSockClientDisconnect)
    CHAT_SERVER_MEMBER(ServSockClientError)
    CHAT_SERVER_MEMBER(ServSockClientRead)
    CHAT_SERVER_MEMBER(WMRefreshClients)
#undef CHAT_SERVER_MEMBER

    // The client role's chat, and its socket and handlers as the window's were.
    ChatClient *client() const
    {
        // Read afresh on every call, like the server pointer, so the forwarders see whichever
        // client the window holds when they run.
        return FWindow.FClient;
    }
// Same path as for the server: window, client pointer, ChatClientAccess, member; the client
// pointer must be non-null when a forwarder is called.
#define CHAT_CLIENT_MEMBER(name)                                                                   \
    template <typename... Arguments> decltype(auto) name(Arguments &&...arguments) const           \
    {                                                                                              \
        return access(client()).name(std::forward<Arguments>(arguments)...);                       \
    }
    // ClieSock is a field in ChatClientAccess and the other five are handlers; FServerReading,
    // FHeldMessageWait and HeldMessageWaited are not listed here, so tests reach them with
    // access(inside(w).client()).
    CHAT_CLIENT_MEMBER(ClieSock)
    CHAT_CLIENT_MEMBER(ClieSockConnect)
    CHAT_CLIENT_MEMBER(ClieSockDisconnect)
    CHAT_CLIENT_MEMBER(ClieSockError)
    CHAT_CLIENT_MEMBER(ClieSockLookup)
    CHAT_CLIENT_MEMBER(ClieSockRead)
#undef CHAT_CLIENT_MEMBER

    // Controls and the timer
    CHAT_WINDOW_FIELD(ClientArea)
    CHAT_WINDOW_FIELD(CoBxIPs)
    CHAT_WINDOW_FIELD(LaClie)
    CHAT_WINDOW_FIELD(LaIP)
    CHAT_WINDOW_FIELD(LaRead)
    CHAT_WINDOW_FIELD(LaReadIn)
    CHAT_WINDOW_FIELD(LaServer)
    CHAT_WINDOW_FIELD(LaTitl)
    CHAT_WINDOW_FIELD(LaWrit)
    CHAT_WINDOW_FIELD(LaWritIn)
    CHAT_WINDOW_FIELD(LiBxClie)
    CHAT_WINDOW_FIELD(MeAbout)
    CHAT_WINDOW_FIELD(MeClear)
    CHAT_WINDOW_FIELD(MeClie)
    CHAT_WINDOW_FIELD(MeClient)
    CHAT_WINDOW_FIELD(MeConnec)
    CHAT_WINDOW_FIELD(MeDiscon)
    CHAT_WINDOW_FIELD(MeEinst)
    CHAT_WINDOW_FIELD(MeExit)
    CHAT_WINDOW_FIELD(MeHelp)
    CHAT_WINDOW_FIELD(MeHelp1)
    CHAT_WINDOW_FIELD(MeKick)
    CHAT_WINDOW_FIELD(MeLineTo)
    CHAT_WINDOW_FIELD(MeListen)
    CHAT_WINDOW_FIELD(MeMode)
    CHAT_WINDOW_FIELD(MeMute)
    CHAT_WINDOW_FIELD(MeMuteAll)
    CHAT_WINDOW_FIELD(MePageDo)
    CHAT_WINDOW_FIELD(MePageEn)
    CHAT_WINDOW_FIELD(MeServer)
    CHAT_WINDOW_FIELD(MeShutDn)
    CHAT_WINDOW_FIELD(MeUnmuteAll)
    CHAT_WINDOW_FIELD(MeViPort)
    CHAT_WINDOW_FIELD(MeViRead)
    CHAT_WINDOW_FIELD(MeViTrans)
    CHAT_WINDOW_FIELD(MeViWrit)
    CHAT_WINDOW_FIELD(MeView)
    CHAT_WINDOW_FIELD(MoRead)
    CHAT_WINDOW_FIELD(MoWrit)
    CHAT_WINDOW_FIELD(N1)
    CHAT_WINDOW_FIELD(N2)
    CHAT_WINDOW_FIELD(N3)
    CHAT_WINDOW_FIELD(PaClieIn)
    CHAT_WINDOW_FIELD(PaClieOu)
    CHAT_WINDOW_FIELD(PaMitt)
    CHAT_WINDOW_FIELD(PaMittLi)
    CHAT_WINDOW_FIELD(PaMittRe)
    CHAT_WINDOW_FIELD(PaOben)
    CHAT_WINDOW_FIELD(PaObenLi)
    CHAT_WINDOW_FIELD(PaObenMi)
    CHAT_WINDOW_FIELD(PaObenRe)
    CHAT_WINDOW_FIELD(PaReadIn)
    CHAT_WINDOW_FIELD(PaReadOu)
    CHAT_WINDOW_FIELD(PaUntn)
    CHAT_WINDOW_FIELD(PaWritIn)
    CHAT_WINDOW_FIELD(PaWritOu)
    CHAT_WINDOW_FIELD(SpBuConnect)
    CHAT_WINDOW_FIELD(SpBuListen)
    CHAT_WINDOW_FIELD(StatusBar)
    CHAT_WINDOW_FIELD(Timer)
    CHAT_WINDOW_FIELD(FTranscriptsWindow)

    // Handlers, commands and the read access to the state
    CHAT_WINDOW_METHOD(AppendReadLine)
    CHAT_WINDOW_METHOD(ArrangePanels)
    CHAT_WINDOW_METHOD(BorderColorClick)
    CHAT_WINDOW_METHOD(BorderWidthChange)
    CHAT_WINDOW_METHOD(ConnectToServer)
    CHAT_WINDOW_METHOD(DisconnectFromServer)
    CHAT_WINDOW_METHOD(DrawListenFrame)
    CHAT_WINDOW_METHOD(FillLocalAddresses)
    CHAT_WINDOW_METHOD(FormResize)
    CHAT_WINDOW_METHOD(LiBxClieContextMenu)
    CHAT_WINDOW_METHOD(LoadSettings)
    CHAT_WINDOW_METHOD(LocalEndpointText)
    CHAT_WINDOW_METHOD(MeAboutClick)
    CHAT_WINDOW_METHOD(MeClearClick)
    CHAT_WINDOW_METHOD(MeClientClick)
    CHAT_WINDOW_METHOD(MeConnecClick)
    CHAT_WINDOW_METHOD(MeDisconClick)
    CHAT_WINDOW_METHOD(MeEinstClick)
    CHAT_WINDOW_METHOD(MeEndeClick)
    CHAT_WINDOW_METHOD(MeHelp1Click)
    CHAT_WINDOW_METHOD(MeKickClick)
    CHAT_WINDOW_METHOD(MeLineToClick)
    CHAT_WINDOW_METHOD(MeListenClick)
    CHAT_WINDOW_METHOD(MeMuteAllClick)
    CHAT_WINDOW_METHOD(MeMuteClick)
    CHAT_WINDOW_METHOD(MePageDoClick)
    CHAT_WINDOW_METHOD(MePageEnClick)
    CHAT_WINDOW_METHOD(MeServerClick)
    CHAT_WINDOW_METHOD(MeUnmuteAllClick)
    CHAT_WINDOW_METHOD(MeShutDnClick)
    CHAT_WINDOW_METHOD(MeViPortClick)
    CHAT_WINDOW_METHOD(MeViReadClick)
    CHAT_WINDOW_METHOD(MeViTransClick)
    CHAT_WINDOW_METHOD(MeViWritClick)
    CHAT_WINDOW_METHOD(MoWritChange)
    CHAT_WINDOW_METHOD(MoWritKeyDown)
    CHAT_WINDOW_METHOD(RemoteEndpointText)
    CHAT_WINDOW_METHOD(SaveSettings)
    CHAT_WINDOW_METHOD(SetBorderColor)
    CHAT_WINDOW_METHOD(SetPageMode)
    CHAT_WINDOW_METHOD(SetServerMode)
    CHAT_WINDOW_METHOD(SetStatus)
    CHAT_WINDOW_METHOD(SetStatusText)
    CHAT_WINDOW_METHOD(ShowListening)
    CHAT_WINDOW_METHOD(ShowReadPanel)
    CHAT_WINDOW_METHOD(ShowWritePanel)
    CHAT_WINDOW_METHOD(SpBuConnectClick)
    CHAT_WINDOW_METHOD(SpBuListenClick)
    CHAT_WINDOW_METHOD(TimerTimer)
    CHAT_WINDOW_METHOD(WMAutoListen)
    CHAT_WINDOW_METHOD(aniFrame)
    CHAT_WINDOW_METHOD(connectionCount)
    CHAT_WINDOW_METHOD(iniFileName)
    CHAT_WINDOW_METHOD(pageActive)
    CHAT_WINDOW_METHOD(pageWanted)
    CHAT_WINDOW_METHOD(programKind)
    CHAT_WINDOW_METHOD(ready)
    CHAT_WINDOW_METHOD(serverAddress)
    CHAT_WINDOW_METHOD(serverMode)
    CHAT_WINDOW_METHOD(writeText)

#undef CHAT_WINDOW_FIELD
#undef CHAT_WINDOW_METHOD

private:
    // A reference, so the accessor is cheap to make and copy, and two accessors of one window act
    // on the same object.
    TFoChat &FWindow;
};

inline ChatWindowAccess inside(TFoChat &window)
{
    // A fresh accessor per call; tests write inside(window).Member() and keep nothing.
    return ChatWindowAccess(window);
}
// Tests that only look take the window as const; the access is the same.
inline ChatWindowAccess inside(const TFoChat &window)
{
    // Drops the const so that a const window yields the same accessor as a mutable one; the
    // accessor can still write, so it is up to the test to only look.
    return ChatWindowAccess(const_cast<TFoChat &>(window));
}
inline ChatWindowAccess inside(TFoChat *window)
{
    // Dereferences without a check, so the pointer must be non-null.
    return ChatWindowAccess(*window);
}
inline ChatWindowAccess inside(const std::unique_ptr<TFoChat> &window)
{
    // The accessor refers to the owned window, not to the unique_ptr, so it stays bound to that
    // window if ownership moves, but not once the window is destroyed.
    return ChatWindowAccess(*window);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The questions the system asks a silent peer.
#include "net/KeepAlive.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {
// After 30 s without a byte the system starts asking, asks every 10 s, and gives up after 3
// unanswered questions: a vanished peer fails after about 30 + 3 × 10 = 60 s.
constexpr int KeepAliveIdleSeconds = 30;
constexpr int KeepAliveIntervalSeconds = 10;
constexpr int KeepAliveProbes = 3;
} // namespace

int askWhenSilent(int descriptor)
{
    const int on = 1;
    // The options are set in order and the first refusal stops the chain, its errno being returned
    // while the options set before it stay set.
    if (::setsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) ||
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, &KeepAliveIdleSeconds,
                     sizeof KeepAliveIdleSeconds) ||
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, &KeepAliveIntervalSeconds,
                     sizeof KeepAliveIntervalSeconds) ||
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPCNT, &KeepAliveProbes,
                     sizeof KeepAliveProbes))
        return errno;
    return 0;
}

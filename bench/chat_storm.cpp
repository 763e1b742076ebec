// SPDX-License-Identifier: GPL-3.0-or-later
// chat_storm: a class that connects in the same instant. N raw clients start their connects at
// once against a running server on this machine; the tool reports how many the server took
// (its page marker arrived) within 1 s, 3 s and the whole wait, how late, and how many bytes
// of client lists every client read until the server fell quiet.

#include "ToolCommon.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
using tool::fail;
using tool::nowNs;
using tool::positiveNumber;
using tool::usage;

// Every client connects to this port on the address given with --address.
constexpr std::uint16_t ChatPort = 1024;
constexpr int FirstLocalHost = 2; // 127.0.0.2 ...
constexpr int LocalHostCount = 250;
// A client counts as taken only when its first Marker.size() bytes equal this string; other first
// bytes leave it untaken.
constexpr std::string_view Marker = "#EchoOfOf";

struct Options
{
    int clients = 250;
    double wait = 10.0; // seconds to wait for every marker
    double quiet = 1.0; // seconds without bytes that end the run
    std::string address = "127.0.0.1";
};

// One connection's state, kept at the index that is also its epoll data, so an event finds its
// client without a search.
struct Client
{
    int fd = -1;
    bool taken = false;
    bool closed = false;
    // Nanoseconds from the start of the connects to the read that completed the head.
    std::int64_t takenNs = 0;
    std::uint64_t bytes = 0;
    std::string head; // the first bytes, for the marker
};

// Each number goes through positiveNumber, and --clients is truncated to int; more than 20000
// clients ends the tool through fail.
Options parseOptions(int argc, char **argv)
{
    Options options;
    tool::readOptions(
        argc, argv,
        {{"--clients", [&](const char *value) { options.clients = int(positiveNumber(value)); }},
         {"--wait", [&](const char *value) { options.wait = positiveNumber(value); }},
         {"--quiet", [&](const char *value) { options.quiet = positiveNumber(value); }},
         {"--address", [&](const char *value) { options.address = value; }}});
    tool::loopbackAddress(options.address);
    if (options.clients > 20000)
        fail("--clients must be at most 20000");
    return options;
}

// Takes the values by copy, so sorting leaves the caller's list alone. The index is share × count,
// truncated and held at the last element: with 250 values, 0.99 gives index 247 and 0.5 gives 125;
// with one value, both give index 0. An empty list gives 0.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}
} // namespace

int main(int argc, char **argv)
{
    tool::name = "chat_storm";
    tool::usageLine = "chat_storm [--clients N] [--wait S] [--quiet S] [--address 127.x.y.z]";
    const Options options = parseOptions(argc, argv);
    // Each client holds its own descriptor, up to 20000 of them, beyond what a default limit may
    // allow.
    tool::raiseDescriptorLimit(RLIM_INFINITY);
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(ChatPort);
    ::inet_pton(AF_INET, options.address.c_str(), &server.sin_addr);

    // Every client's state is made before any socket, so the epoll index of each one stays valid.
    std::vector<Client> clients(std::size_t(options.clients));
    // Every socket is made and bound first, so that the connects themselves leave together.
    for (int i = 0; i < options.clients; ++i) {
        // Non-blocking, so connect returns at once with EINPROGRESS and recv returns EAGAIN when a
        // socket is drained.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            fail(std::string("socket: ") + std::strerror(errno));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr =
            htonl((127u << 24) | std::uint32_t(FirstLocalHost + i % LocalHostCount));
        // The port is left at zero, so the kernel picks one on the chosen local host.
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local))
            fail(std::string("bind: ") + std::strerror(errno));
        clients[std::size_t(i)].fd = fd;
        epoll_event event{};
        // Level-triggered, so a socket left with unread bytes is reported again on the next wait.
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u32 = std::uint32_t(i);
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
    }
    // The clock starts only after every socket is ready, so latencies count from the first
    // connect; the time the connect loop itself takes is included.
    const std::int64_t start = nowNs();
    for (Client &client : clients) {
        // A non-blocking connect normally fails with EINPROGRESS; any other error is an immediate
        // refusal, and that client is marked closed.
        if (::connect(client.fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) &&
            errno != EINPROGRESS)
            client.closed = true;
    }

    // The quiet period first counts from the end of the connects, so a server that never answers
    // ends the run after the longer of wait and quiet.
    std::int64_t lastByte = nowNs();
    int taken = 0;
    const std::int64_t waitNs = std::int64_t(options.wait * 1e9);
    const std::int64_t quietNs = std::int64_t(options.quiet * 1e9);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const std::int64_t now = nowNs();
        const bool allTaken = taken == options.clients;
        // With wait 10 s and quiet 1 s, lists still arriving at 12 s keep the run going until one
        // whole second passes without a byte.
        if (now - start > waitNs && now - lastByte > quietNs)
            break;
        if (allTaken && now - lastByte > quietNs)
            break;
        epoll_event events[256];
        // The 10 ms timeout lets the loop check its end conditions even when no socket has bytes.
        const int count = ::epoll_wait(epoll, events, 256, 10);
        for (int e = 0; e < count; ++e) {
            Client &client = clients[events[e].data.u32];
            // Reads until the socket is drained, because one event may stand for more bytes than
            // one buffer holds.
            for (;;) {
                const ssize_t got = ::recv(client.fd, buffer.data(), buffer.size(), 0);
                if (got > 0) {
                    client.bytes += std::uint64_t(got);
                    lastByte = nowNs();
                    if (!client.taken) {
                        // At most Marker.size() bytes are added per read, so the head never grows
                        // by a whole list.
                        client.head.append(buffer.data(),
                                           std::min<std::size_t>(std::size_t(got), Marker.size()));
                        if (client.head.size() >= Marker.size()) {
                            client.taken = client.head.compare(0, Marker.size(), Marker) == 0;
                            client.takenNs = lastByte - start;
                            // The bool adds 0 or 1 to the running count that ends the run early
                            // when every client has been taken.
                            taken += client.taken;
                        }
                    }
                    continue;
                }
                // Zero means the server closed the connection; EAGAIN or EINTR leave the socket
                // registered, and level-triggered epoll reports it again if bytes remain.
                if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    client.closed = true;
                    ::epoll_ctl(epoll, EPOLL_CTL_DEL, client.fd, nullptr);
                }
                break;
            }
        }
    }

    std::vector<double> latencies;
    int within1 = 0, within3 = 0, closed = 0;
    std::uint64_t bytes = 0;
    for (const Client &client : clients) {
        bytes += client.bytes;
        // Counts only clients never taken, whether refused at connect or closed before their
        // marker arrived.
        closed += client.closed && !client.taken;
        if (!client.taken)
            continue;
        latencies.push_back(double(client.takenNs) / 1e6);
        // takenNs is in nanoseconds, so these are the 1 s and 3 s bounds.
        within1 += client.takenNs <= 1'000'000'000;
        within3 += client.takenNs <= 3'000'000'000;
    }
    std::printf("clients %d: taken within 1 s %d, within 3 s %d, in all %d; refused or closed %d\n",
                options.clients, within1, within3, taken, closed);
    std::printf("marker latency: p50 %.1f ms, p99 %.1f ms, last %.1f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99),
                latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()));
    std::printf("bytes read by all clients: %.2f MB\n", double(bytes) / 1e6);
    // The same figures again as key=value pairs on one line that begins with RESULT.
    std::printf("RESULT clients=%d within1=%d within3=%d taken=%d refused=%d p50_ms=%.1f "
                "p99_ms=%.1f bytes=%llu\n",
                options.clients, within1, within3, taken, closed, percentile(latencies, 0.5),
                percentile(latencies, 0.99), static_cast<unsigned long long>(bytes));
    // Every descriptor is closed here, including those of clients marked closed.
    for (Client &client : clients)
        ::close(client.fd);
    ::close(epoll);
    return 0;
}

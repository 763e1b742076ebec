// SPDX-License-Identifier: GPL-3.0-or-later
// chat_load: many raw chat clients against one running server on this machine. Each client
// sends chat lines at a steady rate and reads all the time; the tool reports how many relayed
// lines reached the other clients, how fast, and how late.
//
// The protocol has no framing, so every line carries its own marks: "L<client>.<seq>.<ns>;".
// The receiving side finds that pattern anywhere in the stream, whatever the server put around
// it ("C <endpoint>: ", "E <endpoint>: ") and however the bytes were glued or split.
//
// Some of the clients may stand in for browsers: they open a WebSocket on the web port and send
// and receive every chat message as one text frame.

#include "ToolCommon.h"
#include "WebSocketFrames.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <queue>
#include <random>
#include <string>
#include <string_view>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {
using tool::fail;
using tool::nowNs;
using tool::positiveNumber;
using tool::usage;

constexpr std::uint16_t ChatPort = 1024;
constexpr std::uint16_t DefaultWebPort = 8080;
constexpr std::string_view WebSocketPath = "/chat";
// The server listens with a backlog of 5; more attempts at once would only be dropped and
// retried by the kernel a second later.
constexpr int MaxPendingConnects = 4;
// Client sockets are spread over 127.0.0.2 ... 127.0.0.255 so that the server sees many hosts.
constexpr int FirstLocalHost = 2;
constexpr int LocalHostCount = 254;
constexpr int PortRetries = 50;
// Every client keeps a sequence number per sender: memory grows with the square.
constexpr int MaxClients = 4000;
// The connect storm ends with a wave of client lists; the run starts once they have passed.
constexpr std::int64_t SettleQuietNs = 500'000'000;
constexpr std::int64_t SettleLimitNs = 30'000'000'000;
constexpr std::int64_t PollSliceNs = 10'000'000;
constexpr std::size_t ReadChunk = 64 * 1024;
// Longest text that can still become one mark: "L" + 3 numbers of at most 20 digits + 3 signs.
constexpr std::size_t LongestMark = 1 + 3 * 20 + 3;
// A last third whose median exceeds the first third's by this much shows a growing backlog.
// Scheduling on a busy machine moves single seconds by tens of milliseconds; a server that
// falls behind adds far more than that over a run.
constexpr double GrowthFactor = 2.0;
constexpr double GrowthMinimumMs = 100.0;

struct Options
{
    int clients = 10;
    // How many of the clients connect as browsers, over a WebSocket on the web port.
    int browsers = 0;
    std::uint16_t webPort = DefaultWebPort;
    double rate = 5.0;
    // Lines go out in groups of this many back to back (a paste), the groups at rate / burst.
    int burst = 1;
    double seconds = 20.0;
    double drain = 10.0;
    // Acknowledge every read at once, which takes the server's Nagle wait out of the latency.
    bool quickAck = false;
    // Print median and 99th percentile for every second of the run.
    bool timeline = false;
    std::string address = "127.0.0.1";
};

enum class Phase
{
    Idle,
    Connecting,
    // A browser's WebSocket waits for the server's answer to its upgrade request.
    Upgrading,
    AwaitingMarker,
    Ready,
    Failed
};

struct Client
{
    int fd = -1;
    bool web = false;
    Phase phase = Phase::Idle;
    std::int64_t firstSendNs = 0;
    std::uint32_t sent = 0;
    // Bytes the socket would not take yet; they go out in order once it is writable.
    std::string outgoing;
    // The tail of the stream that may be the beginning of a mark, and the byte before it.
    std::string carry;
    char beforeCarry = 0;
    // Per sender, the last sequence number seen; relays keep each sender's order.
    std::vector<std::int32_t> lastSeq;
    // A browser's stream: the server's answer to the upgrade, then its frames.
    std::string answer;
    websocket::FrameReader frames;
};

Options parseOptions(int argc, char **argv)
{
    Options options;
    tool::readOptions(
        argc, argv,
        {{"--clients", [&](const char *value) { options.clients = int(positiveNumber(value)); }},
         {"--browsers",
          [&](const char *value) { options.browsers = tool::wholeNumber(value, 0, MaxClients); }},
         {"--web-port",
          [&](const char *value) {
              options.webPort = std::uint16_t(tool::wholeNumber(value, 1, 65535));
          }},
         {"--rate", [&](const char *value) { options.rate = positiveNumber(value); }},
         {"--burst", [&](const char *value) { options.burst = tool::wholeNumber(value, 1, 1000); }},
         {"--seconds", [&](const char *value) { options.seconds = positiveNumber(value); }},
         {"--drain", [&](const char *value) { options.drain = positiveNumber(value); }},
         {"--address", [&](const char *value) { options.address = value; }},
         {"--quick-ack", [&](const char *) { options.quickAck = true; }, true},
         {"--timeline", [&](const char *) { options.timeline = true; }, true}});
    tool::loopbackAddress(options.address);
    if (options.clients < 2 || options.clients > MaxClients)
        fail("--clients must lie between 2 and " + std::to_string(MaxClients));
    if (options.browsers > options.clients)
        fail("--browsers must not exceed --clients");
    return options;
}

struct Stats
{
    std::uint64_t delivered = 0;
    std::uint64_t deliveredInRun = 0;
    std::uint64_t echoes = 0;
    // Lines that shared one read with another line: a chat window shows them glued.
    std::uint64_t gluedInRead = 0;
    // Lines that the server relayed together with the line before them in one relay line.
    std::uint64_t gluedByServer = 0;
    // Lines that did not follow their sender's previous line: skipped or repeated.
    std::uint64_t sequenceBreaks = 0;
    std::uint64_t delayedSends = 0;
    std::uint64_t bytesReceived = 0;
    // Latencies in microseconds, by the second of the run in which the line was sent.
    std::vector<std::vector<std::uint32_t>> latency;
    // The same latencies by kind of client: [sender is a browser][receiver is a browser].
    std::vector<std::uint32_t> latencyByKind[2][2];
};

class Load
{
public:
    explicit Load(const Options &options) : FOptions(options), FClients(options.clients)
    {
        FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (FEpoll < 0)
            fail(std::string("epoll_create1: ") + std::strerror(errno));
        ::inet_pton(AF_INET, options.address.c_str(), &FServer.sin_addr);
        FServer.sin_family = AF_INET;
        FServer.sin_port = htons(ChatPort);
        FWebServer = FServer;
        FWebServer.sin_port = htons(options.webPort);
        for (int i = options.clients - options.browsers; i < options.clients; ++i)
            FClients[std::size_t(i)].web = true;
        FBuffer.resize(LongestMark + ReadChunk);
    }

    ~Load()
    {
        for (Client &client : FClients) {
            if (client.fd >= 0)
                ::close(client.fd);
        }
        ::close(FEpoll);
    }

    void connectAll();
    void settle();
    void run();
    void drain();
    int report() const;

private:
    void startConnect(int index);
    void pump(std::int64_t timeoutNs);
    void handleEvent(int index, std::uint32_t events);
    void finishConnect(int index);
    void startUpgrade(int index);
    void readFrom(int index);
    bool takeWebBytes(int index, const char *data, std::size_t size, std::int64_t now);
    bool takeFrames(int index, const char *data, std::size_t size, std::int64_t now);
    void lose(int index, const std::string &why);
    void scan(int index, const char *data, std::size_t size, std::int64_t now);
    void record(int receiver, std::int64_t sender, std::int64_t seq, std::int64_t sentNs,
                std::int64_t now);
    void sendLine(int index);
    void sendFrame(int index, websocket::Opcode opcode, std::string_view payload);
    void sendBytes(int index, std::string_view bytes);
    void flush(int index);
    void watch(int index, std::uint32_t events);

    std::uint64_t linesSent() const;

    Options FOptions;
    std::vector<Client> FClients;
    sockaddr_in FServer{};
    sockaddr_in FWebServer{};
    int FEpoll = -1;
    std::vector<char> FBuffer;
    // Upgrade keys and frame masks; a browser draws them at random too.
    std::mt19937 FRandom{std::random_device{}()};
    std::string FFrame;
    std::unordered_set<std::uint16_t> FPortsInUse;
    int FNextToConnect = 0;
    int FPending = 0;
    int FReady = 0;
    std::int64_t FLastByteNs = 0;
    std::int64_t FRunStartNs = 0;
    std::int64_t FRunEndNs = 0;
    std::int64_t FConnectNs = 0;
    std::int64_t FSettleNs = 0;
    std::uint64_t FSettleBytes = 0;
    std::int64_t FDrainNs = 0;
    Stats FStats;
};

void Load::watch(int index, std::uint32_t events)
{
    epoll_event event{};
    event.events = events;
    event.data.u32 = std::uint32_t(index);
    if (::epoll_ctl(FEpoll, EPOLL_CTL_MOD, FClients[index].fd, &event))
        fail(std::string("epoll_ctl: ") + std::strerror(errno));
}

// Binds to the client's own 127 address with a port no other client holds: the server tells
// a sender from the others by its port alone, so equal ports would turn relays into echoes.
void Load::startConnect(int index)
{
    Client &client = FClients[index];
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr =
        htonl((127u << 24) | std::uint32_t(FirstLocalHost + index % LocalHostCount));
    for (int attempt = 0;; ++attempt) {
        if (attempt == PortRetries)
            fail("no free local port for client " + std::to_string(index));
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            fail(std::string("socket: ") + std::strerror(errno));
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length))
            fail(std::string("bind: ") + std::strerror(errno));
        const std::uint16_t port = ntohs(bound.sin_port);
        if (FPortsInUse.insert(port).second) {
            client.fd = fd;
            break;
        }
        ::close(fd);
    }
    // Each line leaves at once, as a typing user's would; the tool must not add Nagle's wait.
    const int on = 1;
    ::setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const sockaddr_in &server = client.web ? FWebServer : FServer;
    if (::connect(client.fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) &&
        errno != EINPROGRESS)
        fail("connect of client " + std::to_string(index) + ": " + std::strerror(errno));
    epoll_event event{};
    event.events = EPOLLOUT;
    event.data.u32 = std::uint32_t(index);
    if (::epoll_ctl(FEpoll, EPOLL_CTL_ADD, client.fd, &event))
        fail(std::string("epoll_ctl: ") + std::strerror(errno));
    client.phase = Phase::Connecting;
    client.lastSeq.assign(FClients.size(), -1);
    ++FPending;
}

void Load::finishConnect(int index)
{
    Client &client = FClients[index];
    int code = 0;
    socklen_t length = sizeof code;
    ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &code, &length);
    if (code)
        fail("connect of client " + std::to_string(index) + ": " + std::strerror(code));
    if (client.web) {
        startUpgrade(index);
        return;
    }
    // Connected is not yet accepted: the server's page marker tells that it has taken us.
    client.phase = Phase::AwaitingMarker;
    watch(index, EPOLLIN);
}

void Load::startUpgrade(int index)
{
    unsigned char key[16];
    for (unsigned char &byte : key)
        byte = static_cast<unsigned char>(FRandom());
    const std::string request =
        websocket::upgradeRequest(FOptions.address, FOptions.webPort, WebSocketPath, key);
    FClients[std::size_t(index)].phase = Phase::Upgrading;
    watch(index, EPOLLIN);
    sendBytes(index, request);
}

void Load::lose(int index, const std::string &why)
{
    Client &client = FClients[std::size_t(index)];
    std::fprintf(stderr, "chat_load: client %d lost its connection (%s)\n", index, why.c_str());
    ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, client.fd, nullptr);
    if (client.phase == Phase::Ready)
        --FReady;
    else if (client.phase == Phase::AwaitingMarker || client.phase == Phase::Upgrading)
        --FPending;
    client.phase = Phase::Failed;
}

// Waits with nanosecond precision: a wait in whole milliseconds would send the lines of
// several clients together and glue them in the server's reads.
void Load::pump(std::int64_t timeoutNs)
{
    epoll_event events[256];
    const timespec timeout{time_t(timeoutNs / 1'000'000'000), long(timeoutNs % 1'000'000'000)};
    const int count = ::epoll_pwait2(FEpoll, events, 256, &timeout, nullptr);
    if (count < 0 && errno != EINTR)
        fail(std::string("epoll_pwait2: ") + std::strerror(errno));
    for (int i = 0; i < count; ++i)
        handleEvent(int(events[i].data.u32), events[i].events);
}

void Load::handleEvent(int index, std::uint32_t events)
{
    Client &client = FClients[index];
    if (client.phase == Phase::Connecting) {
        finishConnect(index);
        return;
    }
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR))
        readFrom(index);
    if ((events & EPOLLOUT) && client.phase != Phase::Failed)
        flush(index);
}

void Load::readFrom(int index)
{
    Client &client = FClients[index];
    for (;;) {
        // The carry goes in front of the new bytes, so a mark split across reads is whole.
        const std::size_t carried = client.carry.size();
        std::memcpy(FBuffer.data(), client.carry.data(), carried);
        const ssize_t got = ::recv(client.fd, FBuffer.data() + carried, ReadChunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            lose(index, got == 0 ? "closed by the server" : std::strerror(errno));
            return;
        }
        if (FOptions.quickAck) {
            // The kernel falls back to delayed acknowledgements by itself; ask again each time.
            const int on = 1;
            ::setsockopt(client.fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        }
        const std::int64_t now = nowNs();
        FLastByteNs = now;
        FStats.bytesReceived += std::uint64_t(got);
        if (client.web) {
            if (!takeWebBytes(index, FBuffer.data(), std::size_t(got), now))
                return;
        } else {
            if (client.phase == Phase::AwaitingMarker) {
                client.phase = Phase::Ready;
                --FPending;
                ++FReady;
            }
            scan(index, FBuffer.data(), carried + std::size_t(got), now);
        }
        if (std::size_t(got) < ReadChunk)
            return;
    }
}

// Only printable ASCII of the server's answer reaches the terminal.
std::string printable(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes.substr(0, 80))
        text += c >= ' ' && c <= '~' ? c : '?';
    return text;
}

// Returns false once the client has lost its connection.
bool Load::takeWebBytes(int index, const char *data, std::size_t size, std::int64_t now)
{
    Client &client = FClients[std::size_t(index)];
    if (client.phase != Phase::Upgrading)
        return takeFrames(index, data, size, now);
    client.answer.append(data, size);
    std::size_t length = 0;
    switch (websocket::readAnswer(client.answer, length)) {
    case websocket::Answer::Incomplete:
        return true;
    case websocket::Answer::Refused:
        lose(index,
             "upgrade refused: " + printable(std::string_view(client.answer)
                                                 .substr(0, client.answer.find_first_of("\r\n"))));
        return false;
    case websocket::Answer::Accepted:
        break;
    }
    // The first frames may have come in the same read as the answer.
    const std::string frames = client.answer.substr(length);
    client.answer = std::string();
    client.phase = Phase::AwaitingMarker;
    return takeFrames(index, frames.data(), frames.size(), now);
}

bool Load::takeFrames(int index, const char *data, std::size_t size, std::int64_t now)
{
    Client &client = FClients[std::size_t(index)];
    bool closed = false;
    const bool valid =
        client.frames.feed(data, size, [&](websocket::Opcode opcode, std::string_view payload) {
            if (closed)
                return;
            switch (opcode) {
            case websocket::Text:
                // The first message is the page marker: the server has taken the client.
                if (client.phase == Phase::AwaitingMarker) {
                    client.phase = Phase::Ready;
                    --FPending;
                    ++FReady;
                }
                // A message is whole: a mark never runs on into the next frame.
                client.carry.clear();
                client.beforeCarry = 0;
                scan(index, payload.data(), payload.size(), now);
                client.carry.clear();
                break;
            case websocket::Ping:
                sendFrame(index, websocket::Pong, payload);
                break;
            case websocket::Close:
                // Answered with the status the server gave, as a browser does.
                sendFrame(index, websocket::Close, payload.substr(0, 2));
                closed = true;
                break;
            default: // pongs, and binary frames the chat never sends
                break;
            }
        });
    if (!valid)
        lose(index, "the server broke the WebSocket framing");
    else if (closed)
        lose(index, "close frame from the server");
    return valid && !closed;
}

// Reads the digits of one number; returns false when the text ends first.
bool readNumber(const char *&p, const char *end, std::int64_t &value, bool &valid)
{
    const char *start = p;
    value = 0;
    while (p < end && *p >= '0' && *p <= '9' && p - start < 19)
        value = value * 10 + (*p++ - '0');
    if (p == end)
        return false;
    valid = p > start;
    return true;
}

void Load::scan(int index, const char *data, std::size_t size, std::int64_t now)
{
    const char *p = data;
    const char *const end = data + size;
    Client &client = FClients[index];
    const std::uint64_t before = FStats.delivered + FStats.echoes;
    const auto countGlued = [&] {
        const std::uint64_t found = FStats.delivered + FStats.echoes - before;
        if (found > 1)
            FStats.gluedInRead += found;
    };
    while (p < end) {
        const char *mark = static_cast<const char *>(std::memchr(p, 'L', std::size_t(end - p)));
        if (!mark)
            break;
        const char *q = mark + 1;
        std::int64_t fields[3];
        bool valid = true;
        bool complete = true;
        for (int f = 0; f < 3 && valid; ++f) {
            if (!readNumber(q, end, fields[f], valid)) {
                complete = false;
                break;
            }
            if (valid)
                valid = *q++ == (f < 2 ? '.' : ';');
        }
        const char previous = mark > data ? mark[-1] : client.beforeCarry;
        if (!complete) {
            client.beforeCarry = previous;
            client.carry.assign(mark, std::size_t(end - mark));
            countGlued();
            return;
        }
        if (valid) {
            // A mark right behind another one shares its relay line: the server read both
            // lines of that sender at once and relayed them as one.
            if (previous == ';')
                ++FStats.gluedByServer;
            record(index, fields[0], fields[1], fields[2], now);
            p = q;
        } else {
            p = mark + 1;
        }
    }
    client.beforeCarry = size > 0 ? end[-1] : client.beforeCarry;
    client.carry.clear();
    countGlued();
}

void Load::record(int receiver, std::int64_t sender, std::int64_t seq, std::int64_t sentNs,
                  std::int64_t now)
{
    if (FRunEndNs == 0 || sender < 0 || sender >= std::int64_t(FClients.size()))
        return;
    if (sender == receiver) {
        ++FStats.echoes;
        return;
    }
    std::int32_t &last = FClients[std::size_t(receiver)].lastSeq[std::size_t(sender)];
    if (seq != last + 1)
        ++FStats.sequenceBreaks;
    last = std::max(last, std::int32_t(seq));
    ++FStats.delivered;
    if (now <= FRunEndNs)
        ++FStats.deliveredInRun;
    const auto second = std::clamp<std::int64_t>((sentNs - FRunStartNs) / 1'000'000'000, 0,
                                                 std::int64_t(FStats.latency.size()) - 1);
    const std::int64_t micros = std::max<std::int64_t>(0, (now - sentNs) / 1000);
    const auto sample = std::uint32_t(std::min<std::int64_t>(micros, UINT32_MAX));
    FStats.latency[std::size_t(second)].push_back(sample);
    FStats.latencyByKind[FClients[std::size_t(sender)].web][FClients[std::size_t(receiver)].web]
        .push_back(sample);
}

void Load::sendLine(int index)
{
    Client &client = FClients[index];
    char line[LongestMark + 1];
    const int length = std::snprintf(line, sizeof line, "L%d.%u.%lld;", index, client.sent,
                                     static_cast<long long>(nowNs()));
    ++client.sent;
    const std::string_view text(line, std::size_t(length));
    if (client.web)
        sendFrame(index, websocket::Text, text);
    else
        sendBytes(index, text);
}

// Every frame a client sends is masked with a fresh key.
void Load::sendFrame(int index, websocket::Opcode opcode, std::string_view payload)
{
    const std::uint32_t mask = FRandom();
    FFrame.clear();
    websocket::appendFrame(FFrame, opcode, payload, &mask);
    sendBytes(index, FFrame);
}

void Load::sendBytes(int index, std::string_view bytes)
{
    Client &client = FClients[std::size_t(index)];
    if (!client.outgoing.empty()) {
        client.outgoing.append(bytes);
        ++FStats.delayedSends;
        return;
    }
    ssize_t sent;
    do
        sent = ::send(client.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return; // the read side reports the lost connection
    const std::size_t done = std::size_t(std::max<ssize_t>(sent, 0));
    if (done < bytes.size()) {
        client.outgoing.append(bytes.substr(done));
        ++FStats.delayedSends;
        watch(index, EPOLLIN | EPOLLOUT);
    }
}

void Load::flush(int index)
{
    Client &client = FClients[index];
    while (!client.outgoing.empty()) {
        const ssize_t sent =
            ::send(client.fd, client.outgoing.data(), client.outgoing.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            client.outgoing.clear();
            break;
        }
        client.outgoing.erase(0, std::size_t(sent));
    }
    watch(index, EPOLLIN);
}

void Load::connectAll()
{
    const int total = int(FClients.size());
    const std::int64_t start = nowNs();
    const std::int64_t deadline = start + 10'000'000'000LL + std::int64_t(total) * 100'000'000;
    while (FReady < total) {
        while (FNextToConnect < total && FPending < MaxPendingConnects)
            startConnect(FNextToConnect++);
        if (nowNs() > deadline)
            fail("only " + std::to_string(FReady) + " of " + std::to_string(total) +
                 " clients were taken by the server in time");
        if (FNextToConnect == total && FPending == 0 && FReady < total)
            fail("the server closed some connections while clients connected");
        pump(PollSliceNs);
    }
    FConnectNs = nowNs() - start;
}

void Load::settle()
{
    const std::int64_t start = nowNs();
    FLastByteNs = start;
    while (nowNs() - FLastByteNs < SettleQuietNs && nowNs() < start + SettleLimitNs)
        pump(PollSliceNs);
    FSettleNs = nowNs() - start;
    FSettleBytes = FStats.bytesReceived;
    // What came before the run counts for nothing.
    FStats = Stats{};
    for (Client &client : FClients) {
        client.carry.clear();
        client.beforeCarry = 0;
    }
}

void Load::run()
{
    std::mt19937_64 random(1);
    const std::int64_t period = std::int64_t(1e9 / FOptions.rate);
    std::uniform_int_distribution<std::int64_t> phase(0, period - 1);
    FRunStartNs = nowNs();
    FRunEndNs = FRunStartNs + std::int64_t(FOptions.seconds * 1e9);
    FStats.latency.resize(std::size_t(std::ceil(FOptions.seconds)));
    using Due = std::pair<std::int64_t, int>;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
    for (int i = 0; i < int(FClients.size()); ++i) {
        FClients[i].firstSendNs = FRunStartNs + phase(random);
        due.emplace(FClients[i].firstSendNs, i);
    }
    for (;;) {
        const std::int64_t now = nowNs();
        if (now >= FRunEndNs)
            break;
        // A loop that fell behind catches up: the rate stays the one asked for.
        while (!due.empty() && due.top().first <= now) {
            const int index = due.top().second;
            due.pop();
            Client &client = FClients[index];
            if (client.phase != Phase::Ready)
                continue;
            sendLine(index);
            const std::uint32_t burst = std::uint32_t(FOptions.burst);
            const std::int64_t next =
                client.firstSendNs + std::int64_t(client.sent / burst * burst) * period;
            if (next < FRunEndNs)
                due.emplace(next, index);
        }
        const std::int64_t wake = due.empty() ? FRunEndNs : std::min(due.top().first, FRunEndNs);
        pump(std::clamp<std::int64_t>(wake - nowNs(), 0, PollSliceNs));
    }
}

std::uint64_t Load::linesSent() const
{
    std::uint64_t lines = 0;
    for (const Client &client : FClients)
        lines += client.sent;
    return lines;
}

void Load::drain()
{
    const std::uint64_t expected = linesSent() * (FClients.size() - 1);
    const std::int64_t start = nowNs();
    const std::int64_t limit = start + std::int64_t(FOptions.drain * 1e9);
    while ((FStats.delivered < expected || FStats.echoes < linesSent()) && nowNs() < limit)
        pump(PollSliceNs);
    FDrainNs = nowNs() - start;
}

double percentile(std::vector<std::uint32_t> values, double fraction)
{
    if (values.empty())
        return std::nan("");
    const std::size_t at =
        std::min(values.size() - 1, std::size_t(fraction * double(values.size())));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return values[at] / 1000.0;
}

int Load::report() const
{
    const std::uint64_t lines = linesSent();
    const std::uint64_t others = FClients.size() - 1;
    const std::uint64_t expected = lines * others;
    const std::uint64_t missing = expected > FStats.delivered ? expected - FStats.delivered : 0;
    const double seconds = double(FRunEndNs - FRunStartNs) / 1e9;
    // Seconds that began in the first and in the last third of the run.
    std::vector<std::uint32_t> all, firstThird, lastThird;
    for (std::size_t second = 0; second < FStats.latency.size(); ++second) {
        const auto &samples = FStats.latency[second];
        all.insert(all.end(), samples.begin(), samples.end());
        if (double(second) < seconds / 3)
            firstThird.insert(firstThird.end(), samples.begin(), samples.end());
        else if (double(second) >= seconds * 2 / 3)
            lastThird.insert(lastThird.end(), samples.begin(), samples.end());
    }
    const double median = percentile(all, 0.5);
    const double p99 = percentile(all, 0.99);
    const double worst =
        all.empty() ? std::nan("") : *std::max_element(all.begin(), all.end()) / 1000.0;
    const double first = percentile(firstThird, 0.5);
    const double last = percentile(lastThird, 0.5);
    const bool growing = last > first * GrowthFactor && last - first > GrowthMinimumMs;
    const char *trend = std::isnan(first) || std::isnan(last) ? "unknown"
                        : growing                             ? "growing"
                                                              : "steady";
    const double received = double(std::max<std::uint64_t>(1, FStats.delivered + FStats.echoes));
    const double gluedPercent = 100.0 * double(FStats.gluedInRead) / received;
    const double serverGluedPercent = 100.0 * double(FStats.gluedByServer) / received;
    int failed = 0;
    for (const Client &client : FClients)
        failed += client.phase == Phase::Failed;
    // The tool shares the machine with the server: a busy tool is part of the picture.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double toolCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;

    std::printf("clients %zu (%d of them browsers), %.3g lines/s each in groups of %d, %.1f s, "
                "server %s:%u (web %u)\n",
                FClients.size(), FOptions.browsers, FOptions.rate, FOptions.burst, seconds,
                FOptions.address.c_str(), unsigned(ChatPort), unsigned(FOptions.webPort));
    std::printf("  connect              %.2f s, then %.2f s until quiet (%llu bytes of lists)\n",
                double(FConnectNs) / 1e9, double(FSettleNs) / 1e9,
                static_cast<unsigned long long>(FSettleBytes));
    std::printf("  lines sent           %llu (%llu had to wait for the socket)\n",
                static_cast<unsigned long long>(lines),
                static_cast<unsigned long long>(FStats.delayedSends));
    std::printf("  deliveries           %llu of %llu, missing %llu, sequence breaks %llu\n",
                static_cast<unsigned long long>(FStats.delivered),
                static_cast<unsigned long long>(expected), static_cast<unsigned long long>(missing),
                static_cast<unsigned long long>(FStats.sequenceBreaks));
    std::printf("  echoes               %llu of %llu\n",
                static_cast<unsigned long long>(FStats.echoes),
                static_cast<unsigned long long>(lines));
    std::printf("  glued                %.1f%% of lines shared a read with another, "
                "%.1f%% shared a relay line\n",
                gluedPercent, serverGluedPercent);
    std::printf("  delivered/s in run   %.0f (offered %.0f)\n",
                double(FStats.deliveredInRun) / seconds, double(expected) / seconds);
    std::printf("  latency ms           median %.2f, p99 %.2f, max %.2f\n", median, p99, worst);
    std::printf("  latency trend ms     first third %.2f, last third %.2f: %s\n", first, last,
                trend);
    // A relayed line costs the server differently by the kinds of sender and receiver.
    std::vector<std::uint32_t> byReceiver[2];
    for (int from = 0; from < 2; ++from) {
        for (int to = 0; to < 2; ++to) {
            const auto &samples = FStats.latencyByKind[from][to];
            byReceiver[to].insert(byReceiver[to].end(), samples.begin(), samples.end());
            if (FOptions.browsers > 0 && !samples.empty())
                std::printf("  latency %s to %s ms median %.2f, p99 %.2f over %zu deliveries\n",
                            from ? "web" : "tcp", to ? "web" : "tcp", percentile(samples, 0.5),
                            percentile(samples, 0.99), samples.size());
        }
    }
    std::printf("  drain                %.2f s, bytes received %llu, clients lost %d\n",
                double(FDrainNs) / 1e9, static_cast<unsigned long long>(FStats.bytesReceived),
                failed);
    std::printf("  load tool cpu        %.1f s\n", toolCpu);
    if (FOptions.timeline) {
        for (std::size_t second = 0; second < FStats.latency.size(); ++second)
            std::printf("  second %3zu           median %.2f, p99 %.2f ms over %zu deliveries\n",
                        second, percentile(FStats.latency[second], 0.5),
                        percentile(FStats.latency[second], 0.99), FStats.latency[second].size());
    }
    std::printf("RESULT clients=%zu rate=%g seconds=%.1f sent=%llu expected=%llu delivered=%llu "
                "missing=%llu per_s=%.0f offered_per_s=%.0f p50_ms=%.2f p99_ms=%.2f "
                "max_ms=%.2f first_ms=%.2f last_ms=%.2f trend=%s glued_pct=%.1f "
                "server_glued_pct=%.1f lost=%d "
                "tool_cpu_s=%.1f browsers=%d to_tcp_p50_ms=%.2f to_tcp_p99_ms=%.2f "
                "to_web_p50_ms=%.2f to_web_p99_ms=%.2f\n",
                FClients.size(), FOptions.rate, seconds, static_cast<unsigned long long>(lines),
                static_cast<unsigned long long>(expected),
                static_cast<unsigned long long>(FStats.delivered),
                static_cast<unsigned long long>(missing), double(FStats.deliveredInRun) / seconds,
                double(expected) / seconds, median, p99, worst, first, last, trend, gluedPercent,
                serverGluedPercent, failed, toolCpu, FOptions.browsers,
                percentile(byReceiver[0], 0.5), percentile(byReceiver[0], 0.99),
                percentile(byReceiver[1], 0.5), percentile(byReceiver[1], 0.99));
    return 0;
}

// The WebSocket framing against the examples of RFC 6455 (section 5.7) and its length forms,
// each stream fed in one piece and byte by byte.
int checkFrames()
{
    int failures = 0;
    const auto expect = [&](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "chat_load: self check failed: %s\n", what);
            ++failures;
        }
    };
    const std::uint32_t mask = 0x37fa213d;
    std::string masked;
    websocket::appendFrame(masked, websocket::Text, "Hello", &mask);
    expect(masked == "\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58", "masked text frame");
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    expect(websocket::upgradeRequest("h", 1, "/", key).find("Key: AQIDBAUGBwgJCgsMDQ4PEA==\r\n") !=
               std::string::npos,
           "upgrade key in base64");
    std::size_t length = 0;
    expect(websocket::readAnswer("HTTP/1.1 101 Switching Protocols\r\nA: b\r\n\r\n\x81", length) ==
                   websocket::Answer::Accepted &&
               length == 42,
           "upgrade answer");
    expect(websocket::readAnswer("HTTP/1.1 403 Forbidden\r\n\r\n", length) ==
               websocket::Answer::Refused,
           "refused upgrade");

    // A literal of frame bytes, without its closing zero.
    const auto bytes = [](const auto &literal) { return std::string(literal, sizeof literal - 1); };
    struct Case
    {
        const char *what;
        std::string stream;
        std::string expected; // each frame taken as "<opcode>:<payload>|"
        bool valid;
    };
    std::string lengths;
    for (const std::size_t size : {125u, 126u, 65535u, 65536u})
        websocket::appendFrame(lengths, websocket::Binary, std::string(size, 'x'), nullptr);
    const std::string big = std::string(125, 'x') + std::string(126, 'x') +
                            std::string(65535, 'x') + std::string(65536, 'x');
    const Case cases[] = {
        {"text", bytes("\x81\x05Hello"), "1:Hello|", true},
        {"fragmented with a ping between", bytes("\x01\x03Hel\x89\x05Hello\x80\x02lo"),
         "9:Hello|1:Hello|", true},
        {"7, 16 and 64 bit lengths", lengths,
         "2:" + big.substr(0, 125) + "|2:" + big.substr(125, 126) + "|2:" + big.substr(251, 65535) +
             "|2:" + big.substr(65786) + "|",
         true},
        {"masked by the server", bytes("\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58"), "", false},
        {"continuation without a start", bytes("\x80\x01x"), "", false},
        {"fragmented ping", bytes("\x09\x01x"), "", false},
        {"reserved opcode", bytes("\x83\x01x"), "", false},
    };
    for (const Case &test : cases) {
        for (const std::size_t piece : {test.stream.size(), std::size_t(1)}) {
            websocket::FrameReader reader;
            std::string taken;
            bool valid = true;
            for (std::size_t at = 0; at < test.stream.size() && valid; at += piece) {
                valid =
                    reader.feed(test.stream.data() + at, std::min(piece, test.stream.size() - at),
                                [&](websocket::Opcode opcode, std::string_view payload) {
                                    taken += std::to_string(opcode) + ':';
                                    taken.append(payload);
                                    taken += '|';
                                });
            }
            expect(valid == test.valid && (!valid || taken == test.expected), test.what);
        }
    }
    std::printf("chat_load: self check %s\n", failures ? "failed" : "passed");
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    tool::name = "chat_load";
    tool::usageLine =
        "chat_load [--clients N] [--browsers N] [--rate LINES_PER_S] [--burst N] "
        "[--seconds S] [--drain S] [--address 127.x.y.z] [--web-port PORT] [--quick-ack] "
        "[--timeline] | chat_load --self-check";
    if (argc == 2 && std::string_view(argv[1]) == "--self-check")
        return checkFrames();
    const Options options = parseOptions(argc, argv);
    tool::raiseDescriptorLimit(rlim_t(options.clients) + 64);
    Load load(options);
    load.connectAll();
    load.settle();
    load.run();
    load.drain();
    return load.report();
}

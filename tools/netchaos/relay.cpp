/*
 * Relays UDP datagrams over loopback and spoils them on the way. Step polls the listening socket
 * and one upstream socket per client, Read_From works out where a datagram goes, Pass draws its
 * fate and queues it with a due time, and Send_Due sends what has come due. Flows, Queue, Config
 * and Random belong to the stepping thread; Retune only leaves values under a lock for the next
 * Step. Start must succeed before the first step.
 */
#include "tools/netchaos/relay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/mt7_log.h"

namespace {

constexpr size_t DATAGRAM_MAX = 2048;
constexpr size_t QUEUE_MAX = 8192;      // datagrams held at once; more are dropped
constexpr int REORDER_HOLD_MS = 15;     // how long a held-back datagram waits

int64_t Chaos_Now_Ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Returns -1 on failure. Port 0 lets the system choose a free port. The socket does not block, so
// Read_From can read until nothing is left.
int Bound_Socket(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

}   // namespace

NetChaos::~NetChaos()
{
    for (Flow &f : Flows)
        close(f.upstream);
    if (Listen >= 0)
        close(Listen);
}

bool NetChaos::Start(const Settings &settings)
{
    Config = settings;
    Random.seed(settings.seed);
    Server = Loopback(settings.serverPort);
    Listen = Bound_Socket(settings.listenPort);
    if (Listen < 0 || settings.serverPort == 0) {
        mt7_log(MT7_LOG_ERROR, "netchaos: cannot listen on 127.0.0.1:%u", settings.listenPort);
        return false;
    }
    // With listenPort 0 the system chose the port, so the real one is read back for Port().
    sockaddr_in bound{};
    socklen_t n = sizeof bound;
    getsockname(Listen, reinterpret_cast<sockaddr *>(&bound), &n);
    BoundPort = ntohs(bound.sin_port);
    return true;
}

void NetChaos::Run()
{
    while (!Stopping.load())
        Step(2);
}

void NetChaos::Retune(uint32_t seed, double loss)
{
    std::lock_guard<std::mutex> hold(RetuneLock);
    RetunePending = true;
    RetuneSeed = seed;
    RetuneLoss = loss;
}

void NetChaos::Step(int timeoutMs)
{
    {
        // The new values are taken over on the stepping thread, so Pass can read Config and Random
        // without the lock. Datagrams already queued keep their due times.
        std::lock_guard<std::mutex> hold(RetuneLock);
        if (RetunePending) {
            RetunePending = false;
            Config.seed = RetuneSeed;
            Config.loss = RetuneLoss;
            Random.seed(RetuneSeed);
        }
    }
    std::vector<pollfd> fds;
    fds.push_back({Listen, POLLIN, 0});
    for (const Flow &f : Flows)
        fds.push_back({f.upstream, POLLIN, 0});
    if (poll(fds.data(), fds.size(), timeoutMs) > 0) {
        // fds is a snapshot: a flow added while reading is polled from the next step on. Entry 0
        // is the listening socket.
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN)
                Read_From(fds[i].fd, i == 0);
    }
    Send_Due();
}

// A socket per client gives the server a distinct source port for each. Flows stay until the relay
// is destroyed, so beyond maxClients a new client gets null and its datagrams are ignored. The
// pointer holds only until the next flow is added, since the vector may move.
NetChaos::Flow *NetChaos::Flow_For(const sockaddr_in &client)
{
    for (Flow &f : Flows)
        if (f.client.sin_port == client.sin_port && f.client.sin_addr.s_addr == client.sin_addr.s_addr)
            return &f;
    if (static_cast<int>(Flows.size()) >= Config.maxClients)
        return nullptr;
    int fd = Bound_Socket(0);
    if (fd < 0)
        return nullptr;
    Flows.push_back({client, fd});
    return &Flows.back();
}

void NetChaos::Read_From(int fd, bool fromClient)
{
    uint8_t bytes[DATAGRAM_MAX];
    // The cap keeps one busy socket from holding up the others and Send_Due; what is left waits
    // for the next step.
    for (int guard = 0; guard < 256; ++guard) {
        sockaddr_in from{};
        socklen_t n = sizeof from;
        ssize_t got = recvfrom(fd, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr *>(&from), &n);
        if (got < 0)
            return;
        if (fromClient) {
            Flow *flow = Flow_For(from);
            if (flow)
                Pass(flow->upstream, Server, bytes, static_cast<size_t>(got));
            continue;
        }
        // An answer of the server: back to the client of this socket.
        if (from.sin_port != Server.sin_port)
            continue;
        for (const Flow &f : Flows)
            if (f.upstream == fd)
                Pass(Listen, f.client, bytes, static_cast<size_t>(got));
    }
}

// The order of the draws is part of what a seed repeats: loss, jitter if set, reorder, duplicate.
// A lost datagram stops after the first draw. With a delay of 20 and no jitter, a held-back
// datagram is due after 35 ms, so one arriving 5 ms later, due after 25, overtakes it.
void NetChaos::Pass(int fd, const sockaddr_in &to, const uint8_t *bytes, size_t length)
{
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(Random) < Config.loss || Queue.size() >= QUEUE_MAX) {
        Dropped.fetch_add(1);
        return;
    }
    int64_t due = Chaos_Now_Ms() + Config.delayMs;
    if (Config.jitterMs > 0)
        due += std::uniform_int_distribution<int>(0, Config.jitterMs)(Random);
    if (chance(Random) < Config.reorder) {
        due += REORDER_HOLD_MS;
        Reordered.fetch_add(1);
    }
    int copies = 1;
    if (chance(Random) < Config.duplicate) {
        copies = 2;
        Duplicated.fetch_add(1);
    }
    // The second copy is due 1 ms after the first. Each owns its bytes, because the caller reuses
    // its buffer.
    for (int i = 0; i < copies; ++i)
        Queue.push_back({due + i, fd, to, std::vector<uint8_t>(bytes, bytes + length)});
}

void NetChaos::Send_Due()
{
    int64_t now = Chaos_Now_Ms();
    // Oldest due first, in the order they came when equal.
    std::stable_sort(Queue.begin(), Queue.end(), [](const Held &a, const Held &b) { return a.due < b.due; });
    size_t sent = 0;
    // After the sort the due datagrams are a prefix, which is sent and then erased in one go.
    while (sent < Queue.size() && Queue[sent].due <= now) {
        const Held &h = Queue[sent];
        sendto(h.fd, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr *>(&h.to), sizeof h.to);
        Forwarded.fetch_add(1);
        ++sent;
    }
    Queue.erase(Queue.begin(), Queue.begin() + static_cast<long>(sent));
}

// The lobby server under a crowd, loaded the way an outside load tool met
// it: the server program (mt7netd, beside this program) on one core with
// 10 000 accounts, and players that each open a connection of their own,
// log in by challenge and proof and stay, 8 to a loopback address
// (127.1.x.y), driven from the other cores. Meanwhile a quiet player on an
// address of his own asks the server's status every 100 ms.
// Each player enters the lobby once logged in, as the game does, and keeps
// the lobby's player list as the server tells it.
//   BM_CrowdAtOnce/1000: 1 000 players arrive at once. Goals: all log in,
//     p95 of a login (connection to "logged in") at most 100 ms, every
//     player's list complete within 2 s of the last arrival, the server's
//     peak memory at most 32 MB, and the server idle again (at most 5 % of
//     its core) within 1 s of the crowd being in (every list complete).
//   BM_CrowdOverAMinute/2000: 2 000 players arrive evenly over a minute.
//     The same goals.
//   BM_SingleFrameCrowdAtOnce/1000: as BM_CrowdAtOnce, with clients that
//     read one frame a datagram (their hello announces no batches, as
//     clients written apart from ours may): the server sends each of them
//     every record as a datagram of its own. The same goals.
//   BM_ChatWithinRate: 20 talkers and 100 listeners in the lobby, each
//     talker within the chat rate the server allows (a burst of 50 lines,
//     then 5 a second) for 10 s: the server's memory before, at its peak and once the queues have
//     drained. Goal: it goes back to near where it was.
//   BM_SeparateProgramsAtOnce/1000: as BM_SingleFrameCrowdAtOnce, with the
//     crowd as a load tool ran it: ten client programs (processes) of a
//     hundred players each, each program on a loopback address of its own
//     (127.0.0.2 ...) with one thread and the system's socket buffers; all
//     enter at once, and the programs end together. The same goals.
//   Every crowd leaves at once in the end (its program ends): a thousand
//     players leaving tell every other player in the lobby, and the peak
//     counts that too.
// Counters: players logged in, login times (p50, p95, max, ms), the time
// from the last arrival until every list was complete (ms), the server's
// processor time over the crowd's entry (s), the crowd's client threads
// and the share of their time they were busy, and how long after the crowd
// was in until a tenth of a second used at most 5 % of its core (ms), the
// slowest status answer (ms), the server's resident memory with the crowd
// in and its peak so far (server_MB, server_peak_in_MB), its peak over the
// whole run, the crowd's leaving included (server_peak_MB), and what it
// holds once idle after (server_left_MB).
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "host/net/accounts.h"
#include "host/net/connection.h"
#include "host/net/wire.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ACCOUNTS = 10000;
constexpr uint32_t CROWD_ITERATIONS = 64;   // the players' key derivation is not what is measured
constexpr int PLAYERS_PER_ADDRESS = 8;
// The crowd's own threads must keep up with the server (their cost is
// printed): every core but the server's and one for the rest of the machine.
int Client_Threads()
{
    return std::max(3, static_cast<int>(std::thread::hardware_concurrency()) - 2);
}
constexpr int SERVER_CPU = 0;
constexpr int STATUS_PERIOD_MS = 100;
constexpr int CHAT_BURST = 50;
constexpr int IDLE_WINDOW_MS = 100;   // the server's use of its core is sampled over this
constexpr double IDLE_SHARE = 0.05;
constexpr double IDLE_WAIT_MAX_MS = 10000.0;
// A long line (182 characters; the server takes up to 199).
const char CHAT_LINE[] = "a line of chat within the rate, as players talk in the lobby while they wait for a game to "
                         "fill up; long enough to take all the room a line has, which is one hundred and ninety-nine.";

double Ms_Since(Clock::time_point t0, Clock::time_point t1)
{
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The processor time this program (the crowd) has used so far, in seconds.
double Own_Cpu_Seconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

std::string Player_Name(int i)
{
    return "player" + std::to_string(i);
}

std::string Player_Password(int i)
{
    return "pw-" + std::to_string(i * 7919);
}

// The folder of this program, where mt7netd is built too.
std::string Own_Folder()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string p(path);
    return p.substr(0, p.find_last_of('/'));
}

// The server program on one core, serving the accounts of a fresh folder.
class Crowd_Server {
public:
    explicit Crowd_Server(int maxClients, int perAddress = 16)
    {
        char folder[] = "/tmp/mt7crowdXXXXXX";
        if (!mkdtemp(folder))
            return;
        Folder = folder;
        const std::string accounts = Folder + "/accounts";
        std::vector<NetAccount> all;
        for (int i = 0; i < ACCOUNTS; ++i) {
            NetAccount a;
            if (!Account_Make(Player_Name(i).c_str(), Player_Password(i).c_str(), CROWD_ITERATIONS, false, a))
                return;
            all.push_back(a);
        }
        if (!Accounts_Save(accounts.c_str(), all))
            return;
        int out[2];
        if (pipe(out) != 0)
            return;
        const std::string program = Own_Folder() + "/mt7netd";
        const std::string clients = std::to_string(maxClients);
        Pid = fork();
        if (Pid == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(SERVER_CPU, &one);
            sched_setaffinity(0, sizeof one, &one);
            dup2(out[1], STDOUT_FILENO);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);   // the server's log
            close(out[0]);
            close(out[1]);
            execl(program.c_str(), program.c_str(), "--port", "0", "--accounts", accounts.c_str(), "--iterations",
                  std::to_string(CROWD_ITERATIONS).c_str(), "--max-clients", clients.c_str(), "--max-per-address",
                  std::to_string(perAddress).c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        FILE *lines = fdopen(out[0], "r");
        unsigned port = 0;
        if (lines && fscanf(lines, "port %u", &port) == 1)
            Port = static_cast<uint16_t>(port);
        if (lines)
            fclose(lines);
    }
    ~Crowd_Server()
    {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
        if (!Folder.empty()) {
            unlink((Folder + "/accounts").c_str());
            rmdir(Folder.c_str());
        }
    }
    // The server's resident memory (VmRSS) or its peak (VmHWM), in MB.
    double Memory_Mb(const char *field) const
    {
        char path[64];
        snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(Pid));
        FILE *f = fopen(path, "r");
        double kb = 0;
        char line[256];
        const size_t n = strlen(field);
        while (f && fgets(line, sizeof line, f))
            if (strncmp(line, field, n) == 0 && line[n] == ':')
                kb = atof(line + n + 1);
        if (f)
            fclose(f);
        return kb / 1024.0;
    }

    // The processor time the server has used so far, in seconds.
    double Cpu_Seconds() const
    {
        char path[64];
        snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(Pid));
        FILE *f = fopen(path, "r");
        char line[1024] = "";
        const bool read = f && fgets(line, sizeof line, f);
        if (f)
            fclose(f);
        const char *after = read ? strrchr(line, ')') : nullptr;
        unsigned long user = 0, system = 0;
        // After the name: state and eleven more fields, then user and system time.
        if (!after || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
            return 0.0;
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Waits until a window of IDLE_WINDOW_MS finds the server using at most
    // IDLE_SHARE of its core; the time that took (ms), or the cap.
    double Ms_Until_Idle() const
    {
        const auto t0 = Clock::now();
        while (Ms_Since(t0, Clock::now()) < IDLE_WAIT_MAX_MS) {
            const double before = Cpu_Seconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_WINDOW_MS));
            if ((Cpu_Seconds() - before) * 1000.0 <= IDLE_SHARE * IDLE_WINDOW_MS)
                return Ms_Since(t0, Clock::now());
        }
        return IDLE_WAIT_MAX_MS;
    }

    pid_t Pid = -1;
    uint16_t Port = 0;
    std::string Folder;
};

void Send_Frame(ENetPeer *peer, const NetFrame &f)
{
    uint8_t bytes[NF_FRAME_MAX];
    int n = Frame_Build(f, bytes);
    if (n > 0)
        enet_peer_send(peer, NF_CHANNEL_RELIABLE,
                       enet_packet_create(bytes, static_cast<size_t>(n), ENET_PACKET_FLAG_RELIABLE));
}

// A crowd's socket serves several players, each with a list coming in: it
// gets the room their own sockets would give them, so that what the
// server sends is not lost here (and sent again a second later).
constexpr int CROWD_SOCKET_BYTES = 1 << 20;

ENetHost *Host_On(const std::string &address, size_t peers, bool ownBuffers = true)
{
    ENetAddress local{};
    enet_address_set_host_ip(&local, address.c_str());
    ENetHost *host = enet_host_create(&local, peers, NF_CHANNELS, 0, 0);
    if (host && ownBuffers) {
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, CROWD_SOCKET_BYTES);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, CROWD_SOCKET_BYTES);
    }
    return host;
}

std::string Crowd_Address(int index)
{
    return "127.1." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
}

struct Player {
    int index = 0;
    ENetPeer *peer = nullptr;
    Clock::time_point arrives, started, done;
    enum State {
        Waiting,
        Connecting,
        Challenged,
        In,
        Failed
    } state = Waiting;
    int talkLines = 0;
    // The lobby's player list as the server has told it, and when it first
    // held the whole crowd.
    std::unordered_set<uint16_t> listed;
    Clock::time_point listDone;
    bool listComplete = false;
};

// Players on one client thread: their hosts (one per address) and their
// logins, then, when talk is set, the chat of the talkers.
struct Crowd_Part {
    std::vector<ENetHost *> hosts;
    std::vector<std::vector<Player *>> playersOf;   // per host
};

// How a crowd's players are spread: the crowd's own (one process, 8 to an
// address, over the client threads), or one of the separate client
// programs a load tool runs (a process of its own, all its players on one
// address of their own, one thread, default socket buffers).
struct Crowd_Shape {
    int first = 0;   // the index of its first player
    int total = 0;   // the whole crowd, when others share the lobby (0: this one alone)
    int perAddress = PLAYERS_PER_ADDRESS;
    int threads = 0;   // 0: Client_Threads()
    std::string address;   // one address for all, or the crowd's own (127.1.x.y)
    bool ownBuffers = true;
};

class Crowd {
public:
    Crowd(uint16_t port, int players, double spreadMs, const Crowd_Shape &shape = Crowd_Shape())
        : Port(port), Total(shape.total > 0 ? shape.total : players)
    {
        Net_Initialize();
        All.resize(static_cast<size_t>(players));
        const auto t0 = Clock::now();
        for (int i = 0; i < players; ++i) {
            All[static_cast<size_t>(i)].index = shape.first + i;
            All[static_cast<size_t>(i)].arrives =
                t0 + std::chrono::microseconds(static_cast<int64_t>(spreadMs * 1000.0 * i / std::max(1, players)));
        }
        const int addresses = (players + shape.perAddress - 1) / shape.perAddress;
        Parts.resize(static_cast<size_t>(shape.threads > 0 ? shape.threads : Client_Threads()));
        for (int a = 0; a < addresses; ++a) {
            Crowd_Part &part = Parts[static_cast<size_t>(a) % Parts.size()];
            const std::string address = shape.address.empty() ? Crowd_Address(a) : shape.address;
            part.hosts.push_back(Host_On(address, static_cast<size_t>(shape.perAddress), shape.ownBuffers));
            part.playersOf.emplace_back();
            for (int k = 0; k < shape.perAddress; ++k) {
                const int i = a * shape.perAddress + k;
                if (i < players)
                    part.playersOf.back().push_back(&All[static_cast<size_t>(i)]);
            }
        }
    }
    ~Crowd()
    {
        for (Crowd_Part &part : Parts)
            for (ENetHost *h : part.hosts) {
                for (size_t i = 0; i < h->peerCount; ++i)
                    if (h->peers[i].state == ENET_PEER_STATE_CONNECTED)
                        enet_peer_disconnect_now(&h->peers[i], 0);
                enet_host_destroy(h);
            }
    }

    // Runs the logins until every player is in or has failed, or the deadline.
    void Log_In(double deadlineMs)
    {
        Run(
            [&](Crowd_Part &part, Clock::time_point now) {
                bool busy = false;
                for (size_t h = 0; h < part.hosts.size(); ++h)
                    for (Player *p : part.playersOf[h])
                        if (p->state == Player::Waiting && now >= p->arrives) {
                            ENetAddress server;
                            enet_address_set_host_ip(&server, "127.0.0.1");
                            server.port = Port;
                            p->started = now;
                            p->peer = enet_host_connect(part.hosts[h], &server, NF_CHANNELS, 0);
                            if (p->peer) {
                                p->state = Player::Connecting;
                                p->peer->data = p;
                            } else {
                                Settle(*p, Player::Failed);
                            }
                            busy = true;
                        }
                return busy;
            },
            deadlineMs, [&] { return Settled(); });
    }

    // Services the connections until every player who is in holds the
    // whole crowd in his list, or the deadline.
    void Fill_Lists(double deadlineMs)
    {
        Run([](Crowd_Part &, Clock::time_point) { return false; }, deadlineMs,
            [&] { return ListsComplete.load() >= InCount.load(); });
    }

    // Each talker says a line every 200 ms for the time given; the
    // listeners take in what comes.
    void Talk(int talkers, double forMs)
    {
        const auto t0 = Clock::now();
        Run(
            [&](Crowd_Part &part, Clock::time_point now) {
                bool busy = false;
                for (size_t h = 0; h < part.hosts.size(); ++h)
                    for (Player *p : part.playersOf[h]) {
                        if (p->index >= talkers || p->state != Player::In)
                            continue;
                        // The burst the server allows at once, then the steady rate.
                        const int due = static_cast<int>(Ms_Since(t0, now) / 200.0) + CHAT_BURST;
                        for (; p->talkLines < due && Ms_Since(t0, now) < forMs; ++p->talkLines) {
                            NetFrame chat = Frame_Lobby(NF_MSG_CHAT);
                            BodyWriter w(chat);
                            w.U8(NF_CHAT_ALL);
                            w.U16(0);
                            w.String(CHAT_LINE);
                            Send_Frame(p->peer, chat);
                            busy = true;
                        }
                    }
                return busy;
            },
            forMs, [] { return false; });
    }

    // Goes on servicing the connections (acknowledgements, the server's
    // traffic) for a while.
    void Idle(double forMs)
    {
        Idle(forMs, [] { return false; });
    }
    template <typename Done> void Idle(double forMs, Done done)
    {
        Run([](Crowd_Part &, Clock::time_point) { return false; }, forMs, done);
    }

    int Count(Player::State s) const
    {
        return static_cast<int>(std::count_if(All.begin(), All.end(), [&](const Player &p) { return p.state == s; }));
    }
    bool Settled() const { return SettledCount.load() == static_cast<int>(All.size()); }
    std::vector<double> Login_Ms() const
    {
        std::vector<double> ms;
        for (const Player &p : All)
            if (p.state == Player::In)
                ms.push_back(Ms_Since(p.started, p.done));
        std::sort(ms.begin(), ms.end());
        return ms;
    }
    // The time from the last arrival until the last list was complete
    // (ms), or -1 when a list is not.
    double List_Complete_Ms() const
    {
        Clock::time_point lastArrival{}, lastList{};
        for (const Player &p : All) {
            if (p.state != Player::In)
                continue;
            if (!p.listComplete)
                return -1.0;
            lastArrival = std::max(lastArrival, p.arrives);
            lastList = std::max(lastList, p.listDone);
        }
        return Ms_Since(lastArrival, lastList);
    }
    // The last arrival and the last list completed (a list not complete:
    // false), to be put together with other processes' (one clock).
    bool Last_Times(Clock::time_point &lastArrival, Clock::time_point &lastList) const
    {
        for (const Player &p : All) {
            if (p.state != Player::In)
                continue;
            if (!p.listComplete)
                return false;
            lastArrival = std::max(lastArrival, p.arrives);
            lastList = std::max(lastList, p.listDone);
        }
        return true;
    }
    bool joinLobby = false;
    // Clients that read one frame a datagram: their hello says nothing of
    // batches.
    bool singleFrames = false;

private:
    template <typename Step, typename Done> void Run(Step step, double forMs, Done done)
    {
        const auto end = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(forMs * 1000.0));
        std::vector<std::thread> threads;
        std::atomic<bool> finished{false};
        for (size_t t = 0; t < Parts.size(); ++t)
            threads.emplace_back([&, t] {
                cpu_set_t others;
                CPU_ZERO(&others);
                for (int cpu = 0; cpu < CPU_SETSIZE && cpu < static_cast<int>(std::thread::hardware_concurrency());
                     ++cpu)
                    if (cpu != SERVER_CPU)
                        CPU_SET(cpu, &others);
                sched_setaffinity(0, sizeof others, &others);
                Crowd_Part &part = Parts[t];
                while (!finished.load() && Clock::now() < end) {
                    const auto now = Clock::now();
                    bool busy = step(part, now);
                    for (ENetHost *h : part.hosts) {
                        ENetEvent e;
                        while (enet_host_service(h, &e, 0) > 0) {
                            busy = true;
                            Handle(e);
                        }
                    }
                    if (!busy)
                        std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            });
        while (Clock::now() < end && !done())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        finished.store(true);
        for (std::thread &t : threads)
            t.join();
    }

    void Handle(const ENetEvent &e)
    {
        Player *p = e.peer ? static_cast<Player *>(e.peer->data) : nullptr;
        if (e.type == ENET_EVENT_TYPE_CONNECT && p) {
            NetFrame hello = Frame_Lobby(NF_MSG_LOGIN_HELLO);
            BodyWriter w(hello);
            w.String(Player_Name(p->index).c_str());
            w.U8(0);
            if (!singleFrames)
                w.U8(NF_HELLO_READS_BATCHES | NF_HELLO_READS_COMPACT);   // as the game's library says
            Send_Frame(p->peer, hello);
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT && p) {
            if (p->state != Player::In)
                Settle(*p, Player::Failed);
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            std::vector<NetFrame> frames(singleFrames ? 1 : 0);
            const bool parsed = p && (singleFrames
                                          ? Frame_Parse(e.packet->data, e.packet->dataLength, frames[0], nullptr)
                                          : Frames_Parse(e.packet->data, e.packet->dataLength, frames, nullptr));
            if (parsed)
                for (const NetFrame &f : frames)
                    On_Frame(*p, f);
            enet_packet_destroy(e.packet);
        }
    }

    // The lobby's player list: cleared, a record stored, a player removed.
    void On_List(Player &p, const NetFrame &f)
    {
        BodyReader r(f.body, f.size);
        uint16_t id = 0;
        NetKey list, player;
        if (f.code == NF_MSG_PLAYERS_CLEAR)
            p.listed.clear();
        else if (f.code == NF_MSG_PLAYERS_STORE && r.U16(id))
            p.listed.insert(id);
        else if (f.code == NF_MSG_PLAYERS_REMOVE && r.Key(list) && r.Key(player) && player.length == 3)
            p.listed.erase(static_cast<uint16_t>(player.bytes[1] | (player.bytes[2] << 8)));
        if (!p.listComplete && static_cast<int>(p.listed.size()) == Total) {
            p.listComplete = true;
            p.listDone = Clock::now();
            ListsComplete.fetch_add(1);
        }
    }

    void On_Frame(Player &p, const NetFrame &f)
    {
        if (f.code == NF_MSG_LOGIN_CHALLENGE && p.state == Player::Connecting) {
            BodyReader r(f.body, f.size);
            uint8_t salt[NF_SALT_BYTES], nonce[NF_NONCE_BYTES], proof[NF_KEY_HASH_BYTES];
            uint32_t iterations = 0;
            if (!r.Raw(salt, sizeof salt) || !r.U32(iterations) || !r.Raw(nonce, sizeof nonce) ||
                !Account_Proof(Player_Name(p.index).c_str(), Player_Password(p.index).c_str(), salt, iterations, nonce,
                               proof)) {
                Settle(p, Player::Failed);
                return;
            }
            NetFrame answer = Frame_Lobby(NF_MSG_LOGIN_PROOF);
            BodyWriter(answer).Raw(proof, sizeof proof);
            Send_Frame(p.peer, answer);
            p.state = Player::Challenged;
        } else if (f.code == NF_MSG_LOGGED_IN && p.state == Player::Challenged) {
            p.done = Clock::now();
            Settle(p, Player::In);
            if (joinLobby)
                Send_Frame(p.peer, Frame_Lobby(NF_MSG_JOIN_LOBBY));
        } else if ((f.code == NF_MSG_LOGIN_FAILED || f.code == NF_MSG_SERVER_FULL) && p.state != Player::In) {
            Settle(p, Player::Failed);
        } else if (p.state == Player::In) {
            On_List(p, f);
        }
    }

    // A player is in or has failed: counted once, for the thread that waits.
    void Settle(Player &p, Player::State s)
    {
        if (p.state != Player::In && p.state != Player::Failed)
            SettledCount.fetch_add(1);
        if (s == Player::In && p.state != Player::In)
            InCount.fetch_add(1);
        p.state = s;
    }

    uint16_t Port;
    int Total;   // the players every list holds when complete
    std::atomic<int> SettledCount{0};
    std::atomic<int> ListsComplete{0};
    std::atomic<int> InCount{0};
    std::vector<Player> All;
    std::vector<Crowd_Part> Parts;
};

// A quiet player on an address of his own, logged in with the last
// account, who asks the server's status every 100 ms; the slowest answer.
class Status_Asker {
public:
    explicit Status_Asker(uint16_t port)
    {
        Thread = std::thread([this, port] {
            ENetHost *h = Host_On("127.2.0.1", 1);
            ENetAddress server;
            enet_address_set_host_ip(&server, "127.0.0.1");
            server.port = port;
            ENetPeer *peer = h ? enet_host_connect(h, &server, NF_CHANNELS, 0) : nullptr;
            const std::string user = Player_Name(ACCOUNTS - 1), password = Player_Password(ACCOUNTS - 1);
            bool connected = false;
            Clock::time_point asked{};
            bool waiting = false;
            while (peer && !Stop.load()) {
                ENetEvent e;
                if (enet_host_service(h, &e, 1) > 0) {
                    if (e.type == ENET_EVENT_TYPE_CONNECT) {
                        NetFrame hello = Frame_Lobby(NF_MSG_LOGIN_HELLO);
                        BodyWriter w(hello);
                        w.String(user.c_str());
                        w.U8(0);
                        Send_Frame(peer, hello);
                    }
                    if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                        NetFrame f;
                        const bool parsed = Frame_Parse(e.packet->data, e.packet->dataLength, f, nullptr);
                        if (parsed && f.code == NF_MSG_LOGIN_CHALLENGE) {
                            BodyReader r(f.body, f.size);
                            uint8_t salt[NF_SALT_BYTES], nonce[NF_NONCE_BYTES], proof[NF_KEY_HASH_BYTES];
                            uint32_t iterations = 0;
                            if (r.Raw(salt, sizeof salt) && r.U32(iterations) && r.Raw(nonce, sizeof nonce) &&
                                Account_Proof(user.c_str(), password.c_str(), salt, iterations, nonce, proof)) {
                                NetFrame answer = Frame_Lobby(NF_MSG_LOGIN_PROOF);
                                BodyWriter(answer).Raw(proof, sizeof proof);
                                Send_Frame(peer, answer);
                            }
                        }
                        connected = connected || (parsed && f.code == NF_MSG_LOGGED_IN);
                        if (waiting && parsed && f.code == NF_MSG_SERVER_STATUS) {
                            waiting = false;
                            Worst.store(std::max(Worst.load(), Ms_Since(asked, Clock::now())));
                        }
                        enet_packet_destroy(e.packet);
                    }
                }
                if (connected && !waiting && Ms_Since(asked, Clock::now()) >= STATUS_PERIOD_MS) {
                    asked = Clock::now();
                    waiting = true;
                    Send_Frame(peer, Frame_Lobby(NF_MSG_SERVER_STATUS));
                    enet_host_flush(h);
                }
                if (waiting)
                    Worst.store(std::max(Worst.load(), Ms_Since(asked, Clock::now())));
            }
            if (h)
                enet_host_destroy(h);
        });
    }
    ~Status_Asker()
    {
        Stop.store(true);
        Thread.join();
    }
    std::atomic<double> Worst{0};

private:
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

void Report_Logins(benchmark::State &state, const Crowd &crowd, const Crowd_Server &server, int players,
                   const Status_Asker &status)
{
    const std::vector<double> ms = crowd.Login_Ms();
    const auto at = [&](double q) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    };
    state.counters["players"] = players;
    state.counters["logged_in"] = static_cast<double>(ms.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
    state.counters["list_complete_ms"] = crowd.List_Complete_Ms();
    state.counters["status_worst_ms"] = status.Worst.load();
    state.counters["server_MB"] = server.Memory_Mb("VmRSS");
    state.counters["server_peak_in_MB"] = server.Memory_Mb("VmHWM");
}

// The crowd leaves at once (its program ends): the server's peak over the
// whole run, and what it holds once it is idle again.
void Report_Leaving(benchmark::State &state, std::unique_ptr<Crowd> &crowd, const Crowd_Server &server)
{
    crowd.reset();
    server.Ms_Until_Idle();
    state.counters["server_peak_MB"] = server.Memory_Mb("VmHWM");
    state.counters["server_left_MB"] = server.Memory_Mb("VmRSS");
}

void Crowd_Logins(benchmark::State &state, double spreadMs, bool singleFrames = false)
{
    const int players = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Crowd_Server server(players + 100);
        if (server.Port == 0) {
            state.SkipWithError("the server program did not start");
            return;
        }
        Status_Asker status(server.Port);
        auto crowdOwned = std::make_unique<Crowd>(server.Port, players, spreadMs);
        Crowd &crowd = *crowdOwned;
        crowd.joinLobby = true;
        crowd.singleFrames = singleFrames;
        const double cpuBefore = server.Cpu_Seconds();
        const double crowdCpuBefore = Own_Cpu_Seconds();
        const auto entryStart = Clock::now();
        crowd.Log_In(spreadMs + 60000.0);
        crowd.Fill_Lists(60000.0);
        const double cpu = server.Cpu_Seconds() - cpuBefore;
        // The share of its threads' time the crowd was busy: near 1, its
        // own threads would be what the figures measure.
        const double crowdBusy = (Own_Cpu_Seconds() - crowdCpuBefore) /
                                 (Ms_Since(entryStart, Clock::now()) / 1000.0 * Client_Threads());
        // The crowd is in; the players go on taking what comes meanwhile.
        std::atomic<bool> measured{false};
        double idleMs = 0;
        std::thread idle([&] {
            idleMs = server.Ms_Until_Idle();
            measured.store(true);
        });
        crowd.Idle(IDLE_WAIT_MAX_MS + 1000.0, [&] { return measured.load(); });
        idle.join();
        Report_Logins(state, crowd, server, players, status);
        state.counters["server_cpu_s"] = cpu;
        state.counters["crowd_threads"] = Client_Threads();
        state.counters["crowd_busy"] = crowdBusy;
        state.counters["idle_after_ms"] = idleMs;
        Report_Leaving(state, crowdOwned, server);
    }
}

// ---- A crowd of separate client programs --------------------------------

constexpr int SEPARATE_PROCESSES = 10;

// What a client program tells when its players are in and listed.
struct Part_Report {
    int in = 0;
    int listsComplete = 0;   // 1 when every list of its players is complete
    int64_t lastArrivalNs = 0, lastListNs = 0;
};

bool Read_All(int fd, void *to, size_t n)
{
    auto *at = static_cast<uint8_t *>(to);
    while (n > 0) {
        const ssize_t got = read(fd, at, n);
        if (got <= 0)
            return false;
        at += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool Write_All(int fd, const void *from, size_t n)
{
    const auto *at = static_cast<const uint8_t *>(from);
    while (n > 0) {
        const ssize_t put = write(fd, at, n);
        if (put <= 0)
            return false;
        at += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// True once the parent has closed its end (the crowd may go).
bool Closed(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char c;
    return poll(&p, 1, 0) > 0 && read(fd, &c, 1) <= 0;
}

// One client program: its players on the address given, all entering when
// the parent says go; it reports, then keeps the connections until the
// parent closes its end.
[[noreturn]] void Run_Client_Program(uint16_t port, int part, int players, int total, int go, int out)
{
    Crowd_Shape shape;
    shape.first = part * players;
    shape.total = total;
    shape.perAddress = players;
    shape.threads = 1;
    shape.address = "127.0.0." + std::to_string(part + 2);
    shape.ownBuffers = false;
    int code = 1;
    {
        char c = 0;
        Crowd crowd(port, players, 0.0, shape);
        crowd.joinLobby = true;
        crowd.singleFrames = true;
        if (Read_All(go, &c, 1)) {
            crowd.Log_In(60000.0);
            crowd.Fill_Lists(60000.0);
            Part_Report r;
            Clock::time_point arrival{}, list{};
            r.in = crowd.Count(Player::In);
            r.listsComplete = crowd.Last_Times(arrival, list) ? 1 : 0;
            r.lastArrivalNs = std::chrono::duration_cast<std::chrono::nanoseconds>(arrival.time_since_epoch()).count();
            r.lastListNs = std::chrono::duration_cast<std::chrono::nanoseconds>(list.time_since_epoch()).count();
            const std::vector<double> ms = crowd.Login_Ms();
            const int n = static_cast<int>(ms.size());
            if (Write_All(out, &r, sizeof r) && Write_All(out, &n, sizeof n) &&
                Write_All(out, ms.data(), ms.size() * sizeof(double)))
                code = 0;
            crowd.Idle(120000.0, [&] { return Closed(go); });
        }
    }
    _exit(code);
}

// As the load tool met the server: ten client programs of a hundred
// players each, every program on a loopback address of its own, reading
// one frame a datagram; all enter at once.
void BM_SeparateProgramsAtOnce(benchmark::State &state)
{
    const int players = static_cast<int>(state.range(0));
    const int each = (players + SEPARATE_PROCESSES - 1) / SEPARATE_PROCESSES;
    for (auto _ : state) {
        Crowd_Server server(players + 100, each);
        if (server.Port == 0) {
            state.SkipWithError("the server program did not start");
            return;
        }
        int go[2];
        if (pipe(go) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::vector<pid_t> programs;
        std::vector<int> reports;
        for (int k = 0; k < SEPARATE_PROCESSES; ++k) {
            int out[2];
            if (pipe(out) != 0)
                break;
            const pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                close(out[0]);
                Run_Client_Program(server.Port, k, each, each * SEPARATE_PROCESSES, go[0], out[1]);
            }
            close(out[1]);
            if (pid < 0) {
                close(out[0]);
                break;
            }
            programs.push_back(pid);
            reports.push_back(out[0]);
        }
        close(go[0]);
        const double start = server.Memory_Mb("VmRSS");
        Status_Asker status(server.Port);
        const double cpuBefore = server.Cpu_Seconds();
        const std::string all(programs.size(), 'g');
        Write_All(go[1], all.data(), all.size());
        std::vector<double> ms;
        int in = 0;
        bool listed = true;
        int64_t lastArrival = 0, lastList = 0;
        for (int fd : reports) {
            Part_Report r;
            int n = 0;
            if (!Read_All(fd, &r, sizeof r) || !Read_All(fd, &n, sizeof n)) {
                listed = false;
                continue;
            }
            std::vector<double> part(static_cast<size_t>(n));
            Read_All(fd, part.data(), part.size() * sizeof(double));
            ms.insert(ms.end(), part.begin(), part.end());
            in += r.in;
            listed = listed && r.listsComplete;
            lastArrival = std::max(lastArrival, r.lastArrivalNs);
            lastList = std::max(lastList, r.lastListNs);
        }
        const double cpu = server.Cpu_Seconds() - cpuBefore;
        const double idleMs = server.Ms_Until_Idle();
        const double peakIn = server.Memory_Mb("VmHWM"), in_ = server.Memory_Mb("VmRSS");
        // The programs end together, as the tool's did: the crowd leaves at once.
        close(go[1]);
        for (size_t k = 0; k < programs.size(); ++k) {
            waitpid(programs[k], nullptr, 0);
            close(reports[k]);
        }
        server.Ms_Until_Idle();
        std::sort(ms.begin(), ms.end());
        const auto at = [&](double q) {
            return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
        };
        state.counters["players"] = players;
        state.counters["logged_in"] = in;
        state.counters["p50_ms"] = at(0.50);
        state.counters["p95_ms"] = at(0.95);
        state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
        state.counters["list_complete_ms"] = listed ? (lastList - lastArrival) / 1e6 : -1.0;
        state.counters["status_worst_ms"] = status.Worst.load();
        state.counters["server_cpu_s"] = cpu;
        state.counters["idle_after_ms"] = idleMs;
        state.counters["server_start_MB"] = start;
        state.counters["server_MB"] = in_;
        state.counters["server_peak_in_MB"] = peakIn;
        state.counters["server_peak_MB"] = server.Memory_Mb("VmHWM");
        state.counters["server_left_MB"] = server.Memory_Mb("VmRSS");
    }
}

void BM_CrowdAtOnce(benchmark::State &state)
{
    Crowd_Logins(state, 0.0);
}

void BM_CrowdOverAMinute(benchmark::State &state)
{
    Crowd_Logins(state, 60000.0);
}

void BM_SingleFrameCrowdAtOnce(benchmark::State &state)
{
    Crowd_Logins(state, 0.0, true);
}

void BM_ChatWithinRate(benchmark::State &state)
{
    constexpr int TALKERS = 20, LISTENERS = 100;
    for (auto _ : state) {
        Crowd_Server server(TALKERS + LISTENERS + 100);
        if (server.Port == 0) {
            state.SkipWithError("the server program did not start");
            return;
        }
        Crowd crowd(server.Port, TALKERS + LISTENERS, 0.0);
        crowd.joinLobby = true;
        crowd.Log_In(30000.0);
        crowd.Idle(2000);
        const double before = server.Memory_Mb("VmRSS");
        crowd.Talk(TALKERS, 10000.0);
        const double during = server.Memory_Mb("VmRSS");
        crowd.Idle(3000);
        state.counters["logged_in"] = crowd.Count(Player::In);
        state.counters["server_before_MB"] = before;
        state.counters["server_talking_MB"] = during;
        state.counters["server_peak_MB"] = server.Memory_Mb("VmHWM");
        state.counters["server_after_MB"] = server.Memory_Mb("VmRSS");
    }
}

}   // namespace

BENCHMARK(BM_CrowdAtOnce)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SingleFrameCrowdAtOnce)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrowdOverAMinute)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeparateProgramsAtOnce)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChatWithinRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

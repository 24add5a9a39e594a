// NetChaos: a seeded UDP relay between game clients and our server, for
// tests of the network library under loss, duplication, reordering and
// delay. It listens on 127.0.0.1 and forwards each client's datagrams to the
// server on 127.0.0.1 (and the answers back) through a socket of its own per
// client. Every decision comes from one random stream seeded by the
// settings, so a run can be repeated. Runs on one thread (Run or Step);
// Stop, Retune and the counters may be used from any thread.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

class NetChaos {
public:
    struct Settings {
        uint16_t listenPort = 0;     // 0: any free port
        uint16_t serverPort = 0;     // the server on 127.0.0.1
        uint32_t seed = 1;
        double loss = 0;             // share of datagrams dropped
        double duplicate = 0;        // share sent twice
        double reorder = 0;          // share held back so that later ones overtake them
        int delayMs = 0;             // added to every datagram
        int jitterMs = 0;            // up to this much more, at random
        int maxClients = 32;
    };

    NetChaos() = default;
    ~NetChaos();
    NetChaos(const NetChaos &) = delete;
    NetChaos &operator=(const NetChaos &) = delete;

    bool Start(const Settings &settings);
    uint16_t Port() const { return BoundPort; }
    void Step(int timeoutMs);
    void Run();
    void Stop() { Stopping.store(true); }
    // A new line from the next step on: the stream restarts from `seed`
    // and drops that share of the datagrams (the rest of the settings
    // stay). Tests use one set of connections for several seeds.
    void Retune(uint32_t seed, double loss);

    std::atomic<int> Forwarded{0}, Dropped{0}, Duplicated{0}, Reordered{0};

private:
    struct Flow {
        sockaddr_in client;
        int upstream;
    };
    struct Held {
        int64_t due;
        int fd;
        sockaddr_in to;
        std::vector<uint8_t> bytes;
    };

    void Read_From(int fd, bool fromClient);
    void Pass(int fd, const sockaddr_in &to, const uint8_t *bytes, size_t length);
    void Send_Due();
    Flow *Flow_For(const sockaddr_in &client);

    Settings Config;
    int Listen = -1;
    uint16_t BoundPort = 0;
    sockaddr_in Server{};
    std::vector<Flow> Flows;
    std::vector<Held> Queue;
    std::mt19937 Random;
    std::atomic<bool> Stopping{false};
    std::mutex RetuneLock;   // guards the three below
    bool RetunePending = false;
    uint32_t RetuneSeed = 0;
    double RetuneLoss = 0;
};

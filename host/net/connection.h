// NetConnection: one ENet connection from this machine to our server, the
// object the lobby's GetDP() hands out and the game session takes over
// without reconnecting. It is counted: the library object and the session
// each hold a reference, and the last Release closes the connection. ENet
// is single-threaded per host, so every ENet call on it runs under its one
// lock, and once a thread has been named the active one (SetActiveThread:
// the thread that pumps the connection) that thread alone services the ENet
// host: a frame another thread sends waits in an outbox for the active
// thread's next Pump, and another thread's Pump only reports whether the
// connection lives. Without an active thread any thread pumps. Any thread
// may call any member. Received frames wait in an inbox for whichever
// holder is the connection's reader (the lobby, or the game session after
// ConnectExisting); malformed frames are dropped and logged.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "host/net/wire.h"

struct _ENetHost;
struct _ENetPeer;

class NetConnection {
public:
    // Connects to host:port and waits up to timeoutMs for the server's
    // answer; null when it does not come, or when stop is set meanwhile.
    // The caller holds one reference.
    static NetConnection *Open(const char *host, uint16_t port, int timeoutMs,
                               const std::atomic<bool> *stop = nullptr);

    void Retain();
    void Release();

    // Queues a frame; false when the connection is gone or the frame is
    // malformed. Unreliable frames travel unsequenced. From a thread other
    // than the active one the frame waits in the outbox.
    bool Send(const NetFrame &frame, bool reliable);
    // On the active thread (or on any while there is none): sends what is
    // queued and takes what has arrived into the inbox, without waiting.
    // False once the connection is lost.
    bool Pump();
    // The next received frame; false when none is waiting.
    bool Next(NetFrame &out);
    bool Connected() const { return Live.load(); }
    // Ends the connection politely, waiting at most timeoutMs for the
    // server's answer.
    void Close(int timeoutMs);
    // Round trip to the server in milliseconds.
    uint32_t Latency();
    // What went over the wire since the connection opened, as ENet counts
    // it: datagrams and their bytes, the protocol's own (acknowledgements,
    // pings) included.
    struct Traffic_Count {
        uint32_t sentPackets = 0, sentBytes = 0, receivedPackets = 0, receivedBytes = 0;
    };
    Traffic_Count Traffic();

    // The holder that reads the inbox (an opaque tag: the library object or
    // the session).
    void SetReader(const void *reader) { Reader.store(reader); }
    bool IsReader(const void *reader) const { return Reader.load() == reader; }
    // The calling thread becomes the one that services the connection;
    // ClearActiveThread lets any thread pump again (only when the caller is
    // the active thread or none is named).
    void SetActiveThread() { Active.store(std::this_thread::get_id()); }
    void ClearActiveThread();
    std::thread::id ActiveThread() const { return Active.load(); }
    // Frames sent from other threads that wait for the active thread.
    int Waiting();

    std::atomic<uint16_t> MyId{0};   // set at login
    // The server the connection was opened to, as it was named, and its port.
    const std::string &ServerName() const { return Name; }
    uint16_t ServerPort() const { return Port; }

private:
    NetConnection() = default;
    ~NetConnection();
    void Drop_Locked();
    bool Services_Here() const;
    bool Send_Locked(const uint8_t *bytes, int size, bool reliable);
    // Sends what other threads handed over, in their order.
    void Send_Outbox_Locked();

    struct Outgoing {
        uint8_t bytes[NF_FRAME_MAX];
        int size;
        bool reliable;
    };

    std::mutex Lock;
    _ENetHost *Host = nullptr;
    _ENetPeer *Peer = nullptr;
    std::deque<NetFrame> Inbox;
    std::deque<Outgoing> Outbox;
    std::atomic<int> References{1};
    std::atomic<bool> Live{false};
    std::atomic<const void *> Reader{nullptr};
    std::atomic<std::thread::id> Active{};
    std::string Name;   // set once by Open, before the connection is shared
    uint16_t Port = 0;
};

// ENet is set up once per process, on first use.
bool Net_Initialize();

// How long a peer may leave reliable traffic unanswered before it counts as
// lost, on both ends: ENet repeats a lost datagram after ever longer waits,
// and on a line that loses one in five its defaults gave up on peers that
// were still there.
constexpr uint32_t NF_PEER_TIMEOUT_LIMIT = 256;     // repeats, as a multiple of the round trip
constexpr uint32_t NF_PEER_TIMEOUT_MIN_MS = 15000;
constexpr uint32_t NF_PEER_TIMEOUT_MAX_MS = 45000;
void Net_Set_Peer_Timeout(struct _ENetPeer *peer);
// Every unreliable datagram goes out, whatever the round trips do. ENet's
// packet throttle drops a share of them while round trips vary, and on a
// busy machine held it at an eighth for seconds: a game's state packets
// then hardly got through, and a player's gear, which enters the others'
// worlds with his first state, stayed out of them (unseen, untargetable)
// for up to a quarter of a minute. The game sends its state at its own few
// packets a second. Set on a connected peer (ENet checks the throttle
// settings while a connection is made); the other end is told to take the
// same.
void Net_Keep_Unreliable(struct _ENetPeer *peer);

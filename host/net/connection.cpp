#include "host/net/connection.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/mt7_log.h"

namespace {

constexpr size_t INBOX_MAX = 4096;   // frames waiting for the reader
// The most frames a batch can hold (each at least a header and its length byte).
constexpr size_t BATCH_FRAMES_MAX = NF_BATCH_MAX / (NF_FRAME_HEADER + 1);

}   // namespace

bool Net_Initialize()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok)
            atexit(enet_deinitialize);
        else
            mt7_log(MT7_LOG_ERROR, "network: ENet cannot start");
    });
    return ok;
}

void Net_Set_Peer_Timeout(_ENetPeer *peer)
{
    if (peer)
        enet_peer_timeout(peer, NF_PEER_TIMEOUT_LIMIT, NF_PEER_TIMEOUT_MIN_MS, NF_PEER_TIMEOUT_MAX_MS);
}

void Net_Keep_Unreliable(_ENetPeer *peer)
{
    // No deceleration: the throttle stays where it starts, at its whole scale.
    if (peer)
        enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

NetConnection *NetConnection::Open(const char *hostName, uint16_t port, int timeoutMs, const std::atomic<bool> *stop)
{
    if (!Net_Initialize() || !hostName)
        return nullptr;
    ENetAddress address;
    if (enet_address_set_host(&address, hostName) != 0) {
        mt7_log(MT7_LOG_ERROR, "network: unknown server address %s", hostName);
        return nullptr;
    }
    address.port = port;
    NetConnection *c = new NetConnection;
    c->Name = hostName;
    c->Port = port;
    c->Host = enet_host_create(nullptr, 1, NF_CHANNELS, 0, 0);
    if (c->Host)
        c->Peer = enet_host_connect(c->Host, &address, NF_CHANNELS, 0);
    Net_Set_Peer_Timeout(c->Peer);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    ENetEvent event;
    const auto stopped = [stop] { return stop && stop->load(); };
    while (c->Peer && !c->Live && std::chrono::steady_clock::now() < end && !stopped()) {
        if (enet_host_service(c->Host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            c->Live = true;
    }
    if (c->Live)
        Net_Keep_Unreliable(c->Peer);
    if (!c->Live) {
        if (stopped())
            mt7_log(MT7_LOG_INFO, "network: the connection to %s:%u was given up", hostName, port);
        else
            mt7_log(MT7_LOG_ERROR, "network: no answer from %s:%u", hostName, port);
        c->Release();
        return nullptr;
    }
    return c;
}

NetConnection::~NetConnection()
{
    std::lock_guard<std::mutex> hold(Lock);
    Drop_Locked();
}

void NetConnection::Drop_Locked()
{
    if (Peer)
        enet_peer_reset(Peer);
    Peer = nullptr;
    if (Host)
        enet_host_destroy(Host);
    Host = nullptr;
    Live = false;
    Outbox.clear();
}

void NetConnection::Retain()
{
    References.fetch_add(1);
}

void NetConnection::Release()
{
    if (References.fetch_sub(1) == 1) {
        Close(200);
        delete this;
    }
}

bool NetConnection::Send(const NetFrame &frame, bool reliable)
{
    uint8_t bytes[NF_FRAME_MAX];
    int n = Frame_Build(frame, bytes);
    if (n == 0) {
        mt7_log(MT7_LOG_ERROR, "network: refused to send a malformed frame (code 0x%04X)", frame.code);
        return false;
    }
    std::lock_guard<std::mutex> hold(Lock);
    if (!Live || !Peer)
        return false;
    if (!Services_Here()) {
        // Handed to the active thread: its next Pump sends it.
        if (Outbox.size() >= INBOX_MAX)
            return false;
        Outgoing out;
        memcpy(out.bytes, bytes, static_cast<size_t>(n));
        out.size = n;
        out.reliable = reliable;
        Outbox.push_back(out);
        return true;
    }
    // Frames handed over earlier go first: a thread that sends once the
    // active one has let go (a leaving player's quit, after the keep-alive
    // thread stopped) would otherwise put its frame before them, and the
    // server, which forgets a player at his quit, would never pass on his
    // game's end.
    Send_Outbox_Locked();
    return Send_Locked(bytes, n, reliable);
}

void NetConnection::Send_Outbox_Locked()
{
    for (const Outgoing &out : Outbox)
        if (Live && Peer)
            Send_Locked(out.bytes, out.size, out.reliable);
    Outbox.clear();
}

bool NetConnection::Send_Locked(const uint8_t *bytes, int size, bool reliable)
{
    ENetPacket *p = enet_packet_create(bytes, static_cast<size_t>(size),
                                       reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (!p || enet_peer_send(Peer, reliable ? NF_CHANNEL_RELIABLE : NF_CHANNEL_UNRELIABLE, p) != 0) {
        if (p)
            enet_packet_destroy(p);
        return false;
    }
    return true;
}

bool NetConnection::Services_Here() const
{
    std::thread::id active = Active.load();
    return active == std::thread::id() || active == std::this_thread::get_id();
}

void NetConnection::ClearActiveThread()
{
    std::thread::id me = std::this_thread::get_id();
    Active.compare_exchange_strong(me, std::thread::id());
}

int NetConnection::Waiting()
{
    std::lock_guard<std::mutex> hold(Lock);
    return static_cast<int>(Outbox.size());
}

bool NetConnection::Pump()
{
    std::lock_guard<std::mutex> hold(Lock);
    if (!Host)
        return false;
    if (!Services_Here())
        return Live;
    Send_Outbox_Locked();
    ENetEvent event;
    std::vector<NetFrame> frames;
    // A batch brings many frames at once: one pump takes at most an
    // inbox's worth, and the rest waits inside ENet for the next pump,
    // rather than pushing out frames the reader has not seen yet.
    size_t taken = 0;
    for (int guard = 0; guard < 1024 && taken + BATCH_FRAMES_MAX <= INBOX_MAX && enet_host_service(Host, &event, 0) > 0;
         ++guard) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            Live = false;
            Peer = nullptr;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            const char *why = "";
            frames.clear();
            if (Frames_Parse(event.packet->data, event.packet->dataLength, frames, &why)) {
                Inbox.insert(Inbox.end(), frames.begin(), frames.end());
                taken += frames.size();
                while (Inbox.size() > INBOX_MAX)   // a reader that stops reading loses the oldest frames
                    Inbox.pop_front();
            } else
                mt7_log(MT7_LOG_ERROR, "network: dropped a frame from the server: %s", why);
            enet_packet_destroy(event.packet);
        }
    }
    enet_host_flush(Host);
    return Live;
}

bool NetConnection::Next(NetFrame &out)
{
    std::lock_guard<std::mutex> hold(Lock);
    if (Inbox.empty())
        return false;
    out = Inbox.front();
    Inbox.pop_front();
    return true;
}

void NetConnection::Close(int timeoutMs)
{
    std::lock_guard<std::mutex> hold(Lock);
    if (Live && Peer && Host) {
        // What other threads handed over goes out before the goodbye.
        Send_Outbox_Locked();
        // The goodbye waits until every reliable frame is acknowledged (a
        // player's last statistics, the quit itself), and the connection
        // stays open meanwhile. A goodbye queued behind them inside ENet
        // would be thrown away unsent when the server's own goodbye comes
        // first, as it does after a quit, and the server would count this
        // player until he timed out; an open connection answers the
        // server's goodbye instead.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool said = false;
        ENetEvent event;
        while (Live && std::chrono::steady_clock::now() < end) {
            if (!said && enet_list_empty(&Peer->outgoingCommands) && enet_list_empty(&Peer->sentReliableCommands)) {
                enet_peer_disconnect(Peer, 0);
                enet_host_flush(Host);   // on the wire before anything more is taken in
                said = true;
            }
            int r = enet_host_service(Host, &event, 5);
            if (r > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
                Live = false;
            else if (r > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
        // Out of time with frames still unanswered: the goodbye goes now,
        // once, so the server need not wait for the peer to time out.
        if (Live && !said)
            enet_peer_disconnect_now(Peer, 0);
    }
    Drop_Locked();
}

uint32_t NetConnection::Latency()
{
    std::lock_guard<std::mutex> hold(Lock);
    return Peer ? Peer->roundTripTime : 0;
}

NetConnection::Traffic_Count NetConnection::Traffic()
{
    std::lock_guard<std::mutex> hold(Lock);
    Traffic_Count t;
    if (Host) {
        t.sentPackets = Host->totalSentPackets;
        t.sentBytes = Host->totalSentData;
        t.receivedPackets = Host->totalReceivedPackets;
        t.receivedBytes = Host->totalReceivedData;
    }
    return t;
}

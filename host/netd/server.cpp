#include "host/netd/server.h"

#include <enet/enet.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>

#include "host/mt7_log.h"
#include "host/net/connection.h"

namespace {

constexpr int LATENCY_PERIOD_MS = 1000;   // how often game players hear each other's latencies
constexpr int TEXT_MAX = 200;             // a chat line, terminator included
// ENet peers beyond the connection limit: room to tell a newcomer that the
// server is full instead of leaving him unanswered.
constexpr int REFUSAL_SLOTS = 16;
constexpr int PEERS_MAX = 4000;           // ENet numbers peers in 12 bits
// Failed-login records kept in each table; beyond, the stale ones (and then
// the oldest) go.
constexpr size_t GUESS_RECORDS_MAX = 4096;
// Pairs of account and address that logged in, remembered; beyond, the
// oldest half goes.
constexpr size_t KNOWN_PAIRS_MAX = 65536;
// Addresses whose log lines are counted; beyond, those with a full bucket go.
constexpr size_t LOG_BUDGETS_MAX = 4096;
// Free memory the allocator may keep once the queues have drained, and how
// often the server looks.
constexpr size_t TRIM_FREE_BYTES = 1 << 20;
constexpr int64_t TRIM_CHECK_MS = 1000;
constexpr int64_t TRIM_QUIET_MS = 300;
// The socket's buffers (the system may give less): a crowd arriving at once
// sends its connections, acknowledgements and logins in one burst, and what
// the buffer cannot hold is lost and sent again only after a second or more.
constexpr int SOCKET_BUFFER_BYTES = 4 << 20;
constexpr int LONG_BURST = 100;           // frames over the rate
constexpr int64_t QUIT_GRACE_MS = 10000;   // a quitter's own goodbye, on a bad line too
// A line that brought nothing for this long before it ended timed out;
// ENet gives a peer up only after NF_PEER_TIMEOUT_MIN_MS, and a live one
// is heard from (pings, acknowledgements) every second or so.
constexpr uint32_t TIMED_OUT_SILENCE_MS = 5000;
// Players who left a game that it remembers, the latest.
constexpr size_t LEAVERS_KEPT = 32;
// Entries an unknown name's challenge looks through for one of its kind.
constexpr size_t POSE_PROBES = 64;
// A newcomer's list of a crowded lobby goes out as his acknowledgements
// come back, not all at once: a thousand newcomers each sent a thousand
// records at once would hold them all in the server's queues. At most this
// many datagrams of it are queued and unacknowledged: batches, or single
// frames for a client that reads no batches.
constexpr size_t LIST_WINDOW_BATCHES = 6;
constexpr size_t LIST_WINDOW_FRAMES = 64;
// List records sent in one round at most, so that a round stays short and
// the logins of a crowd are answered while the lists of those in go out.
constexpr size_t LIST_RECORDS_PER_ROUND = 8192;
// Newcomers are told to those already in at most once a millisecond for
// every so many players in, and at most this long after they came: each
// telling costs a datagram to each of them, and a crowd arriving over a
// minute would otherwise cost one to everybody for every newcomer.
constexpr int64_t ANNOUNCE_PERIOD_MAX_MS = 200;
constexpr int64_t PLAYERS_PER_ANNOUNCE_MS = 10;
// Lists that have sent nothing for this long wait for their players'
// acknowledgements in ENet's rounds, not in a round of their own for each
// datagram that comes.
constexpr int64_t LISTS_STILL_MS = 100;
// Events handled in one round at most: the round's lists and
// announcements go out between floods.
constexpr int ROUND_EVENTS_MAX = 4096;
// How often the connections that have not logged in are looked at: their
// time-out is counted in seconds.
constexpr int64_t LOGIN_SWEEP_MS = 100;

int64_t Now_Ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

NetKey Make_Key(uint8_t kind, uint32_t id, int idBytes)
{
    NetKey k;
    k.bytes[0] = kind;
    for (int i = 0; i < idBytes; ++i)
        k.bytes[1 + i] = static_cast<uint8_t>(id >> (8 * i));
    k.length = static_cast<uint16_t>(1 + idBytes);
    return k;
}

NetKey Player_Key(uint16_t id)
{
    return Make_Key(NF_KEY_PLAYER, id, 2);
}

// Constant-time comparison of a join password.
bool Same_Text(const std::string &a, const char *b)
{
    size_t n = strlen(b);
    uint8_t diff = static_cast<uint8_t>(a.size() != n);
    for (size_t i = 0; i < n && i < a.size(); ++i)
        diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

}   // namespace

NetServer::~NetServer()
{
    while (!SharedRecords.empty())
        Drop_Shared_Record(SharedRecords.begin()->first);
    if (Host)
        enet_host_destroy(Host);
}

bool NetServer::Start(const Settings &settings)
{
    Config = settings;
    Accounts.Open(settings.accountsPath, settings.accounts);
    Config.accounts.clear();   // the book holds them
    if (!Net_Initialize() || !Account_Random(Secret, sizeof Secret))
        return false;
    ENetAddress address;
    if (enet_address_set_host_ip(&address, settings.bindAddress) != 0) {
        mt7_log(MT7_LOG_ERROR, "mt7netd: bad bind address %s", settings.bindAddress);
        return false;
    }
    address.port = settings.port;
    if (settings.maxClients < 1 || settings.maxClients > PEERS_MAX - REFUSAL_SLOTS) {
        mt7_log(MT7_LOG_ERROR, "mt7netd: the connection limit must be 1 to %d", PEERS_MAX - REFUSAL_SLOTS);
        return false;
    }
    if (settings.maxClientsPerAddress < 1) {
        mt7_log(MT7_LOG_ERROR, "mt7netd: the connection limit of an address must be at least 1");
        return false;
    }
    Host = enet_host_create(&address, static_cast<size_t>(settings.maxClients + REFUSAL_SLOTS), NF_CHANNELS, 0, 0);
    if (!Host) {
        mt7_log(MT7_LOG_ERROR, "mt7netd: cannot listen on %s:%u", settings.bindAddress, settings.port);
        return false;
    }
    enet_socket_set_option(Host->socket, ENET_SOCKOPT_RCVBUF, SOCKET_BUFFER_BYTES);
    enet_socket_set_option(Host->socket, ENET_SOCKOPT_SNDBUF, SOCKET_BUFFER_BYTES);
    ENetAddress bound;
    if (enet_socket_get_address(Host->socket, &bound) == 0)
        BoundPort = bound.port;
    mt7_log(MT7_LOG_INFO, "mt7netd: listening on %s:%u", settings.bindAddress, BoundPort);
    return true;
}

void NetServer::Run()
{
    while (!Stopping.load())
        Step(10);
    Say_Goodbye();
}

// A server that stops hangs up on everybody at once: a connection left
// without a word would look alive to its player until his line timed out.
void NetServer::Say_Goodbye()
{
    if (!Clients.empty())
        mt7_log(MT7_LOG_INFO, "mt7netd: stopping: every connection (%zu) is closed", Clients.size());
    for (auto &e : Clients)
        if (e.second.peer)
            enet_peer_disconnect_now(e.second.peer, 0);
    if (Host)
        enet_host_flush(Host);
}

void NetServer::Step(int timeoutMs)
{
    if (!Host)
        return;
    ENetEvent event;
    int r = Wait_For_Traffic(event, timeoutMs);
    const bool heard = r > 0;
    Trim_When_Drained(!heard);
    for (int guard = 0; r > 0 && guard < ROUND_EVENTS_MAX; ++guard) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            Handle_Connect(event.peer);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            Handle_Disconnect(event.peer);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            Handle_Receive(event.peer, event.packet->data, event.packet->dataLength, event.channelID);
            enet_packet_destroy(event.packet);
        }
        r = enet_host_check_events(Host, &event);
        if (r == 0) {
            // ENet stops reading at each newcomer's connection: the rest of
            // a crowd's datagrams are read in this round too, once the
            // answers so far (a crowd's logins) are on their way.
            Flush_Batches();
            r = enet_host_service(Host, &event, 0);
        }
    }
    // The answers to this round's requests (a crowd's logins) go out
    // before the round's lists and announcements are written.
    Flush_Batches();
    if (heard || Unflushed)
        Flush();
    Close_Idle_Logins();
    Give_Up_Silent_Lines();
    Let_Go_Of_Quitters();
    if (Now_Ms() - LastLatencyMs >= LATENCY_PERIOD_MS) {
        LastLatencyMs = Now_Ms();
        Note_Latencies();
        Send_Latencies();
        Note_Lines_Heard();
    }
    const int64_t announcePeriod =
        std::min(ANNOUNCE_PERIOD_MAX_MS, static_cast<int64_t>(Ids.size()) / PLAYERS_PER_ANNOUNCE_MS);
    if (Now_Ms() - LastAnnounceMs >= announcePeriod && !Arrivals.empty()) {
        LastAnnounceMs = Now_Ms();
        Announce_Arrivals();
    }
    Pace_Lists();
    Flush_Batches();
    if (Unflushed)
        Flush();
}

// A pass over every peer: the rounds that only took in acknowledgements
// while lists were on their way, and sent nothing, need none.
void NetServer::Flush()
{
    enet_host_flush(Host);
    Unflushed = false;
}

// While lists are on their way, every acknowledgement may make room for
// more of them: the round starts as soon as any datagram comes (ENet's own
// wait goes on until one brings an event), and at once when the last round
// used up its share of records. Otherwise, and once the lists have stood
// still for a while (their players' lines slow or gone: every other
// player's keep-alive would start a round for nothing), ENet waits.
int NetServer::Wait_For_Traffic(ENetEvent &event, int timeoutMs)
{
    if (Listing.empty() || Now_Ms() - ListsMovedMs >= LISTS_STILL_MS)
        return enet_host_service(Host, &event, static_cast<enet_uint32>(timeoutMs));
    if (!ListsCut) {
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(Host->socket, &condition, static_cast<enet_uint32>(timeoutMs));
    }
    return enet_host_service(Host, &event, 0);
}

int64_t NetServer::Now() const
{
    return Config.clock ? Config.clock() : Now_Ms();
}

void NetServer::Handle_Connect(_ENetPeer *peer)
{
    Net_Set_Peer_Timeout(peer);
    Net_Keep_Unreliable(peer);
    Client c;
    c.peer = peer;
    const uint32_t address = peer->address.host;
    auto fromAddress = AddressClients.find(address);
    if (fromAddress != AddressClients.end() && fromAddress->second >= Config.maxClientsPerAddress) {
        // One address does not fill the server for everybody else.
        Log_From(address, MT7_LOG_INFO, "mt7netd: %s has %d connections already; a newcomer from it is refused",
                 Address_Of(c).c_str(), Config.maxClientsPerAddress);
        Send_Status(c, NF_MSG_SERVER_FULL);
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    if (static_cast<int>(Clients.size()) >= Config.maxClients && !Make_Room(c)) {
        // Told at once, with what a status would tell, then let go: one
        // line in the log for a run of refusals.
        if (!FullLogged)
            mt7_log(MT7_LOG_INFO, "mt7netd: the server is full (%d connections); newcomers are refused",
                    Config.maxClients);
        FullLogged = true;
        Send_Status(c, NF_MSG_SERVER_FULL);
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    FullLogged = false;
    // A connection has no player id until it logs in: the server list's
    // status queries take none, so players' ids follow the order in which
    // they logged in (a game places each player by his id).
    c.connectedAt = c.tokensAt = c.heardAt = Now();
    c.chatTokens = Config.chatBurst;
    c.requestTokens = Config.requestBurst;
    c.counted = true;
    Clients[peer] = c;
    ++AddressClients[address];
    Connections.store(static_cast<int>(Clients.size()));
}

// A full server lets the connection that has not logged in and has been
// quiet longest give way to a newcomer: connections that never log in
// cannot keep players out, and a player who is logging in is heard from.
bool NetServer::Make_Room(const Client &newcomer)
{
    auto idlest = Clients.end();
    for (auto it = Clients.begin(); it != Clients.end(); ++it)
        if (it->second.state != Login::In && (idlest == Clients.end() || it->second.heardAt < idlest->second.heardAt))
            idlest = it;
    if (idlest == Clients.end())
        return false;
    Client &c = idlest->second;
    Log_From(c.peer->address.host, MT7_LOG_INFO,
             "mt7netd: the server is full; a connection from %s that had not logged in gave way to one from %s",
             Address_Of(c).c_str(), Address_Of(newcomer).c_str());
    enet_peer_disconnect_now(c.peer, 0);
    Erase_Client(idlest);
    return true;
}

// Every connection the server forgets goes through here.
void NetServer::Erase_Client(std::map<_ENetPeer *, Client>::iterator it)
{
    if (it->second.id != 0)
        Drop_Shared_Record(it->second.id);
    auto id = Ids.find(it->second.id);
    if (id != Ids.end() && id->second == &it->second)
        Ids.erase(id);
    auto user = Users.find(it->second.user);
    if (user != Users.end() && user->second == &it->second)
        Users.erase(user);
    Set_Session(it->second, 0);   // left already, but no stale member is kept
    Uncount(it->second);
    Clients.erase(it);
    Connections.store(static_cast<int>(Clients.size()));
}

// A connection leaves its address's count when the server forgets it or
// closes it: one whose goodbye goes unanswered holds no room of its
// address while its peer times out.
void NetServer::Uncount(Client &c)
{
    if (!c.counted || !c.peer)
        return;
    c.counted = false;
    auto count = AddressClients.find(c.peer->address.host);
    if (count != AddressClients.end() && --count->second <= 0)
        AddressClients.erase(count);
}

// A line the traffic of one address makes the server write: within the
// address's budget, or left out and counted.
void NetServer::Log_From(uint32_t address, int level, const char *format, ...)
{
    const int64_t now = Now();
    if (AddressLogs.size() >= LOG_BUDGETS_MAX && !AddressLogs.count(address)) {
        const double perMs = Config.logLinesPerMinute / 60000.0;
        for (auto it = AddressLogs.begin(); it != AddressLogs.end();) {
            const Log_Budget &b = it->second;
            const bool full = b.tokens + static_cast<double>(now - b.at) * perMs >= Config.logBurst;
            it = full && b.leftOut == 0 ? AddressLogs.erase(it) : std::next(it);
        }
        if (AddressLogs.size() >= LOG_BUDGETS_MAX)
            return;   // every address in the table is over its budget
    }
    auto fresh = AddressLogs.emplace(address, Log_Budget{});
    Log_Budget &b = fresh.first->second;
    if (fresh.second) {
        b.tokens = Config.logBurst;
        b.at = now;
    }
    b.tokens = std::min<double>(Config.logBurst, b.tokens + static_cast<double>(std::max<int64_t>(0, now - b.at)) *
                                                                Config.logLinesPerMinute / 60000.0);
    b.at = now;
    if (b.tokens < 1.0) {
        ++b.leftOut;
        return;
    }
    b.tokens -= 1.0;
    if (b.leftOut > 0) {
        ENetAddress a{};
        a.host = address;
        char text[64] = "?";
        enet_address_get_host_ip(&a, text, sizeof text);
        mt7_log(MT7_LOG_INFO, "mt7netd: %d lines about %s were left out (over its share of the log)", b.leftOut, text);
        b.leftOut = 0;
    }
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    mt7_log(level, "%s", line);
}

// What a flood or a busy spell made the allocator hold goes back to the
// system once the queues have drained: looked at when rounds have found
// nothing to do for a while, at most once a second. A crowd coming in
// keeps the server busy, and memory given back then would only be taken
// again at once (page by page, at a cost the crowd's logins wait for).
void NetServer::Trim_When_Drained(bool idle)
{
    const int64_t now = Now_Ms();
    if (!idle)
        LastEventMs = now;
    if (!idle || now - LastEventMs < TRIM_QUIET_MS)
        return;
    if (!TrimPending && now - LastTrimCheck < TRIM_CHECK_MS)
        return;
    LastTrimCheck = now;
    TrimPending = false;
    if (mallinfo2().fordblks >= TRIM_FREE_BYTES)
        malloc_trim(0);
}

// A connection that has not logged in within its time is closed at once,
// so that its slot is free again.
void NetServer::Close_Idle_Logins()
{
    const int64_t now = Now();
    if (now >= LastLoginSweep && now - LastLoginSweep < LOGIN_SWEEP_MS)
        return;
    LastLoginSweep = now;
    const int64_t limit = static_cast<int64_t>(Config.loginTimeoutSeconds) * 1000;
    for (auto it = Clients.begin(); it != Clients.end();) {
        Client &c = it->second;
        if (c.state == Login::In || now - c.connectedAt < limit) {
            ++it;
            continue;
        }
        Log_From(c.peer->address.host, MT7_LOG_INFO, "mt7netd: a connection from %s did not log in within %d s; closed",
                 Address_Of(c).c_str(), Config.loginTimeoutSeconds);
        enet_peer_disconnect_now(c.peer, 0);
        Erase_Client(it++);
    }
}

// A line that brings nothing at all for the line's time-out has gone: a
// live one brings acknowledgements and pings every second or so, also on a
// line that loses many datagrams. ENet would give it up only after its own
// time-outs, which grow with the line's round trip (some 25 s on a quick
// one), while the other players of his game wait for him. Looked at with
// the idle logins, on the steady clock (the tests' stepped clock stands
// still for the guesses).
void NetServer::Give_Up_Silent_Lines()
{
    const int64_t now = Now_Ms();
    if (now >= LastSilenceSweep && now - LastSilenceSweep < LOGIN_SWEEP_MS)
        return;
    LastSilenceSweep = now;
    const int64_t limit = static_cast<int64_t>(Config.lineTimeoutSeconds) * 1000;
    for (auto it = Clients.begin(); it != Clients.end();) {
        Client &c = it->second;
        if (!c.peer || c.closing) {
            ++it;
            continue;
        }
        if (c.lineMovedMs == 0 || c.peer->incomingDataTotal != c.lineBytes) {
            c.lineBytes = c.peer->incomingDataTotal;
            c.lineMovedMs = now;
        }
        if (now - c.lineMovedMs < limit) {
            ++it;
            continue;
        }
        Log_Departure(c, static_cast<uint32_t>(std::max<int64_t>(now - c.lineMovedMs, TIMED_OUT_SILENCE_MS)));
        Leave_Session(c, false);
        enet_peer_disconnect_now(c.peer, 0);
        Erase_Client(it++);
    }
}

// A player who quit but whose connection stays open (a client that never
// closes it, or whose goodbye was lost) would keep its peer, and with it a
// slot of the server, for as long as it answers: after a grace it is cut.
void NetServer::Let_Go_Of_Quitters()
{
    const int64_t now = Now();
    Quitters.erase(std::remove_if(Quitters.begin(), Quitters.end(),
                                  [&](const Quitter &q) {
                                      if (q.peer->connectID != q.connectID ||
                                          q.peer->state == ENET_PEER_STATE_DISCONNECTED)
                                          return true;   // gone by itself
                                      if (now < q.deadline)
                                          return false;
                                      Log_From(q.peer->address.host, MT7_LOG_INFO,
                                               "mt7netd: a player who quit kept his connection open; closed");
                                      enet_peer_disconnect_now(q.peer, 0);
                                      return true;
                                  }),
                   Quitters.end());
}

// Token buckets: chat lines from the chat bucket, every other lobby frame
// from the request bucket. Frames over the rate are dropped without a word
// (one log line a burst); a connection that keeps on is closed. A burst
// ends only once the bucket has filled up again (its sender has kept within
// the rate for a whole burst's time): the token that comes back now and
// then during a flood lets one frame through but forgives nothing.
bool NetServer::Within_Rate(Client &c, const NetFrame &f, bool parsed)
{
    const int64_t now = Now();
    const double elapsed = static_cast<double>(std::max<int64_t>(0, now - c.tokensAt)) / 1000.0;
    c.tokensAt = now;
    c.chatTokens = std::min<double>(Config.chatBurst, c.chatTokens + elapsed * Config.chatPerSecond);
    c.requestTokens = std::min<double>(Config.requestBurst, c.requestTokens + elapsed * Config.requestsPerSecond);
    const bool chat = parsed && f.code == NF_MSG_CHAT;
    double &tokens = chat ? c.chatTokens : c.requestTokens;
    if (tokens >= 1.0) {
        if (c.overLimit > 0 && tokens >= (chat ? Config.chatBurst : Config.requestBurst))
            End_Burst(c);
        tokens -= 1.0;
        return true;
    }
    Limited.fetch_add(1);
    if (c.overLimit++ == 0)
        Log_From(c.peer->address.host, MT7_LOG_INFO,
                 "mt7netd: player %u (%s) sends faster than allowed; frames over the rate are dropped", c.id,
                 Address_Of(c).c_str());
    if (c.overLimit >= Config.floodDisconnect)
        Close(c, "kept sending over the rate");
    return false;
}

// A burst is over: what a long one made the server hold goes back to the
// system.
void NetServer::End_Burst(Client &c)
{
    TrimPending = TrimPending || c.overLimit >= LONG_BURST;
    c.overLimit = 0;
}

// Ends a connection from the server's side: what waits for it is freed at
// once and nothing more is sent to it or taken from it.
void NetServer::Close(Client &c, const char *why, bool afterQueued)
{
    if (c.closing)
        return;
    Log_From(c.peer ? c.peer->address.host : 0, MT7_LOG_INFO, "mt7netd: closed the connection of player %u (%s): %s",
             c.id, Address_Of(c).c_str(), why);
    if (afterQueued)
        Flush_Batch(c);
    c.closing = true;
    Uncount(c);
    if (c.peer && afterQueued)
        enet_peer_disconnect_later(c.peer, 0);
    else if (c.peer)
        enet_peer_disconnect(c.peer, 0);
    TrimPending = true;
}

std::string NetServer::Address_Of(const Client &c)
{
    char text[64] = "?";
    if (c.peer)
        enet_address_get_host_ip(&c.peer->address, text, sizeof text);
    return text;
}

// When each connection's line last brought anything (its acknowledgements
// and pings too): ENet forgets it by the time it reports the end.
void NetServer::Note_Lines_Heard()
{
    for (auto &e : Clients)
        if (e.second.peer && e.second.peer->lastReceiveTime != 0)
            e.second.lineHeardAt = e.second.peer->lastReceiveTime;
}

void NetServer::Handle_Disconnect(_ENetPeer *peer)
{
    auto it = Clients.find(peer);
    if (it == Clients.end())
        return;
    const Client &c = it->second;
    Log_Departure(c, c.lineHeardAt ? Host->serviceTime - c.lineHeardAt : 0);
    Leave_Session(it->second, false);
    Erase_Client(it);
}

// A line silent for a while before its end timed out (ENet waits far longer
// before it gives a peer up); one heard from lately was hung up. A
// connection the server closed itself was logged then.
void NetServer::Log_Departure(const Client &c, uint32_t silentMs)
{
    if (c.closing || !c.peer)
        return;
    const bool timedOut = silentMs >= TIMED_OUT_SILENCE_MS;
    if (c.state == Login::In && timedOut)
        Log_From(c.peer->address.host, MT7_LOG_INFO,
                 "mt7netd: player %u (%s, %s) left: his connection timed out (nothing heard for %u s)", c.id,
                 c.user.c_str(), Address_Of(c).c_str(), silentMs / 1000);
    else if (c.state == Login::In)
        Log_From(c.peer->address.host, MT7_LOG_INFO, "mt7netd: player %u (%s, %s) left: he hung up", c.id,
                 c.user.c_str(), Address_Of(c).c_str());
    else if (timedOut)
        Log_From(c.peer->address.host, MT7_LOG_INFO,
                 "mt7netd: a connection from %s that had not logged in timed out (nothing heard for %u s)",
                 Address_Of(c).c_str(), silentMs / 1000);
}

bool NetServer::Drop(const Client &c, const char *why, uint16_t code)
{
    Dropped.fetch_add(1);
    Log_From(c.peer ? c.peer->address.host : 0, MT7_LOG_ERROR,
             "mt7netd: dropped a frame from player %u (%s, code 0x%04X): %s", c.id, Address_Of(c).c_str(), code, why);
    return false;
}

void NetServer::Handle_Receive(_ENetPeer *peer, const uint8_t *bytes, size_t length, uint8_t channel)
{
    auto it = Clients.find(peer);
    if (it == Clients.end() || it->second.closing)
        return;
    Client &c = it->second;
    c.heardAt = Now();
    NetFrame f;
    const char *why = "";
    const bool parsed = Frame_Parse(bytes, length, f, &why);
    // Game packets are a running game's traffic: only lobby frames (and
    // what does not parse) count against the rate.
    if ((!parsed || f.kind != NF_FRAME_GAME) && !Within_Rate(c, f, parsed)) {
        if (c.closing)
            Forget(it);
        return;
    }
    if (!parsed) {
        Drop(c, why, 0);
        return;
    }
    // Whatever the client wrote there, the sender is the connection's player.
    if (f.sender != 0 && f.sender != c.id) {
        Drop(c, "forged sender", f.code);
        return;
    }
    f.sender = c.id;
    if (f.kind == NF_FRAME_GAME)
        Handle_Game_Packet(c, f, channel == NF_CHANNEL_RELIABLE);
    else
        Handle_Lobby(c, f);
    // A player who quit is gone at once: his connection's goodbye may take
    // a while on a bad line, and if it is lost, his peer lingers until it
    // times out; what still comes from it is ignored.
    if (c.quit || c.closing)
        Forget(it);
}

void NetServer::Forget(std::map<_ENetPeer *, Client>::iterator it)
{
    const Client &c = it->second;
    if (c.quit && !c.closing && c.peer) {
        Log_From(c.peer->address.host, MT7_LOG_INFO, "mt7netd: player %u (%s, %s) left: he quit", c.id,
                 c.user.c_str(), Address_Of(c).c_str());
        Quitters.push_back({c.peer, c.peer->connectID, Now() + QUIT_GRACE_MS});
    }
    Leave_Session(it->second, false);
    Erase_Client(it);
}

void NetServer::Handle_Lobby(Client &c, const NetFrame &f)
{
    // The server list asks before anybody logs in: how many players are on.
    if (f.code == NF_MSG_SERVER_STATUS) {
        On_Server_Status(c);
        return;
    }
    if (c.state != Login::In) {
        if (c.state == Login::Hello && f.code == NF_MSG_LOGIN_HELLO)
            On_Hello(c, f);
        else if (c.state == Login::Challenged && f.code == NF_MSG_LOGIN_PROOF)
            On_Proof(c, f);
        else
            Drop(c, "not logged in", f.code);
        return;
    }
    // What a request makes the server send comes after the records of
    // everybody who entered before it (a chat line names its sender by his
    // record); a crowd entering the lobby stays gathered.
    if (f.code != NF_MSG_JOIN_LOBBY)
        Announce_Arrivals();
    if ((f.code & 0xFF) == NF_LOBBY_CODE_TAG || f.code == NF_MSG_DISCONNECTED) {
        On_Relay(c, f);
        return;
    }
    switch (f.code) {
    case NF_MSG_JOIN_LOBBY: On_Join_Lobby(c); break;
    case NF_MSG_CREATE_GAME: On_Create_Game(c, f); break;
    case NF_MSG_JOIN_GAME: On_Join_Game(c, f); break;
    case NF_MSG_LEAVE_GAME:
        // Out of a game back to the lobby; out of the lobby to nowhere.
        Leave_Session(c, c.session != NF_LOBBY_SESSION);
        break;
    case NF_MSG_ENUM_PLAYERS: On_Enum_Players(c, f); break;
    case NF_MSG_KICK:
    case NF_MSG_SET_CAPTAIN:
    case NF_MSG_ASSIGN_GROUP: On_Host_Command(c, f); break;
    case NF_MSG_SET_GAMESETUP: On_Set_Game_Setup(c, f); break;
    case NF_MSG_SET_PLAYERSETUP: On_Set_Player_Setup(c, f); break;
    case NF_MSG_GET_PLAYERSETUP: On_Get_Player_Setup(c, f); break;
    case NF_MSG_READY: On_Ready(c, f); break;
    case NF_MSG_CHAT: On_Chat(c, f); break;
    case NF_MSG_USER_STATS: On_Relay(c, f); break;
    case NF_MSG_SET_AIPLAYER:
    case NF_MSG_DROP_AIPLAYER:
    case NF_MSG_SET_STAT:
    case NF_MSG_DROP_STAT: On_List_Record(c, f); break;
    case NF_MSG_CLEAR_STATS: On_Clear_Stats(c, f); break;
    case NF_MSG_CLOSE_GAME: On_Close_Game(c, f); break;
    case NF_MSG_CLEAR_AIPLAYERS: On_Clear_AI_Players(c, f); break;
    case NF_MSG_SET_GAME_SIZE: On_Set_Game_Size(c, f); break;
    case NF_MSG_QUIT:
        // His connection says its own goodbye once the quit is through; a
        // goodbye from here would cross it, and ENet drops a goodbye that
        // crosses one still queued, leaving the other side to wait it out.
        Leave_Session(c, false);
        c.quit = true;
        break;
    default: Drop(c, "not a request", f.code); break;
    }
}

void NetServer::On_Server_Status(Client &c)
{
    Send_Status(c, NF_MSG_SERVER_STATUS);
}

void NetServer::Send_Status(Client &c, uint16_t code)
{
    int players = 0;
    for (const auto &e : Clients)
        if (e.second.state == Login::In)
            ++players;
    NetFrame out = Frame_Lobby(code);
    BodyWriter w(out);
    w.U16(static_cast<uint16_t>(players));
    w.String(Config.version.c_str());
    Send(c, out);
}

// ---- Login -------------------------------------------------------------

void NetServer::On_Hello(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    char user[NF_NAME_MAX];
    uint8_t ticket = 0;
    if (!r.String(user, sizeof user) || !r.U8(ticket) || !Account_Name_Valid(user)) {
        Drop(c, "bad login request", f.code);
        Send_Code(c, NF_MSG_LOGIN_FAILED);
        return;
    }
    c.user = user;
    c.ticket = ticket != 0;
    uint8_t features = 0;
    r.U8(features);
    c.readsBatches = (features & NF_HELLO_READS_BATCHES) != 0;
    c.readsCompact = c.readsBatches && (features & NF_HELLO_READS_COMPACT) != 0;
    uint8_t slowed = NF_SLOWED_UNSAID;
    if (const int64_t wait = Login_Blocked(c, &slowed)) {
        // Refused before any challenge: a guess costs the server nothing.
        Send_Login_Failed(c, wait, slowed, false);
        if (++c.failures >= Config.loginAttempts)
            enet_peer_disconnect_later(c.peer, 0);
        return;
    }
    c.known = Accounts.Find(c.user, c.ticket, c.account);
    if (!c.known)
        Pose_As_Known(c);
    if (!Account_Random(c.nonce, sizeof c.nonce))
        return;
    NetFrame out = Frame_Lobby(NF_MSG_LOGIN_CHALLENGE);
    BodyWriter w(out);
    w.Raw(c.account.salt, NF_SALT_BYTES);
    w.U32(c.account.iterations);
    w.Raw(c.nonce, NF_NONCE_BYTES);
    // An entry older than the server's count is offered an upgrade: a
    // fresh salt and the count, after the challenge (a client that does not
    // know them reads no further).
    c.upgrade = !c.ticket && c.account.iterations < Config.iterations &&
                Account_Random(c.upgradeSalt, sizeof c.upgradeSalt);
    if (c.upgrade) {
        w.Raw(c.upgradeSalt, NF_SALT_BYTES);
        w.U32(Config.iterations);
    }
    Send(c, out);
    c.state = Login::Challenged;
}

// An unknown user gets the challenge a known one would, so that no answer
// tells which names exist: a salt of his own and the count of an entry of
// the book that his name picks (the same each time), and so the upgrade
// offer that entry would get. His proof never holds.
void NetServer::Pose_As_Known(Client &c)
{
    c.account = NetAccount{};
    c.account.user = c.user;
    c.account.iterations = Config.iterations;
    uint8_t digest[NF_KEY_HASH_BYTES];
    Account_Proof(c.user.c_str(), "", Secret, 1, Secret, digest);
    memcpy(c.account.salt, digest, NF_SALT_BYTES);
    const size_t entries = Accounts.Size();
    if (entries == 0)
        return;
    uint64_t pick = 0;
    memcpy(&pick, digest + NF_SALT_BYTES, sizeof pick);
    // The first entry of his kind (password or ticket) from the one picked.
    const size_t probes = std::min(entries, POSE_PROBES);
    for (size_t k = 0; k < probes; ++k) {
        const NetAccount &a = Accounts.Entry((pick + k) % entries);
        if (a.ticket == c.ticket) {
            c.account.iterations = a.iterations;
            return;
        }
    }
}

void NetServer::On_Proof(Client &c, const NetFrame &f)
{
    uint8_t proof[NF_KEY_HASH_BYTES], clientKey[NF_KEY_HASH_BYTES] = {}, masked[NF_KEY_HASH_BYTES];
    BodyReader r(f.body, f.size);
    // The wait is checked again now: a challenge taken before the failures
    // of other connections (or before this one's wait began) proves nothing.
    uint8_t slowed = NF_SLOWED_UNSAID;
    const int64_t wait = Login_Blocked(c, &slowed);
    const bool blocked = wait > 0;
    bool good = !blocked && r.Raw(proof, sizeof proof);
    if (good)
        Checked.fetch_add(1);
    good = good && c.known && Account_Check(c.account, c.nonce, proof, clientKey);
    if (!good) {
        c.state = Login::Hello;
        if (blocked) {
            Send_Login_Failed(c, wait, slowed, false);
        } else {
            // A wrong password that makes the next try wait says so now: a
            // player who takes longer than the wait to try again would
            // otherwise never hear of it.
            Count_Failure(c);
            uint8_t next = NF_SLOWED_UNSAID;
            const int64_t nextWait = Login_Blocked(c, &next);
            Send_Login_Failed(c, nextWait, next, true);
        }
        if (++c.failures >= Config.loginAttempts)
            enet_peer_disconnect_later(c.peer, 0);
        return;
    }
    Count_Success(c);
    // One connection an account: the login that has just proved the
    // password takes over from an earlier one, which is closed (most often
    // the player's own, left behind by a crash or a lost line).
    auto held = Users.find(c.user);
    if (held != Users.end() && held->second != &c && held->second->state == Login::In && !held->second->closing) {
        Client &old = *held->second;
        Leave_Session(old, false);
        old.state = Login::Hello;
        old.follows = 0;
        // Told why, and hung up once that is through.
        Send_Code(old, NF_MSG_TAKEN_OVER);
        Close(old, "its account logged in again", true);
    }
    if (c.ticket)
        Accounts.Remove_Ticket(c.account);
    if (c.upgrade && r.Raw(masked, sizeof masked))
        Upgrade_Account(c, clientKey, masked);
    memset(clientKey, 0, sizeof clientKey);
    c.state = Login::In;
    for (int tries = 0; tries < 65535 && (NextId == 0 || NextId == NF_LOBBY_MESSAGE_ID || Find_Client(NextId)); ++tries)
        ++NextId;
    c.id = NextId++;
    c.rtt = static_cast<uint16_t>(std::min<uint32_t>(c.peer->roundTripTime, 0xFFFF));
    Ids[c.id] = &c;
    Users[c.user] = &c;
    Log_From(c.peer->address.host, MT7_LOG_INFO, "mt7netd: %s logged in as player %u", c.user.c_str(), c.id);
    NetFrame out = Frame_Lobby(NF_MSG_LOGGED_IN);
    BodyWriter w(out);
    w.U16(c.id);
    w.Key(Player_Key(c.id));
    w.String(c.user.c_str());
    w.String(Config.version.c_str());
    Send(c, out);
}

// ---- Password guessing -------------------------------------------------

NetServer::Guesses &NetServer::Guesses_Of(std::unordered_map<std::string, Guesses> &table, const std::string &key)
{
    if (table.size() >= GUESS_RECORDS_MAX && !table.count(key)) {
        const int64_t now = Now();
        const int64_t forget = static_cast<int64_t>(Config.guessForgetSeconds) * 1000;
        for (auto it = table.begin(); it != table.end();)
            it = std::max(it->second.blockedUntil, it->second.lastFailure) + forget <= now ? table.erase(it)
                                                                                           : std::next(it);
        if (table.size() >= GUESS_RECORDS_MAX)
            table.erase(std::min_element(table.begin(), table.end(), [](const auto &a, const auto &b) {
                return a.second.lastFailure < b.second.lastFailure;
            }));
    }
    return table[key];
}

std::string NetServer::Pair_Of(const Client &c)
{
    return c.user + " " + Address_Of(c);
}

// A try waits for its pair's count, and, unless the pair has logged in
// before, for its address's and its account's; the player is told which
// (the longest wait's), not his account blamed for his address's guesses.
int64_t NetServer::Login_Blocked(const Client &c, uint8_t *slowed)
{
    const int64_t now = Now();
    const auto waits = [now](const std::unordered_map<std::string, Guesses> &table, const std::string &key) {
        auto it = table.find(key);
        return it != table.end() && now < it->second.blockedUntil ? it->second.blockedUntil - now : int64_t(0);
    };
    const std::string pair = Pair_Of(c);
    const int64_t own = waits(PairGuesses, pair);
    *slowed = own > 0 ? NF_SLOWED_PAIR : NF_SLOWED_UNSAID;
    if (own > 0 || KnownPairs.count(pair))
        return own;
    const int64_t address = waits(AddressGuesses, Address_Of(c)), account = waits(AccountGuesses, c.user);
    if (address > 0 || account > 0)
        *slowed = address >= account ? NF_SLOWED_ADDRESS : NF_SLOWED_ACCOUNT;
    return std::max(address, account);
}

// A slowed try hears how long to wait (whole seconds, rounded up), and
// whether its password was checked: a try refused unchecked may have had
// the right one, a wrong one hears the wait of the next.
void NetServer::Send_Login_Failed(Client &c, int64_t waitMs, uint8_t slowed, bool checked)
{
    NetFrame out = Frame_Lobby(NF_MSG_LOGIN_FAILED);
    if (waitMs > 0) {
        BodyWriter w(out);
        w.U32(static_cast<uint32_t>((waitMs + 999) / 1000));
        w.U8(slowed);
        w.U8(checked ? NF_LOGIN_WRONG : NF_LOGIN_UNCHECKED);
    }
    Send(c, out);
}

// Each failure past a count's free tries makes the next try wait twice as
// long as the last, up to the cap. A run of failures writes one line when
// it starts and one when a count begins to wait, not one a try.
void NetServer::Count_Failure(const Client &c)
{
    const int64_t now = Now();
    const int64_t forget = static_cast<int64_t>(Config.guessForgetSeconds) * 1000;
    const int64_t cap = static_cast<int64_t>(Config.guessDelayMaxSeconds) * 1000;
    const std::string address = Address_Of(c);
    const struct {
        std::unordered_map<std::string, Guesses> &table;
        std::string key;
        int freeTries;
        const char *what;
    } counts[] = {{PairGuesses, Pair_Of(c), Config.guessFreeTries, "of this account from this address"},
                  {AddressGuesses, address, Config.guessAddressFreeTries, "from this address"},
                  {AccountGuesses, c.user, Config.guessAccountFreeTries, "of this account"}};
    bool started = false;
    for (const auto &count : counts) {
        Guesses &g = Guesses_Of(count.table, count.key);
        if (g.failures > 0 && std::max(g.blockedUntil, g.lastFailure) + forget <= now)
            g = Guesses{};   // quiet long enough: a new run
        if (&count == &counts[0])
            started = g.failures == 0;
        ++g.failures;
        g.lastFailure = now;
        if (g.failures <= count.freeTries)
            continue;
        const int doublings = std::min(g.failures - count.freeTries - 1, 30);
        g.blockedUntil = now + std::min(cap, static_cast<int64_t>(Config.guessDelayMs) << doublings);
        if (!g.slowLogged)
            Log_From(c.peer->address.host, MT7_LOG_INFO,
                     "mt7netd: %d failed logins %s (%s from %s); each further try waits longer, up to %d s", g.failures,
                     count.what, c.user.c_str(), address.c_str(), Config.guessDelayMaxSeconds);
        g.slowLogged = true;
    }
    if (started)
        Log_From(c.peer->address.host, MT7_LOG_INFO,
                 "mt7netd: a login of %s from %s refused; more failures slow its next tries", c.user.c_str(),
                 address.c_str());
}

// A success clears its own pair's count (the owner's mistyping) but not
// the address's: an address that guesses at many accounts does not start
// again by logging in to its own. The pair is known from now on.
void NetServer::Count_Success(const Client &c)
{
    const std::string pair = Pair_Of(c);
    PairGuesses.erase(pair);
    if (KnownPairs.size() >= KNOWN_PAIRS_MAX && !KnownPairs.count(pair)) {
        std::vector<int64_t> times;
        times.reserve(KnownPairs.size());
        for (const auto &e : KnownPairs)
            times.push_back(e.second);
        auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        const int64_t oldest = *middle;
        for (auto it = KnownPairs.begin(); it != KnownPairs.end();)
            it = it->second <= oldest ? KnownPairs.erase(it) : std::next(it);
    }
    KnownPairs[pair] = Now();
}

// The new entry replaces the old one where it is kept; the old one, still
// in the connection, is not used again.
void NetServer::Upgrade_Account(const Client &c, const uint8_t *clientKey, const uint8_t *masked)
{
    NetAccount a = c.account;
    memcpy(a.salt, c.upgradeSalt, NF_SALT_BYTES);
    a.iterations = Config.iterations;
    Account_Upgrade_Key(clientKey, c.nonce, masked, a.storedKey);
    if (Accounts.Replace(c.account, a))
        mt7_log(MT7_LOG_INFO, "mt7netd: the entry of %s now takes %u rounds (it took %u)", c.user.c_str(),
                a.iterations, c.account.iterations);
}

// ---- Sessions ----------------------------------------------------------

NetKey NetServer::Session_Key(uint32_t session) const
{
    return Make_Key(session == NF_LOBBY_SESSION ? NF_KEY_LOBBY : NF_KEY_GAME, session, 4);
}

bool NetServer::Session_Of_Key(const NetKey &key, uint32_t &session) const
{
    if (key.length != 5 || (key.bytes[0] != NF_KEY_LOBBY && key.bytes[0] != NF_KEY_GAME))
        return false;
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i)
        id |= static_cast<uint32_t>(key.bytes[1 + i]) << (8 * i);
    if (!Session_Key(id).Equals(key))
        return false;
    if (id != NF_LOBBY_SESSION && !Games.count(id))
        return false;
    session = id;
    return true;
}

NetKey NetServer::Player_List_Key(uint32_t session) const
{
    NetKey s = Session_Key(session);
    NetKey k;
    k.bytes[0] = NF_KEY_PLAYER_LIST;
    memcpy(k.bytes + 1, s.bytes, s.length);
    k.length = static_cast<uint16_t>(s.length + 1);
    return k;
}

void NetServer::On_Join_Lobby(Client &c)
{
    if (c.session == NF_LOBBY_SESSION)
        return;
    if (c.session != 0)
        Leave_Session(c, false);
    Enter_Session(c, NF_LOBBY_SESSION);
}

void NetServer::Enter_Session(Client &c, uint32_t session)
{
    Set_Session(c, session);
    c.follows = session;
    c.ready = false;
    if (session == NF_LOBBY_SESSION) {
        c.group = 0;
        c.captain = false;
        Send_Code(c, NF_MSG_LOBBIES_CLEAR);
        Send_Session_Record(c, NF_MSG_LOBBIES_STORE, NF_LOBBY_SESSION);
        Send_Code(c, NF_MSG_GAMES_CLEAR);
        for (const auto &g : Games)
            Send_Session_Record(c, NF_MSG_GAMES_STORE, g.first);
    }
    // The others hear of him with the round's other newcomers; his own list
    // holds everybody in the session now, himself included.
    Arrivals.push_back({c.id, session});
    Send_Player_List(c, session, true);
    Game *g = Find_Game(session);
    if (g) {
        Announce_Game(g->id, false);
        Send_Game_Lists(c, *g);
        if (!g->setup.empty()) {
            NetFrame setup = Frame_Lobby(NF_MSG_GAMESETUP);
            BodyWriter(setup).Raw(g->setup.data(), static_cast<int>(g->setup.size()));
            Send(c, setup);
        }
    }
}

void NetServer::Leave_Session(Client &c, bool toLobby)
{
    uint32_t old = c.session;
    if (old == 0)
        return;
    Set_Session(c, 0);
    Announce_Player_Gone(c, old);
    Game *g = Find_Game(old);
    if (g) {
        if (Session_Size(g->id) == 0) {
            uint32_t id = g->id;
            Games.erase(id);
            Announce_Game(id, true);
        } else {
            if (g->left.size() >= LEAVERS_KEPT)
                g->left.erase(g->left.begin());
            g->left.push_back({c.id, false});
            if (g->host == c.id) {
                for (auto &e : Clients)
                    if (e.second.session == g->id) {
                        g->host = e.second.id;
                        Send_Code(e.second, NF_MSG_HOST_CHANGED);
                        Announce_Player(e.second, g->id);
                        break;
                    }
            }
            Announce_Game(g->id, false);
            Launch_If_Ready(*g);
        }
    }
    if (toLobby) {
        Send_Code(c, NF_MSG_LEFT);
        Enter_Session(c, NF_LOBBY_SESSION);
    }
}

void NetServer::On_Create_Game(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    char name[NF_NAME_MAX], password[NF_NAME_MAX];
    uint16_t maxPlayers = 0;
    uint8_t groups = 0, flags = 0;
    if (!r.String(name, sizeof name) || !r.String(password, sizeof password) || !r.U16(maxPlayers) || !r.U8(groups) ||
        !r.U8(flags) || name[0] == '\0' || !Text_Chat_Printable(name) || maxPlayers < 1 ||
        maxPlayers > NF_GAME_PLAYERS_MAX || groups > 8 || c.session != NF_LOBBY_SESSION) {
        Drop(c, "bad game request (or control characters or ill-formed UTF-8 in its name)", f.code);
        NetFrame refused = Frame_Lobby(NF_MSG_JOIN_RESULT);
        BodyWriter(refused).U8(NF_REFUSED);
        Send(c, refused);
        return;
    }
    // A name to tell the game by in the list, and a password one can type.
    const char *wrong = Text_Blank(name)               ? "a blank game name"
                        : Game_Named(name)             ? "a game name that another game has"
                        : !Text_Password_Typeable(password) ? "control characters in a game password"
                                                            : nullptr;
    if (wrong) {
        Drop(c, wrong, f.code);
        NetFrame refused = Frame_Lobby(NF_MSG_JOIN_RESULT);
        BodyWriter(refused).U8(NF_REFUSED);
        Send(c, refused);
        return;
    }
    Game g;
    g.id = NextGame++;
    g.name = name;
    g.password = password;
    g.maxPlayers = maxPlayers;
    g.groups = groups;
    g.flags = static_cast<uint8_t>(flags & NF_GAME_SYNC_LAUNCH);
    g.host = c.id;
    Games[g.id] = g;
    Leave_Session(c, false);
    NetFrame result = Frame_Lobby(NF_MSG_JOIN_RESULT);
    BodyWriter(result).U8(NF_OK);
    Send(c, result);
    Enter_Session(c, g.id);
}

bool NetServer::Game_Named(const char *name) const
{
    for (const auto &e : Games)
        if (e.second.name == name)
            return true;
    return false;
}

void NetServer::On_Join_Game(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    NetKey key;
    char password[NF_NAME_MAX];
    uint32_t id = 0;
    uint8_t result = NF_OK;
    if (!r.Key(key) || !r.String(password, sizeof password) || !Session_Of_Key(key, id) || id == NF_LOBBY_SESSION ||
        c.session != NF_LOBBY_SESSION) {
        Drop(c, "bad join request", f.code);
        result = NF_REFUSED;
    } else {
        Game &g = Games[id];
        if (NF_Game_Shut(g.flags, static_cast<unsigned>(Session_Size(id)), g.maxPlayers))
            result = NF_JOIN_CLOSED;
        else if (!Same_Text(g.password, password))
            result = NF_JOIN_BAD_PASSWORD;
    }
    NetFrame answer = Frame_Lobby(NF_MSG_JOIN_RESULT);
    BodyWriter(answer).U8(result);
    Send(c, answer);
    if (result == NF_OK) {
        Leave_Session(c, false);
        Enter_Session(c, id);
    }
}

void NetServer::On_Enum_Players(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    uint8_t on = 0;
    NetKey key;
    uint32_t session = 0;
    if (!r.U8(on) || !r.Key(key) || !Session_Of_Key(key, session)) {
        Drop(c, "bad player list request", f.code);
        return;
    }
    if (!on) {
        c.follows = 0;
        return;
    }
    c.follows = session;
    Send_Player_List(c, session, false);
}

// A player picks his own team in the launch window: the one group request
// that needs no host, for himself and only among the game's teams.
bool NetServer::Own_Team_Choice(const Client &c, const Game &g, uint16_t code, uint16_t id, uint8_t value)
{
    const int group = static_cast<int8_t>(value);
    return code == NF_MSG_ASSIGN_GROUP && id == c.id && group >= 0 &&
           group <= std::min<int>(g.groups, NF_SELF_GROUPS_MAX);
}

void NetServer::On_Host_Command(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    uint16_t id = 0;
    uint8_t value = 0;
    Game *g = Find_Game(c.session);
    Client *target = nullptr;
    bool wellFormed = r.U16(id) && (f.code == NF_MSG_KICK || r.U8(value));
    if (wellFormed)
        target = Find_Client(id);
    if (!wellFormed || !g || !(g->host == c.id || Own_Team_Choice(c, *g, f.code, id, value)) || !target ||
        target->session != g->id) {
        Drop(c, "not the game's host, or no such player", f.code);
        Refuse(c, f.code);
        return;
    }
    if (f.code == NF_MSG_KICK) {
        if (target->id == c.id)
            return;
        Send_Code(*target, NF_MSG_KICKED);
        Leave_Session(*target, false);
        Enter_Session(*target, NF_LOBBY_SESSION);
        return;
    }
    NetFrame note = Frame_Lobby(f.code == NF_MSG_SET_CAPTAIN ? NF_MSG_CAPTAIN : NF_MSG_SET_GROUP);
    if (f.code == NF_MSG_SET_CAPTAIN)
        target->captain = value != 0;
    else
        target->group = static_cast<int8_t>(value);
    BodyWriter(note).U8(f.code == NF_MSG_SET_CAPTAIN ? static_cast<uint8_t>(target->captain) : value);
    Send(*target, note);
    Announce_Player(*target, g->id);
}

void NetServer::On_Set_Game_Setup(Client &c, const NetFrame &f)
{
    Game *g = Find_Game(c.session);
    if (!g || g->host != c.id) {
        Drop(c, "only the game's host changes its setup", f.code);
        return;
    }
    bool first = g->setup.empty();
    g->setup.assign(f.body, f.body + f.size);
    // The setup's library part is the game's user field; a setup too short
    // to hold one leaves it as it was.
    uint8_t field[NF_USER_FIELD_BYTES];
    bool newField = BodyReader(f.body, f.size).Raw(field, sizeof field) && memcmp(field, g->userField, sizeof field);
    if (newField)
        memcpy(g->userField, field, sizeof field);
    NetFrame out = Frame_Lobby(first ? NF_MSG_GAMESETUP : NF_MSG_GAMESETUP_CHANGED);
    BodyWriter(out).Raw(f.body, f.size);
    for (auto &e : Clients) {
        Client &p = e.second;
        if (p.session != g->id)
            continue;
        Send(p, out);
        // A changed setup calls for every player's ready declaration again.
        if (p.ready && p.id != g->host) {
            p.ready = false;
            Send_Code(p, NF_MSG_LAUNCH_OFF);
        }
    }
    // The lobby's game lists show the user field: they hear the record again.
    if (newField)
        Announce_Game(g->id, false);
}

// The host sets his game's player limit: 1 to 64, and not below the players
// in it. The lobby and the game's players hear the game's record again.
void NetServer::On_Set_Game_Size(Client &c, const NetFrame &f)
{
    Game *g = Find_Game(c.session);
    BodyReader r(f.body, f.size);
    uint16_t size = 0;
    bool wellFormed = r.U16(size) && r.Left() == 0;
    const char *why = nullptr;
    if (!g || g->host != c.id)
        why = "only the game's host sets its size";
    else if (!wellFormed || size < 1 || size > NF_GAME_PLAYERS_MAX)
        why = "bad game size";
    else if (size < Session_Size(g->id))
        why = "game size below its players";
    if (why) {
        Drop(c, why, f.code);
        Refuse(c, f.code);
        return;
    }
    if (size == g->maxPlayers)
        return;
    g->maxPlayers = size;
    Announce_Game(g->id, false);
}

void NetServer::On_Set_Player_Setup(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    uint8_t blobSize = 0;
    uint8_t blob[NF_BLOB_MAX];
    if (!r.U8(blobSize) || blobSize > NF_BLOB_MAX || !r.Raw(blob, blobSize)) {
        Drop(c, "bad player blob", f.code);
        return;
    }
    // The record carries the name and its terminator, the setup's length
    // byte, the setup, the blob's length byte and the blob: the message's
    // own length byte stands for the setup's.
    if (f.size > NF_BODY_MAX - NF_PREC_DATA - static_cast<int>(c.user.size()) - 2) {
        Drop(c, "player setup too long for a player record", f.code);
        return;
    }
    c.blob.assign(blob, blob + blobSize);
    c.setup.assign(f.body + r.Position(), f.body + f.size);
    if (c.session == 0)
        return;
    Announce_Player(c, c.session);
    for (auto &e : Clients)
        if (e.second.follows == c.session)
            Send_Player_Record(e.second, NF_MSG_PLAYER_RECORD, c, c.session);
}

void NetServer::On_Get_Player_Setup(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    uint16_t id = 0;
    Client *p = r.U16(id) ? Find_Client(id) : nullptr;
    if (!p || p->session != c.session || c.session == 0) {
        Drop(c, "no such player here", f.code);
        return;
    }
    NetFrame out = Frame_Lobby(NF_MSG_PLAYER_SETUP);
    out.sender = p->id;
    if (!p->setup.empty())
        BodyWriter(out).Raw(p->setup.data(), static_cast<int>(p->setup.size()));
    Send(c, out);
}

void NetServer::On_Ready(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    uint8_t ready = 0;
    Game *g = Find_Game(c.session);
    if (!r.U8(ready) || !g) {
        Drop(c, "no game to be ready for", f.code);
        return;
    }
    c.ready = ready != 0;
    Announce_Player(c, g->id);
    // A newcomer to a game under way (one that let him in) starts as soon as
    // he is ready: the others play already.
    if (g->flags & NF_GAME_LAUNCHED) {
        if (c.ready)
            Send_Code(c, NF_MSG_LAUNCH);
        return;
    }
    Launch_If_Ready(*g);
}

// A game launches when its host and every player present have declared
// themselves ready.
void NetServer::Launch_If_Ready(Game &g)
{
    if (g.flags & NF_GAME_LAUNCHED)
        return;
    int present = 0;
    for (const auto &e : Clients)
        if (e.second.session == g.id) {
            if (!e.second.ready)
                return;
            ++present;
        }
    if (present == 0)
        return;
    g.flags |= NF_GAME_LAUNCHED;
    // A player can make and launch game after game: the line counts against
    // the host's address.
    const Client *host = Find_Client(g.host);
    Log_From(host && host->peer ? host->peer->address.host : 0, MT7_LOG_INFO,
             "mt7netd: game %s launches with %d players", Text_Escaped(g.name.c_str()).c_str(), present);
    for (auto &e : Clients)
        if (e.second.session == g.id)
            Send_Code(e.second, NF_MSG_LAUNCH);
    Announce_Game(g.id, false);
}

void NetServer::On_Chat(Client &c, const NetFrame &f)
{
    BodyReader r(f.body, f.size);
    uint8_t kind = 0;
    uint16_t target = 0;
    char text[TEXT_MAX];
    if (!r.U8(kind) || !r.U16(target) || !r.String(text, sizeof text) || c.session == 0 ||
        (kind != NF_CHAT_ALL && kind != NF_CHAT_WHISPER && kind != NF_CHAT_GROUP)) {
        Drop(c, "bad chat line (or longer than 199 bytes)", f.code);
        Refuse(c, f.code);
        return;
    }
    // A line break would let one line pose as another player's, a
    // direction control turn his name round; the line is UTF-8.
    if (!Text_Chat_Printable(text)) {
        Drop(c, "control characters or ill-formed UTF-8 in a chat line", f.code);
        Refuse(c, f.code);
        return;
    }
    if (Text_Blank(text)) {
        Drop(c, "an empty or blank chat line", f.code);
        Refuse(c, f.code);
        return;
    }
    NetFrame out = Frame_Lobby(NF_MSG_CHAT);
    out.sender = c.id;
    BodyWriter w(out);
    w.U8(kind);
    w.U16(target);
    w.String(text);
    for (auto &e : Clients) {
        Client &p = e.second;
        if (p.session != c.session || p.state != Login::In)
            continue;
        bool to = kind == NF_CHAT_ALL || (kind == NF_CHAT_WHISPER && (p.id == target || p.id == c.id)) ||
                  (kind == NF_CHAT_GROUP && p.group == c.group);
        if (to)
            Send(p, out);
    }
}

// The lobby's own records ('s' codes), statistics and a host's end of the
// game: passed on byte for byte to one player of the sender's session or to
// all the others in it.
void NetServer::On_Relay(Client &c, const NetFrame &f)
{
    if (c.session == 0) {
        Drop(c, "not in a session", f.code);
        return;
    }
    if (f.code == NF_MSG_DISCONNECTED) {
        Game *g = Find_Game(c.session);
        if (!g || g->host != c.id) {
            Drop(c, "only the game's host ends it", f.code);
            return;
        }
    }
    if (f.code == NF_MSG_SETTEAMCAMMO1 || f.code == NF_MSG_SETTEAMCAMMO2) {
        const int team = f.code == NF_MSG_SETTEAMCAMMO1 ? 1 : 2;
        if (!Find_Game(c.session) || !c.captain || c.group != team) {
            Drop(c, "only the team's captain sets its camouflage", f.code);
            return;
        }
    }
    if (f.target != 0) {
        Client *p = Find_Client(f.target);
        if (!p || p->session != c.session)
            Drop(c, "target not in the session", f.code);
        else
            Send(*p, f);
        return;
    }
    for (auto &e : Clients)
        if (e.second.session == c.session && e.second.id != c.id)
            Send(e.second, f);
}

// A game's AI players and statistics. Only the host changes the AI players;
// a player keeps his own statistics (keyed by his player key), the host
// everybody's. Every player of the game hears each change.
void NetServer::On_List_Record(Client &c, const NetFrame &f)
{
    Game *g = Find_Game(c.session);
    const bool ai = f.code == NF_MSG_SET_AIPLAYER || f.code == NF_MSG_DROP_AIPLAYER;
    const bool store = f.code == NF_MSG_SET_AIPLAYER || f.code == NF_MSG_SET_STAT;
    BodyReader r(f.body, f.size);
    NetKey key;
    char name[NF_NAME_MAX];
    uint8_t group = 0;
    bool wellFormed = r.Key(key) && key.length > 0 && (!store || (r.String(name, sizeof name) && r.U8(group)));
    if (!g || !wellFormed) {
        Drop(c, "bad list record, or not in a game", f.code);
        return;
    }
    // Every player of the game lists the name, and logs a statistics
    // record's: as with a game's name, no control character.
    if (store && !Text_Printable(name)) {
        Drop(c, "a control character in a list record's name", f.code);
        return;
    }
    if (g->host != c.id && (ai || !key.Equals(Player_Key(c.id)))) {
        Drop(c, ai ? "only the game's host changes its AI players" : "only the game's host changes others' statistics",
             f.code);
        return;
    }
    auto &list = ai ? g->aiPlayers : g->stats;
    auto it = std::find_if(list.begin(), list.end(), [&](const std::vector<uint8_t> &rec) {
        NetKey k;
        return BodyReader(rec.data(), static_cast<int>(rec.size())).Key(k) && k.Equals(key);
    });
    NetFrame out;
    if (store) {
        bool found = it != list.end();
        if (!found && static_cast<int>(list.size()) >= NF_LIST_RECORDS_MAX) {
            Drop(c, "the game's list is full", f.code);
            return;
        }
        std::vector<uint8_t> bytes(f.body, f.body + f.size);
        if (found)
            *it = bytes;
        else
            list.push_back(bytes);
        out = Frame_Lobby(ai ? (found ? NF_MSG_AIPLAYER_CHANGE : NF_MSG_AIPLAYER_STORE)
                             : (found ? NF_MSG_STAT_CHANGE : NF_MSG_STAT_STORE));
        BodyWriter(out).Raw(f.body, f.size);
    } else {
        if (it == list.end())
            return;   // already gone
        out = Frame_Lobby(ai ? NF_MSG_AIPLAYER_REMOVE : NF_MSG_STAT_REMOVE);
        BodyWriter(out).Raw(it->data(), static_cast<int>(it->size()));
        list.erase(it);
    }
    Send_To_Game(g->id, out);
}

void NetServer::On_Clear_Stats(Client &c, const NetFrame &f)
{
    Game *g = Find_Game(c.session);
    if (!g || g->host != c.id) {
        Drop(c, "only the game's host clears its statistics", f.code);
        return;
    }
    g->stats.clear();
    Send_To_Game(g->id, Frame_Lobby(NF_MSG_STATS_CLEAR));
}

// The host takes all AI players out at once. The players hear one removal
// per AI player: their lists know the AI list's clear only as the lobby's
// entry.
void NetServer::On_Clear_AI_Players(Client &c, const NetFrame &f)
{
    Game *g = Find_Game(c.session);
    if (!g || g->host != c.id) {
        Drop(c, "only the game's host clears its AI players", f.code);
        return;
    }
    for (const auto &rec : g->aiPlayers) {
        NetFrame out = Frame_Lobby(NF_MSG_AIPLAYER_REMOVE);
        BodyWriter(out).Raw(rec.data(), static_cast<int>(rec.size()));
        Send_To_Game(g->id, out);
    }
    g->aiPlayers.clear();
}

// The host closes his game to newcomers (or opens it again).
void NetServer::On_Close_Game(Client &c, const NetFrame &f)
{
    Game *g = Find_Game(c.session);
    uint8_t closed = 0;
    if (!g || g->host != c.id || !BodyReader(f.body, f.size).U8(closed)) {
        Drop(c, "only the game's host closes it", f.code);
        return;
    }
    g->flags = static_cast<uint8_t>(closed ? (g->flags | NF_GAME_CLOSED) : (g->flags & ~NF_GAME_CLOSED));
    Announce_Game(g->id, false);
}

// A newcomer's lists: his AI player list is empty since he entered the
// lobby; the statistics list is cleared first.
void NetServer::Send_Game_Lists(Client &to, const Game &g)
{
    for (const auto &rec : g.aiPlayers) {
        NetFrame out = Frame_Lobby(NF_MSG_AIPLAYER_STORE);
        BodyWriter(out).Raw(rec.data(), static_cast<int>(rec.size()));
        Send(to, out);
    }
    Send_Code(to, NF_MSG_STATS_CLEAR);
    for (const auto &rec : g.stats) {
        NetFrame out = Frame_Lobby(NF_MSG_STAT_STORE);
        BodyWriter(out).Raw(rec.data(), static_cast<int>(rec.size()));
        Send(to, out);
    }
}

void NetServer::Send_To_Game(uint32_t gameId, const NetFrame &f)
{
    for (auto &e : Clients)
        if (e.second.session == gameId)
            Send(e.second, f);
}

void NetServer::Handle_Game_Packet(Client &c, NetFrame &f, bool reliable)
{
    Game *g = Find_Game(c.session);
    if (c.state != Login::In || !g) {
        Drop(c, "game packet outside a game", 0);
        return;
    }
    // The packet's own sender field is stamped too.
    f.body[0] = static_cast<uint8_t>(c.id);
    f.body[1] = static_cast<uint8_t>(c.id >> 8);
    if (f.target != 0) {
        Client *p = Find_Client(f.target);
        if (p && p->session == g->id) {
            Send(*p, f, reliable);
            return;
        }
        auto leaver = std::find_if(g->left.begin(), g->left.end(),
                                   [&](const Game::Leaver &l) { return l.id == f.target; });
        if (leaver == g->left.end()) {
            Drop(c, "game packet for a player not in the game", 0);
        } else if (!leaver->told) {
            // Sent before its sender heard that he left: an ordinary leave.
            leaver->told = true;
            Log_From(c.peer->address.host, MT7_LOG_INFO,
                     "mt7netd: player %u left game %u; packets still sent to him (by player %u first) are not passed on",
                     f.target, g->id, c.id);
        }
        return;
    }
    for (auto &e : Clients)
        if (e.second.session == g->id && e.second.id != c.id)
            Send(e.second, f, reliable);
}

// ---- Lists -------------------------------------------------------------

void NetServer::Send_Session_Record(Client &to, uint16_t code, uint32_t session)
{
    NetFrame out = Frame_Lobby(code);
    BodyWriter w(out);
    w.Key(Session_Key(session));
    const Game *g = Find_Game(session);
    uint8_t flags = g ? g->flags : 0;
    if (g && !g->password.empty())
        flags |= NF_GAME_HAS_PASSWORD;
    w.String(g ? g->name.c_str() : Config.lobbyName.c_str());
    w.U16(static_cast<uint16_t>(Session_Size(session)));
    w.U16(g ? g->maxPlayers : static_cast<uint16_t>(Config.maxClients));
    w.U8(g ? g->groups : 0);
    w.U8(flags);
    w.U16(g ? g->host : 0);
    static const uint8_t noField[NF_USER_FIELD_BYTES] = {};
    w.Raw(g ? g->userField : noField, NF_USER_FIELD_BYTES);
    Send(to, out);
}

NetFrame NetServer::Player_Record(uint16_t code, const Client &p, uint32_t listSession)
{
    NetFrame out = Frame_Lobby(code);
    const Game *g = Find_Game(p.session);
    uint32_t flags = 0;
    if (!p.setup.empty())
        flags |= NF_PLAYER_HAS_SETUP;
    if (g) {
        flags |= NF_PLAYER_IN_GAME;
        if (g->host == p.id)
            flags |= NF_PLAYER_HOST;
    }
    if (p.captain)
        flags |= NF_PLAYER_CAPTAIN;
    if (p.ready)
        flags |= NF_PLAYER_READY;
    NetKey list = Player_List_Key(listSession);
    NetKey key = Player_Key(p.id);
    uint8_t listBytes[NF_PREC_PLAYERKEY - NF_PREC_LISTKEY] = {};
    memcpy(listBytes, list.bytes, list.length <= sizeof listBytes ? list.length : sizeof listBytes);
    BodyWriter w(out);
    w.U16(p.id);
    w.U8(static_cast<uint8_t>(p.group));
    w.U8(0);
    w.U32(flags);
    w.U16(p.rtt);
    w.U16(key.length);
    w.U16(list.length);
    w.Raw(listBytes, sizeof listBytes);
    w.Raw(key.bytes, NF_KEY_BYTES);
    w.String(p.user.c_str());
    w.U8(static_cast<uint8_t>(p.setup.size()));
    if (!p.setup.empty())
        w.Raw(p.setup.data(), static_cast<int>(p.setup.size()));
    w.U8(static_cast<uint8_t>(p.blob.size()));
    if (!p.blob.empty())
        w.Raw(p.blob.data(), static_cast<int>(p.blob.size()));
    return out;
}

void NetServer::Send_Player_Record(Client &to, uint16_t code, const Client &p, uint32_t listSession)
{
    Send_Gone_Before(to, p.id);
    Send(to, Player_Record(code, p, listSession));
}

// The list holds the session's players as it begins; those who come later
// are announced to him as to everybody, and those who leave meanwhile are
// passed over. A game's list is short and goes at once, ahead of the
// game's other records.
void NetServer::Send_Player_List(Client &to, uint32_t session, bool entering)
{
    NetFrame clear = Frame_Lobby(NF_MSG_PLAYERS_CLEAR);
    BodyWriter(clear).Key(Player_List_Key(session));
    Send(to, clear);
    std::vector<uint16_t>().swap(to.listGone);   // the clear has told them
    to.listGoneNext = 0;
    auto members = Members.find(session);
    if (members != Members.end())
        to.listQueue = members->second;
    else
        to.listQueue.clear();
    to.listNext = 0;
    to.listSession = session;
    to.listEntering = entering;
    size_t all = to.listQueue.size();
    if (session == NF_LOBBY_SESSION)
        Start_Listing(to.id);   // from the round's end on
    else
        Pace_List(to, all);
}

bool NetServer::Pace_List(Client &to, size_t &budget)
{
    if (to.follows != to.listSession || to.closing) {
        std::vector<uint16_t>().swap(to.listQueue);
        std::vector<uint16_t>().swap(to.introduced);
        std::vector<uint16_t>().swap(to.listGone);
        to.listNext = 0;
        to.listGoneNext = 0;
        to.listEntering = false;
        return true;
    }
    const bool paced = to.listSession == NF_LOBBY_SESSION;
    const size_t window = to.readsBatches ? LIST_WINDOW_BATCHES : LIST_WINDOW_FRAMES;
    // Each datagram that goes out (a record, or a full batch) counts in
    // the bound.
    if (paced)
        Queued_Bound(to);
    const auto room = [&] { return budget > 0 && (!paced || to.queuedBound < window) && !to.closing; };
    // Removals first: a record still queued is only sent while its player
    // is there, and one queued after a removal must arrive after it.
    for (; to.listGoneNext < to.listGone.size() && room(); --budget)
        Send_Gone(to, to.listGone[to.listGoneNext++]);
    for (; to.listNext < to.listQueue.size() && room(); --budget) {
        const Client *p = Find_Client(to.listQueue[to.listNext++]);
        if (p && p->session == to.listSession && p->state == Login::In)
            Send_List_Record(to, *p);
    }
    if (!List_Idle(to) && !to.closing)
        return false;
    std::vector<uint16_t>().swap(to.listQueue);
    std::vector<uint16_t>().swap(to.introduced);
    std::vector<uint16_t>().swap(to.listGone);
    to.listNext = 0;
    to.listGoneNext = 0;
    if (to.listEntering) {
        to.listEntering = false;
        Send_Entered(to, to.listSession);
    }
    return true;
}

// The lists in the order their players came, each as far as his queue and
// the round allow.
void NetServer::Pace_Lists()
{
    size_t kept = 0, budget = LIST_RECORDS_PER_ROUND;
    for (uint16_t id : Listing) {
        Client *c = Find_Client(id);
        if (!c || (List_Idle(*c) && !c->listEntering))
            continue;   // complete already, or gone
        if (!Pace_List(*c, budget))
            Listing[kept++] = id;
    }
    Listing.resize(kept);
    ListsCut = budget == 0 && !Listing.empty();
    if (budget < LIST_RECORDS_PER_ROUND)
        ListsMovedMs = Now_Ms();
}

void NetServer::Start_Listing(uint16_t id)
{
    Listing.push_back(id);
    ListsMovedMs = Now_Ms();
}

void NetServer::Send_Entered(Client &to, uint32_t session)
{
    NetFrame entered = Frame_Lobby(session == NF_LOBBY_SESSION ? NF_MSG_LOBBY_ENTERED : NF_MSG_GAME_ENTERED);
    BodyWriter(entered).Key(Session_Key(session));
    Send(to, entered);
}

// To those who follow the session's list, and to its own members who follow
// another (a lobby player looking at a game's players): their chat names a
// newcomer's lines by it.
void NetServer::Announce_Player(const Client &player, uint32_t session)
{
    for (auto &e : Clients)
        if ((e.second.follows == session || e.second.session == session) && e.second.state == Login::In)
            Send_Player_Record(e.second, NF_MSG_PLAYERS_STORE, player, session);
}

// The round's newcomers, session by session.
void NetServer::Announce_Arrivals()
{
    std::vector<uint32_t> sessions;
    for (const Arrival &a : Arrivals)
        if (std::find(sessions.begin(), sessions.end(), a.session) == sessions.end())
            sessions.push_back(a.session);
    for (uint32_t session : sessions)
        Announce_Session_Arrivals(session);
    Arrivals.clear();
}

// Each newcomer still in the session is told to those who would hear
// Announce_Player. A newcomer of this round needs only those who came after
// his own (latest) entry: his list held the rest. Those who follow the
// lobby's list get them in their list's queue, sent as it drains; the
// others at once.
void NetServer::Announce_Session_Arrivals(uint32_t session)
{
    std::unordered_map<uint16_t, size_t> lastEntry;   // a newcomer's last place among those told
    std::vector<uint16_t> told;                       // 0 where he entered again later
    for (const Arrival &a : Arrivals) {
        const Client *p = a.session == session ? Find_Client(a.id) : nullptr;
        if (!p || p->session != session || p->state != Login::In || p->closing)
            continue;   // gone again, and so told
        auto at = lastEntry.find(a.id);
        if (at != lastEntry.end())
            told[at->second] = 0;   // entered again: told at his later place
        lastEntry[a.id] = told.size();
        told.push_back(a.id);
    }
    if (told.empty())
        return;
    for (auto &e : Clients) {
        Client &to = e.second;
        if ((to.follows != session && to.session != session) || to.state != Login::In)
            continue;
        auto own = lastEntry.find(to.id);
        const size_t first = own != lastEntry.end() && to.session == session ? own->second + 1 : 0;
        if (to.follows == session && session == NF_LOBBY_SESSION) {
            Queue_Records(to, told, first);
            continue;
        }
        for (size_t i = first; i < told.size(); ++i)
            if (const Client *p = told[i] ? Find_Client(told[i]) : nullptr)
                Send_Player_Record(to, NF_MSG_PLAYERS_STORE, *p, session);
    }
}

void NetServer::Queue_Records(Client &to, const std::vector<uint16_t> &ids, size_t first)
{
    const bool idle = List_Idle(to);
    if (to.listNext >= to.listQueue.size()) {
        to.listQueue.clear();
        to.listNext = 0;
    }
    for (size_t i = first; i < ids.size(); ++i)
        if (ids[i])
            to.listQueue.push_back(ids[i]);
    if (idle && !to.listQueue.empty())
        Start_Listing(to.id);
}

bool NetServer::List_Idle(const Client &c)
{
    return c.listNext >= c.listQueue.size() && c.listGoneNext >= c.listGone.size();
}

void NetServer::Queue_Gone(Client &to, uint16_t id)
{
    const bool idle = List_Idle(to);
    if (to.listGoneNext >= to.listGone.size()) {
        to.listGone.clear();
        to.listGoneNext = 0;
    }
    to.listGone.push_back(id);
    if (idle)
        Start_Listing(to.id);
}

NetFrame NetServer::Gone_Record(uint32_t listSession, uint16_t id) const
{
    NetFrame out = Frame_Lobby(NF_MSG_PLAYERS_REMOVE);
    BodyWriter w(out);
    w.Key(Player_List_Key(listSession));
    w.Key(Player_Key(id));
    return out;
}

void NetServer::Send_Gone(Client &to, uint16_t id)
{
    Send(to, Gone_Record(to.listSession, id));
}

// A player's record that goes out ahead of the queue (he came back and
// talks, or changed his setup) follows the removals still waiting: the
// last of them may be his own.
void NetServer::Send_Gone_Before(Client &to, uint16_t id)
{
    if (std::find(to.listGone.begin() + static_cast<std::ptrdiff_t>(to.listGoneNext), to.listGone.end(), id) ==
        to.listGone.end())
        return;
    while (to.listGoneNext < to.listGone.size())
        Send_Gone(to, to.listGone[to.listGoneNext++]);
}

// A frame from a player to one whose list has not reached him yet: his
// record goes first, so that the line is named by it.
void NetServer::Introduce_Sender(Client &to, uint16_t sender)
{
    if (sender == 0 || sender == to.id || to.listNext >= to.listQueue.size())
        return;
    if (std::find(to.introduced.begin(), to.introduced.end(), sender) != to.introduced.end())
        return;   // once while the list is on its way
    const Client *p = Find_Client(sender);
    if (p && p->session == to.listSession && p->state == Login::In) {
        Send_Player_Record(to, NF_MSG_PLAYERS_STORE, *p, to.listSession);
        to.introduced.push_back(sender);
    }
}

void NetServer::Announce_Player_Gone(const Client &player, uint32_t session)
{
    const NetFrame out = Gone_Record(session, player.id);
    for (auto &e : Clients) {
        Client &to = e.second;
        if (to.follows != session || to.id == player.id)
            continue;
        // The lobby's followers hear it as their lists drain, as they hear
        // newcomers.
        if (session == NF_LOBBY_SESSION && to.listSession == session && to.state == Login::In && !to.closing)
            Queue_Gone(to, player.id);
        else
            Send(to, out);
    }
}

// The lobby hears of every game; a game's own players hear its record too
// (their player limit and flags).
void NetServer::Announce_Game(uint32_t gameId, bool removed)
{
    for (auto &e : Clients) {
        bool inLobby = e.second.session == NF_LOBBY_SESSION;
        bool inGame = !removed && e.second.session == gameId;
        if (!inLobby && !inGame)
            continue;
        if (removed) {
            NetFrame out = Frame_Lobby(NF_MSG_GAMES_REMOVE);
            BodyWriter(out).Key(Session_Key(gameId));
            Send(e.second, out);
        } else {
            Send_Session_Record(e.second, NF_MSG_GAMES_STORE, gameId);
        }
    }
}

// A record carries the latency of the last round, not the line's of the
// moment: a record that stays the same for a second is sent as one packet
// to every list it goes in meanwhile.
void NetServer::Note_Latencies()
{
    for (auto &e : Clients)
        if (e.second.peer)
            e.second.rtt = static_cast<uint16_t>(std::min<uint32_t>(e.second.peer->roundTripTime, 0xFFFF));
}

void NetServer::Send_Latencies()
{
    for (auto &e : Clients) {
        Client &to = e.second;
        if (!Find_Game(to.follows))
            continue;
        for (auto &p : Clients)
            if (p.second.session == to.follows)
                Send_Player_Record(to, NF_MSG_PLAYERS_STORE, p.second, to.follows);
    }
}

// ---- Plumbing ----------------------------------------------------------

void NetServer::Send(Client &to, const NetFrame &f, bool reliable)
{
    if (f.kind == NF_FRAME_LOBBY)
        Introduce_Sender(to, f.sender);
    uint8_t bytes[NF_FRAME_MAX];
    int n = Frame_Build(f, bytes);
    if (n == 0 || !to.peer || to.closing)
        return;
    const bool record = f.kind == NF_FRAME_LOBBY && f.code == NF_MSG_PLAYERS_STORE;
    if (!reliable || f.kind != NF_FRAME_LOBBY || !to.readsBatches || to.state != Login::In) {
        Flush_Batch(to);
        if (record)
            RecordPackets.fetch_add(1);
        Send_Datagram(to, bytes, static_cast<size_t>(n), reliable);
        return;
    }
    if (to.batch.capacity() < static_cast<size_t>(NF_BATCH_MAX))
        to.batch.reserve(NF_BATCH_MAX);
    if (to.batch.empty())
        Batched.push_back(to.peer);
    const auto append = [&] {
        return to.readsCompact ? Compact_Append(to.batch, to.batchLast, bytes, n) : Batch_Append(to.batch, bytes, n);
    };
    if (!append()) {
        Flush_Batch(to);
        append();
    }
    to.batchHoldsRecord = to.batchHoldsRecord || record;
}

// The batch's room stays with the client for his next one.
void NetServer::Flush_Batch(Client &to)
{
    if (to.batch.empty())
        return;
    if (to.batchHoldsRecord)
        RecordPackets.fetch_add(1);
    to.batchHoldsRecord = false;
    Send_Datagram(to, to.batch.data(), to.batch.size(), true);
    to.batch.clear();
}

void NetServer::Flush_Batches()
{
    for (_ENetPeer *peer : Batched) {
        auto it = Clients.find(peer);
        if (it != Clients.end())
            Flush_Batch(it->second);
    }
    Batched.clear();
}

void NetServer::Send_Datagram(Client &to, const uint8_t *bytes, size_t size, bool reliable)
{
    if (!to.peer || to.closing)
        return;
    ENetPacket *p =
        enet_packet_create(bytes, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (p) {
        Queue_Packet(to, p, reliable);
        if (p->referenceCount == 0)
            enet_packet_destroy(p);
    }
}

// The packet stays its owner's: ENet holds a reference while it is queued.
void NetServer::Queue_Packet(Client &to, ENetPacket *packet, bool reliable)
{
    if (!to.peer || to.closing)
        return;
    Unflushed = true;
    // A peer that does not take what it is sent would hold it all here.
    const size_t most = static_cast<size_t>(Config.peerQueueMax);
    if (to.queuedBound >= most)
        Measure_Queue(to);
    if (to.queuedBound >= most) {
        Close(to, "too far behind");
        return;
    }
    if (enet_peer_send(to.peer, reliable ? NF_CHANNEL_RELIABLE : NF_CHANNEL_UNRELIABLE, packet) == 0)
        ++to.queuedBound;
}

// A thousand newcomers who each read a frame a datagram need a thousand
// records each: a record built once and held is one packet for all of
// them, each of their queues holding a reference, not a packet for each.
void NetServer::Send_List_Record(Client &to, const Client &p)
{
    if (to.readsBatches) {
        Send_Player_Record(to, NF_MSG_PLAYERS_STORE, p, to.listSession);
        return;
    }
    uint8_t bytes[NF_FRAME_MAX];
    const int n = Frame_Build(Player_Record(NF_MSG_PLAYERS_STORE, p, to.listSession), bytes);
    if (n == 0 || !to.peer || to.closing)
        return;
    if (ENetPacket *packet = Shared_Record(p.id, bytes, static_cast<size_t>(n)))
        Queue_Packet(to, packet, true);
}

ENetPacket *NetServer::Shared_Record(uint16_t id, const uint8_t *bytes, size_t size)
{
    auto held = SharedRecords.find(id);
    if (held != SharedRecords.end() && held->second->dataLength == size && memcmp(held->second->data, bytes, size) == 0)
        return held->second;
    Drop_Shared_Record(id);
    ENetPacket *packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
    if (!packet)
        return nullptr;
    RecordPackets.fetch_add(1);
    ++packet->referenceCount;   // the server's own, until the record changes or its player goes
    SharedRecords[id] = packet;
    return packet;
}

void NetServer::Drop_Shared_Record(uint16_t id)
{
    auto held = SharedRecords.find(id);
    if (held == SharedRecords.end())
        return;
    if (--held->second->referenceCount == 0)
        enet_packet_destroy(held->second);
    SharedRecords.erase(held);
}

size_t NetServer::Queued(const Client &to)
{
    return to.peer ? enet_list_size(&to.peer->outgoingCommands) + enet_list_size(&to.peer->sentReliableCommands) : 0;
}

size_t NetServer::Queued_Bound(Client &to)
{
    if (to.peer && (to.peer->incomingDataTotal != to.measuredBytes || to.peer->lastReceiveTime != to.measuredAt))
        Measure_Queue(to);
    return to.queuedBound;
}

void NetServer::Measure_Queue(Client &to)
{
    to.queuedBound = Queued(to);
    if (to.peer) {
        to.measuredBytes = to.peer->incomingDataTotal;
        to.measuredAt = to.peer->lastReceiveTime;
    }
}

void NetServer::Refuse(Client &c, uint16_t code)
{
    NetFrame refused = Frame_Lobby(NF_MSG_REFUSED);
    BodyWriter(refused).U16(code);
    Send(c, refused);
}

void NetServer::Send_Code(Client &to, uint16_t code, uint16_t sender)
{
    NetFrame f = Frame_Lobby(code);
    f.sender = sender;
    Send(to, f);
}

NetServer::Client *NetServer::Find_Client(uint16_t id)
{
    if (id == 0)
        return nullptr;   // connections that have not logged in
    auto it = Ids.find(id);
    return it == Ids.end() ? nullptr : it->second;
}

NetServer::Game *NetServer::Find_Game(uint32_t id)
{
    auto it = Games.find(id);
    return it == Games.end() ? nullptr : &it->second;
}

int NetServer::Session_Size(uint32_t session) const
{
    auto it = Members.find(session);
    return it == Members.end() ? 0 : static_cast<int>(it->second.size());
}

void NetServer::Set_Session(Client &c, uint32_t session)
{
    auto old = Members.find(c.session);
    if (c.session != 0 && old != Members.end()) {
        std::vector<uint16_t> &ids = old->second;
        ids.erase(std::remove(ids.begin(), ids.end(), c.id), ids.end());
        if (ids.empty())
            Members.erase(old);
    }
    c.session = session;
    if (session != 0)
        Members[session].push_back(c.id);
}

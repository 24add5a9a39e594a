#include "host/network_api.h"

#include <chrono>
#include <cstring>

#include "host/mt7_log.h"
#include "host/net/connection.h"
#include "host/net/launch_file.h"
#include "host/net/netfunc.h"

namespace {

constexpr int KEEP_ALIVE_PERIOD_MS = 10;
constexpr size_t RECEIVED_MAX = 1024;   // packets nobody takes are dropped, oldest first
constexpr int STATS_WORDS = 4 + 6 + 17;
constexpr size_t WAITING_STATS_MAX = 64;   // players whose statistics came before their record
// Connection events the library tells the game (event packets).
constexpr uint8_t EVENT_PLAYER_GONE = 1;
constexpr uint8_t EVENT_GAME_LOST = 2;
// How long a leaving player waits for his last frames (the game's end, his
// statistics, the quit) to be acknowledged: on a lossy line each lost
// datagram costs a repeat; a sound line closes in a round trip.
constexpr int QUIT_CLOSE_MS = 2000;

void Write_Stats(BodyWriter &w, const dt_Stats &s)
{
    const int32_t head[4] = {s.kills, s.deaths, s.shots, s.hits};
    for (int32_t v : head)
        w.U32(static_cast<uint32_t>(v));
    uint64_t bits;
    memcpy(&bits, &s.elapsedSeconds, sizeof bits);
    w.U32(static_cast<uint32_t>(bits));
    w.U32(static_cast<uint32_t>(bits >> 32));
    const int32_t tail[6] = {s.score, s.teamScore, s.flagCarrierKills, s.flagCarrierVictims, s.flagsCaptured,
                             s.flagsReturned};
    for (int32_t v : tail)
        w.U32(static_cast<uint32_t>(v));
    for (int32_t v : s.further)
        w.U32(static_cast<uint32_t>(v));
}

bool Read_Stats(BodyReader &r, dt_Stats &s)
{
    uint32_t words[STATS_WORDS];
    uint32_t lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i)
        r.U32(words[i]);
    r.U32(lo);
    r.U32(hi);
    for (int i = 4; i < STATS_WORDS; ++i)
        r.U32(words[i]);
    if (!r.Ok)
        return false;
    s.kills = static_cast<int32_t>(words[0]);
    s.deaths = static_cast<int32_t>(words[1]);
    s.shots = static_cast<int32_t>(words[2]);
    s.hits = static_cast<int32_t>(words[3]);
    uint64_t bits = lo | (static_cast<uint64_t>(hi) << 32);
    memcpy(&s.elapsedSeconds, &bits, sizeof bits);
    int32_t *tail[6] = {&s.score, &s.teamScore, &s.flagCarrierKills, &s.flagCarrierVictims, &s.flagsCaptured,
                        &s.flagsReturned};
    for (int i = 0; i < 6; ++i)
        *tail[i] = static_cast<int32_t>(words[4 + i]);
    for (int i = 0; i < 17; ++i)
        s.further[i] = static_cast<int32_t>(words[10 + i]);
    return true;
}

}   // namespace

Network_API::~Network_API()
{
    Disconnect(false);
    RemovePlayers();
}

int Network_API::ConnectExisting(int kind, NetConnection *dp, uint16_t id, const char *name)
{
    if (!dp || !dp->Connected() || kind != NETFunc::Internet)
        return NF_REFUSED;
    StopKeepAliveThread();
    dp->Retain();
    if (Connection)
        Connection->Release();
    Connection = dp;
    Connection->SetReader(this);
    MyId = id;
    MyName = name ? name : "";
    return NF_OK;
}

namespace {

constexpr int THAW_INTERNET = 1;            // the connection types: 0 IPX, 1 Internet, 2 serial line, 3 modem
constexpr int THAW_STEP_TIMEOUT_MS = 35000;   // each step waits as long as a join does

// Pumps the library object until done() holds; false at the deadline, on a
// refused login or a lost connection.
template <typename Condition>
bool Thaw_Until(NETFunc &net, Condition done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(THAW_STEP_TIMEOUT_MS);
    while (std::chrono::steady_clock::now() < end) {
        bool refused = false;
        for (NETFunc::Message *m = net.GetMessage(); m; m = net.GetMessage()) {
            refused = refused || m->GetCode() == NF_MSG_LOGIN_FAILED || m->GetCode() == NF_MSG_DISCONNECTED;
            delete m;
        }
        if (refused || net.Status() == NF_STATUS_DISCONNECTED)
            return false;
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}   // namespace

// The session's own connection, for a game started outside the lobby: over
// the Internet to our server, the argument naming the launch file (server,
// user, game, one-time ticket). It logs in with the ticket, enters the lobby
// and joins the game the file names (or, as its host, makes it), then
// carries on as ConnectExisting. IPX, serial lines and modems are not
// carried.
int Network_API::ConnectWithThaw(int type, char *argument)
{
    return Thaw(type, argument, 0);
}

int Network_API::HostWithThaw(int type, char *argument, int maxPlayers)
{
    return maxPlayers < 1 ? NF_REFUSED : Thaw(type, argument, maxPlayers);
}

int Network_API::Thaw(int type, char *argument, int hostFor)
{
    if (type != THAW_INTERNET) {
        mt7_log(MT7_LOG_ERROR, "network: connection type %d is not carried (only the Internet)", type);
        return NF_TRANSPORT_UNUSABLE;
    }
    NETFunc net(false);
    NetLaunch launch;
    if (!argument || net.ConnectLaunchFile(argument, &launch) != NF_OK)
        return NF_REFUSED;
    // The library lists names in Latin-1; the file holds UTF-8.
    const std::string gameName = Text_Latin1_Of_Utf8(launch.game.c_str());
    const char *game = gameName.c_str();
    if (!Thaw_Until(net, [&] { return net.Status() == NF_STATUS_LOGGED_IN; }) || net.Connect() != NF_OK ||
        !Thaw_Until(net, [&] { return net.Status() == NF_STATUS_READY && (hostFor || net.FindGame(game)); })) {
        mt7_log(MT7_LOG_ERROR, "network: no way into game %s as %s", game, launch.user.c_str());
        return NF_REFUSED;
    }
    int entered = NF_REFUSED;
    if (hostFor) {
        entered = net.Create(game, "", hostFor, 0, false);
    } else {
        NETFunc::Game found = *net.FindGame(game);
        entered = net.Join(&found, "");
    }
    if (entered != NF_OK) {
        mt7_log(MT7_LOG_ERROR, "network: game %s refused %s (%d)", game, launch.user.c_str(), entered);
        return entered;
    }
    if (hostFor)
        mt7_log(MT7_LOG_INFO, "network: %s made game %s for %d players", launch.user.c_str(), game, hostFor);
    int r = ConnectExisting(NETFunc::Internet, net.MyDP(), net.MyId(), launch.user.c_str());
    // The game's players as the join told them.
    for (const NETFunc::Player &player : net.Players())
        if (r == NF_OK)
            Take_Player(player.GetId(), player.GetName(), player.GetGroup(), player.GetLatency(), player.IsHost());
    return r;
}

void Network_API::Disconnect(bool quit)
{
    StopKeepAliveThread();
    std::lock_guard<std::mutex> pump(PumpLock);
    if (!Connection)
        return;
    if (quit) {
        Connection->Send(Frame_Lobby(NF_MSG_QUIT), true);
        Connection->Close(QUIT_CLOSE_MS);
    }
    Connection->Release();
    Connection = nullptr;
    std::lock_guard<std::mutex> hold(Lock);
    for (packet *p : Received)
        delete p;
    Received.clear();
}

bool Network_API::Connected() const
{
    return Connection && Connection->Connected();
}

void Network_API::CloseGame()
{
    // Every machine ends the game; only the host asks (the server would
    // refuse anybody else).
    if (MyId == 0 || GetHostId() != MyId)
        return;
    {
        std::lock_guard<std::mutex> pump(PumpLock);
        if (!Connection)
            return;
        NetFrame f = Frame_Lobby(NF_MSG_CLOSE_GAME);
        BodyWriter(f).U8(1);
        Connection->Send(f, true);
    }
    Pump();   // on its way now: the game may be over before the next round
}

void Network_API::StartKeepAliveThread()
{
    if (KeepAliveOn.exchange(true))
        return;
    KeepAliveThread = std::thread([this] { KeepAlive(); });
}

void Network_API::StopKeepAliveThread()
{
    if (!KeepAliveOn.exchange(false))
        return;
    if (KeepAliveThread.joinable())
        KeepAliveThread.join();
}

// The keep-alive thread is the connection's active thread while it runs;
// leaving, it lets any thread pump again (unless another took over).
void Network_API::KeepAlive()
{
    NetConnection *mine = nullptr;
    {
        std::lock_guard<std::mutex> pump(PumpLock);
        mine = Connection;
        if (mine) {
            mine->Retain();
            mine->SetActiveThread();
        }
    }
    while (KeepAliveOn.load()) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(KEEP_ALIVE_PERIOD_MS));
    }
    if (mine) {
        mine->ClearActiveThread();
        mine->Release();
    }
}

void Network_API::SetActiveThread()
{
    std::lock_guard<std::mutex> pump(PumpLock);
    if (Connection)
        Connection->SetActiveThread();
}

void Network_API::Pump()
{
    std::lock_guard<std::mutex> pump(PumpLock);
    if (!Connection || !Connection->IsReader(this))
        return;
    const bool live = Connection->Pump();
    NetFrame f;
    for (int guard = 0; guard < 4096 && Connection->Next(f); ++guard)
        Take(f);
    if (!live && !LostTold) {
        LostTold = true;
        mt7_log(MT7_LOG_ERROR, "network: the connection to the server is lost");
        Tell_Event(MyId, EVENT_GAME_LOST);
    }
}

// The game hears of a connection's end as an event packet from this
// machine: a player gone, or the game gone (the server lost, or the host
// left: nobody welcomes, respawns or ends the game any more).
void Network_API::Tell_Event(uint16_t player, uint8_t event)
{
    packet *p = new packet;
    Packet_Put_U16(*p, 0, MyId);
    Packet_Put_U8(*p, 2, 'E');
    Packet_Put_U8(*p, 3, 'V');
    Packet_Put_U16(*p, 4, player);
    Packet_Put_U8(*p, 6, event);
    Queue(p);
}

void Network_API::Queue(packet *p)
{
    std::lock_guard<std::mutex> hold(Lock);
    if (Received.size() >= RECEIVED_MAX) {
        delete Received.front();
        Received.pop_front();
    }
    Received.push_back(p);
}

void Network_API::Take_Gone(uint16_t id)
{
    uint8_t event;
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (id == MyId || !Find(id))
            return;
        event = id == HostId ? EVENT_GAME_LOST : EVENT_PLAYER_GONE;
    }
    Tell_Event(id, event);
}

// Game packets go to the queue; the player list keeps the roster, the host
// and the latencies; statistics go to the players' entries; a player of the
// roster who leaves becomes an event packet.
void Network_API::Take(const NetFrame &f)
{
    if (f.kind == NF_FRAME_GAME) {
        packet *p = new packet;
        p->length = f.size;
        memcpy(p->data, f.body, static_cast<size_t>(f.size));
        Queue(p);
        return;
    }
    if (f.code == NF_MSG_PLAYERS_STORE) {
        NETFunc::Player player;
        NETFunc::KeyStruct list;
        if (player.Read(f.body, f.size, list))
            Take_Player(player.GetId(), player.GetName(), player.GetGroup(), player.GetLatency(), player.IsHost());
    } else if (f.code == NF_MSG_USER_STATS) {
        BodyReader r(f.body, f.size);
        uint8_t final = 0;
        dt_Stats stats{};
        if (r.U8(final) && Read_Stats(r, stats) && !SetPlayerStats(f.sender, stats))
            Keep_Until_Known(f.sender, stats);
    } else if (f.code == NF_MSG_PLAYERS_REMOVE) {
        BodyReader r(f.body, f.size);
        NetKey list, player;
        if (r.Key(list) && r.Key(player) && player.length == 3 && player.bytes[0] == NF_KEY_PLAYER)
            Take_Gone(static_cast<uint16_t>(player.bytes[1] | player.bytes[2] << 8));
    }
}

// The server passes a player's statistics on as soon as he sends them, and
// they may come before the record that puts him in our list: they wait for
// it instead of being lost (newer statistics replace those waiting).
void Network_API::Keep_Until_Known(uint16_t id, const dt_Stats &stats)
{
    std::lock_guard<std::mutex> hold(Lock);
    if (Find(id))
        return;   // he joined meanwhile, and his entry had them first
    if (WaitingStats.size() >= WAITING_STATS_MAX && !WaitingStats.count(id)) {
        mt7_log(MT7_LOG_ERROR, "network: statistics of unknown player %u dropped", id);
        return;
    }
    WaitingStats[id] = stats;
}

void Network_API::Take_Player(uint16_t id, const char *name, int side, uint16_t latency, bool host)
{
    bool known;
    {
        std::lock_guard<std::mutex> hold(Lock);
        Latencies[id] = latency;
        if (host)
            HostId = id;
        known = Find(id) != nullptr;
    }
    if (!known)
        AddPlayer(id, name, side);
}

uint16_t Network_API::GetHostId()
{
    Pump();
    std::lock_guard<std::mutex> hold(Lock);
    return HostId;
}

uint32_t Network_API::GetAverageLatency()
{
    return Connection ? Connection->Latency() : 0;
}

uint32_t Network_API::GetPlayerLatency(unsigned short id)
{
    uint32_t own = GetAverageLatency();
    if (id == MyId)
        return own;
    std::lock_guard<std::mutex> hold(Lock);
    auto it = Latencies.find(id);
    // Through the server: our way there and the player's.
    return it == Latencies.end() ? 0 : own + it->second;
}

bool Network_API::Send_Packet(packet *p, uint16_t to, bool reliable)
{
    if (!p || !Connection || p->length < 4 || p->length > NF_GAME_PACKET_MAX) {
        mt7_log(MT7_LOG_ERROR, "network: a game packet of %d bytes not sent", p ? p->length : 0);
        return false;
    }
    NetFrame f;
    f.kind = NF_FRAME_GAME;
    f.target = to;
    f.size = p->length;
    memcpy(f.body, p->data, static_cast<size_t>(p->length));
    f.body[0] = static_cast<uint8_t>(MyId);
    f.body[1] = static_cast<uint8_t>(MyId >> 8);
    return Connection->Send(f, reliable);
}

bool Network_API::BroadcastPacket(packet *p, bool reliable)
{
    return Send_Packet(p, 0, reliable);
}

bool Network_API::SendPacketTo(packet *p, unsigned short id, bool reliable)
{
    return id != 0 && Send_Packet(p, id, reliable);
}

packet *Network_API::GetMsgFromNetwork()
{
    if (!KeepAliveOn.load())
        Pump();
    std::lock_guard<std::mutex> hold(Lock);
    if (Received.empty())
        return nullptr;
    packet *p = Received.front();
    Received.pop_front();
    return p;
}

void Network_API::ReleasePacket(packet *p)
{
    delete p;
}

packet *Network_API::CreatePacketBuffer()
{
    return new packet;
}

void Network_API::FlushNetwork()
{
    if (!KeepAliveOn.load())
        Pump();
}

bool Network_API::UpdateUserStats(dt_Stats *stats, bool final)
{
    if (!stats || !Connection)
        return false;
    NetFrame f = Frame_Lobby(NF_MSG_USER_STATS);
    BodyWriter w(f);
    w.U8(final ? 1 : 0);
    Write_Stats(w, *stats);
    SetPlayerStats(MyId, *stats);
    return w.Ok && Connection->Send(f, true);
}

namespace {

void Keep_Bytes(std::vector<uint8_t> &to, const uint8_t *bytes, int size)
{
    int n = size < 0 || !bytes ? 0 : size > NF_BODY_MAX ? NF_BODY_MAX : size;
    to.assign(bytes, bytes + n);
}

}   // namespace

void Network_API::StoreNSGameSetup(const uint8_t *bytes, int size)
{
    std::lock_guard<std::mutex> hold(Lock);
    Keep_Bytes(GameSetupBytes, bytes, size);
}

void Network_API::StoreNSAIPlayers(const uint8_t *bytes, int size)
{
    std::lock_guard<std::mutex> hold(Lock);
    Keep_Bytes(AIPlayerBytes, bytes, size);
}

void Network_API::StoreNSPlayerStats(const uint8_t *bytes, int size)
{
    std::lock_guard<std::mutex> hold(Lock);
    Keep_Bytes(PlayerStatBytes, bytes, size);
}

int Network_API::GetNSGameSetup(uint8_t *out, int room)
{
    std::lock_guard<std::mutex> hold(Lock);
    int n = static_cast<int>(GameSetupBytes.size());
    if (!out || n > room)
        return -1;
    if (n > 0)   // nothing kept: no bytes to copy (and no buffer to copy from)
        memcpy(out, GameSetupBytes.data(), static_cast<size_t>(n));
    return n;
}

NS_PlayerStat *Network_API::AddPlayer(uint16_t id, const char *name, int side)
{
    NS_PlayerStat *entry = new NS_PlayerStat{};
    entry->id = id;
    entry->side = side;
    if (name) {
        strncpy(entry->name, name, sizeof entry->name - 1);
        entry->name[sizeof entry->name - 1] = '\0';
    }
    std::lock_guard<std::mutex> hold(Lock);
    auto waiting = WaitingStats.find(id);
    if (waiting != WaitingStats.end()) {
        entry->stats = waiting->second;
        entry->statsReceived = true;
        WaitingStats.erase(waiting);
    }
    if (Last)
        Last->next = entry;
    else
        First = entry;
    Last = entry;
    entry->next = First;
    return entry;
}

NS_PlayerStat *Network_API::Find(uint16_t id)
{
    NS_PlayerStat *entry = First;
    do {
        if (entry && entry->id == id)
            return entry;
        entry = entry ? entry->next : nullptr;
    } while (entry && entry != First);
    return nullptr;
}

bool Network_API::SetPlayerStats(uint16_t id, const dt_Stats &stats)
{
    std::lock_guard<std::mutex> hold(Lock);
    NS_PlayerStat *entry = Find(id);
    if (!entry)
        return false;
    entry->stats = stats;
    entry->statsReceived = true;
    return true;
}

void Network_API::RemovePlayers()
{
    std::lock_guard<std::mutex> hold(Lock);
    WaitingStats.clear();
    if (Last)
        Last->next = nullptr;   // open the ring
    while (First) {
        NS_PlayerStat *next = First->next;
        delete First;
        First = next;
    }
    Last = nullptr;
}

std::vector<NS_PlayerStat> Network_API::CopyPlayers()
{
    std::lock_guard<std::mutex> hold(Lock);
    std::vector<NS_PlayerStat> copy;
    NS_PlayerStat *entry = First;
    do {
        if (!entry)
            break;
        copy.push_back(*entry);
        copy.back().next = nullptr;
        entry = entry->next;
    } while (entry != First);
    return copy;
}

NS_PlayerStat *Network_API::GetNSPlayerStats()
{
    std::lock_guard<std::mutex> hold(Lock);
    return First;
}

bool Network_API::GetPlayerStat(NS_PlayerStat *entry, dt_Stats *out, bool)
{
    if (!entry || !out)
        return false;
    std::lock_guard<std::mutex> hold(Lock);
    if (!entry->statsReceived)
        return false;
    *out = entry->stats;
    return true;
}

char *Network_API::GetPlayerName(unsigned short id)
{
    std::lock_guard<std::mutex> hold(Lock);
    NS_PlayerStat *entry = Find(id);
    if (!entry)
        return nullptr;
    char *copy = new char[sizeof entry->name];
    memcpy(copy, entry->name, sizeof entry->name);
    return copy;
}

void Network_API::ReleaseString(char *text)
{
    delete[] text;
}

namespace {

// A handful of connections at most are open at once (the lobby's).
constexpr int NETWORK_API_SLOTS = 8;
std::mutex HandleLock;
Network_API *HandleSlots[NETWORK_API_SLOTS] = {};

}   // namespace

Network_API_Handle Register_Network_API(Network_API *api)
{
    if (!api)
        return 0;
    std::lock_guard<std::mutex> hold(HandleLock);
    for (int i = 0; i < NETWORK_API_SLOTS; ++i)
        if (!HandleSlots[i]) {
            HandleSlots[i] = api;
            return static_cast<Network_API_Handle>(i + 1);
        }
    return 0;
}

Network_API *Resolve_Network_API(Network_API_Handle handle)
{
    if (handle == 0 || handle > NETWORK_API_SLOTS)
        return nullptr;
    std::lock_guard<std::mutex> hold(HandleLock);
    return HandleSlots[handle - 1];
}

void Unregister_Network_API(Network_API_Handle handle)
{
    if (handle == 0 || handle > NETWORK_API_SLOTS)
        return;
    std::lock_guard<std::mutex> hold(HandleLock);
    HandleSlots[handle - 1] = nullptr;
}

// The network session object: construction, the keep-alive thread, the
// per-frame update, the state sends and the shutdown.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include <cstring>
#include <string>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/lock_warning.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"
#include "host/net/connection.h"
#include "host/net/netfunc.h"
#include "host/network_api.h"
#include "render/camera.h"
#include "util/fileio.h"
#include "util/syscache.h"
#include "util/timers.h"

Network_Class *Global_Network = nullptr;
SDL_mutex *_theMutex = nullptr;

namespace {

// The waiting screen's progress bounces between 1 and 100.
constexpr int SYNC_TOP = 100;
// Frames whose received packets only wait, while the world settles.
constexpr int START_FRAMES = 10;
// The statistics go up on one send tick in this many plus one.
constexpr int STATS_TICKS = 5;
using network_local::INTERVAL_MAX;
using network_local::INTERVAL_MIN;
// netmsg: a side has lost its last building.
constexpr int MSG_LAST_BUILDING = 23;
// Bytes 215 to 217 of a unit's state packet carry the lives counters.
constexpr int LIVES_OFFSET = 215;
constexpr int AIM_UNIT_OBJECT = 4;   // the object id of the unit an aim packet speaks for

double Now(Timers_Class *timer)
{
    return timer ? timer->Total_Time() : 0.0;
}

}   // namespace

int Network_Class::ConnectionType(const char *address)
{
    if (!address)
        return -1;
    struct Name {
        const char *lower, *upper;
        int type;
    };
    // Checked in this order; the last match wins.
    static const Name names[] = {{"ipx", "IPX", 0}, {"inet", "INET", 1}, {"modem", "MODEM", 3}, {"serial", "SERIAL", 2}};
    int type = -1;
    for (const Name &n : names)
        if (strstr(address, n.lower) || strstr(address, n.upper))
            type = n.type;
    return type;
}

float Network_Class::IntervalForLatency(float seconds)
{
    if (seconds <= 0)
        return INTERVAL_MIN;
    const float half = seconds * 0.5f;
    return half < INTERVAL_MIN ? INTERVAL_MIN : half > INTERVAL_MAX ? INTERVAL_MAX : half;
}

Network_Class::Network_Class(Timers_Class *timer_, Network_API *api, CWorld *world_) : world(world_), timer(timer_)
{
    nextTickTime = Now(timer);
    for (int i = 0; i < 3; ++i)
        lives[i] = Global_Config ? Global_Config->GetLives(i) : 0;
    outPacket = new packet;
    aimPacket = new packet;
    netMessages = new Network_Messages_Class("netmsg.txt");
    tauntMessages = new Network_Messages_Class("taunts.txt");
    squadMessages = new Network_Messages_Class("netsquad.txt");
    mutex = SDL_CreateMutex();
    _theMutex = mutex;

    netAPI = api;
    if (Global_Config && Global_Config->IsOwnConnection()) {
        // A connection of our own, named by the configuration: a failure
        // leaves the session without one, and its start-up ends as a lost
        // connection.
        std::string argument = Global_Config->GetConnectionArgument();
        const int type = ConnectionType(Global_Config->GetNetAddress());
        const int hostFor = Global_Config->GetOwnConnectionHostFor();
        Network_API *own = CreateNetworkAPI();
        netAPI = nullptr;
        if (!own) {
            mt7_log(MT7_LOG_ERROR, "network: no connection object for an own connection");
        } else if (type < 0 || (hostFor > 0 ? own->HostWithThaw(type, &argument[0], hostFor)
                                            : own->ConnectWithThaw(type, &argument[0])) != 0) {
            mt7_log(MT7_LOG_ERROR, "network: the own connection (type %d) failed", type);
            ReleaseNetworkAPI(own);
        } else {
            netAPI = own;
            ownConnection = true;
        }
    }
    if (!netAPI)
        return;
    myNetworkId = netAPI->GetMyDPID();
    myObjectId = myNetworkId | 0x8000;
    // From now on this object pumps the connection, not the lobby's thread.
    netAPI->StopKeepAliveThread();
    avgLatency = static_cast<float>(netAPI->GetAverageLatency());
    stopKeepAlive = false;
    keepAliveThread = SDL_CreateThread(KeepAliveSimThread, this);
}

Network_Class::~Network_Class()
{
    // The keep-alive thread still runs when the world ends before its tenth
    // frame: stop it before the lists it reads go.
    stopKeepAlive = true;
    if (keepAliveThread)
        SDL_WaitThread(keepAliveThread, nullptr);
    StopLoadThread();
    if (mutex) {
        SDL_LockMutex(mutex);
        SDL_UnlockMutex(mutex);
        SDL_DestroyMutex(mutex);
        if (_theMutex == mutex)
            _theMutex = nullptr;
    }
    for (Entity_Class *unit : loadingList)
        unit->Release();
    for (Entity_Class *unit : aiList)
        unit->Release();
    for (Entity_Class *unit : leftSquadUnits)
        unit->Release();
    for (net_PlayerRecord &record : playerList) {
        if (record.unit) {
            record.unit->DropFlag(true);
            record.unit->Release();
        }
    }
    for (packet *p : deferredPackets)
        ReleasePacket(p);
    deferredPackets.clear();
    for (Network_Messages_Class *m : {netMessages, tauntMessages, squadMessages})
        if (m)
            m->Ref_Class::Release();
    delete outPacket;
    delete aimPacket;
    if (ownConnection) {
        netAPI->Disconnect(true);
        ReleaseNetworkAPI(netAPI);
    }
}

int KeepAliveSimThread(void *data)
{
    Network_Class *net = static_cast<Network_Class *>(data);
    // stopKeepAlive was cleared before the thread was made: a stop asked
    // for before the thread ran must not be lost.
    net->startingThread = true;
    net->netAPI->SetActiveThread();
    char project[] = "simpack.prj";
    FirstCache(project, "simcache.ini");
    while (!net->stopKeepAlive) {
        if (net->registerPending) {
            // The entry exchange runs here while the main thread loads.
            net->registerPending = false;
            net->WaitForInitialization_t();
        } else {
            net->ProcessIncomingPackets();
        }
        SDL_Delay(1);
    }
    Free_Path_And_Filename();
    LastCache();
    FreeCacheGlobals();
    net->startingThread = false;
    return 0;
}

void Network_Class::SetActiveThread()
{
    if (netAPI)
        netAPI->SetActiveThread();
}

unsigned short Network_Class::GetHostId()
{
    return netAPI ? netAPI->GetHostId() : 0;
}

int Network_Class::GetMyNetworkID()
{
    return netAPI ? netAPI->GetMyDPID() : 0;
}

bool Network_Class::AmIHost()
{
    return netAPI && myNetworkId == netAPI->GetHostId();
}

Entity_Class *Network_Class::LocalUnit() const
{
    // Without a world (a session on its own) the player's unit is the
    // global one the world would have set.
    return world ? world->GetUserEntity() : Global_User_Entity;
}

bool Network_Class::EndedHere() const
{
    // A session on its own, without a world, plays on.
    return world && world->IsEnding();
}

// ---- the frame -------------------------------------------------------------------------------

void Network_Class::ShowWaitingScreen()
{
    if (!netAPI || go || stopping || AmIHost())
        return;
    // The keep-alive thread receives GO meanwhile: it needs the lock. The
    // player may close the window, and the thread may give up on the host:
    // either ends the wait (the frame loop then sees the quit).
    const int held = ReleaseUnitsHeldHere();
    while (!go && !stopping && !AmIHost() && !gaveUpWaiting && !QuitRequested()) {
        BuildPendingGear();
        syncProgress += syncStep;
        if (syncProgress >= SYNC_TOP)
            syncStep = -1;
        else if (syncProgress < 1)
            syncStep = 1;
        if (world)
            world->DisplaySyncScreen(syncProgress);
        SDL_Delay(1);
    }
    RetakeUnits(held);
}

bool Network_Class::QuitRequested()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

bool Network_Class::CountDownStart()
{
    Entity_Class *local = LocalUnit();
    if (startCountdown != 0) {
        deferring = true;
        if (local)
            local->NetworkLockPlayer();
        --startCountdown;
        return true;
    }
    if (deferring) {
        if (local)
            local->NetworkUnlockPlayer();
        deferring = false;
    }
    return false;
}

void Network_Class::TakeOverConnection()
{
    if (!startingThread && !keepAliveThread)
        return;
    stopKeepAlive = true;
    if (keepAliveThread) {
        // The thread may be waiting for the lock this frame holds.
        const int held = ReleaseUnitsHeldHere();
        SDL_WaitThread(keepAliveThread, nullptr);
        keepAliveThread = nullptr;
        RetakeUnits(held);
    }
    // From here on the frames handle every packet and make every send, but
    // the library's own pump keeps servicing the line between them. The
    // line's protocol times its acknowledgements and repeats by that
    // service: a frame that stands still (a newcomer's model built on this
    // thread takes about a second) left them waiting, the round trip it
    // then measured was the stall, and on a lossy line every later repeat
    // waited that long and twice as long again: an entry came in half a
    // minute after a one-second stall.
    if (netAPI)
        netAPI->StartKeepAliveThread();
}

void Network_Class::UploadStats(bool final)
{
    if (!netAPI)
        return;
    // Rounds fired and seconds spent in the closing delay are no part of
    // the game (the others have stopped listening by the last upload); the
    // tallies still move, for a death asked for before the end.
    dt_Stats *stats = Global_Stats;
    dt_Stats ofTheGame{};
    if (stats && endStatsKept) {
        ofTheGame = *stats;
        ofTheGame.shots = endStats.shots;
        ofTheGame.hits = endStats.hits;
        ofTheGame.elapsedSeconds = endStats.elapsedSeconds;
        ofTheGame.further[NETWORK_STATS_ENDED] = 1;
        stats = &ofTheGame;
    }
    netAPI->UpdateUserStats(stats, final);
    ++statsUploads;
    statsUploaded = stats != nullptr;
    if (stats)
        memcpy(static_cast<void *>(&uploadedStats), stats, sizeof uploadedStats);
}

void Network_Class::UploadChangedStatsAfterTheEnd()
{
    // The others read this machine's tallies before they end, and the
    // first to end sends nothing more: a death it asked for just before
    // (its kill request and the end often arrive in one frame here) is
    // counted after this machine's upload at the end, and would reach
    // them only with the final upload, after they have stopped.
    // Only the tallies count: the clock changes every frame, and an upload
    // a frame would flood the server.
    if (!gameEnded || !Global_Stats)
        return;
    const dt_Stats &now = *Global_Stats, &sent = uploadedStats;
    if (!statsUploaded || now.kills != sent.kills || now.deaths != sent.deaths || now.score != sent.score ||
        now.teamScore != sent.teamScore || now.flagCarrierKills != sent.flagCarrierKills ||
        now.flagCarrierVictims != sent.flagCarrierVictims || now.flagsCaptured != sent.flagsCaptured ||
        now.flagsReturned != sent.flagsReturned)
        UploadStats(false);
}

bool Network_Class::FinalTalliesIn()
{
    if (!gameEnded || !netAPI)
        return true;
    // A player who left before the end sends no tallies of it: the board
    // keeps those he sent last, and nobody waits for him.
    std::string missing, gone;
    for (const NS_PlayerStat &player : netAPI->CopyPlayers()) {
        if (player.id == myNetworkId || (player.statsReceived && player.stats.further[NETWORK_STATS_ENDED]))
            continue;
        std::string &list = HasLeft(player.id) ? gone : missing;
        list += (list.empty() ? "" : ", ") + std::string(player.name, strnlen(player.name, 15));
    }
    if (!gone.empty() && !leaversLogged)
        mt7_log(MT7_LOG_INFO, "network: %s left before the end; the statistics keep the tallies sent before",
                gone.c_str());
    leaversLogged = leaversLogged || !gone.empty();
    if (missing.empty())
        return true;
    // By the wall clock: frames of a fixed step may run faster than it,
    // and the others' uploads take their time over the line.
    const double now = WallClock();
    if (talliesAskedAt < 0)
        talliesAskedAt = now;
    if (now - talliesAskedAt < network_local::FINAL_TALLIES_WAIT)
        return false;
    if (!talliesWaitOver)
        mt7_log(MT7_LOG_ERROR, "network: no tallies of the end came from %s; the statistics keep their last",
                missing.c_str());
    talliesWaitOver = true;
    return true;
}

bool Network_Class::Tick(double now)
{
    // A tick due more than an interval ahead falls due now: the clock went
    // back, and the tick would otherwise wait hours for it to catch up.
    if (now < nextTickTime && !network_local::Clock_Went_Back(now, nextTickTime, INTERVAL_MAX))
        return false;
    // An upload on every sixth tick.
    if (statsCountdown-- == 0) {
        UploadStats(false);
        statsCountdown = STATS_TICKS;
    }
    nextTickTime = now + packetInterval;
    return true;
}

void Network_Class::UpdateRemoteUnits()
{
    Entity_Class *local = LocalUnit();
    Camera_Class *camera = Global_Camera;
    if (!camera || !terrain)
        return;
    for (net_PlayerRecord &record : playerList) {
        Entity_Class *unit = record.unit;
        if (!record.active || !unit || unit == local || !unit->IsAlive() || unit->isInitializing() ||
            !unit->IsInWorld())
            continue;
        unit->NetworkUpdateControls(*camera, *terrain, frameTime);
    }
}

void Network_Class::Update(CTerrain &terrain_, double frameTime_)
{
    const double now = Now(timer);
    BuildPendingGear();
    ShowWaitingScreen();
    // Left without the host's go (a quit, or no host): nothing to play.
    if (netAPI && !go && !AmIHost() && !stopping)
        return;
    Network_Units_Lock units(this);
    TakeHostsSpawnPoint();
    if (CountDownStart())
        return;
    TakeOverConnection();
    // The first time through, every player hears that this one has started
    // (another side's start releases a held start there).
    const bool first = !started && !stopping;
    started = true;
    if (first)
        SendStarted(0);
    if (playStartTime < 0)
        CountTraffic(now);
    HoldUntilPlayersCome();

    if (lastFrameTime != 0 && now > lastFrameTime) {
        const double rate = 1.0 / (now - lastFrameTime);
        frameRate = frameRate != 0 ? (rate + frameRate) * 0.5 : rate;
    }
    terrain = &terrain_;
    lastFrameTime = now;
    frameTime = frameTime_;

    // Once the mission has ended the session still receives, checks
    // nothing, and sends only a state that tells of a death.
    if (!EndedHere()) {
        const bool sendTick = Tick(now);
        UpdateDeadPlayer();
        Entity_Class *local = LocalUnit();
        if (local && local->GetBrain())
            local->GetBrain()->NetworkSendPacket(local);
        BroadcastDataPacket(outPacket, false, now);
        avgLatency = netAPI ? static_cast<float>(netAPI->GetAverageLatency()) / 1000.0f : 0.0f;
        if (avgLatency < 0)
            avgLatency = 0;
        packetInterval = IntervalForLatency(avgLatency);
        UpdateRemoteUnits();
        if (AmIHost()) {
            UpdateNetworkAI(sendTick, now);
            UpdateRespawns();
        }
        CheckVictoryConditions();
    } else {
        SendDeathsAfterTheEnd(now);
    }
    NameUnnamedPlayers();
    ProcessIncomingPackets();
    UploadChangedStatsAfterTheEnd();
    if (netAPI)
        netAPI->FlushNetwork();
    UpdateLockWarning();
}

// The world's frame runs this before its units, and each unit's own step
// renews the warning again; a guided missile that flies at the player
// raises it after that in its own step.
void Network_Class::UpdateLockWarning()
{
    if (Entity_Class *local = LocalUnit())
        Renew_Lock_Warning(*local);
}

namespace {

// The unit sets the firing bit only when its weapon has a round ready at
// the moment the packet is made; a weapon that fires as soon as its round
// is ready is seldom caught so, and with a fixed frame step never: the
// other machines' copy of a player holding the trigger would never fire.
// A player who fired since the last packet, or fires now, with a sound
// weapon that has rounds left, is firing for the others; so is a computer
// unit.
void Mark_Firing(packet &p, Entity_Class *local, bool fired)
{
    const CWeapon *w = local->GetWeapon(local->GetActiveWeapon() - 1);
    if (!fired || !w || w->GetAmmoLeft() <= 0 || w->IsDamaged())
        return;
    uint16_t flags = 0;
    if (Packet_Get_U16(p, DATA_FLAGS, flags))
        Packet_Put_U16(p, DATA_FLAGS, static_cast<uint16_t>(flags | DATA_FLAG_FIRING));
}

// A computer unit's firing flag only lets its brain pull the trigger
// (between bursts, or without a target in its sights, it does not): what
// the brain did is the selected weapon's trigger as it last set it.
bool Pulls_Trigger(Entity_Class *unit)
{
    const CWeapon *w = unit->GetWeapon(unit->GetActiveWeapon() - 1);
    return w && w->IsNetTriggered();
}

bool Aim_Is_Of(const packet &aim, const Entity_Class *unit)
{
    uint16_t object = 0;
    return Packet_Get_U16(aim, AIM_UNIT_OBJECT, object) && object == static_cast<uint16_t>(unit->GetObjectId());
}

}   // namespace

void Network_Class::BroadcastDataPacket(packet *buffer, bool reliable, double now)
{
    Entity_Class *local = LocalUnit();
    if (!local || !buffer || !netAPI)
        return;
    // Sides 1 and 2 need a living captain; the local player counts when the
    // configuration made him his side's. The lobby makes only the host a
    // captain (his team 1's, marked in its team list); team 2 has none there
    // until the host names one, and here gets its player of the lowest
    // network id.
    bool captainSeen[2] = {};
    // Each player's packet carries the lock and laser of this frame; the
    // merge spends them, so they are given again for every packet.
    const bool locked = targetLocked, laser = laserActive;
    const int localSide = local->GetSide();
    if (Global_Config && Global_Config->IsCaptain() && (localSide == 1 || localSide == 2))
        captainSeen[localSide - 1] = true;
    for (net_PlayerRecord &record : playerList) {
        Entity_Class *unit = record.unit;
        if (!unit)
            continue;
        const int side = unit->GetSide();
        if (unit->IsAlive() && unit->IsCaptain() && (side == 1 || side == 2))
            captainSeen[side - 1] = true;
        if (unit == local || !record.active)
            continue;
        const bool due = now == unit->GetLastPacketTime() || now > unit->GetNextPacketTime();
        if (!due) {
            if (local->IsFiringWeapon())
                unit->SetNeedToFire(true);
            continue;
        }
        targetLocked = locked;
        laserActive = laser;
        SendStateTo(unit, buffer, unit->needToFire() || local->IsFiringWeapon(), reliable, now);
        const float lag = static_cast<float>(netAPI->GetPlayerLatency(unit->GetNetworkId())) / 1000.0f;
        unit->SetLagTime(lag);
        unit->SetPacketInterval(IntervalForLatency(lag));
        unit->SetNextPacketTime(now + unit->GetPacketInterval());
    }
    for (int side = 1; side <= 2; ++side)
        if (!captainSeen[side - 1])
            SelectNewCaptain(side, -1);
}

void Network_Class::SendStateTo(Entity_Class *player, packet *buffer, bool fired, bool reliable, double now)
{
    Entity_Class *local = LocalUnit();
    *buffer = packet();
    local->CreateDataPacket(buffer, now, fired, local->GetNumberFiring(), player->GetPacketInterval());
    Mark_Firing(*buffer, local, fired);
    MergeDataWithAim(buffer, *aimPacket);
    PutLives(*buffer);
    player->SetLastPacketTime(now);
    SendPacketToPlayer(buffer, player->GetNetworkId(), reliable);
    player->SetNeedToFire(false);
}

void Network_Class::PutLives(packet &p) const
{
    for (int i = 0; i < 3; ++i)
        Packet_Put_U8(p, LIVES_OFFSET + i, static_cast<uint8_t>(lives[i]));
}

void Network_Class::SendComputerUnitState(Entity_Class *unit, bool fired, bool reliable, double now)
{
    *outPacket = packet();
    unit->CreateDataPacket(outPacket, now, fired, nullptr, 0);
    Mark_Firing(*outPacket, unit, fired);
    // The aim buffer holds the aim of whichever unit wrote it last; a
    // computer unit carries only its own, never the player's.
    if (aimPacket && Aim_Is_Of(*aimPacket, unit))
        MergeDataWithAim(outPacket, *aimPacket);
    // A client takes the side games' lives from every walker state the host
    // sends, its computer walkers' as its player's.
    if (Packet_Type(*outPacket) == Packet_Kind_Value('B', 'G'))
        PutLives(*outPacket);
    SendPacketToAll(outPacket, reliable);
    unit->SetNeedToFire(false);
}

// The state goes out at the start of the frame, when a gun that fired in
// the last one waits for its next round and one that waits has let go of
// its trigger: the unit's own test of its weapon never finds it firing. As
// for the player, firing since the last packet, or now, is carried.
void Network_Class::UpdateNetworkAI(bool sendTick, double now)
{
    Entity_Class *local = LocalUnit();
    for (Entity_Class *unit : aiList) {
        if (!unit || unit->isRemote() || unit == local)
            continue;
        if (sendTick)
            SendComputerUnitState(unit, unit->needToFire() || Pulls_Trigger(unit), false, now);
        else if (Pulls_Trigger(unit))
            unit->SetNeedToFire(true);
    }
}

bool Network_Class::LifeChangedSinceTheEnd(Entity_Class *unit)
{
    const int life = unit->GetLifeNumber();
    const auto noted = livesSentAfterTheEnd.try_emplace(unit->GetObjectId(), life);
    if (noted.second)
        return true;
    if (noted.first->second == life)
        return false;
    noted.first->second = life;
    return true;
}

void Network_Class::SendDeathsAfterTheEnd(double now)
{
    // The others hear of a death of a unit this machine owns only through
    // its state packets, and those stop once the game has ended here: a
    // death in the last frames, before the next packet to a player fell
    // due (the end often comes in the frame of the kill), or one a kill
    // request brings after the end, would never reach them, and they would
    // end without it on their tallies. So each owned unit's state goes out
    // once more, reliably, at the end and after each later death.
    if (!netAPI || !outPacket)
        return;
    Entity_Class *local = LocalUnit();
    if (local && LifeChangedSinceTheEnd(local))
        for (net_PlayerRecord &record : playerList)
            if (record.unit && record.unit != local && record.active)
                SendStateTo(record.unit, outPacket, false, true, now);
    if (!AmIHost())
        return;
    for (Entity_Class *unit : aiList)
        if (unit && !unit->isRemote() && unit != local && LifeChangedSinceTheEnd(unit))
            SendComputerUnitState(unit, false, true, now);
}

void Network_Class::AddPlayer(Entity_Class *unit, bool active)
{
    if (!unit)
        return;
    unit->Add_Ref();
    net_PlayerRecord record;
    record.active = active ? 1 : 0;
    record.unit = unit;
    playerList.push_back(record);
}

void Network_Class::SendLeave()
{
    packet leave;
    Packet_Put_U16(leave, 2, Packet_Kind_Value('L', 'V'));
    Packet_Put_U16(leave, 4, static_cast<uint16_t>(myObjectId));
    SendPacketToAll(&leave, true);
}

void Network_Class::StopNetwork()
{
    started = false;
    stopping = true;
    TakeOverConnection();
    StopLoadThread();
    UploadStats(true);
    // The score board's tallies as this machine last had them.
    if (netAPI)
        for (const NS_PlayerStat &player : netAPI->CopyPlayers())
            if (player.statsReceived)
                mt7_log(MT7_LOG_INFO, "network: %.15s has %d kills and %d deaths", player.name,
                        static_cast<int>(player.stats.kills), static_cast<int>(player.stats.deaths));
    SendLeave();
    CountTraffic(Now(timer));
    if (netAPI) {
        netAPI->FlushNetwork();
        if (!ownConnection)
            netAPI->StartKeepAliveThread();
    }
}

void Network_Class::CountTraffic(double now)
{
    NetConnection *dp = netAPI ? netAPI->GetDP() : nullptr;
    if (!dp)
        return;
    const NetConnection::Traffic_Count t = dp->Traffic();
    const uint32_t count[4] = {t.sentPackets, t.sentBytes, t.receivedPackets, t.receivedBytes};
    if (playStartTime < 0) {
        playStartTime = now;
        memcpy(playStartTraffic, count, sizeof count);
        return;
    }
    // Seconds of game time: the session sends by that clock.
    const double seconds = now - playStartTime;
    if (seconds <= 0)
        return;
    double rate[4];
    for (int i = 0; i < 4; ++i)
        rate[i] = static_cast<double>(count[i] - playStartTraffic[i]) / seconds;
    mt7_log(MT7_LOG_INFO,
            "network: in %.1f s of play this machine sent %.1f packets (%.0f bytes) and received %.1f packets "
            "(%.0f bytes) a second",
            seconds, rate[0], rate[1], rate[2], rate[3]);
}

// ---- the game state's accessors ---------------------------------------------------------------

Squad_Class *Network_Class::GetSquad(int side) const
{
    return side >= 1 && side <= 3 ? squads[side - 1] : nullptr;
}

void Network_Class::SetSquad(int side, Squad_Class *squad)
{
    if (side >= 1 && side <= 3)
        squads[side - 1] = squad;
}

void Network_Class::SetRespawnInterval(int side, double seconds, bool wave)
{
    if (side < 1 || side > 3)
        return;
    respawnInterval[side - 1] = seconds;
    waveRespawn[side - 1] = wave;
}

double Network_Class::GetRespawnInterval(int side) const
{
    return side >= 1 && side <= 3 ? respawnInterval[side - 1] : 0.0;
}

bool Network_Class::IsWaveRespawn(int side) const
{
    return side >= 1 && side <= 3 && waveRespawn[side - 1];
}

int Network_Class::GetLives(int side) const
{
    return side >= 1 && side <= 3 ? lives[side - 1] : 0;
}

int Network_Class::GetBuildingCount(int side) const
{
    return side == 1 || side == 2 ? buildingCount[side - 1] : 0;
}

void Network_Class::IncrementBuildingCount(int side)
{
    if (side == 1 || side == 2)
        ++buildingCount[side - 1];
}

void Network_Class::DecrementBuildingCount(int side)
{
    if (side != 1 && side != 2)
        return;
    // A building counted in before the session existed, or one that falls
    // twice, must not take the count below 0: the strategic end waits for
    // exactly 0.
    if (buildingCount[side - 1] <= 0) {
        mt7_log(MT7_LOG_ERROR, "network: a building of side %d fell, but none was standing", side);
        return;
    }
    if (--buildingCount[side - 1] != 0 || !Global_Config || Global_Config->GetMpGameType() != MP_STRATEGIC)
        return;
    // The side's last building: its players may not come back any more.
    lives[side - 1] = 1;
    if (Global_Console)
        if (const char *text = GetNetworkMessage(MSG_LAST_BUILDING)) {
            const std::string line = Network_Messages_Class::Format(text, std::to_string(side).c_str());
            Global_Console->SetMessageText("%s", line.c_str());
            mt7_log(MT7_LOG_INFO, "network: %s", line.c_str());
        }
}

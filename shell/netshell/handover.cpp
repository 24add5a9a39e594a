/*
 * Carries a game from the lobby into the simulation and brings its results back.
 * ns_PrepareHandOver makes, connects and registers a session object and parks it in g_prepared;
 * ns_HandOver takes it from there, or has one made on the spot, stores the lobby's records in it
 * and fills the transfer blocks. LaunchGame runs this with the lobby's globals and then asks the
 * shell to start the simulation. Afterwards the ns_TakeBack functions resolve the handle left in
 * SimData and read the setup and tallies out of the same session. A prepared session that is not
 * handed over has to be closed with ns_DropPreparedHandOver.
 */
#include "shell/netshell/handover.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/core/ovu_shellui.h"
#include "host/mt7_log.h"
#include "host/network_api.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/transfer_block.h"

namespace {

// The player reads this one line for every failed launch; the particular reason goes to the log
// only.
const char *const LAUNCH_FAILED_LINE = "The game could not be started: its network session is not available.";

// Lobby game types 0 to 4 to the simulation's game modes.
const int GAME_MODES[ns_GameSpecs::TYPE_COUNT] = {6, 1, 2, 5, 3};
// The mode that lobby type 0 maps to in the table above; the one-kill rule in ns_FillSimData
// depends on the two agreeing.
const int GAME_MODE_DUEL = 6;
const int VICTORY_ON_FIRST_HIT = 1;
const int VICTORY_ONE_KILL = 2;
// Used for a player whose group is neither 1 nor 2.
const int TEAM_DEFAULT = 1;
const int PLAYER_NUMBER = 1;

// Transport setup types 1 to 4 to the simulation's connection kinds.
const int CONNECTION_KINDS[] = {1, 0, 3, 2};
// The same kinds in the library's numbering, by the simulation's kind.
const int LIBRARY_KINDS[] = {NETFunc::IPX, NETFunc::Internet, NETFunc::NullModem, NETFunc::Modem};

// ns_ConnectionKind gives -1 for a missing or unknown setup, so the index is checked before the
// table is read. Setup type 1 becomes kind 1 and then NETFunc::Internet; type 4 becomes kind 2 and
// then NETFunc::NullModem.
int Library_Kind(int kind)
{
    return kind >= 0 && kind < 4 ? LIBRARY_KINDS[kind] : -1;
}

// A list's records packed one after another (a length byte and the packed
// bytes each), as many as fit one record body.
template <class T>
std::vector<uint8_t> Pack_List(const std::vector<T> &list)
{
    std::vector<uint8_t> bytes;
    // Each record is taken by value because Pack writes into it and the caller's list is const.
    for (T record : list) {
        record.Pack();
        // The 1 is the length byte, so a 40-byte record needs 41 bytes of room. The first record
        // that does not fit ends the list, even if a later, smaller one would still fit.
        if (bytes.size() + 1 + record.m_size > static_cast<size_t>(NF_BODY_MAX))
            break;
        bytes.push_back(record.m_size);
        bytes.insert(bytes.end(), record.m_body, record.m_body + record.m_size);
    }
    return bytes;
}

// The game's session made before the lobby is left, until the hand-over
// takes it.
struct Prepared_Session {
    // A null api means that nothing is prepared, and the handle has a meaning only beside a
    // non-null one.
    Network_API *api = nullptr;
    Network_API_Handle handle = 0;
};
Prepared_Session g_prepared;

// Copes with a null net, which is one of the failures it reports: the log line is then all there
// is.
void Fail_Launch(NETFunc *net, const char *why)
{
    mt7_log(MT7_LOG_ERROR, "lobby: no launch: %s", why);
    if (net)
        net->PushErrorMessage(LAUNCH_FAILED_LINE);
}

// A session object connected to the lobby's connection, or null.
Network_API *Make_Session(NETFunc *net, const nf_PlayerSetup &player)
{
    Network_API *api = CreateNetworkAPI();
    if (!api)
        return nullptr;
    const int kind = ns_ConnectionKind(net->GetTransportSetup());
    // Zero is success here. On failure the fresh object is released at once, so a caller gets
    // either a connected session or null and has nothing to clean up.
    if (api->ConnectExisting(Library_Kind(kind), net->GetDP(), net->GetPlayer()->GetId(), player.GetName()) != 0) {
        ReleaseNetworkAPI(api);
        return nullptr;
    }
    // The caller now owns the session, which has no handle yet; ns_PrepareHandOver registers it.
    return api;
}

// Stores the three lobby records as packed bytes. The game setup kept here is what
// ns_TakeBackGameSetup unpacks after the game.
void Keep_Records(Network_API *api, NETFunc *net, const nf_GameSetup &game)
{
    const std::vector<uint8_t> ai = Pack_List(net->GetAIPlayers());
    api->StoreNSAIPlayers(ai.data(), static_cast<int>(ai.size()));
    // Packing changes the record, so a copy is packed and the caller's setup stays as it was.
    nf_GameSetup packed = game;
    packed.Pack();
    api->StoreNSGameSetup(packed.m_body, packed.m_size);
    const std::vector<uint8_t> stats = Pack_List(net->GetPlayerStats());
    api->StoreNSPlayerStats(stats.data(), static_cast<int>(stats.size()));
}

void Fill_Gear(dt_Gear &gear, const nf_GameSetup &game, const nf_PlayerSetup &player, mt7_ShellBase *shell)
{
    // The game's valid-weapon flags, one per weapon sub-class.
    static_assert(MT7_WEAPON_CLASS_COUNT == nf_GameSetup::WEAPON_FLAGS, "one flag per weapon sub-class");
    bool allowed[MT7_WEAPON_CLASS_COUNT];
    for (int i = 0; i < MT7_WEAPON_CLASS_COUNT; ++i)
        allowed[i] = game.IsValidWeapon(i);
    mt7_transferGearData(shell, &gear, player.GetChassisName(), player.GetVariantName(), allowed);
    // Set after the gear transfer, so the camouflage chosen in the lobby is the value that stands.
    gear.camouflage.Set(player.GetCammoFile());
}

// What the simulation is handed, for whoever reads the run's log.
void Log_Hand_Over(const SimData &sim)
{
    const dt_MultiPlayer &mp = sim.mission.multiPlayer;
    const dt_Gear &gear = mp.gears[0];
    // The precision of "%.*s" must be an int, so the lengths are converted; it also limits how
    // much of each text is printed.
    auto n = [](size_t length) { return static_cast<int>(length); };
    mt7_log(MT7_LOG_INFO,
            "lobby: hand-over: game mode %d, world \"%.*s\", team %d%s, gear \"%.*s\" \"%.*s\" camouflage "
            "\"%.*s\", limits %d min %d kills %d score %d lives",
            static_cast<int>(mp.gameMode), n(sim.world.length()), sim.world.c_str(), static_cast<int>(mp.team),
            mp.captain ? " captain" : "", n(gear.chassis.length()), gear.chassis.c_str(),
            n(gear.variant.name.length()), gear.variant.name.c_str(), n(gear.camouflage.length()),
            gear.camouflage.c_str(), static_cast<int>(mp.timeLimit), static_cast<int>(mp.killLimit),
            static_cast<int>(mp.scoreLimit), static_cast<int>(mp.lives[0]));
}

}   // namespace

// The range check keeps the table index valid. Type 0 gives mode 6 and type 3 gives mode 5.
int ns_GameMode(ns_GameSpecs::Type type)
{
    return type >= 0 && type < ns_GameSpecs::TYPE_COUNT ? GAME_MODES[type] : -1;
}

int ns_ConnectionKind(const NETFunc::TransportSetup *setup)
{
    if (!setup)
        return -1;
    // Setup types count from 1 and the table from 0, hence the subtraction: type 2 reads entry 1
    // and gives kind 0.
    const int type = setup->GetType();
    if (type >= 1 && type <= 4)
        return CONNECTION_KINDS[type - 1];
    mt7_log(MT7_LOG_ERROR, "vesk-win32: %s stubbed at %s:%d", "LaunchGame", __FILE__, __LINE__);
    return -1;
}

void ns_FillSimData(SimData *sim, const nf_GameSetup &game, const nf_PlayerSetup &player, const NETFunc::Player &me,
                    mt7_ShellBase *shell)
{
    if (!sim)
        return;
    dt_MultiPlayer &mp = sim->mission.multiPlayer;
    sim->world.Set(game.GetFileName());
    Fill_Gear(mp.gears[0], game, player, shell);
    // Set before the kill limit is worked out below, since the one-kill rule reads the mode back.
    mp.gameMode = ns_GameMode(game.GetType());
    const int group = me.GetGroup();
    // The group is taken over as the team number only for 1 and 2; a player in group 0 plays in
    // team 1.
    mp.team = group == 1 || group == 2 ? group : TEAM_DEFAULT;
    mp.playerNumber = PLAYER_NUMBER;
    for (int32_t &lives : mp.lives)
        lives = game.GetLives();
    // One kill decides only a game of type 0 (mode 6) with victory condition 2. There the limit
    // becomes 1 whatever the setup says; a type 1 game with the same condition keeps its own kill
    // limit.
    const bool oneKill = mp.gameMode == GAME_MODE_DUEL && game.GetVictoryCondition() == VICTORY_ONE_KILL;
    mp.killLimit = oneKill ? 1 : game.GetKillLimit();
    mp.scoreLimit = game.GetScoreLimit();
    mp.timeLimit = game.GetTimeLimit();
    mp.victoryOnFirstHit = game.GetVictoryCondition() == VICTORY_ON_FIRST_HIT ? 1 : 0;
    mp.friendlyFire = game.IsFriendlyFire() ? 1 : 0;
    mp.captain = me.IsGroupMaster() ? 1 : 0;
}

bool ns_PrepareHandOver(NETFunc *net, const nf_PlayerSetup &player)
{
    // A repeated call keeps the first session, so preparing in the window and handing over later
    // use the same one.
    if (g_prepared.api)
        return true;
    if (!net) {
        Fail_Launch(net, "no network library");
        return false;
    }
    Network_API *api = Make_Session(net, player);
    if (!api) {
        Fail_Launch(net, "the game's session could not be made or connected");
        return false;
    }
    const Network_API_Handle handle = Register_Network_API(api);
    if (!handle) {
        // The session is already connected here, so it is disconnected before it is released.
        api->Disconnect(false);
        ReleaseNetworkAPI(api);
        Fail_Launch(net, "no handle left for the game's session");
        return false;
    }
    g_prepared = {api, handle};
    return true;
}

void ns_DropPreparedHandOver()
{
    if (!g_prepared.api)
        return;
    // The handle goes first, so that it can no longer lead to the session while that is being
    // closed and released.
    Unregister_Network_API(g_prepared.handle);
    g_prepared.api->Disconnect(false);
    ReleaseNetworkAPI(g_prepared.api);
    g_prepared = {};
}

bool ns_HandOver(NETFunc *net, const nf_GameSetup &game, const nf_PlayerSetup &player, ShellData *shellData,
                 SimData *sim, mt7_ShellBase *shell)
{
    if (!net || !shellData || !sim) {
        // A session prepared earlier would otherwise stay connected with no launch to use it.
        ns_DropPreparedHandOver();
        Fail_Launch(net, net ? "no transfer block" : "no network library");
        return false;
    }
    if (!ns_PrepareHandOver(net, player))
        return false;
    Network_API *api = g_prepared.api;
    const Network_API_Handle handle = g_prepared.handle;
    // From here on the session is reached through the handle in SimData, and a later
    // ns_DropPreparedHandOver must not close it.
    g_prepared = {};
    shellData->inGame = 1;
    shellData->gameType = GAME_MULTI_PLAYER;
    shellData->multiplayer = 1;
    sim->netAPI = handle;
    sim->gameType = GAME_MULTI_PLAYER;
    Keep_Records(api, net, game);
    // Started after the records are stored, so the session is complete before its second thread
    // runs.
    api->StartKeepAliveThread();
    ns_FillSimData(sim, game, player, *net->GetPlayer(), shell);
    Log_Hand_Over(*sim);
    return true;
}

bool ns_TakeBackGameSetup(const SimData *sim, nf_GameSetup &game)
{
    Network_API *api = sim ? Resolve_Network_API(sim->netAPI) : nullptr;
    if (!api)
        return false;
    uint8_t bytes[NF_BODY_MAX];
    // The result is the number of bytes written; zero or less means no setup was kept.
    const int size = api->GetNSGameSetup(bytes, sizeof bytes);
    if (size <= 0)
        return false;
    // Unpacking works on a copy, so a record that fails halfway leaves the caller's setup
    // untouched.
    nf_GameSetup kept = game;
    kept.SetPacked(bytes, size);
    if (!kept.UnpackRecord())
        return false;
    game = kept;
    return true;
}

std::vector<nf_PlayerStat> ns_TakeBackTallies(const SimData *sim)
{
    std::vector<nf_PlayerStat> tallies;
    Network_API *api = sim ? Resolve_Network_API(sim->netAPI) : nullptr;
    if (!api)
        return tallies;
    for (const NS_PlayerStat &entry : api->CopyPlayers()) {
        nf_PlayerStat stat;
        NETFunc::KeyStruct key;
        // The key is the raw bytes of the id, with their count as its length.
        key.len = sizeof entry.id;
        memcpy(key.buf, &entry.id, sizeof entry.id);
        stat.SetKey(&key);
        // The name field may be filled to its end without a terminator, so the length is bounded
        // before the string is made.
        stat.SetName(std::string(entry.name, strnlen(entry.name, sizeof entry.name)).c_str());
        stat.SetGroup(static_cast<char>(entry.side));
        stat.SetKills(entry.stats.kills);
        stat.SetDeaths(entry.stats.deaths);
        stat.SetShots(entry.stats.shots);
        stat.SetHits(entry.stats.hits);
        stat.SetScore(entry.stats.score);
        stat.SetFlags(entry.stats.flagsCaptured);
        stat.SetReturns(entry.stats.flagsReturned);
        stat.SetHoldKills(entry.stats.flagCarrierKills);
        stat.SetHolderKills(entry.stats.flagCarrierVictims);
        const double seconds = entry.stats.elapsedSeconds;
        // Converting a double outside the target's range is undefined, and a 32-bit unsigned long
        // ends at 4294967295. Negative times, times of 4.0e9 or more and NaN, which fails both
        // comparisons, become 0.
        stat.SetTime(seconds > 0.0 && seconds < 4.0e9 ? static_cast<unsigned long>(seconds) : 0);
        tallies.push_back(stat);
    }
    return tallies;
}

bool ns_AwaitStatus(NETFunc *net, int status, int deadlineMs)
{
    if (!net)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
        // The whole queue is emptied before the status is looked at, since handling a message may
        // change it. GetMessage passes ownership, so each message is deleted here.
        while (NETFunc::Message *m = net->GetMessage()) {
            net->HandleMessage(m);
            delete m;
        }
        if (net->Status() == status)
            return true;
        // Tested after the status, so even a deadline of 0 gives one full pass, and a status
        // reached in the last pass still counts.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LaunchGame()
{
    if (!g_netfunc) {
        mt7_log(MT7_LOG_ERROR, "lobby: broken invariant: g_netfunc");
        ns_DropPreparedHandOver();
        return;
    }
    // Without a shell both blocks are null and ns_HandOver refuses, which is why g_shellbase is
    // used unchecked further down.
    ShellData *shellData = g_shellbase ? g_shellbase->GetShellDataTransfer() : nullptr;
    SimData *sim = g_shellbase ? g_shellbase->GetSimDataTransfer() : nullptr;
    if (!ns_HandOver(g_netfunc, g_gamesetup, g_playersetup, shellData, sim, g_shellbase))
        return;
    // The lobby after the game finds the profile played under by this name:
    // the library knows the player by his login only.
    shellData->pilotName.Set(g_netshell ? g_netshell->ProfileName() : nullptr);
    g_shellbase->SetStringAtt(0, "");
    // The launch is requested before the user interface is told to shut down, as the shell's loop
    // ends with that shutdown.
    g_shellbase->LaunchSim();
    if (g_shellbase->GetUi())
        g_shellbase->GetUi()->RequestShutdown();
}

void LeaveMainMenu()
{
    if (g_shellbase)
        g_shellbase->SetIntAtt(MT7_ATT_LOBBY, 1);
}

void EnterMainMenu()
{
    if (!g_shellbase)
        return;
    mt7_uimActionNetShellReturn back(g_shellbase);
    back.Execute(nullptr, 3, 0);
    // Cleared only after the return action has run, undoing what LeaveMainMenu set.
    g_shellbase->SetIntAtt(MT7_ATT_LOBBY, 0);
}

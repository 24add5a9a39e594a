// Joining, starting and leaving: each session packet handled from
// hand-made bytes on a session of its own, short and foreign packets
// refused, the hold of the start, and the entry exchange of a client
// session with a host played by the bare library over our server.
#include "simnet/network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/building.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/artillery.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/net/netfunc.h"
#include "host/network_api.h"
#include "terrain/terrain.h"
#include "util/syscache.h"
#include "util/timers.h"
#include "tests/simnet/network_game.h"
#include "tests/simnet/network_session_fixture.h"
#include "tests/support/box_mesh.h"
#include "tests/support/log_capture.h"
#include "tests/support/net_scenarios.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace network_session_test {

TEST_F(NetworkSession, WorldStatusSetsLifePointsUpToTheFirstEmptySlotAndKillsUnitsGivenNone)
{
    Entity_Class *a = Unit(0x0101, 1, 1), *b = Unit(0x0202, 2, 2), *c = Unit(0x0303, 2, 3);
    c->SetLifePoints(77);
    Start();
    std::vector<uint8_t> bytes(120, 0);
    const uint16_t ids[] = {0x0101, 0x0202, 0, 0x0303};
    const uint32_t points[] = {50, 0, 0, 9};
    for (int slot = 0; slot < 4; ++slot) {
        bytes[2 * slot] = static_cast<uint8_t>(ids[slot]);
        bytes[2 * slot + 1] = static_cast<uint8_t>(ids[slot] >> 8);
        for (int k = 0; k < 4; ++k)
            bytes[40 + 4 * slot + k] = static_cast<uint8_t>(points[slot] >> (8 * k));
    }
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'S', bytes)));
    EXPECT_EQ(a->GetLifePoints(), 50);
    EXPECT_TRUE(a->IsAlive());
    EXPECT_FALSE(b->IsAlive());
    EXPECT_TRUE(b->GotDeathPacket());
    EXPECT_EQ(c->GetLifePoints(), 77);   // after the empty slot
    EXPECT_TRUE(c->IsAlive());

    // A world status one byte short is refused unread.
    Log_Capture log;
    packet *shortOne = Make('W', 'S', bytes);
    shortOne->length = 123;
    a->SetLifePoints(1);
    EXPECT_TRUE(net->ProcessPacket(shortOne));
    EXPECT_EQ(a->GetLifePoints(), 1);
    EXPECT_TRUE(log.Contains("WS packet of 123 bytes"));
}

// A player who left the game and comes back has his old unit's id: the
// host's welcome may list that unit dead, and his own new unit lives on.
TEST_F(NetworkSession, WorldStatusLeavesThisMachinesOwnUnitAlone)
{
    Entity_Class *local = Local(), *other = Unit(0x0202, 2, 2);
    local->SetLifePoints(40);
    Start();
    std::vector<uint8_t> bytes(120, 0);
    const uint16_t ids[] = {0x8000, 0x0202};
    for (int slot = 0; slot < 2; ++slot) {
        bytes[2 * slot] = static_cast<uint8_t>(ids[slot]);
        bytes[2 * slot + 1] = static_cast<uint8_t>(ids[slot] >> 8);
    }
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'S', bytes)));
    EXPECT_TRUE(local->IsAlive());
    EXPECT_EQ(local->GetLifePoints(), 40);
    EXPECT_FALSE(local->GotDeathPacket());
    EXPECT_FALSE(other->IsAlive());
}

TEST_F(NetworkSession, AStartedPacketFromAnotherSidesPlayerReleasesTheHold)
{
    config.SetMpGameType(3);
    Local();
    Entity_Class *friendUnit = Unit(0x8002, 1, 2), *foe = Unit(0x8003, 2, 3);
    friendUnit->SetRemote();
    foe->SetRemote();
    Start();
    // Capture the flag holds the start with text 22 until the other side
    // is in.
    EXPECT_STREQ(console.GetMessageText(), "text 22");
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'P', {0x02, 0x80})));
    EXPECT_FALSE(net->IsWaitingForPlayers());
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'P', {0x00, 0x80})));   // the local unit itself
    EXPECT_FALSE(net->IsWaitingForPlayers());
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'P', {0x03})));   // cut short
    EXPECT_FALSE(net->IsWaitingForPlayers());
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'P', {0x03, 0x80})));
    EXPECT_TRUE(net->IsWaitingForPlayers());
    net->Update(terrain, 1.0 / 60);
    EXPECT_STREQ(console.GetMessageText(), " ");
}

TEST_F(NetworkSession, OtherGameTypesDoNotHoldTheStart)
{
    config.SetMpGameType(1);
    Local();
    Start();
    EXPECT_STREQ(console.GetMessageText(), " ");
}

TEST_F(NetworkSession, ALeavingPlayersUnitDiesAndLeavesTheListsWithANotice)
{
    Local();
    Entity_Class *other = Unit(0x8002, 2, 2);
    other->SetPlayerName("bob");
    Start();
    net->AddPlayer(other, true);
    ASSERT_EQ(net->GetPlayerList().size(), 1u);
    EXPECT_TRUE(net->ProcessPacket(Make('L', 'V', {0x00, 0x80}, 2)));   // the local unit: ignored
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('L', 'V', {0x02, 0x80}, 3)));   // not from its player
    EXPECT_TRUE(log.Contains("a leave for unit 32770 from player 3"));
    EXPECT_TRUE(other->IsAlive());
    // His lock on a unit here marks it "targeted" until he lets it go.
    other->SetRemote();
    other->FitFireControl(new CFireControl(other, 0, nullptr, nullptr, nullptr, nullptr));
    Entity_Class *locked = Unit(0x8003, 1, 3);
    other->GetFireControlPanel()->GetTargetingReticle()->SetTargetEntity(locked);
    locked->Game_Flags |= UNIT_FLAG_TARGETED;
    EXPECT_TRUE(net->ProcessPacket(Make('L', 'V', {0x02, 0x80}, 2)));
    EXPECT_FALSE(other->IsAlive());
    EXPECT_FALSE(locked->Game_Flags & UNIT_FLAG_TARGETED) << "his lock went with him";
    EXPECT_TRUE(net->GetPlayerList().empty());
    EXPECT_EQ(Network_Class::FindUnit(0x8002), nullptr);
    EXPECT_STREQ(console.GetNotifyText(), "bob has left the game.");
    // The library's notice of his going follows his goodbye: it is about a
    // player known to have left, and is finished with, not kept waiting
    // for his unit for the rest of the game.
    console.SetNotifyText("%s", "");
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x02, 0x00, 1})));
    EXPECT_EQ(net->DeferredCount(), 0u);
    EXPECT_STREQ(console.GetNotifyText(), "") << "he is not told of twice";
}

TEST_F(NetworkSession, ConnectionEventsComeOnlyFromTheLocalLibrary)
{
    config.SetMpGameType(5);
    Entity_Class *local = Local();
    Entity_Class *other = Unit(0x8002, 2, 2);
    Start();
    net->AddPlayer(other, true);
    Log_Capture log;
    // Another player cannot say that player 2 has gone.
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x02, 0x00, 1}, 5)));
    EXPECT_TRUE(log.Contains("connection event from player 5"));
    EXPECT_TRUE(other->IsAlive());
    // An event about a player not known yet waits.
    EXPECT_FALSE(net->ProcessPacket(Make('E', 'V', {0x09, 0x00, 1})));
    EXPECT_EQ(net->DeferredCount(), 1u);
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x02, 0x00, 1})));
    EXPECT_FALSE(other->IsAlive());
    EXPECT_TRUE(net->GetPlayerList().empty());
    // Strategic: a respawn wait is cancelled so that a new request goes.
    local->SetWaitingForRespawn(true);
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x00, 0x00, 3})));
    EXPECT_FALSE(local->isWaitingForRespawn());
    // Event 2 without a world: the message, nothing to end.
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x00, 0x00, 2})));
    EXPECT_STREQ(console.GetMessageText(), "text 3");
}

TEST_F(NetworkSession, AnAnswerToAnEntryBuildsTheRemoteGearOnce)
{
    config.SetMpGameType(1);
    Local();
    Start();
    Entity_Class *unit = nullptr;
    {
        // Held: the loading thread (which raises the unit's entry event)
        // waits until the unit as the entry made it has been looked at.
        Network_Units_Lock units(net.get());
        EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8005, 1), 5)));
        unit = Network_Class::FindUnit(0x8005);
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(unit->isRemote());
        EXPECT_FALSE(unit->CanKill());
        EXPECT_EQ(unit->GetSide(), 2);   // every remote unit is an opponent in a deathmatch
        EXPECT_EQ(unit->GetLastAnimation(), 0x01020304);
        EXPECT_EQ(unit->GetSavedArmor(), 0x2A);
        EXPECT_EQ(unit->GetLifeNumber(), 3);
        EXPECT_TRUE(unit->IsCaptain());
        EXPECT_TRUE(unit->isHuman());
        ASSERT_NE(unit->GetGearStructure(), nullptr);
        EXPECT_STREQ(reinterpret_cast<const char *>(unit->GetGearStructure()), "Raptor");
        EXPECT_EQ(net->GetPlayerList().size(), 1u);   // the newcomer (the local player was not registered here)
    }
    // The loading thread makes it present.
    ASSERT_TRUE(Wait_Until([&] { return Loaded(unit); }));
    EXPECT_EQ(unit->GetArmor(), 0x2A);

    // A second answer for the same unit changes nothing.
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8005, 1), 5)));
    EXPECT_EQ(Network_Class::FindUnit(0x8005), unit);
    Network_Units_Lock units(net.get());
    EXPECT_TRUE(net->GetLoadingList().empty());
}

TEST_F(NetworkSession, TheLoadingThreadMakesQueuedUnitsPresentInArrivalOrderWithAGreeting)
{
    config.SetMpGameType(1);
    Local();
    Start();
    console.SetNotifyText("%s", "");
    Entity_Class *first = nullptr, *second = nullptr;
    {
        // Both queued before the thread may take the first.
        Network_Units_Lock units(net.get());
        EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8005, 1), 5)));
        first = Network_Class::FindUnit(0x8005);
        ASSERT_NE(first, nullptr);
        first->SetPlayerName("QORVENDU");
        EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8006, 1), 6)));
        second = Network_Class::FindUnit(0x8006);
        ASSERT_NE(second, nullptr);
        second->SetPlayerName("carol");
        EXPECT_EQ(net->GetLoadingList().size(), 2u);
        EXPECT_TRUE(first->isInitializing());
    }
    ASSERT_TRUE(Wait_Until([&] { return Loaded(first) && Loaded(second); }));
    // The later one greeted last.
    EXPECT_STREQ(console.GetNotifyText(), "carol has joined the game.");
    EXPECT_STREQ(first->Get_Targeting_ID(), "QORVENDU");
    EXPECT_TRUE(*first->GetGameFlags() & 2u);
    ASSERT_TRUE(Wait_Until([&] { return !net->isThreadRunning(); }));

    // The special guest, whatever the case of his name; then one without
    // a name, who is not greeted.
    Entity_Class *guest = nullptr;
    {
        Network_Units_Lock units(net.get());
        EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8007, 1), 7)));
        guest = Network_Class::FindUnit(0x8007);
        ASSERT_NE(guest, nullptr);
        guest->SetPlayerName("QORVENDU");
    }
    ASSERT_TRUE(Wait_Until([&] { return Loaded(guest); }));
    EXPECT_STREQ(console.GetNotifyText(), "Look everybody, it's qorvendu!");
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8008, 1), 8)));
    Entity_Class *nameless = Network_Class::FindUnit(0x8008);
    ASSERT_NE(nameless, nullptr);
    ASSERT_TRUE(Wait_Until([&] { return Loaded(nameless); }));
    EXPECT_STREQ(console.GetNotifyText(), "Look everybody, it's qorvendu!");
}

TEST_F(NetworkSession, AStopRequestEndsTheLoadingThreadBetweenUnits)
{
    config.SetMpGameType(1);
    Local();
    Start();
    {
        Network_Units_Lock units(net.get());
        EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8005, 1), 5)));
        EXPECT_TRUE(net->isThreadRunning());
        // Stopping from the thread that holds the lock lets the loading
        // thread take it to end.
        net->StopLoadThread();
    }
    EXPECT_FALSE(net->isThreadRunning());
    Entity_Class *unit = Network_Class::FindUnit(0x8005);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->isInitializing());
    Network_Units_Lock units(net.get());
    EXPECT_EQ(net->GetLoadingList().size(), 1u);
}

TEST_F(NetworkSession, EntriesWithoutACompleteGearAreRefused)
{
    Local();
    Start();
    Log_Capture log;
    std::vector<uint8_t> cut = Entry_Payload(0x8006, 1);
    cut.resize(14);   // the fixed fields only
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', cut, 6)));
    EXPECT_TRUE(log.Contains("AE packet of 18 bytes is too short"));
    std::vector<uint8_t> unterminated = Entry_Payload(0x8006, 1);
    unterminated.pop_back();
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', unterminated, 6)));
    EXPECT_TRUE(log.Contains("holds no complete gear"));
    std::vector<uint8_t> longName = Entry_Payload(0x8006, 1);
    longName.insert(longName.end() - 1, 10, 'x');   // 16 characters: past the name's room
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', longName, 6)));
    // An entry for another player's unit.
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8006, 1), 7)));
    EXPECT_TRUE(log.Contains("an entry for unit 32774 from player 7, whose unit it is not"));
    EXPECT_EQ(Network_Class::FindUnit(0x8006), nullptr);
    EXPECT_TRUE(net->GetLoadingList().empty());
}

TEST_F(NetworkSession, AnEntryOfAnotherKindOnlyRemovesTheOlderUnit)
{
    Local();
    Unit(0x8007, 2, 7);
    Start();
    net->SpawnNewEntity(1, nullptr, nullptr, 0x8007, 7, 2, true, 0, 0, 0, false);
    EXPECT_EQ(Network_Class::FindUnit(0x8007), nullptr);
    EXPECT_TRUE(net->GetLoadingList().empty());
}

TEST_F(NetworkSession, AGameOverIsTranslatedIntoTheReceiversResult)
{
    const struct {
        int type, senderSide;
        uint16_t sender;
        uint8_t result;
        int expected;
        const char *message;
        uint16_t from = 2;   // the player who sent it
    } cases[] = {
        {MP_DEATHMATCH, 2, 0x8002, 2, 0, "bob won."},
        {MP_DEATHMATCH, 1, 0x8002, 1, 0, "bob won."},
        {MP_DEATHMATCH, 2, 0x8002, 0, 2, "alice won."},
        {MP_CAPTURE_THE_FLAG, 1, 0x8002, 2, 2, "Side 1 won."},   // a teammate's result is the side's
        {MP_CAPTURE_THE_FLAG, 2, 0x8002, 2, 0, "Side 2 won."},
        {MP_CAPTURE_THE_FLAG, 2, 0x8002, 3, 3, "text 0"},
        {MP_DUELIST, 2, 0x8002, 4, 4, "text 4"},
        {MP_DEATHMATCH, 2, 0x8009, 2, -1, ""},      // a sender not known here
        {MP_DEATHMATCH, 2, 0x8000, 2, -1, ""},      // the local unit's own id
        {MP_DEATHMATCH, 2, 0x8002, 0, -1, "", 3},   // another player speaking for bob
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        config.SetMpGameType(c.type);
        Local()->SetPlayerName("alice");
        Entity_Class *bob = Unit(0x8002, c.senderSide, 2);
        bob->SetPlayerName("bob");
        bob->SetHuman(true);
        Start();
        console.SetMessageText("%s", "");
        EXPECT_TRUE(net->ProcessPacket(
            Make('G', 'E', {static_cast<uint8_t>(c.sender), static_cast<uint8_t>(c.sender >> 8), 0, 0, 0x40, 0x40,
                            c.result},
                 c.from)));
        EXPECT_TRUE(net->HasGameEnded());
        EXPECT_EQ(net->GetGameResult(), c.expected);
        EXPECT_STREQ(console.GetMessageText(), c.message);
        // Only the first end counts.
        net->VictoryConditionReached(static_cast<GAME_RESULT>(3), nullptr);
        EXPECT_EQ(net->GetGameResult(), c.expected);
        TearDown();
        SetUp();
    }
}

TEST_F(NetworkSession, TheFramesChecksEndTheGameAtTheKillLimitTheTimeLimitAndTheLastBuilding)
{
    dt_Stats stats{};
    Global_Stats = &stats;
    config.SetMpGameType(MP_DEATHMATCH);
    config.SetMaxKills(2);
    Local()->SetPlayerName("alice");
    Start();
    stats.kills = 1;
    net->Update(terrain, 1.0 / 60);
    EXPECT_FALSE(net->HasGameEnded());
    stats.kills = 2;
    net->Update(terrain, 1.0 / 60);
    EXPECT_EQ(net->GetGameResult(), 2);
    EXPECT_STREQ(console.GetMessageText(), "alice won.");
    TearDown();
    SetUp();

    // Strategic: side 1 loses its last building while its player lives;
    // it may no longer come back, and loses when its last player dies.
    Global_Stats = &stats;
    stats.kills = 0;
    config.SetMpGameType(MP_STRATEGIC);
    Entity_Class *local = Local();
    net.reset(new Network_Class(nullptr, nullptr, nullptr));
    net->AddPlayer(local, true);
    net->IncrementBuildingCount(1);
    net->IncrementBuildingCount(2);
    for (int frame = 0; frame < 11; ++frame)
        net->Update(terrain, 1.0 / 60);
    EXPECT_FALSE(net->HasGameEnded());
    net->DecrementBuildingCount(1);
    EXPECT_EQ(net->GetLives(1), 1);
    EXPECT_STREQ(console.GetMessageText(), "text 23");
    net->Update(terrain, 1.0 / 60);
    EXPECT_FALSE(net->HasGameEnded());
    local->InstantDeath();
    net->Update(terrain, 1.0 / 60);
    EXPECT_EQ(net->GetGameResult(), 0);
    EXPECT_STREQ(console.GetMessageText(), "Side 2 won.");
    Global_Stats = nullptr;
}

// The library's keep-alive thread adds players as they join while the
// frames run: the score board and the team totals, fetched on the frame's
// thread meanwhile, see each one and race none of the list's links.
TEST_F(NetworkSession, TheScoreBoardAndTeamTotalsReadPlayersJoiningOnAnotherThread)
{
    dt_Stats stats{};
    Global_Stats = &stats;
    config.SetMpGameType(MP_CAPTURE_THE_FLAG);
    Local();
    Network_API api;
    net.reset(new Network_Class(nullptr, &api, nullptr));
    Global_Network = net.get();
    Score_Display_Class board{320, 320, nullptr};
    board.Activate();
    std::atomic<int> fetches{0};
    std::atomic<bool> joined{false}, joinerWaited{true};
    // A player joins after each fetch, with his statistics, until two
    // more than the ten the board and the totals take have joined. The
    // count of fetches only paces the joins: it is read and counted
    // relaxed, so that nothing but the library's lock orders a fetch's
    // reads of the list against a join (a checker of races sees any other).
    std::thread joiner([&] {
        for (uint16_t id = 1; id <= SCORE_PLAYERS + 2; ++id) {
            const int side = id % 2 ? 1 : 2;
            api.AddPlayer(id, ("P" + std::to_string(id)).c_str(), side);
            dt_Stats s{};
            s.score = id;
            s.further[NETWORK_STATS_TEAM] = side;
            api.SetPlayerStats(id, s);
            const int seen = fetches.load(std::memory_order_relaxed);
            if (!Wait_Until([&] { return fetches.load(std::memory_order_relaxed) > seen; }))
                joinerWaited = false;
        }
        joined = true;
    });
    // The board and the totals take turns, so that each is the last to read
    // the list before a join.
    const bool finished = Wait_Until([&] {
        if (fetches.load(std::memory_order_relaxed) % 2)
            net->TotalTeamScore();
        else
            board.Simulate(0.1);
        fetches.fetch_add(1, std::memory_order_relaxed);
        return joined.load();
    });
    joiner.join();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(joinerWaited);
    board.Simulate(0.1);
    net->TotalTeamScore();
    // The first ten with statistics, five a side, by score; the totals of
    // the local player's side (1) over the same ten.
    EXPECT_EQ(board.Ranked_Count(1), 5);
    EXPECT_EQ(board.Ranked_Count(2), 5);
    EXPECT_STREQ(board.Ranked_Name(1, 0), "P9");
    EXPECT_STREQ(board.Ranked_Name(2, 0), "P10");
    EXPECT_EQ(stats.teamScore, 1 + 3 + 5 + 7 + 9);
    net.reset();
    Global_Network = nullptr;
    Global_Stats = nullptr;
}

// A building whose model has a damaged form stays in the world as a wreck
// when it falls, but it has fallen: its side's count in a strategic game
// goes down then, once, whether hits or another machine's death packet
// brought it down, and its removal with the mission counts nothing more.
// The other side, with no building and no player left, has lost.
TEST_F(NetworkSession, ABuildingLeftAsAWreckIsCountedOutOnceWhenItFalls)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *whole = model_fixture::Make_Box("whole", 4, material),
                         *ruin = model_fixture::Make_Box("ruin", 1, material);
    const struct {
        const char *how;
        bool wreck, packet;
    } cases[] = {
        {"hits, leaving a wreck", true, false},
        {"a death packet, leaving a wreck", true, true},
        {"hits, leaving nothing", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        config.SetMpGameType(MP_STRATEGIC);
        Entity_Class *local = Local();
        net.reset(new Network_Class(nullptr, nullptr, nullptr));
        net->AddPlayer(local, true);
        Global_Network = net.get();
        Building_Class *building = new Building_Class(nullptr, 3, nullptr, nullptr);
        building->Attach_Geometry(whole, 1);
        if (c.wreck)
            building->Attach_Geometry(ruin, 2);
        building->SetLODPointer(1);
        building->SetLifePoints(20);
        building->ForceObjectId(0x0107);
        building->SetInitializing(false);
        building->SetSide(2);
        for (int frame = 0; frame < 11; ++frame)
            net->Update(terrain, 1.0 / 60);
        net->SetGo(true);   // the host's release (a session without a connection is no host)
        EXPECT_FALSE(net->HasGameEnded());
        EXPECT_EQ(net->GetBuildingCount(2), 1);
        if (c.packet)
            EXPECT_TRUE(net->ProcessPacket(Make('B', 'D', {0x07, 0x01})));
        else
            building->TakeHit(Damage_From_Word(40u << DAMAGE_AMOUNT_SHIFT), 0, false, nullptr);
        EXPECT_EQ(building->IsAlive(), c.wreck);
        EXPECT_EQ(building->Get_Geometry(), c.wreck ? ruin : whole);
        EXPECT_EQ(net->GetBuildingCount(2), 0);
        EXPECT_EQ(net->GetLives(2), 1);
        {
            Log_Capture log;
            net->Update(terrain, 1.0 / 60);
            EXPECT_TRUE(log.Contains("network: Side 1 won."));
        }
        EXPECT_TRUE(net->HasGameEnded());
        EXPECT_EQ(net->GetGameResult(), 2);
        {
            Log_Capture log;
            building->InstantDeath();
            EXPECT_FALSE(log.Contains("none was standing"));
        }
        EXPECT_EQ(net->GetBuildingCount(2), 0);
        Global_Network = nullptr;
        building->Release();
        TearDown();
        SetUp();
    }
    whole->Release();
    ruin->Release();
    material->Release();
}

// A role building counts for its side in its class's count as well as in
// the session's: a side that loses its last communications array stops
// sharing its radar, one that loses its last gear storage comes back in
// waves, one that loses its last headquarters has its AI stand still. Each
// count goes down when the building falls, once, whether hits, another
// machine's death packet, a script or its removal brought it down and
// whether it leaves a wreck or nothing. Two buildings of a kind and a
// plain one stand on the player's side: the first one's fall and removal
// leave the role in force, the second one's ends it.
TEST_F(NetworkSession, ARoleBuildingLeavesItsRoleOnceWhenItFallsWreckOrNot)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *whole = model_fixture::Make_Box("whole", 4, material),
                         *ruin = model_fixture::Make_Box("ruin", 1, material);
    enum Role {
        ARRAY,
        STORAGE,
        HEADQUARTERS
    };
    enum How {
        HITS,
        PACKET,
        SCRIPT_KILL,
        REMOVAL
    };
    const char *const roles[] = {"communications array", "gear storage", "headquarters"};
    const char *const hows[] = {"hits", "a death packet", "a script's kill", "removal"};
    for (Role role : {ARRAY, STORAGE, HEADQUARTERS})
        for (bool wreck : {true, false})
            for (How how : {HITS, PACKET, SCRIPT_KILL, REMOVAL}) {
                SCOPED_TRACE(std::string(roles[role]) + (wreck ? " with a ruin, " : " without one, ") + hows[how]);
                config.SetMpGameType(MP_STRATEGIC);
                Entity_Class *local = Local();
                net.reset(new Network_Class(nullptr, nullptr, nullptr));
                net->AddPlayer(local, true);
                Global_Network = net.get();
                Global_AI_Manager = new CBrain_Manager_Class;
                Entity_Class *guard = new Entity_Class(static_cast<char *>(nullptr), false);   // an AI unit of the side
                guard->SetSide(1);
                made.push_back(guard);
                Global_AI_Manager->AddEntity(guard);
                ASSERT_NE(guard->GetBrain(), nullptr);
                guard->GetBrain()->active = 1;
                CRadar::SharingRadar = true;
                Building_Side_Count &count = role == ARRAY     ? Comm_Array_Class::NumberOfInstances
                                             : role == STORAGE ? Gear_Storage_Class::NumberOfInstances
                                                               : Headquarters_Class::NumberOfInstances;
                const int before = count.Get(1);
                auto make = [&]() -> Building_Class * {
                    switch (role) {
                    case ARRAY: return new Comm_Array_Class(nullptr, nullptr, nullptr);
                    case STORAGE: return new Gear_Storage_Class(nullptr, nullptr, nullptr);
                    default: return new Headquarters_Class(nullptr, nullptr, nullptr);
                    }
                };
                Building_Class *buildings[2];
                for (int i = 0; i < 2; ++i) {
                    Building_Class *b = make();
                    b->Attach_Geometry(whole, 1);
                    if (wreck)
                        b->Attach_Geometry(ruin, 2);
                    b->SetLODPointer(1);
                    b->SetLifePoints(20);
                    // Far above the ids units are numbered with as they are
                    // made, which the tests before this one have run up.
                    b->ForceObjectId(0x4107 + i);
                    b->SetInitializing(false);
                    b->SetSide(1);
                    buildings[i] = b;
                }
                // A plain building keeps the side in the game.
                Building_Class *plain = new Building_Class(nullptr, 3, nullptr, nullptr);
                plain->SetSide(1);
                for (int frame = 0; frame < 11; ++frame)
                    net->Update(terrain, 1.0 / 60);
                net->SetGo(true);   // the host's release (a session without a connection is no host)
                ASSERT_EQ(count.Get(1), before + 2);
                ASSERT_EQ(net->GetBuildingCount(1), 3);
                auto fall = [&](Building_Class *b) {
                    switch (how) {
                    case HITS: b->TakeHit(Damage_From_Word(40u << DAMAGE_AMOUNT_SHIFT), 0, false, nullptr); break;
                    case PACKET:
                        EXPECT_TRUE(net->ProcessPacket(Make('B', 'D', {static_cast<uint8_t>(b->GetObjectId()), 0x41})));
                        break;
                    case SCRIPT_KILL: b->Death(); break;
                    case REMOVAL: b->InstantDeath(); break;
                    }
                    EXPECT_EQ(b->IsAlive(), wreck && how != REMOVAL);
                };
                auto role_in_force = [&] {
                    switch (role) {
                    case ARRAY: return CRadar::SharingRadar;
                    case STORAGE: return !net->IsWaveRespawn(1) && net->GetRespawnInterval(1) == 4.0;
                    case HEADQUARTERS: return guard->GetBrain()->active != 0;
                    }
                    return false;
                };
                console.SetMessageText("%s", " ");
                fall(buildings[0]);
                EXPECT_EQ(count.Get(1), before + 1);
                EXPECT_EQ(net->GetBuildingCount(1), 2);
                buildings[0]->InstantDeath();   // a wreck's removal with the mission
                EXPECT_EQ(count.Get(1), before + 1);
                EXPECT_EQ(net->GetBuildingCount(1), 2);
                EXPECT_TRUE(role_in_force());
                fall(buildings[1]);
                EXPECT_EQ(count.Get(1), before);
                EXPECT_EQ(net->GetBuildingCount(1), 1);
                EXPECT_FALSE(role_in_force());
                if (role == STORAGE) {
                    EXPECT_EQ(net->GetRespawnInterval(1), 17.0);
                }
                EXPECT_STREQ(console.GetMessageText(), role == ARRAY ? Comm_Array_Class::DESTROYED_MESSAGE : " ");
                buildings[1]->InstantDeath();
                EXPECT_EQ(count.Get(1), before);
                EXPECT_EQ(net->GetBuildingCount(1), 1);
                for (Building_Class *b : buildings)
                    b->Release();
                plain->Release();
                EXPECT_EQ(count.Get(1), before);
                CRadar::SharingRadar = true;
                delete Global_AI_Manager;
                Global_AI_Manager = nullptr;
                Global_Network = nullptr;
                TearDown();
                SetUp();
            }
    whole->Release();
    ruin->Release();
    material->Release();
}

TEST_F(NetworkSession, TheTimeLimitEndsTheGameWithItsOwnResult)
{
    Timers_Class timer;
    timer.Set_Time_Mode(1.0);   // a second a frame
    config.SetTimeLimit(20 * 60.0);
    Local();
    net.reset(new Network_Class(&timer, nullptr, nullptr));
    while (!net->HasGameEnded() && timer.Elapsed_Time() < 1300.0) {
        timer.Update_Timer_Uncapped();
        net->Update(terrain, 1.0 / 60);
    }
    EXPECT_EQ(net->GetGameResult(), 3);
    EXPECT_DOUBLE_EQ(timer.Elapsed_Time(), 1200.0);   // the first frame at the limit
    EXPECT_STREQ(console.GetMessageText(), "text 0");
}

TEST_F(NetworkSession, KillsAreRepeatedOnlyOnTheUnitsOwnMachineAndWaitForTheRespawnTheyReferTo)
{
    Local();
    Entity_Class *unit = Unit(0x0105, 2, 9), *killer = Unit(0x0106, 1, 8);
    unit->SetLifeNumber(2);
    Start();
    net->SetGo(true);   // the host's release (a session without a connection is no host)
    // Life number not above the unit's: nothing.
    EXPECT_TRUE(net->ProcessPacket(Make('K', 'E', {0x05, 0x01, 0x06, 0x01, 2})));
    EXPECT_TRUE(unit->IsAlive());
    EXPECT_TRUE(net->ProcessPacket(Make('K', 'E', {0x05, 0x01, 0x06, 0x01})));   // cut short
    EXPECT_TRUE(unit->IsAlive());
    EXPECT_TRUE(net->ProcessPacket(Make('K', 'E', {0x05, 0x01, 0x06, 0x01, 3})));
    EXPECT_FALSE(unit->IsAlive());
    EXPECT_TRUE(unit->GotDeathPacket());
    // A kill for a later life waits while the unit is dead with an older one.
    unit->SetLifeNumber(3);
    EXPECT_FALSE(net->ProcessPacket(Make('K', 'E', {0x05, 0x01, 0x06, 0x01, 5})));
    EXPECT_EQ(net->DeferredCount(), 1u);
    // A remote unit dies at its owner, not here.
    killer->SetRemote();
    EXPECT_TRUE(net->ProcessPacket(Make('K', 'E', {0x06, 0x01, 0x06, 0x01, 9})));
    EXPECT_TRUE(killer->IsAlive());
    // A building's death.
    Entity_Class *building = Unit(0x0107, 2, 0);
    EXPECT_TRUE(net->ProcessPacket(Make('B', 'D', {0x07, 0x01})));
    EXPECT_FALSE(building->IsAlive());
}

// A gear whose brain saw no strike: its machine learns of its death from
// another's kill packet.
class Unstruck_Gear : public CGear {
public:
    Unstruck_Gear() : CGear(Name(), false, nullptr, nullptr, nullptr) {}
    static char *Name()
    {
        static char name[] = "unstruck";
        return name;
    }
};

TEST_F(NetworkSession, AGearKilledFromAnotherMachineKeepsTheKillerItNamed)
{
    Local();
    Entity_Class *killer = Unit(0x0106, 1, 8);
    Unstruck_Gear *gear = new Unstruck_Gear;
    gear->ForceObjectId(0x0105);
    gear->SetSide(2);
    gear->SetNetworkId(9);
    made.push_back(gear);
    Start();
    net->SetGo(true);
    EXPECT_TRUE(net->ProcessPacket(Make('K', 'E', {0x05, 0x01, 0x06, 0x01, 1})));
    EXPECT_FALSE(gear->IsAlive());
    EXPECT_EQ(gear->WhoKilledMe(), killer);
}

TEST_F(NetworkSession, CheckPointNamesMustEndInsideThePacket)
{
    Local();
    Start();
    std::vector<uint8_t> bytes(25, 0);
    bytes[24] = 3;   // index
    for (char c : std::string("Gate"))
        bytes.push_back(static_cast<uint8_t>(c));
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'Y', bytes)));
    EXPECT_TRUE(log.Contains("without the end of its name"));
    bytes.push_back(0);
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'Y', bytes)));
    packet *shortOne = Make('W', 'Y', bytes);
    shortOne->length = 29;
    EXPECT_TRUE(net->ProcessPacket(shortOne));
    EXPECT_TRUE(log.Contains("WY packet of 29 bytes"));
    // The tactical map holds 26 marks: a number beyond is refused.
    bytes[24] = 26;
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'Y', bytes)));
    EXPECT_TRUE(log.Contains("a check point numbered 26 from player 0; dropped"));
}

TEST_F(NetworkSession, TheAimTravelsInTheStatePacketAndComesOutAsAnInstrumentPacket)
{
    net.reset(new Network_Class(nullptr, nullptr, nullptr));
    std::vector<uint8_t> block;
    for (uint8_t i = 1; i <= 18; ++i)
        block.push_back(i);
    packet *aim = Make('L', 'A', {0x34, 0x12});
    Packet_Put(*aim, 6, block.data(), 18);
    packet data;
    Packet_Put_U16(data, 0, 9);
    Packet_Put_U16(data, 2, Packet_Kind_Value('D', 'L'));
    Packet_Put_U16(data, 4, 0x8009);
    Packet_Put_U16(data, 17, 0x0801);   // laser bit set from an earlier frame
    Packet_Put_U32(data, 226, 42);      // the walker's own weapon number
    net->SetTargetLocked(true);
    net->MergeDataWithAim(&data, *aim);
    ASSERT_EQ(data.length, 244);
    // The weapon number stays the unit's; mode, angles and target come in.
    uint32_t weapon = 0;
    EXPECT_TRUE(Packet_Get_U32(data, 226, weapon));
    EXPECT_EQ(weapon, 42u);
    EXPECT_EQ(memcmp(data.data + 230, block.data() + 4, 14), 0);
    EXPECT_EQ(data.data[17], 0x01);
    EXPECT_EQ(data.data[18], 0x04);   // target locked, laser off
    EXPECT_FALSE(net->GetTargetLocked());

    packet extracted;
    ASSERT_TRUE(Network_Class::ExtractAimFromData(&extracted, data));
    const uint8_t header[] = {9, 0, 'L', 'A', 0x09, 0x80};
    ASSERT_EQ(extracted.length, 24);
    EXPECT_EQ(memcmp(extracted.data, header, sizeof header), 0);
    EXPECT_EQ(memcmp(extracted.data + 6, data.data + 226, 18), 0);

    // Only a whole DL packet holds an aim block; only an LA gives one.
    data.length = 243;
    EXPECT_FALSE(Network_Class::ExtractAimFromData(&extracted, data));
    data.length = 244;
    Packet_Put_U16(data, 2, Packet_Kind_Value('B', 'G'));
    EXPECT_FALSE(Network_Class::ExtractAimFromData(&extracted, data));
    packet other;
    other.length = 226;
    aim->length = 23;
    net->MergeDataWithAim(&other, *aim);
    EXPECT_EQ(other.length, 226);
    delete aim;
}

TEST_F(NetworkSession, ARemoteDeathIsRecordedAndAnnouncedAndTheCopyStaysImmortal)
{
    Local()->SetPlayerName("alice");
    Entity_Class *victim = Unit(0x8002, 2, 2), *killer = Unit(0x8003, 1, 3), *other = Unit(0x8004, 2, 4);
    dt_Gear gear{};
    strcpy(reinterpret_cast<char *>(&gear), "Raptor");
    gear.chassisIndex = 0x0107;
    victim->PutGearStructure(&gear);
    victim->SetPlayerName("bob");
    killer->SetPlayerName("carl");
    other->SetPlayerName("dora");
    for (Entity_Class *unit : {victim, killer, other}) {
        unit->SetRemote();
        unit->SetMortality(false);
    }
    Start();
    net->KillUser(victim, killer, true);
    EXPECT_FALSE(victim->IsAlive());
    EXPECT_FALSE(victim->CanKill());
    EXPECT_STREQ(console.GetNotifyText(), "bob was destroyed by carl.");
    const net_DeathRecord *record = net->GetDeathRecord(0x8002);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->gearName, "Raptor");
    EXPECT_EQ(record->chassis, 0x07);
    EXPECT_EQ(record->networkId, 2);
    EXPECT_EQ(record->side, 2);
    EXPECT_EQ(record->left, 0);
    // Killed by itself: the plain notice.
    net->KillUser(other, other, false);
    EXPECT_FALSE(other->IsAlive());
    EXPECT_STREQ(console.GetNotifyText(), "dora died.");
    // The local unit dies by its own code, never here.
    net->KillUser(Global_User_Entity, killer, true);
    EXPECT_TRUE(Global_User_Entity->IsAlive());
    // A player who leaves keeps the record, marked.
    net->AddPlayer(victim, true);
    EXPECT_TRUE(net->ProcessPacket(Make('L', 'V', {0x02, 0x80}, 2)));
    ASSERT_NE(net->GetDeathRecord(0x8002), nullptr);
    EXPECT_EQ(net->GetDeathRecord(0x8002)->left, 1);
}

TEST_F(NetworkSession, TheLivingPlayerWithTheLowestIdBecomesCaptain)
{
    Local();
    Entity_Class *a = Unit(0x8005, 1, 5), *b = Unit(0x8003, 1, 3), *c = Unit(0x8002, 2, 2), *d = Unit(0x8004, 1, 4);
    Start();
    for (Entity_Class *unit : {a, b, c, d})
        net->AddPlayer(unit, true);
    net->SelectNewCaptain(1, 0x8003);   // b excluded: d
    EXPECT_TRUE(d->IsCaptain());
    EXPECT_FALSE(a->IsCaptain());
    d->InstantDeath();
    net->SelectNewCaptain(1, -1);   // b now
    EXPECT_TRUE(b->IsCaptain());
    EXPECT_FALSE(c->IsCaptain());
}

TEST_F(NetworkSession, ARefusedRespawnLeavesADeadPlayerOutOfLives)
{
    Entity_Class *local = Local();
    Start();
    net->SetGo(true);
    EXPECT_TRUE(net->ProcessPacket(Make('R', 'D', {})));
    EXPECT_FALSE(net->IsOutOfLives());   // alive: nothing
    local->InstantDeath();
    EXPECT_TRUE(net->ProcessPacket(Make('R', 'D', {})));
    EXPECT_TRUE(net->IsOutOfLives());
}

// Only the host serves respawns: a request that reaches a client (a
// forged or misdirected one) queues nothing there.
TEST_F(NetworkSession, AClientIgnoresRespawnRequests)
{
    Local();
    Entity_Class *other = Unit(0x8002, 2, 2);
    other->SetRemote();
    other->SetInitializing(false);
    Start();
    ASSERT_FALSE(net->AmIHost());
    net->AddPlayer(other, true);
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('R', 'R', {0x02, 0x80}, 2)));
    EXPECT_FALSE(other->isWaitingForRespawn());
    EXPECT_EQ(net->RespawnQueueLength(), 0u);
    EXPECT_TRUE(log.Contains("a respawn request reached a machine that is not the host"));
}

namespace {

double Chat_Clock_Seconds = 0;
double Chat_Clock()
{
    return Chat_Clock_Seconds;
}

packet *Chat_Line(const char *text, uint16_t sender)
{
    std::vector<uint8_t> bytes(text, text + strlen(text) + 1);
    return Make('C', 'H', bytes, sender);
}

}   // namespace

// The library learns the game's players from the server's list, which can
// come after a player's first line: the line waits for its sender's name
// and shows once the library has it; a line whose sender is never named
// is dropped, logged, ten seconds on.
TEST_F(NetworkSession, AChatLineWaitsForItsSendersNameAndIsDroppedWhenNoneComes)
{
    Local();
    Network_API library;   // without a connection: its players are the test's
    net.reset(new Network_Class(nullptr, &library, nullptr));
    net->SetWallClock(Chat_Clock);
    for (int frame = 0; frame < 11; ++frame)
        net->Update(terrain, 1.0 / 60);
    ASSERT_TRUE(net->IsStarted());
    console.SetNotifyText("%s", "");

    EXPECT_FALSE(net->ProcessPacket(Chat_Line("hello", 7)));
    net->ProcessIncomingPackets();
    EXPECT_EQ(net->DeferredCount(), 1u);
    EXPECT_STREQ(console.GetNotifyText(), "");
    library.AddPlayer(7, "carol", 1);
    net->ProcessIncomingPackets();
    EXPECT_EQ(net->DeferredCount(), 0u);
    EXPECT_STREQ(console.GetNotifyText(), "carol: hello");

    Log_Capture log;
    EXPECT_FALSE(net->ProcessPacket(Chat_Line("anyone there?", 9)));
    Chat_Clock_Seconds += 9.9;
    net->ProcessIncomingPackets();
    EXPECT_EQ(net->DeferredCount(), 1u);
    Chat_Clock_Seconds += 0.2;
    net->ProcessIncomingPackets();
    EXPECT_EQ(net->DeferredCount(), 0u);
    EXPECT_TRUE(log.Contains("a chat line from player 9, whose name never came; dropped"));
    EXPECT_STREQ(console.GetNotifyText(), "carol: hello");
    net.reset();
}

// A strike called on another machine is logged with its caller's name;
// the library's copy of the name goes back to it (the sanitizer build's
// leak check sees one that does not).
TEST_F(NetworkSession, AReceivedStrikeIsLoggedWithItsCallersName)
{
    Local();
    Network_API library;
    library.AddPlayer(3, "dave", 2);
    net.reset(new Network_Class(nullptr, &library, nullptr));
    for (int frame = 0; frame < 11; ++frame)
        net->Update(terrain, 1.0 / 60);
    ASSERT_TRUE(net->IsStarted());
    net->SetGo(true);
    Entity_Class *dave = Unit(0x8003, 2, 3);
    dave->SetHuman(true);
    dave->SetRemote();
    net->AddPlayer(dave, true);
    Object_List dynamic;
    Object_List *saved = Global_Dynamic_List;
    Global_Dynamic_List = &dynamic;
    std::vector<uint8_t> bytes(28, 0);
    const float radius = 30.0f;
    memcpy(&bytes[24], &radius, 4);
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'S', bytes, 3)));
    EXPECT_TRUE(log.Contains("an artillery strike from dave on 0.0, 0.0, 0.0"));
    EXPECT_NE(dynamic.Begin(), nullptr);
    for (Object_Class **o = dynamic.Begin(); o; o = dynamic.Next())
        (*o)->Release();
    Global_Dynamic_List = saved;
    net.reset();
}

// A client session joining a game whose host is played by the bare
// library: the bytes on the wire both ways.
class NetworkJoin : public NetworkSession {
protected:
    void SetUp() override
    {
        NetworkSession::SetUp();
        ASSERT_NO_FATAL_FAILURE(network_game::Join_Two_Players(server, clients, api));
        host = clients[0].Net.MyId();
        client = clients[1].Net.MyId();
        timer.Set_Time_Mode(0.5);
    }
    void TearDown() override
    {
        Global_Network = nullptr;
        net.reset();
        for (auto *list : {&received, &waiting})
            for (packet *p : *list)
                api[0]->ReleasePacket(p);
        for (auto &a : api)
            a.reset();
        NetworkSession::TearDown();
    }
    // The next packet of that kind the host receives (the others wait
    // for their own look), while the client session runs its frames once
    // it has started.
    packet *HostReceives(char a, char b)
    {
        auto take = [&]() -> packet * {
            for (auto p = waiting.begin(); p != waiting.end(); ++p)
                if (Packet_Type(**p) == Packet_Kind_Value(a, b)) {
                    packet *found = *p;
                    waiting.erase(p);
                    received.push_back(found);
                    return found;
                }
            return nullptr;
        };
        packet *found = take();
        Wait_Until([&] {
            if (found)
                return true;
            if (net && net->IsStarted())
                Frame();
            while (packet *p = api[0]->GetMsgFromNetwork())
                waiting.push_back(p);
            found = take();
            return found != nullptr;
        });
        return found;
    }
    // The session as the game's own, which the world and the units reach,
    // until the test ends.
    void Make_Global() { Global_Network = net.get(); }
    void HostSends(packet *p)
    {
        api[0]->SendPacketTo(p, client, true);
        api[0]->FlushNetwork();
        delete p;
    }
    void Frame()
    {
        timer.Update_Timer_Uncapped();
        net->Update(terrain, 1.0 / 60);
    }
    // A session of player 0 (the host) or 1 (a client, announced and
    // released) through its first frames.
    void Begin(int player, CWorld *world = nullptr)
    {
        net.reset(new Network_Class(&timer, api[player].get(), world));
        if (player == 1) {
            net->WaitForInitialization(terrain);
            net->SetGo(true);
        }
        for (int frame = 0; frame < 11; ++frame)
            Frame();
        ASSERT_TRUE(net->IsStarted());
    }

    Net_Test_Server server{net_scenarios::Users()};
    Net_Clients clients{2};
    std::unique_ptr<Network_API> api[2];
    std::vector<packet *> received, waiting;
    Timers_Class timer;
    uint16_t host = 0, client = 0;
};

// A wall clock that runs a second on at every reading: the three tries
// of the start-up wait pass in a moment.
static double Racing_Clock()
{
    static std::atomic<int> seconds{0};
    return seconds++;
}

// The host never sends go: after its three tries the client gives up, its
// waiting screen ends, and the frame has nothing to play (the quit event
// it posted ends the run). Timed on the wall clock: the session's own
// clock stands still while the waiting screen holds the frames.
TEST_F(NetworkJoin, AClientThatNeverGetsGoGivesUpAndItsWaitingScreenEnds)
{
    Local();
    net.reset(new Network_Class(&timer, api[1].get(), nullptr));
    net->SetWallClock(Racing_Clock);
    Log_Capture log;
    net->WaitForInitialization(terrain);
    ASSERT_TRUE(Wait_Until([&] { return net->GaveUpWaiting(); }));
    EXPECT_TRUE(log.Contains("no answer from the host after 3 tries"));
    net->Update(terrain, 1.0 / 60);
    EXPECT_FALSE(net->IsStarted());
}

// The player closes the window while the client waits for go: the waiting
// screen lets the frame go, and the run ends on the quit.
TEST_F(NetworkJoin, ClosingTheWindowEndsTheWaitForGo)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct Quit_SDL {
        ~Quit_SDL() { SDL_Quit(); }
    } quitSdl;
    Local();
    net.reset(new Network_Class(&timer, api[1].get(), nullptr));
    net->WaitForInitialization(terrain);
    ASSERT_NE(HostReceives('E', 'G'), nullptr);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    net->Update(terrain, 1.0 / 60);
    EXPECT_FALSE(net->IsStarted());
    EXPECT_FALSE(net->GaveUpWaiting());
}

TEST_F(NetworkJoin, TheClientAnnouncesItselfWaitsForGoAndAnswersLaterEntries)
{
    Entity_Class *local = Local();
    dt_Gear gear{};
    strcpy(reinterpret_cast<char *>(&gear), "Hawk");
    local->PutGearStructure(&gear);
    net.reset(new Network_Class(&timer, api[1].get(), nullptr));
    net->WaitForInitialization(terrain);
    const uint16_t clientObject = client | 0x8000;
    EXPECT_EQ(local->GetObjectId(), clientObject);
    EXPECT_EQ(local->GetControllerId(), client);
    EXPECT_TRUE(local->isHuman());

    // The entry, byte for byte: id, kind 0, side 1, armour, life 0,
    // captain 0, "Hawk".
    packet *entry = HostReceives('E', 'G');
    ASSERT_NE(entry, nullptr);
    const int armour = local->GetArmor();
    const uint8_t expected[] = {'E', 'G', static_cast<uint8_t>(clientObject), static_cast<uint8_t>(clientObject >> 8),
                                0, 1, 0, 0, 0, 0, static_cast<uint8_t>(armour), static_cast<uint8_t>(armour >> 8),
                                static_cast<uint8_t>(armour >> 16), static_cast<uint8_t>(armour >> 24), 0, 0,
                                'H', 'a', 'w', 'k', 0};
    ASSERT_EQ(entry->length, 23);
    EXPECT_EQ(memcmp(entry->data + 2, expected, sizeof expected), 0);

    // The host's welcome: a world status and GO release the client.
    std::vector<uint8_t> status(120, 0);
    HostSends(Make('W', 'S', status));
    EXPECT_FALSE(net->AreWeGo());
    HostSends(Make('G', 'O', {0x01, 0x80, 1}));
    ASSERT_TRUE(Wait_Until([&] { return net->AreWeGo(); }));
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    ASSERT_TRUE(net->IsStarted());
    // The eleventh frame tells every player that the client has started.
    packet *startedAtOnce = HostReceives('S', 'P');
    ASSERT_NE(startedAtOnce, nullptr);
    ASSERT_EQ(startedAtOnce->length, 6);
    EXPECT_EQ(startedAtOnce->data[4], static_cast<uint8_t>(clientObject));
    EXPECT_EQ(startedAtOnce->data[5], static_cast<uint8_t>(clientObject >> 8));

    // The host's own entry, answered: the client's entry retyped AE, then
    // SP with its object id; the host's gear is built here.
    HostSends(Make('E', 'G', Entry_Payload(host | 0x8000, 2)));
    packet *answer = HostReceives('A', 'E');
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(memcmp(answer->data + 4, expected + 2, sizeof expected - 2), 0);
    packet *started = HostReceives('S', 'P');
    ASSERT_NE(started, nullptr);
    ASSERT_EQ(started->length, 6);
    EXPECT_EQ(started->data[4], static_cast<uint8_t>(clientObject));
    EXPECT_EQ(started->data[5], static_cast<uint8_t>(clientObject >> 8));
    Entity_Class *hostUnit = Network_Class::FindUnit(host | 0x8000);
    ASSERT_NE(hostUnit, nullptr);
    EXPECT_EQ(hostUnit->GetNetworkId(), host);
    EXPECT_STREQ(hostUnit->GetPlayerName(), "alice");

    // A GO from a player who is not the host is refused (the client is
    // the only other one here: its own packet looped back would be).
    packet *forged = Make('G', 'O', {0x01, 0x80, 1}, client);
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(forged));
    EXPECT_TRUE(log.Contains("who is not the host"));

    // The host leaves: its unit goes.
    HostSends(Make('L', 'V', {static_cast<uint8_t>(host), static_cast<uint8_t>((host | 0x8000) >> 8)}));
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        return Network_Class::FindUnit(host | 0x8000) == nullptr;
    }));
}

// The game's library learns who hosts from the server's list of the
// game's players, which comes every second: a quick client's entry can be
// answered before it has come. The host's go waits for the list instead of
// being refused (the client then waited fifteen seconds to ask again).
TEST_F(NetworkJoin, TheHostsGoWaitsUntilTheLibraryKnowsWhoHosts)
{
    // The client's library as the lobby hands it over: no list yet.
    api[1].reset(CreateNetworkAPI());
    ASSERT_EQ(api[1]->ConnectExisting(NETFunc::Internet, clients[1].Net.MyDP(), client, "bob"), NF_OK);
    ASSERT_EQ(api[1]->GetHostId(), 0);
    Local();
    net.reset(new Network_Class(&timer, api[1].get(), nullptr));
    Log_Capture log;
    net->WaitForInitialization(terrain);
    ASSERT_NE(HostReceives('E', 'G'), nullptr);
    HostSends(Make('G', 'O', {0x01, 0x80, 1}));
    ASSERT_TRUE(Wait_Until([&] { return net->AreWeGo(); }, 5000));
    EXPECT_FALSE(log.Contains("who is not the host"));
}

namespace {

std::atomic<double> Host_Wall_Seconds{0};
double Host_Wall_Clock()
{
    return Host_Wall_Seconds.load();
}

}   // namespace

// A newcomer's entry reaches the host while its world still loads (no
// frame has run, and the game's clock stands still): the host tells him
// to keep waiting, and again each time two send intervals of the wall
// clock have passed, so that he does not give up on a host that loads
// for longer than his three tries.
TEST_F(NetworkJoin, AHostStillLoadingTellsANewcomerToWaitAgainAndAgain)
{
    Local();
    Host_Wall_Seconds = 100.0;
    net.reset(new Network_Class(&timer, api[0].get(), nullptr));
    net->SetWallClock(Host_Wall_Clock);
    net->WaitForInitialization(terrain);
    ASSERT_TRUE(Wait_Until([&] { return net->AreWeGo(); }));
    ASSERT_FALSE(net->IsStarted());
    packet *entry = Make('E', 'G', Entry_Payload(client | 0x8000, 2));
    api[1]->SendPacketTo(entry, host, true);
    api[1]->FlushNetwork();
    delete entry;
    int waits = 0;
    auto count = [&] {
        while (packet *p = api[1]->GetMsgFromNetwork()) {
            waits += Packet_Type(*p) == Packet_Kind_Value('W', 'A');
            api[1]->ReleasePacket(p);
        }
        return waits;
    };
    ASSERT_TRUE(Wait_Until([&] { return count() >= 1; }));
    // Two send intervals (half a second each before any latency is known).
    for (double seconds : {101.1, 102.2}) {
        Host_Wall_Seconds = seconds;
        const int expected = seconds < 102.1 ? 2 : 3;
        ASSERT_TRUE(Wait_Until([&] { return count() >= expected; })) << seconds;
        EXPECT_EQ(count(), expected) << seconds;
    }
    EXPECT_FALSE(net->IsStarted());
}

namespace {

// A unit with a brain context of the given kind.
class Thinking_Unit : public Entity_Class {
public:
    explicit Thinking_Unit(int kind) : Entity_Class(false)
    {
        brain = new CBrainContext;
        brain->ai_control_class = static_cast<int16_t>(kind);
    }
};

}   // namespace

// The computer units the world was built with (the brain kind of a
// turret) play on every machine: the host's start-up takes them into its
// AI list, counted, and over, and sends their state from then on. A
// player's unit of that kind and a unit of another kind stay out.
TEST_F(NetworkJoin, TheWorldsComputerUnitsJoinTheGameUnderTheHost)
{
    Entity_Class *local = Local();
    Entity_Class *turret = new Thinking_Unit(8), *human = new Thinking_Unit(8), *walker = new Thinking_Unit(2);
    int objectId = 0x0101;
    for (Entity_Class *unit : {turret, human, walker}) {
        unit->ForceObjectId(objectId++);
        unit->SetSide(2);
        made.push_back(unit);
    }
    human->SetHuman(true);
    Object_List world;
    for (Entity_Class *unit : {local, turret, human, walker})
        world.Append(unit);
    struct Entity_List_Scope {
        explicit Entity_List_Scope(Object_List *list) { Global_Entity_List = list; }
        ~Entity_List_Scope() { Global_Entity_List = nullptr; }
    } scope(&world);
    const int refs = turret->Get_Ref_Count();

    net.reset(new Network_Class(&timer, api[0].get(), nullptr));
    net->WaitForInitialization(terrain);
    ASSERT_TRUE(Wait_Until([&] {
        Network_Units_Lock units(net.get());
        return turret->GetControllerId() == host;
    }));
    {
        Network_Units_Lock units(net.get());
        EXPECT_EQ(net->GetAIList(), std::list<Entity_Class *>{turret});
        EXPECT_EQ(turret->Get_Ref_Count(), refs + 1);
    }
    EXPECT_NE(walker->GetControllerId(), host);

    // From its first frames the host sends the turret's state to the client.
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    bool seen = false;
    EXPECT_TRUE(Wait_Until([&] {
        Frame();
        while (packet *p = api[1]->GetMsgFromNetwork()) {
            uint16_t object = 0;
            seen = seen || (Packet_Get_U16(*p, 4, object) && object == 0x0101);
            api[1]->ReleasePacket(p);
        }
        return seen;
    })) << "the client never heard of the turret";
}

TEST_F(NetworkJoin, GameOverCheckPointsAndKillsGoOutByteForByte)
{
    Entity_Class *local = Local();
    net.reset(new Network_Class(&timer, api[1].get(), nullptr));
    net->WaitForInitialization(terrain);
    net->SetGo(true);
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    ASSERT_TRUE(net->IsStarted());
    const uint16_t clientObject = client | 0x8000;
    const uint8_t lo = static_cast<uint8_t>(clientObject), hi = static_cast<uint8_t>(clientObject >> 8);

    net->SendGameOverPacket(3.0f, static_cast<GAME_RESULT>(2));
    packet *over = HostReceives('G', 'E');
    ASSERT_NE(over, nullptr);
    const uint8_t overBytes[] = {'G', 'E', lo, hi, 0x00, 0x00, 0x40, 0x40, 2};
    ASSERT_EQ(over->length, 11);
    EXPECT_EQ(memcmp(over->data + 2, overBytes, sizeof overBytes), 0);

    char name[] = "Gate";
    net->SendCheckPointPacket(Vector_3D_Class(1.0, 2.0, -0.5), 5, name, host);
    packet *point = HostReceives('W', 'Y');
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->length, 34);
    const uint8_t pointBytes[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0x40,
                                  0, 0, 0, 0, 0, 0, 0xE0, 0xBF, 5, 'G', 'a', 't', 'e', 0};
    EXPECT_EQ(memcmp(point->data + 4, pointBytes, sizeof pointBytes), 0);

    // The kill of a human player's unit goes to that player.
    Entity_Class *victim = Unit(0x8001, 2, host);
    victim->SetHuman(true);
    victim->SetLifeNumber(4);
    victim->SetKiller(local);
    net->SendKillEntityPacket(victim);
    packet *kill = HostReceives('K', 'E');
    ASSERT_NE(kill, nullptr);
    const uint8_t killBytes[] = {'K', 'E', 0x01, 0x80, lo, hi, 4};
    ASSERT_EQ(kill->length, 9);
    EXPECT_EQ(memcmp(kill->data + 2, killBytes, sizeof killBytes), 0);
}

// A strike called here goes out to the others, its point and delay in the
// packet; one made from their packet, in a game of one, or after the end,
// is not sent.
TEST_F(NetworkJoin, AnArtilleryStrikeCalledHereGoesOutOnceWithItsPointAndDelay)
{
    Local();
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    Make_Global();
    char name[] = "Artillery";
    const Vector_3D_Class point(1.0, 2.0, -0.5);
    auto call = [&](bool fromNetwork) { (new CArtilleryStrike(name, point, 3.0f, 1, fromNetwork))->Release(); };

    call(false);
    packet *strike = HostReceives('A', 'S');
    ASSERT_NE(strike, nullptr);
    ASSERT_EQ(strike->length, 32);
    const uint8_t bytes[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0x40,
                             0, 0, 0, 0, 0, 0, 0xE0, 0xBF, 0x00, 0x00, 0x40, 0x40};
    EXPECT_EQ(memcmp(strike->data + 4, bytes, sizeof bytes), 0);

    // None of these is sent (nor one called once the game has ended here);
    // the game over behind them shows that the host has read everything
    // sent before it.
    call(true);
    config.SetMultiPlayer(false);
    call(false);
    config.SetMultiPlayer(true);
    net->VictoryConditionReached(static_cast<GAME_RESULT>(3), nullptr);
    call(false);
    net->SendGameOverPacket(3.0f, static_cast<GAME_RESULT>(2));
    ASSERT_NE(HostReceives('G', 'E'), nullptr);
    for (packet *p : waiting)
        EXPECT_NE(Packet_Type(*p), Packet_Kind_Value('A', 'S'));
}

// The host has won and told every machine: the client's world ends with
// its loss, and the client says nothing more of it (with a third player an
// answer would be one more end, read there as a win).
TEST_F(NetworkJoin, AGameOverReceivedEndsTheWorldHereWithoutAnAnswer)
{
    config.SetMpGameType(MP_DEATHMATCH);
    DataTransfer transfer{};
    MT7DRIVERS drivers = {nullptr, nullptr, &config};
    std::unique_ptr<CWorld> world(new CWorld("t", &drivers, &transfer));
    Local();
    Entity_Class *winner = Unit(host | 0x8000, 2, host);
    winner->SetHuman(true);
    ASSERT_NO_FATAL_FAILURE(Begin(1, world.get()));
    Make_Global();
    HostSends(Make('G', 'E', {static_cast<uint8_t>(host), static_cast<uint8_t>((host | 0x8000) >> 8), 0, 0, 0x40,
                              0x40, 2}));
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        return world->IsEnding();
    }));
    EXPECT_EQ(net->GetGameResult(), 0);
    EXPECT_EQ(world->GetResult(), 0);
    // A check point sent after it shows that the host has read all the
    // client sent before.
    char name[] = "1";
    net->SendCheckPointPacket(Vector_3D_Class(0, 0, 0), 0, name, host);
    ASSERT_NE(HostReceives('W', 'Y'), nullptr);
    for (std::vector<packet *> *list : {&received, &waiting})
        for (packet *p : *list)
            EXPECT_NE(Packet_Type(*p), Packet_Kind_Value('G', 'E'));
    // The world goes before the fixture's session.
    Global_Network = nullptr;
    net.reset();
}

// The host's player dies in the breath his game ends, before his next
// state packet fell due, and a kill request that comes after the end takes
// one of its computer units: no state goes out in play any more, yet the
// other machine hears of each death, and once.
TEST_F(NetworkJoin, DeathsAtTheEndAndAfterItStillReachTheOthersOnce)
{
    config.SetMpGameType(MP_DEATHMATCH);
    DataTransfer transfer{};
    MT7DRIVERS drivers = {nullptr, nullptr, &config};
    std::unique_ptr<CWorld> world(new CWorld("t", &drivers, &transfer));
    Entity_Class *local = Local();
    world->RegisterUserObject(local);
    Entity_Class *player = Unit(client | 0x8000, 2, client);
    player->SetHuman(true);
    player->SetRemote();
    player->SetInitializing(false);
    Entity_Class *computer = Unit(0x0101, 2, host);
    ASSERT_NO_FATAL_FAILURE(Begin(0, world.get()));
    Make_Global();
    net->AddPlayer(player, true);
    net->AddAIUnit(computer);

    // The death reports the client reads (unit, life number), until a
    // check point shows that it has read all the host sent before it.
    std::vector<std::pair<uint16_t, uint8_t>> reports;
    bool marked = false;
    auto listen = [&] {
        Frame();
        while (packet *p = api[1]->GetMsgFromNetwork()) {
            uint16_t object = 0;
            uint8_t life = 0;
            if (Packet_Type(*p) == Packet_Kind_Value('D', 'T') && Packet_Get_U16(*p, 4, object) &&
                Packet_Get_U8(*p, 16, life))
                reports.emplace_back(object, life);
            marked = marked || Packet_Type(*p) == Packet_Kind_Value('W', 'Y');
            api[1]->ReleasePacket(p);
        }
    };
    auto reported = [&](uint16_t object) {
        for (const auto &r : reports)
            if (r.first == object)
                return true;
        return false;
    };

    local->InstantDeath();
    net->VictoryConditionReached(static_cast<GAME_RESULT>(3), nullptr);
    ASSERT_TRUE(world->IsEnding());
    ASSERT_TRUE(Wait_Until([&] {
        listen();
        return reported(0x8000);
    })) << "the player's death at the end never reached the client";

    const uint8_t computerLife = static_cast<uint8_t>(computer->GetLifeNumber() + 1);
    packet *kill = Make('K', 'E', {0x01, 0x01, 0x01, 0x01, computerLife});
    api[1]->SendPacketTo(kill, host, true);
    api[1]->FlushNetwork();
    delete kill;
    ASSERT_TRUE(Wait_Until([&] {
        listen();
        return reported(0x0101);
    })) << "the computer unit's death after the end never reached the client";
    EXPECT_FALSE(computer->IsAlive());

    for (int frame = 0; frame < 5; ++frame)
        Frame();
    char name[] = "1";
    net->SendCheckPointPacket(Vector_3D_Class(0, 0, 0), 0, name, client);
    ASSERT_TRUE(Wait_Until([&] {
        listen();
        return marked;
    }));
    const std::vector<std::pair<uint16_t, uint8_t>> once = {
        {0x8000, static_cast<uint8_t>(local->GetLifeNumber())}, {0x0101, computerLife}};
    EXPECT_EQ(reports, once);
    // The world goes before the fixture's session, and without its scene:
    // the player's unit leaves its lists.
    Global_Network = nullptr;
    net.reset();
    for (Object_List *list : {Global_Entity_List, Global_Dynamic_List, Global_Display_List})
        if (list && list->Find(local)) {
            list->Extract(local);
            local->Release();
        }
}

TEST_F(NetworkJoin, TheHostGrantsARespawnRequestOnceTheSidesIntervalHasPassed)
{
    Local();
    net.reset(new Network_Class(&timer, api[0].get(), nullptr));
    net->SetRespawnInterval(2, 1.0, false);
    const uint16_t clientObject = client | 0x8000;
    const uint8_t lo = static_cast<uint8_t>(clientObject), hi = static_cast<uint8_t>(clientObject >> 8);
    Entity_Class *remote = Unit(clientObject, 2, client);
    remote->SetRemote();
    remote->SetInitializing(false);   // its model is built
    net->AddPlayer(remote, true);
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    ASSERT_TRUE(net->IsStarted());
    ASSERT_TRUE(net->AmIHost());

    // A request for another player's unit counts for nothing.
    Log_Capture log;
    packet *forged = Make('R', 'R', {0x01, 0x80});
    api[1]->SendPacketTo(forged, host, true);
    packet *request = Make('R', 'R', {lo, hi});
    api[1]->SendPacketTo(request, host, true);
    api[1]->FlushNetwork();
    delete forged;
    delete request;
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        return net->RespawnQueueLength() == 1;
    }));
    EXPECT_TRUE(log.Contains("a respawn request for unit 32769 from player"));
    EXPECT_TRUE(remote->isWaitingForRespawn());
    const double asked = timer.Total_Time();

    packet *granted = nullptr;
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        while (packet *p = api[1]->GetMsgFromNetwork()) {
            if (!granted && Packet_Type(*p) == Packet_Kind_Value('R', 'P'))
                granted = p;
            else
                api[1]->ReleasePacket(p);
        }
        return granted != nullptr;
    }));
    EXPECT_GE(timer.Total_Time(), asked + 1.0);
    const uint8_t bytes[] = {'R', 'P', lo, hi};
    ASSERT_EQ(granted->length, 6);
    EXPECT_EQ(memcmp(granted->data + 2, bytes, sizeof bytes), 0);
    api[1]->ReleasePacket(granted);
    EXPECT_EQ(net->RespawnQueueLength(), 0u);
}

// A side that has lost its last gear storage comes back in waves: a
// request waits for the side's next wave, and every request due by then
// is granted in the frame the wave comes, not one a wave.
TEST_F(NetworkJoin, ASidesWaitingPlayersComeBackTogetherWhenItsWaveComes)
{
    Local();
    net.reset(new Network_Class(&timer, api[0].get(), nullptr));
    net->SetRespawnInterval(2, 2.0, true);
    const uint16_t players[3] = {client, static_cast<uint16_t>(client + 1), static_cast<uint16_t>(client + 2)};
    for (uint16_t player : players) {
        Entity_Class *remote = Unit(player | 0x8000, 2, player);
        remote->SetRemote();
        remote->SetInitializing(false);   // its model is built
        net->AddPlayer(remote, true);
    }
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    ASSERT_TRUE(net->AmIHost());
    auto ask = [&](uint16_t player) {
        const uint16_t unit = player | 0x8000;
        EXPECT_TRUE(
            net->ProcessPacket(Make('R', 'R', {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)}, player)));
    };
    // The first request finds no wave running; two more come half a second
    // later.
    ask(players[0]);
    Frame();
    ask(players[1]);
    ask(players[2]);
    ASSERT_EQ(net->RespawnQueueLength(), 3u);
    while (net->RespawnQueueLength() == 3 && timer.Total_Time() < 600)
        Frame();
    ASSERT_EQ(net->RespawnQueueLength(), 2u);
    const double wave = timer.Total_Time();
    // Due half a second after the first, they wait for the side's next
    // wave, and come back together with it.
    while (net->RespawnQueueLength() == 2 && timer.Total_Time() < 600)
        Frame();
    EXPECT_EQ(net->RespawnQueueLength(), 0u);
    EXPECT_GE(timer.Total_Time(), wave + 2.0);
}

TEST_F(NetworkJoin, WeaponsChangingHandsAndLyingInTheWorldGoOutByteForByte)
{
    Object_List full, lying;
    Object_List *saved[2] = {Global_Full_Weapon_List, Global_Weapon_List};
    Global_Full_Weapon_List = &full;
    Global_Weapon_List = &lying;
    Entity_Class *local = Local();
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    const uint16_t me = client | 0x8000;
    const uint8_t lo = static_cast<uint8_t>(me), hi = static_cast<uint8_t>(me >> 8);
    Matrix_3D_Class at;
    at.p[0] = 2.0;
    local->Set_Transform(at);
    // Any light machine gun: its figures do not travel in these packets.
    CWeapon *w = local->CreateWeapon(181, const_cast<char *>("gun"));
    ASSERT_NE(w, nullptr);
    w->SetAmmo(30);
    w->SetMaxAmmo(50);
    const uint16_t serial = w->GetWeaponId();
    const uint8_t hand[] = {lo, hi, lo, hi, static_cast<uint8_t>(serial), static_cast<uint8_t>(serial >> 8),
                            1, 0, 0, 0, 181, 0, 0, 0};

    net->SendPickUpWeaponPacket(local, w);
    packet *pickUp = HostReceives('P', 'U');
    ASSERT_NE(pickUp, nullptr);
    ASSERT_EQ(pickUp->length, 18);
    EXPECT_EQ(memcmp(pickUp->data + 4, hand, sizeof hand), 0);

    // The drop: the counters and the unit's frame (quaternion w 1.0, x 2.0).
    net->SendDropWeaponPacket(local, w);
    packet *drop = HostReceives('D', 'W');
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(drop->length, 78);
    EXPECT_EQ(memcmp(drop->data + 4, hand, sizeof hand), 0);
    const uint8_t counters[] = {30, 0, 50, 0};
    EXPECT_EQ(memcmp(drop->data + 18, counters, sizeof counters), 0);
    const uint8_t one[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, two[] = {0, 0, 0, 0, 0, 0, 0x00, 0x40};
    EXPECT_EQ(memcmp(drop->data + 22 + 24, one, 8), 0);
    EXPECT_EQ(memcmp(drop->data + 54, two, 8), 0);

    // The welcome: the weapon lying at y = 2.0 in a WP between WS and GO.
    at.p[0] = 0.0;
    at.p[1] = 2.0;
    w->Transform = at;
    w->Add_Ref();
    lying.Append(w);
    net->SendWorldStatus(host, 1);
    packet *status = HostReceives('W', 'P');
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->length, 217);
    const uint8_t record[] = {static_cast<uint8_t>(serial), static_cast<uint8_t>(serial >> 8), lo, hi, 1, 0, 0, 0,
                              181, 0, 30, 0, 50, 0, 0};
    EXPECT_EQ(memcmp(status->data + 4, record, sizeof record), 0);
    EXPECT_EQ(status->data[4 + 15 + 2], 0) << "the second record's maker ends the list";
    EXPECT_EQ(memcmp(status->data + 49 + 8 * 9, one, 8), 0) << "the first weapon's w";
    EXPECT_EQ(memcmp(status->data + 145 + 8, two, 8), 0) << "its y";
    ASSERT_NE(HostReceives('G', 'O'), nullptr);

    for (Object_List *list : {&lying, &full})
        while (Object_Class **o = list->Begin()) {
            Object_Class *object = *o;
            list->Extract(object);
            object->Release();
        }
    w->Release();
    Global_Full_Weapon_List = saved[0];
    Global_Weapon_List = saved[1];
}

TEST_F(NetworkJoin, ADeadStrategicClientAsksTheHostAndAsksAgainWhenNoAnswerComes)
{
    config.SetMpGameType(MP_STRATEGIC);
    Entity_Class *local = Local();
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    const uint16_t me = client | 0x8000;
    const uint8_t request[] = {'R', 'R', static_cast<uint8_t>(me), static_cast<uint8_t>(me >> 8)};
    local->InstantDeath();
    // The request goes out on the frame after the death; measured from the
    // death, not from when the first copy reached the host (the frames
    // stepped while it travels would shorten the gap under load).
    const double died = timer.Total_Time();
    packet *first = HostReceives('R', 'R');
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->length, 6);
    EXPECT_EQ(memcmp(first->data + 2, request, sizeof request), 0);
    // Unanswered for twice the side's interval (4 s), the request is repeated.
    packet *second = HostReceives('R', 'R');
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(memcmp(second->data + 2, request, sizeof request), 0);
    EXPECT_GE(timer.Total_Time(), died + 8.0);
}

TEST_F(NetworkJoin, ADeadStrategicHostQueuesItsOwnRespawnUntilItsLivesRunOut)
{
    config.SetMpGameType(MP_STRATEGIC);
    config.SetTeamNumber(1);
    config.SetLives(0, 2);
    Entity_Class *local = Local();
    local->SetNetworkId(host);
    ASSERT_NO_FATAL_FAILURE(Begin(0));
    ASSERT_TRUE(net->AmIHost());
    local->InstantDeath();
    Frame();
    EXPECT_EQ(net->RespawnQueueLength(), 1u);
    EXPECT_EQ(net->GetLives(1), 1);
    // Served after the interval (no world here brings the unit back); the
    // wait runs out and the next request finds the last life.
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        return net->IsOutOfLives();
    }));
    EXPECT_EQ(net->RespawnQueueLength(), 0u);
    Frame();
    EXPECT_STREQ(console.GetMessageText(), "text 2");
}

// Three lives on a client's side in a Strategic game: the host answers two
// of his deaths and refuses the third, as it would for its own player. His
// copy on the host coming back (his state packet after the respawn) takes
// no life of its own.
TEST_F(NetworkJoin, AStrategicClientOnThreeLivesComesBackTwiceAndIsRefusedTheThird)
{
    config.SetMpGameType(MP_STRATEGIC);
    config.SetLives(1, 3);   // side 2's counter
    Local();
    net.reset(new Network_Class(&timer, api[0].get(), nullptr));
    net->SetRespawnInterval(2, 0.5, false);
    const uint16_t clientObject = client | 0x8000;
    Entity_Class *remote = Unit(clientObject, 2, client);
    remote->SetRemote();
    remote->SetInitializing(false);
    net->AddPlayer(remote, true);
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    ASSERT_TRUE(net->AmIHost());

    // His copy dies, he asks; the host's answer, and on a grant his copy
    // comes back as the world brings it back.
    auto die_and_ask = [&]() -> uint16_t {
        net->KillUserLocally(remote, nullptr);
        packet *request = Make('R', 'R', {static_cast<uint8_t>(clientObject), static_cast<uint8_t>(clientObject >> 8)});
        api[1]->SendPacketTo(request, host, true);
        api[1]->FlushNetwork();
        delete request;
        uint16_t answer = 0;
        Wait_Until([&] {
            Frame();
            while (packet *p = api[1]->GetMsgFromNetwork()) {
                const uint16_t kind = Packet_Type(*p);
                if (kind == Packet_Kind_Value('R', 'P') || kind == Packet_Kind_Value('R', 'D'))
                    answer = kind;
                api[1]->ReleasePacket(p);
            }
            return answer != 0;
        });
        if (answer == Packet_Kind_Value('R', 'P')) {
            net->CheckForRespawn(clientObject, remote);
            remote->SetWaitingForRespawn(false);
        }
        return answer;
    };
    EXPECT_EQ(die_and_ask(), Packet_Kind_Value('R', 'P'));
    EXPECT_EQ(net->GetLives(2), 2);
    EXPECT_EQ(die_and_ask(), Packet_Kind_Value('R', 'P'));
    EXPECT_EQ(net->GetLives(2), 1);
    EXPECT_EQ(die_and_ask(), Packet_Kind_Value('R', 'D')) << "the third death is his last";
    EXPECT_EQ(net->GetLives(2), 1);
}

// A computer-driven walker: its state goes out as a walker's (BG).
class Computer_Walker : public Entity_Class {
public:
    Computer_Walker() : Entity_Class(false) {}
    void CreateDataPacket(packet *p, double time, bool force, int *counter, float interval) override
    {
        Entity_Class::CreateDataPacket(p, time, force, counter, interval);
        Packet_Put_U16(*p, 2, Packet_Kind_Value('B', 'G'));
        p->length = NETWORK_PACKET_SIZE;
    }
};

// The clients of a side game take the lives counters from every walker
// state the host sends: its computer walkers' carry the host's counters,
// never zeros that would make every side's lives unlimited.
TEST_F(NetworkJoin, TheHostsComputerWalkersCarryTheSidesLives)
{
    config.SetMpGameType(MP_STRATEGIC);
    const int counters[3] = {4, 3, 2};
    for (int i = 0; i < 3; ++i)
        config.SetLives(i, counters[i]);
    Local();
    net.reset(new Network_Class(&timer, api[0].get(), nullptr));
    Entity_Class *walker = new Computer_Walker;
    walker->ForceObjectId(0x0101);
    walker->SetSide(2);
    made.push_back(walker);
    net->AddAIUnit(walker);
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    ASSERT_TRUE(net->AmIHost());
    packet *state = nullptr;
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        while (packet *p = api[1]->GetMsgFromNetwork()) {
            if (!state && Packet_Type(*p) == Packet_Kind_Value('B', 'G'))
                state = p;
            else
                api[1]->ReleasePacket(p);
        }
        return state != nullptr;
    })) << "the walker's state never came";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(state->data[215 + i], counters[i]) << "counter " << i;
    api[1]->ReleasePacket(state);
}

}   // namespace network_session_test

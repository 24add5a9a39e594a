// The lobby's records between two clients of our server on 127.0.0.1: a
// player setup, a game setup and a statistics record packed by one client
// arrive equal in the other; then the host's game is handed to a session
// object whose handle SimData carries.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "host/network_api.h"
#include "shell/netshell/game_session.h"
#include "shell/netshell/handover.h"
#include "tests/support/net_session.h"

namespace {

struct Stat_List : NETFunc::ListHandler<nf_PlayerStat> {
    void Insert(nf_PlayerStat *) override { ++Inserts; }
    void Delete(nf_PlayerStat *) override {}
    void Change(nf_PlayerStat *) override {}
    void Destroy() override {}
    int Inserts = 0;
};

TEST(LobbyRecordsOverTheServer, PackedByOneEqualInTheOther)
{
    Net_Test_Server server({{"host", "host-pw"}, {"guest", "guest-pw"}});
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "host", "host-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "guest", "guest-pw"));

    nf_GameSetup rules;
    rules.SetType(1);
    rules.SetLives(3);
    rules.SetScoreLimit(500);
    rules.SetCammoFile(0, "blue.bmp");
    rules.SetValidWeapon(2, false);
    ASSERT_EQ(c[0].Net.Create("Duel", "", 4, 2, false), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.AmHost() && c[1].Net.FindGame("Duel"); }));
    NETFunc::Game game = *c[1].Net.FindGame("Duel");
    ASSERT_EQ(c[1].Net.Join(&game, ""), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.Players().size() == 2 && c[1].Net.Players().size() == 2; }));

    ASSERT_TRUE(rules.PackRecord());
    ASSERT_EQ(c[0].Net.SetGameSetup(&rules), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Last(NF_MSG_GAMESETUP_CHANGED) || c[1].Last(NF_MSG_GAMESETUP); }));
    const Net_Received *got = c[1].Last(NF_MSG_GAMESETUP_CHANGED) ? c[1].Last(NF_MSG_GAMESETUP_CHANGED)
                                                                    : c[1].Last(NF_MSG_GAMESETUP);
    nf_GameSetup theirs;
    NETFunc::Message m(got->code, got->body.data(), static_cast<int>(got->body.size()), NF_LOBBY_MESSAGE_ID);
    ASSERT_TRUE(theirs.Handle(&m));
    ASSERT_TRUE(theirs.PackRecord());
    EXPECT_EQ(theirs.m_size, rules.m_size);
    EXPECT_EQ(memcmp(theirs.m_body, rules.m_body, rules.m_size), 0);
    EXPECT_EQ(theirs.GetLives(), 3);
    EXPECT_STREQ(theirs.GetCammoFile(0), "blue.bmp");
    EXPECT_FALSE(theirs.IsValidWeapon(2));

    nf_PlayerSetup mine;
    mine.SetThreat(120);
    mine.SetMaxThreat(400);
    mine.SetVariantName("Sprinter");
    mine.SetCammoFile("stripes.bmp");
    ASSERT_TRUE(mine.PackRecord());
    ASSERT_EQ(c[1].Net.SetPlayerSetup(&mine), NF_OK);
    NETFunc::Player guest = *c[0].Net.FindPlayer(c[1].Net.MyId());
    ASSERT_TRUE(c.Until([&] {
        const NETFunc::Player *p = c[0].Net.FindPlayer(c[1].Net.MyId());
        return p && !p->GetSetup().empty();
    }));
    ASSERT_EQ(c[0].Net.GetPlayerSetupPacket(&guest), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Last(NF_MSG_PLAYER_SETUP) != nullptr; }));
    const Net_Received *setup = c[0].Last(NF_MSG_PLAYER_SETUP);
    nf_PlayerSetup seen;
    seen.SetPacked(setup->body.data(), static_cast<int>(setup->body.size()));
    ASSERT_TRUE(seen.UnpackRecord());
    EXPECT_STREQ(seen.GetVariantName(), "Sprinter");
    EXPECT_STREQ(seen.GetCammoFile(), "stripes.bmp");
    EXPECT_EQ(seen.GetThreat(), 0);   // the threat is not in the setup record
    // Another player's threat, from the blob of the player record the lists hold.
    nf_PlayerSetup fromList(c[0].Net.FindPlayer(c[1].Net.MyId()));
    EXPECT_EQ(fromList.GetThreat(), 120);
    EXPECT_EQ(fromList.GetMaxThreat(), 400);

    nf_PlayerStat stat;
    NETFunc::KeyStruct key;
    key.len = 3;   // a player keeps the statistics under his own player key
    key.buf[0] = NF_KEY_PLAYER;
    key.buf[1] = static_cast<uint8_t>(c[1].Net.MyId());
    key.buf[2] = static_cast<uint8_t>(c[1].Net.MyId() >> 8);
    stat.SetKey(&key);
    stat.SetName("guest");
    stat.SetShots(7);
    stat.SetHits(3);
    stat.SetKills(2);
    ASSERT_EQ(c[1].Net.StorePlayerStat(&stat), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Last(NF_MSG_STAT_STORE) || c[0].Last(NF_MSG_STAT_CHANGE); }));
    const Net_Received *s = c[0].Last(NF_MSG_STAT_STORE) ? c[0].Last(NF_MSG_STAT_STORE) : c[0].Last(NF_MSG_STAT_CHANGE);
    Stat_List list;
    NETFunc::Message statMessage(s->code, s->body.data(), static_cast<int>(s->body.size()), NF_LOBBY_MESSAGE_ID);
    ASSERT_TRUE(list.Handle(&statMessage));
    ASSERT_EQ(list.m_items.size(), 1u);
    nf_PlayerStat *back = list.m_items.front();
    EXPECT_EQ(back->GetShots(), 7);
    EXPECT_EQ(back->GetHits(), 3);
    EXPECT_EQ(back->GetKills(), 2);
    EXPECT_STREQ(back->GetName(), "guest");
    list.Unregister();

    // The host hands the game over: SimData carries a registered session
    // that keeps the game setup as it was packed.
    auto block = std::make_unique<DataTransfer>();
    memset(block.get(), 0, sizeof(DataTransfer));
    ASSERT_TRUE(ns_HandOver(&c[0].Net, rules, mine, &block->shellData, &block->simData, nullptr));
    EXPECT_EQ(block->shellData.inGame, 1);
    EXPECT_EQ(block->shellData.multiplayer, 1);
    EXPECT_EQ(block->shellData.gameType, GAME_MULTI_PLAYER);
    EXPECT_EQ(block->simData.gameType, GAME_MULTI_PLAYER);
    Network_API *api = Resolve_Network_API(block->simData.netAPI);
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(api->Connected());
    uint8_t kept[NF_BODY_MAX];
    ASSERT_EQ(api->GetNSGameSetup(kept, sizeof kept), rules.m_size);
    EXPECT_EQ(memcmp(kept, rules.m_body, rules.m_size), 0);
    api->StopKeepAliveThread();
    api->Disconnect(false);
    Unregister_Network_API(block->simData.netAPI);
    ReleaseNetworkAPI(api);
}

// The host's type and stock flag reach another player's game list through
// the game's user field: the list's game gives them without any setup being
// unpacked. A guest's change of them is refused.
TEST(LobbyRecordsOverTheServer, AGameListShowsTheHostsTypeAndStockFlag)
{
    Net_Test_Server server({{"host", "host-pw"}, {"guest", "guest-pw"}, {"watcher", "watcher-pw"}});
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "host", "host-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "guest", "guest-pw"));
    ASSERT_TRUE(c.Enter_Lobby(2, server.Port(), "watcher", "watcher-pw"));
    ASSERT_EQ(c[0].Net.Create("Hunt", "", 4, 0, false), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.AmHost() && c[1].Net.FindGame("Hunt") && c[2].Net.FindGame("Hunt"); }));
    NETFunc::Game game = *c[1].Net.FindGame("Hunt");
    ASSERT_EQ(c[1].Net.Join(&game, ""), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.Players().size() == 2 && c[1].Net.Players().size() == 2; }));

    nf_GameSetup rules;
    rules.SetType(3);
    rules.SetStockVehiclesOnly(true);
    rules.SetLives(4);
    ASSERT_TRUE(rules.PackRecord());
    ASSERT_EQ(c[0].Net.SetGameSetup(&rules), NF_OK);
    auto Listed = [&](int type, bool stock) {
        return c.Until([&] {
            const NETFunc::Game *listed = c[2].Net.FindGame("Hunt");
            if (!listed)
                return false;
            nf_GameSetup seen(listed);
            return seen.GetType() == type && seen.GetStockVehiclesOnly() == stock;
        });
    };
    ASSERT_TRUE(Listed(3, true));
    nf_GameSetup seen(c[2].Net.FindGame("Hunt"));
    EXPECT_EQ(seen.GetLives(), 0);   // the rules themselves stay in the setup
    EXPECT_FALSE(c[2].Last(NF_MSG_GAMESETUP));   // the watcher got no setup at all

    // The guest's change is dropped by the server; the host's next one shows.
    int dropped = server.Server.DroppedFrames();
    nf_GameSetup forged;
    forged.SetType(1);
    ASSERT_TRUE(forged.PackRecord());
    ASSERT_EQ(c[1].Net.SetGameSetup(&forged), NF_OK);
    // The guest's change may go out as more than one frame: each is dropped.
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() > dropped; }));
    rules.SetStockVehiclesOnly(false);
    ASSERT_TRUE(rules.PackRecord());
    ASSERT_EQ(c[0].Net.SetGameSetup(&rules), NF_OK);
    ASSERT_TRUE(Listed(3, false));
    for (const Net_Received &r : c[2].Got)
        if (r.code == NF_MSG_GAMES_STORE && r.body.size() >= NF_USER_FIELD_BYTES) {
            EXPECT_NE(r.body[r.body.size() - NF_USER_FIELD_BYTES], 1) << "the guest's type was listed";
        }
}

// Ten games in one run, each launched from a game of the lobby and back in
// the lobby after it: every launch hands the game to a session with a handle
// of its own, which goes back to the host's table once the lobby has taken
// the connection and read the game's setup. (Each launch kept its handle
// for good, and the ninth found none left.)
TEST(LobbyRecordsOverTheServer, TenLaunchesInOneRunEachGiveTheirSessionBack)
{
    Net_Test_Server server({{"host", "host-pw"}, {"guest", "guest-pw"}});
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    // The last library object made is the one the hand-over takes the
    // connection of (the shell's, in a run): the host's.
    NETFunc &host = c[1].Net, &guest = c[0].Net;
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "host", "host-pw"));
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "guest", "guest-pw"));
    nf_GameSetup rules;
    rules.SetType(1);
    ASSERT_TRUE(rules.PackRecord());
    auto block = std::make_unique<DataTransfer>();
    memset(block.get(), 0, sizeof(DataTransfer));
    for (int launch = 1; launch <= 10; ++launch) {
        SCOPED_TRACE(testing::Message() << "launch " << launch);
        const std::string name = "Yard " + std::to_string(launch);
        ASSERT_EQ(host.Create(name.c_str(), "", 2, 0, false), NF_OK);
        ASSERT_TRUE(c.Until([&] { return host.AmHost() && guest.FindGame(name.c_str()); }));
        NETFunc::Game game = *guest.FindGame(name.c_str());
        ASSERT_EQ(guest.Join(&game, ""), NF_OK);
        ASSERT_TRUE(c.Until([&] { return host.Players().size() == 2 && guest.Players().size() == 2; }));

        ASSERT_TRUE(ns_HandOver(&host, rules, nf_PlayerSetup(), &block->shellData, &block->simData, nullptr));
        ASSERT_NE(block->simData.netAPI, 0u);
        ASSERT_NE(Resolve_Network_API(block->simData.netAPI), nullptr);

        // Back from the game: the lobby's library takes the connection,
        // the game's setup comes back, and the session goes.
        ASSERT_TRUE(ns_TakeBackConnection(&host, &block->simData));
        nf_GameSetup back;
        EXPECT_TRUE(ns_TakeBackGameSetup(&block->simData, back));
        EXPECT_EQ(back.GetType(), 1);
        const Network_API_Handle handle = block->simData.netAPI;
        ns_ReleaseGameSession(&block->simData);
        EXPECT_EQ(block->simData.netAPI, 0u);
        EXPECT_EQ(Resolve_Network_API(handle), nullptr);
        ns_ReleaseGameSession(&block->simData);   // once is all
        ASSERT_EQ(host.ReConnect(), NF_OK);
        ASSERT_EQ(guest.Leave(), NF_OK);
        ASSERT_TRUE(c.Until([&] {
            return host.Status() == NF_STATUS_READY && !host.InGame() && guest.Status() == NF_STATUS_READY &&
                   !guest.InGame() && !host.FindGame(name.c_str());
        }));
    }
    EXPECT_FALSE(ns_TakeBackConnection(&host, &block->simData));   // no session left
}

TEST(LobbyLeaving, TheWaitForAStatusPumpsTheLibraryWithinItsDeadline)
{
    Net_Test_Server server(std::vector<std::pair<std::string, std::string>>{{"pilot", "pilot-pw"}});
    ASSERT_TRUE(server.Started);
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "pilot", "pilot-pw"));
    NETFunc &net = c[0].Net;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ns_AwaitStatus(&net, NF_STATUS_DISCONNECTED, 100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(net.Status(), NF_STATUS_READY);
    ASSERT_EQ(net.Quit(), NF_OK);
    EXPECT_TRUE(ns_AwaitStatus(&net, NF_STATUS_DISCONNECTED, NET_TEST_DEADLINE_MS));
    EXPECT_FALSE(ns_AwaitStatus(nullptr, NF_STATUS_DISCONNECTED, 10));
}

}   // namespace

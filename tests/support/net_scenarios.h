// The meeting the network tests play, straight to the server or through
// the relay: three players log in and meet in the lobby, chat, make and join
// games, pass their records, launch, and then exchange game packets over the
// connection the lobby handed to the game session. Each step waits on the
// state it expects with a deadline.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "host/network_api.h"
#include "tests/support/net_session.h"
#include "tests/support/wait_until.h"

namespace net_scenarios {

inline std::vector<std::pair<std::string, std::string>> Users()
{
    return {{"alice", "alice-pw"}, {"bob", "bob-pw"}, {"carol", "carol-pw"}};
}

inline bool All_See_Players(Net_Clients &c, size_t n)
{
    return c.Until([&] {
        for (auto &x : c.All)
            if (x->Net.Players().size() != n)
                return false;
        return true;
    });
}

inline bool Has_Line(const Net_Client &c, const std::string &line)
{
    for (const std::string &l : c.Chat())
        if (l == line)
            return true;
    return false;
}

// All three in the lobby; chat to all, a whisper and a mute.
inline void Lobby_And_Chat(Net_Clients &c, uint16_t port)
{
    const auto users = Users();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.Enter_Lobby(i, port, users[i].first.c_str(), users[i].second.c_str())) << users[i].first;
    ASSERT_TRUE(All_See_Players(c, 3));
    EXPECT_EQ(c[0].Count(NF_MSG_LOBBY_ENTERED), 1);
    ASSERT_EQ(c[0].Net.Lobbies().size(), 1u);

    ASSERT_TRUE(c[0].Net.SendChat(NF_CHAT_ALL, 0, "hello all"));
    ASSERT_TRUE(c.Until([&] { return Has_Line(c[0], "a:hello all") && Has_Line(c[1], "a:hello all") &&
                                     Has_Line(c[2], "a:hello all"); }));
    EXPECT_EQ(c[1].Last(NF_MSG_CHAT)->sender, c[0].Net.MyId());

    ASSERT_TRUE(c[0].Net.SendChat(NF_CHAT_WHISPER, c[1].Net.MyId(), "psst"));
    ASSERT_TRUE(c[2].Net.SendChat(NF_CHAT_ALL, 0, "marker"));
    ASSERT_TRUE(c.Until([&] { return Has_Line(c[1], "r:psst") && Has_Line(c[2], "a:marker") &&
                                     Has_Line(c[0], "a:marker"); }));
    EXPECT_FALSE(Has_Line(c[2], "r:psst"));

    // Carol mutes alice: alice's next line reaches bob, not carol.
    NETFunc::KeyStruct aliceKey = {};
    aliceKey.len = 3;
    aliceKey.buf[0] = NF_KEY_PLAYER;
    aliceKey.buf[1] = static_cast<uint8_t>(c[0].Net.MyId());
    aliceKey.buf[2] = static_cast<uint8_t>(c[0].Net.MyId() >> 8);
    NETFunc::Key alice(aliceKey);
    c[2].Net.Mute(&alice, true);
    ASSERT_TRUE(c[0].Net.SendChat(NF_CHAT_ALL, 0, "muted line"));
    ASSERT_TRUE(c[1].Net.SendChat(NF_CHAT_ALL, 0, "after"));
    ASSERT_TRUE(c.Until([&] { return Has_Line(c[1], "a:muted line") && Has_Line(c[2], "a:after"); }));
    EXPECT_FALSE(Has_Line(c[2], "a:muted line"));
    c[2].Net.Mute(&alice, false);
}

inline const NETFunc::Game *Wait_Game(Net_Clients &c, int i, const char *name)
{
    c.Until([&] { return c[i].Net.FindGame(name) != nullptr; });
    return c[i].Net.FindGame(name);
}

// Alice hosts a game with a password; bob and carol join it (carol first
// with a wrong one); a non-host's kick is refused; groups and team chat;
// records relayed byte for byte; setups; launch when all are ready.
inline void Game_And_Launch(Net_Clients &c)
{
    ASSERT_EQ(c.Others_Pumped(0, [&] { return c[0].Net.Create("Open", "", 4, 0, false); }), NF_OK);
    ASSERT_TRUE(c[0].Net.InGame());
    const NETFunc::Game *open = Wait_Game(c, 1, "Open");
    ASSERT_NE(open, nullptr);
    EXPECT_STREQ(open->GetPassword(), "");
    ASSERT_EQ(c[0].Net.Leave(), NF_OK);
    ASSERT_TRUE(c.Until([&] { return !c[0].Net.InGame() && c[0].Net.Status() == NF_STATUS_READY &&
                                     c[1].Net.FindGame("Open") == nullptr; }));
    EXPECT_EQ(c[0].Count(NF_MSG_LEFT), 1);

    ASSERT_EQ(c.Others_Pumped(0, [&] { return c[0].Net.Create("Locked", "pw", 4, 2, false); }), NF_OK);
    ASSERT_TRUE(c[0].Net.AmHost() || c.Until([&] { return c[0].Net.AmHost(); }));
    NETFunc::Game locked = *Wait_Game(c, 2, "Locked");
    EXPECT_STREQ(locked.GetPassword(), "*");   // nobody sees the password itself
    EXPECT_EQ(c.Others_Pumped(2, [&] { return c[2].Net.Join(&locked, "wrong"); }), NF_JOIN_BAD_PASSWORD);
    EXPECT_FALSE(c[2].Net.InGame());
    EXPECT_EQ(c.Others_Pumped(2, [&] { return c[2].Net.Join(&locked, "pw"); }), NF_OK);
    NETFunc::Game forBob = *Wait_Game(c, 1, "Locked");
    EXPECT_EQ(c.Others_Pumped(1, [&] { return c[1].Net.Join(&forBob, "pw"); }), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.Players().size() == 3 && c[1].Net.Players().size() == 3 &&
                                     c[2].Net.Players().size() == 3; }));
    EXPECT_EQ(c[2].Count(NF_MSG_GAME_ENTERED), 1);

    // Bob is not the host: his kick is refused and carol stays.
    NETFunc::Player carol = *c[1].Net.FindPlayer(c[2].Net.MyId());
    ASSERT_EQ(c[1].Net.Kick(&carol), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_REFUSED) == 1; }));
    EXPECT_EQ(c[2].Count(NF_MSG_KICKED), 0);
    EXPECT_TRUE(c[2].Net.InGame());

    // The host puts alice and bob in group 1, carol in 2; team chat stays in the team.
    NETFunc::Player alice = *c[0].Net.FindPlayer(c[0].Net.MyId());
    NETFunc::Player bob = *c[0].Net.FindPlayer(c[1].Net.MyId());
    NETFunc::Player carolForHost = *c[0].Net.FindPlayer(c[2].Net.MyId());
    c[0].Net.SetGroup(&alice, 1);
    c[0].Net.SetGroup(&bob, 1);
    c[0].Net.SetGroup(&carolForHost, 2);
    c[0].Net.SetGroupMaster(&bob, true);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_SET_GROUP) == 1 && c[2].Count(NF_MSG_SET_GROUP) == 1 &&
                                     c[1].Count(NF_MSG_CAPTAIN) == 1; }));
    EXPECT_EQ(c[2].Last(NF_MSG_SET_GROUP)->body, std::vector<uint8_t>{2});
    ASSERT_TRUE(c[1].Net.SendChat(NF_CHAT_GROUP, 0, "team only"));
    ASSERT_TRUE(c[2].Net.SendChat(NF_CHAT_ALL, 0, "end of team test"));
    ASSERT_TRUE(c.Until([&] { return Has_Line(c[0], "g:team only") && Has_Line(c[1], "a:end of team test") &&
                                     Has_Line(c[2], "a:end of team test"); }));
    EXPECT_FALSE(Has_Line(c[2], "g:team only"));

    // The lobby's own records go through byte for byte, to one or to all.
    const uint8_t threat[4] = {0x10, 0x27, 0, 0x80};
    NETFunc::Message toBob(NF_MSG_SETMAXTHREAT, threat, sizeof threat, NF_LOBBY_MESSAGE_ID);
    ASSERT_TRUE(c[2].Net.Send(c[2].Net.MyDP(), &toBob, c[1].Net.MyId(), NF_LOBBY_MESSAGE_ID, true));
    const char camo[] = "desert.tga";
    NETFunc::Message toAll(NF_MSG_SETTEAMCAMMO1, camo, sizeof camo, NF_LOBBY_MESSAGE_ID);
    ASSERT_TRUE(c[1].Net.Send(c[1].Net.MyDP(), &toAll, 0, NF_LOBBY_MESSAGE_ID, true));
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_SETMAXTHREAT) == 1 && c[0].Count(NF_MSG_SETTEAMCAMMO1) == 1 &&
                                     c[2].Count(NF_MSG_SETTEAMCAMMO1) == 1; }));
    EXPECT_EQ(c[1].Last(NF_MSG_SETMAXTHREAT)->body, std::vector<uint8_t>(threat, threat + 4));
    EXPECT_EQ(c[1].Last(NF_MSG_SETMAXTHREAT)->sender, c[2].Net.MyId());
    EXPECT_EQ(c[0].Count(NF_MSG_SETMAXTHREAT), 0);
    EXPECT_EQ(c[0].Last(NF_MSG_SETTEAMCAMMO1)->body, std::vector<uint8_t>(camo, camo + sizeof camo));
    EXPECT_EQ(c[1].Count(NF_MSG_SETTEAMCAMMO1), 0);

    // Setups: the host's game setup reaches everyone (first 0x066E, then
    // 0x056E); a player's setup is given on request.
    NETFunc::GameSetup setup;
    const uint8_t packedGame[] = {1, 2, 3, 0, 4};
    setup.SetPacked(packedGame, sizeof packedGame);
    ASSERT_EQ(c[0].Net.SetGameSetup(&setup), NF_OK);
    ASSERT_EQ(c[0].Net.SetGameSetup(&setup), NF_OK);
    ASSERT_TRUE(c.Until([&] {
        for (int i = 0; i < 3; ++i)
            if (c[i].Count(NF_MSG_GAMESETUP) != 1 || c[i].Count(NF_MSG_GAMESETUP_CHANGED) != 1)
                return false;
        return true;
    }));
    EXPECT_TRUE(c[2].Net.GotGameSetup());
    EXPECT_EQ(c[2].Last(NF_MSG_GAMESETUP)->body, std::vector<uint8_t>(packedGame, packedGame + sizeof packedGame));
    NETFunc::GameSetup notHost;
    ASSERT_EQ(c[1].Net.SetGameSetup(&notHost), NF_OK);   // sent, and refused by the server

    NETFunc::PlayerSetup mine;
    const uint8_t packedPlayer[] = {9, 8, 7, 0, 6, 5};
    mine.SetPacked(packedPlayer, sizeof packedPlayer);
    ASSERT_EQ(c[0].Net.SetPlayerSetup(&mine), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_PLAYER_RECORD) >= 1; }));
    const Net_Received *record = c[1].Last(NF_MSG_PLAYER_RECORD);
    ASSERT_GT(record->body.size(), static_cast<size_t>(NF_PREC_DATA));
    EXPECT_EQ(record->body[NF_PREC_LISTKEY], NF_KEY_PLAYER_LIST);
    EXPECT_NE(record->body[NF_PREC_FLAGS] & NF_PLAYER_HAS_SETUP, 0);
    EXPECT_NE(record->body[NF_PREC_FLAGS] & NF_PLAYER_IN_GAME, 0);
    // The lobby builds the player from the record's parts.
    NETFunc::Message asReceived(NF_MSG_PLAYER_RECORD, record->body.data(), static_cast<int>(record->body.size()), 0);
    const uint8_t *body = asReceived.GetBody();
    uint32_t flags = body[NF_PREC_FLAGS] | (body[NF_PREC_FLAGS + 1] << 8) | (body[NF_PREC_FLAGS + 2] << 16) |
                     (static_cast<uint32_t>(body[NF_PREC_FLAGS + 3]) << 24);
    NETFunc::Player fromRecord(body + NF_PREC_DATA, body + NF_PREC_PLAYERKEY, flags, 0);
    EXPECT_TRUE(fromRecord.Equals(c[1].Net.FindPlayer(c[0].Net.MyId())));
    EXPECT_EQ(fromRecord.GetId(), c[0].Net.MyId());
    EXPECT_STREQ(fromRecord.GetName(), "alice");
    EXPECT_TRUE(fromRecord.IsHost());
    EXPECT_EQ(fromRecord.GetSetup(), std::vector<uint8_t>(packedPlayer, packedPlayer + sizeof packedPlayer));
    ASSERT_EQ(c[1].Net.GetPlayerSetupPacket(&alice), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_PLAYER_SETUP) == 1; }));
    EXPECT_EQ(c[1].Last(NF_MSG_PLAYER_SETUP)->body, std::vector<uint8_t>(packedPlayer, packedPlayer + sizeof packedPlayer));
    EXPECT_EQ(c[1].Last(NF_MSG_PLAYER_SETUP)->sender, c[0].Net.MyId());
    // Bob's setup never went out: it would have reached him before this answer.
    EXPECT_EQ(c[1].Count(NF_MSG_GAMESETUP_CHANGED), 1);

    // Launch: not while one player is not ready; then to all.
    ASSERT_EQ(c[0].Net.Launch(true), NF_OK);
    ASSERT_EQ(c[1].Net.Launch(true), NF_OK);
    ASSERT_TRUE(c.Until([&] {
        const NETFunc::Player *b = c[2].Net.FindPlayer(c[1].Net.MyId());
        const NETFunc::Player *a = c[2].Net.FindPlayer(c[0].Net.MyId());
        return a && b && a->IsReady() && b->IsReady();
    }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c[i].Count(NF_MSG_LAUNCH), 0);
    ASSERT_EQ(c[2].Net.Launch(true), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Count(NF_MSG_LAUNCH) == 1 && c[1].Count(NF_MSG_LAUNCH) == 1 &&
                                     c[2].Count(NF_MSG_LAUNCH) == 1; }));
}

// A wait of the network tests: the relay's line may need long.
template <typename Condition>
bool Net_Wait(Condition done)
{
    return Wait_Until(done, NET_TEST_DEADLINE_MS);
}

// The session's player list as its copy: a keep-alive thread may add to
// the list meanwhile.
inline int Ring_Size(Network_API &api)
{
    return static_cast<int>(api.CopyPlayers().size());
}

// The game: each player's session takes the lobby's connection over; 244
// bytes to all and to one; latencies; statistics; back to the lobby and out.
inline void Game_Session(Net_Clients &c)
{
    std::unique_ptr<Network_API> api[3];
    for (int i = 0; i < 3; ++i) {
        api[i].reset(CreateNetworkAPI());
        ASSERT_EQ(api[i]->ConnectExisting(NETFunc::Internet, c[i].Net.MyDP(), c[i].Net.MyId(), "p"), NF_OK);
        EXPECT_EQ(api[i]->GetMyDPID(), c[i].Net.MyId());
    }
    api[0]->StartKeepAliveThread();   // one session pumped by its own thread
    ASSERT_TRUE(Net_Wait([&] {
        for (int i = 1; i < 3; ++i)
            api[i]->FlushNetwork();
        return Ring_Size(*api[0]) == 3 && Ring_Size(*api[1]) == 3 && Ring_Size(*api[2]) == 3;
    }));
    EXPECT_EQ(api[1]->GetHostId(), c[0].Net.MyId());

    packet big;
    for (int i = 0; i < NF_GAME_PACKET_MAX; ++i)
        Packet_Put_U8(big, i, static_cast<uint8_t>(i * 7));
    ASSERT_EQ(big.length, NF_GAME_PACKET_MAX);
    packet tooBig = big;
    tooBig.length = NF_GAME_PACKET_MAX + 1;
    EXPECT_FALSE(api[0]->BroadcastPacket(&tooBig, true));
    ASSERT_TRUE(api[0]->BroadcastPacket(&big, true));
    packet small;
    Packet_Put_U16(small, 2, 0x4242);
    Packet_Put_U32(small, 4, 0xDEADBEEF);
    ASSERT_TRUE(api[0]->SendPacketTo(&small, c[2].Net.MyId(), true));

    std::vector<std::vector<uint8_t>> got[3];
    ASSERT_TRUE(Net_Wait([&] {
        for (int i = 1; i < 3; ++i)
            for (packet *p = api[i]->GetMsgFromNetwork(); p; p = api[i]->GetMsgFromNetwork()) {
                got[i].emplace_back(p->data, p->data + p->length);
                api[i]->ReleasePacket(p);
            }
        return got[1].size() == 1 && got[2].size() == 2;
    }));
    std::vector<uint8_t> expect(big.data, big.data + big.length);
    expect[0] = static_cast<uint8_t>(c[0].Net.MyId());
    expect[1] = static_cast<uint8_t>(c[0].Net.MyId() >> 8);
    EXPECT_EQ(got[1][0], expect);
    EXPECT_EQ(got[2][0], expect);
    ASSERT_EQ(got[2][1].size(), 8u);
    EXPECT_EQ(got[2][1][2], 0x42);
    EXPECT_EQ(got[2][1][4], 0xEF);

    EXPECT_GT(api[1]->GetAverageLatency(), 0u);
    EXPECT_GT(api[1]->GetPlayerLatency(c[2].Net.MyId()), 0u);
    EXPECT_EQ(api[1]->GetPlayerLatency(999), 0u);

    dt_Stats stats{};
    stats.kills = 3;
    stats.elapsedSeconds = 12.5;
    stats.further[16] = -7;
    ASSERT_TRUE(api[1]->UpdateUserStats(&stats, true));
    dt_Stats seen{};
    ASSERT_TRUE(Net_Wait([&] {
        api[1]->FlushNetwork();
        api[2]->FlushNetwork();
        for (const NS_PlayerStat &e : api[0]->CopyPlayers())
            if (e.id == c[1].Net.MyId() && e.statsReceived) {
                seen = e.stats;
                return true;
            }
        return false;
    }));
    EXPECT_EQ(seen.kills, 3);
    EXPECT_EQ(seen.elapsedSeconds, 12.5);
    EXPECT_EQ(seen.further[16], -7);

    // After the game bob's lobby takes the connection back; carol quits.
    ASSERT_EQ(c[1].Net.Connect(api[1]->GetDP(), api[1]->GetNSPlayerStats(), false), NF_OK);
    api[1]->Disconnect(false);
    EXPECT_EQ(c[1].Net.Status(), NF_STATUS_READY);
    ASSERT_TRUE(c[1].Net.SendChat(NF_CHAT_ALL, 0, "back in the lobby"));
    api[2]->Disconnect(false);
    c[2].Net.Quit();
    EXPECT_EQ(c[2].Net.Status(), NF_STATUS_DISCONNECTED);
    api[0]->StopKeepAliveThread();
    api[0]->Disconnect(true);
}

}   // namespace net_scenarios

// Two or three players of one game on our server (loopback), each with
// the library connection its lobby hands over to the simulation; player 0
// made the game and is its host. Shared by the session tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <string>

#include "gameobjs/world/configuration.h"
#include "host/net/netfunc.h"
#include "host/network_api.h"
#include "tests/support/net_scenarios.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace network_game {

// A multiplayer game whose three message files in `dir` hold plain
// numbered texts.
inline void Plain_Messages(const Temp_Dir &dir, CConfiguration &config)
{
    std::string netmsg;
    for (int i = 0; i < 26; ++i)
        netmsg += "text " + std::to_string(i) + "\n";
    dir.write("objects/netmsg.txt", netmsg);
    dir.write("objects/taunts.txt", "take that\n");
    dir.write("objects/netsquad.txt", "form up\n");
    config.SetObjectsPath((dir.path() + "/objects/").c_str());
    config.SetMultiPlayer(true);
}

// Player i, in the game, gets the connection his lobby hands over.
inline void Connect_Player(Net_Clients &clients, std::unique_ptr<Network_API> api[], int i)
{
    api[i].reset(CreateNetworkAPI());
    ASSERT_EQ(api[i]->ConnectExisting(NETFunc::Internet, clients[i].Net.MyDP(), clients[i].Net.MyId(),
                                      net_scenarios::Users()[i].first.c_str()),
              NF_OK);
    ASSERT_TRUE(Wait_Until([&] { return api[i]->GetHostId() == clients[0].Net.MyId(); }));
}

// The first `n` players enter the lobby (two or three), the first `inGame`
// of them (all by default) the game player 0 makes, and `api` gets those
// players' connections; a failure is a fatal test failure of the caller
// (check with ASSERT_NO_FATAL_FAILURE). The players reach the server at
// `port` (0: the server's own; else a relay before it).
inline void Join_Players(Net_Test_Server &server, Net_Clients &clients, std::unique_ptr<Network_API> api[], int n,
                         uint16_t port = 0, int inGame = -1)
{
    ASSERT_TRUE(server.Started);
    const auto users = net_scenarios::Users();
    ASSERT_LE(static_cast<size_t>(n), users.size());
    if (inGame < 0)
        inGame = n;
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(clients.Enter_Lobby(i, port ? port : server.Port(), users[i].first.c_str(),
                                        users[i].second.c_str()));
    ASSERT_EQ(clients[0].Net.Create("Arena", "", 4, 2, false), NF_OK);
    for (int i = 1; i < inGame; ++i) {
        NETFunc::Game arena = *net_scenarios::Wait_Game(clients, i, "Arena");
        ASSERT_EQ(clients.Others_Pumped(i, [&] { return clients[i].Net.Join(&arena, ""); }), NF_OK);
    }
    ASSERT_TRUE(clients.Until([&] { return clients[0].Net.Players().size() == static_cast<size_t>(inGame); }));
    for (int i = 0; i < inGame; ++i)
        ASSERT_NO_FATAL_FAILURE(Connect_Player(clients, api, i));
}

inline void Join_Two_Players(Net_Test_Server &server, Net_Clients &clients, std::unique_ptr<Network_API> api[2],
                             uint16_t port = 0)
{
    Join_Players(server, clients, api, 2, port);
}

}   // namespace network_game

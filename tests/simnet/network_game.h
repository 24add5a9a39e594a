// Two players of one game on our server (loopback), each with the
// library connection its lobby hands over to the simulation; player 0
// made the game and is its host. Shared by the session tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/net/netfunc.h"
#include "host/network_api.h"
#include "tests/support/net_scenarios.h"
#include "tests/support/wait_until.h"

namespace network_game {

// Fills `api` with both players' connections; a failure is a fatal test
// failure of the caller (check with ASSERT_NO_FATAL_FAILURE). The players
// reach the server at `port` (0: the server's own; else a relay before it).
inline void Join_Two_Players(Net_Test_Server &server, Net_Clients &clients, std::unique_ptr<Network_API> api[2],
                             uint16_t port = 0)
{
    ASSERT_TRUE(server.Started);
    const auto users = net_scenarios::Users();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(clients.Enter_Lobby(i, port ? port : server.Port(), users[i].first.c_str(),
                                        users[i].second.c_str()));
    ASSERT_EQ(clients[0].Net.Create("Arena", "", 4, 2, false), NF_OK);
    NETFunc::Game arena = *net_scenarios::Wait_Game(clients, 1, "Arena");
    ASSERT_EQ(clients[1].Net.Join(&arena, ""), NF_OK);
    ASSERT_TRUE(clients.Until([&] { return clients[0].Net.Players().size() == 2; }));
    for (int i = 0; i < 2; ++i) {
        api[i].reset(CreateNetworkAPI());
        ASSERT_EQ(api[i]->ConnectExisting(NETFunc::Internet, clients[i].Net.MyDP(), clients[i].Net.MyId(),
                                          users[i].first.c_str()),
                  NF_OK);
    }
    ASSERT_TRUE(Wait_Until([&] { return api[1]->GetHostId() == clients[0].Net.MyId(); }));
}

}   // namespace network_game

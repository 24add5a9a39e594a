#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/net_scenarios.h"
#include "tests/support/netd_process.h"
#include "tests/support/temp_dir.h"

TEST(NetServerProgram, PlayersMeetChatLaunchAndPlayThroughTheServerProgram)
{
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    for (const auto &u : net_scenarios::Users())
        ASSERT_TRUE(Program_Add_User(accounts, u.first, u.second)) << u.first;
    EXPECT_EQ(Read_File(accounts).find("alice-pw"), std::string::npos);   // only the hash is kept
    Netd_Process netd(accounts);
    ASSERT_GT(netd.Pid, 0);
    ASSERT_NE(netd.Port, 0);

    Net_Clients c(3);
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Lobby_And_Chat(c, netd.Port));
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Game_And_Launch(c));
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Game_Session(c));
    EXPECT_EQ(netd.Stop(), 0);
}

// A player behind a link that loses, doubles and reorders datagrams still
// logs in: the login's frames travel reliably and in order.
TEST(NetServerProgram, ALoginThroughALossyLinkComesThrough)
{
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "alice", "alice-pw"));
    Netd_Process netd(accounts);
    ASSERT_NE(netd.Port, 0);
    for (int seed = 1; seed <= 6; ++seed) {
        Chaos_Relay relay(netd.Port, seed, 10, 5, 5);
        ASSERT_NE(relay.Port, 0);
        Net_Clients c(1);
        EXPECT_EQ(c.Login(0, relay.Port, "alice", "alice-pw"), NF_STATUS_LOGGED_IN) << "seed " << seed;
        EXPECT_EQ(c[0].Count(NF_MSG_LOGIN_FAILED), 0) << "seed " << seed;
    }
}

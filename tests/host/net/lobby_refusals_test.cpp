// What the server refuses of a logged-in player's text: a chat line that
// shows nothing, a game without a name to tell it by or with the name of
// another, and a game password with control bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/net_scenarios.h"

TEST(NetServerRefusals, BlankChatBlankOrTakenGameNamesAndControlPasswordsAreRefused)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    const auto users = net_scenarios::Users();
    for (int i : {0, 1})
        ASSERT_TRUE(c.Enter_Lobby(i, server.Port(), users[i].first.c_str(), users[i].second.c_str()));

    for (const char *blank : {"", "   ", "\xc2\xa0 "}) {
        const int refused = c[0].Count(NF_MSG_REFUSED);
        ASSERT_TRUE(c[0].Net.SendChat(NF_CHAT_ALL, 0, blank));
        ASSERT_TRUE(c.Until([&] { return c[0].Count(NF_MSG_REFUSED) == refused + 1; })) << '"' << blank << '"';
    }
    ASSERT_TRUE(c[0].Net.SendChat(NF_CHAT_ALL, 0, " spaced "));
    ASSERT_TRUE(c.Until([&] { return !c[1].Chat().empty(); }));
    EXPECT_EQ(c[1].Chat(), std::vector<std::string>{"a: spaced "});   // only the line that shows

    const struct {
        int who;
        const char *name, *password;
        int answer;
    } games[] = {
        {0, " ", "", NF_REFUSED},          {0, "\xa0\xa0", "", NF_REFUSED},  {0, "Arena", "pass\tword", NF_REFUSED},
        {0, "Arena", "\x7f", NF_REFUSED},  {0, "Arena", "caf\xe9 ok", NF_OK}, {1, "Arena", "", NF_REFUSED},
        {1, "Arena two", "", NF_OK},
    };
    for (const auto &g : games) {
        SCOPED_TRACE(std::string(g.name) + "/" + g.password);
        EXPECT_EQ(c.Others_Pumped(g.who, [&] { return c[g.who].Net.Create(g.name, g.password, 4, 0, false); }),
                  g.answer);
    }
}

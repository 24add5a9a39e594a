/*
 * Plays multiplayer scenarios through a relay that loses, doubles, reorders and delays datagrams,
 * and expects them to complete all the same. Chaos_Line starts a server, puts the relay in front
 * of it and runs the relay on its own thread, while the clients connect to the relay's port. The
 * last test uses no such thread: it steps two relays by hand and compares their drop counts for
 * one seed.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/support/net_scenarios.h"
#include "tools/netchaos/relay.h"

namespace {

// The server, and the relay in front of it with the line the test asks for.
class Chaos_Line {
public:
    explicit Chaos_Line(const NetChaos::Settings &chaos) : Server(net_scenarios::Users())
    {
        NetChaos::Settings s = chaos;
        s.serverPort = Server.Port();
        // The relay is not tried if the server failed, and the thread starts only when both are
        // up.
        Started = Server.Started && Relay.Start(s);
        if (Started)
            Thread = std::thread([this] { Relay.Run(); });
    }
    ~Chaos_Line()
    {
        // Stop has to come before the join, because the thread is inside Run until the relay is
        // told to end.
        Relay.Stop();
        if (Thread.joinable())
            Thread.join();
    }
    Net_Test_Server Server;
    NetChaos Relay;
    bool Started = false;

private:
    std::thread Thread;
};

NetChaos::Settings Bad_Line()
{
    NetChaos::Settings s;
    s.seed = 20261213;
    s.loss = 0.2;
    s.duplicate = 0.1;
    s.reorder = 0.1;
    s.delayMs = 1;
    s.jitterMs = 3;
    return s;
}

}   // namespace

TEST(NetChaos, TheMeetingEndsTheSameOnABadLine)
{
    Chaos_Line line(Bad_Line());
    ASSERT_TRUE(line.Started);
    Net_Clients c(3);
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Lobby_And_Chat(c, line.Relay.Port()));
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Game_And_Launch(c));
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Game_Session(c));
    EXPECT_GT(line.Relay.Dropped.load(), 0);
    EXPECT_GT(line.Relay.Duplicated.load(), 0);
    EXPECT_GT(line.Relay.Reordered.load(), 0);
}

TEST(NetChaos, ReliableLinesArriveOnceAndInOrder)
{
    Chaos_Line line(Bad_Line());
    ASSERT_TRUE(line.Started);
    Net_Clients c(2);
    ASSERT_TRUE(c.Enter_Lobby(0, line.Relay.Port(), "alice", "alice-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, line.Relay.Port(), "bob", "bob-pw"));
    constexpr int LINES = 40;
    for (int i = 0; i < LINES; ++i)
        ASSERT_TRUE(c[0].Net.SendChat(NF_CHAT_ALL, 0, ("line " + std::to_string(i)).c_str()));
    // Lines arrive in order, so once the last one is there the 39 before it must be too.
    ASSERT_TRUE(c.Until([&] { return net_scenarios::Has_Line(c[1], "a:line " + std::to_string(LINES - 1)); }));
    std::vector<std::string> expected;
    for (int i = 0; i < LINES; ++i)
        expected.push_back("a:line " + std::to_string(i));
    EXPECT_EQ(c[1].Chat(), expected);
}

TEST(NetChaos, TheSameSeedMakesTheSameDecisions)
{
    // Two relays with one seed drop the same datagrams of the same stream.
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    int dropped[2];
    for (int run = 0; run < 2; ++run) {
        NetChaos::Settings s = Bad_Line();
        s.serverPort = server.Port();
        s.loss = 0.5;
        NetChaos relay;
        ASSERT_TRUE(relay.Start(s));
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(relay.Port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const char junk[] = "not enet";
        for (int i = 0; i < 50; ++i)
            sendto(fd, junk, sizeof junk, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        ASSERT_TRUE(Wait_Until([&] {
            relay.Step(1);
            // A duplicated datagram counts twice in Forwarded, so taking Duplicated away leaves
            // one count per datagram received: 24 dropped, 29 forwarded and 3 duplicated make 50.
            return relay.Dropped.load() + relay.Forwarded.load() - relay.Duplicated.load() >= 50;
        }));
        dropped[run] = relay.Dropped.load();
        close(fd);
    }
    EXPECT_EQ(dropped[0], dropped[1]);
    // Half of 50 is 25; the wide bounds rule out a relay that drops nothing or everything, where
    // equal counts would prove little.
    EXPECT_GT(dropped[0], 10);
    EXPECT_LT(dropped[0], 40);
}

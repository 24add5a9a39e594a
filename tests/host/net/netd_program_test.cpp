#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/net/accounts.h"
#include "tests/support/net_flood.h"
#include "tests/support/net_scenarios.h"
#include "tests/support/netd_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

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
// logs in and enters the lobby, and soon: the login's frames travel reliably
// and in order, and a lost one is sent again within moments.
TEST(NetServerProgram, AnEntryThroughALossyLinkComesThroughWithinTenSeconds)
{
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "alice", "alice-pw"));
    Netd_Process netd(accounts);
    ASSERT_NE(netd.Port, 0);
    for (int seed = 1; seed <= 20; ++seed) {
        Chaos_Relay relay(netd.Port, seed, 10, 5, 5);
        ASSERT_NE(relay.Port, 0);
        Net_Clients c(1);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(c.Enter_Lobby(0, relay.Port, "alice", "alice-pw")) << "seed " << seed;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_LE(took.count(), 10000) << "seed " << seed;
        EXPECT_EQ(c[0].Count(NF_MSG_LOGIN_FAILED), 0) << "seed " << seed;
        printf("seed %d: in the lobby after %lld ms\n", seed, static_cast<long long>(took.count()));
    }
}

namespace {

// A process's resident memory and its peak so far, in kB (VmRSS and VmHWM
// of /proc/<pid>/status); 0 when unread.
struct Process_Memory {
    long resident = 0, peak = 0;
};

Process_Memory Memory_Of(pid_t pid)
{
    Process_Memory m;
    FILE *f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return m;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        sscanf(line, "VmRSS: %ld", &m.resident);
        sscanf(line, "VmHWM: %ld", &m.peak);
    }
    fclose(f);
    return m;
}

}   // namespace

// The server program under a chat flood while eight players listen: once
// the flood ends its resident memory comes back near what it was before,
// both when the flooder is closed at the flood limit and when he paces
// his bursts just under it and is never closed (then the per-connection
// limits bound what he costs), and again once he leaves. The sanitizer
// builds' allocators (address and thread) keep what they free, so there
// only the growth is bounded.
TEST(NetServerProgram, AFloodsMemoryGoesBackWhenItEnds)
{
    constexpr int LISTENERS = 8;
    // A burst's whole bucket of chat lines earned back, and a little more.
    const int CHAT_REFILL_MS =
        1000 * NetServer::Settings().chatBurst / NetServer::Settings().chatPerSecond + 200;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr long SLACK_KB = 64 * 1024;
#else
    constexpr long SLACK_KB = 2 * 1024;
#endif
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "alice", "alice-pw"));
    for (int i = 0; i < LISTENERS; ++i)
        ASSERT_TRUE(Program_Add_User(accounts, "listener" + std::to_string(i), "pw"));
    Netd_Process netd(accounts);
    ASSERT_NE(netd.Port, 0);
    std::vector<std::unique_ptr<Raw_Client>> listeners;
    for (int i = 0; i < LISTENERS; ++i) {
        listeners.push_back(std::make_unique<Raw_Client>(netd.Port));
        ASSERT_TRUE(listeners.back()->Login(("listener" + std::to_string(i)).c_str(), "pw"));
    }
    Listener_Pump pump(listeners);
    const Process_Memory base = Memory_Of(netd.Pid);
    ASSERT_GT(base.resident, 0);
    const auto Back_Near_Base = [&](Raw_Client *flooder) {
        return Wait_Until(
            [&] {
                if (flooder)
                    Net_Drain(*flooder);
                return Memory_Of(netd.Pid).resident <= base.resident + SLACK_KB;
            },
            NET_TEST_DEADLINE_MS);
    };

    const NetFrame line = Chat_Frame("flood flood flood flood flood flood flood flood");
    const struct {
        const char *name;
        int lines, burst, pauseMs;
    } cases[] = {
        // 250 lines a round until the server closes him (500 over the rate).
        {"closed at the flood limit", 20000, 250, 0},
        // 400 over the rate, then a pause that fills the chat bucket again
        // and so ends the burst; another 400 over the rate.
        {"never closed", 900, 450, CHAT_REFILL_MS},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        Process_Memory during;
        {
            Raw_Client flooder(netd.Port);
            ASSERT_TRUE(flooder.Login("alice", "alice-pw"));
            int sent = 0;
            while (sent < k.lines && !flooder.Disconnected) {
                for (int i = 0; i < k.burst; ++i, ++sent)
                    flooder.Send(line, false);
                enet_host_flush(flooder.Host);
                if (k.pauseMs > 0) {
                    // The pause counts from when the server has read the
                    // burst: a server kept off the processor through the
                    // pause would read two bursts as one. Its answer to a
                    // status request, sent after the burst on the same
                    // ordered channel, says it has.
                    NetFrame status;
                    flooder.Send(Frame_Lobby(NF_MSG_SERVER_STATUS));
                    if (!flooder.Receive(NF_MSG_SERVER_STATUS, status))
                        break;
                }
                Net_Drain(flooder, k.pauseMs);
                during.resident = std::max(during.resident, Memory_Of(netd.Pid).resident);
            }
            if (k.pauseMs == 0) {
                EXPECT_TRUE(flooder.Wait_Disconnected());
            } else {
                EXPECT_GE(sent, k.lines);
                EXPECT_FALSE(flooder.Disconnected);
                // Still connected, the flood over.
                EXPECT_TRUE(Back_Near_Base(&flooder));
            }
            during.peak = Memory_Of(netd.Pid).peak;
            printf("%s: %d lines sent; resident %ld kB before, at most %ld kB seen during, %ld kB after the flood; "
                   "peak %ld kB\n",
                   k.name, sent, base.resident, during.resident, Memory_Of(netd.Pid).resident, during.peak);
        }
        // The flooder gone.
        EXPECT_TRUE(Back_Near_Base(nullptr));
        printf("%s: resident %ld kB once the flooder has left\n", k.name, Memory_Of(netd.Pid).resident);
    }
    pump.Stop();
    EXPECT_EQ(netd.Stop(), 0);
}

// Players who chat within the rate the server allows (each talker's burst
// of 50 long lines at once) while others listen: what the server queued for
// the listeners goes back to the system once their queues have drained (it
// stayed: 4.9 MB grew to 27.8 MB and remained). Talkers and listeners sit
// on loopback addresses of their own, as players behind several machines.
TEST(NetServerProgram, ChatWithinTheRateLeavesNoMemoryBehindOnceTheQueuesDrain)
{
    constexpr int TALKERS = 10, LISTENERS = 40, LINES = 50;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr long SLACK_KB = 64 * 1024;
#else
    constexpr long SLACK_KB = 2 * 1024;
#endif
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    std::vector<NetAccount> all;
    for (int i = 0; i < TALKERS + LISTENERS; ++i) {
        NetAccount a;
        ASSERT_TRUE(Account_Make(("player" + std::to_string(i)).c_str(), "pw", 64, false, a));
        all.push_back(a);
    }
    ASSERT_TRUE(Accounts_Save(accounts.c_str(), all));
    Netd_Process netd(accounts);
    ASSERT_NE(netd.Port, 0);
    std::vector<std::unique_ptr<Raw_Client>> players;
    for (int i = 0; i < TALKERS + LISTENERS; ++i) {
        const std::string from = "127.0.1." + std::to_string(1 + i / 10);
        players.push_back(std::make_unique<Raw_Client>(netd.Port, from.c_str()));
        ASSERT_TRUE(players.back()->Login(("player" + std::to_string(i)).c_str(), "pw")) << i;
    }
    for (auto &p : players)
        Net_Drain(*p, 1);
    const Process_Memory base = Memory_Of(netd.Pid);
    ASSERT_GT(base.resident, 0);
    // Every talker's burst is out before anybody takes in what comes back.
    const NetFrame line = Chat_Frame(std::string(190, 'c').c_str());
    for (int t = 0; t < TALKERS; ++t) {
        for (int i = 0; i < LINES; ++i)
            players[static_cast<size_t>(t)]->Send(line, false);
        enet_host_flush(players[static_cast<size_t>(t)]->Host);
    }
    long during = 0;
    {
        Listener_Pump pump(players);
        const int lines = TALKERS * LINES * (TALKERS + LISTENERS);
        EXPECT_TRUE(Wait_Until(
            [&] {
                during = std::max(during, Memory_Of(netd.Pid).resident);
                return pump.Heard.load() >= lines;
            },
            NET_TEST_DEADLINE_MS))
            << pump.Heard.load() << " of " << lines;
        EXPECT_TRUE(
            Wait_Until([&] { return Memory_Of(netd.Pid).resident <= base.resident + SLACK_KB; }, NET_TEST_DEADLINE_MS));
        printf("resident %ld kB before the chat, at most %ld kB seen during, %ld kB once drained\n", base.resident,
               during, Memory_Of(netd.Pid).resident);
    }
    EXPECT_EQ(netd.Stop(), 0);
}

// An idle server program ends promptly on SIGTERM: alone, and with a
// player in its lobby (whom it hangs up on).
TEST(NetServerProgram, AnIdleServerEndsPromptlyOnSigterm)
{
    constexpr long long PROMPT_MS = 1200; // under a loaded sanitizer run an idle exit takes up to half a second
    Temp_Dir dir;
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "alice", "alice-pw"));
    for (const bool player : {false, true}) {
        SCOPED_TRACE(player ? "a player in the lobby" : "alone");
        Netd_Process netd(accounts);
        ASSERT_NE(netd.Port, 0);
        Net_Clients c(1);
        if (player) {
            ASSERT_TRUE(c.Enter_Lobby(0, netd.Port, "alice", "alice-pw"));
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(netd.Stop(), 0);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_LE(took.count(), PROMPT_MS);
    }
}

// The lobby server against a hostile client: forged lines, password
// guessing (on many connections, accounts and addresses), floods, idle
// connections, too many connections (from one address too), the log one
// address fills, the cost of a login among many accounts, a second login of
// one account and a team's camouflage set by a player who is not its
// captain. The hostile side speaks the wire directly (Raw_Client), from
// loopback addresses of its own where the server must tell machines apart;
// what the guessing and the idle connection wait for runs on a clock the
// test steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/log_capture.h"
#include "tests/support/net_flood.h"
#include "tests/support/net_raw_client.h"
#include "tests/support/net_scenarios.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

NetFrame Create_Game_Frame(const char *name)
{
    NetFrame f = Frame_Lobby(NF_MSG_CREATE_GAME);
    BodyWriter w(f);
    w.String(name);
    w.String("");
    w.U16(4);
    w.U8(0);
    w.U8(0);
    return f;
}

// A clock the test moves by hand.
struct Stepped_Clock {
    std::atomic<int64_t> Ms{1000000};
    std::function<int64_t()> Function()
    {
        return [this] { return Ms.load(); };
    }
};

// The slowest status answer a quiet player may see during a flood. The
// sanitizer build's bound leaves room for its slower server on a busy
// two-core machine (112 ms seen).
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t QUIET_STATUS_BOUND_MS = 500;
#else
constexpr int64_t QUIET_STATUS_BOUND_MS = 100;
#endif

long Resident_Kilobytes()
{
    long pages = 0, resident = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (f) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(f);
    }
    return resident * 4;
}

}   // namespace

TEST(NetServerAbuse, ControlCharactersInChatLinesAndGameNamesAreRefused)
{
    Log_Capture log;
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Raw_Client raw(server.Port());
    ASSERT_TRUE(raw.Login("alice", "alice-pw"));
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "bob", "bob-pw"));

    const char *forged[] = {"bye\n[carol:] I quit", "tab\there", "bell\a", "esc\x1b[31mred", "del\x7f"};
    for (const char *line : forged) {
        int before = server.Server.DroppedFrames();
        raw.Send(Chat_Frame(line));
        EXPECT_TRUE(Wait_Until([&] { return server.Server.DroppedFrames() == before + 1; })) << line;
    }
    // Game names travel in UTF-8 too: a control of any kind (C1, a
    // direction control) or an ill-formed name is refused.
    for (const char *name : {"Arena\n\x1b[2Jmt7netd: forged",
                             "Arena \xe2\x80\xae"
                             "evil",
                             "Arena \xc2\x9b"
                             "2J",
                             "Arena caf\xe9"}) {
        int before = server.Server.DroppedFrames();
        raw.Send(Create_Game_Frame(name));
        NetFrame result;
        ASSERT_TRUE(raw.Receive(NF_MSG_JOIN_RESULT, result)) << Text_Escaped(name);
        EXPECT_EQ(result.body[0], NF_REFUSED) << Text_Escaped(name);
        EXPECT_EQ(server.Server.DroppedFrames(), before + 1) << Text_Escaped(name);
    }

    // Letters beyond ASCII are no control characters: they pass.
    raw.Send(Chat_Frame("caf\xc3\xa9 after"));
    ASSERT_TRUE(c.Until([&] { return net_scenarios::Has_Line(c[0], "a:caf\xc3\xa9 after"); }));
    EXPECT_EQ(c[0].Chat().size(), 1u);
    EXPECT_EQ(c[0].Net.FindGame("Arena\n\x1b[2Jmt7netd: forged"), nullptr);
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find_first_of("\n\x1b"), std::string::npos) << line;
    // The lobby's own game names go out in UTF-8 and come back to every
    // list in Latin-1.
    ASSERT_EQ(c[0].Net.Create("Caf\xe9", "", 4, 0, false), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.FindGame("Caf\xe9") != nullptr; }));
}

// A game's AI player and statistics records are relayed to every player of
// the game, who list their names and log the statistics': a name with a
// control character is refused as a game's name is.
TEST(NetServerAbuse, ControlCharactersInAListRecordsNameAreRefused)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Raw_Client host(server.Port());
    ASSERT_TRUE(host.Login("alice", "alice-pw"));
    host.Send(Create_Game_Frame("Arena"));
    NetFrame in;
    ASSERT_TRUE(host.Receive(NF_MSG_GAME_ENTERED, in));

    const auto record = [](uint16_t code, uint8_t kind, uint16_t id, const char *name) {
        NetFrame f = Frame_Lobby(code);
        BodyWriter w(f);
        NetKey key;
        key.length = 3;
        key.bytes[0] = kind;
        key.bytes[1] = static_cast<uint8_t>(id);
        key.bytes[2] = static_cast<uint8_t>(id >> 8);
        w.Key(key);
        w.String(name);
        w.U8(1);
        return f;
    };
    const struct {
        uint16_t code, answer;
        uint8_t kind;
        uint16_t id;
    } lists[] = {{NF_MSG_SET_AIPLAYER, NF_MSG_AIPLAYER_STORE, NF_KEY_AI_PLAYER, 1},
                 {NF_MSG_SET_STAT, NF_MSG_STAT_STORE, NF_KEY_PLAYER, host.Id}};
    for (const auto &list : lists) {
        SCOPED_TRACE(list.code);
        for (const char *forged : {"bot\n[bob:] I quit", "bot\x1b[2J"}) {
            const int before = server.Server.DroppedFrames();
            host.Send(record(list.code, list.kind, list.id, forged));
            EXPECT_TRUE(Wait_Until([&] { return server.Server.DroppedFrames() == before + 1; })) << forged;
        }
        // The first store the host hears is the plain name's.
        host.Send(record(list.code, list.kind, list.id, "bot"));
        ASSERT_TRUE(host.Receive(list.answer, in));
        char name[NF_NAME_MAX] = "";
        NetKey key;
        BodyReader r(in.body, in.size);
        EXPECT_TRUE(r.Key(key) && r.String(name, sizeof name));
        EXPECT_STREQ(name, "bot");
    }
}

TEST(NetServerAbuse, PeerTextIsEscapedForTheLogAndStrippedForTheScreen)
{
    EXPECT_EQ(Text_Escaped("a\nb\x1b[0m\\c\x7f"), "a\\x0Ab\\x1B[0m\\x5Cc\\x7F");
    EXPECT_EQ(Text_Escaped("caf\xc3\xa9"), "caf\xc3\xa9");
    char text[] = "one\r\ntwo\x1b[1m\t";
    Text_Strip_Controls(text);
    EXPECT_STREQ(text, "onetwo[1m");
    EXPECT_TRUE(Text_Printable("plain text, with punctuation!"));
    EXPECT_FALSE(Text_Printable("two\nlines"));
}

// Chat lines are UTF-8, held to well-formed text without controls of any
// kind; the lobby shows them in Latin-1 and sends its own in UTF-8.
TEST(NetServerAbuse, ChatTextIsWellFormedUtf8WithoutControls)
{
    const struct {
        const char *text;
        bool printable;
        const char *latin1;
    } cases[] = {
        {"plain", true, "plain"},
        {"caf\xc3\xa9 \xc3\xbc"
         "ber",
         true,
         "caf\xe9 \xfc"
         "ber"},
        {"euro \xe2\x82\xac", true, "euro ?"},
        {"tab\there", false, "tabhere"},
        {"esc\x1b[0m", false, "esc[0m"},
        {"del\x7f", false, "del"},
        {"c1 \xc2\x85 next line", false, "c1  next line"},
        {"rlo \xe2\x80\xae evil", false, "rlo  evil"},
        {"lri \xe2\x81\xa6 isolate", false, "lri  isolate"},
        {"alm \xd8\x9c mark", false, "alm  mark"},
        {"latin1 caf\xe9", false, "latin1 caf?"},
        {"overlong \xc0\xaf", false, "overlong ??"},
        {"surrogate \xed\xa0\x80", false, "surrogate ???"},
        {"cut \xe2\x82", false, "cut ??"},
        {"beyond \xf4\x90\x80\x80", false, "beyond ????"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Text_Chat_Printable(c.text), c.printable) << Text_Escaped(c.text);
        EXPECT_EQ(Text_Latin1_Of_Utf8(c.text), c.latin1) << Text_Escaped(c.text);
    }
    EXPECT_EQ(Text_Utf8_Of_Latin1("caf\xe9 \xa0!"), "caf\xc3\xa9 \xc2\xa0!");
    EXPECT_EQ(Text_Latin1_Of_Utf8(Text_Utf8_Of_Latin1("\xe0\xff").c_str()), "\xe0\xff");
}

// Three free failures of one account from one address, then each try of
// that pair waits twice as long as the last, up to a cap; no lock: the
// right password gets in once the wait is over. Another name from the same
// address does not wait for the first one's pair.
TEST(NetServerAbuse, PasswordGuessingWaitsLongerEachTimeUpToACap)
{
    Log_Capture log;
    Stepped_Clock clock;
    NetServer::Settings s;
    s.clock = clock.Function();
    s.loginAttempts = 1000;   // one connection for the whole loop
    s.loginTimeoutSeconds = 24 * 3600;
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    Raw_Client raw(server.Port());
    ASSERT_TRUE(raw.Connected);
    NetFrame challenge;
    // A guess: the proof's answer, or 0 when refused before any challenge.
    auto guess = [&](const char *user, const char *password) {
        if (raw.Hello(user, challenge) != NF_MSG_LOGIN_CHALLENGE)
            return uint16_t{0};
        return raw.Proof(user, password, challenge);
    };
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(guess("alice", "guess"), NF_MSG_LOGIN_FAILED) << i;
    // The fourth failure makes the pair's next try wait a second; another
    // account from this address is not held up by it.
    EXPECT_EQ(guess("alice", "guess"), 0);
    Raw_Client bob(server.Port());
    EXPECT_TRUE(bob.Login("bob", "bob-pw"));
    clock.Ms += 999;
    EXPECT_EQ(guess("alice", "guess"), 0);
    int64_t wait = 1000;
    const int64_t cap = static_cast<int64_t>(s.guessDelayMaxSeconds) * 1000;
    for (int failure = 5; failure <= 16; ++failure) {
        clock.Ms += 1;
        ASSERT_EQ(guess("alice", "guess"), NF_MSG_LOGIN_FAILED) << failure;
        wait = std::min(wait * 2, cap);
        clock.Ms += wait - 1;
        EXPECT_EQ(guess("alice", "guess"), 0) << failure;
    }
    EXPECT_EQ(wait, cap);
    // No lock: after the capped wait, the right password gets in.
    clock.Ms += 1;
    EXPECT_EQ(guess("alice", "alice-pw"), NF_MSG_LOGGED_IN);

    // One line when the run began and one as each count (the pair, the
    // address, the account) began to wait, not one a try.
    int lines = 0;
    for (const std::string &line : log.Lines)
        lines += line.find("login") != std::string::npos && line.find("logged in") == std::string::npos;
    EXPECT_LE(lines, 4);
    EXPECT_TRUE(log.Contains("waits longer"));

    // The rate a guesser gets: one who tries every five seconds of the
    // clock for an hour, on a fresh address and account.
    Raw_Client guesser(server.Port(), "127.0.0.2");
    ASSERT_TRUE(guesser.Connected);
    int checked = 0;
    for (int second = 0; second < 3600; second += 5, clock.Ms += 5000) {
        NetFrame ch;
        if (guesser.Hello("carol", ch) == NF_MSG_LOGIN_CHALLENGE) {
            ++checked;
            ASSERT_EQ(guesser.Proof("carol", "guess", ch), NF_MSG_LOGIN_FAILED);
        }
    }
    printf("guesses checked in an hour: %d\n", checked);
    RecordProperty("guesses_per_hour", checked);
    EXPECT_LE(checked, 20);
}

// What a refusal tells the client: nothing after a free failure; the wait
// a wrong password starts for the next try, and the count that slowed it;
// a try within the wait, refused unchecked, the wait left.
TEST(NetServerAbuse, ARefusalSaysTheWaitAndWhetherThePasswordWasChecked)
{
    Stepped_Clock clock;
    NetServer::Settings s;
    s.clock = clock.Function();
    s.loginAttempts = 100;   // one connection throughout
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    Raw_Client raw(server.Port());
    ASSERT_TRUE(raw.Connected);
    struct Said {
        int size;
        uint32_t seconds;
        uint8_t slowed, checked;
    };
    const auto said = [](const NetFrame &f) {
        Said out{f.size, 0, 0, 0};
        BodyReader r(f.body, f.size);
        r.U32(out.seconds);
        r.U8(out.slowed);
        r.U8(out.checked);
        return out;
    };
    NetFrame answer;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(raw.Hello("alice", answer), NF_MSG_LOGIN_CHALLENGE);
        ASSERT_EQ(raw.Proof("alice", "guess", answer), NF_MSG_LOGIN_FAILED);
        EXPECT_EQ(raw.Answer.size, 0) << i;
    }
    const struct {
        int64_t afterMs;
        bool checked;
        uint32_t seconds;
    } kTries[] = {{0, true, 1}, {500, false, 1}, {500, true, 2}, {1999, false, 1}, {1, true, 4}};
    for (const auto &t : kTries) {
        SCOPED_TRACE(t.seconds);
        clock.Ms += t.afterMs;
        const uint16_t first = raw.Hello("alice", answer);
        if (t.checked) {
            ASSERT_EQ(first, NF_MSG_LOGIN_CHALLENGE);
            ASSERT_EQ(raw.Proof("alice", "guess", answer), NF_MSG_LOGIN_FAILED);
            answer = raw.Answer;
        } else {
            ASSERT_EQ(first, NF_MSG_LOGIN_FAILED);
        }
        const Said got = said(answer);
        EXPECT_EQ(got.size, 6);
        EXPECT_EQ(got.seconds, t.seconds);
        EXPECT_EQ(got.slowed, NF_SLOWED_PAIR);
        EXPECT_EQ(got.checked, t.checked ? NF_LOGIN_WRONG : NF_LOGIN_UNCHECKED);
    }
}

// One address guesses on many connections, each of which took its
// challenge before the first proof: the wait is checked when a proof comes,
// so past the address's free tries none is checked, the right password's
// neither. Logging in to its own account does not start the address's
// count again.
TEST(NetServerAbuse, AGuesserOnManyConnectionsAndAccountsIsSlowed)
{
    constexpr int ACCOUNTS = 24;
    Stepped_Clock clock;
    NetServer::Settings s;
    s.clock = clock.Function();
    s.maxClientsPerAddress = ACCOUNTS + 4;
    s.loginTimeoutSeconds = 24 * 3600;
    auto users = net_scenarios::Users();
    for (int i = 0; i < ACCOUNTS; ++i)
        users.emplace_back("user" + std::to_string(i), "pw" + std::to_string(i));
    Net_Test_Server server(users, s);
    ASSERT_TRUE(server.Started);
    Raw_Client own(server.Port(), "127.0.0.2");
    ASSERT_TRUE(own.Login("alice", "alice-pw"));   // the guesser's own account

    std::vector<std::unique_ptr<Raw_Client>> guessers;
    std::vector<NetFrame> challenges(ACCOUNTS);
    for (int i = 0; i < ACCOUNTS; ++i) {
        guessers.push_back(std::make_unique<Raw_Client>(server.Port(), "127.0.0.2"));
        ASSERT_TRUE(guessers.back()->Connected) << i;
        const std::string user = "user" + std::to_string(i);
        ASSERT_EQ(guessers.back()->Hello(user.c_str(), challenges[static_cast<size_t>(i)]), NF_MSG_LOGIN_CHALLENGE);
    }
    // Every proof but the last is wrong; the last is the right password.
    int in = 0;
    for (int i = 0; i < ACCOUNTS; ++i) {
        const std::string user = "user" + std::to_string(i);
        const std::string password = i == ACCOUNTS - 1 ? "pw" + std::to_string(i) : "guess";
        in += guessers[static_cast<size_t>(i)]->Proof(user.c_str(), password.c_str(),
                                                      challenges[static_cast<size_t>(i)]) == NF_MSG_LOGGED_IN;
    }
    // Its own login, the free tries and the failure that began the wait.
    EXPECT_EQ(server.Server.CheckedProofs(), 1 + s.guessAddressFreeTries + 1);
    EXPECT_EQ(in, 0);

    // Its own account lets it in, and its count goes on: the next guess at
    // another account is refused before any challenge.
    Raw_Client own2(server.Port(), "127.0.0.2");
    ASSERT_TRUE(own2.Login("alice", "alice-pw"));
    Raw_Client next(server.Port(), "127.0.0.2");
    NetFrame challenge;
    EXPECT_EQ(next.Hello("bob", challenge), NF_MSG_LOGIN_FAILED);
    // Once the wait is over, a try is checked again.
    clock.Ms += static_cast<int64_t>(s.guessDelayMaxSeconds) * 1000;
    ASSERT_EQ(next.Hello("bob", challenge), NF_MSG_LOGIN_CHALLENGE);
    EXPECT_EQ(next.Proof("bob", "bob-pw", challenge), NF_MSG_LOGGED_IN);
}

// One address guesses at an account until its tries wait: the owner, who
// has logged in from his own address before, still gets in at once, as do
// a new player on another address and a neighbour behind the guesser's
// address who has played from there before.
TEST(NetServerAbuse, ASecondAddressIsLetInWhileOneIsSlowed)
{
    Stepped_Clock clock;
    NetServer::Settings s;
    s.clock = clock.Function();
    s.loginAttempts = 1000;
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    {
        Raw_Client owner(server.Port(), "127.0.0.3"), neighbour(server.Port(), "127.0.0.2");
        ASSERT_TRUE(owner.Login("alice", "alice-pw"));
        ASSERT_TRUE(neighbour.Login("carol", "carol-pw"));
    }
    Raw_Client guesser(server.Port(), "127.0.0.2");
    NetFrame challenge;
    int checked = 0;
    for (int i = 0; i < 20; ++i)
        if (guesser.Hello("alice", challenge) == NF_MSG_LOGIN_CHALLENGE) {
            ++checked;
            ASSERT_EQ(guesser.Proof("alice", "guess", challenge), NF_MSG_LOGIN_FAILED);
        }
    EXPECT_EQ(checked, s.guessFreeTries + 1);
    EXPECT_EQ(guesser.Hello("alice", challenge), NF_MSG_LOGIN_FAILED);

    const struct {
        const char *from, *user, *password;
    } others[] = {
        {"127.0.0.3", "alice", "alice-pw"}, {"127.0.0.4", "bob", "bob-pw"}, {"127.0.0.2", "carol", "carol-pw"}};
    for (const auto &o : others) {
        Raw_Client player(server.Port(), o.from);
        EXPECT_TRUE(player.Login(o.user, o.password)) << o.user << " from " << o.from;
    }
}

// Idle connections from one address take no more than its share: a player
// from another address still finds room.
TEST(NetServerAbuse, ManyIdleConnectionsFromOneAddressLeaveRoomForOthers)
{
    NetServer::Settings s;
    s.maxClients = 8;
    s.maxClientsPerAddress = 3;
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    EXPECT_LT(NetServer::Settings().maxClientsPerAddress, NetServer::Settings().maxClients);
    std::vector<std::unique_ptr<Raw_Client>> idle;
    int full = 0;
    for (int i = 0; i < s.maxClients; ++i) {
        idle.push_back(std::make_unique<Raw_Client>(server.Port(), "127.0.0.2"));
        NetFrame answer;
        full +=
            idle.back()->Receive(NF_MSG_SERVER_FULL, answer, i < s.maxClientsPerAddress ? 100 : NET_TEST_DEADLINE_MS);
    }
    EXPECT_EQ(full, s.maxClients - s.maxClientsPerAddress);
    EXPECT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == s.maxClientsPerAddress; }));
    Raw_Client player(server.Port(), "127.0.0.3");
    EXPECT_TRUE(player.Login("alice", "alice-pw"));
    // When one of them goes, the address has room for one more.
    enet_peer_disconnect(idle.front()->Peer, 0);
    ASSERT_TRUE(idle.front()->Wait_Disconnected());
    ASSERT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == s.maxClientsPerAddress - 1 + 1; }));
    Raw_Client another(server.Port(), "127.0.0.2");
    NetFrame answer;
    EXPECT_FALSE(another.Receive(NF_MSG_SERVER_FULL, answer, 300));
    EXPECT_TRUE(another.Login("bob", "bob-pw"));
}

// An address without an account that sends what the server refuses, on
// connection after connection, writes no more than its share of the log;
// another address's lines still come, and once the share has refilled the
// noisy address's next line tells how many were left out.
TEST(NetServerAbuse, OneAddressWritesNoMoreThanItsShareOfTheLog)
{
    Log_Capture log;
    Stepped_Clock clock;
    NetServer::Settings s;
    s.clock = clock.Function();
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    const auto refused = [&](int frames) {
        Raw_Client noisy(server.Port(), "127.0.0.2");
        ASSERT_TRUE(noisy.Connected);
        const int before = server.Server.DroppedFrames();
        for (int i = 0; i < frames; ++i)
            noisy.Send(Frame_Lobby(NF_MSG_JOIN_LOBBY), false);
        enet_host_flush(noisy.Host);
        ASSERT_TRUE(Wait_Until([&] {
            Net_Drain(noisy, 1);
            return server.Server.DroppedFrames() == before + frames;
        }));
    };
    for (int round = 0; round < 4; ++round)
        refused(100);
    EXPECT_LE(log.Count("dropped a frame"), s.logBurst);
    Raw_Client player(server.Port(), "127.0.0.3");
    ASSERT_TRUE(player.Login("alice", "alice-pw"));
    EXPECT_TRUE(Wait_Until([&] { return log.Contains("alice logged in"); }));
    EXPECT_FALSE(log.Contains("left out"));
    clock.Ms += 60 * 1000;
    refused(1);
    EXPECT_TRUE(Wait_Until([&] { return log.Contains("lines about 127.0.0.2 were left out"); }));
}

// A login costs the same whatever the number of accounts: the server holds
// them in memory and finds them by name (it read the whole file at each
// attempt, 60 ms a login at 10 000 accounts). It still sees an entry added
// to the file while it runs, and writes a used ticket through to the file.
TEST(NetServerAbuse, ALoginCostsTheSameAtTenAndTenThousandAccounts)
{
    constexpr int LOGINS = 15;
    const auto median_login_ms = [&](int accounts) {
        Temp_Dir dir;
        const std::string path = dir.file("accounts");
        std::vector<NetAccount> all;
        NetAccount alice;
        EXPECT_TRUE(Account_Make("alice", "alice-pw", NET_TEST_ITERATIONS, false, alice));
        all.push_back(alice);
        for (int i = 1; i < accounts; ++i) {
            NetAccount a;   // a filler entry: random bytes need no key derivation
            a.user = "player" + std::to_string(i);
            a.iterations = NET_TEST_ITERATIONS;
            Account_Random(a.salt, sizeof a.salt);
            Account_Random(a.storedKey, sizeof a.storedKey);
            all.push_back(a);
        }
        EXPECT_TRUE(Accounts_Save(path.c_str(), all));
        NetServer::Settings s;
        s.accountsPath = path;
        s.iterations = NET_TEST_ITERATIONS;
        Net_Test_Server server({}, s);
        EXPECT_TRUE(server.Started);
        std::vector<double> ms;
        for (int i = 0; i < LOGINS; ++i) {
            Raw_Client c(server.Port());
            NetFrame challenge;
            const auto t0 = std::chrono::steady_clock::now();
            EXPECT_EQ(c.Hello("alice", challenge), NF_MSG_LOGIN_CHALLENGE);
            EXPECT_EQ(c.Proof("alice", "alice-pw", challenge), NF_MSG_LOGGED_IN);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        // An entry and a ticket added beside the running server log in; the
        // used ticket is gone from the file.
        NetAccount bob, ticket;
        EXPECT_TRUE(Account_Make("bob", "bob-pw", NET_TEST_ITERATIONS, false, bob));
        EXPECT_TRUE(Account_Make("bob", "ticket-1", NET_TEST_ITERATIONS, true, ticket));
        EXPECT_TRUE(Accounts_Store(path.c_str(), bob) && Accounts_Store(path.c_str(), ticket));
        Raw_Client b(server.Port()), t(server.Port());
        EXPECT_TRUE(b.Login("bob", "bob-pw"));
        NetFrame challenge;
        NetFrame hello = Frame_Lobby(NF_MSG_LOGIN_HELLO);
        BodyWriter w(hello);
        w.String("bob");
        w.U8(1);
        t.Send(hello);
        EXPECT_TRUE(t.Receive(NF_MSG_LOGIN_CHALLENGE, challenge));
        EXPECT_EQ(t.Proof("bob", "ticket-1", challenge), NF_MSG_LOGGED_IN);
        std::vector<NetAccount> after;
        EXPECT_TRUE(Accounts_Load(path.c_str(), after));
        EXPECT_EQ(after.size(), static_cast<size_t>(accounts + 1));
        EXPECT_FALSE(after.back().ticket);
        std::nth_element(ms.begin(), ms.begin() + LOGINS / 2, ms.end());
        return ms[LOGINS / 2];
    };
    const double few = median_login_ms(10), many = median_login_ms(10000);
    printf("median login: %.2f ms at 10 accounts, %.2f ms at 10 000\n", few, many);
    EXPECT_LT(many, 2 * few + 5);
}

TEST(NetServerAbuse, AConnectionThatDoesNotLogInIsClosedAtItsTime)
{
    Stepped_Clock clock;
    NetServer::Settings s;
    s.clock = clock.Function();
    s.loginTimeoutSeconds = 5;
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    Raw_Client idle(server.Port()), player(server.Port());
    ASSERT_TRUE(idle.Connected && player.Connected);
    ASSERT_TRUE(player.Login("alice", "alice-pw"));
    ASSERT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 2; })) << server.Server.ClientCount();
    clock.Ms += 4900;
    EXPECT_FALSE(idle.Wait_Disconnected(200));
    clock.Ms += 100;
    EXPECT_TRUE(idle.Wait_Disconnected());
    EXPECT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 1; }));
    // The player who logged in stays.
    player.Send(Frame_Lobby(NF_MSG_SERVER_STATUS));
    NetFrame status;
    EXPECT_TRUE(player.Receive(NF_MSG_SERVER_STATUS, status));
    EXPECT_FALSE(player.Disconnected);

    // A player of the lobby who takes his time over the password: the
    // server lets his connection go, the server stays chosen and his login
    // connects again, on a thread of its own (before, in the caller's
    // pass): the login comes back at once, one at a time, and goes out once
    // the connection stands.
    Net_Clients c(1);
    NETFunc::Transport internet(NETFunc::Internet);
    c[0].Net.SetTransport(&internet);
    NETFunc::Server at("127.0.0.1", server.Port());
    ASSERT_EQ(c[0].Net.SetServer(&at), NF_OK);
    ASSERT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 2; }));
    clock.Ms += 5000;
    ASSERT_TRUE(c.Until([&] { return c[0].Net.MyDP() == nullptr; }));
    EXPECT_EQ(c[0].Net.Status(), NF_STATUS_SERVER_CHOSEN);
    EXPECT_EQ(c[0].Count(NF_MSG_DISCONNECTED), 0);
    ASSERT_EQ(c[0].Net.Login("bob", "bob-pw"), NF_OK);
    EXPECT_EQ(c[0].Net.Status(), NF_STATUS_CHOOSE_SERVER);
    EXPECT_EQ(c[0].Net.Login("bob", "bob-pw"), NF_REFUSED);
    EXPECT_TRUE(c.Until([&] { return c[0].Net.Status() == NF_STATUS_LOGGED_IN; }));
    EXPECT_EQ(c[0].Count(NF_MSG_LOGGED_IN), 1);
}

// A player who quits but keeps his connection open is forgotten at once and
// cut after a grace for his own goodbye: his connection holds no slot.
TEST(NetServerAbuse, AQuitterWhoKeepsHisConnectionOpenIsLetGoAfterAGrace)
{
    Stepped_Clock clock;
    NetServer::Settings s;
    s.clock = clock.Function();
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    Raw_Client quitter(server.Port());
    ASSERT_TRUE(quitter.Connected);
    ASSERT_TRUE(quitter.Login("alice", "alice-pw"));
    quitter.Send(Frame_Lobby(NF_MSG_QUIT));
    ASSERT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 0; }));
    clock.Ms += 9900;
    EXPECT_FALSE(quitter.Wait_Disconnected(200));
    clock.Ms += 100;
    EXPECT_TRUE(quitter.Wait_Disconnected());
}

TEST(NetServerAbuse, OverTheLimitANewcomerIsToldTheServerIsFull)
{
    NetServer::Settings s;
    s.maxClients = 2;
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    EXPECT_EQ(NetServer::Settings().maxClients, 256);
    // Full of players (a connection that has not logged in would give way).
    Raw_Client one(server.Port()), two(server.Port());
    ASSERT_TRUE(one.Login("alice", "alice-pw"));
    ASSERT_TRUE(two.Login("bob", "bob-pw"));
    const auto asked = std::chrono::steady_clock::now();
    Raw_Client three(server.Port());
    NetFrame full;
    ASSERT_TRUE(three.Receive(NF_MSG_SERVER_FULL, full));
    BodyReader r(full.body, full.size);
    uint16_t players = 0;
    EXPECT_TRUE(r.U16(players));
    EXPECT_EQ(players, 2);
    EXPECT_TRUE(three.Wait_Disconnected());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));

    // The library tells its lobby so: the server is not chosen.
    Net_Clients c(1);
    NETFunc::Transport internet(NETFunc::Internet);
    c[0].Net.SetTransport(&internet);
    NETFunc::Server at("127.0.0.1", server.Port());
    EXPECT_NE(c[0].Net.SetServer(&at), NF_OK);
    c[0].Pump();
    EXPECT_EQ(c[0].Count(NF_MSG_SERVER_FULL), 1);
    EXPECT_EQ(c[0].Net.Status(), NF_STATUS_CHOOSE_SERVER);
}

// A second login that proves the password takes over: the first
// connection is closed and its player leaves the lobby's list.
TEST(NetServerAbuse, OneAccountIsLoggedInOnceAtATime)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "bob", "bob-pw"));
    Raw_Client first(server.Port()), second(server.Port());
    ASSERT_TRUE(first.Login("alice", "alice-pw"));
    ASSERT_TRUE(c.Until([&] { return c[0].Net.FindPlayer(first.Id) != nullptr; }));
    ASSERT_TRUE(second.Login("alice", "alice-pw"));
    EXPECT_TRUE(first.Wait_Disconnected());
    ASSERT_TRUE(c.Until([&] { return c[0].Net.FindPlayer(first.Id) == nullptr && c[0].Net.FindPlayer(second.Id); }));
    int alices = 0;
    for (const auto &p : c[0].Net.Players())
        alices += std::string(p.GetName()) == "alice";
    EXPECT_EQ(alices, 1);
    // A wrong password takes over nothing.
    Raw_Client third(server.Port());
    NetFrame challenge;
    ASSERT_EQ(third.Hello("alice", challenge), NF_MSG_LOGIN_CHALLENGE);
    EXPECT_EQ(third.Proof("alice", "wrong", challenge), NF_MSG_LOGIN_FAILED);
    EXPECT_FALSE(second.Wait_Disconnected(300));
}

// The player whose account logs in elsewhere is told why his connection
// ends, and his library ends it: his lobby does not go on as if he were in.
TEST(NetServerAbuse, APlayerTakenOverIsToldAndHisConnectionEnds)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "alice", "alice-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "alice", "alice-pw"));
    ASSERT_TRUE(c.Until([&] { return c[0].Count(NF_MSG_DISCONNECTED) == 1; }));
    EXPECT_EQ(c[0].Net.Status(), NF_STATUS_DISCONNECTED);
    EXPECT_EQ(c[0].Count(NF_MSG_TAKEN_OVER), 1) << "he was not told why";
    EXPECT_TRUE(c[0].Net.TakeTakenOver());
    EXPECT_FALSE(c[0].Net.TakeTakenOver());   // told once
    EXPECT_EQ(c[1].Net.Status(), NF_STATUS_READY);
    EXPECT_FALSE(c[1].Net.TakeTakenOver());
}

// A team's camouflage is its captain's to set: the server passes on no one
// else's, nor a captain's for the other team.
TEST(NetServerAbuse, OnlyATeamsCaptainSetsItsCamouflage)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    const auto users = net_scenarios::Users();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(c.Enter_Lobby(i, server.Port(), users[i].first.c_str(), users[i].second.c_str()));
    ASSERT_EQ(c[0].Net.Create("Teams", "", 4, 2, false), NF_OK);
    NETFunc::Game teams = *net_scenarios::Wait_Game(c, 1, "Teams");
    ASSERT_EQ(c[1].Net.Join(&teams, ""), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.Players().size() == 2; }));
    NETFunc::Player bob = *c[0].Net.FindPlayer(c[1].Net.MyId());
    c[0].Net.SetGroup(&bob, 1);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_SET_GROUP) == 1; }));

    const char camo[] = "snow.tga";
    auto send = [&](uint16_t code) {
        NETFunc::Message m(code, camo, sizeof camo, NF_LOBBY_MESSAGE_ID);
        int before = server.Server.DroppedFrames();
        EXPECT_TRUE(c[1].Net.Send(c[1].Net.MyDP(), &m, 0, NF_LOBBY_MESSAGE_ID, true));
        return before;
    };
    int before = send(NF_MSG_SETTEAMCAMMO1);   // bob is no captain yet
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() == before + 1; }));
    c[0].Net.SetGroupMaster(&bob, true);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_CAPTAIN) == 1; }));
    before = send(NF_MSG_SETTEAMCAMMO2);   // the other team's
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() == before + 1; }));
    send(NF_MSG_SETTEAMCAMMO1);
    ASSERT_TRUE(c.Until([&] { return c[0].Count(NF_MSG_SETTEAMCAMMO1) == 1; }));
    EXPECT_EQ(c[0].Count(NF_MSG_SETTEAMCAMMO2), 0);
}

// One player floods the lobby with 20 000 chat lines while others listen
// and a quiet one asks the server's status: the answers come within 100 ms,
// the listeners hear no more than the chat rate lets through, and with the
// default settings the flooder is closed; with a limit he never reaches,
// every line of his reaches the server and is dropped there.
TEST(NetServerAbuse, AFlooderDoesNotHoldUpAQuietPlayer)
{
    constexpr int LISTENERS = 8;
    constexpr int LINES = 20000;
    auto users = net_scenarios::Users();
    for (int i = 0; i < LISTENERS; ++i)
        users.emplace_back("listener" + std::to_string(i), "pw");
    const struct {
        const char *name;
        int floodDisconnect;
    } cases[] = {{"closed at the flood limit", NetServer::Settings().floodDisconnect}, {"never closed", 1 << 30}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        NetServer::Settings s;
        s.floodDisconnect = k.floodDisconnect;
        Net_Test_Server server(users, s);
        ASSERT_TRUE(server.Started);
        const long before = Resident_Kilobytes();
        Raw_Client flooder(server.Port()), quiet(server.Port());
        ASSERT_TRUE(flooder.Login("alice", "alice-pw"));
        ASSERT_TRUE(quiet.Connected);
        std::vector<std::unique_ptr<Raw_Client>> listeners;
        for (int i = 0; i < LISTENERS; ++i) {
            listeners.push_back(std::make_unique<Raw_Client>(server.Port()));
            ASSERT_TRUE(listeners.back()->Login(users[3 + static_cast<size_t>(i)].first.c_str(), "pw"));
        }
        Listener_Pump pump(listeners);

        // One question before the flood: the first answer's own costs are
        // not the flood's.
        NetFrame warm;
        quiet.Send(Frame_Lobby(NF_MSG_SERVER_STATUS));
        ASSERT_TRUE(quiet.Receive(NF_MSG_SERVER_STATUS, warm));
        const NetFrame line = Chat_Frame("flood flood flood flood flood flood flood flood");
        int64_t worstMs = 0;
        int asked = 0, sent = 0;
        const auto start = std::chrono::steady_clock::now();
        for (; sent < LINES && !flooder.Disconnected;) {
            for (int i = 0; i < 250; ++i, ++sent)
                flooder.Send(line, false);
            Net_Drain(flooder);
            const auto t0 = std::chrono::steady_clock::now();
            quiet.Send(Frame_Lobby(NF_MSG_SERVER_STATUS));
            NetFrame status;
            ASSERT_TRUE(quiet.Receive(NF_MSG_SERVER_STATUS, status, 5000));
            worstMs = std::max<int64_t>(
                worstMs,
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
            ++asked;
        }
        // Until the server has all of them (or has closed him).
        ASSERT_TRUE(Wait_Until(
            [&] {
                Net_Drain(flooder, 1);
                return flooder.Disconnected || server.Server.LimitedFrames() >= LINES - s.chatBurst - 100;
            },
            NET_TEST_DEADLINE_MS));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pump.Stop();
        printf("%s: %d lines sent, %d dropped, in %.2f s; %d status answers, the slowest %lld ms; listeners heard %d "
               "frames; resident %ld kB before, %ld kB after\n",
               k.name, sent, server.Server.LimitedFrames(), seconds, asked, static_cast<long long>(worstMs),
               pump.Heard.load(), before, Resident_Kilobytes());
        // Unlimited, the quiet player waited 6.6 s; limited, his answers
        // come within some tens of milliseconds.
        EXPECT_LT(worstMs, QUIET_STATUS_BOUND_MS);
        // What got through: the burst and the rate over the flood's time
        // (and the few list frames of the logins), to each listener.
        EXPECT_LT(pump.Heard.load(), LISTENERS * (s.chatBurst + static_cast<int>(seconds * s.chatPerSecond) + 20));
        if (k.floodDisconnect < LINES) {
            EXPECT_TRUE(flooder.Wait_Disconnected());
            EXPECT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 1 + LISTENERS; }));
        } else {
            EXPECT_FALSE(flooder.Disconnected);
        }
    }
}

// An entry made with fewer key derivation rounds than the server's count
// still verifies, and its next login through the library upgrades it in the
// accounts file (a fresh salt, the server's count); the password goes on
// working. A client that does not answer the offer logs in all the same.
TEST(NetServerAbuse, AnOlderEntryIsUpgradedAtItsNextLogin)
{
    Temp_Dir dir;
    const std::string path = dir.file("accounts");
    NetAccount old, bob;
    ASSERT_TRUE(Account_Make("alice", "alice-pw", 32, false, old));
    ASSERT_TRUE(Account_Make("bob", "bob-pw", 32, false, bob));
    ASSERT_TRUE(Accounts_Save(path.c_str(), {old, bob}));
    NetServer server;
    NetServer::Settings s;
    s.accountsPath = path;
    s.iterations = 96;
    ASSERT_TRUE(server.Start(s));
    std::thread run([&] { server.Run(); });

    Raw_Client plain(server.Port());   // answers with the proof alone
    ASSERT_TRUE(plain.Login("bob", "bob-pw"));
    {
        Net_Clients c(1);
        ASSERT_EQ(c.Login(0, server.Port(), "alice", "alice-pw"), NF_STATUS_LOGGED_IN);
    }
    std::vector<NetAccount> after;
    ASSERT_TRUE(Accounts_Load(path.c_str(), after));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].user, "alice");
    EXPECT_EQ(after[0].iterations, 96u);
    EXPECT_NE(memcmp(after[0].salt, old.salt, NF_SALT_BYTES), 0);
    EXPECT_EQ(after[1].iterations, 32u);   // bob's client took no upgrade
    {
        Net_Clients c(1);
        EXPECT_EQ(c.Login(0, server.Port(), "alice", "alice-pw"), NF_STATUS_LOGGED_IN);
    }
    server.Stop();
    run.join();
    EXPECT_GE(NF_DEFAULT_ITERATIONS, 600000u);
}

// A player whose machine takes nothing in holds up no one and nothing piles
// up for him: past the bound of his queue he is let go, and the others
// hear every line.
TEST(NetServerAbuse, APeerThatFallsBehindIsLetGo)
{
    Log_Capture log;
    NetServer::Settings s;
    s.peerQueueMax = 16;
    s.chatBurst = 100;
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    Raw_Client talker(server.Port()), deaf(server.Port());
    ASSERT_TRUE(deaf.Login("carol", "carol-pw"));
    ASSERT_TRUE(talker.Login("alice", "alice-pw"));
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "bob", "bob-pw"));
    // One line at a time: those who listen take each in before the next.
    for (int i = 0; i < 40; ++i) {
        const std::string line = "line " + std::to_string(i);
        talker.Send(Chat_Frame(line.c_str()));
        ASSERT_TRUE(c.Until([&] {
            talker.Wait([](const ENetEvent &) { return false; }, 1);
            return net_scenarios::Has_Line(c[0], "a:" + line);
        }));
    }
    EXPECT_EQ(c[0].Chat().size(), 40u);
    EXPECT_TRUE(Wait_Until([&] { return log.Contains("too far behind"); }));
    EXPECT_FALSE(talker.Wait_Disconnected(100));
}

// A flooder whose bucket gives a token back now and then (one frame of
// each round through) is closed all the same once 500 of his frames have
// gone over the rate. A player whose bucket has filled up again between
// two bursts starts the count anew.
TEST(NetServerAbuse, AFlooderIsClosedThoughATokenComesBackNowAndThen)
{
    Stepped_Clock clock;
    NetServer::Settings s;
    s.clock = clock.Function();
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    const int64_t tokenMs = 1000 / s.requestsPerSecond;
    const NetFrame status = Frame_Lobby(NF_MSG_SERVER_STATUS);
    // Sends n requests and waits until the server has dropped as many as expected.
    const auto send = [&](Raw_Client &c, int n, int limitedAfter) {
        for (int i = 0; i < n; ++i)
            c.Send(status, false);
        enet_host_flush(c.Host);
        return Wait_Until([&] {
            Net_Drain(c, 1);
            return c.Disconnected || server.Server.LimitedFrames() >= limitedAfter;
        });
    };

    Raw_Client flooder(server.Port());
    ASSERT_TRUE(flooder.Login("alice", "alice-pw"));   // three requests of the bucket
    int limited = 3;
    ASSERT_TRUE(send(flooder, s.requestBurst, limited));
    constexpr int PER_ROUND = 10;
    int rounds = 0;
    for (; rounds < 2 * s.floodDisconnect / (PER_ROUND - 1) && !flooder.Disconnected; ++rounds) {
        clock.Ms += tokenMs;
        limited += PER_ROUND - 1;
        ASSERT_TRUE(send(flooder, PER_ROUND, limited));
    }
    EXPECT_TRUE(flooder.Wait_Disconnected());
    EXPECT_LE(limited, s.floodDisconnect + PER_ROUND);

    Raw_Client bursty(server.Port());
    ASSERT_TRUE(bursty.Login("bob", "bob-pw"));
    const int over = s.floodDisconnect - 100;
    limited = server.Server.LimitedFrames() + 3 + over;
    ASSERT_TRUE(send(bursty, s.requestBurst + over, limited));
    clock.Ms += tokenMs * s.requestBurst;   // the bucket is full again
    limited += over;
    ASSERT_TRUE(send(bursty, s.requestBurst + over, limited));
    Net_Drain(bursty, 100);
    EXPECT_FALSE(bursty.Disconnected);
}

// An unknown name's challenge is one a known name would get, whatever the
// book holds: as long, with a count of the book's and the upgrade offer
// that count calls for, and the same at each try.
TEST(NetServerAbuse, AnUnknownNamesChallengeLooksLikeAKnownOnes)
{
    constexpr uint32_t SERVER_COUNT = 96, OLD_COUNT = 32;
    constexpr int PLAIN = NF_SALT_BYTES + 4 + NF_NONCE_BYTES, OFFER = PLAIN + NF_SALT_BYTES + 4;
    const struct {
        const char *name;
        uint32_t alice, bob;
    } cases[] = {
        {"every entry older", OLD_COUNT, OLD_COUNT},
        {"every entry current", SERVER_COUNT, SERVER_COUNT},
        {"older and current", OLD_COUNT, SERVER_COUNT},
    };
    const auto challenge_of = [](uint16_t port, const char *user) {
        Raw_Client c(port);
        NetFrame f;
        EXPECT_EQ(c.Hello(user, f), NF_MSG_LOGIN_CHALLENGE);
        uint32_t count = 0;
        BodyReader r(f.body, f.size);
        uint8_t salt[NF_SALT_BYTES];
        EXPECT_TRUE(r.Raw(salt, sizeof salt) && r.U32(count));
        return std::make_pair(f.size, count);
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        NetServer::Settings s;
        s.iterations = SERVER_COUNT;
        NetAccount a, b;
        ASSERT_TRUE(Account_Make("alice", "alice-pw", k.alice, false, a));
        ASSERT_TRUE(Account_Make("bob", "bob-pw", k.bob, false, b));
        s.accounts = {a, b};
        Net_Test_Server server({}, s);
        ASSERT_TRUE(server.Started);
        const auto alice = challenge_of(server.Port(), "alice"), bob = challenge_of(server.Port(), "bob");
        EXPECT_EQ(alice, std::make_pair(k.alice < SERVER_COUNT ? OFFER : PLAIN, k.alice));
        const auto unknown = challenge_of(server.Port(), "nobody");
        EXPECT_TRUE(unknown == alice || unknown == bob) << unknown.first << " bytes, count " << unknown.second;
        EXPECT_EQ(challenge_of(server.Port(), "nobody"), unknown);
    }
}

// Connections that never log in cannot keep players out: when they fill
// the server, the one quiet longest gives way to a newcomer. Players who
// are in never do.
TEST(NetServerAbuse, WaitingConnectionsGiveWayToANewcomerWhenTheServerIsFull)
{
    NetServer::Settings s;
    s.maxClients = 4;
    auto users = net_scenarios::Users();
    users.emplace_back("dave", "dave-pw");
    Net_Test_Server server(users, s);
    ASSERT_TRUE(server.Started);
    std::vector<std::unique_ptr<Raw_Client>> idle;
    for (int i = 0; i < s.maxClients; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i);
        idle.push_back(std::make_unique<Raw_Client>(server.Port(), from.c_str()));
        ASSERT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == i + 1; }));
    }
    // The oldest waits on; the others have said something since.
    for (size_t i = 1; i < idle.size(); ++i)
        idle[i]->Send(Frame_Lobby(NF_MSG_SERVER_STATUS));
    for (size_t i = 1; i < idle.size(); ++i) {
        NetFrame status;
        ASSERT_TRUE(idle[i]->Receive(NF_MSG_SERVER_STATUS, status));
    }
    Raw_Client alice(server.Port(), "127.0.0.20");
    NetFrame full;
    EXPECT_FALSE(alice.Receive(NF_MSG_SERVER_FULL, full, 300));
    EXPECT_TRUE(alice.Login("alice", "alice-pw"));
    EXPECT_TRUE(idle.front()->Wait_Disconnected());
    for (size_t i = 1; i < idle.size(); ++i)
        EXPECT_FALSE(idle[i]->Disconnected) << i;

    // Full of players: a newcomer is told so.
    idle.clear();
    ASSERT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 1; }));
    Raw_Client bob(server.Port(), "127.0.0.21"), carol(server.Port(), "127.0.0.22"), dave(server.Port(), "127.0.0.23");
    ASSERT_TRUE(bob.Login("bob", "bob-pw") && carol.Login("carol", "carol-pw") && dave.Login("dave", "dave-pw"));
    Raw_Client late(server.Port(), "127.0.0.24");
    EXPECT_TRUE(late.Receive(NF_MSG_SERVER_FULL, full));
    EXPECT_FALSE(alice.Disconnected || bob.Disconnected || carol.Disconnected || dave.Disconnected);
}

// A player whose machine stops without a word is given up once his line
// has brought nothing for the line's time-out (15 s; the README says so),
// not after ENet's own, which grows with the round trip: the others in
// his session are told then, and the log says he timed out.
TEST(NetServerAbuse, ASilentLineIsGivenUpAtTheLinesTimeOut)
{
    EXPECT_EQ(NetServer::Settings().lineTimeoutSeconds, 15);
    Log_Capture log;
    NetServer::Settings s;
    s.lineTimeoutSeconds = 2;
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    Raw_Client alice(server.Port()), bob(server.Port());
    ASSERT_TRUE(alice.Login("alice", "alice-pw") && bob.Login("bob", "bob-pw"));
    // Alice keeps her line alive while she waits; bob's stops dead.
    bob.Disconnected = true;
    enet_host_destroy(bob.Host);
    bob.Host = enet_host_create(nullptr, 1, NF_CHANNELS, 0, 0);
    const auto stopped = std::chrono::steady_clock::now();
    NetFrame gone;
    ASSERT_TRUE(alice.Receive(NF_MSG_PLAYERS_REMOVE, gone, 8000));
    const auto after = std::chrono::steady_clock::now() - stopped;
    EXPECT_GE(after, std::chrono::milliseconds(1500));
    EXPECT_TRUE(log.Contains("(bob, 127.0.0.1) left: his connection timed out"));
    EXPECT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 1; }));
    EXPECT_FALSE(alice.Disconnected);
}

// Every departure is logged with its cause: a player who quits, one who
// hangs up, one whose line falls silent, and a connection that had not
// logged in whose line falls silent (ENet gives such a line up after some
// fifteen seconds).
TEST(NetServerAbuse, EveryDepartureIsLoggedWithItsCause)
{
    Log_Capture log;
    NetServer::Settings s;
    s.loginTimeoutSeconds = 120;   // the waiting connection's line falls silent first
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    Raw_Client quitter(server.Port()), hanger(server.Port()), silent(server.Port());
    ASSERT_TRUE(quitter.Login("alice", "alice-pw") && hanger.Login("bob", "bob-pw") &&
                silent.Login("carol", "carol-pw"));
    auto waiting = std::make_unique<Raw_Client>(server.Port(), "127.0.0.2");
    ASSERT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 4; }));
    quitter.Send(Frame_Lobby(NF_MSG_QUIT));
    enet_peer_disconnect(hanger.Peer, 0);
    ASSERT_TRUE(hanger.Wait_Disconnected());
    // Gone without a word: the host goes, and nothing more comes from it.
    silent.Disconnected = true;
    enet_host_destroy(silent.Host);
    silent.Host = enet_host_create(nullptr, 1, NF_CHANNELS, 0, 0);
    waiting->Disconnected = true;
    waiting.reset();
    EXPECT_TRUE(Wait_Until([&] { return log.Contains("player 1 (alice, 127.0.0.1) left: he quit"); }));
    EXPECT_TRUE(Wait_Until([&] { return log.Contains("player 2 (bob, 127.0.0.1) left: he hung up"); }));
    EXPECT_TRUE(Wait_Until(
        [&] { return log.Contains("player 3 (carol, 127.0.0.1) left: his connection timed out (nothing heard for"); },
        NET_TEST_DEADLINE_MS));
    EXPECT_TRUE(Wait_Until(
        [&] { return log.Contains("a connection from 127.0.0.2 that had not logged in timed out (nothing heard for"); },
        NET_TEST_DEADLINE_MS));
    EXPECT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 0; }));
}

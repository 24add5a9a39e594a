// Writers of one accounts file at once: the server upgrading entries, a
// second server on the same file, mt7netd --add-user and --launch-file. An
// account that one of them was told is in stays in.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/net/accounts.h"
#include "host/netd/account_book.h"
#include "tests/support/netd_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t WRITER_ITERATIONS = 2;
constexpr int SERVED_USERS = 8;
// One full run is 40 passes over 8 users, or 320 upgrades. The test with two servers gives each a
// quarter of that: 10 passes, 80 upgrades.
constexpr int UPGRADE_ROUNDS = 40;

std::string Served_User(int i) { return "served" + std::to_string(i); }

// EXPECT rather than ASSERT, since an ASSERT macro can only return from a void function. If
// Account_Make fails, the test is marked failed and the entry is returned as it stands.
NetAccount Writer_Entry(const std::string &user, uint32_t iterations, bool ticket = false)
{
    NetAccount a;
    EXPECT_TRUE(Account_Make(user.c_str(), "pw", iterations, ticket, a));
    return a;
}

// A server's work on the file: each served user's entry upgraded again and
// again, as logins do, until `rounds` passes are through.
void Upgrade_Loop(const std::string &path, int rounds, std::atomic<int> &failures)
{
    // Each call opens a book of its own, so two threads running this loop share the file and the
    // failure counter but no book in memory.
    Account_Book book;
    book.Open(path, {});
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < SERVED_USERS; ++i) {
            NetAccount a;
            // Each Put asks for one round more than the entry just found: 2 becomes 3, then 4. A
            // failed Find skips the Put and counts as one failure.
            if (!book.Find(Served_User(i), false, a) || !book.Put(Writer_Entry(Served_User(i), a.iterations + 1)))
                failures.fetch_add(1);
        }
}

// A multiset, so that an entry written twice shows as a count of 2 where a set would hide it. The
// load's result is not checked here: an account that did not load is absent, and the callers'
// counts of 1 fail.
std::multiset<std::string> Users_In(const std::string &path, bool tickets)
{
    std::vector<NetAccount> all;
    Accounts_Load(path.c_str(), all);
    std::multiset<std::string> users;
    for (const NetAccount &a : all)
        if (a.ticket == tickets)
            users.insert(a.user);
    return users;
}

// ASSERT_TRUE leaves only this helper, not the test that called it, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void Seed_Served(const std::string &path)
{
    for (int i = 0; i < SERVED_USERS; ++i)
        ASSERT_TRUE(Accounts_Store(path.c_str(), Writer_Entry(Served_User(i), WRITER_ITERATIONS)));
}

}   // namespace

TEST(AccountWriters, TwoServersAndTwoAddersLoseNoAccount)
{
    Temp_Dir dir;
    const std::string path = dir.file("accounts");
    ASSERT_NO_FATAL_FAILURE(Seed_Served(path));
    constexpr int ADDED = 60;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int server = 0; server < 2; ++server)
        writers.emplace_back([&] { Upgrade_Loop(path, UPGRADE_ROUNDS / 4, failures); });
    // The adder's number is captured by value because the loop variable changes, then ends, while
    // the thread still runs. The path and the counter are captured by reference and outlive the
    // threads, which are joined below.
    for (int adder = 0; adder < 2; ++adder)
        writers.emplace_back([&, adder] {
            for (int i = 0; i < ADDED; ++i) {
                // Every third entry is a ticket: of 60 entries, i = 0, 3, ... 57 gives 20 tickets
                // and 40 password entries for each adder. The check below repeats this rule to
                // pick the set to look in.
                const bool ticket = i % 3 == 0;
                if (!Accounts_Store(path.c_str(), Writer_Entry("added" + std::to_string(adder) + "_" + std::to_string(i), WRITER_ITERATIONS, ticket)))
                    failures.fetch_add(1);
            }
        });
    for (std::thread &t : writers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const auto users = Users_In(path, false), tickets = Users_In(path, true);
    for (int adder = 0; adder < 2; ++adder)
        for (int i = 0; i < ADDED; ++i) {
            const std::string name = "added" + std::to_string(adder) + "_" + std::to_string(i);
            // Exactly one: 0 means a writer overwrote the file without this entry, 2 means it was
            // stored twice.
            EXPECT_EQ((i % 3 == 0 ? tickets : users).count(name), 1u) << name;
        }
    for (int i = 0; i < SERVED_USERS; ++i)
        EXPECT_EQ(users.count(Served_User(i)), 1u) << Served_User(i);
}

// The program's writers, each in a loop, while a server upgrades entries.
TEST(AccountWriters, AddUserAndLaunchFileInALoopWhileTheServerUpgradesLoseNoAccount)
{
    Temp_Dir dir;
    const std::string path = dir.file("accounts");
    ASSERT_NO_FATAL_FAILURE(Seed_Served(path));
    constexpr int RUNS = 12;
    std::atomic<int> failures{0};
    std::thread server([&] { Upgrade_Loop(path, UPGRADE_ROUNDS, failures); });
    std::vector<std::thread> programs;
    for (int adder = 0; adder < 2; ++adder)
        programs.emplace_back([&, adder] {
            for (int i = 0; i < RUNS; ++i)
                if (!Program_Add_User(path, "prog" + std::to_string(adder) + "_" + std::to_string(i), "pw"))
                    failures.fetch_add(1);
        });
    programs.emplace_back([&] {
        for (int i = 0; i < RUNS; ++i) {
            const std::string command = "'" + Netd_Program + "' --accounts '" + path + "' --launch-file '" +
                                        dir.file("launch" + std::to_string(i)) + "' --user ticket" +
                                        std::to_string(i) + " --game g --server 127.0.0.1 --port 9 --iterations 2 > /dev/null";
            if (system(command.c_str()) != 0)
                failures.fetch_add(1);
        }
    });
    for (std::thread &t : programs)
        t.join();
    // The upgrades run for a fixed number of passes, not until the programs end. The file is read
    // only after both sides are joined, so no writer is still at work.
    server.join();
    EXPECT_EQ(failures.load(), 0);
    const auto users = Users_In(path, false), tickets = Users_In(path, true);
    for (int i = 0; i < RUNS; ++i) {
        for (int adder = 0; adder < 2; ++adder)
            EXPECT_EQ(users.count("prog" + std::to_string(adder) + "_" + std::to_string(i)), 1u) << adder << " " << i;
        EXPECT_EQ(tickets.count("ticket" + std::to_string(i)), 1u) << i;
    }
    for (int i = 0; i < SERVED_USERS; ++i)
        EXPECT_EQ(users.count(Served_User(i)), 1u) << Served_User(i);
}

// A failure says what failed, not that the name was wrong: here the
// accounts file's folder is a file.
TEST(AccountWriters, AFailedWriteNamesItsCause)
{
    Temp_Dir dir;
    // The path runs through a plain file, so opening anything below it fails with "Not a
    // directory", whatever rights the user running the test has.
    const std::string path = dir.write("plain", "not a folder") + "/accounts";
    std::string cause;
    EXPECT_FALSE(Accounts_Store(path.c_str(), Writer_Entry("pilot", WRITER_ITERATIONS), &cause));
    EXPECT_NE(cause.find("plain/accounts.lock: Not a directory"), std::string::npos) << cause;

    // The password comes in on standard input, and 2>&1 is needed because popen's pipe carries
    // only standard output. A shell pipeline ends with the status of its last command, so pclose
    // below reports the program's result, not echo's.
    const std::string command = "echo pw | '" + Netd_Program + "' --accounts '" + path + "' --add-user pilot --iterations 2 2>&1";
    FILE *out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char said[512] = {};
    const size_t n = fread(said, 1, sizeof said - 1, out);
    EXPECT_NE(pclose(out), 0);
    const std::string text(said, n);
    EXPECT_NE(text.find("account not added: cannot open the lock"), std::string::npos) << text;
    EXPECT_EQ(text.find("a name of letters"), std::string::npos) << text;
}

// A server's upgrade of an entry it read before the password was set anew
// leaves the new password in place.
TEST(AccountWriters, AnUpgradeDoesNotUndoAPasswordSetMeanwhile)
{
    Temp_Dir dir;
    const std::string path = dir.file("accounts");
    ASSERT_TRUE(Accounts_Store(path.c_str(), Writer_Entry("pilot", WRITER_ITERATIONS)));
    Account_Book book;
    book.Open(path, {});
    NetAccount was;
    ASSERT_TRUE(book.Find("pilot", false, was));
    // Same name, password and round count as the first entry, so only the salt and the key derived
    // from it can tell the two apart. The storedKey comparisons below rely on that difference.
    const NetAccount renewed = Writer_Entry("pilot", WRITER_ITERATIONS);
    ASSERT_TRUE(Accounts_Store(path.c_str(), renewed));

    // Replace is given the entry as it was read. The file now holds another one, so the swap must
    // be refused; a plain Put here would name no entry to compare with.
    EXPECT_FALSE(book.Replace(was, Writer_Entry("pilot", WRITER_ITERATIONS + 1)));
    std::vector<NetAccount> all;
    ASSERT_TRUE(Accounts_Load(path.c_str(), all));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(memcmp(all[0].storedKey, renewed.storedKey, NF_KEY_HASH_BYTES), 0);
    NetAccount now;
    // The book was opened before the password was set anew, so this also checks that it returns
    // the file's present entry and not the one it found earlier.
    ASSERT_TRUE(book.Find("pilot", false, now));
    EXPECT_EQ(memcmp(now.storedKey, renewed.storedKey, NF_KEY_HASH_BYTES), 0);
}

/*
 * Checks account entries and launch files in memory, without a server or a file on disk.
 * Account_Make produces an entry, Account_Proof answers a nonce from the password with the entry's
 * salt and round count, and Account_Check compares that answer with the entry. Both text formats
 * are written out, parsed back and compared, then fed malformed input. The account parser skips a
 * bad line and keeps the good ones, while the launch parser refuses the whole text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/net/accounts.h"
#include "host/net/launch_file.h"

namespace {

constexpr uint32_t QUICK = 32;

// The size is passed along, so a zero byte inside the text reaches the parser instead of ending
// it.
std::vector<NetAccount> Parse_Text(const std::string &text)
{
    std::vector<NetAccount> out;
    Accounts_Parse(reinterpret_cast<const uint8_t *>(text.data()), text.size(), out);
    return out;
}

bool Parse_Launch(const std::string &text, NetLaunch &out)
{
    return Launch_Parse(reinterpret_cast<const uint8_t *>(text.data()), text.size(), out);
}

}   // namespace

TEST(NetAccounts, TheRightPasswordAnswersTheChallengeAndNoOtherDoes)
{
    NetAccount a;
    ASSERT_TRUE(Account_Make("pilot", "s3cret", QUICK, false, a));
    uint8_t nonce[NF_NONCE_BYTES] = {1, 2, 3};
    uint8_t proof[NF_KEY_HASH_BYTES];
    ASSERT_TRUE(Account_Proof("pilot", "s3cret", a.salt, a.iterations, nonce, proof));
    EXPECT_TRUE(Account_Check(a, nonce, proof));

    ASSERT_TRUE(Account_Proof("pilot", "s3creT", a.salt, a.iterations, nonce, proof));
    EXPECT_FALSE(Account_Check(a, nonce, proof));

    // A proof for one nonce does not answer another (no replay).
    ASSERT_TRUE(Account_Proof("pilot", "s3cret", a.salt, a.iterations, nonce, proof));
    // Only the nonce changes here; the proof is still the right one for the old nonce, so a
    // refusal can come from nothing else.
    nonce[0] = 9;
    EXPECT_FALSE(Account_Check(a, nonce, proof));
}

TEST(NetAccounts, TheFileHoldsNoPasswordAndReadsBackTheSame)
{
    NetAccount a, t;
    ASSERT_TRUE(Account_Make("pilot", "hunter22", QUICK, false, a));
    // The ticket has the same user name as the password entry. Both must survive the round trip,
    // told apart by the ticket flag.
    ASSERT_TRUE(Account_Make("pilot", "0123456789abcdef0123456789abcdef", QUICK, true, t));
    std::string text = Accounts_Format({a, t});
    EXPECT_EQ(text.find("hunter22"), std::string::npos);
    std::vector<NetAccount> back = Parse_Text(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].user, "pilot");
    EXPECT_FALSE(back[0].ticket);
    EXPECT_TRUE(back[1].ticket);
    EXPECT_EQ(memcmp(back[0].storedKey, a.storedKey, NF_KEY_HASH_BYTES), 0);
    EXPECT_EQ(memcmp(back[0].salt, a.salt, NF_SALT_BYTES), 0);
    EXPECT_EQ(back[0].iterations, QUICK);
}

TEST(NetAccounts, LinesThatAreNotEntriesAreSkipped)
{
    const std::string salt(32, 'a'), key(64, 'b');
    // From the third line on, each has a single flaw: a slash in the name, a salt of 31 digits,
    // round counts of 0 and 99999999, a trailing word, a digit that is not hex, and a zero byte
    // after the name. That last string is given its length of 12, or it would end at the zero
    // byte.
    const std::string lines[] = {
        "user",
        "admin pilot 00 1 00",
        "user pi/lot " + salt + " 10 " + key,
        "user pilot " + salt.substr(1) + " 10 " + key,
        "user pilot " + salt + " 0 " + key,
        "user pilot " + salt + " 99999999 " + key,
        "user pilot " + salt + " 10 " + key + " extra",
        "user pilot " + salt + " 10 " + std::string(64, 'G'),
        std::string("user pilot\0 ", 12) + salt + " 10 " + key,
    };
    for (const std::string &line : lines)
        EXPECT_TRUE(Parse_Text(line + "\n").empty()) << line;
    // The same salt and key are accepted in a sound line, so the refusals above come from the
    // flaws alone. The comment and the blank line add no entry.
    EXPECT_EQ(Parse_Text("# comment\n\nuser pilot " + salt + " 10 " + key + "\n").size(), 1u);
}

TEST(NetLaunchFile, ReadsTheFiveSettingsAndRefusesAnythingElse)
{
    const std::string ticket(32, 'c');
    const std::string good = "server=127.0.0.1\nport=4000\nuser=pilot\ngame=Arena\nticket=" + ticket + "\n";
    NetLaunch l;
    ASSERT_TRUE(Parse_Launch(good, l));
    EXPECT_EQ(l.server, "127.0.0.1");
    EXPECT_EQ(l.port, 4000);
    EXPECT_EQ(l.user, "pilot");
    EXPECT_EQ(l.game, "Arena");
    EXPECT_EQ(l.ticket, ticket);
    NetLaunch again;
    ASSERT_TRUE(Parse_Launch(Launch_Format(l), again));
    EXPECT_EQ(again.ticket, ticket);

    // The second text repeats a key that was already set, and 70000 is above 65535, the highest
    // port. The last is 5000 bytes with no setting in it.
    const std::string bad[] = {
        "server=127.0.0.1\nport=4000\nuser=pilot\ngame=Arena\n",                                    // no ticket
        good + "port=5\n",                                                                           // twice
        "server=127.0.0.1\nport=70000\nuser=pilot\ngame=Arena\nticket=" + ticket + "\n",            // port range
        "server=127.0.0.1\nport=-1\nuser=pilot\ngame=Arena\nticket=" + ticket + "\n",
        "server=127.0.0.1\nport=4000\nuser=a b\ngame=Arena\nticket=" + ticket + "\n",               // user name
        "server=127.0.0.1\nport=4000\nuser=pilot\ngame=Arena\nticket=xyz\n",                        // ticket digits
        "server=127.0.0.1\nport=4000\nuser=pilot\ngame=Arena\nticket=" + ticket + "\ncommand=rm\n",  // unknown key
        "server 127.0.0.1\n",
        std::string(5000, 'x'),
    };
    for (const std::string &text : bad)
        EXPECT_FALSE(Parse_Launch(text, l)) << text;
}

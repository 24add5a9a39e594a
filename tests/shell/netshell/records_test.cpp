// The lobby's records against hand-made bytes: what Pack writes behind the
// library's part, what Unpack takes back, the catalogue's part in both, and
// the refusals: a record past 248 bytes is not packed, a body that ends
// early leaves the record as it was.
#include "shell/netshell/list_records.h"
#include "shell/netshell/record_packing.h"
#include "shell/netshell/setup_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tests/shell/netshell/catalogue_files.h"
#include "tests/support/log_capture.h"

namespace {

// Holds the hand-made bytes that the records are checked against. Le32 and Text build the expected
// body in it, Body copies out what a record packed, and Receive hands such bytes to a record as if
// they had arrived. Every_Cut_Is_Refused does the last step for every shorter length of a good
// body. Tests that need gears or a mission make a Catalogue first, since the records look up names
// and values in it.
typedef std::vector<uint8_t> Bytes_Of;

// Copies the packed bytes, leaving out the first "from" of them, which lets a test skip the
// library's part. "from" must not be larger than m_size.
Bytes_Of Body(const NETFunc::Packet &p, size_t from = 0)
{
    return Bytes_Of(p.m_body + from, p.m_body + p.m_size);
}

// Low byte first: 0x1234 becomes 34 12 00 00. A negative number is passed as its unsigned pattern,
// so -1 is 0xFFFFFFFF.
void Le32(Bytes_Of &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The closing zero goes along: "Fast" adds five bytes and the empty text adds one.
void Text(Bytes_Of &out, const char *text)
{
    out.insert(out.end(), text, text + strlen(text) + 1);
}

// Whether the body was taken is not reported here: a refusal shows only in a record that has not
// changed. Tests that need the answer call UnpackRecord themselves.
template <class T>
void Receive(T &record, const Bytes_Of &bytes)
{
    record.SetPacked(bytes.data(), static_cast<int>(bytes.size()));
    record.Unpack();
}

// A catalogue with three gears (values 0xA1, 0xB2, 0xC3) and one mission
// of type 2 (0x10), checksum 0x1234.
struct Catalogue {
    // The files are written before the folder is entered, and the names are added last, since they
    // go into the gear list reached through ns_GameSpecs.
    Catalogue()
    {
        folder.Dir.write("mission/arena.ann", World_File(0x1234, "The Arena", "arena.txt", 0x10));
        folder.Dir.write("mstrgear.bin", Gear_List({0xA1, 0xB2, 0xC3}));
        // Kept in a member because an ASSERT cannot return from a constructor. Each test that
        // makes a Catalogue asserts it first.
        entered = folder.Enter();
        specs.reset(new ns_GameSpecs);
        // Names and values are matched by position: Hound is 0xA1, Bear 0xB2, Wolf 0xC3.
        for (const char *name : {"Hound", "Bear", "Wolf"})
            ns_GameSpecs::gears->AddGear(name);
    }
    Catalogue_Folder folder;
    bool entered;
    // Declared after the folder and so destroyed before it: the specs go while the folder still
    // exists.
    std::unique_ptr<ns_GameSpecs> specs;
};

TEST(PlayerSetupRecord, PacksItsFieldsAndAnEmptyVariantAsOneZeroWithTheThreatInTheLibrarysBlob)
{
    nf_PlayerSetup s;
    EXPECT_EQ(s.GetGearIndex(), 0);
    EXPECT_STREQ(s.GetChassisName(), "");
    s.SetCammoFile("camo1.bmp");
    ASSERT_TRUE(s.PackRecord());
    Bytes_Of want;
    Le32(want, 0);         // gear index
    Le32(want, 0);         // gear value
    Le32(want, 0);         // max threat
    want.push_back(0);     // the empty variant: one zero byte
    Text(want, "camo1.bmp");
    EXPECT_EQ(Body(s), want);
    // No threat and no maximum was set, so the library gets no blob at all, not one with two
    // zeros.
    EXPECT_EQ(s.GetBlobLen(), 0);

    s.SetThreat(5);
    EXPECT_EQ(s.GetThreat(), 5);
    EXPECT_EQ(s.GetMaxThreat(), 0);
    s.SetMaxThreat(300);
    s.SetVariantName("Fast");
    ASSERT_TRUE(s.PackRecord());
    want.clear();
    Le32(want, 0);
    Le32(want, 0);
    // The maximum travels twice, in the record and in the blob, while the threat is in the blob
    // alone.
    Le32(want, 300);
    Text(want, "Fast");
    Text(want, "camo1.bmp");
    EXPECT_EQ(Body(s), want);
    // The blob the library sends in front of the record: threat, maximum.
    ASSERT_EQ(s.GetBlobLen(), 8);
    EXPECT_EQ(s.GetBlob()[0], 5);
    EXPECT_EQ(s.GetBlob()[1], 300);

    nf_PlayerSetup back;
    Receive(back, want);
    EXPECT_EQ(back.GetThreat(), 0);   // not in the record
    EXPECT_STREQ(back.GetVariantName(), "Fast");
    EXPECT_STREQ(back.GetCammoFile(), "camo1.bmp");
    // The sent index is 0, the same as a new record's, but it is checked against the gears, and
    // without a catalogue even 0 is out of range.
    EXPECT_EQ(back.GetGearIndex(), -1);   // no catalogue here: no gear 0

    nf_PlayerSetup fresh;
    fresh.SetMaxThreat(40);
    EXPECT_EQ(fresh.GetThreat(), 0);
    EXPECT_EQ(fresh.GetMaxThreat(), 40);
}

TEST(PlayerSetupRecord, TheIndexCountsAndTheCatalogueGivesNameAndValue)
{
    Catalogue cat;
    ASSERT_TRUE(cat.entered);
    nf_PlayerSetup s;
    s.SetGearIndex(1);
    EXPECT_STREQ(s.GetChassisName(), "Bear");
    EXPECT_EQ(s.GetGearCRC(), 0xB2);
    s.SetGearIndex(3);   // one past the last: -1, nothing else changes
    EXPECT_EQ(s.GetGearIndex(), -1);
    EXPECT_STREQ(s.GetChassisName(), "Bear");
    EXPECT_EQ(s.GetGearCRC(), 0xB2);
    // The other direction: a known value sets index and name with it.
    s.SetGearCRC(0xC3);
    EXPECT_EQ(s.GetGearIndex(), 2);
    EXPECT_STREQ(s.GetChassisName(), "Wolf");
    // A value that no gear has clears the name, whereas an index out of range, as above, leaves
    // it.
    s.SetGearCRC(0x77);
    EXPECT_LT(s.GetGearIndex(), 0);
    EXPECT_STREQ(s.GetChassisName(), "");

    // Index 2 with another peer's value: this catalogue's value wins.
    Bytes_Of sent;
    Le32(sent, 2);
    Le32(sent, 0xDEAD);
    Le32(sent, 0);
    Text(sent, "v");
    Text(sent, "");
    nf_PlayerSetup got;
    Receive(got, sent);
    EXPECT_EQ(got.GetGearIndex(), 2);
    EXPECT_EQ(got.GetGearCRC(), 0xC3);
    EXPECT_STREQ(got.GetChassisName(), "Wolf");
    // Index 7: -1, the received value, the old name.
    sent[0] = 7;
    // Received into the same record on purpose: "Wolf" can only be left over from the first body.
    Receive(got, sent);
    EXPECT_EQ(got.GetGearIndex(), -1);
    EXPECT_EQ(got.GetGearCRC(), 0xDEAD);
    EXPECT_STREQ(got.GetChassisName(), "Wolf");
}

TEST(PlayerSetupRecord, LongNamesAreCutAndARecordPastTheBodyIsRefused)
{
    nf_PlayerSetup s;
    const std::string longName(100, 'n');
    s.SetVariantName(longName.c_str());
    s.SetChassisName(longName.c_str());
    // The field has 64 bytes, one of them for the zero. The cammo's has 256, hence 255 below.
    EXPECT_EQ(strlen(s.GetVariantName()), 63u);
    EXPECT_EQ(strlen(s.GetChassisName()), 63u);
    const std::string cammo(300, 'c');
    s.SetCammoFile(cammo.c_str());
    EXPECT_EQ(strlen(s.GetCammoFile()), 255u);
    // Has to exist before PackRecord runs, or the refusal's line would be missed.
    Log_Capture log;
    // Three words, the variant and the cammo make 12 + 64 + 256 = 332 bytes, past the 248 a body
    // holds.
    EXPECT_FALSE(s.PackRecord());
    // A refused record leaves nothing half packed that could be sent by mistake.
    EXPECT_EQ(s.m_size, 0);
    EXPECT_TRUE(log.Contains("player setup does not fit"));
    // Exactly 248 bytes fit: 12 + 64 + the cammo with its zero.
    s.SetCammoFile(std::string(248 - 12 - 64 - 1, 'c').c_str());
    EXPECT_TRUE(s.PackRecord());
    EXPECT_EQ(s.m_size, NF_BODY_MAX);
    s.SetCammoFile(std::string(248 - 12 - 64, 'c').c_str());
    EXPECT_FALSE(s.PackRecord());
}

// A peer whose names are longer than our fields: the names are cut, the
// rest of the record is taken.
TEST(PlayerSetupRecord, AReceivedNameLongerThanItsFieldIsCutAndTheRecordTaken)
{
    nf_PlayerSetup out;
    out.SetVariantName("V");
    out.SetCammoFile("c.bmp");
    ASSERT_TRUE(out.PackRecord());
    Bytes_Of body = Body(out);
    // Both names with their zeros, searched for as one run, so the test does not depend on where
    // the names start in the body.
    const uint8_t shortNames[] = {'V', 0, 'c', '.', 'b', 'm', 'p', 0};
    auto at = std::search(body.begin(), body.end(), std::begin(shortNames), std::end(shortNames));
    ASSERT_NE(at, body.end());
    const std::string variant(100, 'v');
    // Only the letter goes and its zero stays, so the 100 letters put in its place are closed by
    // it. The body grows from 20 to 119 bytes. Erase gives back the iterator to insert at, as the
    // old one is no longer valid.
    at = body.erase(at, at + 1);
    body.insert(at, variant.begin(), variant.end());
    ASSERT_LE(body.size(), static_cast<size_t>(NF_BODY_MAX));

    nf_PlayerSetup in;
    in.SetPacked(body.data(), static_cast<int>(body.size()));
    EXPECT_TRUE(in.UnpackRecord());
    // The reader has to skip the 37 letters it cuts, or the cammo below would begin with them.
    EXPECT_EQ(in.GetVariantName(), std::string(63, 'v'));
    EXPECT_STREQ(in.GetCammoFile(), "c.bmp");
}

TEST(PackReader, StringsAreCutToTheirFieldAndMustEndInTheBody)
{
    // The room includes the zero, so a room of 4 keeps three letters: "abcdef" is cut to "abc" and
    // "abc" fits exactly. The second text shows where the reader stands after the first.
    struct Case {
        const char *body;   // '|' stands for the terminator
        size_t room;
        bool ok;
        const char *text, *next;
    } const cases[] = {
        {"abc|x|", 8, true, "abc", "x"},                                     // fits
        {"abcdef|x|", 4, true, "abc", "x"},                                  // cut, the reader goes past the whole text
        {"abc|x|", 4, true, "abc", "x"},                                     // exactly the field
        {"|x|", 1, true, "", "x"},          {"abcdef", 16, false, "", ""},   // no terminator in the body
    };
    for (const Case &c : cases) {
        std::string bytes(c.body);
        // The bars become zeros only once the string is built, because a zero in the literal would
        // end the text there.
        std::replace(bytes.begin(), bytes.end(), '|', '\0');
        NETFunc::Packet packet;
        packet.SetPacked(reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int>(bytes.size()));
        ns_PackReader r(packet);
        char text[16] = {}, next[16] = {};
        // The reader is told c.room, not the real 16 bytes of the buffer. Done is asked last: both
        // texts must use up the whole body.
        const bool ok = r.String(text, c.room) && r.String(next, sizeof next) && r.Done();
        EXPECT_EQ(ok, c.ok) << c.body;
        if (c.ok) {
            EXPECT_STREQ(text, c.text) << c.body;
            EXPECT_STREQ(next, c.next) << c.body;
        }
    }
}

// Every cut of a good body is refused and leaves the record as it was.
template <class T, class Same>
void Every_Cut_Is_Refused(const Bytes_Of &good, const T &before, Same same)
{
    // From the empty body up to one byte short. The full length is left out because that body is
    // good and would be taken.
    for (size_t n = 0; n < good.size(); ++n) {
        // A new copy for every length, so that a change made by one cut cannot hide or cause
        // another.
        T r = before;
        Receive(r, Bytes_Of(good.begin(), good.begin() + static_cast<long>(n)));
        // The caller's comparison decides what counts, so "before" should differ from the good
        // body in the fields compared, or a half-taken record would look unchanged.
        EXPECT_TRUE(same(r, before)) << "cut at " << n;
    }
}

TEST(PlayerSetupRecord, ABodyCutShortLeavesTheRecordAsItWas)
{
    nf_PlayerSetup out;
    out.SetThreat(9);
    out.SetVariantName("Heavy");
    out.SetCammoFile("c.bmp");
    ASSERT_TRUE(out.PackRecord());
    nf_PlayerSetup before;
    before.SetVariantName("Old");
    // The good body carries a maximum of 0 and the name "Heavy", so a cut that took either would
    // show against 1 and "Old".
    before.SetMaxThreat(1);
    Log_Capture log;
    Every_Cut_Is_Refused(Body(out), before, [](const nf_PlayerSetup &a, const nf_PlayerSetup &b) {
        return strcmp(a.GetVariantName(), b.GetVariantName()) == 0 && a.GetThreat() == b.GetThreat() &&
               a.GetMaxThreat() == b.GetMaxThreat() && a.GetGearIndex() == b.GetGearIndex();
    });
}

TEST(GameSetupRecord, TwoEmptyCammosMakeA39BytePartBehindTheUserField)
{
    nf_GameSetup g;
    g.SetType(3);
    g.SetScoreLimit(100);
    g.SetTimeLimit(20);
    g.SetKillLimit(-1);
    g.SetLives(3);
    g.SetDifficulty(2);
    g.SetStockVehiclesOnly(true);
    g.SetFriendlyFire(true);
    g.SetMaxPlayerThreat(900);
    g.SetVictoryCondition(2);
    g.SetValidWeapon(4, false);
    ASSERT_TRUE(g.PackRecord());
    // Two words, low byte first: type 3, then the stock flag as 1.
    Bytes_Of want = {3, 0, 0, 0, 1, 0, 0, 0};   // the user field: type, stock flag
    Le32(want, 100);
    Le32(want, 20);
    Le32(want, 0xFFFFFFFF);
    Le32(want, 3);
    Le32(want, 0);   // the mission's value
    // The difficulty, then two flags that are both set here.
    want.push_back(2);
    want.push_back(1);
    want.push_back(1);
    Le32(want, 900);
    Le32(want, 2);
    // Each empty cammo is its closing zero and nothing else.
    want.push_back(0);
    want.push_back(0);
    // One byte for each of the six weapons. Weapon 4 was switched off, so the fifth is 0.
    for (uint8_t f : {1, 1, 1, 1, 0, 1})
        want.push_back(f);
    EXPECT_EQ(Body(g), want);
    // Five words, three single bytes, two words, two empty texts and six weapon bytes: 20 + 3 + 8
    // + 2 + 6 = 39.
    EXPECT_EQ(Body(g, NF_USER_FIELD_BYTES).size(), 39u);

    nf_GameSetup back;
    Receive(back, want);
    EXPECT_EQ(back.GetType(), 3);
    EXPECT_TRUE(back.GetStockVehiclesOnly());
    EXPECT_EQ(back.GetKillLimit(), -1);
    EXPECT_EQ(back.GetDifficulty(), 2);
    EXPECT_EQ(back.GetMaxPlayerThreat(), 900);
    EXPECT_FALSE(back.IsValidWeapon(4));
    EXPECT_TRUE(back.IsValidWeapon(5));
    EXPECT_TRUE(back.IsFriendlyFire());

    back.SetCammoFile(1, "team2.bmp");
    EXPECT_STREQ(back.GetCammoFile(0), "");
    ASSERT_TRUE(back.PackRecord());
    // The zero of the second cammo was counted already, so "team2.bmp" adds just its 9 letters.
    EXPECT_EQ(back.m_size, NF_USER_FIELD_BYTES + 39 + 9);
    nf_GameSetup before;
    before.SetLives(77);
    before.SetType(4);   // a cut record leaves the user field too
    Every_Cut_Is_Refused(Body(back), before, [](const nf_GameSetup &a, const nf_GameSetup &b) {
        return a.GetLives() == b.GetLives() && strcmp(a.GetCammoFile(1), b.GetCammoFile(1)) == 0 &&
               a.GetType() == b.GetType() && memcmp(a.GetUserField(), b.GetUserField(), NF_USER_FIELD_BYTES) == 0;
    });
}

TEST(GameSetupRecord, ARecordFromALibraryGameTakesItsTypeAndStockFlagButDefaultRules)
{
    nf_GameSetup hosted;
    hosted.SetType(3);
    hosted.SetStockVehiclesOnly(true);
    hosted.SetLives(5);
    hosted.SetMaxPlayerThreat(300);
    hosted.SetSize(6);
    // Seen as the plain library game, the record still gives type and stock flag, because both
    // live in the library's user field and not in our own part.
    const NETFunc::Game &game = hosted;
    EXPECT_EQ(game.GetUserField()[0], 3);   // the library's field, as game lists show it
    EXPECT_EQ(game.GetUserField()[4], 1);

    nf_GameSetup seen(&game);
    EXPECT_EQ(seen.GetType(), 3);
    EXPECT_TRUE(seen.GetStockVehiclesOnly());
    // The host's 5 lives and his threat of 300 are not in the user field, so the defaults 0 and
    // 1000 show until a setup is unpacked.
    EXPECT_EQ(seen.GetLives(), 0);
    EXPECT_EQ(seen.GetMaxPlayerThreat(), 1000);
    EXPECT_EQ(seen.GetMaxPlayers(), 10);

    // Setting one leaves the other's byte alone.
    seen.SetStockVehiclesOnly(false);
    EXPECT_EQ(seen.GetType(), 3);
    seen.SetType(1);
    EXPECT_FALSE(seen.GetStockVehiclesOnly());
    EXPECT_EQ(seen.GetType(), 1);
}

TEST(GameSetupRecord, TypeSyncLaunchStockFlagAndDefaults)
{
    nf_GameSetup g;
    EXPECT_EQ(g.GetMaxPlayers(), 10);
    EXPECT_EQ(g.GetDifficulty(), 1);
    EXPECT_EQ(g.GetMaxPlayerThreat(), 1000);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(g.IsValidWeapon(i));
    // Of the five types tried, 0 and 3 launch in step.
    const bool sync[] = {true, false, false, true, false};
    for (int t = 0; t < 5; ++t) {
        g.SetType(t);
        EXPECT_EQ(g.IsSyncLaunch(), sync[t]) << t;
        EXPECT_EQ(g.GetType(), t);
    }
    g.SetStockVehiclesOnly(true);
    // Init puts the rules back to their defaults but does not touch the library's part.
    g.Init();
    EXPECT_TRUE(g.GetStockVehiclesOnly());   // the user field keeps it

    char text[4000];
    const int n = g.toString(text, sizeof text);
    EXPECT_GT(n, 0);
    EXPECT_NE(strstr(text, "maxPlayerThreat 1000, "), nullptr);
    EXPECT_NE(strstr(text, "validWeapon[i] 01, "), nullptr);
    // The head is 7 characters for a game without a name. With room for 7 + 1999 nothing is
    // written and 0 comes back; 7 + 2000 is enough. Too small a buffer is refused, not filled in
    // part.
    const int head = static_cast<int>(strlen("game , "));
    EXPECT_EQ(g.toString(text, static_cast<size_t>(head) + 1999), 0);
    EXPECT_GT(g.toString(text, static_cast<size_t>(head) + 2000), 0);
}

TEST(GameSetupRecord, TheMissionIsFoundByValueAndType)
{
    Catalogue cat;
    ASSERT_TRUE(cat.entered);
    nf_GameSetup g;
    // The type comes first, since SetFileCRC looks for a mission that matches both the value and
    // the type set at that moment.
    g.SetType(2);
    g.SetFileCRC(0x1234);
    EXPECT_STREQ(g.GetFileName(), "arena.ann");
    EXPECT_STREQ(g.GetMissionName(), "The Arena");
    g.SetType(0);   // not a type-0 mission: the file goes, the name stays
    g.SetFileCRC(0x1234);
    EXPECT_STREQ(g.GetFileName(), "");
    EXPECT_STREQ(g.GetMissionName(), "The Arena");

    g.SetType(2);
    ASSERT_TRUE(g.PackRecord());
    nf_GameSetup other;
    // The body carries the mission's value but no file name, so the receiver finds "arena.ann" in
    // its own catalogue.
    Receive(other, Body(g));
    EXPECT_STREQ(other.GetFileName(), "arena.ann");
}

TEST(StatisticsRecord, ShotsHitsKillsLeadAndAZeroWordCloses)
{
    nf_PlayerStat s;
    NETFunc::KeyStruct key;
    key.len = 2;
    key.buf[0] = 9;
    key.buf[1] = 4;
    s.SetKey(&key);
    s.SetName("ace");
    s.SetGroup(2);
    s.SetShots(7);
    s.SetHits(3);
    s.SetKills(2);
    s.SetDeaths(1);
    s.SetScore(50);
    s.SetTime(600);
    s.SetReturns(4);
    ASSERT_TRUE(s.PackRecord());
    // The length of the library's part in front of our words. The 4 is "ace" with its zero, so
    // another name needs another number here.
    const size_t lib = 2 + NF_KEY_BYTES + 4 + 1;
    Bytes_Of want;
    // Shots, hits and kills come first, then deaths 1 and score 50; 600 is the time and 4 the
    // returns. The zeros between them are values this test did not set, and the last one closes
    // the record: eleven words, 44 bytes.
    for (uint32_t v : {7u, 3u, 2u, 1u, 50u, 0u, 0u, 600u, 0u, 4u, 0u})
        Le32(want, v);
    EXPECT_EQ(Body(s, lib), want);
    EXPECT_EQ(want.size(), 44u);

    Bytes_Of body = Body(s);
    body[body.size() - 1] = 0x7F;   // the closing word is not read
    nf_PlayerStat back;
    Receive(back, body);
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetShots(), 7);
    EXPECT_EQ(back.GetHits(), 3);
    EXPECT_EQ(back.GetKills(), 2);
    EXPECT_EQ(back.GetTime(), 600u);
    EXPECT_EQ(back.GetReturns(), 4);
    EXPECT_STREQ(back.GetName(), "ace");
    EXPECT_TRUE(back.Equals(&s));

    // Built from another record, it has to read the statistics out of it again, and not just the
    // library's fields.
    nf_PlayerStat fromLibrary(&back);
    EXPECT_EQ(fromLibrary.GetScore(), 50);
    // Clears the statistics, but name and group belong to the library's part and stay.
    back.Init();
    EXPECT_EQ(back.GetShots(), 0);
    EXPECT_STREQ(back.GetName(), "ace");
    EXPECT_EQ(back.GetGroup(), 2);

    nf_PlayerStat before;
    before.SetName("keep");
    before.SetKills(11);
    // The closing word is left off the good body. As it is not read, a cut inside it would still
    // be a whole record and would be taken, not refused.
    Every_Cut_Is_Refused(Bytes_Of(body.begin(), body.end() - 4), before,
                         [](const nf_PlayerStat &a, const nf_PlayerStat &b) {
                             return a.GetKills() == b.GetKills() && strcmp(a.GetName(), b.GetName()) == 0;
                         });
}

TEST(AIPlayerRecord, IsTheLibrarysRecordReadAgain)
{
    NETFunc::AIPlayer ai;
    NETFunc::KeyStruct key;
    key.len = 3;
    key.buf[0] = NF_KEY_AI_PLAYER;
    key.buf[1] = 1;
    ai.SetKey(&key);
    ai.SetName("Bot");
    ai.SetGroup(1);
    // The copy below reads the packed record again, so the bytes have to be there before it is
    // made.
    ai.Pack();
    nf_AIPlayer copy(&ai);
    EXPECT_STREQ(copy.GetName(), "Bot");
    EXPECT_TRUE(copy.Equals(&ai));
    nf_AIPlayer other;
    // Assignment over a default record must bring the library's fields along, the group among
    // them.
    other = copy;
    EXPECT_EQ(other.GetGroup(), 1);
}

}   // namespace

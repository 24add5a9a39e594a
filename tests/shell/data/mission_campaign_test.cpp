/*
 * Checks how mission records are parsed, stored and selected, from one record built out of a
 * string up to a whole campaign walked through the packed project. The record tests make a buffer
 * with Item and Mission, then look at fields or send the record through its binary form with
 * Stored_Form and Read_From. The campaign tests put a map of named texts behind mt7_ItemSource, so
 * an inventory text leads to mission items by name and fetches can be counted. A source is
 * registered before the inventory is loaded, and the inventory is loaded before a mission is
 * selected.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "host/data_transfer.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/data/mt7_ruletables.h"
#include "tests/shell/gamedata_support.h"
#include "tests/support/test_folders.h"
#include "tests/util/prj_test_support.h"
#include "tools/shell/mission_text.h"
#include "util/byte_writer.h"
#include "util/syscache.h"

namespace {

// Mission records in these tests start with this line; the inventory text DB.TXT goes without it.
std::string Item(const std::string &text) { return "cccca\n" + text + "\n"; }

// The result of Read is dropped, so a cut or odd text still gives a record to look at. The buffer
// is gone once this returns, so the record must not keep pointers into it.
mt7_MissionInfo Mission(const std::string &text)
{
    mt7_MissionInfo m;
    std::vector<char> buffer = Buffer_Of(Item(text));
    m.Read(buffer.data(), static_cast<unsigned int>(buffer.size()));
    return m;
}

std::string CampaignText(const char *s)
{
    return s ? s : "<null>";
}

TEST(MissionRecord, WeaponFilters)
{
    const int aam = mt7_WeaponTable::CodeOf("AAM");
    // The literal codes below rely on this: 0 means AAM, and 1 is a weapon that { AAM } does not
    // name.
    ASSERT_EQ(0, aam);
    mt7_MissionInfo open = Mission("title \"Open\"");
    for (int code = 0; code < mt7_MissionInfo::FILTER_SIZE; ++code)
        EXPECT_TRUE(open.IsWeaponAllowed(code)) << code;
    EXPECT_TRUE(open.IsWeaponAllowed(89));

    mt7_MissionInfo accept = Mission("weapon_filter filter_accept { AAM }");
    // An accept list turns the default round: the named code 0 passes, and 1 and 89, which it does
    // not name, are refused.
    EXPECT_TRUE(accept.IsWeaponAllowed(0));
    EXPECT_FALSE(accept.IsWeaponAllowed(1));
    EXPECT_FALSE(accept.IsWeaponAllowed(89));
    mt7_MissionInfo reject = Mission("weapon_filter filter_reject { AAM }");
    EXPECT_FALSE(reject.IsWeaponAllowed(0));
    EXPECT_TRUE(reject.IsWeaponAllowed(88));
    // A list cut off by the end of the text stops there.
    mt7_MissionInfo cut = Mission("weapon_filter filter_accept { AAM ABM");
    // ABM is the last word before the text ends without a brace, yet it counts: code 1, refused
    // under { AAM } alone, now passes.
    EXPECT_TRUE(cut.IsWeaponAllowed(1));
}

TEST(MissionRecord, SquadRulesNextMissionsAndSizes)
{
    mt7_MissionInfo m = Mission("squad_allowed 2 { \"Kes\" squad_must_allow \"Rasko\" squad_cond_allow }\n"
                                "mission_result success \"Next\"\n"
                                "intro_video \"in.mpg\" 640X480 outro_video \"out.mpg\" 640x480\n"
                                "brief { \"Go\" } dbrf_fail \"no brace\" }");
    // Neither 0 nor 1, so a 7 that survives a call proves the call left the output alone.
    int must = 7;
    EXPECT_EQ(1, m.IsPilotAllowed("Kes", &must));
    EXPECT_EQ(1, must);
    EXPECT_EQ(1, m.IsPilotAllowed("Rasko", &must));
    EXPECT_EQ(0, must);
    must = 7;
    // A pilot missing from the list is refused, and the output keeps its old value. Callers can
    // use it only when the result is 1.
    EXPECT_EQ(0, m.IsPilotAllowed("Other", &must));
    EXPECT_EQ(7, must);
    EXPECT_EQ(1, m.MustPilotBeAllowed("Kes"));

    EXPECT_EQ("Next", CampaignText(m.GetNextMission(1)));
    EXPECT_EQ("<null>", CampaignText(m.GetNextMission(0)));
    // After mission_result, the next keyword that is no result is dropped
    // and no value is read for it.
    mt7_MissionInfo odd = Mission("mission_result bogus \"Lost\" title \"Dropped\" squad \"S\"");
    // Here title is the keyword that gets dropped, so its text does not reach m_title, while squad
    // after it is read as usual.
    EXPECT_EQ("<null>", CampaignText(odd.m_title.string()));
    EXPECT_EQ("S", CampaignText(odd.m_squad.string()));
    EXPECT_EQ("<null>", CampaignText(m.GetNextMission(3)));
    EXPECT_EQ("<null>", CampaignText(m.GetDebrief(-1)));
    EXPECT_EQ("Go", CampaignText(m.m_brief.string()));
    EXPECT_EQ("<null>", CampaignText(m.GetDebrief(0)));   // no "{": the block is dropped
    EXPECT_EQ(640, m.m_introVideoWidth);
    EXPECT_EQ(480, m.m_introVideoHeight);
    EXPECT_EQ(640, m.m_outroVideoWidth);
    // Only a capital X leads on to the height: 640X480 gives both numbers, while 640x480 gives the
    // width 640 and leaves the height at 0.
    EXPECT_EQ(0, m.m_outroVideoHeight);

    // Without a squad_allowed list any name is allowed, and the output is again left untouched.
    mt7_MissionInfo all = Mission("title \"All\"");
    must = 5;
    EXPECT_EQ(1, all.IsPilotAllowed("Anyone", &must));
    EXPECT_EQ(5, must);
}

// A squad has five places: a squad_limit outside one to five, in either
// form, is held to them.
TEST(MissionRecord, SquadLimitsAreHeldToTheSquadsPlaces)
{
    struct Case {
        const char *text;
        int32_t limit;
    } cases[] = {
        {"3", 3}, {"5", 5}, {"6", 5}, {"2000000000", 5}, {"0", 1}, {"-7", 1}, {"-2147483648", 1},
    };
    for (const Case &c : cases) {
        // The text form goes through the parser: 6 and 2000000000 both come out as 5, and 0 and -7
        // as 1.
        mt7_MissionInfo m = Mission(std::string("title \"T\" squad_limit ") + c.text);
        EXPECT_EQ(c.limit, m.m_squadLimit) << c.text;
        // The binary form, with the stored limit damaged the same way.
        mt7_MissionInfo stored = Mission("title \"T\" squad_limit 2");
        std::string binary = Stored_Form([&](FILE *f) { stored.Write(f, false); });
        // The limit follows the title ("T", counted) and six empty strings.
        const size_t title = binary.find(std::string("\x01\0\0\0T", 5));
        ASSERT_NE(title, std::string::npos);
        // A string is stored as a four-byte count, low byte first, then its characters. "T" takes
        // 4 + 1 = 5 bytes and each empty string 4, so the limit starts 5 + 24 = 29 bytes after the
        // title does.
        const size_t at = title + 5 + 6 * 4;
        // Makes sure the limit of 2 really lies here before it is overwritten; if the layout
        // changes, the test stops instead of damaging some other field.
        ASSERT_EQ(binary.substr(at, 4), std::string("\x02\0\0\0", 4));
        const int32_t damaged = static_cast<int32_t>(strtoll(c.text, nullptr, 10));
        binary.replace(at, 4, reinterpret_cast<const char *>(&damaged), 4);
        mt7_MissionInfo back;
        Read_From(back, binary);
        EXPECT_EQ(c.limit, back.m_squadLimit) << c.text;
    }
}

TEST(MissionRecord, BothFormsAgreeAndExtraBytesAreRefused)
{
    // Sets strings, numbers, a squad list, a weapon filter and flags together, so that a field
    // lost in either form shows up in the byte comparisons.
    mt7_MissionInfo m = Mission("title \"T\" filename \"demo.wld\" brief { \"B\" } dbrf_success { \"S\" }\n"
                                "mission_result fail \"T\" squad_limit 3 squad_minimum 2 suspension_period 2\n"
                                "squad_allowed 1 { \"P\" squad_must_allow } required_gear \"Hunter\" \"Stock\"\n"
                                "weapon_filter filter_reject { MAC } space threat_max_gear 40 intro_video \"i\" 320X200");
    const std::string binary = Stored_Form([&](FILE *f) { EXPECT_EQ(0, m.Write(f, false)); });
    // Write refuses when its second argument is true; the text form comes from Write_Mission_Text
    // below.
    EXPECT_EQ(-1, m.Write(stdout, true));
    FILE *refusing = fopen("/dev/null", "r");   // takes no byte
    ASSERT_NE(nullptr, refusing);
    // The stream is open for reading only, so nothing can be written and Write has to report that
    // instead of 0.
    EXPECT_EQ(mt7_MissionInfo::WRITE_FAILED, m.Write(refusing, false));
    fclose(refusing);
    mt7_MissionInfo back;
    ASSERT_EQ(0, Read_From(back, binary));
    // Writing the copy again and comparing bytes covers every stored field at once, without a list
    // to keep up to date.
    EXPECT_EQ(binary, Stored_Form([&](FILE *f) { back.Write(f, false); }));
    EXPECT_EQ("Hunter", CampaignText(back.m_requiredGearChassis.string()));
    EXPECT_FALSE(back.IsWeaponAllowed(mt7_WeaponTable::CodeOf("MAC")));

    // The tools' text form reads back to the same record.
    const std::string text = Stored_Form([&](FILE *f) { Write_Mission_Text(f, m); });
    mt7_MissionInfo fromText = Mission(text);
    EXPECT_EQ(binary, Stored_Form([&](FILE *f) { fromText.Write(f, false); }));

    mt7_MissionInfo extra;
    // Four bytes left over make Read return 1, although the record has been filled by then and the
    // title is T. Callers must go by the result, not by the fields.
    EXPECT_EQ(1, Read_From(extra, binary + "abcd"));
    EXPECT_EQ("T", CampaignText(extra.m_title.string()));
    mt7_MissionInfo huge;
    // A squad list that claims more names than the body could hold.
    std::string bogus = binary.substr(0, 5);
    // Builds the body by hand behind the first five bytes of a good record. Seven zero counts are
    // the empty title and the six empty strings after it, and the next number is the squad limit,
    // here 1.
    Byte_Writer w;
    for (int i = 0; i < 7; ++i)
        w.U32(0);
    w.I32(1);
    w.I32(1);
    w.I32(0);
    // The claimed count is 2147483647 with no bytes behind it. Read still returns 0, but the list
    // stays empty.
    w.I32(0x7fffffff);
    bogus.append(w.Bytes.begin(), w.Bytes.end());
    EXPECT_EQ(0, Read_From(huge, bogus));
    EXPECT_TRUE(huge.m_squadAllowed.empty());
    // No buffer and no length give a result of their own, 2.
    EXPECT_EQ(2, mt7_MissionInfo().Read(nullptr, 0));
}

// An item source in memory, keyed by name and type joined with a dot, so M1 of type MSN is found
// under "M1.MSN". Tests can replace an item between calls and see how often each was asked for.
class Items : public mt7_ItemSource {
public:
    std::map<std::string, std::string> items;
    std::map<std::string, int> fetches;
    char *GetFileBits(char *name, char *type, long *length) override
    {
        const std::string key = std::string(name) + "." + type;
        // Counted before the lookup, so a request for a missing item counts too.
        ++fetches[key];
        auto it = items.find(key);
        if (it == items.end())
            return nullptr;
        *length = static_cast<long>(it->second.size());
        // The caller gets the map's own bytes, not a copy; they last until the entry is changed or
        // the map goes away.
        return &it->second[0];
    }
    // Nothing to free, as the map owns the bytes.
    void ReleaseFileBits(char *, char *) override {}
};

struct Campaigns : ::testing::Test {
    // Declared before campaign, so it is destroyed after it; the campaign is given its address in
    // SetUp.
    Items items;
    mt7_Campaign campaign;
    void SetUp() override
    {
        // The first string is the title a mission is selected by and the last is its item: "One"
        // leads to M1 and so to M1.MSN. "Odd" leads to a record whose own title is different,
        // which the caching test needs.
        items.items["DB.TXT"] = "mission \"One\" \"w\" \"M1\"\nmission \"Two\" \"w\" \"M2\"\nmission \"Odd\" \"w\" \"M3\"\n";
        items.items["M1.MSN"] = Item("title \"One\" mission_result success \"Two\" mission_result fail \"One\"");
        items.items["M2.MSN"] = Item("title \"Two\"");
        items.items["M3.MSN"] = Item("title \"Not Odd\"");
        campaign.RegisterMemMap(&items);
        ASSERT_EQ(mt7_Campaign::OK, campaign.LoadMissionInventory("DB"));
    }
};

TEST_F(Campaigns, NextMissionByResult)
{
    // With no current mission, result 3 gives the first mission of the inventory.
    EXPECT_EQ("One", CampaignText(campaign.GetNextMission(nullptr, 3)));
    EXPECT_EQ("Two", CampaignText(campaign.GetNextMission("One", 1)));
    EXPECT_EQ("One", CampaignText(campaign.GetNextMission("One", 0)));
    // Null covers several cases: One has no mission for result 2, Two names no next mission at
    // all, and 4 has no entry.
    EXPECT_EQ("<null>", CampaignText(campaign.GetNextMission("One", 2)));
    EXPECT_EQ("<null>", CampaignText(campaign.GetNextMission("Two", 1)));
    EXPECT_EQ("<null>", CampaignText(campaign.GetNextMission("One", 4)));
    mt7_Training training;
    training.RegisterMemMap(&items);
    training.LoadMissionInventory("DB");
    // The same items give a training no next mission, neither after One nor as a start.
    EXPECT_EQ("<null>", CampaignText(training.GetNextMission("One", 1)));
    EXPECT_EQ("<null>", CampaignText(training.GetNextMission(nullptr, 3)));
    // No source and no inventory: asking for the first mission must cope with an empty list.
    mt7_Campaign empty;
    EXPECT_EQ("<null>", CampaignText(empty.GetNextMission(nullptr, 3)));
}

TEST_F(Campaigns, SelectionCachesByTitle)
{
    mt7_Campaign::ERRCODE err;
    mt7_MissionInfo *one = campaign.SelectMissionInfo(&err, "One");
    ASSERT_NE(nullptr, one);
    // The second selection returns the same record without another fetch, so the count stays at 1.
    EXPECT_EQ(one, campaign.SelectMissionInfo(&err, "One"));
    EXPECT_EQ(1, items.fetches["M1.MSN"]);
    campaign.SelectMissionInfo(&err, "Odd");
    campaign.SelectMissionInfo(&err, "Odd");
    // The cache goes by the title inside the record. "Not Odd" does not match the name asked for,
    // so each selection of Odd fetches again.
    EXPECT_EQ(2, items.fetches["M3.MSN"]);

    // Makes One current again, so that both failed selections below have a known record to leave
    // in place.
    campaign.SelectMissionInfo(&err, "One");
    EXPECT_EQ(nullptr, campaign.SelectMissionInfo(&err, "Missing"));
    EXPECT_EQ(mt7_Campaign::NOT_IN_INVENTORY, err);
    EXPECT_EQ(one, campaign.GetCurrentMissionInfo());
    EXPECT_STREQ("One", campaign.GetCurrentMissionName());

    // A damaged record keeps the previous one current.
    mt7_MissionInfo blank;
    items.items["M2.MSN"] = Stored_Form([&](FILE *f) { blank.Write(f, false); }) + "xyzw";
    EXPECT_EQ(nullptr, campaign.SelectMissionInfo(&err, "Two"));
    EXPECT_EQ(mt7_Campaign::CANNOT_READ, err);
    EXPECT_EQ(one, campaign.GetCurrentMissionInfo());
    // The name has already moved to Two while the record is still One. After a record that cannot
    // be read the two disagree, unlike after an unknown name, where both stay.
    EXPECT_STREQ("Two", campaign.GetCurrentMissionName());

    // Reading the inventory again lists every mission twice.
    campaign.LoadMissionInventory("DB");
    EXPECT_EQ(6u, campaign.GetMissionInventory().Missions().GetCount());
    // Two entries are called One by now, and the full name still finds a mission. Only a cut name
    // is refused when it fits more than one title.
    EXPECT_EQ(campaign.GetMissionInventory().Missions().GetHead()->element.m_name.string(),
              std::string(campaign.GetMissionInventory().FindMission("One")->m_name.string()));
    EXPECT_EQ(mt7_Campaign::NO_INVENTORY_ITEM, campaign.LoadMissionInventory("NONE"));
}

// A title longer than the transfer block keeps comes back from the
// simulation cut to its first 15 characters: the selection finds the one
// mission that begins with them, and makes its whole title current; a cut
// name that two titles begin with, or a shorter one, names none.
TEST(MissionInventoryCut, ATitleCutByTheTransferBlockFindsItsMission)
{
    Items items;
    // "Convoy Intercept" has 16 characters, one more than the block keeps. The two Twin titles
    // share exactly their first 15, "Twin Mission Ab", so that cut cannot tell them apart.
    items.items["DB.TXT"] = "mission \"Convoy Intercept\" \"w\" \"M1\"\nmission \"Relay Station\" \"w\" \"M2\"\n"
                            "mission \"Twin Mission Ab One\" \"w\" \"M3\"\nmission \"Twin Mission Ab Two\" \"w\" \"M4\"\n";
    items.items["M1.MSN"] = Item("title \"Convoy Intercept\"");
    mt7_Campaign campaign;
    campaign.RegisterMemMap(&items);
    ASSERT_EQ(mt7_Campaign::OK, campaign.LoadMissionInventory("DB"));
    ShellData block{};
    block.mission.Set("Convoy Intercept");
    // Shows that the block did cut the title; otherwise the selection below would only be an
    // ordinary full match.
    ASSERT_STREQ("Convoy Intercep", block.mission.c_str());
    mt7_Campaign::ERRCODE err;
    mt7_MissionInfo *mission = campaign.SelectMissionInfo(&err, block.mission.c_str());
    ASSERT_NE(nullptr, mission) << err;
    EXPECT_STREQ("Convoy Intercept", mission->m_title.string());
    EXPECT_STREQ("Convoy Intercept", campaign.GetCurrentMissionName());
    const mt7_MissionInventory &inventory = campaign.GetMissionInventory();
    EXPECT_EQ(nullptr, inventory.FindMission("Twin Mission Ab"));
    // Only one title begins this way, but 12 characters are fewer than a cut leaves, so it is not
    // taken for a cut title.
    EXPECT_EQ(nullptr, inventory.FindMission("Convoy Inter"));
    EXPECT_STREQ("Relay Station", inventory.FindMission("Relay Station")->m_name.string());
}

// The shipped missions load from the packed project, and the campaign runs
// from its first mission to its last.
TEST(ShippedMissions, CampaignAndTrainingLoad)
{
    Game_Sandbox sandbox("mt7missions");
    std::string project = std::string(MT7_BUILD_DATA_DIR) + "/mt7shell.prj";
    ASSERT_EQ(0, FirstCache(&project[0], nullptr));
    {
        // The inner block destroys the source and everything that uses it before the cache is
        // closed below.
        mt7_CacheItemSource source;
        mt7_Campaign campaign;
        campaign.RegisterMemMap(&source);
        ASSERT_EQ(mt7_Campaign::OK, campaign.LoadMissionInventory("SPRMSNDB"));
        const char *mission = campaign.GetNextMission(nullptr, 3);
        // Collects the titles in order. The limit of ten steps makes a campaign that leads back
        // into itself fail the comparison below instead of running on.
        std::vector<std::string> path;
        // The campaign's end marker stops the walk.
        for (int steps = 0; mission && strcmp(mission, "END") != 0 && steps < 10; ++steps) {
            path.push_back(mission);
            mt7_Campaign::ERRCODE err;
            mt7_MissionInfo *record = campaign.SelectMissionInfo(&err, mission);
            ASSERT_NE(nullptr, record) << mission << " " << err;
            // Each mission is flown on a world of its own.
            const std::string world = record->m_fileName.string() ? record->m_fileName.string() : "";
            // The length is tested first because size() - 4 would wrap round for a shorter name;
            // such a name compares as empty and fails.
            EXPECT_EQ(world.size() > 4 ? world.substr(world.size() - 4) : "", ".wld") << mission;
            EXPECT_NE(world, "demo.wld") << mission;
            EXPECT_NE(nullptr, record->m_brief.string());
            EXPECT_NE(nullptr, record->GetDebrief(1));
            mission = campaign.GetNextMission(mission, 1);
        }
        EXPECT_EQ((std::vector<std::string>{"Ridge Patrol", "Convoy Intercept", "Relay Station", "Bastion Line"}),
                  path);
        // Losing a mission leads back to the same mission.
        EXPECT_STREQ("Ridge Patrol", campaign.GetNextMission("Ridge Patrol", 0));
        // A victory in the last mission ends the campaign: its next mission
        // is the front end's end marker, and it has an outro to play.
        EXPECT_STREQ("END", mission);
        EXPECT_STREQ("END", campaign.GetNextMission("Bastion Line", mt7_MissionInfo::SUCCESS));
        // The error output may be null when the caller only needs the record.
        mt7_MissionInfo *last = campaign.SelectMissionInfo(nullptr, "Bastion Line");
        ASSERT_NE(nullptr, last);
        EXPECT_STREQ("bastion.mpg", last->m_outroVideo.string());
        EXPECT_EQ(640, last->m_outroVideoWidth);
        EXPECT_EQ(360, last->m_outroVideoHeight);

        mt7_Training training;
        training.RegisterMemMap(&source);
        ASSERT_EQ(mt7_Campaign::OK, training.LoadMissionInventory("SPTMSNDB"));
        EXPECT_EQ(2u, training.GetMissionInventory().Missions().GetCount());
        // Walks the inventory's own list, so a training mission added later is loaded here too,
        // though the count above must then change.
        for (auto *l = training.GetMissionInventory().Missions().GetHead(); l; l = l->next)
            EXPECT_NE(nullptr, training.SelectMissionInfo(nullptr, l->element.m_name.string()));

        mt7_CharacterConstruction mates;
        mates.m_memMap = &source;
        ASSERT_EQ(mt7_CharacterConstruction::OK, mates.LoadCharacterInventory("GAMECHRS"));
        mt7_CharacterConstruction::ERRCODE err;
        mt7_CharacterInfo *quorra = mates.SelectCharacterInfo(&err, "Quorra");
        ASSERT_NE(nullptr, quorra) << err;
        EXPECT_EQ(2, quorra->stats.difficulty);
    }
    // The cache is closed only now, when no item source is left, and its globals are freed last.
    LastCache();
    FreeCacheGlobals();
}

} // namespace

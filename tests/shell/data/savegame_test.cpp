/*
 * Runs campaign and instant-action saves against real files, from the launch save through the
 * return save to loading either one back. The Saves fixture ties one mt7_SaveGames to the pilot,
 * squad, gear and campaign objects and to a ShellData that Mission_Ends fills in before a return
 * save is made. Tests then inspect the disk through Read, Read_File and Files_In, or load a save
 * and look at the squad. Other cases bring in damaged files, a full disk, paths outside the
 * pilot's folder and gear with gaps, and check what stays untouched.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "host/data_transfer.h"
#include "host/win32_find.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_scrambler.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/transfer_block.h"
#include "tests/shell/filling_disk.h"
#include "tests/shell/item_files.h"
#include "tests/support/test_folders.h"
#include "tests/util/prj_test_support.h"
#include "util/syscache.h"
#include "util/vesk_paths.h"

namespace savegame_test {

namespace {

std::string Text(const astring &s)
{
    return s.string() ? s.string() : "<absent>";
}

bool Write_File(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and the result of fclose counts too, because
    // buffered bytes may fail only when they are flushed.
    return fclose(file) == 0 && ok;
}

// A folder that does not exist gives the same empty set as an empty one, and names starting with a
// dot are left out.
std::set<std::string> Files_In(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Builds one raw entry of the "ABOUTMSN" data. The bytes are returned with their full length,
// zeros included, so that entries or other bytes can be appended directly.
std::string About(const char *key, const char *text, const char *about, const char *picture, int kind)
{
    mt7_AboutMission entry;
    memset(&entry, 0, sizeof entry);
    memcpy(entry.key, key, strnlen(key, sizeof entry.key));   // a 16-character name fills the field
    // Copying one byte less than the field holds leaves the zero from the memset as the
    // terminator.
    strncpy(entry.text, text, sizeof entry.text - 1);
    strncpy(entry.aboutFile, about, sizeof entry.aboutFile - 1);
    strncpy(entry.picture, picture, sizeof entry.picture - 1);
    entry.kind = kind;
    return std::string(reinterpret_cast<const char *>(&entry), sizeof entry);
}

// A world file as the simulation saves it: a section of n bytes after the
// word at byte 8, a string, then the launching save's path in 64 bytes.
std::string World_File(const std::string &launchedFrom)
{
    std::string bytes = "ANNWORLD";
    // A length of 3 in four little-endian bytes, then the three bytes themselves. The explicit 7
    // keeps the zeros inside the literal.
    bytes += std::string("\x03\0\0\0abc", 7);
    // Eight letters and the terminating zero make nine bytes.
    bytes += std::string("demo.wld", 9);
    std::string field = launchedFrom;
    // Pads the path to the fixed width of the field; a longer path would be cut, and would then no
    // longer match its save.
    field.resize(ANN_SHELL_SAVE_PATH_SIZE, '\0');
    return bytes + field + "rest of the world";
}

// A pilot "Ada" in the shipped campaign, at "Ridge Patrol" with the
// mission's default squad (Quorra and Rasko) and a gear of her own.
class Saves : public ::testing::Test {
protected:
    void SetUp() override
    {
        project_ = std::string(MT7_BUILD_DATA_DIR) + "/mt7shell.prj";
        // The cache opens before anything loads items from it, and TearDown closes it only after
        // the objects built on it are gone.
        ASSERT_EQ(0, FirstCache(&project_[0], nullptr));
        gears_.reset(new mt7_GearConstruction);
        gears_->SetItemSource(&source_);
        gears_->LoadAll();
        squad_.reset(new mt7_SquadConstruction);
        squad_->m_memMap = &source_;
        ASSERT_EQ(mt7_SquadConstruction::OK, squad_->LoadCharacterInventory("GAMECHRS"));
        campaign_.reset(new mt7_Campaign);
        campaign_->RegisterMemMap(&source_);
        ASSERT_EQ(mt7_Campaign::OK, campaign_->LoadMissionInventory("SPRMSNDB"));
        characters_.reset(new mt7_CharacterConstruction);
        // Pilot files go to the preferences folder, while gears, squad mates and missions come
        // from the project file.
        characters_->m_memMap = &prefItems_;
        pilot_ = characters_->NewCharacterInfo();
        pilot_->stats.kills = 7;
        pilot_->stats.accuracy = 0.25f;
        pilot_->stats.sorties = 3;
        ASSERT_EQ(mt7_CharacterConstruction::OK, characters_->SaveCurrentCharacterInfo("Ada", false));

        mt7_MissionInfo *ridge = campaign_->SelectMissionInfo(nullptr, "Ridge Patrol");
        ASSERT_NE(nullptr, ridge);
        squad_->AssignDefaultTeams(ridge, nullptr, gears_.get(), 0);
        // Slot 0 of the first team is the player. It is filled after the default teams are
        // assigned, so that the assignment cannot overwrite it.
        mt7_Pilot &me = squad_->FirstTeam()[0];
        me.m_name = "Ada";
        me.m_chassisName = "Ranger";
        me.m_variantName = "Ranger Scout";
        me.m_status = mt7_Pilot::IN_TEAM;

        memset(&shellData_, 0, sizeof shellData_);
        saves_.m_characters = characters_.get();
        saves_.m_squad = squad_.get();
        saves_.m_gears = gears_.get();
        saves_.m_campaign = campaign_.get();
        saves_.m_shellData = &shellData_;
    }
    void TearDown() override
    {
        characters_.reset();
        campaign_.reset();
        squad_.reset();
        gears_.reset();
        LastCache();
        FreeCacheGlobals();
    }
    // Branch folders and save files are named by eight hexadecimal digits: Save_Path(0, 1) ends in
    // 00000000/00000001.sgm.
    std::string Branch(int b) const
    {
        char name[16];
        snprintf(name, sizeof name, "/%08x", b);
        return saves_.PilotDirectory() + name;
    }
    std::string Save_Path(int b, int s) const
    {
        char name[16];
        snprintf(name, sizeof name, "/%08x.sgm", s);
        return Branch(b) + name;
    }
    // The mission ends: the given result and the mates' states by slot.
    void Mission_Ends(GAME_RESULT result, int slot1Status, int slot2Status)
    {
        shellData_.mission.Set("Ridge Patrol");
        shellData_.gameResult = result;
        // Maps squad slots to mate indices: slot 1 holds mate 0 (Quorra) and slot 2 mate 1
        // (Rasko). The player's slot and the empty ones hold -1, so slot1Status ends up in
        // mates[0] of the save.
        const int32_t roster[DT_SQUAD_SLOTS] = {-1, 0, 1, -1, -1};
        const int32_t status[DT_SQUAD_SLOTS] = {0, slot1Status, slot2Status, 0, 0};
        memcpy(shellData_.squadRoster, roster, sizeof roster);
        memcpy(shellData_.pilotStatus, status, sizeof status);
    }
    // The reference points into read_, which the next call replaces. Take what is needed from one
    // save before reading another.
    SGSave &Read(const std::string &path)
    {
        read_.reset(new SGSave);
        EXPECT_TRUE(mt7_ReadSGSave(path.c_str(), read_.get())) << path;
        return *read_;
    }

    // Members are built in the order they are declared, so the sandbox is in place before
    // prefItems_ asks for the preferences path.
    Game_Sandbox sandbox_{"mt7saves"};
    Folder_Items prefItems_{vesk_getprefpath()};
    std::string project_;
    mt7_CacheItemSource source_;
    std::unique_ptr<mt7_GearConstruction> gears_;
    std::unique_ptr<mt7_SquadConstruction> squad_;
    std::unique_ptr<mt7_Campaign> campaign_;
    std::unique_ptr<mt7_CharacterConstruction> characters_;
    mt7_CharacterInfo *pilot_ = nullptr;
    ShellData shellData_;
    mt7_SaveGames saves_;
    std::unique_ptr<SGSave> read_;
};

TEST_F(Saves, LaunchAndReturnSavesListedAndLoadedBack)
{
    ASSERT_EQ("Quorra", Text(squad_->FirstTeam()[1].m_name));
    ASSERT_EQ("Rasko", Text(squad_->FirstTeam()[2].m_name));

    EXPECT_EQ(0, saves_.SaveGame(SG_LAUNCH_SAVE, 0));
    const std::string launch = Save_Path(0, 0);
    EXPECT_EQ(launch, Text(pilot_->lastsave));
    {
        const SGSave &s = Read(launch);
        EXPECT_EQ(SG_LAUNCH_SAVE, s.saveKind);
        // A launch save has no result yet, hence -1, and the first save of a pilot has no
        // predecessor to name.
        EXPECT_EQ(-1, s.missionResult);
        EXPECT_STREQ("", s.previousSavePath);
        EXPECT_EQ(launch, s.thisSavePath);
        EXPECT_STREQ("Ridge Patrol", s.missionName);
        EXPECT_EQ(7, s.player.stats.kills);
        EXPECT_EQ(0.25f, s.player.stats.accuracy);
        EXPECT_EQ(3, s.player.stats.sorties);
        EXPECT_STREQ("Ranger", s.player.gear.chassis);
        EXPECT_STREQ("Ranger Scout", s.player.gear.variant);
        EXPECT_GT(s.player.gear.amount, 0);
        // Used weapons sit at the front, so the slot at index amount is the first unused one.
        EXPECT_EQ(1, s.player.gear.weapons[0].used);
        EXPECT_EQ(0, s.player.gear.weapons[s.player.gear.amount].used);
        // Mates are stored by index, and -1 fills the places that are free.
        const int32_t active[4] = {0, 1, -1, -1};
        EXPECT_EQ(0, memcmp(active, s.player.activeMates, sizeof active));
        EXPECT_EQ(0, s.player.availableMates[0]);
        EXPECT_EQ(1, s.player.availableMates[1]);
        EXPECT_EQ(-1, s.player.availableMates[2]);
        // Four mates are recorded, the two in reserve included. The record behind them stays
        // blank.
        EXPECT_EQ(4, s.mateCount);
        EXPECT_STREQ("Hornet", s.mates[1].gear.chassis);    // Rasko's default gear
        EXPECT_STREQ("Bastion", s.mates[3].gear.chassis);   // Velcot's
        EXPECT_STREQ("", s.mates[4].gear.chassis);
        for (const SGMate &m : s.mates)
            EXPECT_EQ(0, m.injuryTimeOut);
    }
    // The file is the scrambled image, never the plain record.
    FILE *raw = fopen(launch.c_str(), "rb");
    ASSERT_NE(nullptr, raw);
    std::unique_ptr<SGSave> bytes(new SGSave);
    ASSERT_EQ(1u, fread(bytes.get(), sizeof(SGSave), 1, raw));
    fclose(raw);
    EXPECT_NE(0, memcmp(bytes.get(), read_.get(), sizeof(SGSave)));

    // The mission is won; Quorra comes back injured, Rasko does not come back.
    pilot_->stats.kills = 9;
    Mission_Ends(GAME_RESULT_SUCCESS, PILOT_STATUS_INJURED, PILOT_STATUS_KILLED);
    EXPECT_EQ(0, saves_.SaveGame(SG_RETURN_SAVE, 0));
    const std::string back = Save_Path(0, 1);
    {
        const SGSave &s = Read(back);
        EXPECT_EQ(SG_RETURN_SAVE, s.saveKind);
        EXPECT_EQ(GAME_RESULT_SUCCESS, s.missionResult);
        EXPECT_EQ(launch, s.previousSavePath);
        EXPECT_STREQ("Ridge Patrol", s.missionName);
        EXPECT_EQ(9, s.player.stats.kills);
        // The field holds the time a mate still has to sit out: 0 for one who can fly, and -1 for
        // one who is lost for good.
        EXPECT_EQ(1, s.mates[0].injuryTimeOut);   // the mission's suspension period
        EXPECT_EQ(-1, s.mates[1].injuryTimeOut);
        EXPECT_EQ(0, s.mates[2].injuryTimeOut);
    }
    // The save folder lists both, in the branch they were made in.
    EXPECT_EQ((std::set<std::string>{"00000000.sgm", "00000001.sgm"}), Files_In(Branch(0)));

    // The load screen lists every save of the branch that the shipped
    // "ABOUTMSN" describes.
    saves_.m_memMap = &source_;
    // The lists filled by process_SaveInfo run in parallel, one index standing for one save in all
    // of them. Clearing them first makes index 0 the launch save and index 1 the return save.
    saves_.clear_SaveInfoList();
    std::vector<std::string> texts;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((Branch(0) + "/*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    do {
        char text[mt7_SaveGames::SAVE_INFO_TEXT_SIZE] = "unchanged";
        if (saves_.process_SaveInfo(text, (Branch(0) + "/").c_str(), &found) == 0)
            texts.push_back(text);
    } while (FindNextFile(find, &found));
    FindClose(find);
    // The comparison is of vectors, so the order counts too: the launch save has to be listed
    // before the return save.
    EXPECT_EQ((std::vector<std::string>{"Ridge Patrol: before the sweep", "Ridge Patrol: after the sweep"}), texts);
    ASSERT_EQ(2u, saves_.m_saveList.GetCount());
    EXPECT_EQ(launch, saves_.m_saveList.GetAtIndex(0));
    EXPECT_EQ("ridge_l.txt", saves_.m_aboutFileList.GetAtIndex(0));
    EXPECT_EQ("st_ridge.bmp", saves_.m_msnImageList.GetAtIndex(0));
    EXPECT_EQ(1, saves_.m_branchAbleList.GetAtIndex(1));
    EXPECT_GT(saves_.m_timeList.GetAtIndex(1), 0);

    // Loading the return save: the campaign goes on to "Convoy Intercept"
    // (every mate allowed): the suspended Quorra waits switched off, the
    // lost Rasko is gone, Halvine and Velcot join; the first team keeps no
    // one who cannot fly. The saved mission stays current.
    pilot_->stats.kills = 0;
    // Both teams and the kills are wiped, so whatever is found after the load was restored by it.
    squad_->FirstTeam().Init(0);
    squad_->ReserveTeam().Init(0);
    int kind = -5;
    ASSERT_EQ(0, saves_.LoadGame(back.c_str(), &kind));
    EXPECT_EQ(SG_RETURN_SAVE, kind);
    EXPECT_STREQ("Ridge Patrol", campaign_->GetCurrentMissionName());
    EXPECT_EQ(9, pilot_->stats.kills);
    mt7_Team &reserve = squad_->ReserveTeam();
    // Count gives slots, not pilots: three mates and one empty slot make four.
    ASSERT_EQ(4, reserve.Count());
    EXPECT_EQ("Quorra", Text(reserve[0].m_name));
    EXPECT_EQ(mt7_Pilot::SWITCHED_OFF, reserve[0].m_status);
    EXPECT_EQ("Halvine", Text(reserve[1].m_name));
    EXPECT_EQ("Velcot", Text(reserve[2].m_name));
    EXPECT_EQ(mt7_Pilot::IN_TEAM, reserve[2].m_status);
    EXPECT_EQ(mt7_Pilot::EMPTY, reserve[3].m_status);
    mt7_Team &first = squad_->FirstTeam();
    EXPECT_EQ("Ada", Text(first[0].m_name));
    EXPECT_EQ("Ranger Scout", Text(first[0].m_variantName));
    EXPECT_GT(first[0].m_threat, 0);
    // Only the player is left, since Quorra is suspended and Rasko is lost.
    EXPECT_EQ(1, first.GetNPilotsInTeam());

    // Loading the launch save restores the squad exactly as it was saved.
    ASSERT_EQ(0, saves_.LoadGame(launch.c_str(), &kind));
    EXPECT_EQ(SG_LAUNCH_SAVE, kind);
    EXPECT_EQ(7, pilot_->stats.kills);
    EXPECT_EQ("Quorra", Text(first[1].m_name));
    EXPECT_EQ("Ranger Scout", Text(first[1].m_variantName));
    EXPECT_EQ("Rasko", Text(first[2].m_name));
    EXPECT_EQ(mt7_Pilot::IN_TEAM, first[2].m_status);
    EXPECT_EQ(mt7_Pilot::EMPTY, first[3].m_status);
    // The references taken earlier are still good here, because loading refills the same team
    // objects.
    EXPECT_EQ(2, reserve.Count());
}

TEST_F(Saves, ListingRefusesWhatItCannotName)
{
    saves_.SaveGame(SG_LAUNCH_SAVE, 0);
    WIN32_FIND_DATA found;
    memset(&found, 0, sizeof found);
    strcpy(found.cFileName, "00000000.sgm");
    const std::string dir = Branch(0) + "/";
    char text[mt7_SaveGames::SAVE_INFO_TEXT_SIZE];
    EXPECT_EQ(-1, saves_.process_SaveInfo(text, dir.c_str(), &found));   // no item source
    saves_.m_memMap = &prefItems_;
    EXPECT_EQ(-1, saves_.process_SaveInfo(text, dir.c_str(), &found));   // no "ABOUTMSN"
    // Only the return-save entry of the mission: a launch save is not listed.
    ASSERT_TRUE(Write_File(std::string(vesk_getprefpath()) + "/aboutmsn.txt",
                           About("Ridge Patrol", "back", "r", "", ABOUT_RETURN_SAVE) + "short tail"));
    // The ten bytes behind the entry are too few to form another one and must not be taken for it.
    EXPECT_EQ(-1, saves_.process_SaveInfo(text, dir.c_str(), &found));
    // A sixteen-character title fills its key; the picture may be empty.
    ASSERT_TRUE(Write_File(std::string(vesk_getprefpath()) + "/aboutmsn.txt",
                           About("Convoy Intercept", "Convoy", "cvy", "", ABOUT_LAUNCH_SAVE)));
    campaign_->SelectMissionInfo(nullptr, "Convoy Intercept");
    saves_.SaveGame(SG_LAUNCH_SAVE, 0);   // the same save, now of that mission
    strcpy(found.cFileName, "00000000.sgm");
    ASSERT_EQ(0, saves_.process_SaveInfo(text, dir.c_str(), &found));
    EXPECT_STREQ("Convoy", text);
    EXPECT_EQ("", saves_.m_msnImageList.GetAtIndex(0));
    // Emptied again, so that a count of 0 below proves that the refused file name added nothing.
    saves_.clear_SaveInfoList();
    strcpy(found.cFileName, "notes.txt");
    EXPECT_EQ(-1, saves_.process_SaveInfo(text, dir.c_str(), &found));
    EXPECT_EQ(0u, saves_.m_saveList.GetCount());
    // The folder name alone already has MAX_PATH characters, so folder and file name together
    // cannot fit a path of that size.
    const std::string longDir(MAX_PATH, 'd');
    strcpy(found.cFileName, "x.ann");
    EXPECT_EQ(-1, saves_.process_SaveInfo(text, (longDir + "/").c_str(), &found));
}

TEST(SimSaves, TheNewestWorldFileOfALaunch)
{
    Temp_Dir dir;
    const std::string save = dir.file("00000003.sgm");
    // The path must fit its field with a terminating zero, otherwise World_File would cut it and
    // nothing would match.
    ASSERT_LT(save.size(), size_t(ANN_SHELL_SAVE_PATH_SIZE));
    ASSERT_TRUE(Write_File(dir.file("a.ann"), World_File(save)));
    // This one names a different launching save and must not be counted.
    ASSERT_TRUE(Write_File(dir.file("b.ann"), World_File(dir.file("00000009.sgm"))));
    ASSERT_TRUE(Write_File(dir.file("c.ann"), World_File(save)));
    ASSERT_TRUE(Write_File(dir.file("d.ann"), "ANN"));   // cut short
    // The file that sorts first by name gets the later time, so "a.ann" is the newest by its date,
    // and an index of 1 means the older "c.ann".
    utimbuf older{1000, 1000}, newer{2000, 2000};
    utime(dir.file("a.ann").c_str(), &newer);
    utime(dir.file("c.ann").c_str(), &older);
    char out[MAX_PATH];
    EXPECT_EQ(2, FindSimSavesForLaunch(save.c_str(), -1, out));
    EXPECT_EQ(dir.file("a.ann"), out);
    EXPECT_EQ(2, FindSimSavesForLaunch(save.c_str(), 1, out));
    EXPECT_EQ(dir.file("c.ann"), out);
    // An index past the last match clears the path but still returns the number of matches.
    EXPECT_EQ(2, FindSimSavesForLaunch(save.c_str(), 5, out));
    EXPECT_STREQ("", out);
    // The second argument is a bare file name, looked up in the folder of the launching save.
    EXPECT_EQ(1, IsSimSaveFromThisLaunch(save.c_str(), "a.ann"));
    EXPECT_EQ(0, IsSimSaveFromThisLaunch(save.c_str(), "b.ann"));
    EXPECT_EQ(0, IsSimSaveFromThisLaunch(save.c_str(), "missing.ann"));
    EXPECT_EQ(0, FindSimSavesForLaunch(dir.file("nowhere/00000003.sgm").c_str(), -1, out));
}

TEST_F(Saves, SameSaveRepeatedReturnAndNewBranch)
{
    saves_.SaveGame(SG_LAUNCH_SAVE, 0);
    saves_.SaveGame(SG_LAUNCH_SAVE, 0);   // the same save: written over its own file
    EXPECT_EQ((std::set<std::string>{"00000000.sgm"}), Files_In(Branch(0)));
    EXPECT_STREQ("", Read(Save_Path(0, 0)).previousSavePath);

    // The return save depends on this call coming first, because result and injuries are taken
    // from shellData_.
    Mission_Ends(GAME_RESULT_FAILED, PILOT_STATUS_INJURED, PILOT_STATUS_UNHURT);
    saves_.SaveGame(SG_RETURN_SAVE, 0);
    EXPECT_EQ(1, Read(Save_Path(0, 1)).mates[0].injuryTimeOut);
    // A repeated return applies nothing again.
    Mission_Ends(GAME_RESULT_SUCCESS, PILOT_STATUS_KILLED, PILOT_STATUS_KILLED);
    saves_.SaveGame(SG_RETURN_SAVE, 0);
    EXPECT_EQ(GAME_RESULT_FAILED, Read(Save_Path(0, 1)).missionResult);
    // read_ holds the save that the line above has just loaded.
    EXPECT_EQ(1, read_->mates[0].injuryTimeOut);

    // Replaying from the return save copies it into the next branch.
    saves_.SaveGame(SG_RETURN_SAVE, 1);
    // Save numbers run on across branches, so after 0 and 1 in branch 0 the copy becomes number 2
    // in branch 1.
    const SGSave &copy = Read(Save_Path(1, 2));
    // The copy keeps its link to the launch save, while its own path is changed to the new place.
    EXPECT_EQ(Save_Path(0, 0), copy.previousSavePath);
    EXPECT_EQ(Save_Path(1, 2), copy.thisSavePath);
    EXPECT_EQ(1, pilot_->branch);
    EXPECT_EQ(2, pilot_->branchcount);
}

TEST_F(Saves, DamagedSaveIsRefusedAndLosesNoOtherSave)
{
    saves_.SaveGame(SG_LAUNCH_SAVE, 0);
    Mission_Ends(GAME_RESULT_SUCCESS, PILOT_STATUS_UNHURT, PILOT_STATUS_UNHURT);
    saves_.SaveGame(SG_RETURN_SAVE, 0);
    // The raw bytes are kept so that later comparisons cover the whole file and not just single
    // fields.
    const std::string good = Read_File(Save_Path(0, 0));
    const std::string latest = Read_File(Save_Path(0, 1));
    ASSERT_EQ(sizeof(SGSave), latest.size());

    // Damage by field of the plain record, rescrambled with the right key.
    auto rescrambled = [&](const std::function<void(SGSave &)> &edit) {
        std::unique_ptr<SGSave> s(new SGSave);
        memcpy(s.get(), latest.data(), sizeof(SGSave));
        morvat_buildkey(kCampaignSaveKey);
        morvat_decrypt(reinterpret_cast<char *>(s.get()), sizeof(SGSave));
        edit(*s);
        morvat_buildkey(kCampaignSaveKey);
        morvat_encrypt(reinterpret_cast<char *>(s.get()), sizeof(SGSave));
        return std::string(reinterpret_cast<char *>(s.get()), sizeof(SGSave));
    };
    // Here the plain record is intact and only the key differs: it is scrambled as an
    // instant-action file would be.
    std::string wrongKey(latest);
    morvat_buildkey(kCampaignSaveKey);
    morvat_decrypt(&wrongKey[0], static_cast<int>(wrongKey.size()));
    morvat_buildkey(kInstantActionSaveKey);
    morvat_encrypt(&wrongKey[0], static_cast<int>(wrongKey.size()));
    // The first four cases concern the size, which must match the record exactly, and the fifth
    // the key. The rest pass both and hold a value out of range or a text without an end.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", latest.substr(0, latest.size() / 2)},
        {"one byte short", latest.substr(0, latest.size() - 1)},
        {"one byte over", latest + "x"},
        {"wrong scramble", wrongKey},
        {"bad kind", rescrambled([](SGSave &s) { s.saveKind = 7; })},
        {"bad mate count", rescrambled([](SGSave &s) { s.mateCount = 99; })},
        {"mate index past the record", rescrambled([](SGSave &s) { s.player.activeMates[0] = 20; })},
        {"weapon amount past the slots", rescrambled([](SGSave &s) { s.mates[2].gear.amount = 8; })},
        {"unterminated text", rescrambled([](SGSave &s) { memset(s.missionName, 'a', SG_TEXT_SIZE); })},
    };
    // Every refused save makes the next one open another branch, so the expected branch number
    // rises by one per case, from 1 to 10.
    int branch = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Write_File(Save_Path(0, 1), c.bytes));
        // Neither 42 nor the -5 below is something a load would store, so finding them unchanged
        // shows that the refused file left no trace.
        g_SGSave.saveKind = 42;
        int kind = -5;
        EXPECT_EQ(-1, saves_.LoadGame(Save_Path(0, 1).c_str(), &kind));
        EXPECT_EQ(-5, kind);
        EXPECT_EQ(42, g_SGSave.saveKind);   // nothing read into the shell's record

        // Saving after it starts a new record in a new branch and leaves
        // every file as it was.
        const int count = pilot_->savecount;
        saves_.SaveGame(SG_LAUNCH_SAVE, 0);
        EXPECT_EQ(Save_Path(branch, count), Text(pilot_->lastsave));
        EXPECT_EQ(Save_Path(branch, count), Read(Save_Path(branch, count)).thisSavePath);
        EXPECT_STREQ("", read_->previousSavePath);
        EXPECT_EQ(good, Read_File(Save_Path(0, 0)));
        EXPECT_EQ(c.bytes, Read_File(Save_Path(0, 1)));
        ++branch;
        // SaveGame has just made its new file the latest save. Pointing back to the damaged one is
        // needed, or the next case would continue from a good save and stay in its branch.
        pilot_->lastsave = Save_Path(0, 1).c_str();
    }
    // A missing file is refused the same way.
    EXPECT_EQ(-1, saves_.LoadGame((Branch(0) + "/nothing.sgm").c_str(), nullptr));
}

TEST_F(Saves, ALatestSaveOutsideThePilotsFolderIsNeverWritten)
{
    const std::string stranger = std::string(vesk_getprefpath()) + "/stranger.sgm";
    saves_.SaveGame(SG_LAUNCH_SAVE, 0);
    // A save whose own path names another file, and a pilot record whose
    // latest save lies elsewhere, count as no current save.
    ASSERT_TRUE(Write_File(stranger, Read_File(Save_Path(0, 0))));
    pilot_->lastsave = stranger.c_str();
    saves_.SaveSquadConfiguration();
    EXPECT_EQ(Read_File(Save_Path(0, 0)), Read_File(stranger));
    // Lacking a current save, the configuration goes into a new one: branch 1, and number 1
    // because 0 is used up.
    EXPECT_EQ(Save_Path(1, 1), Text(pilot_->lastsave));
}

TEST_F(Saves, AWriteThatFailsHalfWayKeepsTheOldSave)
{
    saves_.SaveGame(SG_LAUNCH_SAVE, 0);
    const std::string before = Read_File(Save_Path(0, 0));
    // The pilot file as it stands on the disk, for comparison after a save that fails.
    const std::string pilotFile =
        Read_File(std::string(vesk_getprefpath()) + "/" + characters_->CurrentFileName() + ".chr");

    auto disk = std::make_unique<Filling_Disk>();
    // No room at all, half a record, and one byte too little: the write breaks off at the start,
    // in the middle and at the very end.
    for (size_t room : {size_t(0), sizeof(SGSave) / 2, sizeof(SGSave) - 1}) {
        SCOPED_TRACE(room);
        // Over its own file: the gear and squad configuration saves.
        disk->Set_Room(room);
        mt7_GearInfo *scout = gears_->SelectGearInfo(nullptr, "Hornet", "Hornet Raider");
        ASSERT_NE(nullptr, scout);
        // The call returns 0 for any amount of room, so it is the file that tells whether the old
        // save survived.
        EXPECT_EQ(0, saves_.SaveGearConfiguration(0, scout));
        EXPECT_EQ(before, Read_File(Save_Path(0, 0)));
        EXPECT_EQ((std::set<std::string>{"00000000.sgm"}), Files_In(Branch(0)));   // no temporary left
        EXPECT_FALSE(mt7_WriteFileSafely(Save_Path(0, 0), "x", 1) && room > 0);
    }
    // A new save that cannot be written leaves the pilot record on the disk
    // naming the old one.
    disk->Set_Room(sizeof(SGSave) / 3);
    saves_.SaveGame(SG_LAUNCH_SAVE, 1);
    EXPECT_EQ((std::set<std::string>{}), Files_In(Branch(1)));
    // The failed save must leave the record in memory on the old save as well, not just the file
    // on the disk.
    EXPECT_EQ(Save_Path(0, 0), Text(pilot_->lastsave));   // still the last good one
    EXPECT_EQ(0, pilot_->branch);
    EXPECT_EQ(pilotFile, Read_File(std::string(vesk_getprefpath()) + "/" + characters_->CurrentFileName() + ".chr"));

    disk.reset();
    // The same call with the limit lifted does change the save, so it was the lack of room that
    // kept the file as it was.
    EXPECT_EQ(0, saves_.SaveGearConfiguration(0, gears_->SelectGearInfo(nullptr, "Hornet", "Hornet Raider")));
    EXPECT_STREQ("Hornet", Read(Save_Path(0, 0)).player.gear.chassis);
}

TEST_F(Saves, InstantActionSetup)
{
    memset(&g_SGSaveInstant, 0, sizeof g_SGSaveInstant);
    // No instant-action file has been written in this sandbox yet, so there is nothing to load.
    EXPECT_EQ(-1, saves_.LoadInstant());
    mt7_Team mine, theirs;
    mine.Init(5);
    theirs.Init(5);
    mine[0].m_chassisName = "Ranger";
    mine[0].m_variantName = "Ranger Scout";
    mine[0].m_status = mt7_Pilot::IN_TEAM;
    mine[1].m_chassisName = "Hornet";
    mine[1].m_variantName = "Hornet Raider";
    mine[1].m_status = mt7_Pilot::SWITCHED_OFF;
    theirs[0].m_chassisName = "Bastion";
    theirs[0].m_variantName = "Bastion Assault";
    theirs[0].m_status = mt7_Pilot::IN_TEAM;
    saves_.m_instantActioneers = &mine;
    saves_.m_instantEnemies = &theirs;
    // This fixture registers no controls, so both numbers are set in the record directly.
    g_SGSaveInstant.terrain = 2;
    g_SGSaveInstant.fireTeams = 3;
    ASSERT_EQ(0, saves_.SaveInstant());
    const std::string path = std::string(vesk_getprefpath()) + "/instanta.sgm";
    EXPECT_EQ(sizeof(SGSaveInstant), Read_File(path).size());

    // Record and teams are blanked, leaving the file as the single source for the checks that
    // follow.
    memset(&g_SGSaveInstant, 0, sizeof g_SGSaveInstant);
    mine.Init(5);
    theirs.Init(5);
    ASSERT_EQ(0, saves_.LoadInstant());
    EXPECT_EQ(2, g_SGSaveInstant.terrain);
    EXPECT_EQ(3, g_SGSaveInstant.fireTeams);
    EXPECT_EQ(mt7_Pilot::IN_TEAM, g_SGSaveInstant.actioneers[0].status);
    EXPECT_EQ(mt7_Pilot::SWITCHED_OFF, g_SGSaveInstant.actioneers[1].status);
    // Slots that were never filled come back as empty rather than as placed.
    EXPECT_EQ(mt7_Pilot::EMPTY, g_SGSaveInstant.enemies[4].status);
    EXPECT_EQ("Ranger Scout", Text(mine[0].m_variantName));
    EXPECT_EQ("Hornet", Text(mine[1].m_chassisName));
    EXPECT_EQ("Bastion Assault", Text(theirs[0].m_variantName));
    // No threat was set on the teams above, so the value has to be filled in by the load.
    EXPECT_GT(theirs[0].m_threat, 0);

    // A campaign save is no instant-action file.
    saves_.SaveGame(SG_LAUNCH_SAVE, 0);
    // Cut to the length of an instant-action file, so that its size does not give it away.
    ASSERT_TRUE(Write_File(path, Read_File(Save_Path(0, 0)).substr(0, sizeof(SGSaveInstant))));
    EXPECT_EQ(-1, saves_.LoadInstant());
    // The refused file must not touch the record, which still holds the terrain from the load
    // before.
    EXPECT_EQ(2, g_SGSaveInstant.terrain);
}

TEST_F(Saves, GearRecordPacksTheUsedWeapons)
{
    mt7_GearInfo variant;
    variant.chassis = "Ranger";
    variant.variant = "Gapped";
    variant.weapons.amount = 2;
    variant.weapons.slots[0].used = 1;
    variant.weapons.slots[0].weaponCode = 11;
    variant.weapons.slots[0].fileName = "lmg";
    // Slot 1 is left unused, so the second weapon has to move from slot 2 of the variant to slot 1
    // of the record.
    variant.weapons.slots[2].used = 1;
    variant.weapons.slots[2].weaponCode = 33;
    variant.weapons.slots[2].ammo = 1.5f;
    variant.stats.armor = 4;
    variant.perksFlaws.mask[1] = 0x80;
    std::unique_ptr<SGGear> gear(new SGGear);
    // Filling the record with a byte other than zero shows that UpdateSGGear clears what it does
    // not set: the weapons past the second and the end of the chassis text.
    memset(gear.get(), 0x5a, sizeof(SGGear));
    UpdateSGGear(gear.get(), &variant, 3);
    EXPECT_EQ(11, gear->weapons[0].weaponCode);
    EXPECT_STREQ("lmg", gear->weapons[0].fileName);
    EXPECT_EQ(33, gear->weapons[1].weaponCode);
    EXPECT_EQ(1.5f, gear->weapons[1].ammo);
    const std::string zero(sizeof(SGWeapon) * 5, '\0');
    EXPECT_EQ(0, memcmp(zero.data(), &gear->weapons[2], zero.size()));
    EXPECT_EQ(4, gear->stats[2]);
    EXPECT_EQ(0x80u, gear->perksFlawsMask[1]);
    EXPECT_EQ('\0', gear->chassis[SG_TEXT_SIZE - 1]);

    mt7_GearInfo back;
    // A mark in the slot behind the two saved weapons. Loading writes as many slots as the amount
    // says and must leave this code alone.
    back.weapons.slots[2].weaponCode = 99;
    DowndateSGGear(&back, gear.get());
    EXPECT_EQ("Gapped", Text(back.variant));
    EXPECT_EQ(33, back.weapons.slots[1].weaponCode);
    EXPECT_EQ(99, back.weapons.slots[2].weaponCode);   // past the amount: untouched
    EXPECT_EQ(4, back.stats.armor);

    // A mate out of the campaign in the saved first team leaves no gap.
    std::unique_ptr<SGSave> save(new SGSave);
    memset(save.get(), 0, sizeof(SGSave));
    // Mates 0, 1 and 2 flew in the first team. Mate 1 is out for good, so mate 2 moves up into
    // team slot 2, switched off because of its time-out, and slot 3 stays empty.
    const int active[] = {0, 1, 2};
    UpdateSGPlayerActiveMates(&save->player, 3, active);
    save->mates[1].injuryTimeOut = -1;
    save->mates[2].injuryTimeOut = 2;
    DowndateSGActiveMates(squad_.get(), gears_.get(), save.get());
    EXPECT_EQ("Quorra", Text(squad_->FirstTeam()[1].m_name));
    EXPECT_EQ("Halvine", Text(squad_->FirstTeam()[2].m_name));
    EXPECT_EQ(mt7_Pilot::SWITCHED_OFF, squad_->FirstTeam()[2].m_status);
    EXPECT_EQ(mt7_Pilot::EMPTY, squad_->FirstTeam()[3].m_status);
}

// A weapon taken off slot 0 leaves the variant's weapons further back; the
// save packs them to the front, and loading it into that same variant gives
// the gear its two weapons, not a third copy left past the amount.
TEST_F(Saves, ARestoredGearKeepsNoWeaponPastItsAmount)
{
    mt7_GearInfo variant;
    variant.chassis = "Ranger";
    variant.variant = "Emptied front";
    variant.weapons.amount = 2;
    variant.weapons.mainWeapon = 2;
    const int codes[] = {11, 33};
    // Slot 0 stays unused, and the codes 11 and 33 go into slots 1 and 2.
    for (int s = 1; s <= 2; ++s) {
        variant.weapons.slots[s].used = 1;
        variant.weapons.slots[s].hardPoint = HARD_POINT_FIRST + s;
        variant.weapons.slots[s].weaponCode = codes[s - 1];
        variant.weapons.slots[s].ammo = 1.0f;
    }
    std::unique_ptr<SGGear> gear(new SGGear);
    UpdateSGGear(gear.get(), &variant, 3);
    // The load writes 11 and 33 to slots 0 and 1 of the variant they came from, where slot 2 still
    // holds its old 33. Unless that slot is marked unused, three weapons would be counted instead
    // of two.
    DowndateSGGear(&variant, gear.get());
    int used = 0;
    for (const mt7_GearInfo::WPN &slot : variant.weapons.slots)
        used += slot.used;
    EXPECT_EQ(2, used);
    EXPECT_EQ(2, variant.weapons.amount);
    EXPECT_EQ(11, variant.weapons.slots[0].weaponCode);
    EXPECT_EQ(33, variant.weapons.slots[1].weaponCode);
    EXPECT_EQ(0, variant.weapons.slots[2].used);
    EXPECT_EQ(33, variant.weapons.slots[2].weaponCode);   // the rest of the slot as it was
}

// A variant read from a text whose amount line claims more weapons than its
// lines give (or a negative amount) still makes a save that loads back: the
// record counts the weapons it holds.
TEST_F(Saves, AVariantWhoseAmountMisstatesItsWeaponsStillSavesLoadably)
{
    // This is the gear inventory's own object, and the player flies the same variant, so changing
    // its amount changes what SaveGame finds.
    mt7_GearInfo *variant = gears_->SelectGearInfo(nullptr, "Ranger", "Ranger Scout");
    ASSERT_NE(nullptr, variant);
    // Counted from the slots themselves, before the amount is falsified, as this is the number the
    // record should hold.
    int used = 0;
    for (const mt7_GearInfo::WPN &slot : variant->weapons.slots)
        used += slot.used;
    ASSERT_GT(used, 0);
    // A claim above the real number is brought down to it, whether far too high or by just one,
    // and a negative claim is stored as 0.
    const struct {
        int32_t claimed;
        int32_t stored;
    } cases[] = {{9, used}, {used + 1, used}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.claimed);
        variant->weapons.amount = c.claimed;
        EXPECT_EQ(0, saves_.SaveGame(SG_LAUNCH_SAVE, 0));
        const SGSave &s = Read(Text(pilot_->lastsave));
        EXPECT_EQ(c.stored, s.player.gear.amount);
        int kind = -1;
        // Loading refuses an amount past the slots, so success here shows that the falsified
        // number did not reach the file.
        EXPECT_EQ(0, saves_.LoadGame(Text(pilot_->lastsave).c_str(), &kind));
        EXPECT_EQ(SG_LAUNCH_SAVE, kind);
    }
}

}   // namespace

}  // namespace savegame_test

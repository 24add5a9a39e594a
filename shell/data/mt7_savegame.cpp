/*
 * Moves game state between fixed-size save records, the files they are scrambled into, and the
 * live pilot, squad, campaign and screen controls. Records are read and written through one pair
 * of templates, and a read changes the caller's record only after size and field checks pass.
 * Campaign saving and loading share g_SGSave: SaveGame reloads the pilot's latest save into it,
 * updates it and writes it out, while LoadGame reads a file into it and applies it to the game.
 * Instant action does the same with g_SGSaveInstant and a single file. The rest lists save files
 * and finds the simulation saves that belong to one launch.
 */
#include "shell/data/mt7_savegame.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_switch.h"
#include "host/data_transfer.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_scrambler.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/transfer_block.h"
#include "util/vesk_paths.h"

namespace {

// Stops at the first null or at the end of the field, so a field filled to its last byte without a
// terminator is still read within bounds.
std::string SaveText(const char (&field)[SG_TEXT_SIZE])
{
    return std::string(field, strnlen(field, SG_TEXT_SIZE));
}

// Accepts one path component only: "abc" passes, while "a/b", "..", "." and an empty name do not,
// so joining it to a folder stays directly inside that folder.
bool Save_Plain_Name(const std::string &name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Makes one level only, so the parent has to exist first. A path that is already there counts as
// success.
bool Make_Directory(const std::string &path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// The bytes of a file when it has exactly size bytes.
bool Read_Exactly(const char *path, void *out, size_t size)
{
    FILE *file = path ? fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    const size_t got = fread(out, 1, size, file);
    // The extra fgetc has to hit the end of the file: a file one byte too long fills the record
    // but yields another byte here and is refused. A short read fails before fgetc is tried.
    const bool atEnd = got == size && fgetc(file) == EOF;
    fclose(file);
    return atEnd;
}

// A record that descrambled with the wrong key, or was cut or edited, shows
// it in fields that a written save always has in range.
bool Sound_Gear(const SGGear &gear)
{
    return SGTextEnds(gear.chassis) && SGTextEnds(gear.variant) && gear.amount >= 0 && gear.amount <= SG_WEAPON_SLOTS;
}

bool Sound_Save(const SGSave &save)
{
    if (save.saveKind != SG_LAUNCH_SAVE && save.saveKind != SG_RETURN_SAVE)
        return false;
    if (save.mateCount < 0 || save.mateCount > SG_MAX_MATES)
        return false;
    if (!SGTextEnds(save.previousSavePath) || !SGTextEnds(save.thisSavePath) || !SGTextEnds(save.missionName))
        return false;
    // Entries are indexes into save.mates, with -1 allowed for no mate. Later code uses them as
    // array indexes, so anything else is refused here.
    for (int32_t k : save.player.activeMates)
        if (k < -1 || k >= SG_MAX_MATES)
            return false;
    for (int32_t k : save.player.availableMates)
        if (k < -1 || k >= SG_MAX_MATES)
            return false;
    if (!Sound_Gear(save.player.gear))
        return false;
    for (const SGMate &mate : save.mates)
        if (!Sound_Gear(mate.gear) || mate.injuryTimeOut < -1)
            return false;
    return true;
}

bool Sound_Instant(const SGSaveInstant &save)
{
    for (const SGInstantSlot &slot : save.actioneers)
        if (!Sound_Gear(slot.gear) || slot.status < -1 || slot.status > 2)
            return false;
    for (const SGInstantSlot &slot : save.enemies)
        if (!Sound_Gear(slot.gear) || slot.status < -1 || slot.status > 2)
            return false;
    return true;
}

// Works in a heap copy and touches out only after the sound check, so a failed read leaves the
// caller's record as it was. The key has to be built before each decryption, because the campaign
// and instant action records use different keys.
template <class Record> bool Read_Record(const char *path, Record *out, const char *key, bool (*sound)(const Record &))
{
    std::unique_ptr<Record> record(new Record);
    if (!Read_Exactly(path, record.get(), sizeof(Record)))
        return false;
    morvat_buildkey(key);
    morvat_decrypt(reinterpret_cast<char *>(record.get()), static_cast<int>(sizeof(Record)));
    if (!sound(*record))
        return false;
    memcpy(out, record.get(), sizeof(Record));
    return true;
}

// Scrambles a copy, since the record passed in is usually the shared global, which has to stay
// readable after the write.
template <class Record> bool Write_Record(const char *path, const Record &save, const char *key)
{
    std::unique_ptr<Record> scrambled(new Record);
    memcpy(scrambled.get(), &save, sizeof(Record));
    morvat_buildkey(key);
    morvat_encrypt(reinterpret_cast<char *>(scrambled.get()), static_cast<int>(sizeof(Record)));
    return path && mt7_WriteFileSafely(path, scrambled.get(), sizeof(Record));
}

// The mission that follows the saved one: the simulation reports its result
// as a GAME_RESULT, which names success and partial success the other way
// round from the mission records.
int Mission_Result(int32_t gameResult)
{
    switch (gameResult) {
    case GAME_RESULT_FAILED: return mt7_MissionInfo::FAIL;
    case GAME_RESULT_SUCCESS: return mt7_MissionInfo::SUCCESS;
    // Every value other than failed and success lands here, including the -1 that a launch save
    // carries as its result.
    default: return mt7_MissionInfo::PARTIAL_SUCCESS;
    }
}

// A team member's place in the squad's pilot inventory, or -1 when it is
// no squad mate the record has room for (mates past the twentieth are left
// out of the save).
int Mate_Index(mt7_SquadConstruction *squad, const mt7_Pilot &p)
{
    if (!p.m_name.string())
        return -1;
    mt7_CharacterInventory &mates = squad->Inventory();
    // The index is looked up by name in the squad's inventory, so it is a position in the
    // inventory and not in the team the pilot was taken from.
    const int k = mates.FindCharacterIndex(mates.FindCharacter(p.m_name.string()));
    return k >= 0 && k < SG_MAX_MATES ? k : -1;
}

}   // namespace

bool mt7_ReadSGSave(const char *path, SGSave *out)
{
    return Read_Record(path, out, kCampaignSaveKey, Sound_Save);
}

bool mt7_WriteSGSave(const char *path, const SGSave &save)
{
    return Write_Record(path, save, kCampaignSaveKey);
}

bool mt7_ReadSGSaveInstant(const char *path, SGSaveInstant *out)
{
    return Read_Record(path, out, kInstantActionSaveKey, Sound_Instant);
}

bool mt7_WriteSGSaveInstant(const char *path, const SGSaveInstant &save)
{
    return Write_Record(path, save, kInstantActionSaveKey);
}

std::string mt7_InstantSavePath()
{
    return (std::string(vesk_getprefpath()) + "/instanta.sgm").substr(0, 4095);
}

std::string mt7_SaveGames::PilotDirectory() const
{
    return PilotDirectory(m_characters ? m_characters->Current() : nullptr);
}

// Gives the pilot's folder under "save", named after the file of the pilot's inventory node. An
// empty string means there is no usable folder, which callers test before building any path.
std::string mt7_SaveGames::PilotDirectory(const mt7_CharacterInfo *pilot) const
{
    if (!m_characters || !pilot || !pilot->name.string())
        return "";
    const mt7_CharacterInventory::CharacterNode *node = m_characters->Inventory().FindCharacter(pilot->name.string());
    const std::string file = node ? mt7_Text(node->file) : "";
    if (!Save_Plain_Name(file))
        return "";
    return std::string(vesk_getprefpath()) + "/save/" + file;
}

bool mt7_SaveGames::Read_Current_Save()
{
    // Cleared first so that every failure leaves an all-zero record. SaveGame starts a new save
    // from that blank state when this returns false.
    memset(&g_SGSave, 0, sizeof g_SGSave);
    mt7_CharacterInfo *pilot = m_characters ? m_characters->Current() : nullptr;
    const std::string dir = PilotDirectory();
    if (!pilot || dir.empty() || !pilot->lastsave.string())
        return false;
    // The latest save is only taken from the pilot's own folder and only
    // when it names itself, since its path is where it is written back.
    const std::string last = pilot->lastsave.string();
    // The slash is part of the prefix: for a folder ending in "save/abc", a path in "save/abcd"
    // does not match. A path shorter than the prefix compares unequal as well.
    if (last.compare(0, dir.size() + 1, dir + "/") != 0 || last.find("/..") != std::string::npos)
        return false;
    if (!mt7_ReadSGSave(last.c_str(), &g_SGSave) || SaveText(g_SGSave.thisSavePath) != last) {
        // The file may have been read into the record before its own path turned out not to match,
        // so the record is cleared again.
        memset(&g_SGSave, 0, sizeof g_SGSave);
        return false;
    }
    return true;
}

void mt7_SaveGames::Update_Active_Mates()
{
    mt7_Team &first = m_squad->FirstTeam();
    int active[SG_ACTIVE_MATES];
    int n = 0;
    // Slot 0 of the first team is the player, so mates start at slot 1. Slots that are not IN_TEAM
    // or have no inventory index are skipped without a gap: mates 4 and 7 in slots 1 and 3 give n
    // = 2 and the list 4, 7.
    for (int s = 1; s < DT_SQUAD_SLOTS && n < SG_ACTIVE_MATES; ++s) {
        const int k = Mate_Index(m_squad, first[s]);
        if (first[s].m_status == mt7_Pilot::IN_TEAM && k >= 0)
            active[n++] = k;
    }
    UpdateSGPlayerActiveMates(&g_SGSave.player, n, active);
}

// Needs a current pilot, which SaveGame has checked. Without a squad or gears only the result,
// mission name and player stats are updated, and the rest of the record keeps what it held.
void mt7_SaveGames::Fill_Launch_Save()
{
    mt7_CharacterInfo *pilot = m_characters->Current();
    // A launch has no outcome yet; Fill_Return_Save puts the simulation's result here.
    g_SGSave.missionResult = -1;
    SGSetText(g_SGSave.missionName, m_campaign ? m_campaign->GetCurrentMissionName() : "");
    UpdateSGPlayerStats(&g_SGSave.player, pilot);
    if (!m_squad || !m_gears)
        return;
    mt7_Team &first = m_squad->FirstTeam();
    mt7_Pilot &me = first[0];
    // When no variant matches the player's chassis and variant names, the gear already in the
    // record stays.
    if (mt7_GearInfo *variant =
            m_gears->SelectGearInfo(nullptr, mt7_Text(me.m_chassisName), mt7_Text(me.m_variantName))) {
        const mt7_GearInventory::ChassisNode *chassis = m_gears->gearInventory.FindChassis(mt7_Text(me.m_chassisName));
        UpdateSGGear(&g_SGSave.player.gear, variant, chassis ? chassis->index : -1);
    }
    Update_Active_Mates();
    int available[SG_MAX_MATES];
    int n = 0;
    mt7_Team &reserve = m_squad->ReserveTeam();
    // Unlike the first team, the reserve has no player slot, so it is read from 0.
    for (int i = 0; i < reserve.Count() && n < SG_MAX_MATES; ++i) {
        const int k = Mate_Index(m_squad, reserve[i]);
        if (reserve[i].m_status == mt7_Pilot::IN_TEAM && k >= 0)
            available[n++] = k;
    }
    UpdateSGPlayerAvailableMates(&g_SGSave.player, n, available);
    UpdateSGMatesInjuryTimeOut(g_SGSave.mates);
    UpdateSGMatesGears(g_SGSave.mates, m_gears, m_squad);
}

// Updates the record in place after a mission. Without shell data only the stats change, and the
// stored result and mates stay. The mission passed on is null when there is no campaign.
void mt7_SaveGames::Fill_Return_Save()
{
    UpdateSGPlayerStats(&g_SGSave.player, m_characters->Current());
    if (!m_shellData)
        return;
    g_SGSave.missionResult = m_shellData->gameResult;
    const mt7_MissionInfo *mission = nullptr;
    if (m_campaign) {
        const std::string name(m_shellData->mission.c_str(), m_shellData->mission.length());
        mission = m_campaign->SelectMissionInfo(nullptr, name.c_str());
    }
    UpdateSGMatesReturnStatus(g_SGSave.mates, m_shellData, mission);
}

// Decides between overwriting the latest save and starting a new numbered file, then fills and
// writes the record. With newBranch 0 the record is refreshed from the game; with 1 its contents
// are carried into a new branch as they are. The return value is 0 on every path, so it does not
// tell whether a file was written.
int mt7_SaveGames::SaveGame(int kind, int newBranch)
{
    mt7_CharacterInfo *pilot = m_characters ? m_characters->Current() : nullptr;
    const std::string pilotDir = PilotDirectory();
    if (!pilot || pilotDir.empty())
        return 0;
    const bool current = Read_Current_Save();
    // The old path and branch are kept because both may change below and are put back if the write
    // fails.
    const std::string last = mt7_Text(pilot->lastsave);
    const int32_t lastBranch = pilot->branch;
    bool sameSave = false, repeatedReturn = false;
    // No usable latest save: the record is blank at this point, so mates and their gears are set
    // up from the squad and a new branch is opened.
    if (!current) {
        if (m_squad) {
            InitSGMates(&g_SGSave, m_squad);
            if (m_gears)
                InitSGMatesGears(g_SGSave.mates, m_gears, m_squad);
        }
        pilot->branch = pilot->NextBranchCount();
    } else {
        const bool samePath = SaveText(g_SGSave.thisSavePath) == last;
        // Saving the same kind again without a new branch rewrites the same file. A launch save on
        // top of a return save, or the reverse, gets a new file.
        sameSave = newBranch == 0 && kind == g_SGSave.saveKind && samePath;
        repeatedReturn = kind == SG_RETURN_SAVE && kind == g_SGSave.saveKind && samePath;
    }
    // Set only after the comparisons above, which need the kind of the save that was loaded.
    g_SGSave.saveKind = kind;
    // Links the new file to the one before it. This has to happen before thisSavePath is replaced
    // below. A rewrite of the same file keeps its existing link, and so does a new branch.
    if (newBranch == 0 && !sameSave)
        memcpy(g_SGSave.previousSavePath, g_SGSave.thisSavePath, SG_TEXT_SIZE);

    char number[16];
    std::string branchDir;
    if (sameSave) {
        snprintf(number, sizeof number, "%08x", static_cast<unsigned>(pilot->branch));
        branchDir = pilotDir + "/" + number;
    } else {
        if (newBranch == 1)
            pilot->branch = pilot->NextBranchCount();
        // Branch 26 becomes the folder "0000001a". The buffer is reused for the file name once
        // branchDir holds its copy; eight digits, ".sgm" and the terminator take 13 of its 16
        // bytes.
        snprintf(number, sizeof number, "%08x", static_cast<unsigned>(pilot->branch));
        branchDir = pilotDir + "/" + number;
        snprintf(number, sizeof number, "%08x.sgm", static_cast<unsigned>(pilot->NextSaveCount()));
        SGSetText(g_SGSave.thisSavePath, (branchDir + "/" + number).c_str());
        // Taken back from the record's field so that pilot and record hold the same text;
        // Read_Current_Save refuses the save when they differ.
        pilot->lastsave = SaveText(g_SGSave.thisSavePath).c_str();
    }
    // A repeated return save is written again without refilling, so the mission's result is not
    // applied to the record a second time.
    if (newBranch == 0) {
        if (kind != SG_RETURN_SAVE)
            Fill_Launch_Save();
        else if (!repeatedReturn)
            Fill_Return_Save();
    }

    // From the outside in, because each call makes only one level. The results are not checked; a
    // folder that could not be made shows up as a failed write below.
    Make_Directory(std::string(vesk_getprefpath()) + "/save");
    Make_Directory(pilotDir);
    Make_Directory(branchDir);
    const std::string path = SaveText(g_SGSave.thisSavePath);
    // Asked before writing, since afterwards the file exists either way. Only a file that is new
    // gets registered.
    const bool existed = access(path.c_str(), F_OK) == 0;
    // The pilot record names the save as its latest only once the save is
    // on the disk; a save that could not be written leaves the pilot on the
    // last one that was (the counters still move on, numbers stay unique).
    if (mt7_WriteSGSave(path.c_str(), g_SGSave)) {
        if (!existed && mt7_RegisterNewFile)
            mt7_RegisterNewFile(path.c_str());
        m_characters->SaveCurrentCharacterInfo(nullptr, true);
    } else {
        pilot->lastsave = last.c_str();
        pilot->branch = lastBranch;
    }
    return 0;
}

// Returns -1 with g_SGSave unchanged when the file is refused. The kind is reported even when
// campaign, gears or squad are absent, in which case 0 is returned and nothing is applied to the
// game.
int mt7_SaveGames::LoadGame(const char *path, int *kind)
{
    if (!mt7_ReadSGSave(path, &g_SGSave))
        return -1;
    if (kind)
        *kind = g_SGSave.saveKind;
    if (!m_campaign || !m_gears || !m_squad)
        return 0;
    DowndateSGMission(m_campaign, &g_SGSave);
    DowndateSGMatesGears(m_gears, g_SGSave.mates, SG_MAX_MATES);
    DowndateSGPlayerGear(m_gears, &g_SGSave.player);
    // A launch save restores the teams as they stood. A return save first moves on to the mission
    // that follows from the stored result, then passes the campaign to the Redate calls.
    if (g_SGSave.saveKind == SG_LAUNCH_SAVE) {
        DowndateSGAvailableMates(m_squad, m_gears, &g_SGSave);
        DowndateSGActiveMates(m_squad, m_gears, &g_SGSave);
    } else {
        const mt7_MissionInfo *mission = m_campaign->GetCurrentMissionInfo();
        const char *next = mission ? mission->GetNextMission(Mission_Result(g_SGSave.missionResult)) : nullptr;
        // The name is copied before the call, so it does not depend on the mission record it came
        // from while another is being selected. With no next mission the selection is left alone.
        if (next)
            m_campaign->SelectMissionInfo(nullptr, std::string(next).c_str());
        RedateSGAvailableMates(m_squad, m_gears, m_campaign, &g_SGSave);
        RedateSGActiveMates(m_squad, m_gears, m_campaign, &g_SGSave);
        DowndateSGMission(m_campaign, &g_SGSave);
    }
    if (mt7_CharacterInfo *pilot = m_characters ? m_characters->Current() : nullptr) {
        DowndateSGPlayerPilotInfo(m_squad, m_gears, pilot, &g_SGSave.player);
        DowndateSGPlayerStats(pilot, &g_SGSave.player);
    }
    return 0;
}

// Changes one gear inside the latest launch save and writes it back to the same file. When there
// is no such save, or the latest is a return save, a full launch save is made instead.
int mt7_SaveGames::SaveGearConfiguration(int slot, mt7_GearInfo *variant)
{
    if (!Read_Current_Save() || g_SGSave.saveKind == SG_RETURN_SAVE) {
        SaveGame(SG_LAUNCH_SAVE, 0);
        return 0;
    }
    if (variant && m_gears) {
        const mt7_GearInventory::ChassisNode *chassis = m_gears->gearInventory.FindChassis(mt7_Text(variant->chassis));
        const int index = chassis ? chassis->index : -1;
        if (slot == 0) {
            UpdateSGGear(&g_SGSave.player.gear, variant, index);
        } else if (slot >= 1 && slot <= 3) {
            // Slots 1 to 3 go through the active list: slot 2 reads activeMates[1], and if that
            // holds 7 the gear goes to mates[7]. An entry of -1 changes nothing.
            const int k = g_SGSave.player.activeMates[slot - 1];
            if (k >= 0 && k < SG_MAX_MATES)
                UpdateSGGear(&g_SGSave.mates[k].gear, variant, index);
        }
    }
    mt7_WriteSGSave(SaveText(g_SGSave.thisSavePath).c_str(), g_SGSave);
    return 0;
}

// Follows the same path as SaveGearConfiguration, but replaces only the list of active mates;
// gears and stats in the save stay as they were.
int mt7_SaveGames::SaveSquadConfiguration()
{
    if (!Read_Current_Save() || g_SGSave.saveKind == SG_RETURN_SAVE) {
        SaveGame(SG_LAUNCH_SAVE, 0);
        return 0;
    }
    if (m_squad)
        Update_Active_Mates();
    mt7_WriteSGSave(SaveText(g_SGSave.thisSavePath).c_str(), g_SGSave);
    return 0;
}

// Without gears the teams already in g_SGSaveInstant are written out again, while fire teams and
// terrain are still taken from the screen.
int mt7_SaveGames::SaveInstant()
{
    if (m_gears)
        SaveInstantActionTeams(&g_SGSaveInstant, m_instantActioneers, m_instantEnemies, m_gears);
    SaveInstantActionNFireTeams(&g_SGSaveInstant, m_controls);
    SaveInstantActionMission(&g_SGSaveInstant, m_controls);
    return mt7_WriteSGSaveInstant(mt7_InstantSavePath().c_str(), g_SGSaveInstant) ? 0 : -1;
}

int mt7_SaveGames::LoadInstant()
{
    const std::string path = mt7_InstantSavePath();
    if (!mt7_ReadSGSaveInstant(path.c_str(), &g_SGSaveInstant)) {
        if (mt7_RegisterNewFile)
            mt7_RegisterNewFile("instanta.sgm");
        return -1;
    }
    if (m_gears) {
        // The gears in the record are restored before LoadInstantActionGears hands them to the two
        // teams.
        for (SGInstantSlot &slot : g_SGSaveInstant.actioneers)
            RestoreSGGear(m_gears, &slot.gear);
        for (SGInstantSlot &slot : g_SGSaveInstant.enemies)
            RestoreSGGear(m_gears, &slot.gear);
        LoadInstantActionGears(&g_SGSaveInstant, m_instantActioneers, m_instantEnemies, m_gears);
    }
    LoadInstantActionActiveStatus(&g_SGSaveInstant, m_controls);
    LoadInstantActionNFireTeams(&g_SGSaveInstant, m_controls);
    LoadInstantActionMission(&g_SGSaveInstant, m_controls);
    return 0;
}

namespace {

// A fixed field of an item as a string, never read past the field.
template <size_t N> std::string SaveField(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

std::string SaveLower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

}   // namespace

// The five lists run in parallel: one index means the same save in each of them, so they are
// emptied together.
void mt7_SaveGames::clear_SaveInfoList()
{
    m_saveList.DeleteAll();
    m_aboutFileList.DeleteAll();
    m_msnImageList.DeleteAll();
    m_timeList.DeleteAll();
    m_branchAbleList.DeleteAll();
}

// Returns 0 when the file was added to the lists and -1 when it was skipped. dir has to end in a
// slash, since the name is appended directly, and text needs room for SAVE_INFO_TEXT_SIZE bytes.
// It is written only on success.
int mt7_SaveGames::process_SaveInfo(char *text, const char *dir, const WIN32_FIND_DATA *found)
{
    if (!text || !dir || !found)
        return -1;
    const std::string name(found->cFileName, strnlen(found->cFileName, sizeof found->cFileName));
    // The last dot counts: "a.b.ann" gives the base "a.b" and the extension ".ann". A file called
    // just ".ann" has an empty base and is not listed.
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : SaveLower(name.substr(dot));
    // The full path has to fit the host's path size; a longer one is not listed.
    const std::string path = std::string(dir) + name;
    if (path.size() >= MAX_PATH || base.empty())
        return -1;

    std::string key;
    int kind;
    if (extension == ".ann") {
        kind = ABOUT_SIM_SAVE;
        key = base.substr(0, 16);
    } else if (extension == ".sgm") {
        // Reads into the shared g_SGSave, so listing a folder replaces the record held there.
        // Saving and loading both read their own file again and do not rely on it.
        if (!mt7_ReadSGSave(path.c_str(), &g_SGSave))
            return -1;
        kind = g_SGSave.saveKind == SG_RETURN_SAVE ? ABOUT_RETURN_SAVE : ABOUT_LAUNCH_SAVE;
        key = SaveText(g_SGSave.missionName).substr(0, 255);
    } else {
        return -1;
    }

    char item[] = "ABOUTMSN";
    char type[] = "TXT";
    long length = 0;
    const char *bits = m_memMap ? m_memMap->GetFileBits(item, type, &length) : nullptr;
    if (!bits)
        return -1;
    int result = -1;
    // Only whole entries count; bytes left over at the end are ignored. A length of zero skips the
    // loop but still reaches the release.
    const long count = length > 0 ? length / ABOUT_MISSION_SIZE : 0;
    for (long i = 0; i < count; ++i) {
        mt7_AboutMission entry;
        // Copied out because the bits are raw bytes with no promised alignment for the struct.
        memcpy(&entry, bits + i * ABOUT_MISSION_SIZE, sizeof entry);
        // Key and kind both have to match, with case. The first matching entry is used, so one
        // file adds one row at most.
        if (SaveField(entry.key) != key || entry.kind != kind)
            continue;
        m_saveList.AddTail(path);
        m_aboutFileList.AddTail(SaveField(entry.aboutFile));
        // Cut to leave room for the terminator, which the copy below includes through its + 1.
        const std::string shown = SaveField(entry.text).substr(0, SAVE_INFO_TEXT_SIZE - 1);
        memcpy(text, shown.c_str(), shown.size() + 1);
        m_branchAbleList.AddTail(1);
        m_msnImageList.AddTail(SaveField(entry.picture));
        // Only the low 32 bits of the write time are kept, as a signed number.
        // FindSimSavesForLaunch compares times in the same form.
        m_timeList.AddTail(static_cast<long>(static_cast<int32_t>(found->ftLastWriteTime.dwLowDateTime)));
        result = 0;
        break;
    }
    m_memMap->ReleaseFileBits(item, type);
    return result;
}

// The file is looked up in the folder of savePath, which is why fileName may not contain a slash.
// The path stored inside it is compared without regard to case. A file that cannot be opened
// counts as no match.
int IsSimSaveFromThisLaunch(const char *savePath, const char *fileName)
{
    if (!savePath || !fileName || strchr(fileName, '/'))
        return 0;
    const std::string path = mt7_FolderOf(savePath) + "/" + fileName;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    char launching[ANN_SHELL_SAVE_PATH_SIZE];
    GetLastShellSaveFromANNFile(launching, file);
    fclose(file);
    // The field holds at most 63 characters: a longer save path never matches.
    return strlen(savePath) < ANN_SHELL_SAVE_PATH_SIZE && strcasecmp(launching, savePath) == 0 ? 1 : 0;
}

// Returns the number of matching saves, whatever index is. An index from 0 up puts that match's
// path in out, -1 asks for the newest, and a null out only counts. Otherwise out needs room for
// MAX_PATH bytes.
int FindSimSavesForLaunch(const char *savePath, int index, char *out)
{
    if (out)
        out[0] = '\0';
    if (!savePath)
        return 0;
    const std::string dir = mt7_FolderOf(savePath) + "/";
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((dir + "*.ann").c_str(), &found);
    if (!find || find == INVALID_HANDLE_VALUE)
        return 0;
    auto put = [&](const std::string &path) {
        // A path that does not fit is dropped, leaving out as the empty string set at the start.
        if (path.size() < MAX_PATH)
            memcpy(out, path.c_str(), path.size() + 1);
    };
    int count = 0;
    bool anyNewest = false;
    int32_t newestTime = 0;
    std::string newest;
    do {
        const std::string name(found.cFileName, strnlen(found.cFileName, sizeof found.cFileName));
        if (!IsSimSaveFromThisLaunch(savePath, name.c_str()))
            continue;
        const int32_t time = static_cast<int32_t>(found.ftLastWriteTime.dwLowDateTime);
        // The flag is needed because times can be negative: a first match at -5 would lose to the
        // initial 0. On equal times the save found first stays the newest.
        if (!anyNewest || time > newestTime) {
            anyNewest = true;
            newestTime = time;
            newest = name;
        }
        // Compared before counting up, so index is zero-based and counts matching saves only, in
        // the order the search returns them.
        if (out && index == count)
            put(dir + name);
        ++count;
    } while (FindNextFile(find, &found));
    FindClose(find);
    if (out && index == -1)
        put(dir + newest);
    return count;
}

// A control that is absent or of another type gives null from the cast, and the record keeps its
// earlier value. The other control functions below work the same way.
void SaveInstantActionNFireTeams(SGSaveInstant *record, const mt7_ShellControls &controls)
{
    if (auto *ranger = dynamic_cast<ovu_Ranger *>(controls.Get("ia_fire_teams.ranger")))
        record->fireTeams = static_cast<int32_t>(ranger->GetValueX());
}

void LoadInstantActionNFireTeams(SGSaveInstant *record, const mt7_ShellControls &controls)
{
    // A count outside the slider's range (a damaged or older save) takes the
    // nearest it can show: the slider refuses it, and the launch would
    // otherwise run with a count the screen never showed.
    if (auto *ranger = dynamic_cast<ovu_Ranger *>(controls.Get("ia_fire_teams.ranger"))) {
        long count = record->fireTeams;
        count = count < ranger->GetMinimumX() ? ranger->GetMinimumX() : count;
        count = count > ranger->GetMaximumX() ? ranger->GetMaximumX() : count;
        // Only x carries the count, so y is handed back as it was. With a slider from 1 to 8, a
        // saved 12 arrives here as 8 and a saved 0 as 1.
        ranger->SetValue(count, ranger->GetValueY());
    }
}

// The terrain is stored as a position in the list, not a name, so a saved value depends on the
// order of the list's items.
void SaveInstantActionMission(SGSaveInstant *record, const mt7_ShellControls &controls)
{
    if (auto *list = dynamic_cast<ovu_ListBox *>(controls.Get("ia_terrain.lb")))
        record->terrain = static_cast<int32_t>(list->GetSelectedItemIndex());
}

void LoadInstantActionMission(SGSaveInstant *record, const mt7_ShellControls &controls)
{
    if (auto *list = dynamic_cast<ovu_ListBox *>(controls.Get("ia_terrain.lb"))) {
        list->SelectItem(static_cast<long>(record->terrain));
        list->SetForceSelect(1);
    }
}

void LoadInstantActionActiveStatus(SGSaveInstant *record, const mt7_ShellControls &controls)
{
    char name[32];
    for (int i = 0; i < SG_INSTANT_SLOTS; ++i) {
        snprintf(name, sizeof name, "ia_pilot_s%d.sw", i);
        // Only status 0 turns a switch on; the other values a sound record can hold, -1, 1 and 2,
        // turn it off.
        if (auto *sw = dynamic_cast<ovu_Switch *>(controls.Get(name)))
            sw->SetState(record->actioneers[i].status == 0 ? 1 : 0);
        // Enemy switches are numbered from 1 and pilot switches from 0: for i = 0 the names are
        // "ia_pilot_s0.sw" and "ia_enemy_s1.sw", while both arrays are read at i.
        snprintf(name, sizeof name, "ia_enemy_s%d.sw", i + 1);
        if (auto *sw = dynamic_cast<ovu_Switch *>(controls.Get(name)))
            sw->SetState(record->enemies[i].status == 0 ? 1 : 0);
    }
}

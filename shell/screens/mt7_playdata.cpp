// The shell object's game data. Init builds what every screen needs (the
// output paths, gear construction, key bindings and options); the data of a
// play mode is built the first time the player enters it, once per shell
// object, and freed by the destructor. The save games are wired over the
// same objects.
#include "shell/screens/mt7_shellbase.h"

#include <cstdio>
#include <cstring>

#include "common/core/output.h"
#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_stringtable.h"
#include "host/crt_helpers.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "host/win32_find.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_gearinventory.h"
#include "shell/data/mt7_iaaction.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/data/mt7_options.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/netshell/game_session.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_shellui.h"

namespace {

// The instant-action screen, shown once behind the load screen so that its
// windows exist before the player first sees them.
const char *const kInstantActionWindows[] = {
    "back", "low_launch_ia", "ia_fire_teams", "ia_player_squad_header", "ia_pilot_0",
    "ia_pilot_1", "ia_pilot_2", "ia_pilot_3", "ia_pilot_4", "ia_player_squad_threat",
    "ia_enemy_fireteams_header", "ia_enemy_1", "ia_enemy_2", "ia_enemy_3", "ia_enemy_4",
    "ia_enemy_5", "ia_enemy_fireteams_threat", "ia_pilot_s0", "ia_pilot_s1", "ia_pilot_s2",
    "ia_pilot_s3", "ia_pilot_s4", "ia_enemy_s1", "ia_enemy_s2", "ia_enemy_s3", "ia_enemy_s4",
    "ia_enemy_s5", "ia_terrain", "low_ia_gear"};
// Derived from the array, now 29 names, so the length of the load progress follows when a window
// is added or removed.
const int kInstantActionWindowCount =
    static_cast<int>(sizeof kInstantActionWindows / sizeof kInstantActionWindows[0]);

// Finds a window number by its layout name, or -1 when no layout has it. Entries without a name
// are skipped because the comparison cannot take a null string.
int WindowByName(const char *name)
{
    for (int w = 0; w < EWINDOW_COUNT; ++w)
        if (g_Window_LDL[w].string() && !std::strcmp(g_Window_LDL[w].string(), name))
            return w;
    return -1;
}

// The save games find the instant-action controls by their layout names.
ovu_Region *FindControlByName(void *cookie, const char *name)
{
    // The cookie is the shell object that WireSaveGames stored beside this function. The result is
    // null for an unknown name and also for a known control that does not exist at the moment, so
    // the save games have to allow for both.
    auto *shell = static_cast<mt7_ShellBase *>(cookie);
    if (!shell || !name)
        return nullptr;
    for (int c = 0; c < ECONTROL_COUNT; ++c)
        if (g_Control_LDL[c].string() && !std::strcmp(g_Control_LDL[c].string(), name))
            return reinterpret_cast<ovu_Region *>(shell->GetControl(c));
    return nullptr;
}

// Gives empty text instead of null when the table or the entry is missing. That empty text is a
// constant, so callers must not write into the result.
char *ShellString(ovu_StringTable *table, long index)
{
    char *text = table ? table->GetString(index) : nullptr;
    return text ? text : const_cast<char *>("");
}

}  // namespace

mt7_ItemSource *mt7_ShellBase::GetItemSource() const
{
    return m_items;
}

mt7_Campaign *mt7_ShellBase::GetCampaign() const
{
    return m_campaign;
}

// The order follows who points to whom. The save games go first because they refer to most of the
// other objects; the output paths and the item source go last because the objects before them were
// given those pointers. Each pointer is reset after its delete, so a second call does nothing.
void mt7_ShellBase::FreeGameData()
{
    delete m_saves;
    m_saves = nullptr;
    delete m_squad;
    m_squad = nullptr;
    delete m_historical;
    m_historical = nullptr;
    delete m_training;
    m_training = nullptr;
    delete m_campaign;
    m_campaign = nullptr;
    delete m_characters;
    m_characters = nullptr;
    delete m_options;
    m_options = nullptr;
    delete m_bindings;
    m_bindings = nullptr;
    delete m_gearConstruction;
    m_gearConstruction = nullptr;
    delete m_output;
    m_output = nullptr;
    delete m_items;
    m_items = nullptr;
}

// Makes the save-game object once, but copies the current pointers into it on each call. It must
// run again whenever one of those objects is made or replaced, as the two setters at the end of
// the file do.
void mt7_ShellBase::WireSaveGames()
{
    if (!m_saves) {
        m_saves = new mt7_SaveGames();
        m_saves->m_controls.find = FindControlByName;
        m_saves->m_controls.cookie = this;
    }
    m_saves->m_characters = m_characters;
    m_saves->m_squad = m_squad;
    m_saves->m_gears = m_gearConstruction;
    m_saves->m_campaign = m_campaign;
    // Null is a normal value for these pointers: the squad, for instance, stays null until a play
    // mode that needs it has been entered.
    m_saves->m_shellData = GetShellDataTransfer();
    m_saves->m_memMap = m_items;
    // The instant-action teams, once the screen has made them.
    if (mt7_iaAction::m_b_teams_init) {
        m_saves->m_instantActioneers = &mt7_iaAction::m_actioneers;
        m_saves->m_instantEnemies = &mt7_iaAction::m_enemies;
    }
}

int mt7_ShellBase::SaveGame(int kind, int newBranch)
{
    // The save games are wired afresh before each operation, here and in the four methods below,
    // because a play mode may have built its data since the last one.
    WireSaveGames();
    return m_saves->SaveGame(kind, newBranch);
}

int mt7_ShellBase::LoadGame(const char *path, int *kind)
{
    WireSaveGames();
    return m_saves->LoadGame(path, kind);
}

int mt7_ShellBase::SaveInstant()
{
    WireSaveGames();
    return m_saves->SaveInstant();
}

int mt7_ShellBase::SaveSquadConfiguration()
{
    WireSaveGames();
    return m_saves->SaveSquadConfiguration();
}

int mt7_ShellBase::LoadInstant()
{
    WireSaveGames();
    return m_saves->LoadInstant();
}

// ---- start-up data --------------------------------------------------------------------------

void mt7_ShellBase::InitializeOutputPath()
{
    // The item source is made once and kept, while the output paths are rebuilt on each call. Gear
    // construction, bindings and options copy both or one of these pointers, so this must run
    // before them, and they must be initialized again after a repeated call.
    if (!m_items)
        m_items = new mt7_CacheItemSource();
    delete m_output;
    m_output = new Output();
    char name[] = "OUTPUTFP";
    char type[8];
    // The type is copied into a writable buffer because the item source takes plain character
    // pointers. Anything beyond seven characters would be cut off.
    std::snprintf(type, sizeof type, "%s", Output::ASSET_TYPE.string() ? Output::ASSET_TYPE.string() : "");
    long length = 0;
    // A missing item is not an error: the output object then stays as it was constructed. The bits
    // are valid until they are released, so Read has to come in between.
    if (char *bits = m_items->GetFileBits(name, type, &length)) {
        m_output->Read(bits, static_cast<unsigned long>(length));
        m_items->ReleaseFileBits(name, type);
    }
}

void mt7_ShellBase::InitializeGearConstruction()
{
    delete m_gearConstruction;
    m_gearConstruction = new mt7_GearConstruction();
    // Item source and output paths are set before LoadAll, so that both are in place when the
    // loading starts.
    m_gearConstruction->SetItemSource(m_items);
    m_gearConstruction->SetOutputTable(m_output);
    m_gearConstruction->LoadAll();
}

void mt7_ShellBase::InitializeBindingsConfig()
{
    delete m_bindings;
    m_bindings = new mt7_BindingsConfig();
    m_bindings->m_output = m_output;
    m_bindings->m_ui = m_ui;
    // ShellString replaces missing entries with empty text, so none of these strings is null even
    // without a string table.
    m_bindings->SetStrings(ShellString(m_strings, 14), ShellString(m_strings, 15),
                           ShellString(m_strings, 16), ShellString(m_strings, 17),
                           ShellString(m_strings, 1), ShellString(m_strings, 18),
                           ShellString(m_strings, 19), m_strings);
    m_bindings->LoadBindingsConfig("bindings", 1005);
}

void mt7_ShellBase::InitializeOptions()
{
    delete m_options;
    m_options = new mt7_Options();
    m_options->m_output = m_output;
    m_options->m_ui = m_ui;
    SimData *sim = GetSimDataTransfer();
    // Without simulation data there is nowhere to load the values: the options object exists, but
    // defaults, file and volume are all skipped.
    if (!sim)
        return;
    // The defaults go in first, so the load starts from complete values and a first run without a
    // file still has a usable set.
    mt7_Options::SetDefaults(sim);
    if (m_options->LoadOptions("OPTIONS", sim) != 0)
        // Not fatal: a first run has no options file yet.
        mt7_log(MT7_LOG_INFO, "Could not load options.cfg");
    // Comes after the load, so the shell sounds play at the player's own volume, or at the default
    // one when there was no file. The user interface or its audio manager may be absent.
    ovu_AudioManager *audio = m_ui && m_ui->GetUI() ? m_ui->GetUI()->TheAudioManager() : nullptr;
    if (audio)
        audio->SetVolumeForAll(sim->shellVolume);
}

void mt7_ShellBase::FinalizeGearConstruction()
{
    // Writes nothing unless the gear inventory was marked as changed.
    if (!m_gearConstruction || !m_gearConstruction->gearInventory.m_changed)
        return;
    m_gearConstruction->SaveGearInventoryEx(nullptr);
    m_gearConstruction->gearInventory.WriteVariantFilesCount();
}

// ---- campaign and training -------------------------------------------------------------------

void mt7_ShellBase::InitializeCharacterConstruction()
{
    // Overwrites the pointer without freeing an old object, so callers must check that it is null
    // first, as InitSinglePlay does. The campaign, training and historical initializers rely on
    // the same check.
    m_characters = new mt7_CharacterConstruction();
    m_characters->m_memMap = m_items;
    m_characters->m_output = m_output;
    m_characters->LoadCharacterInventory("CHINVTRY");
}

void mt7_ShellBase::FinalizeCharacterConstruction()
{
    // Saves under the name the roster was loaded from, and only when it has unsaved changes.
    if (m_characters && m_characters->Inventory().m_dirty)
        m_characters->SaveCharacterInventory("CHINVTRY");
}

void mt7_ShellBase::InitializeCampaign()
{
    m_campaign = new mt7_Campaign();
    m_campaign->RegisterMemMap(m_items);
    m_campaign->RegisterOutputPath(m_output);
    m_campaign->LoadMissionInventory("SPRMSNDB");
}

void mt7_ShellBase::InitializeTraining()
{
    m_training = new mt7_Training();
    m_training->RegisterMemMap(m_items);
    m_training->RegisterOutputPath(m_output);
    m_training->LoadMissionInventory("SPTMSNDB");
}

void mt7_ShellBase::InitializeSquadConstruction()
{
    // The test is in here because both single play and the historical simulation call this method;
    // whichever mode comes first builds the squad, and the other one shares it.
    if (m_squad)
        return;
    m_squad = new mt7_SquadConstruction();
    m_squad->m_memMap = m_items;
    m_squad->m_output = m_output;
    m_squad->LoadCharacterInventory("GAMECHRS");
}

void mt7_ShellBase::InitSinglePlay()
{
    if (m_singlePlay)
        return;
    // Built once per shell object: a second entry after the mode was shut
    // down finds the objects in place.
    if (!m_characters)
        InitializeCharacterConstruction();
    if (!m_campaign)
        InitializeCampaign();
    if (!m_training)
        InitializeTraining();
    InitializeSquadConstruction();
    // Wired only after the four objects above exist, so the save games get their pointers rather
    // than nulls.
    WireSaveGames();
    precreate_Windows();
    // Set last, once the data and the windows are in place.
    m_singlePlay = true;
}

void mt7_ShellBase::ShutdownSinglePlay()
{
    if (!m_singlePlay)
        return;
    // Leaving the mode saves the pilots but frees nothing; clearing the flag lets the next entry
    // run through InitSinglePlay again.
    FinalizeCharacterConstruction();
    m_singlePlay = false;
}

// ---- historical simulation ------------------------------------------------------------------

void mt7_ShellBase::InitializeHistoricalSimulation()
{
    m_historical = new mt7_Training();
    m_historical->RegisterMemMap(m_items);
    m_historical->RegisterOutputPath(m_output);
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile("mission/*.ann", &found);
    // With no announcement files the inventory stays empty. The object has been made all the same,
    // so later entries to the mode do not search again.
    if (find == INVALID_HANDLE_VALUE)
        return;
    // The first search call has already delivered a file, so it is handled before the next one is
    // asked for.
    do
        AddHistSimMission(found.cFileName);
    while (FindNextFile(find, &found));
    FindClose(find);
}

// Reads a mission's title and flag byte from its file and adds the mission to the historical list.
// A file that is too short, lacks the flag or has no matching mission item is passed over
// silently, so one bad file does not stop the scan.
void mt7_ShellBase::AddHistSimMission(char *file)
{
    if (!file || !m_historical || !m_items)
        return;
    std::string path = std::string("mission/") + file;
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return;
    // The third word is a length that counts its own four bytes, hence the minimum of 4 and the
    // subtraction. With a value of 100 the 12 bytes read so far are followed by a skip of 96, and
    // the header begins at offset 108. The file must then still hold all 267 header bytes.
    int32_t words[3] = {};
    char header[267] = {};
    bool ok = std::fread(words, sizeof words, 1, in) == 1 && words[2] >= 4 &&
              std::fseek(in, words[2] - 4, SEEK_CUR) == 0 &&
              std::fread(header, 1, sizeof header, in) == sizeof header;
    // Closed before the result is tested, so the failing paths do not leave the file open.
    std::fclose(in);
    if (!ok)
        return;
    // The title, a second text, and 66 bytes past that text's end the flag
    // byte; every read stays inside the 267 bytes.
    size_t title = strnlen(header, sizeof header);
    // Turns away a title without a terminator, and one that leaves no room for a second text. The
    // subtraction in the next step therefore cannot go below one.
    if (title + 1 >= sizeof header)
        return;
    // For a title of 10 characters and a second text of 5, the second text starts at 11 and ends
    // at 16, which puts the flag byte at 82. A second text ending at 200 is the last that fits,
    // with the flag at 266; beyond that the mission is skipped.
    size_t second = title + 1 + strnlen(header + title + 1, sizeof header - title - 1);
    size_t flag = second + 66;
    if (flag >= sizeof header || !(header[flag] & 2))
        return;
    char name[MAX_PATH] = {};
    // Leaves the bare file name, so "valley.ann" looks for a mission item called "valley".
    _splitpath(file, nullptr, nullptr, name, nullptr);
    char type[8];
    std::snprintf(type, sizeof type, "%s", mt7_MissionInfo::ASSET_TYPE);
    long length = 0;
    // The bits themselves are not used: fetching them proves that the mission exists. They are
    // released once the node has been added.
    if (!m_items->GetFileBits(name, type, &length))
        return;
    mt7_MissionInventory::MissionNode node;
    node.m_name = name;
    node.m_second = std::string(header, title).c_str();
    node.m_itemName = name;
    m_historical->GetMissionInventory().AddMission(node);
    m_items->ReleaseFileBits(name, type);
}

void mt7_ShellBase::InitHistoricalSimulationPlay()
{
    if (m_historicalPlay)
        return;
    // Searches the mission files on the first entry only; later entries keep the list that was
    // found then.
    if (!m_historical)
        InitializeHistoricalSimulation();
    InitializeSquadConstruction();
    precreate_Windows();
    m_historicalPlay = true;
}

void mt7_ShellBase::ShutdownHistoricalSimulationPlay()
{
    // There is nothing to save for this mode, and its mission list stays for the next entry.
    m_historicalPlay = false;
}

// ---- instant action and multiplayer ---------------------------------------------------------

void mt7_ShellBase::InitInstantAction()
{
    if (m_instantAction)
        return;
    SetLoadScreenText(ShellString(m_strings, 34));
    BeginLoadScreen(kInstantActionWindowCount, false);
    for (int i = 0; i < kInstantActionWindowCount; ++i) {
        // A name without a layout is skipped, but the progress still advances, so the load screen
        // moves through all its steps, 0 to 28.
        int w = WindowByName(kInstantActionWindows[i]);
        if (w >= 0)
            ShowWindow(w);
        UpdateLoadProgress(i);
    }
    EndLoadScreen();
    m_instantAction = true;
}

void mt7_ShellBase::ShutdownInstantAction()
{
    // With the flag cleared, the next entry goes through the load screen and shows the windows
    // again.
    m_instantAction = false;
}

// After a multiplayer game the session the simulation used comes back: a
// fresh library object takes over its connection before the lobby is made,
// and the session object lets go of it (the lobby frees it once it has read
// the game's setup and tallies from it).
void mt7_ShellBase::InitializeNetShellAssets()
{
    ShellData *shellData = GetShellDataTransfer();
    // Applies only on the way back from a multiplayer game; a first visit to the lobby has no
    // connection to take over.
    if (shellData && shellData->inGame == 1 && shellData->gameType == GAME_MULTI_PLAYER) {
        // The library object must exist before it can receive the connection; one that is already
        // there is used again.
        if (!g_netfunc)
            NetShell::CreateNETFunc();
        ns_TakeBackConnection(g_netfunc, GetSimDataTransfer());
    }
    NetShell::Initialize();
}

void mt7_ShellBase::DestroyNetShellAssets()
{
    // The pointer is global, so it is reset at once for other code that tests or uses it.
    delete g_netshell;
    g_netshell = nullptr;
}

// Unlike the other modes, this one builds its assets on each entry, because ShutdownMultiPlay
// deletes the lobby instead of keeping it.
void mt7_ShellBase::InitMultiPlay()
{
    if (m_multiPlay)
        return;
    InitializeNetShellAssets();
    m_multiPlay = true;
}

void mt7_ShellBase::ShutdownMultiPlay()
{
    if (!m_multiPlay)
        return;
    DestroyNetShellAssets();
    m_multiPlay = false;
}

// Takes ownership of the new object, which FreeGameData later deletes. Passing the current object
// again is allowed: the comparison keeps it from being deleted while it is still in use.
void mt7_ShellBase::SetCharacterConstruction(mt7_CharacterConstruction *c)
{
    if (c != m_characters)
        delete m_characters;
    m_characters = c;
    // The save games hold their own copy of the pointer, which would still refer to the deleted
    // roster. If they do not exist yet, their first use wires them anyway.
    if (m_saves)
        WireSaveGames();
}

// Follows the same ownership rule as SetCharacterConstruction: the old gear data is deleted unless
// it is the very object passed in, and the save games are given the new pointer.
void mt7_ShellBase::SetGearConstruction(mt7_GearConstruction *g)
{
    if (g != m_gearConstruction)
        delete m_gearConstruction;
    m_gearConstruction = g;
    if (m_saves)
        WireSaveGames();
}

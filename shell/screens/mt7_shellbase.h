// mt7_ShellBase: the front end's application object. shell_main builds one
// on its stack per visit to the menus and points g_shellbase at it; every
// window builder and menu action reaches the shell through it. It owns the
// shell UI (mt7_ShellUi), the window, control and action tables
// (mt7_ShellTables), the string tables, the load screen, the configuration
// read from "mt7shell.cfg" and the background pictures, and keeps the shell's
// integer and string attributes. Windows are built on demand by number
// (create_Window) and then shown and hidden until shutdown.
// Main thread only; the load screen may draw from its own thread while the
// menu loop is held.
#pragma once

#include <SDL.h>

#include <cstdio>

#include "common/core/ovu_errcode.h"
#include "common/core/ovu_shellbase.h"
#include "common/core/ovu_window.h"
#include "host/data_transfer.h"
#include "shell/screens/mt7_shelltables.h"
#include "shell/screens/mt7_tables.h"

class Output;
class mt7_BindingsConfig;
class mt7_Campaign;
class mt7_CharacterConstruction;
class mt7_CharacterInfo;
class mt7_GearConstruction;
class mt7_ItemSource;
class mt7_LoadScrn;
class mt7_Options;
class mt7_SaveGames;
class mt7_SquadConstruction;
class mt7_Training;
class mt7_MovieWindow;
class mt7_switchAction;
class ovu_Action;
class ovu_Image;
class ovu_Sound;
class ovu_StringTable;
class ovu_SdlSound;

// Indexes of the shell's integer attributes.
enum MT7_SHELL_INTATT : int {
    MT7_ATT_CAMPAIGN = 0,
    MT7_ATT_UNUSED1 = 1,
    MT7_ATT_INSTANT_ACTION = 2,
    MT7_ATT_GEAR_LAB = 3,
    MT7_ATT_WEB_LAUNCH = 4,
    MT7_ATT_LOBBY = 5,
    MT7_ATT_UNUSED6 = 6,
    MT7_ATT_MENUS_UP = 7,
    MT7_ATT_HISTORICAL = 8,
    MT7_ATT_TRAINING = 9,
    MT7_INTATT_COUNT = 10,
};

// Keys of the asset string table used by the core.
enum E_MT7_ASSET_STRING_TABLE : int {
    MT7_ASSET_MENU_SOUND = 5,
    MT7_ASSET_BRIEFING_SOUND = 6,
};

class mt7_ShellBase : public ovu_ShellBase, public mt7_ShellTables {
public:
    static constexpr const char *kTitle = "Kestrovar 2";
    static const long kWidth = 640, kHeight = 480, kBpp = 16;
    static const size_t kLaunchFileSize = 4096;
    static const int kGameId = 517;   // the network library's game id
    static const int kFramesPerSecond = 60;   // the menus' frame cap

    class Config;

    mt7_ShellBase(SHELL_ERRCODE *err, void *window, SDL_Surface *surface, const char *title,
                  long width, long height, long bpp, DataTransfer *transfer);
    ~mt7_ShellBase() override;

    // ---- start-up and loop ----
    void InitializeAtts();
    void InitializeIntAtts() { InitializeAtts(); }
    void InitializeFloatAtts() {}
    void InitializeStringAtts() {}
    void ProcessCommandLine(const char *cmdline);
    void ProcessDataTransfer();
    // 0, or what Config::Read answers; no configuration object when the file
    // does not open.
    int LoadConfig(const char *file);
    SHELL_ERRCODE CreateShellUi(void *window, SDL_Surface *surface, const char *title, long width,
                                long height, long bpp, int exclusive) override;
    // 5 for a display depth the mode cannot use or an interface that does
    // not come up.
    SHELL_ERRCODE Init() override;
    SHELL_ERRCODE Start() override;
    SHELL_ERRCODE Shutdown() override;
    SHELL_ERRCODE LaunchSim() override;
    int GoLaunch() const { return m_launch; }
    int NoLaunch() const { return !m_launch; }
    void WriteSimCommandLine(char *buffer, long size);
    void WriteDataTransfer() {}

    // ---- windows (tables, dispatch, builders) ----
    void create_Window(int window) override;
    void destroy_Window(int window) override;
    void precreate_Windows();

    void create_ButtonWindow(int w, int c, int a, ovu_Action *act);
    void create_triButtonWindow(int w, int c, int a, ovu_Action *act);
    void create_StaticWindow(int w, int c, OVU_WINDOW_TYPE type);
    void create_ListBoxWindow(int w, int c, int a, ovu_Action *act);
    void create_PopupListWindow(int w, int c, int a, ovu_Action *act);
    void create_RangerWindow(int w, int ranger, int firstLabel, int lastLabel, int a,
                             ovu_Action *act);
    void create_StaticTextsWindow(int w, int firstText, int lastText, int parent);
    void create_SwitchGroupWindow(int w, int group, int firstRadio, int lastRadio, int firstSlot,
                                  int lastSlot, mt7_switchAction *prototype);
    void create_YesNoDialogWindow(int w, int pane, int message, int yes, int no, int yesSlot,
                                  int noSlot, ovu_Action *yesAct, ovu_Action *noAct);
    void create_OkDialogWindow(int w, int pane, int message, int ok, int okSlot,
                               ovu_Action *okAct);
    void destroy_ButtonWindow(int w, int c, int a);
    void destroy_triButtonWindow(int w, int c, int a) { destroy_ButtonWindow(w, c, a); }
    void destroy_StaticWindow(int w, int c);
    void destroy_ListBoxWindow(int w, int c, int a) { destroy_ButtonWindow(w, c, a); }
    void destroy_PopupListWindow(int w, int c, int a) { destroy_ButtonWindow(w, c, a); }
    void destroy_RangerWindow(int w, int ranger, int firstLabel, int lastLabel, int a);
    void destroy_StaticTextsWindow(int w, int firstText, int lastText, int parent);
    void destroy_SwitchGroupWindow(int w, int group, int firstRadio, int lastRadio, int firstSlot,
                                   int lastSlot);
    void destroy_YesNoDialogWindow(int w, int pane, int message, int yes, int no, int yesSlot,
                                   int noSlot);
    void destroy_OkDialogWindow(int w, int pane, int message, int ok, int okSlot);

    int add_ListBoxItem(unsigned long *id, int listBox, int templ, const char *text,
                        const char *image, int subItem);
    int add_PopUpListItem(unsigned long *id, int popupList, int templ, const char *text,
                          const char *image);
    void remove_ListBoxItem(int listBox, const char *text);
    void remove_PopUpListItem(int popupList, const char *text);
    void clear_ListBoxItems(int listBox);
    void clear_PopUpListItems(int popupList);

    // ---- backgrounds and the core's own windows ----
    void show_Background(int background);
    void refresh_Background();
    void clear_Background() {}
    void destroy_Background();
    void create_Background(int background);
    ovu_Image *BackgroundImage(int background) const;
    void create_EscapeWindow();
    void destroy_EscapeWindow();
    void create_MovieWindow();
    void destroy_MovieWindow();
    void create_DebriefBodyWindow();
    void destroy_DebriefBodyWindow();
    void create_CreditBoxWindow();
    void destroy_CreditBoxWindow();

    // ---- the sound and graphics option windows ----
    void create_SoundWindow();
    void destroy_SoundWindow();
    void create_GraphicsWindow();
    void destroy_GraphicsWindow();
    void fill_ScreenResolutionDropDownItems(long unused);
    void clear_ScreenResolutionDropDownItems();
    void fill_RunProfilerDropDownItems();
    void clear_RunProfilerDropDownItems();
    void EscapeWindow();

    // ---- the key binding windows ----
    void create_BindingsConfigListBoxWindow();
    void destroy_BindingsConfigListBoxWindow();
    void create_BindingsKeysWindow();
    void destroy_BindingsKeysWindow();
    void create_LoadWindow();
    void destroy_LoadWindow();
    void create_SaveBindings();
    void destroy_SaveBindings();
    // 0, or -1 without the shell's tables or the binding list.
    int add_BindingsConfigListBoxItem(const char *text, unsigned long *id, int child);
    // -1: the configuration's current category.
    void fill_BindingsConfigListBoxItems(long category);
    void clear_BindingsConfigListBoxItems();
    void fill_LoadSaveListBoxItems(int list);
    void clear_LoadSaveListBoxItems(int list);
    void fill_BindingsKeysListBoxItems();

    // ---- the instant-action screen's pilot rows, switches and lists ----
    bool IsInstantActionWindow(int window) const;
    void create_InstantActionWindow(int window);
    void destroy_InstantActionWindow(int window);
    void create_iaPilotWindow(int w, int c, int a);
    void destroy_iaPilotWindow(int w, int c, int a);
    void create_iaSelectWindow(int w);
    void destroy_iaSelectWindow(int w);
    // The number of terrains listed.
    int fill_iaTerrainListBoxItems();
    void clear_iaTerrainListBoxItems();
    // The screen's mission list stays empty: 0.
    int fill_iaMissionListBoxItems();
    void clear_iaMissionListBoxItems();

    // ---- movies and ambient sound ----
    ovu_SdlSound **AttachAmbientSound(int key, int play);
    int DetachAmbientSound();
    void PlayMovie(const char *file, long left, long top, long right, long bottom, bool quiet);
    void PlayMovieCentered(const char *file, long width, long height, tagRECT *area, bool quiet);
    mt7_MovieWindow *GetActiveMovie() const { return m_activeMovie; }
    void SetActiveMovie(mt7_MovieWindow *movie) { m_activeMovie = movie; }

    // ---- load screen ----
    void InitializeLoadScreen();
    void ShutdownLoadScreen();
    void SetLoadScreenText(char *text);
    int BeginLoadScreen(int maximum, bool threaded);
    int EndLoadScreen();
    int UpdateLoadProgress(int value);
    mt7_LoadScrn *GetLoadScreen() const { return m_loadScreen; }

    // ---- accessors ----
    ovu_StringTable *GetStringTable() const { return m_strings; }
    ovu_StringTable *GetAssetStringTable() const { return m_assetStrings; }
    Config *GetConfig() const { return m_config; }
    int GetAmbientSoundKey() const { return m_ambientKey; }
    ovu_SdlSound **AmbientSound() { return &m_ambient; }
    const char *GetMultiPlayLaunchFilename() const { return m_launchFile; }
    void SetMultiPlayLaunchFilename(const char *name);
    DataTransfer *GetDataTransfer() const { return m_transfer; }
    ShellData *GetShellDataTransfer() const;
    SimData *GetSimDataTransfer() const;

    // ---- game data: what every screen needs, built by Init; a play mode's
    // own data, built the first time the player enters the mode ----
    void InitializeOutputPath();
    void InitializeGearConstruction();
    void InitializeBindingsConfig();
    void InitializeOptions();
    void InitSinglePlay();
    void ShutdownSinglePlay();
    void InitHistoricalSimulationPlay();
    void ShutdownHistoricalSimulationPlay();
    void InitInstantAction();
    void ShutdownInstantAction();
    void InitMultiPlay();
    void ShutdownMultiPlay();
    void InitializeCharacterConstruction();
    void FinalizeCharacterConstruction();
    void InitializeCampaign();
    void InitializeTraining();
    void InitializeSquadConstruction();
    void InitializeHistoricalSimulation();
    void AddHistSimMission(char *file);
    void InitializeNetShellAssets();
    void DestroyNetShellAssets();
    void FinalizeGearConstruction();
    // The shell's save games, over the data above (see mt7_SaveGames).
    int SaveGame(int kind, int newBranch);
    int LoadGame(const char *path, int *kind);
    int SaveInstant();
    // The away squad's mates into the last save.
    int SaveSquadConfiguration();
    // 0, or -1 without a readable instant-action save.
    int LoadInstant();

    mt7_ItemSource *GetItemSource() const;
    Output *GetOutput() const { return m_output; }
    mt7_GearConstruction *GetGearConstruction() const { return m_gearConstruction; }
    mt7_CharacterConstruction *GetCharacterConstruction() const { return m_characters; }
    mt7_Campaign *GetCampaign() const;
    mt7_Training *GetTraining() const { return m_training; }
    mt7_Training *GetHistoricalSimulation() const { return m_historical; }
    mt7_SquadConstruction *GetSquadConstruction() const { return m_squad; }
    mt7_BindingsConfig *GetBindingsConfig() const { return m_bindings; }
    mt7_Options *GetOptions() const { return m_options; }
    mt7_SaveGames *GetSaveGames() const { return m_saves; }
    bool SinglePlayReady() const { return m_singlePlay; }
    bool HistoricalPlayReady() const { return m_historicalPlay; }
    bool InstantActionReady() const { return m_instantAction; }
    bool MultiPlayReady() const { return m_multiPlay; }
    // Hands the shell other game data (tests build their own): the shell
    // deletes what it held and owns what it is given.
    void SetCharacterConstruction(mt7_CharacterConstruction *c);
    void SetGearConstruction(mt7_GearConstruction *g);

    // ---- the pilot screen's windows and lists ----
    bool IsPilotScreenWindow(int window) const;
    void create_PilotScreenWindow(int window);
    void destroy_PilotScreenWindow(int window);
    void create_CharacterListBoxWindow();
    void destroy_CharacterListBoxWindow();
    void create_PilotBiographyWindow();
    void destroy_PilotBiographyWindow();
    void create_CharacterStatsWindow();
    void destroy_CharacterStatsWindow();
    void create_CharacterRegisterWindow();
    void destroy_CharacterRegisterWindow();
    void create_CharacterInitialChassisImage();
    void destroy_CharacterInitialChassisImage();
    void create_CharacterInitialChassisNotes();
    void destroy_CharacterInitialChassisNotes();
    void create_CharacterInitialChassisPopupList();
    void destroy_CharacterInitialChassisPopupList();
    int add_CharacterListBoxItem(const char *name, unsigned long *id);
    void remove_CharacterListBoxItem(const char *name);
    int fill_CharacterListBoxItems();
    void clear_CharacterListBoxItems();
    int add_CharacterGearListBoxChassisItem(const char *name, unsigned long *id);
    void remove_CharacterGearListBoxChassisItem(const char *name);
    int fill_CharacterGearListBoxChassisItems();
    void clear_CharacterGearListBoxChassisItems();

    // ---- the briefing, the mission lists and the squad screens ----
    bool IsBriefingWindow(int window) const;
    void create_BriefingWindow(int window);
    void destroy_BriefingWindow(int window);
    void create_PilotWindow(int window, int control, int action, long slot);
    void destroy_PilotWindow(int window, int control, int action);
    void create_PilotZeroWindow();
    void destroy_PilotZeroWindow();
    void create_ReservePilotSelectWindows();
    void destroy_ReservePilotSelectWindows();
    int fill_MissionsPastListBoxItemsCharacterHistory(mt7_CharacterInfo *character);
    int fill_MissionsPastListBoxItemsAllMissions();
    int fill_TrainingMissionListBoxItems();
    int fill_HistoricalMissionListBoxItems();
    void clear_MissionsPastListBoxItems();
    void clear_TrainingMissionListBoxItems();
    void clear_HistoricalMissionListBoxItems();
    int add_GameCharacterListBoxItem(const char *name, const char *picture, unsigned long *id);
    int fill_GameCharacterListBoxItems();
    void clear_GameCharacterListBoxItems();

    // ---- the gear construction screen's windows and lists ----
    bool IsGearScreenWindow(int window) const;
    void create_GearScreenWindow(int window);
    void destroy_GearScreenWindow(int window);
    void DecorateTitleWindow(int window);
    int fill_GearPopUpLBChassisGroupItems();
    int fill_GearListBoxChassisItems(int role, int group);
    int fill_GearListBoxVariantItems(const char *chassis, int readOnly);
    int fill_GearHardPointsPopUpListItems(int vehicleClass, unsigned short mask);
    // Weapon class 0 projectile, 1 energy, 2 indirect, 3 missile.
    int fill_GearWeaponLBItems(int weaponClass, long size, int vehicleClass);
    int fill_GearPerksLBItems();
    int fill_GearFlawsLBItems();

    // By name, each builder and destroyer of one gear screen window (or pair).
    void create_GearImageWindow();
    void destroy_GearImageWindow();
    void create_GearThreatWindow();
    void destroy_GearThreatWindow();
    void create_GearNotesGeneralTitleWindow();
    void destroy_GearNotesGeneralTitleWindow();
    void create_GearNotesGeneralWindow();
    void destroy_GearNotesGeneralWindow();
    void create_ChassisNotesWindow();
    void destory_ChassisNotesWindow();
    void create_StatsNotesWindow();
    void destroy_StatsNotesWindow();
    void create_ManeuverabilityNotesWindow();
    void destroy_ManeuverabilityNotesWindow();
    void create_WeaponNotesWindow();
    void destroy_WeaponNotesWindow();
    void create_CapabilityNotesWindow();
    void destroy_CapabilityNotesWindow();
    void create_BattleArmWindow();
    void destroy_BattleArmWindow();
    void create_GearTitleChassisWindow();
    void destroy_GearTitleChassisWindow();
    void create_GearTitleVariantWindow();
    void destroy_GearTitleVariantWindow();
    void create_GearSubtitleChassisWindows();
    void destroy_GearSubtitleChassisWindows();
    void create_GearSubtitleVariantWindows();
    void destroy_GearSubtitleVariantWindows();
    void create_GearStructureManeuverabilityWindow();
    void destroy_GearStructureManeuverabilityWindow();
    void create_GearStructureArmorWindow();
    void destroy_GearStructureArmorWindow();
    void create_GearStructureMovementTitleWindow();
    void destroy_GearStructureMovementTitleWindow();
    void create_GearStructureMovement1Window();
    void destroy_GearStructureMovement1Window();
    void create_GearStructureMovement2Window();
    void destroy_GearStructureMovement2Window();
    void create_GearStructureSensorsWindow();
    void destroy_GearStructureSensorsWindow();
    void create_GearStructureFireControlWindow();
    void destroy_GearStructureFireControlWindow();
    void create_GearStructureSensorsLBWindow();
    void destroy_GearStructureSensorsLBWindow();
    void create_GearStructureFireControlLBWindow();
    void destroy_GearStructureFireControlLBWindow();
    void create_GearPopUpLBChassisGroupWindow();
    void destroy_GearPopUpLBChassisGroupWindow();
    void create_GearListBoxChassisWindow();
    void destroy_GearListBoxChassisWindow();
    void create_GearListBoxVariantWindow();
    void destroy_GearListBoxVariantWindow();
    void create_GearHardPointsWindow();
    void destroy_GearHardPointsWindow();
    void create_GearHardPointsPopUpListWindow();
    void destroy_GearHardPointsPopUpListWindow();
    void create_GearPerkFlawsWindow();
    void destroy_GearPerkFlawsWindow();
    void create_GearWeaponSwitchWindow();
    void destroy_GearWeaponSwitchWindow();
    void create_GearWeaponProjectileLBWindow();
    void destroy_GearWeaponProjectileLBWindow();
    void create_GearWeaponEnergyLBWindow();
    void destroy_GearWeaponEnergyLBWindow();
    void create_GearWeaponIndirectLBWindow();
    void destroy_GearWeaponIndirectLBWindow();
    void create_GearWeaponMissileLBWindow();
    void destroy_GearWeaponMissileLBWindow();
    void create_GearWeaponAmmoWindow();
    void destroy_GearWeaponAmmoWindow();
    void create_GearPerkFlawSwitchWindow();
    void destroy_GearPerkFlawSwitchWindow();
    void create_GearPerkLBWindow();
    void destroy_GearPerkLBWindow();
    void create_GearFlawLBWindow();
    void destroy_GearFlawLBWindow();
    void create_GearPerkFlawRatingWindow();
    void destroy_GearPerkFlawRatingWindow();
    // One item of the gear screen's lists by name: 0, or -1 without the list.
    int add_GearPopUpLBChassisGroupItems(const char *text, unsigned long *id);
    void remove_GearPopUpLBChassisGroupItems(const char *text);
    void clear_GearPopUpLBChassisGroupItems();
    int add_GearListBoxChassisItem(const char *text, unsigned long *id);
    void remove_GearListBoxChassisItem(const char *text);
    void clear_GearListBoxChassisItems();
    int add_GearListBoxVariantItem(const char *text, unsigned long *id);
    void remove_GearListBoxVariantItem(const char *text);
    void clear_GearListBoxVariantItems();
    int add_GearHardPointsPopUpListItem(const char *text, unsigned long *id);
    void remove_GearHardPointsPopUpListItem(const char *text);
    void clear_GearHardPointsPopUpListItems();
    int add_GearWeaponProjectileLBItem(const char *text, unsigned long *id);
    void clear_GearWeaponProjectileLBItems();
    int add_GearWeaponEnergyLBItem(const char *text, unsigned long *id);
    void clear_GearWeaponEnergyLBItems();
    int add_GearWeaponIndirectLBItem(const char *text, unsigned long *id);
    void clear_GearWeaponIndirectLBItems();
    int add_GearWeaponMissileLBItem(const char *text, unsigned long *id);
    void clear_GearWeaponMissileLBItems();
    int add_GearPerksLBItem(const char *text, unsigned long *id);
    void clear_GearPerksLBItems();
    int add_GearFlawsLBItem(const char *text, unsigned long *id);
    void clear_GearFlawsLBItems();
    // The structure description lists take no items from here.
    int add_GearStructureSensorsLBItem(const char *text, unsigned long *id);
    void remove_GearStructureSensorsLBItem(const char *text);
    int add_GearStructureFireControlLBItem(const char *text, unsigned long *id);
    void remove_GearStructureFireControlLBItem(const char *text);
    int fill_GearWeaponProjectileLBItems(long size, int vehicleClass);
    int fill_GearWeaponEnergyLBItems(long size, int vehicleClass);
    int fill_GearWeaponIndirectLBItems(long size, int vehicleClass);
    int fill_GearWeaponMissileLBItems(long size, int vehicleClass);

private:
    // Frees every game-data object (the destructor's part).
    void FreeGameData();
    // The save games' view of the objects it copies between.
    void WireSaveGames();

    void InitializeStringTable();
    void InitializeAssetStringTable();
    bool DisplayDepthAllowed(int exclusive) const;
    void RunLoop();
    // The common steps of the builders: the window (stored, added to the UI)
    // and a control (stored, added to its parent).
    ovu_Window *MakeWindow(int w, OVU_WINDOW_TYPE type, int clearEveryDraw, bool popup = false);
    void Store(int c, ovu_Control *control, ovu_Region *parent);
    void Attach(int c, int a, ovu_Action *act);
    void DestroyControl(int c, int a);
    void DestroyWindowEntry(int w);
    bool Ready() const;
    int fill_GearPerkFlawLBItems(int first, int last, int listBox);
    void create_OptionRows(int w, int panel, const void *rows, int count, int accept, int acceptSlot);
    void destroy_OptionWindow(int w, int panel, int firstControl, int lastControl, int firstSlot,
                              int lastSlot);
    void create_BindingsParts(int w, const void *parts, int count);
    void destroy_BindingsParts(int w, const void *parts, int count);

    int m_launch = 0;
    DataTransfer *m_transfer = nullptr;
    ovu_Image **m_backgrounds = nullptr;
    ovu_SdlSound *m_ambient = nullptr;
    int m_ambientKey = -1;
    ovu_StringTable *m_strings = nullptr;
    ovu_StringTable *m_assetStrings = nullptr;
    char m_launchFile[kLaunchFileSize] = {};
    mt7_LoadScrn *m_loadScreen = nullptr;
    mt7_MovieWindow *m_activeMovie = nullptr;
    Config *m_config = nullptr;

    mt7_ItemSource *m_items = nullptr;
    Output *m_output = nullptr;
    mt7_GearConstruction *m_gearConstruction = nullptr;
    mt7_CharacterConstruction *m_characters = nullptr;
    mt7_Campaign *m_campaign = nullptr;
    mt7_Training *m_training = nullptr;
    mt7_Training *m_historical = nullptr;
    mt7_BindingsConfig *m_bindings = nullptr;
    mt7_Options *m_options = nullptr;
    mt7_SquadConstruction *m_squad = nullptr;
    mt7_SaveGames *m_saves = nullptr;
    bool m_historicalPlay = false;
    bool m_singlePlay = false;
    bool m_instantAction = false;
    bool m_multiPlay = false;
};

// The running shell object; set by shell_main right after construction.
extern mt7_ShellBase *g_shellbase;

// The shell's configuration file "mt7shell.cfg": display mode, silence, the
// title movie and the developers' mission switch.
class mt7_ShellBase::Config {
public:
    enum CONFIG_TOKEN : int {
        CT_END = 0,
        CT_EXCLUSIVE = 1,
        CT_MISSION_CHEAT = 2,
        CT_HUSH = 3,
        CT_TRUE = 4,
        CT_FALSE = 5,
        CT_ASPECT = 6,
        CT_PLAYTITLEMOVIE = 7,
    };

    // 0: the file's values, as far as it gives them, over the defaults.
    int Read(FILE *file);

    bool exclusiveGiven = false;
    int exclusive = 0;
    bool aspectGiven = false;
    int width = 640;
    int height = 480;
    bool titleMovieGiven = false;
    int playTitleMovie = 1;
    int missionCheat = 0;
    int hush = 0;
};

// Whether text equals, ignoring case, one of the strings 53 to 62 of table.
int IsExcluded(ovu_StringTable *table, char *text);

extern "C" int shell_main(char *cmdline, DataTransfer *transfer);

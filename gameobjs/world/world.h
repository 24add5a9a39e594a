// CWorld: the running mission. It owns the object lists every frame walks,
// the cameras and views, the state of the four main-loop modes, the fade
// and the end countdown, the mission's text tables and team
// configurations, and the link to the front end's transfer block. The one
// instance is the global World, built by sim_main and destroyed at
// shutdown; the world file fills it, Load_Scene completes it and
// Game_Main_Loop runs it once per frame. Not reference counted. Main
// thread only.
//
// Every object list holds one reference per entry. An object whose IsAlive
// turns false is released and unlinked by the next pass that meets it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "gameobjs/world/render_speed.h"
#include "host/data_transfer.h"
#include "render/fog.h"
#include "render/object.h"
#include "util/heaps.h"
#include "util/single_list.h"

class CConfiguration;
class Base_Interface_Class;
class Camera_Class;
class Hierarchy_Object_Class;
class CSpherical_Light;
class CBrain_Manager_Class;
class CConsole_Class;
class CPauseMode;
class CLoadScreen;
class Score_Display_Class;
class CTacticalMap;
class CFont;
class CFountain_Manager_Class;
class Frame_Rate_Class;
class Entity_Class;
class Object_Class;
class Ref_Class;
class Script_Class;
class Sky_Class;
class Squad_Class;
class TSurfaceQualityTable;
class C3DNoise;
class UserPath;
struct walkable_graph_struct;
class Video_Device_Class;
class View_Class;
class Network_API;
class Network_Class;
class Timers_Class;
struct Binary_World_Data;
struct DataTransfer;
struct dt_Gear;
struct dt_InstantAction;
struct dt_SinglePlayer;
struct dt_Stats;
enum GAME_RESULT : int32_t;
class CTerrain;
class CFlag_Class;
class Matrix_3D_Class;

typedef Single_List_Class<Object_Class *> Object_List;

// What sim_main hands to the world: the video device, the input system and
// the configuration. The world takes a reference on each.
struct MT7DRIVERS {
    Video_Device_Class *Device;
    Ref_Class *Input;   // the input system; null until the controls exist
    CConfiguration *Config;
};

// The main-loop modes.
enum {
    MAINLOOP_GAME = 0,
    MAINLOOP_TACTICAL = 1,
    MAINLOOP_OPTIONS = 2,
    MAINLOOP_PAUSE = 3,
};

// The views of Change_View.
enum : unsigned {
    VIEW_COCKPIT = 0,
    VIEW_OUTSIDE = 1,
    VIEW_PATH_FIRST = 2,   // 2 to 5: the four path views
    VIEW_TACTICAL = 6,
    VIEW_DEATH = 8,
};
constexpr int PATH_VIEW_COUNT = 4;

// The fade's length at the mission's end, and the shortest fade there is.
constexpr float END_FADE_SECONDS = 0.5f;
constexpr float MIN_FADE_SECONDS = 0.5f;
constexpr int USER_TEXT_COUNT = 128;
constexpr int ID_TEXT_COUNT = 2048;
constexpr int TEAM_CONFIG_COUNT = 9;
// The multiplayer statistics table: at most ten players, teams 0 to 3.
constexpr int STATS_TABLE_PLAYERS = 10;
constexpr int STATS_TABLE_TEAMS = 4;
// A team's AI play style as a world file gives it.
struct ai_team_config_struct {
    uint32_t team;       // 0 to 8 (0: no team)
    uint32_t mode;       // 0 offensive, 1 defensive, 2 reactive
    bool autoSquad;      // the team forms its squads by itself
};

class CWorld {
public:
    CWorld(const char *name, MT7DRIVERS *drivers, DataTransfer *transfer);
    virtual ~CWorld();
    CWorld(const CWorld &) = delete;
    CWorld &operator=(const CWorld &) = delete;

    // Scene set-up and tear-down: 1 when the mission is ready, 0 when the
    // world file could not be loaded; Destroy_Scene always 1.
    int Load_Scene();
    int Destroy_Scene();
    // The text world file the configuration names; false when it cannot be
    // opened or does not make a complete world.
    bool Load();
    // The binary world file (".ann"): `name` is a complete path when
    // `fullPath` (a saved game), else a file of the missions folder. True
    // once its records are read, also when its checksum failed (nothing
    // is then read, and the missing sky refuses the world); false when it
    // makes no complete world. A file that cannot be opened ends the
    // program.
    bool LoadANNFile(char *name, bool fullPath);
    // The game has no writer of the binary world (only the data tools
    // write one): nothing is written and the answer is false, so that the
    // save key can say so rather than let the player think it saved.
    bool SaveANNFile(char *name);
    // The message line's answer to the save key.
    static constexpr const char *MISSION_NOT_SAVED = "THIS MISSION CANNOT BE SAVED: NOTHING WAS WRITTEN.";
    // One object record of the binary world being loaded (its state block
    // or null): the unit with one reference for the caller, or null as for
    // the text form. The cursor moves past the record; a record that does
    // not fit in the world's block, or fails its checksum, builds nothing.
    Entity_Class *Load_Object(char **cursor, bool player, char *stateBlock);
    // The definitions a binary world carries (null outside one): the
    // weapon table ends with a null entry, as weapon buffer lists do.
    int GetEntityDefinitionCount() const;
    char *GetEntityDefinition(int i) const;
    int GetEntityDefinitionSize(int i) const;
    char **GetWeaponDefinitionTable() const;

    // One frame in the current mode; 1, or 0 for a mode outside 0 to 3.
    int Game_Main_Loop();
    int Game_Loop();
    int Options_Loop();
    int NetworkUpdateLoop();

    // Fades: in from black (255 towards 0) or out to black, at least
    // MIN_FADE_SECONDS long; the script's state is triggered at the end.
    void Begin_Fade(bool fadeIn, float seconds, Script_Class *script, int state);
    void Fade_Scene(Camera_Class &camera, double dt);
    // The player's instruments darkened to the fade's level, or given back
    // their colours (below 0).
    void Fade_User_Instruments(int alpha);
    void Fade_CallBack();
    bool IsFading() const { return Fading; }
    bool IsFadeDone() const { return FadeDone; }
    float GetFadeLevel() const { return FadeLevel; }

    // Ends the mission (gameobjs/world/world_end.cpp): the result goes into the
    // transfer block at once, the end countdown runs `delay` seconds, then
    // the end fade, then the run ends. In multiplayer the other players are
    // told unless `local` (the end came from them).
    void Terminate(float delay, GAME_RESULT result, bool local);
    bool IsEnding() const { return Ending; }
    float GetEndCountdown() const { return EndCountdown; }
    int GetResult() const { return Result; }

    // The pilots of the player's squad whose status the debriefing needs:
    // `slot` 0 to 4 of the squad, the pilot's entry in the mission record's
    // character table (or -1). The list holds a reference on each gear so
    // that a squadmate destroyed during the mission can still be asked.
    void AddPilotStatus(Entity_Class *gear, dt_SinglePlayer *record, int slot);
    // Writes every listed pilot's status (-1 dead, 1 injured, 0 neither) into
    // the transfer block; single-player missions of the front end only.
    void ComputeFinalPilotStatus();
    // The status of the listed pilot of that character name (case ignored);
    // 0 for none, in multiplayer or without a transfer block.
    int GetPilotStatus(const char *name);

    // The units the front end hands over (gameobjs/world/world_shell_squad.cpp).
    // A gear from its record: a new unit with one reference for the caller,
    // or `existing` respawned. `state`, when given in a binary world, points
    // at a saved unit state that is read and passed.
    // `state`, when given, is a cursor over a resumed mission's saved states,
    // which end at `stateEnd`; states without their end are not read.
    Entity_Class *LoadShellGear(dt_Gear *gear, bool player, Entity_Class *existing, CTerrain *terrain, char **state,
                                const char *stateEnd = nullptr);
    // The player and squadmates of a single-player record (with the saved
    // states of a resumed mission, which end at `stateEnd`, when `state` is
    // given), or the two teams of an instant-action record.
    void LoadShellSquad(dt_SinglePlayer *record, Object_List *list, char **state, const char *stateEnd);
    void LoadShellSquad(dt_InstantAction *record, Object_List *list);
    // A squad mate of the player's: his side, local and mortal, in the
    // player's squad (when there is one) under the pilot's name, registered.
    void Enlist_Squad_Mate(Entity_Class *player, Entity_Class *gear, const dt_Pilot &pilot, Squad_Class *squad,
                           Object_List *list);
    // The squad file of the command line: its object blocks join the
    // player's squad.
    void Load_User_Squad(Entity_Class *player, Object_List *list);
    Squad_Class *GetPlayerSquad() const { return PlayerSquad; }
    Entity_Class *GetOpponentLeader() const { return OpponentLeader; }
    // The instant-action opponents (one reference each); the leader first.
    Object_List *GetInstantActionOpponents() const { return Opponents; }

    // Spawn points and respawn (gameobjs/world/world_spawn.cpp). Spawn numbers
    // count from 1 among the points of the team (0: every team). The point's
    // placement goes into `matrix`; true when no obstacle stands in its box
    // (units that move are no obstacles: see Spawn_Point_Taken).
    bool Select_Spawn_Point(Matrix_3D_Class &matrix, unsigned short team, unsigned short number,
                            CTerrain &terrain);
    // A free point of the team, not `avoid` when another will do: its
    // number, or 0 when none is free. Given the unit to be placed, a point
    // another living unit stands on is passed over while a free one is left.
    unsigned short Select_Random_Spawn_Point(Matrix_3D_Class &matrix, unsigned short team, CTerrain &terrain,
                                             unsigned short avoid, Entity_Class *placed = nullptr);
    // The points of the team, walked from number `first` (wrapped into
    // them): the first that no obstacle blocks and no living unit but
    // `placed` stands on; when every one is stood on, the first unblocked
    // one; 0 when none is unblocked. The points in `given` (already handed
    // to units not yet here) count as stood on.
    unsigned short Select_Free_Spawn_Point(Matrix_3D_Class &matrix, unsigned short team, CTerrain &terrain,
                                           unsigned short first, Entity_Class *placed,
                                           const std::vector<unsigned short> &given = {});
    unsigned short Count_Spawn_Points(unsigned short team) const;
    // A living unit other than `placed` stands where a unit put at `at`
    // would meet it.
    bool Spawn_Point_Taken(const Matrix_3D_Class &at, const Entity_Class *placed) const;
    // Brings a unit back (a dead one rejoins the lists and the collision
    // list); the int is not used.
    void RespawnEntity(Entity_Class *unit, int, CTerrain &terrain);
    // The instant-action rules, every frame of that game.
    void UpdateInstantAction(CTerrain &terrain, double dt);
    unsigned short GetLastRandomSpawnPoint() const { return LastRandomSpawnPoint; }

    // A capture flag of the world file, placed: in the multiplayer flag
    // games it joins the flag list and the world's lists, otherwise it is
    // destroyed at once (gameobjs/world/capture_flag.cpp). Takes the caller's
    // reference.
    void Place_Flag(CFlag_Class *flag, int team);

    // Registration of a plain object: the entity, dynamic and display lists.
    // The lists take their own references.
    void RegisterObject(Object_Class *object);
    // Registration of a unit: the entity list; the dynamic list when it
    // moves by itself; the display list when it is mobile; the brain
    // manager. `list` (may be null) gets the unit appended without a
    // reference: the loaders put those units into the world once the file
    // is read. The user unit also goes on the dynamic and display lists,
    // becomes mobile and is the unit the cameras follow.
    void RegisterObject(Entity_Class *unit, Object_List *list);
    void RegisterUserObject(Entity_Class *unit, Object_List *list = nullptr);
    // Makes a registered unit part of the running mission: reset, labelled
    // with its target id text, on the terrain's collision list (or the
    // display list for a unit without collision), on the mobile list when
    // it moves; its network mortality kept.
    void PutObjectIntoWorld(Entity_Class *unit);
    // Another player's unit, as the network game hands it over: on the
    // entity and dynamic lists (display list when mobile), known to the
    // brain manager, remote and immortal, then put into the world.
    void RegisterRemoteObject(Entity_Class *unit);
    // Gives `unit` a script of its own of the user unit's mission script
    // (a network game's new units play the player's script); null when the
    // user unit has none.
    Script_Class *AttachUserScript(Entity_Class *unit);
    // A squad formed around the leader by its side's squad manager, or null.
    Squad_Class *CreateSquad(Entity_Class *leader);
    // The spawn points where squadmates enter (one reference each).
    Object_List *GetSquadmateSpawnList() const { return SquadmateSpawnList; }
    Entity_Class *GetUserEntity() const { return UserEntity; }
    // The unit spawners of the mission (made and destroyed with the world).
    CFountain_Manager_Class *GetFountainManager() const { return Fountains; }
    // The view the main camera follows, or null.
    View_Class *GetCurrentView() const { return CurrentView; }

    // The master lists of the gears and the weapons ("mstrgear.bin",
    // "mstrwpns.bin" in the current folder): true when the file opened,
    // its checksum matched and its tables fit inside it.
    bool LoadGearMasterList();
    bool LoadWeaponMasterList();
    // The gear definition records (tokenised unit definitions) and the
    // weapon definition records; the weapon table ends with a null entry,
    // as weapon buffer lists do.
    int GetGearCount() const { return GearCount; }
    char *GetGearDefinition(int i) const { return i >= 0 && i < GearCount ? GearDefinitions[i] : nullptr; }
    int GetGearDefinitionSize(int i) const { return i >= 0 && i < GearCount ? GearDefinitionSizes[i] : 0; }
    int GetWeaponCount() const { return WeaponCount; }
    char **GetWeaponMasterTable() const { return WeaponMasterTable; }
    // The mission's message file (missions folder) and the target id texts
    // (objects folder); the latter ends by building the HUD's strings.
    void LoadUserText(char *name);
    void LoadIDText(char *name);
    void InitializeUserHudText();

    const char *LookupText(int n) const;
    const char *LookupIDText(int n) const;
    void SetText(int n, const char *text);
    void SetIDText(int n, const char *text);
    // The first user path of that name (case counts), or null.
    UserPath *Lookup_Path(const char *name);
    // World file blocks, the file just after their keyword: a path (one
    // reference for the caller) and a team's configuration.
    UserPath *Load_Path(FILE *file);
    // A path record of the binary world file at *cursor, which moves past
    // it (its end tag included); the path with one reference for the
    // caller, or null for a null cursor or a record that runs past `end`
    // (the cursor then goes to `end`).
    UserPath *LoadPath(char **cursor, const char *end);
    void Load_Team_Config(FILE *file);
    // A walkable graph file (objects folder): its marker model's parts as
    // the nodes of `graph` (the model held by graph.Object, one reference
    // for the caller) and their links; false for a missing file or model,
    // or links before the model.
    bool LoadWalkableGraph(char *file, walkable_graph_struct &graph);
    // One object block: the unit with one reference for the caller, or null
    // when the factory filed the object itself (a light) or could not build
    // it (reported).
    Entity_Class *Load_Object(FILE *file, bool player);
    // One object block read for its place alone, building nothing: false
    // when the block gives none.
    bool Read_Object_Placement(FILE *file, Matrix_3D_Class &placement);
    void SetTeamConfiguration(const ai_team_config_struct *config);
    const ai_team_config_struct &GetTeamConfiguration(int team) const { return TeamConfig[team]; }

    // Console commands: a text on the console's notify line; the world
    // fog's colour from three integers, given to the camera in use.
    static void SendToNotify(int argc, char *text);
    static void FogEdit(int argc, char *args);
    // The loading screen over the main camera (made on first use; null
    // without cameras), and the network game's waiting screen: the loading
    // screen alone, its bar at `progress` percent.
    CLoadScreen *Get_Load_Screen();
    void DisplaySyncScreen(int progress);
    // Draws the loading screen with its bar at done over total, timing the
    // drawing into the load's rendering speed.
    void Draw_Timed_Load_Screen(int total, int done);
    // The end of every load, text or binary world: judges the renderer
    // (drawing the loading screen where the load drew it too few times)
    // and, when it is slow and the "software" flag is not set, tells the
    // player on the mission's message line and the log; the mission goes
    // on. The load's measure starts again.
    void Check_Rendering_Speed(const char *name);
    Render_Speed &Get_Load_Speed() { return LoadSpeed; }
    // Draws an interface control with the tactical map's control drawing
    // (nothing for a null control or without a map).
    void DrawControl(Camera_Class &camera, Base_Interface_Class *control);
    // The network game on the host's connection `api`: stored in the world
    // and in Global_Network; true when it exists. Released with the world.
    bool Start_Network(Timers_Class *timer, Network_API *api);
    Network_Class *GetNetwork() const { return Network; }
    // The multiplayer statistics table: one line per player of the host's
    // player list whose statistics can be read (at most ten), highest key
    // (kills) first, under a heading row; each player's score counts to
    // its team's total. Nothing without a network game or a player list.
    void Display_Multiplayer_Stats(Camera_Class &camera);
    void Display_Player_Stat(Camera_Class &camera, int line, dt_Stats *stats);
    // A team's total of the last table drawn (0 for a team outside 0 to 3).
    int GetTeamScore(int team) const;
    // The surface qualities a world file's "Surfaces" block filled.
    TSurfaceQualityTable *GetSurfaceTable() const { return SurfaceTable; }
    // The tactical map's opening and closing sounds, reserved by the scene.
    C3DNoise *GetTacticalOpenSound() const { return TacticalOpenSound; }
    C3DNoise *GetTacticalCloseSound() const { return TacticalCloseSound; }

    void EnableTacticalMap(bool on) { TacticalAllowed = on; }
    bool IsTacticalAllowed() const { return TacticalAllowed; }
    int GetMainLoopMode() const { return MainLoopMode; }
    // Changes the main-loop mode (the views and the pause menu do).
    void SetMainLoopMode(int mode) { MainLoopMode = mode; }
    // Cinematic scenes: the frame step is held short and the player's
    // sounds muted; user control: the player steers the user unit
    // (gameobjs/world/world_views.cpp).
    void SetCinematicControl(bool on);
    bool IsCinematicControl() const { return Cinematic; }
    void SetUserControl(bool on);
    bool IsUserControl() const { return UserControl; }

    // Views: the cockpit, outside, four path views, the tactical map and
    // the death view (VIEW_*). The view left is told to the brains when it
    // carries a signal.
    int Change_View(unsigned type);
    // The mode keys and player commands, once per frame before it runs.
    void UpdateControl();
    // Whether the tactical map may be opened now.
    bool IsTacticalEnabled() const;
    // Leaves the pause mode for the mode it interrupted.
    void EndPauseMode();
    // A mission signal to the brains' scripts.
    void Signal_Brain(unsigned long signal, bool flag);
    View_Class *GetPathView(int i) const { return i >= 0 && i < PATH_VIEW_COUNT ? PathViews[i] : nullptr; }
    bool IsDeathView() const { return DeathView; }
    bool IsTacticalView() const { return TacticalView; }

    Camera_Class *GetMainCamera() const { return MainCamera; }
    Camera_Class *GetSecondCamera() const { return SecondCamera; }
    int GetClippingDistance() const { return ClippingDistance; }
    const FOG &GetFog() const { return Fog; }
    // The directional light's red, green and blue bytes.
    const uint8_t *GetLightColour() const { return LightColour; }
    Frame_Rate_Class *GetFrameRate() const { return FrameRate; }
    float GetWaterLevel() const { return WaterLevel; }
    CConfiguration *GetConfiguration() const { return Config; }
    Video_Device_Class *GetVideoDevice() const { return Device; }
    // The frames the game loop has run (tests and the statistics).
    long GetGameFrames() const { return GameFrames; }
    // The player's statistics of the mission (the shell's record), or null
    // when the mission was not started by the shell.
    dt_Stats *GetStats() const { return Stats; }
    bool IsStatsShown() const { return StatsShown; }

    // The tactical map and pause menu, which the world builds; a test may
    // give its own (the world takes it over).
    void SetTacticalMap(CTacticalMap *map);
    void SetPauseMode(CPauseMode *pause);
    // The factory's last step for a unit it returns: a unit carrying a free
    // rigid body has the body set where the unit stands, at rest, and
    // stepped once (0.01 s). Other units are left as they are.
    static void Settle_Rigid_Body(Entity_Class *unit);

private:
    // A light object of a world file is filed as its light, in both cameras
    // and the light list, at the unit's place; the unit is let go.
    void File_Light(CSpherical_Light *light, const char *name, Entity_Class *unit);
    // What both forms of the object factory do once the unit of kind `kind`
    // is built and placed: a ghost, a capture flag or a spawn point is filed
    // by the world (null is returned); a plain unit gets its side, its
    // access name from the object name, its effects, then becomes its light
    // (null is returned) or gets its walkable graph and is returned. Takes
    // the references of the unit and the light (either form's, may be null).
    Entity_Class *Finish_Object(Entity_Class *unit, int kind, int team, char *name, CSpherical_Light *light,
                                char *walkable);
    friend struct Binary_World_Reader;
    // World file blocks.
    void Read_World_Status(FILE *file);
    void Read_Water(FILE *file);
    bool Read_Sky(FILE *file);
    // True when the block built a terrain (not "none").
    bool Read_Terrain(FILE *file);
    void Create_Cameras();
    // "Scripting": the brain manager's script project and world script.
    void Read_Scripting(FILE *file);
    // The end of a load: the teams' automatic configuration, then every
    // script of the project linked.
    void Configure_Teams_And_Link_Scripts();
    // The end of a world file's load, text or binary: tactics, spawner
    // assets, the water's texture, the sky and terrain at the front of the
    // display list, the trees, the light, the command line's squad file when it is still to
    // be read, then the teams, the scripts and the registered units put
    // into the world. False when the file gave no sky; the sky's reference
    // passes to the display list.
    bool Finish_Load(const char *name, Sky_Class *sky, Object_List &registered, bool squadFilePending);
    // The start of a world file's load, text or binary: no water texture
    // and no sky named yet, the brain manager reset with side 0's brain.
    void Start_Load();
    // A unit of an object header or record (null: nothing) counted,
    // numbered unless it is the player's, registered for the end of the
    // load; the caller's reference is let go.
    void Register_Loaded_Unit(Entity_Class *unit, bool player, Object_List &registered);
    // The water texture the world file named, when it named one, given to
    // the terrain's water material.
    void Apply_Water_Texture();
    // The start of a mission: in single play the player at the first free
    // spawn point of team 1; in instant action at a random one, and the
    // opponents at team 2's; in a network game at the point its network id
    // names, then announced to the other machines.
    void Place_At_Spawn_Points();
    void Place_Network_Player();
    // The player's squad, when there is one, in formation at its spawn
    // points.
    void Place_Player_Squad();
    // A plain unit's walkable graph from its file; none when it cannot be
    // read.
    void Attach_Walkable_Graph(Entity_Class *unit, char *file);
    Entity_Class *Split_Big_Object(Entity_Class *big);
    // A unit's mission script from the world file, listed in the project.
    void Attach_Script(Entity_Class *unit, const char *name);
    void Default_Terrain();
    // Takes the terrain out of the lists and releases it.
    void Remove_Terrain();

    // One pass over a list: dead objects released and unlinked, the action
    // applied to the live ones.
    template <class Action>
    void Pass(Object_List &list, Action action);
    void Draw_Scene(Camera_Class &camera, double dt);
    // The juke box's listener follows the player's ears.
    void Move_Listener();
    Hierarchy_Object_Class &View_Target() const;
    void Forget_Detections(int userSide);
    void Join_Network_Squad(Entity_Class *unit);
    // The user unit's eye point (a user unit exists).
    Matrix_3D_Class User_Eye() const;
    // The network game's turn, in multiplayer.
    void Update_Network(double dt);
    void Expire_Weapons(double dt);
    // Step 19 of the constructor, in a network game: particles off, the
    // network started on the connection the transfer block hands over.
    void Start_Multiplayer();

    Video_Device_Class *Device = nullptr;
    Ref_Class *Input = nullptr;
    CConfiguration *Config = nullptr;
    DataTransfer *Transfer = nullptr;
    dt_Stats *Stats = nullptr;

    CConsole_Class *Console = nullptr;
    CBrain_Manager_Class *Brains = nullptr;
    CFont *Font = nullptr;
    Frame_Rate_Class *FrameRate = nullptr;
    CTacticalMap *TacticalMap = nullptr;
    CPauseMode *PauseMode = nullptr;
    TSurfaceQualityTable *SurfaceTable = nullptr;
    CLoadScreen *LoadScreen = nullptr;
    Render_Speed LoadSpeed;
    Score_Display_Class *ScoreDisplay = nullptr;
    CFountain_Manager_Class *Fountains = nullptr;
    C3DNoise *TacticalOpenSound = nullptr;
    C3DNoise *TacticalCloseSound = nullptr;
    Camera_Class *MainCamera = nullptr;
    Camera_Class *SecondCamera = nullptr;
    View_Class *CurrentView = nullptr;
    View_Class *ChaseView = nullptr;
    View_Class *OnBoardView = nullptr;
    Entity_Class *UserEntity = nullptr;
    Entity_Class *ViewEntity = nullptr;

    // Fade and end of the mission.
    float FadeLevel = 0;
    float FadeRate = 0;
    bool Fading = false;
    bool EndFadeStarted = false;
    bool FadeDone = true;
    bool FadeIn = true;
    Script_Class *FadeScript = nullptr;
    int FadeState = -1;
    float EndCountdown = 0;
    bool Ending = false;
    int Result = 0;

    bool UserControl = true;
    bool Cinematic = false;
    int MainLoopMode = MAINLOOP_GAME;
    int SavedMode = MAINLOOP_GAME;
    bool WaitForFireRelease = false;
    bool TacticalAllowed = true;
    bool DeathView = false;
    bool TacticalView = false;
    long GameFrames = 0;
    Object_List *SquadmateSpawnList = nullptr;
    Object_List *ExpiredWeaponList = nullptr;

    // The mission's end and the squads handed over by the front end.
    struct Pilot_Status {
        Entity_Class *gear;   // one reference
        int32_t slot;
        int32_t character;
    };
    std::vector<Pilot_Status> PilotStatus;
    Squad_Class *PlayerSquad = nullptr;
    Entity_Class *OpponentLeader = nullptr;
    // The multiplayer statistics are shown (their key toggles it).
    bool StatsShown = false;
    Object_List *Opponents = nullptr;
    unsigned short LastRandomSpawnPoint = 65535;
    // Releases the pilot records and the opponents (the destructor).
    void Release_Shell_Units();
    View_Class *PathViews[PATH_VIEW_COUNT] = {};
    void Create_Path_Views();
    void Release_Path_Views();
    void Close_Tactical_View();

    // A world file's player object when the front end launched the mission:
    // the units of the transfer block in its place. False when the mission
    // did not come from the front end (the file's object is read then).
    bool Load_Shell_Units(Object_List *list, char *squadStates = nullptr, const char *stateEnd = nullptr);
    // The front end's player at `start`, the world file's place for its
    // player, and his squadmates (the units of his side registered after
    // him in `list`) in a wedge behind him, 8 m apart.
    void Place_Shell_Squad(const Matrix_3D_Class &start, Object_List &list);
    // The network game, and the statistics table's records, its names (by
    // record), its heap (slot 0 the sentinel) and the team totals.
    Network_Class *Network = nullptr;
    dt_Stats PlayerStats[STATS_TABLE_PLAYERS] = {};
    char PlayerStatNames[STATS_TABLE_PLAYERS][18] = {};
    Heap_Class<dt_Stats *, int> StatsHeap{STATS_TABLE_PLAYERS, 134217727};
    int TeamScores[STATS_TABLE_TEAMS] = {};

    // From the world file.
    FOG Fog{};
    FOG WorkingFog{};
    int ClippingDistance = 300;
    int MusicTrack = 1;
    float WaterLevel = 0, WaterAnimRate = 0, TidalRate = 0;
    float LightAmbient = 0.3f, LightDiffuse = 0.5f;
    float LightDirection[3] = {-1, 1, 1};
    uint8_t LightColour[3] = {128, 128, 128};
    char WaterTexture[128] = "";
    char SkyGeometry[128] = "";
    char SkyTexture[128] = "";

    char *GearMasterBuffer = nullptr;
    char **GearDefinitions = nullptr;
    int *GearDefinitionSizes = nullptr;
    int GearCount = 0;
    char *WeaponMasterBuffer = nullptr;
    char **WeaponMasterTable = nullptr;
    int WeaponCount = 0;

    char *UserTexts[USER_TEXT_COUNT] = {};
    char *IDTexts[ID_TEXT_COUNT] = {};
    ai_team_config_struct TeamConfig[TEAM_CONFIG_COUNT] = {};
    // What a binary world file leaves for the mission (null for a text one).
    Binary_World_Data *Binary = nullptr;
};

// A mission in space (its terrain the space map), and one in the special
// tactic mode: neither has a tactical map.
extern int SpaceMission;
extern bool Global_Vededera_Mission;
// The running mission; null outside one.
extern CWorld *World;
// The frame time in seconds, set at the start of every frame.
extern double GlobalTimeStep;
// The frame-rate display is drawn; camera shake applies.
// The external view's last choice of the player.
extern bool OldOutSideView;
extern bool ShowFrameDebugging;
extern bool ApplyCameraVibration;
// The camera the frame draws through; the world's main camera.
extern Camera_Class *Global_Camera;
// The players' scores in a network game; null otherwise.
extern Score_Display_Class *Global_Score_Display;

// The world's object lists; null outside a mission.
extern Object_List *Global_Entity_List;
extern Object_List *Global_Dynamic_List;
extern Object_List *Global_Display_List;
extern Object_List *Global_Mobil_List;
extern Object_List *Global_Spawn_List;
extern Object_List *Global_Weapon_List;
extern Object_List *Global_Full_Weapon_List;
extern Object_List *Global_Flag_List;
extern Object_List *Global_Light_List;
extern Single_List_Class<UserPath *> *Global_Paths_List;
extern Single_List_Class<UserPath *> *Global_Paths_List;
// Beam weapons queued for drawing this frame (one reference each).
extern Object_List *BeamWeapon;
extern Entity_Class *Global_User_Entity;
extern DataTransfer *Global_Transfer;
// Units read from world files so far.
extern int Entity_Amount;
// A resumed mission was loaded: units keep their saved state when they
// enter the world.
extern bool BinaryWorldLoaded;

// The player's statistics record: the world's (the hand-over block's), null
// outside a mission or without a hand-over block.
extern dt_Stats *Global_Stats;
// While set, units may engage during cinematics.
extern unsigned char Allow_Cinematic_Combat;

// A fixed-capacity list of the world, emptied every game frame: a read
// start, a write position, a capacity, whether it owns its storage, a count
// and the storage (pointers to ECM emitters, or laser target points of
// three doubles).
struct World_Array_List {
    int32_t start;
    int32_t end;
    int32_t capacity;
    bool ownsStorage;
    int32_t count;
    void *storage;
};
// The ECM emitters of the frame, and the laser designator's target points;
// null until the world makes them.
extern World_Array_List *Global_ECM_List;
extern World_Array_List *Global_LaserTargetList;

// Draws and releases the queued beams and empties the queue.
void RenderBeamWeapons(Camera_Class *camera);

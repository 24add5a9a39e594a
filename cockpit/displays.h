// The cockpit's full-screen displays that the world owns and runs: the
// multiplayer score display, the tactical map (with the HUD command menus
// built on it), the pause menu and the loading screen. The world makes and
// releases each; they hold references to the font they are given. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "cockpit/instruments.h"
#include "host/data_transfer.h"
#include "render/bounds.h"
#include "util/heaps.h"

class Camera_Class;
class CBrain_Manager_Class;
class CFont;
class CWorld;
class Entity_Class;
class Matrix_3D_Class;
class Network_Class;
class Video_Device_Class;
class View_Class;

class Base_Interface_Class;
class CTargetingReticle;
class CInputControl;
class FACE_MATERIAL;
class CInputBinding;
class Chase_View_Class;
class C3DNoise;
class Squad_Class;
class Hierarchy_Object_Class;
struct UV_PAIR;

// The multiplayer score board drawn over the scene: each frame it is shown
// it fetches the players' statistics from the host's network library, ranks
// them (one heap, or one per team in the team games) and draws the table of
// the configured game type. The console puts it on stand-by while it is
// open: hidden and frozen, its active flag kept. Holds a reference to its
// font. Main thread only.
constexpr int SCORE_PLAYERS = 10;
constexpr int SCORE_NAME_SIZE = 16;

class Score_Display_Class {
public:
    // Centred horizontally on cx, its foot at cy.
    Score_Display_Class(int cx, int cy, CFont *font);
    virtual ~Score_Display_Class();
    Score_Display_Class(const Score_Display_Class &) = delete;
    Score_Display_Class &operator=(const Score_Display_Class &) = delete;

    void Activate() { active = true; }
    void DeActivate() { active = false; }
    void Toggle() { active = !active; }
    void SetStandby(bool on) { standby = on; }
    // Shown: active and not on stand-by.
    bool IsActive() const { return active && !standby; }

    void Simulate(double dt);
    void Submit_Geometry(Camera_Class *camera);
    // Fills the heaps from the network library's player list.
    void Obtain_Multiplayer_Stats();

    // The ranked records of a heap (team 1 or 2) in the order the table
    // lists them, with the name and side the list gave each.
    int Ranked_Count(int team) const;
    const dt_Stats *Ranked(int team, int row) const;
    const char *Ranked_Name(int team, int row) const;
    const BBOX &Box() const { return box; }
    int Text_X() const { return textX; }

    // A time in seconds as the table writes it: "%3i:" minutes, then two
    // digits of seconds.
    static void Format_Time(double seconds, char *out, size_t size);

    // A table's layout: its texts (HUD string numbers) and where its
    // columns sit from the text x.
    struct Team_Table;
    struct Single_Table;

private:
    typedef Heap_Class<dt_Stats *, int> Score_Heap;

    void Draw_Score_Display(BBOX &area, Camera_Class &camera);
    void Draw_Deathmatch(Camera_Class &camera);
    void Draw_Duelist(Camera_Class &camera);
    void Draw_Steal_The_Beacon(Camera_Class &camera);
    void Draw_Capture_The_Flag(Camera_Class &camera);
    void Draw_Strategic(Camera_Class &camera);
    // The two team tables (strategic and capture the flag).
    void Draw_Teams(Camera_Class &camera, const Team_Table &table);
    // The one-heap tables: the title, then nothing more when the heap is empty.
    void Draw_Single(Camera_Class &camera, const Single_Table &table);
    void Draw_Row(Camera_Class &camera, int y, const dt_Stats &stats, const int *columns, const int *columnX,
                  int count);
    void Draw_Horizontal_Line(Vector_3D_Class at, int lineHeight, unsigned long color, Camera_Class &camera);
    void Display_2D_Box(BBOX &area, Camera_Class &camera, unsigned long color, FACE_MATERIAL *material, UV_PAIR *uv);
    void Draw_Zigouigui(Camera_Class &camera, Vector_3D_Class at, unsigned long color, bool flip);
    void Text(Camera_Class &camera, int x, int y, const char *text);
    Score_Heap &Heap(int team) { return team == 2 ? team2 : team1; }
    const Score_Heap &Heap(int team) const { return team == 2 ? team2 : team1; }
    int Index_Of(const dt_Stats *stats) const;

    bool active = false;
    bool standby = false;
    int textX;
    int centreY;
    BBOX box;
    float textScale = 0.7f;
    float depth = -1.0f;
    int rowHeight;
    CFont *font;   // one reference
    Score_Heap team1;
    Score_Heap team2;
    dt_Stats records[SCORE_PLAYERS];
    char names[SCORE_PLAYERS][SCORE_NAME_SIZE + 1];
    int sides[SCORE_PLAYERS];
};

// The tactical map: the full-screen overhead view in which the player
// commands the squad, and the HUD command menus (CHudTactical) that reuse
// its controls and orders from the cockpit. The world builds one map per
// mission and runs its frame while the map is open (main-loop mode 1); each
// player vehicle's fire control builds one set of HUD menus.
//
// Ownership: the controls read from the layout file ("tactmap.txt", or
// "mptactmap.txt" in a network game), the checkpoints and the paths are
// class statics shared by the map and every HUD menu set; whichever of them
// is destroyed releases the controls (AllControls holds the references) and
// frees the checkpoint names. The map holds references to its camera, chase
// view, focus object, network object and video device; the brain manager is
// the world's, lent. Main thread only.
constexpr int TACTICAL_CHECKPOINTS = 26;
constexpr int TACTICAL_PATHS = 26;
// Paths hold at most this many points.
constexpr int TACTICAL_PATH_POINTS = 8;
// Control ids at or above this belong to no group and are never shown.
constexpr unsigned TACTICAL_GROUP_LIMIT = 1600;
constexpr int TACTICAL_GROUPS = 16;
constexpr int TACTICAL_TARGETS = 4;

struct tactical_checkpoint_struct {
    Vector_3D_Class position{0, 0, 0};
    bool set = false;
    char *name = nullptr;   // owned (new[])
};

struct tactical_path_struct {
    tactical_checkpoint_struct points[TACTICAL_CHECKPOINTS];   // the path's name is point 0's
    bool set = false;
    bool editing = false;
    int count = 0;
};

class CTacticalMap : public CInstrument {
public:
    // The map of a mission: the layout file by name (null: the one the
    // configuration's game kind asks for).
    CTacticalMap(Video_Device_Class *device, CBrain_Manager_Class *brains, Network_Class *network,
                 const char *layoutFile, int width, int height, CFont *font);
    ~CTacticalMap() override;

    using CInstrument::Simulate;
    // True once the map found every input control it reads.
    virtual bool Initialize_Controls();
    virtual void BaseInitialize();
    // One frame of the open map; true while it stays open.
    virtual bool GameLoop();
    // Reads the layout file into the shared control lists (always 1; a
    // missing file is logged and ends the program when the map opens).
    int Load() override;
    // Edge scrolling and the mouse buttons' click edges.
    void Simulate(double dt) override;
    void UpdateControl() override {}

    void ToggleOn();
    int DoControls(float dt);
    void MessageLoop(unsigned id);
    void HighlightLoop(unsigned id);

    // Pages: true shows, false hides.
    void TopLevel(bool on);
    void Label(bool on);
    void Orders(bool on);
    void SquadFormation(bool on);
    void TeamFormation(bool on);
    void Navigation(bool on);
    void SelectNavRecord(bool on);
    void CombatPrefs(bool on);
    void SelectPoint(bool on);

    // The shared control lists.
    void AddControl(Base_Interface_Class *control);
    static Base_Interface_Class *FindControl(unsigned id);
    void EnableControl(unsigned id);
    void DisableControl(unsigned id);
    void EnableControlGroup(int id);
    void DisableControlGroup(int id);
    void DisableControlGroup();
    void Selectable(unsigned id);
    void UnSelectable(unsigned id);
    static const std::vector<Base_Interface_Class *> &Active_Controls() { return ActiveControls; }
    static size_t Control_Count() { return AllControls.size(); }

    // Step functions: true when finished.
    typedef bool (CTacticalMap::*Step_Function)();
    void BeginSpecialFunction(Step_Function step);
    bool SelectWorldPoint();
    bool SelectReconPoint();
    bool SelectDefendPoint();
    bool SelectAttackPoint();
    bool SelectCheckPoint();
    bool BuildPath();
    bool GotoCheckpoint();
    bool GotoPath();
    bool HasSpecialFunction() const { return specialFunction != nullptr; }

    // Orders to the current selection.
    void Move(Vector_3D_Class &point);
    void Scout(Vector_3D_Class &point);
    void Defend(Vector_3D_Class &point);
    void Attack(unsigned mode);
    void Regroup();
    void HoldGround();
    void FollowPath(unsigned path);
    void Formation(unsigned formation);

    // Checkpoint slots 0 to 25 (slot 0 is the artillery point); only 0 to
    // 7 are listed by GetCheckPoint and sent to joining players.
    static void AddCheckPoint(Vector_3D_Class position, unsigned index, const char *name);
    static void RemoveCheckPoint(unsigned index);
    static bool GetCheckPoint(int index, Vector_3D_Class &position);
    static const char *GetCheckPointName(int index);
    void NetworkSendCheckPoints(unsigned short player);
    static const tactical_path_struct &GetPath(int index) { return Paths[index]; }

    // The ground point under the mouse, marched along the view ray up to
    // the camera's far distance.
    Vector_3D_Class ConvertMousePointTo3D();
    void MoveCameraToUnit(int id);
    void GetEnemyTargets();
    void GetFriendlyTargets();
    void AllowScrolling(bool on) { scrollingArmed = on; }
    View_Class *Get_View();
    void Click();
    Vector_3D_Class GetFocus() const;
    void SetFocus(const Vector_3D_Class &p);

    void Submit_2D_Geometry(Camera_Class &camera);
    // A plain text control: its box on a dark panel, then its caption over it.
    void DrawControl(Camera_Class &camera, Base_Interface_Class *control, bool scaled);
    // The shown controls, scaled to the screen: every box, then every
    // caption over them, then the controls that draw themselves (the cursor).
    void Draw_Controls(Camera_Class &camera);

    unsigned GetSelectionKind() const { return selectionKind; }
    unsigned GetSelectionIndex() const { return selectionIndex; }
    Squad_Class *GetSquad() const { return squad; }
    // The camera the map draws and picks with: its own, or the global one
    // for a map built without a video device.
    Camera_Class *Map_Camera();

    bool shown = false;
    View_Class *view = nullptr;   // the chase view; null while the map has none

    static Entity_Class *EnemyTargets[TACTICAL_TARGETS];
    static Entity_Class *FriendlyTargets[TACTICAL_TARGETS];
    static CTargetingReticle *TargetingReticle;

protected:
    // The HUD command menus' part: no device, no layout of its own.
    CTacticalMap();
    // Whether the player has anyone to command.
    bool Orders_Available();
    void Check_Commands();
    bool Multiplayer() const;
    bool Captain() const;
    void Squawk(unsigned what);
    void Network_Order(int command, unsigned short parameter);
    void Release_Shared();
    void Fill_Targets(Entity_Class **table, bool friendly);
    // A point order at the ground under a left click; true once given.
    bool Point_Order(void (CTacticalMap::*order)(Vector_3D_Class &));
    bool Goto_Record(bool paths);
    int Pick_Record(unsigned finishId);
    void Activate_Id(unsigned id, bool on);
    bool Left_Click() const { return clickEdge[0]; }
    // A plain text control's box and bracket marks, and its caption.
    void Draw_Control_Box(Camera_Class &camera, Base_Interface_Class &control, bool scaled);
    void Draw_Control_Caption(Camera_Class &camera, Base_Interface_Class &control, bool scaled);

    Camera_Class *camera = nullptr;
    Chase_View_Class *chaseView = nullptr;
    Hierarchy_Object_Class *focus = nullptr;
    Video_Device_Class *videoDevice = nullptr;
    CBrain_Manager_Class *brainManager = nullptr;
    Network_Class *network = nullptr;
    Squad_Class *squad = nullptr;
    const char *layoutName = nullptr;
    bool controlsInitialized = false;
    bool layoutMissing = false;
    bool scrollingArmed = false;
    bool ordersUnavailable = false;
    CInputControl *mouseX = nullptr, *mouseY = nullptr;
    CInputControl *mouseButtons[2] = {nullptr, nullptr};
    CInputControl *keys[10] = {};
    bool clickEdge[2] = {false, false};
    bool buttonWasDown[2] = {false, false};
    Step_Function specialFunction = nullptr;
    int specialStep = 0;
    unsigned selectionKind = 4;
    unsigned selectionIndex = 0;
    float scrollFactor = 1.0f / 70.0f;
    // The checkpoint or path being placed, and the button that named it.
    int recordSlot = -1;
    Base_Interface_Class *recordButton = nullptr;

    static std::vector<Base_Interface_Class *> AllControls;
    static std::vector<Base_Interface_Class *> ActiveControls;
    static std::vector<Base_Interface_Class *> ControlGroup[TACTICAL_GROUPS];
    static tactical_checkpoint_struct Checkpoints[TACTICAL_CHECKPOINTS];
    static tactical_path_struct Paths[TACTICAL_PATHS];
    static C3DNoise *ButtonClick;
    // The map that read the layout last releases the shared controls and
    // checkpoints; the HUD menus and older maps only borrow them.
    static CTacticalMap *SharedOwner;
};

constexpr int HUD_MENUS = 9;
constexpr int HUD_MENU_KEYS = 10;

class CHudTactical;

struct hud_tactical_item_struct {
    char *text = nullptr;   // owned, capitals
    float height = 0, width = 0;
    bool enabled = true;
};

struct hud_tactical_menu_struct {
    int (CHudTactical::*handler)(int key) = nullptr;
    bool (CHudTactical::*setup)() = nullptr;
    hud_tactical_item_struct *items[HUD_MENU_KEYS] = {};
    float height = 0, width = 0;
    float titleWidth = 0, titleHeight = 0;
    char *title = nullptr;   // owned
};

// The HUD command menus: "Command Group" opens them, the number keys walk
// them, a second press closes them.
class CHudTactical : public CTacticalMap {
public:
    explicit CHudTactical(CTargetingReticle *reticle);
    ~CHudTactical() override;

    using CTacticalMap::Submit_Geometry;
    bool Initialize_Controls() override;
    void BaseInitialize() override;
    bool GameLoop() override { return true; }
    void Simulate(double) override {}
    void UpdateControl() override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

    void CreateMenu(int number, int (CHudTactical::*handler)(int), bool (CHudTactical::*setup)(), unsigned titleId);
    void AddMenuItem(int menu, int key, unsigned controlId);
    void ChangeMenuItemText(int menu, int key, const char *text);
    bool SetupMenu(int number);
    bool SetCurrentMenu(int number);
    void RunCurrentMenu();
    void DrawMenu(Camera_Class &camera);
    void InitializeMenuSystem();

    int CommMenu(int key);
    int SquadMenu(int key);
    int AttackMenu(int key);
    int DefendMenu(int key);
    int CheckpointsMenu(int key);
    int CombatMenu(int key);
    int EngageMenu(int key);
    int TacticsMenu(int key);
    int FormationMenu(int key);
    bool CommMenuSetup();
    bool AttackMenuSetup();
    bool DefendMenuSetup();
    bool CheckpointsMenuSetup();

    bool IsOpen() const { return open; }
    // The number of the menu shown, -1 when none.
    int CurrentMenu() const;
    const hud_tactical_menu_struct *Menu(int number) const
    {
        return number >= 0 && number < HUD_MENUS ? menus[number] : nullptr;
    }

private:
    // An attack or defend menu: its target table, the mode of each key,
    // and what it does.
    struct Target_Menu {
        Entity_Class **table;
        unsigned modes[4];
        int keys;
        bool friendly;
        int stay, commandAll, commandTarget;
    };
    int Target_Order(const Target_Menu &menu, int key);
    void Close();
    // Closes the menu when its flag was lowered from outside.
    void Follow_Flag();
    void Free_Menu(int number);
    void Play(C3DNoise *sound);
    // The squad the player may command now, or null.
    Squad_Class *Commandable_Squad();

    CInputBinding *commandBinding = nullptr;
    hud_tactical_menu_struct *currentMenu = nullptr;
    hud_tactical_menu_struct *menus[HUD_MENUS] = {};
    bool namesSet = false;
    float textScale = 0.8f;
    bool keyHeld = false;
    bool open = false;
    C3DNoise *openSound = nullptr, *closeSound = nullptr;
};

// The one tactical map; null outside a mission.
extern CTacticalMap *Global_TacticalMap;
// True while the HUD command menus are open (the squad keys are ignored).
// Lowering it from outside closes the open menu at its next step or
// drawing.
extern bool Global_Hud_Tactical_Active;
// True while the tactical map's view is shown.
extern bool GlobalTacticalView;

// The menu shown while the game is paused: the scene keeps drawing behind
// it, the mouse drives a cursor over the buttons of "pausemode.txt" (id 1
// ends the mission, 2 quits the game, 3 resumes), the layout scaled to the
// screen on an opaque dark panel. Without the file the menu has no buttons
// and only the pause key resumes. The menu holds one
// reference to each control and to the video device.
class CPauseMode : public CInstrument {
public:
    CPauseMode(CWorld *world, Video_Device_Class *device, Entity_Class *unit, const char *layoutFile);
    ~CPauseMode() override;

    using CInstrument::Simulate;
    using CInstrument::Submit_Geometry;
    // Reads the layout file; 0 (logged) when it cannot be opened.
    int Load() override;
    void Simulate(double dt) override;
    void UpdateControl() override {}
    virtual void Initialize();
    void Initialize_Controls();
    void AddControl(Base_Interface_Class *control);
    void Selectable(unsigned id);
    void UnSelectable(unsigned id);
    // The id of the control pressed this frame (acted on), else -1.
    int DoControls(float dt);
    void MessageLoop(unsigned id);
    // One turn of the menu's loop; it closes through CWorld::EndPauseMode.
    virtual void GameLoop(Entity_Class *unit);
    void Submit_2D_Geometry(Camera_Class &camera);
    const std::vector<Base_Interface_Class *> &Controls() const { return controls; }

private:
    void Release_Controls();
    // The menu over the drawn scene: a dark panel, the boxes, their
    // captions and the cursor.
    void Draw_Menu(Camera_Class &camera);
    // A control's box in its colour and its bracket marks.
    void Draw_Control_Box(Camera_Class &camera, Base_Interface_Class &control, BBOX &box);

    bool controlsFound = false;
    CWorld *world;
    CInputControl *mouseXControl = nullptr, *mouseYControl = nullptr;
    CInputControl *button0Control = nullptr, *button1Control = nullptr;
    Entity_Class *player;
    Video_Device_Class *videoDevice;   // one reference
    const char *layoutName;
    std::vector<Base_Interface_Class *> controls;
};

// The loading and waiting picture: "SBKLOADG.TGA" centred on the screen
// with "SLOADNG2.TGA" uncovered from the left as the work advances.
class CLoadScreen : public CInstrument {
public:
    // Centred on the screen point (x, y), which lies at least 128 pixels
    // from the left and top edges.
    CLoadScreen(const char *meshName, unsigned int x, unsigned int y);
    ~CLoadScreen() override;
    using CInstrument::Submit_Geometry;
    // The picture with the share done of total uncovered.
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera, int total, int done);

private:
    FACE_MATERIAL *background = nullptr;      // one reference
    FACE_MATERIAL *progressImage = nullptr;   // one reference
    BBOX box = {0, 0, 0, 0, 0, 0};
};

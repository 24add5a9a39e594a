// The tactical map's set-up, control lists, pages, orders and checkpoints.
// Its frame and drawing are in tactical_map_frame.cpp.
#include "cockpit/displays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/font.h"
#include "cockpit/input_system.h"
#include "cockpit/interface.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "render/camera.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/video_device.h"
#include "render/views.h"
#include "simnet/network.h"
#include "simnet/squad_commands.h"
#include "sound/jukebox.h"
#include "sound/c3dnoise.h"
#include "terrain/terrain.h"
#include "util/fileio.h"

bool GlobalTacticalView = false;
CTacticalMap *Global_TacticalMap = nullptr;
bool Global_Hud_Tactical_Active = false;

// These lists and tables are static, so every map object works on one set. AllControls is the list
// whose entries Release_Shared releases; ActiveControls (what is on screen) and ControlGroup
// (filed by hundreds of the id) hold the same pointers with no reference of their own, and must be
// emptied whenever AllControls is.
std::vector<Base_Interface_Class *> CTacticalMap::AllControls;
std::vector<Base_Interface_Class *> CTacticalMap::ActiveControls;
std::vector<Base_Interface_Class *> CTacticalMap::ControlGroup[TACTICAL_GROUPS];
tactical_checkpoint_struct CTacticalMap::Checkpoints[TACTICAL_CHECKPOINTS];
tactical_path_struct CTacticalMap::Paths[TACTICAL_PATHS];
Entity_Class *CTacticalMap::EnemyTargets[TACTICAL_TARGETS];
Entity_Class *CTacticalMap::FriendlyTargets[TACTICAL_TARGETS];
C3DNoise *CTacticalMap::ButtonClick = nullptr;
CTargetingReticle *CTacticalMap::TargetingReticle = nullptr;
// The map that last ran BaseInitialize. The destructor tests it so that an older map going away
// does not tear down the controls a newer one has loaded.
CTacticalMap *CTacticalMap::SharedOwner = nullptr;

namespace {

// The map's camera and chase view.
constexpr float MAP_NEAR = 0.1f, MAP_FAR = 300.0f, MAP_FOV = 1.5707961f;
constexpr int MAP_LIGHTS = 512;
constexpr double MAP_PITCH = 1.5707961, MAP_STEP = 0.043633225, MAP_YAW_RANGE = 628.31844;
constexpr double MAP_MAX_DISTANCE = 70, MAP_ZOOM_STEP = 1.0, MAP_DISTANCE = 40;
constexpr uint32_t CHECKPOINT_COMPASS_COLOR = 0xff0000ffu;
constexpr int CHECKPOINT_COMPASS_OFFSET = 16;
// Goes in the argument of SendCheckPointPacket that NetworkSendCheckPoints fills with a single
// player's number.
constexpr unsigned short CHECKPOINT_TEAM = 0xfa01;
// A new path point closer than this to the last one moves it.
constexpr double PATH_POINT_SPACING = 8;
// What Pick_Record answers besides a slot number.
enum { PICK_WAITING = -1, PICK_FINISHED = -2 };

// Control ids the map acts on.
enum : unsigned {
    // The hundreds of an id give its control group, so ids 300 to 399 are shown and hidden
    // together as group 3. Ids below 100 share group 0 and are switched one by one. A new id has
    // to be put in the hundred of the page it should appear with.
    ID_LABEL = 0, ID_BACK = 1, ID_DONE = 2, ID_CLEAR_PATH = 3, ID_LABEL2 = 4,
    ID_SQUAD = 100, ID_ALPHA = 101, ID_BRAVO = 102, ID_ALPHA_MATE = 110, ID_BRAVO_MATE = 120,
    ID_NAVIGATION = 200, ID_CENTRE = 201,
    ID_REGROUP = 300, ID_MOVE = 301, ID_GOTO_CHECKPOINT = 302, ID_GOTO_PATH = 303, ID_HOLD = 306,
    ID_ATTACK = 400, ID_SCOUT = 401, ID_DEFEND = 402, ID_FORMATIONS = 403, ID_COMBAT = 404,
    ID_SQUAD_FORMATION = 500, ID_SEPARATION = 510, ID_TEAM_FORMATION = 601,
    ID_PLACE_CHECKPOINT = 700, ID_DRAW_PATH = 701, ID_RECORD = 800, ID_RECORD_LAST = 808,
};
// The team formations of buttons 601 to 606.
const unsigned TEAM_FORMATIONS[6] = {0, 3, 22, 24, 7, 10};

// Both ends count as inside: a range of three mates is written as first to first + 2.
bool Id_In(unsigned id, unsigned first, unsigned last)
{
    return id >= first && id <= last;
}

// The slot owns its string, which is freed here with delete[]. The old string goes before the new
// one is copied, so the name passed in must not point into the slot's own string.
void Replace_Name(char *&slot, const char *name)
{
    delete[] slot;
    slot = CopyString(name);
}

}   // namespace

// Takes a reference on the device and on the network, given back in the destructor; the brain
// manager is only pointed to. The device must be stored before BaseInitialize runs, because the
// map's camera is created from it.
CTacticalMap::CTacticalMap(Video_Device_Class *device, CBrain_Manager_Class *brains, Network_Class *network_,
                           const char *layoutFile, int width, int height, CFont *font_)
    : CInstrument(nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), font_),
      videoDevice(device), brainManager(brains), network(network_), layoutName(layoutFile)
{
    if (videoDevice)
        videoDevice->Add_Ref();
    if (network)
        network->Add_Ref();
    ordersUnavailable = false;
    BaseInitialize();
}

// Does not run BaseInitialize, so no layout is read, no camera, view or focus is created, and
// SharedOwner is left as it was. Such an object still sees the shared lists.
CTacticalMap::CTacticalMap() : CInstrument(nullptr, 640, 480, nullptr) {}

// Gives back what this map holds itself, then decides about the shared state. The null tests
// matter because an object from the default constructor never created a camera, view or focus.
CTacticalMap::~CTacticalMap()
{
    if (focus)
        focus->Release();
    if (chaseView)
        chaseView->Release();
    if (camera)
        camera->Release();
    if (network)
        network->Release();
    if (videoDevice)
        videoDevice->Release();
    // Without a map (HUD menus alone) the last one out releases the click.
    if (SharedOwner == this || !SharedOwner) {
        Release_Shared();
        SharedOwner = nullptr;
    }
    // Cleared only when it points here, so that destroying one map does not unregister another.
    if (Global_TacticalMap == this)
        Global_TacticalMap = nullptr;
}

// Empties everything the maps share. Each control is released once, through AllControls; the other
// two lists repeat those pointers and are just cleared, since releasing through them as well would
// drop a reference twice.
void CTacticalMap::Release_Shared()
{
    for (Base_Interface_Class *control : AllControls)
        control->Release();
    AllControls.clear();
    ActiveControls.clear();
    for (std::vector<Base_Interface_Class *> &group : ControlGroup)
        group.clear();
    for (tactical_checkpoint_struct &c : Checkpoints) {
        delete[] c.name;
        c.name = nullptr;
        c.set = false;
    }
    for (tactical_path_struct &path : Paths) {
        for (tactical_checkpoint_struct &p : path.points) {
            delete[] p.name;
            p.name = nullptr;
        }
        // With the count at zero the old positions are never read again, so only the names need
        // freeing.
        path.set = path.editing = false;
        path.count = 0;
    }
    if (ButtonClick)
        ButtonClick->Release();
    // Null makes Click reserve the sound afresh the next time it is needed.
    ButtonClick = nullptr;
}

bool CTacticalMap::Multiplayer() const
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

bool CTacticalMap::Captain() const
{
    return Global_Config && Global_Config->IsCaptain();
}

Camera_Class *CTacticalMap::Map_Camera()
{
    // Falls back to the global camera when the map has none of its own, as when it was built
    // without a video device. The result can still be null, so callers test it.
    return camera ? camera : Global_Camera;
}

// Can run more than once on the same map: the shared lists are emptied and read again, while the
// camera, the chase view and the focus are created only if they do not exist yet.
void CTacticalMap::BaseInitialize()
{
    // Has to come before Load, which appends to the lists; otherwise a second run would leave
    // every control of the layout in them twice.
    Release_Shared();
    SharedOwner = this;
    if (videoDevice && !camera) {
        // The buffer is needed only while the camera is being created, so the lock is held for
        // that one call.
        Graphic_Buffer_Class *buffer = videoDevice->Lock_Buffer();
        camera = Create_Camera(buffer, MAP_NEAR, MAP_FAR, MAP_FOV, 1.0f, 1.0f, MAP_LIGHTS, false);
        videoDevice->Unlock_Buffer();
        // The camera is registered through its OpenGL class when the device is an OpenGL one. The
        // static_cast is unchecked: it relies on Create_Camera returning an OpenGLCamera for such
        // a device.
        if (OpenGLDevice *gl = dynamic_cast<OpenGLDevice *>(videoDevice))
            static_cast<OpenGLCamera *>(camera)->registerDevice(gl);
        else
            camera->registerDevice(videoDevice);
    }
    if (!chaseView) {
        chaseView = new Chase_View_Class(MAP_PITCH, MAP_PITCH, MAP_STEP, MAP_YAW_RANGE, MAP_STEP, MAP_MAX_DISTANCE,
                                         MAP_ZOOM_STEP);
        chaseView->SetPitch(MAP_PITCH);
        chaseView->SetZoom(MAP_DISTANCE);
        view = chaseView;
    }
    // An object with no model of its own that marks the spot the map is centred on; SetFocus moves
    // it.
    if (!focus)
        focus = new Hierarchy_Object_Class("tactical focus");
    if (Camera_Class *c = Map_Camera())
        ComputeScreenMultipliers(static_cast<float>(c->Get_Width()), static_cast<float>(c->Get_Height()));
    Load();
    Initialize_Controls();
    specialFunction = nullptr;
    squad = nullptr;
    SetInstrumentColor(0, 255, 0, 255);
    DisableControlGroup();
    scrollingArmed = false;
    std::fill(std::begin(EnemyTargets), std::end(EnemyTargets), nullptr);
    std::fill(std::begin(FriendlyTargets), std::end(FriendlyTargets), nullptr);
}

// An explicit layout name wins; otherwise the choice depends on whether this is a network game.
// The return value is 1 in both outcomes, so whether the layout was read has to be taken from
// layoutMissing.
int CTacticalMap::Load()
{
    const char *name = layoutName ? layoutName : (Multiplayer() ? "mptactmap.txt" : "tactmap.txt");
    if (Global_Config && Global_Config->GetAsciiPath())
        Set_Path(Global_Config->GetAsciiPath());
    const char *path = Make_File_Name(name);
    FILE *file = fopen(path, "rt");
    if (!file) {
        // The map cannot work without its controls; the program ends when
        // the player opens it (see ToggleOn).
        mt7_log(MT7_LOG_ERROR, "tacticalmap: File!=__null (\"%s\" cannot be opened)", path);
        layoutMissing = true;
        return 1;
    }
    layoutMissing = false;
    // Every control read is handed to AddControl, which files it under its id. Nothing is shown
    // yet: a control appears only once a page enables it.
    Read_Interface_Controls(file, [this](Base_Interface_Class *control) { AddControl(control); });
    fclose(file);
    return 1;
}

// Looks up the mouse axes, two mouse buttons and the ten digit keys once. If the input system is
// not there or a lookup fails, controlsInitialized stays false and a later call starts the whole
// search again; after a success, calls return at once.
bool CTacticalMap::Initialize_Controls()
{
    if (controlsInitialized)
        return true;
    if (!gInputSystem)
        return false;
    mouseX = gInputSystem->findControl("X-", CONTROL_MOUSE_AXIS);
    mouseY = gInputSystem->findControl("Y-", CONTROL_MOUSE_AXIS);
    mouseButtons[0] = gInputSystem->findControl("0", CONTROL_MOUSE_BUTTON);
    mouseButtons[1] = gInputSystem->findControl("1", CONTROL_MOUSE_BUTTON);
    for (int k = 0; k < 10; ++k) {
        // Builds the one-character name of a digit key: k = 7 gives "7".
        const char name[2] = {static_cast<char>('0' + k), 0};
        keys[k] = gInputSystem->findControl(name);
        if (!keys[k])
            return false;
    }
    controlsInitialized = mouseX && mouseY && mouseButtons[0] && mouseButtons[1];
    return controlsInitialized;
}

// Prepares the map for being opened: screen scale, mouse state, focus and squad are all taken
// afresh, since the camera size, the player's position and the squad can have changed since the
// last time.
void CTacticalMap::ToggleOn()
{
    if (layoutMissing)
        mt7_log(MT7_LOG_FATAL, "tacticalmap: File!=__null (the tactical map's layout file is missing)");
    if (Camera_Class *c = Map_Camera())
        ComputeScreenMultipliers(static_cast<float>(c->Get_Width()), static_cast<float>(c->Get_Height()));
    // Drops the mouse state left over from the last time the map was open.
    clickEdge[0] = clickEdge[1] = false;
    buttonWasDown[0] = buttonWasDown[1] = false;
    Entity_Class *player = Global_User_Entity;
    if (player) {
        SetFocus(player->Get_Transform()->Position());
        // The focus takes on the player's bounding sphere as well as the position.
        const SPHERE s = player->Get_bSphere();
        focus->Set_bSphere(static_cast<float>(s.x), static_cast<float>(s.y),
                           static_cast<float>(s.z), static_cast<float>(s.radius));
        if (player->GetBrain() && player->GetBrain()->squad)
            squad = player->GetBrain()->squad;
    }
    // The list always starts empty. The top page is added only with a squad and when the terrain
    // is not space.
    ActiveControls.clear();
    if (squad && !(Terrain && Terrain->Is_Space()))
        TopLevel(true);
}

Vector_3D_Class CTacticalMap::GetFocus() const
{
    return focus ? focus->Get_Transform()->Position() : Vector_3D_Class(0, 0, 0);
}

void CTacticalMap::SetFocus(const Vector_3D_Class &p)
{
    // Without a focus object, as after the default constructor, the call does nothing and GetFocus
    // answers the origin.
    if (!focus)
        return;
    // Works on a copy of the transform and changes only the translation, so the focus keeps its
    // rotation.
    Matrix_3D_Class m = *focus->Get_Transform();
    m.p[0] = p.x;
    m.p[1] = p.y;
    m.p[2] = p.z;
    focus->Set_Transform(m);
}

View_Class *CTacticalMap::Get_View()
{
    return chaseView;
}

// The sound is reserved on the first click and then shared by all maps until Release_Shared. If
// the reservation yields nothing, the click is silent and the next one tries again; without a
// jukebox nothing happens.
void CTacticalMap::Click()
{
    if (!JukeBox)
        return;
    if (!ButtonClick)
        ButtonClick = JukeBox->ReserveSound("mistact1.wav", false);
    if (ButtonClick)
        JukeBox->PlaySound(ButtonClick);
}

// --- control lists ---------------------------------------------------------

void CTacticalMap::AddControl(Base_Interface_Class *control)
{
    MT7_ASSERT_MSG(control != nullptr, "tacticalmap", "new_control!=__null");
    AllControls.push_back(control);
    if (control->CtlID() < TACTICAL_GROUP_LIMIT)
        ControlGroup[control->CtlID() / 100].push_back(control);
}

// Several controls may carry the same id; this returns the first in layout order, whereas
// EnableControl and Activate_Id act on all of them.
Base_Interface_Class *CTacticalMap::FindControl(unsigned id)
{
    if (id >= TACTICAL_GROUP_LIMIT)
        return nullptr;
    for (Base_Interface_Class *control : ControlGroup[id / 100])
        if (control->CtlID() == id)
            return control;
    return nullptr;
}

namespace {

// Adds a control only if it is not listed yet, because a double entry would be simulated twice in
// one pass of DoControls. Activate is called either way, so showing a control also undoes an
// earlier UnSelectable.
void Show_Control(std::vector<Base_Interface_Class *> &active, Base_Interface_Class *control)
{
    control->Activate(true);
    if (std::find(active.begin(), active.end(), control) == active.end())
        active.push_back(control);
}

// Takes the matching controls off the screen list and keeps the others in order. Hidden controls
// are neither released nor deactivated; they stay in AllControls and can be shown again.
template <class Match>
void Hide_Controls(std::vector<Base_Interface_Class *> &active, Match match)
{
    active.erase(std::remove_if(active.begin(), active.end(), match), active.end());
}

}   // namespace

void CTacticalMap::EnableControl(unsigned id)
{
    if (id >= TACTICAL_GROUP_LIMIT)
        return;
    for (Base_Interface_Class *control : ControlGroup[id / 100])
        if (control->CtlID() == id)
            Show_Control(ActiveControls, control);
}

void CTacticalMap::DisableControl(unsigned id)
{
    if (id >= TACTICAL_GROUP_LIMIT)
        return;
    Hide_Controls(ActiveControls, [id](Base_Interface_Class *c) { return c->CtlID() == id; });
}

// Any id of the group will do, as only its hundreds count: 300 and 345 both mean group 3. Negative
// ids are refused before the cast, which would turn them into huge numbers.
void CTacticalMap::EnableControlGroup(int id)
{
    if (id < 0 || static_cast<unsigned>(id) >= TACTICAL_GROUP_LIMIT)
        return;
    for (Base_Interface_Class *control : ControlGroup[id / 100])
        Show_Control(ActiveControls, control);
}

void CTacticalMap::DisableControlGroup(int id)
{
    if (id < 0 || static_cast<unsigned>(id) >= TACTICAL_GROUP_LIMIT)
        return;
    const unsigned group = static_cast<unsigned>(id) / 100;
    Hide_Controls(ActiveControls, [group](Base_Interface_Class *c) { return c->CtlID() / 100 == group; });
}

// Without an argument every group goes: the screen is left with no controls.
void CTacticalMap::DisableControlGroup()
{
    ActiveControls.clear();
}

void CTacticalMap::Selectable(unsigned id)
{
    Activate_Id(id, true);
}

void CTacticalMap::UnSelectable(unsigned id)
{
    Activate_Id(id, false);
}

// Changes only whether the control is active. It neither adds it to the screen list nor takes it
// off, unlike EnableControl and DisableControl.
void CTacticalMap::Activate_Id(unsigned id, bool on)
{
    if (id >= TACTICAL_GROUP_LIMIT)
        return;
    for (Base_Interface_Class *control : ControlGroup[id / 100])
        if (control->CtlID() == id)
            control->Activate(on);
}

// --- pages -------------------------------------------------------------------

void CTacticalMap::TopLevel(bool on)
{
    if (!on) {
        DisableControlGroup(100);
        DisableControlGroup(200);
        return;
    }
    EnableControlGroup(100);
    EnableControlGroup(200);
    // Also makes Check_Commands judge the situation anew: if orders are in fact not available, its
    // next call sees the flag down and replaces this page with the reduced one.
    ordersUnavailable = false;
    bool alpha = false, bravo = false;
    // Ids to hide are collected first, because DisableControl erases from ActiveControls and would
    // invalidate the loop that is walking it.
    std::vector<unsigned> drop;
    for (Base_Interface_Class *control : ActiveControls) {
        const unsigned id = control->CtlID();
        const bool isAlpha = Id_In(id, ID_ALPHA_MATE, ID_ALPHA_MATE + 2);
        const bool isBravo = Id_In(id, ID_BRAVO_MATE, ID_BRAVO_MATE + 2);
        if (!isAlpha && !isBravo)
            continue;
        // The slot is the distance from the team's first mate id: 121 is Bravo's slot 1.
        const int slot = static_cast<int>(id - (isAlpha ? ID_ALPHA_MATE : ID_BRAVO_MATE));
        Entity_Class *mate =
            squad ? (isAlpha ? squad->GetAlphaSquadMate(slot) : squad->GetBravoSquadMate(slot)) : nullptr;
        if (!mate) {
            drop.push_back(id);
            continue;
        }
        (isAlpha ? alpha : bravo) = true;
        const char *name = isAlpha ? squad->GetAlphaSquadMateName(slot) : squad->GetBravoSquadMateName(slot);
        // With no name to show, the button keeps the text it had.
        if (name)
            control->SetText(name);
    }
    for (unsigned id : drop)
        DisableControl(id);
    // A team button makes sense only if at least one of the team's three slots is filled.
    if (!alpha)
        DisableControl(ID_ALPHA);
    if (!bravo)
        DisableControl(ID_BRAVO);
}

void CTacticalMap::Label(bool on)
{
    for (unsigned id : {ID_LABEL, ID_LABEL2})
        on ? EnableControl(id) : DisableControl(id);
}

// The Done button belongs to group 0, so it has to be switched separately from the two order
// groups.
void CTacticalMap::Orders(bool on)
{
    if (!on) {
        DisableControlGroup(300);
        DisableControlGroup(400);
        DisableControl(ID_DONE);
        return;
    }
    EnableControlGroup(300);
    EnableControlGroup(400);
    EnableControl(ID_DONE);
    // A single squad mate (kinds 0 and 1) cannot be given a formation. The selection must
    // therefore be stored before this page is shown, as MessageLoop does.
    if (selectionKind == 0 || selectionKind == 1)
        DisableControl(ID_FORMATIONS);
}

namespace {

// Switches a whole page on or off: groups are named by any id in them, single controls by their
// own id. Using one list for both directions keeps a page from leaving a button behind when it is
// closed.
template <class Map>
void Page(Map &map, bool on, std::initializer_list<int> groups, std::initializer_list<unsigned> controls)
{
    for (int g : groups)
        on ? map.EnableControlGroup(g) : map.DisableControlGroup(g);
    for (unsigned id : controls)
        on ? map.EnableControl(id) : map.DisableControl(id);
}

}   // namespace

void CTacticalMap::SquadFormation(bool on)
{
    Page(*this, on, {500}, {ID_DONE});
}

void CTacticalMap::TeamFormation(bool on)
{
    Page(*this, on, {600}, {ID_DONE});
}

void CTacticalMap::Navigation(bool on)
{
    Page(*this, on, {700}, {ID_BACK});
    // Has to follow the call above, which has just enabled the entire group, this button included.
    if (on && ordersUnavailable)
        DisableControl(ID_DRAW_PATH);
}

void CTacticalMap::SelectNavRecord(bool on)
{
    Page(*this, on, {800}, {ID_DONE});
}

void CTacticalMap::CombatPrefs(bool on)
{
    Page(*this, on, {900, 1000, 1100}, {ID_DONE});
}

void CTacticalMap::SelectPoint(bool on)
{
    Page(*this, on, {}, {ID_LABEL2, ID_DONE});
}

// --- running the controls ------------------------------------------------------

bool CTacticalMap::Orders_Available()
{
    return squad && squad->GetNumTotal() >= 1 && (!Multiplayer() || Captain());
}

// Orders need a squad with a member, and in a network game the captaincy:
// the controls follow when that changes.
void CTacticalMap::Check_Commands()
{
    const bool available = Orders_Available();
    if (!available && !ordersUnavailable) {
        ordersUnavailable = true;
        ActiveControls.clear();
        EnableControl(ID_LABEL);
        EnableControlGroup(200);
        // A player who has no squad outside a network game keeps the navigation button and can
        // still place checkpoints; Navigation then leaves out path drawing.
        if (Multiplayer() && !Captain())
            DisableControl(ID_NAVIGATION);
        Label(true);
    } else if (available && ordersUnavailable) {
        // TopLevel lowers ordersUnavailable, so this branch runs once per change.
        TopLevel(true);
        Label(true);
    }
}

// Runs the controls on screen and returns the id of the one that was pressed, or -1. The press has
// already been acted on by MessageLoop when the id is returned; the step functions use the result
// to follow their own progress.
int CTacticalMap::DoControls(float dt)
{
    Check_Commands();
    // A copy: the actions change the list, and take effect next frame.
    const std::vector<Base_Interface_Class *> walk = ActiveControls;
    for (Base_Interface_Class *control : walk) {
        control->Simulate(dt);
        const int status = control->GetStatus();
        if (status != -1) {
            Click();
            MessageLoop(static_cast<unsigned>(status));
            return status;
        }
        // A highlighted control ends the pass, so those after it in the list are not simulated
        // this time.
        if (control->IsHighlighted()) {
            HighlightLoop(control->CtlID());
            break;
        }
    }
    return -1;
}

void CTacticalMap::Squawk(unsigned what)
{
    if (squad)
        squad->Squawk(what, selectionKind, selectionIndex);
}

// Carries out a pressed control. An id with no branch here, such as the slot buttons 800 to 808,
// changes nothing; the step function that showed it reads it from the return value of DoControls.
void CTacticalMap::MessageLoop(unsigned id)
{
    Check_Commands();
    // Stores who the next orders are for, and must do so before Squawk and Orders, which both read
    // it. Kinds 0 and 1 are a single Alpha or Bravo mate, 2 and 3 the whole teams, 4 the squad.
    // The index matters for single mates: id 111 gives kind 0, index 1.
    auto select = [this](unsigned kind, unsigned index) {
        selectionKind = kind;
        selectionIndex = index;
        Squawk(0);
        TopLevel(false);
        Orders(true);
    };
    if (id == ID_BACK || id == ID_DONE) {
        ActiveControls.clear();
        TopLevel(true);
    } else if (id == ID_SQUAD) {
        select(4, 0);
    } else if (id == ID_ALPHA) {
        select(2, 0);
    } else if (id == ID_BRAVO) {
        select(3, 0);
    } else if (Id_In(id, ID_ALPHA_MATE, ID_ALPHA_MATE + 2)) {
        select(0, id - ID_ALPHA_MATE);
    } else if (Id_In(id, ID_BRAVO_MATE, ID_BRAVO_MATE + 2)) {
        select(1, id - ID_BRAVO_MATE);
    } else if (id == ID_NAVIGATION) {
        TopLevel(false);
        Navigation(true);
    } else if (id == ID_CENTRE) {
        if (Global_User_Entity)
            SetFocus(Global_User_Entity->Get_Transform()->Position());
    } else if (id == ID_REGROUP) {
        Regroup();
    } else if (id == ID_MOVE) {
        BeginSpecialFunction(&CTacticalMap::SelectWorldPoint);
    } else if (id == ID_GOTO_CHECKPOINT) {
        BeginSpecialFunction(&CTacticalMap::GotoCheckpoint);
    } else if (id == ID_GOTO_PATH) {
        BeginSpecialFunction(&CTacticalMap::GotoPath);
    } else if (id == ID_HOLD) {
        HoldGround();
    } else if (id == ID_ATTACK) {
        Squawk(1);
    } else if (id == ID_SCOUT) {
        BeginSpecialFunction(&CTacticalMap::SelectReconPoint);
    } else if (id == ID_DEFEND) {
        BeginSpecialFunction(&CTacticalMap::SelectDefendPoint);
    } else if (id == ID_FORMATIONS) {
        // Teams and the whole squad have different formation pages: group 600 for kinds 2 and 3,
        // group 500 for kind 4.
        if (selectionKind == 2 || selectionKind == 3) {
            Orders(false);
            TeamFormation(true);
        } else if (selectionKind == 4) {
            Orders(false);
            SquadFormation(true);
        }
    } else if (id == ID_COMBAT) {
        Orders(false);
        CombatPrefs(true);
    } else if (Id_In(id, ID_SQUAD_FORMATION, ID_SQUAD_FORMATION + 9)) {
        // Squad formations are numbered straight from the id, so 503 is formation 3.
        Formation(id - ID_SQUAD_FORMATION);
    } else if (Id_In(id, ID_SEPARATION, ID_SEPARATION + 2)) {
        if (squad)
            squad->ChangeSeparation(selectionKind, id - ID_SEPARATION);
    } else if (Id_In(id, ID_TEAM_FORMATION, ID_TEAM_FORMATION + 5)) {
        // Team formations go through the table instead: 603 is entry 2, formation 22.
        Formation(TEAM_FORMATIONS[id - ID_TEAM_FORMATION]);
    } else if (id == ID_PLACE_CHECKPOINT) {
        BeginSpecialFunction(&CTacticalMap::SelectCheckPoint);
    } else if (id == ID_DRAW_PATH) {
        BeginSpecialFunction(&CTacticalMap::BuildPath);
    }
}

// Previews the formation or separation under the pointer without ordering it. The id ranges and
// the table must match those in MessageLoop, or the preview would show something other than what a
// press gives.
void CTacticalMap::HighlightLoop(unsigned id)
{
    if (!squad)
        return;
    if (Id_In(id, ID_SQUAD_FORMATION, ID_SQUAD_FORMATION + 9))
        squad->ViewFormation(selectionKind, id - ID_SQUAD_FORMATION, true);
    else if (Id_In(id, ID_TEAM_FORMATION, ID_TEAM_FORMATION + 5))
        squad->ViewFormation(selectionKind, TEAM_FORMATIONS[id - ID_TEAM_FORMATION], true);
    else if (Id_In(id, ID_SEPARATION, ID_SEPARATION + 2))
        squad->ViewFormation(id - ID_SEPARATION, true);
}

// --- step functions --------------------------------------------------------------

void CTacticalMap::BeginSpecialFunction(Step_Function step)
{
    specialFunction = step;
    specialStep = 0;
}

// Answers false until the left button is clicked, then turns the mouse position into a world
// point, gives the order and answers true. It also answers true when the order itself declined,
// for example for want of a squad.
bool CTacticalMap::Point_Order(void (CTacticalMap::*order)(Vector_3D_Class &))
{
    if (!Left_Click())
        return false;
    Vector_3D_Class p = ConvertMousePointTo3D();
    (this->*order)(p);
    return true;
}

bool CTacticalMap::SelectWorldPoint()
{
    return Point_Order(&CTacticalMap::Move);
}

bool CTacticalMap::SelectReconPoint()
{
    return Point_Order(&CTacticalMap::Scout);
}

bool CTacticalMap::SelectDefendPoint()
{
    return Point_Order(&CTacticalMap::Defend);
}

bool CTacticalMap::SelectAttackPoint()
{
    return Left_Click();
}

// Steps 0 and 1 of placing a checkpoint or drawing a path: the slot page,
// then a slot button (its number), or the finishing button (PICK_FINISHED,
// the top page shown again); PICK_WAITING meanwhile.
int CTacticalMap::Pick_Record(unsigned finishId)
{
    if (specialStep == 0) {
        ActiveControls.clear();
        SelectNavRecord(true);
        specialStep = 1;
        return PICK_WAITING;
    }
    // Compared as a signed number because DoControls returns -1 when nothing was pressed; as
    // unsigned that would be larger than any id.
    const int id = DoControls(0);
    if (id == static_cast<int>(finishId)) {
        SelectNavRecord(false);
        TopLevel(true);
        return PICK_FINISHED;
    }
    if (id >= static_cast<int>(ID_RECORD) && id <= static_cast<int>(ID_RECORD_LAST))
        return id - static_cast<int>(ID_RECORD);
    return PICK_WAITING;
}

// Alternates between picking a slot and clicking a point until Done is pressed, so several
// checkpoints can be placed in one go. Only Done makes it return true.
bool CTacticalMap::SelectCheckPoint()
{
    if (specialStep < 2) {
        if (specialStep == 0)
            recordButton = nullptr;
        const int picked = Pick_Record(ID_DONE);
        if (picked == PICK_FINISHED)
            return true;
        if (picked >= 0) {
            recordSlot = picked;
            recordButton = FindControl(ID_RECORD + static_cast<unsigned>(picked));
            specialStep = 2;
        }
        // Leaves after the slot is picked, so the point is read in a later call at the earliest
        // and not in the one that handled the button.
        return false;
    }
    if (!Left_Click() || recordSlot < 0)
        return false;
    tactical_checkpoint_struct &slot = Checkpoints[recordSlot];
    slot.position = ConvertMousePointTo3D();
    slot.set = true;
    // Back to the slot page: the next call shows it again through Pick_Record.
    specialStep = 0;
    // The checkpoint is named after its slot button. Without a text the earlier name stays.
    if (recordButton && recordButton->GetText())
        Replace_Name(slot.name, recordButton->GetText());
    // The nine points take compass slots 16 to 24. In a flag game slot 24
    // is also the flag's (the beacon's, or team 1's), which marks itself
    // there every frame: the ninth point then has its mark on the map
    // only. The flag's mark is what such a game is played on, and the
    // compass has no slot that neither a mission script (0 to 15), a check
    // point nor a flag claims.
    if (Global_User_Entity)
        Global_User_Entity->AddCheckPoint(slot.position, slot.name, CHECKPOINT_COMPASS_COLOR,
                                          recordSlot + CHECKPOINT_COMPASS_OFFSET);
    if (Multiplayer() && Global_Network)
        Global_Network->SendCheckPointPacket(slot.position, static_cast<unsigned char>(recordSlot), slot.name,
                                             CHECKPOINT_TEAM);
    return false;
}

// First a slot is picked, then each click adds or moves a point until Done is pressed. Picking a
// slot that already holds a path does not empty it: its count is kept and new clicks carry on from
// its last point, unless Clear is pressed.
bool CTacticalMap::BuildPath()
{
    if (specialStep < 2) {
        const int picked = Pick_Record(ID_BACK);
        if (picked == PICK_FINISHED)
            return true;
        if (picked >= 0) {
            recordSlot = picked;
            const unsigned id = ID_RECORD + static_cast<unsigned>(picked);
            tactical_path_struct &path = Paths[recordSlot];
            path.editing = true;
            Base_Interface_Class *button = FindControl(id);
            // A path has no name field of its own here; the name is kept on its first point.
            Replace_Name(path.points[0].name, button ? button->GetText() : nullptr);
            SelectNavRecord(false);
            // The slot page gives way to the chosen slot's button, as a reminder of which path is
            // drawn, with Clear and Done.
            EnableControl(id);
            EnableControl(ID_CLEAR_PATH);
            EnableControl(ID_DONE);
            specialStep = 2;
        }
        return false;
    }
    tactical_path_struct &path = Paths[recordSlot];
    // The buttons are looked at before the map click, so pressing Done or Clear returns without
    // adding a point.
    const int id = DoControls(0);
    if (id == static_cast<int>(ID_DONE)) {
        ActiveControls.clear();
        TopLevel(true);
        path.editing = false;
        return true;
    }
    if (id == static_cast<int>(ID_CLEAR_PATH)) {
        // The step stays at 2, so the next click starts the same path again from its first point
        // and sets both flags once more.
        path.set = path.editing = false;
        path.count = 0;
        return false;
    }
    // A full path ignores further clicks, which keeps the index below within the array.
    if (!Left_Click() || path.count >= TACTICAL_PATH_POINTS)
        return false;
    Vector_3D_Class q = ConvertMousePointTo3D();
    // The first point has no predecessor to measure from. After that, with three points set, a
    // click 12 away from the last is stored as points[3] and makes the count 4, while one 5 away,
    // or exactly 8, overwrites points[2] and leaves the count at 3.
    if (path.count == 0) {
        path.points[0].position = q;
        path.count = 1;
    } else if (AILIB_quick_distance(q, path.points[path.count - 1].position) > PATH_POINT_SPACING) {
        path.points[path.count++].position = q;
    } else {
        path.points[path.count - 1].position = q;
    }
    path.set = path.editing = true;
    return false;
}

// The list of set checkpoints (or paths) 0 to 7; a click on one sends the
// squad there (along it), Back returns to the top page.
bool CTacticalMap::Goto_Record(bool paths)
{
    if (specialStep == 0) {
        ActiveControls.clear();
        // Only slots that have been set get a button, so the slot read back below refers to a
        // filled record.
        for (unsigned i = 0; i < 8; ++i)
            if (paths ? Paths[i].set : Checkpoints[i].set)
                EnableControl(ID_RECORD + i);
        EnableControl(ID_LABEL2);
        EnableControl(ID_BACK);
        specialStep = 1;
        return false;
    }
    const int id = DoControls(0);
    if (id >= static_cast<int>(ID_RECORD) && id <= static_cast<int>(ID_RECORD_LAST)) {
        const int slot = id - static_cast<int>(ID_RECORD);
        // A path goes straight to the squad. For a checkpoint in a network game only the slot
        // number is sent, not the position; otherwise the stored position is used as an ordinary
        // move order.
        if (paths)
            FollowPath(static_cast<unsigned>(slot));
        else if (Multiplayer())
            Network_Order(SQUAD_COMMAND_CHECKPOINT, static_cast<unsigned short>(slot));
        else
            Move(Checkpoints[slot].position);
    } else if (id != static_cast<int>(ID_BACK)) {
        // Nothing pressed, or some other control: keep waiting. A slot and Back both fall through
        // to the common ending.
        return false;
    }
    ActiveControls.clear();
    TopLevel(true);
    return true;
}

bool CTacticalMap::GotoCheckpoint()
{
    return Goto_Record(false);
}

bool CTacticalMap::GotoPath()
{
    return Goto_Record(true);
}

// --- orders ------------------------------------------------------------------------

void CTacticalMap::Move(Vector_3D_Class &point)
{
    Entity_Class *player = Global_User_Entity;
    if (!player || !player->IsAlive() || player->IsDead() || !squad)
        return;
    squad->Guard(selectionKind, selectionIndex, point);
    Squawk(1);
}

void CTacticalMap::Scout(Vector_3D_Class &point)
{
    Entity_Class *player = Global_User_Entity;
    if (!player || !player->IsAlive() || player->IsDead() || !squad)
        return;
    squad->Scout(selectionKind, selectionIndex, point);
    Squawk(1);
}

void CTacticalMap::Defend(Vector_3D_Class &point)
{
    if (!squad)
        return;
    squad->Guard(selectionKind, selectionIndex, point);
    Squawk(1);
}

void CTacticalMap::Attack(unsigned mode)
{
    if (!squad)
        return;
    squad->Attack(selectionKind, selectionIndex, nullptr, mode);
    Squawk(1);
}

// Sends the order to the players behind the current selection. The list lives on this function's
// stack, so its address is good only for the duration of the call.
void CTacticalMap::Network_Order(int command, unsigned short parameter)
{
    if (!squad || !Global_Network)
        return;
    Single_List_Class<unsigned short> players;
    squad->GetNetworkSquadList(selectionKind, selectionIndex, players);
    Global_Network->SendSquadCommandPacket(command, parameter, &players);
}

void CTacticalMap::Regroup()
{
    // The network branch sends the command and leaves, with no local order and no Squawk;
    // Network_Order makes its own check for a squad.
    if (Multiplayer()) {
        Network_Order(SQUAD_COMMAND_REGROUP, 0);
        return;
    }
    if (!squad)
        return;
    squad->Regroup(selectionKind, selectionIndex);
    Squawk(1);
}

// In a network game Hold Ground has a command of its own (7, which nothing
// else sends): sent as Regroup, as Regroup is, the teammates read "Form up
// on me!" for an order to stay where they are.
void CTacticalMap::HoldGround()
{
    if (Multiplayer()) {
        Network_Order(SQUAD_COMMAND_HOLD, 0);
        return;
    }
    if (!squad)
        return;
    squad->HoldGround(selectionKind, selectionIndex);
    Squawk(1);
}

// An unset, empty or out-of-range path is ignored without a Squawk.
void CTacticalMap::FollowPath(unsigned p)
{
    if (p >= TACTICAL_PATHS || !Paths[p].set || Paths[p].count <= 0 || !squad)
        return;
    // The squad takes a plain array of positions, while the stored points also carry names, so the
    // positions are copied out. The count is capped at the size of this array.
    Vector_3D_Class points[TACTICAL_PATH_POINTS];
    const int count = std::min(Paths[p].count, TACTICAL_PATH_POINTS);
    for (int i = 0; i < count; ++i)
        points[i] = Paths[p].points[i].position;
    squad->FollowPath(selectionKind, selectionIndex, points, static_cast<unsigned>(count));
    Squawk(1);
}

void CTacticalMap::Formation(unsigned formation)
{
    if (!Global_User_Entity || !squad)
        return;
    // Only the kind is passed: a formation applies to a team or the squad, never to one mate by
    // index.
    squad->ChangeFormation(selectionKind, formation);
    Squawk(1);
}

// --- checkpoints and targets ----------------------------------------------------------

void CTacticalMap::AddCheckPoint(Vector_3D_Class position, unsigned index, const char *name)
{
    if (index >= TACTICAL_CHECKPOINTS)
        return;
    Checkpoints[index].position = position;
    Checkpoints[index].set = true;
    if (name)
        Replace_Name(Checkpoints[index].name, name);
}

void CTacticalMap::RemoveCheckPoint(unsigned index)
{
    if (index >= TACTICAL_CHECKPOINTS)
        return;
    // The position may stay, since GetCheckPoint and the Go to list look at the set flag first.
    Checkpoints[index].set = false;
    delete[] Checkpoints[index].name;
    Checkpoints[index].name = nullptr;
}

// Answers for the eight slots that Go to checkpoint lists. When it returns false, the caller's
// position is left untouched.
bool CTacticalMap::GetCheckPoint(int index, Vector_3D_Class &position)
{
    if (index < 0 || index > 7 || !Checkpoints[index].set)
        return false;
    position = Checkpoints[index].position;
    return true;
}

// The string belongs to the table: it is valid only until the slot is renamed, removed or cleared
// by Release_Shared. A slot without a name gives null.
const char *CTacticalMap::GetCheckPointName(int index)
{
    return index >= 0 && index < TACTICAL_CHECKPOINTS ? Checkpoints[index].name : nullptr;
}

// A late joiner gets the points Go to checkpoint lists (0 to 7), not the
// ninth: its table entry 8 is also where a mission script's compass slot 0
// is kept, which every machine's own script places, so the entry may not be
// the captain's to send.
void CTacticalMap::NetworkSendCheckPoints(unsigned short player)
{
    if (!Multiplayer() || !Global_Network)
        return;
    for (int i = 0; i < 8; ++i)
        if (Checkpoints[i].set)
            Global_Network->SendCheckPointPacket(Checkpoints[i].position, static_cast<unsigned char>(i),
                                                 Checkpoints[i].name, player);
}

// Entry 0 is the targeting reticle's target, 1 to 3 the squad's choices
// by criteria 3, 1 and 2 (own target, weakest, strongest).
void CTacticalMap::Fill_Targets(Entity_Class **table, bool friendly)
{
    std::fill(table, table + TACTICAL_TARGETS, nullptr);
    if (!squad)
        return;
    if (TargetingReticle)
        table[0] = TargetingReticle->GetTargetEntity();
    const unsigned criteria[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i)
        table[i + 1] = friendly ? squad->FindFriendlyTarget(selectionKind, selectionIndex, criteria[i])
                                : squad->FindEnemyTarget(selectionKind, selectionIndex, criteria[i]);
}

void CTacticalMap::GetEnemyTargets()
{
    Fill_Targets(EnemyTargets, false);
}

void CTacticalMap::GetFriendlyTargets()
{
    Fill_Targets(FriendlyTargets, true);
}

// Takes the id of a top page button, not a unit number: 122 is Bravo's unit 2. It moves the focus
// rather than the camera itself. Any other id, or having no squad, centres on the player.
void CTacticalMap::MoveCameraToUnit(int id)
{
    Entity_Class *player = Global_User_Entity;
    if (!player)
        return;
    Vector_3D_Class p = player->Get_Transform()->Position();
    if (squad) {
        const unsigned u = static_cast<unsigned>(id);
        if (u == ID_ALPHA)
            p = squad->GetAlphaPosition();
        else if (u == ID_BRAVO)
            p = squad->GetBravoPosition();
        else if (Id_In(u, ID_ALPHA_MATE, ID_ALPHA_MATE + 2))
            p = squad->GetAlphaUnitPosition(id - static_cast<int>(ID_ALPHA_MATE));
        else if (Id_In(u, ID_BRAVO_MATE, ID_BRAVO_MATE + 2))
            p = squad->GetBravoUnitPosition(id - static_cast<int>(ID_BRAVO_MATE));
    }
    SetFocus(p);
}

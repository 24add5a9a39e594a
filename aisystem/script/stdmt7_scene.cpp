// Built-in rows 75 to 159: sounds, spoken lines, paths, moving parts,
// flights and the camera; the player's controls, cinematic scenes, unit
// status, locks, postures and movement modes, the player's squad, handing
// units to their own AI, ranges, hit points, checkpoints and objectives.
// A unit argument that finds no unit makes a row do nothing.
#include <cstring>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/script/stdmt7_local.h"
#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/squad.h"
#include "aisystem/squad/squadmate.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/quat.h"
#include "models/animation.h"
#include "render/views.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"


namespace stdmt7 {
namespace {

// The bits that the path and point orders of the scripts carry beside the
// unit's own extra order flags.
constexpr uint32_t SCRIPT_POINT_ORDER = ORDER_FLAG_POINT | ORDER_FLAG_REPORT_PATH | ORDER_FLAG_COMMANDED;
// The point flag is left out here because the order carries a pointer to a path, not coordinates.
constexpr uint32_t SCRIPT_PATH_ORDER = ORDER_FLAG_REPORT_PATH | ORDER_FLAG_COMMANDED;
constexpr uint32_t HIT_POINT_ONE = 16384;   // hit points keep 14 fraction bits
constexpr unsigned long CHECKPOINT_COLOUR = 0xFF0000FFu;
// Compass slot 3, for example, is map entry 11. Setting and killing a checkpoint must both add
// this offset, or the map keeps a mark that the compass has dropped.
constexpr unsigned TACTICAL_MAP_CHECKPOINTS = 8;   // map entry of compass slot 0
constexpr uint32_t UNIT_INFO_SIZE = 24;
// Single bits of a state's flags byte, so they can be set and cleared apart from each other.
constexpr int STATE_BREAK = 0x08, STATE_ABORT = 0x10;

// A unit without a brain gets no extra bits, so its orders carry the script flags alone.
uint32_t Extra_Flags(Entity_Class *u)
{
    return u->GetBrain() ? u->GetBrain()->script_order_flags : 0;
}

// The point travels in the first row of the frame matrix. The whole union is zeroed first so that
// the remaining cells hold no stray stack contents when the order is copied or read.
order_param_union Point_Param(const Vector_3D_Class &p)
{
    order_param_union param;
    memset(&param, 0, sizeof param);
    param.frame.m[0][0] = p.x;
    param.frame.m[0][1] = p.y;
    param.frame.m[0][2] = p.z;
    return param;
}

// Moves the unit's home to the place it is being sent to. A unit without a brain has no home to
// move and is left alone.
void Set_Goal(Entity_Class *u, const Vector_3D_Class &p)
{
    if (CBrainContext *c = u->GetBrain())
        c->home = p;
}

// ---- sounds and spoken lines ----------------------------------------------------

// A copy of the sound on the unit, released once the juke box has its own.
void Play_On(const char *name, bool own, Entity_Class *on)
{
    // Without a juke box, or when the sound cannot be reserved, the row stays silent.
    C3DNoise *s = JukeBox ? JukeBox->ReserveSound(name, own) : nullptr;
    if (!s)
        return;
    // With no unit to carry it the sound is not played, but it still goes on to the release below,
    // so the reservation is given back either way.
    if (on) {
        s->AttachObject(on, false);
        JukeBox->PlaySound(s);
    }
    s->Release();
}
// This row plays on the unit running the script, the next one on the player's unit; they also
// differ in the flag handed to ReserveSound.
void B_TriggerSound(Script_Args &a, MT7_CONSTANT *) { Play_On(String(a), false, Self()); }
void B_TriggerGlobalSound(Script_Args &a, MT7_CONSTANT *) { Play_On(String(a), true, Global_User_Entity); }
void B_FlushDialog(Script_Args &, MT7_CONSTANT *)
{
    if (Global_Console)
        Global_Console->FlushDialog();
}
template <bool SUBTITLE>
void B_QueueDialog(Script_Args &a, MT7_CONSTANT *)
{
    // Arguments come off last first: the delay is the script's final argument and the voice its
    // first. Each read moves on to the next argument, so the reads here and in the other rows
    // cannot be reordered freely, nor put behind a check that may skip them.
    const float delay = Float(a);
    const char *subtitle = SUBTITLE ? String(a) : nullptr;
    const char *voice = String(a);
    if (Global_Console)
        Global_Console->QueueDialog(voice, subtitle, delay);
}
// A squadmate's line: ids 7 on are the speakers from number 0. The
// speaker number is taken as it comes (a lower id wraps round to a number
// of no voice, and the console drops the line).
void B_QueueSquadDialog(Script_Args &a, MT7_CONSTANT *)
{
    const int id = Int(a);
    const float delay = Float(a);
    const char *voice = String(a);
    if (!Global_Console || !Global_Dialog_Manager)
        return;
    // With the first voice id at 7, id 9 gives speaker 2, while id 6 gives 4294967295. The
    // subtraction is done on unsigned values so that this wrap is well defined.
    Global_Console->QueueDialog(voice, nullptr, delay,
                                static_cast<unsigned>(id) - static_cast<unsigned>(SCRIPT_ID_FIRST_VOICE));
}

// ---- paths and flights ------------------------------------------------------------

void Point_Order(Entity_Class *u, int type, const FVECTOR &point, bool set_goal)
{
    // The purge has to come before the new order is issued, since afterwards it would throw that
    // order away too.
    u->PurgeOrders();
    const Vector_3D_Class p = Wide(point);
    // Ground moves make the point the unit's new home; flights to a point pass false and leave the
    // home where it was.
    if (set_goal)
        Set_Goal(u, p);
    order_param_union at = Point_Param(p), none;
    memset(&none, 0, sizeof none);
    Issue_Order(u, type, Extra_Flags(u) | SCRIPT_POINT_ORDER, 0.0, &at, &none, nullptr);
}

// Nothing when the world has no path of that name.
void Path_Order(Entity_Class *u, int type, const char *name)
{
    // The lookup comes before anything is changed, so a wrong path name leaves the unit's present
    // orders and home untouched.
    UserPath *path = World && name ? World->Lookup_Path(name) : nullptr;
    if (!path)
        return;
    // The list is walked to its end just to find the last point, which becomes the unit's home.
    Point_List &points = path->GetAbsolutePointsList();
    Vector_3D_Class last(0, 0, 0);
    bool any = false;
    for (Vector_3D_Class **p = points.Begin(); p; p = points.Next()) {
        last = **p;
        any = true;
    }
    u->PurgeOrders();
    // A path with no points still gets its order, but the home stays as it was instead of jumping
    // to the zero vector.
    if (any)
        Set_Goal(u, last);
    order_param_union param;
    memset(&param, 0, sizeof param);
    // The order holds the world's own path object, not a copy of its points.
    param.p = path;
    Issue_Order(u, type, Extra_Flags(u) | SCRIPT_PATH_ORDER, 0.0, &param, nullptr, nullptr);
}

// Variant 0 (current unit), 1 (id) and 2 (name, living units only).
template <int VARIANT>
void B_FollowPoint(Script_Args &a, MT7_CONSTANT *)
{
    Float(a);   // taken, not used
    const FVECTOR p = Vector(a);
    // The unit is the script's first argument and so is read last. Variant 0 has no such argument
    // and takes the running unit.
    Entity_Class *u = VARIANT == 0 ? Self() : VARIANT == 1 ? Unit<false>(a) : Unit<true>(a);
    if (u && (VARIANT != 2 || u->IsAlive()))
        Point_Order(u, ORDER_MOVETO, p, true);
}
template <int VARIANT>
void B_FollowNamedPath(Script_Args &a, MT7_CONSTANT *)
{
    // Taken and dropped, so that the next read reaches the path name.
    Float(a);
    const char *path = String(a);
    Entity_Class *u = VARIANT == 0 ? Self() : VARIANT == 1 ? Unit<false>(a) : Unit<true>(a);
    if (u && (VARIANT != 2 || u->IsAlive()))
        Path_Order(u, ORDER_FOLLOW_PATH, path);
}
template <bool NAMED>
void B_PausePath(Script_Args &a, MT7_CONSTANT *)
{
    const float seconds = Float(a);
    Entity_Class *u = Unit<NAMED>(a);
    // The brain has a path follower only at times; without one there is nothing to pause.
    if (u && u->GetBrain() && u->GetBrain()->path)
        u->GetBrain()->path->Pause(seconds);
}
template <bool FORWARD>
void B_Step(Script_Args &a, MT7_CONSTANT *)
{
    const int n = Int(a);
    if (Entity_Class *u = Self()) {
        if (FORWARD)
            u->Forward(n);
        else
            u->Backward(n);
    }
}
void B_AssignPath(Script_Args &a, MT7_CONSTANT *)
{
    const char *name = String(a);
    UserPath *path = World ? World->Lookup_Path(name) : nullptr;
    // No order is issued here: the path is only recorded as the unit's own. If the name is not
    // found, the unit keeps the path it had.
    if (path && Self())
        Self()->SetInherentPath(path);
}
template <bool NAMED>
void B_AnimStart(Script_Args &a, MT7_CONSTANT *)
{
    const float value = Float(a);
    const int part = Int(a);
    // The last argument tells start from stop: the start rows pass true with the script's value,
    // the stop rows false with a value of 0.
    if (Entity_Class *u = Unit<NAMED>(a))
        u->ControlMovingPart(part, value, true);
}
template <bool NAMED>
void B_AnimStop(Script_Args &a, MT7_CONSTANT *)
{
    const int part = Int(a);
    if (Entity_Class *u = Unit<NAMED>(a))
        u->ControlMovingPart(part, 0.0f, false);
}
template <bool NAMED>
void B_FlyToPoint(Script_Args &a, MT7_CONSTANT *)
{
    const FVECTOR p = Vector(a);
    Entity_Class *u = Unit<NAMED>(a);
    // Living has to answer no for a null unit as well, because Point_Order uses the pointer
    // without a check of its own. The same holds for the other rows that test Living alone.
    if (Living(u))
        Point_Order(u, ORDER_SPACE_MOVETO, p, false);
}
template <bool NAMED>
void B_FlyToPath(Script_Args &a, MT7_CONSTANT *)
{
    const char *path = String(a);
    Entity_Class *u = Unit<NAMED>(a);
    // An empty name is turned away before any lookup. Unlike a flight to a point, a flight along a
    // path does move the unit's home, because Path_Order sets it to the last point.
    if (Living(u) && path && path[0])
        Path_Order(u, ORDER_SPACE_PATH, path);
}

// ---- the camera ----------------------------------------------------------------------

// A camera record: the path's time and its name (a master string number).
struct Camera_Record {
    float time;
    uint32_t path;
};
// Grab_Camera reads exactly eight bytes and splits them into two fields of four, so a field added
// here must change that code as well.
static_assert(sizeof(Camera_Record) == 8, "a camera record is two script words");

// The record arrives as raw bytes, the time first and then the name's number. Copying with memcpy
// avoids reading a byte buffer through pointers of other types.
Camera_Record Grab_Camera(Script_Args &a)
{
    Camera_Record r{0, 0};
    uint8_t bytes[8];
    grab_complex(a, bytes, sizeof bytes);
    memcpy(&r.time, bytes, 4);
    memcpy(&r.path, bytes + 4, 4);
    return r;
}

// Only the low 16 bits of the name word count as the string number: 0x00030012 looks up string
// 0x12. With no script project, no world or an empty name the result is null, which Run_Camera
// takes as a shot that cannot be made.
UserPath *Camera_Path(const Camera_Record &r)
{
    const char *name = Current_Script && Current_Script->project ? Current_Script->project->Lookup_String(r.path & 0xffff)
                                                                 : nullptr;
    return World && name && name[0] ? World->Lookup_Path(name) : nullptr;
}

// Turns a path into a camera animation, which the caller must release. The name is cut to 15
// characters and a terminator; the names used here, such as "stdmt7_0", have eight and fit. A null
// path gives null, so the lookup can be passed straight in.
ANIMATION_DATA *Camera_Animation(UserPath *path, const char *name, const Quaternion_Class &q)
{
    if (!path)
        return nullptr;
    char copy[16];
    snprintf(copy, sizeof copy, "%s", name);
    return path->Create_Animation_From_Path(copy, q);
}

// A signal of the camera rows: to the world's brains, or to the brain
// manager when there is no world.
void Raise(int state)
{
    if (World)
        World->Signal_Brain(static_cast<unsigned long>(state), false);
    else if (Global_AI_Manager)
        Global_AI_Manager->TriggerState(static_cast<unsigned long>(state), false);
}

// What a camera row collects before Run_Camera. The two wants flags tell a row that has no target
// path or unit from one that named something which was not found; only the second makes the shot
// fail. The mode and the animation name have no defaults, so each row must set them.
struct Camera_Shot {
    unsigned mode;
    Camera_Record camera;
    const char *animation;
    Quaternion_Class orientation{1, 0, 0, 0};
    bool wants_target_path = false;
    Camera_Record target{0, 0};
    bool wants_unit = false;
    Entity_Class *unit = nullptr;
    int done = -1, abort = -1;
    float f = 0;
};

// State numbers end at 63, so 64 becomes -1, meaning no signal, while 63 passes. Negative numbers
// go through unchanged and also count as none where the abort state is raised.
int Signal_Or_None(int state)
{
    return state > 63 ? -1 : state;
}

// Makes a shot completely or not at all. It builds the animations, finds the view, and only when
// all the parts the row asked for are there does it load and show the view. Otherwise the present
// view stays and the abort state is raised.
void Run_Camera(Camera_Shot &shot)
{
    shot.done = Signal_Or_None(shot.done);
    shot.abort = Signal_Or_None(shot.abort);
    const Quaternion_Class still(1, 0, 0, 0);
    ANIMATION_DATA *camera = Camera_Animation(Camera_Path(shot.camera), shot.animation, shot.orientation);
    ANIMATION_DATA *target = shot.wants_target_path ? Camera_Animation(Camera_Path(shot.target), "stdmt7_5", still)
                                                    : nullptr;
    // The mode doubles as an index: VIEW_PATH_FIRST + 2 asks for path view 2. The cast yields null
    // when the world's view there is of another class, and the shot then fails instead of writing
    // into the wrong object.
    Follow_Path_Class *view =
        World ? dynamic_cast<Follow_Path_Class *>(World->GetPathView(static_cast<int>(shot.mode - VIEW_PATH_FIRST)))
              : nullptr;
    const bool found = camera && view && (!shot.wants_target_path || target) && (!shot.wants_unit || shot.unit);
    if (found) {
        // The view gets its path before it is switched to, so it is not shown with the path of an
        // earlier shot. The done and abort states go with it, to be signalled from there.
        view->Set_Path(shot.camera.time, camera, shot.wants_target_path ? shot.target.time : 0.0f, target,
                       shot.wants_unit ? shot.unit : nullptr, shot.done, shot.abort, shot.f);
        World->Change_View(shot.mode);
    }
    // These releases run whether or not the shot was made, since one animation may exist although
    // the other, the view or the unit was missing.
    if (camera)
        camera->Release();
    if (target)
        target->Release();
    // A script waiting for the shot to end would otherwise hear nothing, because no view was given
    // the states. This comes last, after the animations are released.
    if (!found && shot.abort >= 0)
        Raise(shot.abort);
}

void B_CameraBack(Script_Args &, MT7_CONSTANT *)
{
    if (World)
        World->Change_View(VIEW_COCKPIT);
}
// Variants 1 to 5: the trailing three words, then what lies between.
void Grab_Camera_Tail(Script_Args &a, Camera_Shot &shot)
{
    // Read last first, so in the script these three stand as done, abort and then the float.
    shot.f = Float(a);
    shot.abort = Int(a);
    shot.done = Int(a);
}
void B_CameraPath(Script_Args &a, MT7_CONSTANT *)
{
    Camera_Shot shot;
    Grab_Camera_Tail(a, shot);
    shot.camera = Grab_Camera(a);
    shot.mode = VIEW_PATH_FIRST + 1;
    shot.animation = "stdmt7_0";
    Run_Camera(shot);
}
void B_CameraTurned(Script_Args &a, MT7_CONSTANT *)
{
    Camera_Shot shot;
    Grab_Camera_Tail(a, shot);
    const FVECTOR q = Vector(a);
    shot.camera = Grab_Camera(a);
    shot.mode = VIEW_PATH_FIRST;
    shot.animation = "stdmt7_1";
    // The script's vector supplies w, x and y, and z is fixed at 0. The vector (1, 0, 0) therefore
    // gives (1, 0, 0, 0), the same unturned orientation that the other shots use.
    shot.orientation = Quaternion_Class(q.x, q.y, q.z, 0.0);   // w, x, y, z
    Run_Camera(shot);
}
template <bool NAMED>
void B_CameraOnUnit(Script_Args &a, MT7_CONSTANT *)
{
    Camera_Shot shot;
    Grab_Camera_Tail(a, shot);
    shot.unit = Unit<NAMED>(a);
    // Set even when the lookup found no unit, so that Run_Camera fails the shot and raises the
    // abort state instead of filming without a unit.
    shot.wants_unit = true;
    shot.camera = Grab_Camera(a);
    shot.mode = VIEW_PATH_FIRST + 2;
    shot.animation = NAMED ? "stdmt7_2" : "stdmt7_3";
    Run_Camera(shot);
}
void B_CameraTwoPaths(Script_Args &a, MT7_CONSTANT *)
{
    Camera_Shot shot;
    Grab_Camera_Tail(a, shot);
    // The target's record stands after the camera's in the script, so it has to be read first.
    // Both have the same layout, and swapping the reads would exchange the two paths without any
    // error.
    shot.target = Grab_Camera(a);
    shot.wants_target_path = true;
    shot.camera = Grab_Camera(a);
    shot.mode = VIEW_PATH_FIRST + 3;
    shot.animation = "stdmt7_4";
    Run_Camera(shot);
}

// ---- the player's controls and cinematic scenes --------------------------------------

void B_SetUserControl(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (World)
        World->SetUserControl(on != 0);
}
template <bool NAMED>
void B_UnitCinematic(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    Entity_Class *u = Unit<NAMED>(a);
    if (u && u->GetBrain())
        u->GetBrain()->cinematic = on != 0;
}
void B_WorldCinematic(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (World)
        World->SetCinematicControl(on != 0);
}
// A global switch, so it takes effect even when there is no world.
void B_AllowCinematicCombat(Script_Args &a, MT7_CONSTANT *) { Allow_Cinematic_Combat = Int(a) != 0; }

// The record type of that name declared by the running script: the result
// takes it and its size is returned; 0 when there is none.
uint32_t reset_accumulator(MT7_CONSTANT *result, const char *name)
{
    // Only accumulator 0 of the running script can take the record. Any other result pointer is
    // refused, since the type would be set on a different accumulator from the one the caller
    // returns.
    Script_Context_Class *c = current_context;
    Script_Image *image = c ? c->image : nullptr;
    if (!image || !Current_Script || !Current_Script->project || result != &c->acc[0])
        return 0;
    for (uint32_t i = 0; i < image->typeCount; ++i) {
        // Each type record begins with the string number of its name, followed at byte 4 by the
        // word that is handed on as the type.
        const uint8_t *r = &image->code->bytes[image->typeOffset + i * mt7script::TYPE_RECORD_SIZE];
        // Loading made the record's name a master string number.
        if (strcmp(Current_Script->project->Lookup_String(mt7script::Get_U32(r)), name) != 0)
            continue;
        // Setting the type comes first because the size is then read from the record that belongs
        // to it.
        c->Set_Accumulator_Type(0, mt7script::Get_U32(r + 4));
        return static_cast<uint32_t>(c->accRecord[0].size());
    }
    return 0;
}

Entity_Class *Fire_Control_Target(Entity_Class *u)
{
    // A unit may lack a panel, and a panel a reticle; either way the answer is simply no target.
    CFireControl *panel = u->GetFireControlPanel();
    CTargetingReticle *reticle = panel ? panel->GetTargetingReticle() : nullptr;
    return reticle ? reticle->GetTargetEntity() : nullptr;
}

void Unit_Status(Entity_Class *u, int32_t words[6])
{
    // Cleared before the unit is checked, so a missing unit reports zeros in all six words.
    memset(words, 0, 6 * sizeof words[0]);
    if (!u)
        return;
    Entity_Class *target = Fire_Control_Target(u);
    words[0] = OutsideView ? 1 : 0;
    words[1] = u->GetPositionFromAnimation();
    // The unit's active radar as it is, whoever switched it: the side
    // brain's cycle, the pilot's key or a leader the squadmate copies.
    words[2] = Active_Radar_On(u) ? 1 : 0;
    // Words 3 and 4 are never both 1. For a unit of side 1, a target of side 1 sets word 3 and a
    // target of side 2 sets word 4, while a target of side 0 sets neither.
    words[3] = target && target->GetSide() == u->GetSide() ? 1 : 0;
    words[4] = target && target->GetSide() != u->GetSide() && target->GetSide() != 0 ? 1 : 0;
    words[5] = u->IsFiringWeapon() ? 1 : 0;
}
template <bool NAMED>
void B_GetUnitStatus(Script_Args &a, MT7_CONSTANT *r)
{
    Entity_Class *u = Unit<NAMED>(a);
    // Six words of four bytes make 24. A script whose UNIT_INFO is missing or of another size gets
    // a plain integer result, so the copy below cannot run past the record.
    if (reset_accumulator(r, "UNIT_INFO") != UNIT_INFO_SIZE) {
        r->type = mt7script::TYPE_INT;
        return;
    }
    int32_t words[6];
    Unit_Status(u, words);
    memcpy(current_context->accRecord[0].data(), words, sizeof words);
}
template <bool NAMED>
void B_LockForwardStick(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (Entity_Class *u = Unit<NAMED>(a))
        u->LockForwardStick(on != 0);
}
template <bool NAMED>
void B_LockWeapons(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (Entity_Class *u = Unit<NAMED>(a))
        u->LockWeapons(on != 0);
}
template <bool NAMED>
void B_SetWeaponConstraints(Script_Args &a, MT7_CONSTANT *)
{
    float angle[4];
    // Filled from the top down because the last angle is read first; angle[0] thus ends up with
    // the script's first angle. DEGREE converts each one from degrees.
    for (int i = 3; i >= 0; --i)
        angle[i] = Float(a) * DEGREE;
    if (Entity_Class *u = Unit<NAMED>(a))
        u->SetWeaponsConstraints(angle[0], angle[1], angle[2], angle[3]);
}

// ---- postures and movement modes ---------------------------------------------------------

struct Mode_Codes {
    // Both codes share the brain's one posture byte, movement in the upper four bits and posture
    // in the lower four, so neither may exceed 15.
    unsigned char movement, posture;
};
// Indexed by the script's mode number. Modes 0 and 4 are the same pair: mode 0 or 4 makes the byte
// 0x32, mode 1 makes 0x50 and mode 2 makes 0x41.
const Mode_Codes MODE_TABLE[5] = {{3, 2}, {5, 0}, {4, 1}, {6, 0}, {3, 2}};
enum Mode_Part { MODE_BOTH, MODE_MOVEMENT, MODE_STANDING };

template <bool NAMED, Mode_Part PART>
void B_Mode(Script_Args &a, MT7_CONSTANT *)
{
    const int mode = Int(a);
    Entity_Class *u = Unit<NAMED>(a);
    CBrainContext *c = u ? u->GetBrain() : nullptr;
    // The range check protects the index into MODE_TABLE, which has five entries.
    if (!Living(u) || !c || mode < 0 || mode > 4)
        return;
    const Mode_Codes m = MODE_TABLE[mode];
    // Starts from the present byte so that a row for one half keeps the other. With 0x32 in place
    // and mode 1, the movement row gives 0x52, the standing row 0x30 and the row for both 0x50.
    unsigned char posture = c->posture;
    if (PART != MODE_STANDING)
        posture = static_cast<unsigned char>((posture & 0x0F) | (m.movement << 4));
    if (PART != MODE_MOVEMENT)
        posture = static_cast<unsigned char>((posture & 0xF0) | m.posture);
    c->posture = posture;
    // The byte is stored before these calls, so the unit enters the mode with the new codes in
    // place. The row for both halves makes neither call.
    if (PART == MODE_MOVEMENT)
        u->EnterMovementMode();
    else if (PART == MODE_STANDING)
        u->EnterStaticMode();
}

// ---- the player's squad -----------------------------------------------------------------

Squad_Class *User_Squad()
{
    // No squad is returned when the player's unit is missing, dead or without a brain, and the
    // squad rows then do nothing.
    Entity_Class *u = Global_User_Entity;
    return Living(u) && u->GetBrain() ? u->GetBrain()->squad : nullptr;
}
template <bool FORCE>
void B_UserSquadFormation(Script_Args &a, MT7_CONSTANT *)
{
    const float separation = Float(a);
    const int formation = Int(a);
    Squad_Class *squad = User_Squad();
    if (!squad)
        return;
    // The separation is in place before the formation changes, so the new formation can be laid
    // out with it.
    squad->SetSeparation(separation);
    squad->ChangeFormation(4, static_cast<unsigned>(formation));
    if (FORCE)
        squad->ForceFormation();
}
void B_UserSquadSeparation(Script_Args &a, MT7_CONSTANT *)
{
    const float separation = Float(a);
    if (Squad_Class *squad = User_Squad())
        squad->SetSeparation(separation);
}

// ---- handing units to their own AI --------------------------------------------------------

void B_AutoPilot(Script_Args &, MT7_CONSTANT *)
{
    Entity_Class *u = Self();
    CBrainContext *c = u ? u->GetBrain() : nullptr;
    if (!u)
        return;
    // Orders are dropped even for a unit without a brain; only the settings below need one.
    u->PurgeOrders();
    if (!c)
        return;
    // Clears just these two bits, so the unit no longer counts as scripted or commanded, and keeps
    // the other flags.
    c->flags &= static_cast<unsigned char>(~(BRAIN_FLAG_HAS_SCRIPT | BRAIN_FLAG_COMMANDED));
    c->auto_aim = 1;
    c->auto_scan = 1;
    c->cinematic = 0;
}
// The break and abort flags of a state of the running script.
template <int SET, int CLEAR>
void B_StateFlags(Script_Args &a, MT7_CONSTANT *)
{
    const int n = Int(a);
    Script_Context_Class *c = current_context;
    // stateIndex turns the script's state number into a place in the states array and is negative
    // for a state the script does not have. The number must be checked against the limit before it
    // is used as an index.
    if (!c || n < 0 || n >= mt7script::STATE_LIMIT || c->stateIndex[n] < 0)
        return;
    uint8_t &flags = c->states[c->stateIndex[n]].flags;
    // Clears first, then sets. With flags at 0x1A, the row that clears both bits leaves 0x02. The
    // break and abort rows clear nothing, so a state can carry both flags at once.
    flags = static_cast<uint8_t>((flags & ~CLEAR) | SET);
}
// One body serves the aim, scan and sleep rows; the table below picks the Entity_Class method at
// compile time.
template <bool NAMED, void (Entity_Class::*SWITCH)(bool)>
void B_UnitSwitch(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    Entity_Class *u = Unit<NAMED>(a);
    if (Living(u))
        (u->*SWITCH)(on != 0);
}
template <bool NAMED>
void B_ActivateUnit(Script_Args &a, MT7_CONSTANT *)
{
    // Handed on as a number, not reduced to on or off as in the switch rows.
    const int n = Int(a);
    Entity_Class *u = Unit<NAMED>(a);
    if (Living(u))
        u->ActivateUnit(n);
}

// ---- ranges and hit points -------------------------------------------------------------

template <float CBrainContext::*RANGE>
void B_Range(Script_Args &a, MT7_CONSTANT *)
{
    const float range = Float(a);
    // RANGE is a pointer to a float member of the brain, so the four range rows differ only in the
    // field that the table names.
    if (Self() && Self()->GetBrain())
        Self()->GetBrain()->*RANGE = range;
}
void B_NamedVisibilityRange(Script_Args &a, MT7_CONSTANT *)
{
    const float range = Float(a);
    Entity_Class *u = Unit<true>(a);
    if (u && u->GetBrain())
        u->GetBrain()->visibility_range = range;
}
void Set_Hitpoints(Entity_Class *u, int points)
{
    // Whole points are scaled up to the fixed-point word: 100 points become 1638400. The product
    // is kept in 32 bits, so 262144 points would wrap round to 0.
    u->SetHitPoints(Damage_From_Word(static_cast<uint32_t>(points) * HIT_POINT_ONE));
}
void B_SetHitpoints(Script_Args &a, MT7_CONSTANT *)
{
    const int points = Int(a);
    Entity_Class *u = Unit<false>(a);
    // The row by id also requires a running unit, whereas the row by name works without one.
    if (u && Self())
        Set_Hitpoints(u, points);
}
void B_SetHitpointsNamed(Script_Args &a, MT7_CONSTANT *)
{
    const int points = Int(a);
    if (Entity_Class *u = Unit<true>(a))
        Set_Hitpoints(u, points);
}

// ---- checkpoints and objectives -------------------------------------------------------

CCompass *User_Compass()
{
    // The checkpoint rows all act on the compass in the player's own panel, whichever unit runs
    // the script. Null here makes them do nothing.
    CFireControl *panel = Global_User_Entity ? Global_User_Entity->GetFireControlPanel() : nullptr;
    return panel ? panel->GetCompass() : nullptr;
}

// The script a checkpoint raises its state in: the unit's, the mission's
// when there is no unit.
Script_Class *Checkpoint_Script(Entity_Class *u)
{
    if (!u)
        return Global_AI_Manager ? Global_AI_Manager->worldScript : nullptr;
    return u->GetScript();
}

enum Checkpoint_Unit { CHECK_SELF, CHECK_NAMED, CHECK_ID };

template <Checkpoint_Unit WHO, bool TEXT>
void B_SetUserCheckpoint(Script_Args &a, MT7_CONSTANT *)
{
    const char *name = nullptr;
    if (TEXT) {
        // The text rows give a number to look up in the world's texts, where the others give the
        // string itself. Without a world the name stays null.
        const int text = Int(a);
        name = World ? World->LookupText(text) : nullptr;
    } else {
        name = String(a);
    }
    const int state = Int(a);
    const float radius = Float(a);
    const FVECTOR position = Vector(a);
    Entity_Class *u = WHO == CHECK_SELF ? Self() : WHO == CHECK_NAMED ? Unit<true>(a) : Unit<false>(a);
    // The slot is the script's first argument and so comes off last, after the unit if the row has
    // one.
    const int index = Int(a);
    CCompass *compass = User_Compass();
    if (!compass)
        return;
    Script_Class *script = Checkpoint_Script(u);
    const Vector_3D_Class at = Wide(position);
    compass->SetCheckPoint(static_cast<unsigned>(index), at, name, CHECKPOINT_COLOUR, radius, script, state, true);
    // The tactical map shows the same checkpoint under its own entry number, so the mark is added
    // along with the compass slot.
    Script_Map.add(at, static_cast<unsigned>(index) + TACTICAL_MAP_CHECKPOINTS, name);
}
void B_SelectCheckpoint(Script_Args &a, MT7_CONSTANT *)
{
    const int index = Int(a);
    if (CCompass *compass = User_Compass())
        compass->ActivateCheckPoint(static_cast<unsigned>(index));
}
template <bool NEXT>
void B_StepCheckpoint(Script_Args &, MT7_CONSTANT *)
{
    if (CCompass *compass = User_Compass()) {
        if (NEXT)
            compass->NextCheckPoint();
        else
            compass->PrevCheckPoint();
    }
}
void B_KillCheckpoint(Script_Args &a, MT7_CONSTANT *)
{
    const int index = Int(a);
    CCompass *compass = User_Compass();
    if (!compass)
        return;
    compass->DeActivateCheckPoint(static_cast<unsigned>(index));
    // Takes the matching mark off the map, with the same offset that was used when it was added.
    Script_Map.remove(static_cast<unsigned>(index) + TACTICAL_MAP_CHECKPOINTS);
}
void B_ObjectiveStatus(Script_Args &a, MT7_CONSTANT *)
{
    const int status = Int(a);
    const int index = Int(a);
    // The index is cut to 16 bits, so 65536 would address objective 0.
    if (Global_Console)
        Global_Console->ChangeUserObjectiveStatus(static_cast<unsigned short>(index), status);
}
void B_Objective(Script_Args &a, MT7_CONSTANT *)
{
    const int status = Int(a);
    const char *text = String(a);
    const int index = Int(a);
    if (Global_Console)
        Global_Console->SetUserObjective(static_cast<unsigned short>(index), text, status);
}
void B_ObjectiveText(Script_Args &a, MT7_CONSTANT *)
{
    const int status = Int(a);
    const int number = Int(a);
    const int index = Int(a);
    const char *text = World ? World->LookupText(number) : nullptr;
    // A text number that finds nothing leaves the objective as it was.
    if (Global_Console && text)
        Global_Console->SetUserObjective(static_cast<unsigned short>(index), text, status);
}

// Reached through Script_Map rather than called directly by the rows. Without a tactical map the
// mark is dropped, while the compass still has its checkpoint.
void Map_Add(const Vector_3D_Class &position, unsigned entry, const char *name)
{
    if (Global_TacticalMap)
        Global_TacticalMap->AddCheckPoint(position, entry, name);
}
void Map_Remove(unsigned entry)
{
    if (Global_TacticalMap)
        Global_TacticalMap->RemoveCheckPoint(entry);
}

}  // namespace


// The position in the table is the row number less 75: B_TriggerSound at 0 is row 75 and
// B_ObjectiveText at 84 is row 159. An entry added or moved in the middle renumbers the rows after
// it and makes scripts call the wrong routine. Rows with an id usually come before their named
// twins, but the camera rows 103 and 104 have the named one first.
const Builtin_Routine SCENE_ROUTINES[SCENE_ROWS] = {
    // 75-80 sounds and spoken lines
    B_TriggerSound, B_TriggerGlobalSound, B_FlushDialog, B_QueueDialog<false>, B_QueueDialog<true>,
    B_QueueSquadDialog,
    // 81-91 paths
    B_FollowPoint<0>, B_FollowPoint<1>, B_FollowPoint<2>, B_FollowNamedPath<0>, B_FollowNamedPath<1>,
    B_FollowNamedPath<2>, B_PausePath<false>, B_PausePath<true>, B_Step<true>, B_Step<false>, B_AssignPath,
    // 92-99 moving parts and flights
    B_AnimStart<false>, B_AnimStart<true>, B_AnimStop<false>, B_AnimStop<true>, B_FlyToPoint<false>,
    B_FlyToPoint<true>, B_FlyToPath<false>, B_FlyToPath<true>,
    // 100-105 the camera
    B_CameraBack, B_CameraPath, B_CameraTurned, B_CameraOnUnit<true>, B_CameraOnUnit<false>, B_CameraTwoPaths,
    // 106-116 controls, cinematics, status, locks
    B_SetUserControl, B_UnitCinematic<false>, B_UnitCinematic<true>, B_WorldCinematic, B_AllowCinematicCombat,
    B_GetUnitStatus<false>, B_GetUnitStatus<true>, B_LockForwardStick<false>, B_LockForwardStick<true>,
    B_LockWeapons<false>, B_LockWeapons<true>,
    // 117-124 weapon arcs, postures, movement modes
    B_SetWeaponConstraints<false>, B_SetWeaponConstraints<true>, B_Mode<false, MODE_BOTH>, B_Mode<true, MODE_BOTH>,
    B_Mode<false, MODE_MOVEMENT>, B_Mode<true, MODE_MOVEMENT>, B_Mode<false, MODE_STANDING>,
    B_Mode<true, MODE_STANDING>,
    // 125-127 the player's squad
    B_UserSquadFormation<false>, B_UserSquadFormation<true>, B_UserSquadSeparation,
    // 128-139 automatic control
    B_AutoPilot, B_StateFlags<0, STATE_BREAK | STATE_ABORT>, B_StateFlags<STATE_BREAK, 0>,
    B_StateFlags<STATE_ABORT, 0>, B_UnitSwitch<false, &Entity_Class::AutoAim>,
    B_UnitSwitch<true, &Entity_Class::AutoAim>, B_UnitSwitch<false, &Entity_Class::AutoScan>,
    B_UnitSwitch<true, &Entity_Class::AutoScan>, B_UnitSwitch<false, &Entity_Class::AutoSleep>,
    B_UnitSwitch<true, &Entity_Class::AutoSleep>, B_ActivateUnit<false>, B_ActivateUnit<true>,
    // 140-146 ranges and hit points
    B_Range<&CBrainContext::enemy_notify_range>, B_Range<&CBrainContext::friendly_notify_range>,
    B_Range<&CBrainContext::focus_notify_range>, B_Range<&CBrainContext::visibility_range>,
    B_NamedVisibilityRange, B_SetHitpoints, B_SetHitpointsNamed,
    // 147-156 checkpoints
    B_SetUserCheckpoint<CHECK_SELF, false>, B_SetUserCheckpoint<CHECK_NAMED, false>,
    B_SetUserCheckpoint<CHECK_ID, false>, B_SetUserCheckpoint<CHECK_SELF, true>,
    B_SetUserCheckpoint<CHECK_NAMED, true>, B_SetUserCheckpoint<CHECK_ID, true>, B_SelectCheckpoint,
    B_StepCheckpoint<true>, B_StepCheckpoint<false>, B_KillCheckpoint,
    // 157-159 objectives
    B_ObjectiveStatus, B_Objective, B_ObjectiveText,
};

}  // namespace stdmt7

// Defined outside the namespace, at global scope, and filled with the two map functions above,
// which cannot be named from other source files.
Script_Map_Marks Script_Map = {stdmt7::Map_Add, stdmt7::Map_Remove};

// The built-in routines of rows 0 to 74 (math, vectors, the world, states,
// signals, single units), the argument readers and the unit look-ups; rows
// 75 to 229 live in stdmt7_scene.cpp and stdmt7_orders.cpp. A routine
// reads its arguments last first.
#include "aisystem/script/stdmt7.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/script/builtin_rows.h"
#include "aisystem/script/stdmt7_local.h"
#include "aisystem/squad/squad.h"
#include "aisystem/squad/squadmate.h"
#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/spawner.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/math3d.h"
#include "render/light.h"
#include "terrain/water.h"

using mt7script::Get_U32;
using mt7script::STATE_ENABLED;
using mt7script::STATE_LIMIT;
using stdmt7::Float;
using stdmt7::Int;
using stdmt7::String;
using stdmt7::Unit;
using stdmt7::Vector;
using stdmt7::Wide;

namespace {

// Carries out the first 75 built-in rows and routes a call for any row to its routine.
// Builtin_Call indexes one of three tables by row number; the routine it finds takes its arguments
// off the script stack by lowering the cursor in Script_Args, and writes any answer into the
// MT7_CONSTANT. The readers share one failure mark, args.ok: once a read runs short, the reads
// after it give zeros or an empty text. What a routine acts on comes from globals such as
// Current_AI_Entity, Current_Script, World and Global_AI_Manager, which can be null and are tested
// before use.
Entity_Class *Script_AI_Unit()
{
    return Current_AI_Entity;
}

// Ids 1, 2, 3 and 5: what the current AI unit's side brain last found for
// it (nearest enemy, nearest friend, focus unit, last unit to hit it).
Entity_Class *Script_Contact(int id)
{
    Entity_Class *u = Script_AI_Unit();
    CBrainContext *c = u ? u->GetBrain() : nullptr;
    if (!c)
        return nullptr;
    switch (id) {
    case 1: return c->nearest_enemy;
    case 2: return c->nearest_friendly;
    case 3: return c->focus_unit;
    default: return c->last_striker;
    }
}

// Takes four bytes off the top: with at = 8 it reads bytes 4 to 7 and leaves at = 4. When fewer
// than four remain the cursor stays put and ok goes false for good, so a later read cannot pick up
// a word that belongs to another argument.
uint32_t Grab_Word(Script_Args &args)
{
    if (!args.ok || args.at < 4) {
        args.ok = false;
        return 0;
    }
    args.at -= 4;
    return Get_U32(args.stack + args.at);
}

// State numbers of the signal rows must be below 64.
bool Script_Signal_Number(int n)
{
    // Negative numbers fail here too. The signal routines call this last in their conditions, so a
    // bad number is logged only when there was a receiver for it.
    if (n >= 0 && n < STATE_LIMIT)
        return true;
    mt7_log(MT7_LOG_ERROR, "script %s: signal %d is not below 64", Current_Script ? Current_Script->scriptName : "",
            n);
    return false;
}

// ---- math and vectors --------------------------------------------------------

void B_Sin(Script_Args &a, MT7_CONSTANT *r) { r->Set_Float(static_cast<float>(sinl(Float(a)))); }
void B_Cos(Script_Args &a, MT7_CONSTANT *r) { r->Set_Float(static_cast<float>(cosl(Float(a)))); }
void B_Tan(Script_Args &a, MT7_CONSTANT *r) { r->Set_Float(static_cast<float>(tanl(Float(a)))); }
void B_Atan(Script_Args &a, MT7_CONSTANT *r)
{
    // With 1 as the second operand atan2l gives the plain arc tangent, in radians between -pi/2
    // and pi/2.
    r->Set_Float(static_cast<float>(atan2l(Float(a), 1.0L)));
}
void B_Atan2(Script_Args &a, MT7_CONSTANT *r)
{
    // The two declarators run left to right, so b is the script's last argument and x the one
    // before it. For arguments (0, 1) b is 1 and x is 0, and the result is pi/2, about 1.571.
    const float b = Float(a), x = Float(a);
    r->Set_Float(static_cast<float>(atan2l(b, x)));
}
void B_Rand(Script_Args &, MT7_CONSTANT *r)
{
    r->Set_Float(Script_Rand_Float(rand()));
}
void B_VectorScale(Script_Args &a, MT7_CONSTANT *r)
{
    const float s = Float(a);
    const FVECTOR v = Vector(a);
    r->Set_Vector(v.x * s, v.y * s, v.z * s);
}
void B_VectorSum(Script_Args &a, MT7_CONSTANT *r)
{
    const FVECTOR v = Vector(a);
    r->Set_Float(v.x + v.y + v.z);
}
void B_VectorMag(Script_Args &a, MT7_CONSTANT *r)
{
    const FVECTOR v = Vector(a);
    r->Set_Float(sqrtf(v.x * v.x + v.y * v.y + v.z * v.z));
}
void B_VectorAng(Script_Args &a, MT7_CONSTANT *r)
{
    // The script's second vector is on top, so it lands in b and the first one in v.
    const FVECTOR b = Vector(a), v = Vector(a);
    // Headings are taken in the x-z plane, measured from the z axis; y plays no part.
    const float ha = static_cast<float>(atan2(v.x, v.z)), hb = static_cast<float>(atan2(b.x, b.z));
    // The difference is in radians and is not wrapped, so it can lie outside -pi to pi. First (1,
    // 0, 0) and second (0, 0, 1) give 1.571 - 0.
    r->Set_Float(ha - hb);
}
// The component is fixed at compile time: 0 is x, 1 is y, and any other number is z.
template <int I>
void B_GetVector(Script_Args &a, MT7_CONSTANT *r)
{
    const FVECTOR v = Vector(a);
    r->Set_Float(I == 0 ? v.x : I == 1 ? v.y : v.z);
}
template <int I>
void B_SetVector(Script_Args &a, MT7_CONSTANT *r)
{
    const float f = Float(a);
    // This is a copy off the stack, so the change reaches the script only as the result.
    // B_SetVector<1> on (1, 2, 3) with 9 answers (1, 9, 3).
    FVECTOR v = Vector(a);
    (I == 0 ? v.x : I == 1 ? v.y : v.z) = f;
    r->Set_Vector(v.x, v.y, v.z);
}

// ---- the world ---------------------------------------------------------------

void B_SetWaterLevel(Script_Args &a, MT7_CONSTANT *) { SetWaterLevel(Float(a)); }
void B_SetWeatherType(Script_Args &a, MT7_CONSTANT *) { SetWeatherType(Int(a)); }
void B_SetWeather(Script_Args &a, MT7_CONSTANT *) { SetWeather(Int(a)); }
void B_SetWind(Script_Args &a, MT7_CONSTANT *)
{
    const float turbulence = Float(a);
    psSetGlobalWindVariables(Wide(Vector(a)), turbulence);
}
void B_BeginFade(Script_Args &a, MT7_CONSTANT *)
{
    const float seconds = Float(a);
    const int in = Int(a);
    // Null and -1 stand where B_BeginFadeNotify passes the calling script and one of its state
    // numbers: this fade names nobody to tell.
    if (World)
        World->Begin_Fade(in != 0, seconds, nullptr, -1);
}
void B_BeginFadeNotify(Script_Args &a, MT7_CONSTANT *)
{
    const int state = Int(a);
    const float seconds = Float(a);
    const int in = Int(a);
    if (World)
        World->Begin_Fade(in != 0, seconds, Current_Script, state);
}
void B_GetTimeStep(Script_Args &, MT7_CONSTANT *r) { r->Set_Float(static_cast<float>(GlobalTimeStep)); }
void B_SaveMission(Script_Args &a, MT7_CONSTANT *)
{
    // The copy gives the call a writable buffer of its own, apart from the text held by the
    // script's project.
    std::string name = String(a);
    if (World)
        World->SaveANNFile(&name[0]);
}
void B_ActivateFountain(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    std::string name = String(a);
    if (World && World->GetFountainManager())
        World->GetFountainManager()->Set_Fountain_Active(&name[0], on != 0);
}
// Switches every light of the world of exactly that name on or off.
void B_ActivateLight(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    const char *name = String(a);
    if (!World || !Global_Light_List || !name)
        return;
    // Begin and Next keep the position inside the list itself, so nothing in this loop may start
    // another walk of the same list.
    for (Object_Class **o = Global_Light_List->Begin(); o; o = Global_Light_List->Next()) {
        CLight_Class *light = static_cast<CLight_Class *>(*o);
        if (light->Name && strcmp(light->Name, name) == 0)
            light->On = on != 0;
    }
}
void B_TacticalAccess(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (World)
        World->EnableTacticalMap(on != 0);
}
void B_MissionOver(Script_Args &a, MT7_CONSTANT *)
{
    const int outcome = Int(a);
    if (World)
        World->Terminate(0.0f, static_cast<GAME_RESULT>(Script_Mission_Result(outcome)), false);
}
void B_MissionOverLater(Script_Args &a, MT7_CONSTANT *)
{
    const float delay = Float(a);
    const int outcome = Int(a);
    if (World)
        World->Terminate(delay, static_cast<GAME_RESULT>(Script_Mission_Result(outcome)), false);
}

// ---- states and signals --------------------------------------------------------

template <bool ON>
void B_State(Script_Args &a, MT7_CONSTANT *)
{
    // The script's state number is not a position in states: stateIndex translates it, and a
    // negative entry means the script has no such state.
    const int n = Int(a);
    Script_Context_Class *c = Current_Script ? Current_Script->context : nullptr;
    // The range tests must stand before stateIndex[n], since they keep the index inside the table.
    if (!c || n < 0 || n >= STATE_LIMIT || c->stateIndex[n] < 0)
        return;
    uint8_t &flags = c->states[c->stateIndex[n]].flags;
    // Only the enabled bit changes; the state's other flags keep their values.
    flags = ON ? (flags | STATE_ENABLED) : (flags & ~STATE_ENABLED);
}
template <bool MISSION>
void B_Signal(Script_Args &a, MT7_CONSTANT *)
{
    const int n = Int(a);
    if (World && Script_Signal_Number(n))
        World->Signal_Brain(static_cast<unsigned long>(n), MISSION);
}
template <bool NAMED>
void B_UnitSignal(Script_Args &a, MT7_CONSTANT *)
{
    const int n = Int(a);
    Entity_Class *u = NAMED ? Find_Named_Unit(String(a)) : Find_ID_Unit(Int(a));
    // The number is checked last, so an unknown unit or one without a script is passed over
    // without a log line.
    if (u && u->GetScript() && Script_Signal_Number(n))
        u->GetScript()->TriggerState(n);
}
// The brain of the current AI unit's side (row 28) or of a given side (29).
void B_TeamSignal(Script_Args &a, MT7_CONSTANT *)
{
    const int n = Int(a);
    Entity_Class *u = Script_AI_Unit();
    // The world's script has no AI unit, so it finds no brain here and the signal is dropped;
    // B_TeamSignalSide, which names the side, does not need a unit.
    CBrain_Class *brain = u && Global_AI_Manager ? Global_AI_Manager->Find_Brain(u->GetSide()) : nullptr;
    if (brain && Script_Signal_Number(n))
        brain->TriggerState(static_cast<unsigned long>(n));
}
void B_TeamSignalSide(Script_Args &a, MT7_CONSTANT *)
{
    const int n = Int(a);
    const int side = Int(a);
    CBrain_Class *brain = Global_AI_Manager ? Global_AI_Manager->Find_Brain(side) : nullptr;
    if (brain && Script_Signal_Number(n))
        brain->TriggerState(static_cast<unsigned long>(n));
}
void B_Terminate(Script_Args &, MT7_CONSTANT *)
{
    if (Current_Script)
        Current_Script->Terminate(true);
}

// ---- single units ----------------------------------------------------------------

template <bool NAMED>
void B_SetSmoking(Script_Args &a, MT7_CONSTANT *)
{
    const int level = Int(a);
    Entity_Class *u = Unit<NAMED>(a);
    if (!u)
        return;
    // This keeps level - 1 at 0 or 1 in the call below: level 1 creates particles with 0, level 2
    // with 1.
    if (level < 0 || level > 2) {
        mt7_log(MT7_LOG_ERROR, "script %s: smoke level %d is not 0 to 2",
                Current_Script ? Current_Script->scriptName : "", level);
        return;
    }
    if (level == 0)
        u->KillDamageParticles();
    else
        u->CreateDamageParticles(static_cast<char>(level - 1));
}
// The persistent mark keeps a unit's script running after the unit died.
void B_Persistent(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    Entity_Class *u = Script_AI_Unit();
    CBrainContext *c = u ? u->GetBrain() : nullptr;
    if (!c)
        return;
    // The arithmetic is done in int, hence the cast back to the one-byte field. The other flag
    // bits are kept.
    c->flags = static_cast<unsigned char>(on ? c->flags | BRAIN_FLAG_PERSISTENT_SCRIPT
                                             : c->flags & ~BRAIN_FLAG_PERSISTENT_SCRIPT);
}
template <bool NAMED>
void B_SetFlags(Script_Args &a, MT7_CONSTANT *)
{
    const int flags = Int(a);
    Entity_Class *u = Unit<NAMED>(a);
    // The whole word is replaced, not merged: a script that wants to keep earlier flags must pass
    // them again, and 0 clears them all.
    if (u && u->GetBrain())
        u->GetBrain()->script_order_flags = static_cast<uint32_t>(flags);
}
template <bool NAMED>
void B_SetMoveAvoid(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (Entity_Class *u = Unit<NAMED>(a))
        u->SetMoveAvoid(on != 0);
}
void B_InstantDeathSelf(Script_Args &, MT7_CONSTANT *)
{
    if (Entity_Class *u = Script_AI_Unit())
        u->InstantDeath();
}
void B_InstantDeathNamed(Script_Args &a, MT7_CONSTANT *)
{
    if (Entity_Class *u = Find_Named_Unit(String(a)))
        u->InstantDeath();
}
template <bool NAMED>
void B_Kill(Script_Args &a, MT7_CONSTANT *)
{
    if (Entity_Class *u = Unit<NAMED>(a))
        u->Death();
}
void B_UserAlive(Script_Args &, MT7_CONSTANT *r)
{
    r->Set_Int(Global_User_Entity && Global_User_Entity->IsAlive() ? 1 : 0);
}
template <bool NAMED>
void B_IsAlive(Script_Args &a, MT7_CONSTANT *r)
{
    Entity_Class *u = Unit<NAMED>(a);
    // A unit down, or waiting out its death delay, is no longer alive to
    // the mission; nor is a building's wreck, which stays in the world
    // without a dead mark, its hit points below zero since the hit that
    // destroyed it.
    r->Set_Int(u && u->IsAlive() && !AI_Out_Of_Action(u) && u->GetLifePoints() >= 0 ? 1 : 0);
}
// A pilot counts as alive unless the world records him as lost.
int Script_Pilot_Alive(const char *pilot)
{
    // The answer is 0 only when there is a world, a name that is not empty and a status above 0. A
    // null name therefore counts as alive, which B_IsPilotAlive relies on for ids that have no
    // voice name.
    return World && pilot && pilot[0] && World->GetPilotStatus(pilot) > 0 ? 0 : 1;
}
void B_IsPilotAlive(Script_Args &a, MT7_CONSTANT *r)
{
    // Ids 7 to 17 are the squadmates by voice name; any other id is alive.
    const int id = Int(a);
    r->Set_Int(Script_Pilot_Alive(Script_Squadmate_Name(id)));
}
void B_IsPilotAliveNamed(Script_Args &a, MT7_CONSTANT *r)
{
    r->Set_Int(Script_Pilot_Alive(String(a)));
}
template <bool NAMED, bool ANGLES>
void B_Teleport(Script_Args &a, MT7_CONSTANT *)
{
    float angle[3] = {0, 0, 0};
    // The angles are popped only in the rows that carry them; in the others this loop would eat
    // the position. It counts down so that angle[0] ends up with the script's first angle.
    if (ANGLES)
        for (int i = 2; i >= 0; --i)
            angle[i] = Float(a);
    const FVECTOR p = Vector(a);
    Entity_Class *u = Unit<NAMED>(a);
    // The test comes after all the reads, so the cursor has passed every argument whether or not
    // the unit exists.
    if (!u)
        return;
    // Orders and movement are cleared before the move, so the unit does not set off from its new
    // place on orders given at the old one.
    u->PurgeOrders();
    u->Compute_Movement(0, 0);
    if (ANGLES) {
        Matrix_3D_Class frame = Script_Teleport_Frame(angle[0], angle[1], angle[2], p);
        u->Teleport(frame);
    } else {
        Vector_3D_Class at = Wide(p);
        u->Teleport(at);
    }
}
Vector_3D_Class Script_Unit_Position(Entity_Class *u)
{
    // The unit must not be null; both callers test it first.
    return u->Get_Transform()->Position();
}
template <bool BY_ID>
void B_GetUnitPosition(Script_Args &a, MT7_CONSTANT *r)
{
    // The flag is turned round because Unit expects true for a name. In the position and distance
    // rows <false> therefore means by name, the reverse of most other pairs in the table.
    Entity_Class *u = Unit<BY_ID ? false : true>(a);
    // An unknown unit falls back to the current AI unit, and with neither the answer is (0, 0, 0).
    if (!u)
        u = Script_AI_Unit();
    const Vector_3D_Class p = u ? Script_Unit_Position(u) : Vector_3D_Class(0, 0, 0);
    r->Set_Vector(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}
template <bool BY_ID>
void B_GetUnitDistance(Script_Args &a, MT7_CONSTANT *r)
{
    Entity_Class *u = Unit<BY_ID ? false : true>(a);
    // The answer is set before the early return, so a missing unit reads as distance 0. Unlike
    // B_GetUnitPosition there is no fallback to the current unit.
    r->Set_Float(0.0f);
    Entity_Class *self = Script_AI_Unit();
    if (!self || !u)
        return;
    Vector_3D_Class from = Script_Unit_Position(self), to = Script_Unit_Position(u);
    r->Set_Float(static_cast<float>(AILIB_true_distance(from, to)));
}
// ---- alert levels of a side ------------------------------------------------------

template <void (CBrain_Manager_Class::*SET)(unsigned, unsigned)>
void B_SetDefcon(Script_Args &a, MT7_CONSTANT *)
{
    const int level = Int(a);
    const int side = Int(a);
    // SET is a pointer to a manager method chosen by the table: row 68 sets the minimum, row 69
    // the maximum and row 71 the level itself.
    if (Global_AI_Manager)
        (Global_AI_Manager->*SET)(static_cast<unsigned>(side), static_cast<unsigned>(level));
}
void B_GetTeamDefcon(Script_Args &a, MT7_CONSTANT *r)
{
    const int side = Int(a);
    r->Set_Int(static_cast<int>(Global_AI_Manager ? Global_AI_Manager->GetDefcon(static_cast<unsigned>(side))
                                                  : DEFCON_NO_BRAIN));
}

void B_CycleWeapon(Script_Args &, MT7_CONSTANT *)
{
    if (Entity_Class *u = Script_AI_Unit())
        u->CycleWeapon();
}
// Rows that are never bound or have no effect: the arguments are taken
// (they are on the stack already) and nothing happens.
void B_Inert(Script_Args &, MT7_CONSTANT *) {}

// The position in this table is the row number, so an entry put in or taken out shifts every row
// behind it. The B_Inert entries hold places for that reason. Too few entries would still compile
// and leave null pointers at the end for Builtin_Call to jump through.
const Builtin_Routine BUILTIN_ROUTINES[75] = {
    B_Sin, B_Cos, B_Tan, B_Atan, B_Atan2, B_Rand, B_VectorScale, B_VectorSum, B_VectorMag, B_VectorAng,
    B_GetVector<0>, B_GetVector<1>, B_GetVector<2>, B_SetVector<0>, B_SetVector<1>, B_SetVector<2>,
    B_SetWaterLevel, B_SetWeatherType, B_SetWeather, B_SetWind, B_BeginFade, B_BeginFadeNotify,
    B_SetSmoking<false>, B_SetSmoking<true>, B_State<true>, B_State<false>, B_Signal<false>, B_Signal<true>,
    B_TeamSignal, B_TeamSignalSide,
    B_UnitSignal<false>, B_UnitSignal<true>, B_GetTimeStep, B_Terminate,
    B_Persistent,
    B_InstantDeathSelf, B_InstantDeathNamed, B_Kill<false>, B_Kill<true>,
    B_SetFlags<false>, B_SetFlags<true>, B_SetMoveAvoid<false>, B_SetMoveAvoid<true>,
    B_UserAlive, B_IsAlive<false>, B_IsAlive<true>, B_IsPilotAlive, B_IsPilotAliveNamed, B_SaveMission,
    B_ActivateFountain,
    B_ActivateLight,
    B_TacticalAccess, B_MissionOver, B_MissionOverLater,
    B_Teleport<true, false>, B_Teleport<false, false>, B_Teleport<true, true>, B_Teleport<false, true>,
    B_Inert, B_Inert, B_Inert, B_Inert,                // 58-61 never bound
    B_GetUnitPosition<false>, B_GetUnitPosition<true>, B_GetUnitDistance<false>, B_GetUnitDistance<true>,
    B_Inert, B_Inert,                                  // 66, 67 SetObjectiveStatus: no effect
    B_SetDefcon<&CBrain_Manager_Class::SetMinDefcon>, B_SetDefcon<&CBrain_Manager_Class::SetMaxDefcon>,
    B_GetTeamDefcon, B_SetDefcon<&CBrain_Manager_Class::SetDefcon>,
    B_CycleWeapon, B_CycleWeapon, B_CycleWeapon,
};

}  // namespace

// Rows 0 to 74 index the table above directly; the others subtract the first row of their table,
// so row 80 is scene entry 5 and row 200 is order entry 40. The tests must stay in rising order,
// because each subtraction counts on the lower rows having been dealt with. Rows from 230 up leave
// the result untouched.
void Builtin_Call(uint32_t row, Script_Args &args, MT7_CONSTANT *result)
{
    using namespace stdmt7;
    if (row < sizeof BUILTIN_ROUTINES / sizeof BUILTIN_ROUTINES[0])
        BUILTIN_ROUTINES[row](args, result);
    else if (row < ORDER_FIRST_ROW)
        SCENE_ROUTINES[row - SCENE_FIRST_ROW](args, result);
    else if (row < ORDER_FIRST_ROW + ORDER_ROWS)
        ORDER_ROUTINES[row - ORDER_FIRST_ROW](args, result);
}

Entity_Class *stdmt7::Self()
{
    return Current_AI_Entity;
}

const char *stdmt7::Caller()
{
    // An empty text instead of null lets callers pass this straight to a %s.
    return Current_Script ? Current_Script->scriptName : "";
}

void grab_int(Script_Args &args, int *out)
{
    *out = static_cast<int>(Grab_Word(args));
}

void grab_float(Script_Args &args, float *out)
{
    const uint32_t w = Grab_Word(args);
    // The word holds the float's bit pattern, so it is copied, not converted: 0x3F800000 becomes
    // 1.0, where a cast would give 1065353216.
    memcpy(out, &w, 4);
}

void grab_vector(Script_Args &args, FVECTOR *out)
{
    // x was pushed first and lies deepest, so the components come off as z, y, x. With at = 12
    // they are read from offsets 8, 4 and 0.
    grab_float(args, &out->z);
    grab_float(args, &out->y);
    grab_float(args, &out->x);
}

void grab_string(Script_Args &args, const char **out)
{
    // The read must come before the test of args.ok on the next line; a failed read gives number
    // 0, and only the mark tells it from a real string 0.
    const uint32_t n = Grab_Word(args) & 0xffff;
    *out = args.ok && Current_Script && Current_Script->project ? Current_Script->project->Lookup_String(n) : "";
}

void grab_complex(Script_Args &args, void *out, uint32_t n)
{
    // All or nothing: if fewer than n bytes are left, out is zeroed in full and the cursor does
    // not move. With at = 16 and n = 12, bytes 4 to 15 are copied in stack order.
    if (!args.ok || args.at < n) {
        args.ok = false;
        memset(out, 0, n);
        return;
    }
    args.at -= n;
    memcpy(out, args.stack + args.at, n);
}

void str2name(const char *text, ACCESS_NAME *out)
{
    // The swapped argument types select the other str2name overload, so this is not a call to
    // itself.
    str2name(*out, text);
}

const char *Script_Squadmate_Name(int id)
{
    if (id < SCRIPT_ID_FIRST_VOICE || id > SCRIPT_ID_LAST_VOICE || !Global_Dialog_Manager)
        return nullptr;
    // The dialog manager counts from 0: id 7 asks for index 0 and id 17 for index 10.
    return Global_Dialog_Manager->SquadMateName(static_cast<unsigned>(id - SCRIPT_ID_FIRST_VOICE));
}

Entity_Class *Find_ID_Unit(int id)
{
    switch (id) {
    case 0:
    // Both ids give the same unit; they part only in B_SetUnitFocus, which treats 6 as a focus by
    // squad.
    case 6: return Global_User_Entity;
    case 4: return Script_AI_Unit();
    case 1:
    case 2:
    case 3:
    case 5: return Script_Contact(id);
    default: break;
    }
    // Ids 7 to 23 are the player's squadmates: by voice name, then by place.
    CBrainContext *player = Global_User_Entity ? Global_User_Entity->GetBrain() : nullptr;
    // From here on an id needs the player's squad, so without a player, a brain or a squad the
    // answer is null.
    Squad_Class *squad = player ? player->squad : nullptr;
    if (!squad)
        return nullptr;
    if (id >= SCRIPT_ID_FIRST_VOICE && id <= SCRIPT_ID_LAST_VOICE)
        return squad->GetSquadMateByName(const_cast<char *>(Script_Squadmate_Name(id)));
    // Ids 18 to 23 count by squad id (even: Alpha slot, odd: Bravo slot),
    // as every other script and menu numbers followers, not by the brain
    // context's member number (Bravo slots from 4): so id 18 + n is the
    // n-th follower to join, and the six ids reach the first six followers
    // rather than four of Alpha and two of Bravo.
    if (id >= SCRIPT_ID_FIRST_MEMBER && id <= SCRIPT_ID_LAST_MEMBER)
        return squad->GetSquadMateByID(id - SCRIPT_ID_FIRST_MEMBER);
    return nullptr;
}

Entity_Class *Find_Named_Unit(const char *name)
{
    if (!Global_AI_Manager || !name)
        return nullptr;
    ACCESS_NAME n;
    str2name(n, name);
    return Global_AI_Manager->FindNamed(&n);
}

int Script_Mission_Result(int outcome)
{
    // 0 stays 0, 2 becomes 1, and every other outcome, 1 and negative numbers included, becomes 2.
    return outcome == 0 ? 0 : outcome == 2 ? 1 : 2;
}

Matrix_3D_Class Script_Teleport_Frame(float a, float b, float c, const FVECTOR &position)
{
    // The angles arrive in degrees and are scaled here, 90 to about 1.5708; a caller that already
    // holds radians must not use this.
    return Matrix_3D_Class(a * stdmt7::DEGREE, b * stdmt7::DEGREE, c * stdmt7::DEGREE, Wide(position));
}

float Script_Rand_Float(int draw)
{
    // The product is formed in double and then rounded to float. Draw 1073741824 gives 0.5, but
    // 2147483647 rounds up to 1.0, and the next line turns that into the largest float below 1,
    // about 0.99999994.
    const float f = static_cast<float>(draw * (1.0 / 2147483648.0));
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

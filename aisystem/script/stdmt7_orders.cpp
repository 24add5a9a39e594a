// Built-in rows 160 to 229: preferred tactics, targeting, focus, timers,
// direct movement, attacks, artillery, squads, lights and effects, notify
// texts, the AI's switch and the script log. Squads and engine objects
// travel in scripts as handles (aisystem/script/script_handles.h), checked
// at each use. Rows bound by scripts but without an effect take nothing.
#include <cstdio>
#include <cstring>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/script/script_handles.h"
#include "aisystem/script/script_log.h"
#include "aisystem/script/stdmt7_local.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/artillery.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/math3d.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/object.h"


namespace stdmt7 {
namespace {

// Carries out the orders a script gives to units, squads, effects and the message line. Each
// routine first takes its arguments, then resolves a unit, a name or a handle, and passes over a
// target it cannot find. Many orders only write fields of a unit's CBrainContext, while others go
// straight to the entity, a manager or an engine list. Variants of one order by id, by name or for
// the running unit share a template or a helper such as Set_Focus, Set_Speed or Form_Squad.
// Builtin_Call reaches the routines through ORDER_ROUTINES, at the row number less 160.
constexpr float KMH_TO_MS = 0.278f;   // script speeds are in km/h
// At or below this top speed Set_Speed uses factor 0 and does not divide.
constexpr float LEAST_TOP_SPEED = 0.00001f;
constexpr float LIGHT_FALLOFF = 16.0f;
// Find_ID_Unit gives the user's unit for 6 as it does for 0, so this number alone carries the wish
// to focus by squad.
constexpr int FOCUS_BY_SQUAD_ID = 6;

void B_Nothing(Script_Args &, MT7_CONSTANT *) {}
void B_TakeInt(Script_Args &a, MT7_CONSTANT *) { Int(a); }
void B_TakeTwoInts(Script_Args &a, MT7_CONSTANT *)
{
    Int(a);
    Int(a);
}
void B_TakeStringInt(Script_Args &a, MT7_CONSTANT *)
{
    // The int was pushed after the string, so it comes off first. The values are dropped; only the
    // cursor moves.
    Int(a);
    String(a);
}
void B_BestTactic(Script_Args &, MT7_CONSTANT *r) { r->Set_Int(0); }
void B_BestTacticNamed(Script_Args &a, MT7_CONSTANT *r)
{
    String(a);
    r->Set_Int(0);
}

// ---- preferred tactics -------------------------------------------------------------

Base_Tactical_Class *Tactic_Named(const char *name)
{
    return Global_Tactical_Manager && name ? Global_Tactical_Manager->FindUnitTacticByName(name) : nullptr;
}
// PREFERENCE is a pointer to a field of the brain context, so one body serves both the combat and
// the non-combat row.
template <Base_Tactical_Class *CBrainContext::*PREFERENCE>
void B_PreferTactic(Script_Args &a, MT7_CONSTANT *)
{
    const char *name = String(a);
    // A name that matches no tactic stores null and so clears the preference. B_SetGeneralTactic
    // differs: there an unknown name leaves all three fields alone.
    if (Self() && Self()->GetBrain())
        Self()->GetBrain()->*PREFERENCE = Tactic_Named(name);
}
void B_SetGeneralTactic(Script_Args &a, MT7_CONSTANT *)
{
    Base_Tactical_Class *tactic = Tactic_Named(String(a));
    CBrainContext *c = Self() ? Self()->GetBrain() : nullptr;
    if (c && tactic)
        c->combat_tactic = c->post_combat_tactic = c->non_combat_tactic = tactic;
}
template <bool NAMED>
void B_ActivateFreeRange(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    const float radius = Float(a);
    Entity_Class *u = Unit<NAMED>(a);
    // The radius is written only when on is not 0; with 0 the field keeps its value, though both
    // arguments are still taken.
    if (on && u && u->GetBrain())
        u->GetBrain()->free_range_radius = radius;
}

// ---- targeting and focus ------------------------------------------------------------

template <bool NAMED>
void B_LookAt(Script_Args &a, MT7_CONSTANT *)
{
    Entity_Class *u = Unit<NAMED>(a);
    if (Self() && Living(u))
        Self()->LockTarget(u);
}
template <bool NAMED>
void B_CanTarget(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (Entity_Class *u = Unit<NAMED>(a))
        u->SetCanTarget(on != 0);
}
template <bool NAMED>
void B_SetInvincible(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (Entity_Class *u = Unit<NAMED>(a)) {
        uint32_t &flags = *u->GetGameFlags();
        // The flags are changed in place through the reference, and only the no-damage bit moves.
        flags = on ? flags | OBJ_FLAG_NO_DAMAGE : flags & ~OBJ_FLAG_NO_DAMAGE;
    }
}
void Set_Focus(Entity_Class *u, bool by_squad, MT7_CONSTANT *r)
{
    CBrainContext *c = Self() ? Self()->GetBrain() : nullptr;
    // Living also rejects null, so an unknown target and a dead one both end in the answer 0.
    const bool set = c && Living(u);
    if (set)
        c->SetFocusUnit(u, by_squad);
    r->Set_Int(set ? 1 : 0);
}
void B_SetUnitFocusNamed(Script_Args &a, MT7_CONSTANT *r) { Set_Focus(Unit<true>(a), false, r); }
void B_SetUnitFocus(Script_Args &a, MT7_CONSTANT *r)
{
    // The id is kept because it is used twice: to find the unit and to tell whether the focus is
    // by squad.
    const int id = Int(a);
    Set_Focus(Find_ID_Unit(id), id == FOCUS_BY_SQUAD_ID, r);
}
void B_SetTimerSeconds(Script_Args &a, MT7_CONSTANT *)
{
    const int state = Int(a);
    const float seconds = Float(a);
    if (Global_AI_Manager && Current_Script)
        Global_AI_Manager->AddTimer(Current_Script, seconds, state);
}
void B_SetTimerFrames(Script_Args &a, MT7_CONSTANT *)
{
    const int state = Int(a);
    // The int type is what sets this AddTimer call apart from the one in B_SetTimerSeconds; as a
    // float the count would be taken for seconds.
    const int frames = Int(a);
    if (Global_AI_Manager && Current_Script)
        Global_AI_Manager->AddTimer(Current_Script, frames, state);
}

// ---- direct movement -------------------------------------------------------------------

void Set_Speed(Entity_Class *u, float speed)
{
    CBrainContext *c = u ? u->GetBrain() : nullptr;
    if (!c)
        return;
    const float top = u->GetMaxSpeed();
    // A speed of 50 km/h is 13.9 m/s, which for a unit with a top speed of 27.8 gives factor 0.5.
    float factor = top > LEAST_TOP_SPEED ? speed * KMH_TO_MS / top : 0.0f;
    // The factor is held between -1 and 1, so a speed above the unit's top gives 1. The sign of a
    // negative speed is kept.
    factor = factor > 1.0f ? 1.0f : factor < -1.0f ? -1.0f : factor;
    c->speed_factor = factor;
}
void B_SetSpeed(Script_Args &a, MT7_CONSTANT *) { Set_Speed(Self(), Float(a)); }
void B_SetSpeedNamed(Script_Args &a, MT7_CONSTANT *)
{
    const float speed = Float(a);
    Set_Speed(Unit<true>(a), speed);
}
// The unit id comes last.
void B_SetSpeedOf(Script_Args &a, MT7_CONSTANT *)
{
    // Here the unit id is on top and the speed below it, the reverse of B_SetSpeedNamed. The two
    // reads cannot be swapped.
    Entity_Class *u = Unit<false>(a);
    Set_Speed(u, Float(a));
}
void B_ComputeMovement(Script_Args &a, MT7_CONSTANT *)
{
    const float throttle = Float(a);
    const float turn = Float(a);
    // Turn is the script's first argument and goes in as it is; throttle changes sign, so a
    // script's 1 is passed as -1.
    if (Self())
        Self()->Compute_Movement(turn, -throttle);
}
template <bool NAMED>
void B_SetRotation(Script_Args &a, MT7_CONSTANT *)
{
    // The angles come off last first, so the deepest one, first, leads in the frame. They are
    // radians from here on and go straight to the matrix; Script_Teleport_Frame would scale them a
    // second time.
    const float c = Float(a) * DEGREE, b = Float(a) * DEGREE, first = Float(a) * DEGREE;
    Entity_Class *u = Unit<NAMED>(a);
    if (!u)
        return;
    // The frame is built at the unit's present position, so the teleport changes only how it is
    // turned.
    Matrix_3D_Class frame(first, b, c, u->Get_Transform()->Position());
    u->Teleport(frame);
}
template <bool NAMED>
void B_Attack(Script_Args &a, MT7_CONSTANT *)
{
    Entity_Class *target = Unit<NAMED>(a);
    Entity_Class *u = Self();
    if (!u || !target)
        return;
    u->ForceEngagement(target);
    // A unit without a brain still gets the engagement above; only the tactic is left out.
    if (CBrainContext *c = u->GetBrain())
        c->non_combat_tactic = Tactic_Named("HuntTarget");
}
void B_ArtilleryStrike(Script_Args &a, MT7_CONSTANT *)
{
    const int shells = Int(a);
    const float delay = Float(a);
    const Vector_3D_Class target = Wide(Vector(a));
    char name[] = "Artillery";
    CArtilleryStrike *strike = new CArtilleryStrike(name, target, delay, shells, false);
    if (Global_Dynamic_List) {
        // The list gets a reference of its own, and the Release below gives up the one held here
        // since new. Without a list, that Release gives up the only reference.
        strike->Add_Ref();
        Global_Dynamic_List->Append(strike);
    }
    strike->Release();
}
template <bool NAMED, bool BRAKE>
void B_Stop(Script_Args &a, MT7_CONSTANT *)
{
    Entity_Class *u = Unit<NAMED>(a);
    if (!Living(u))
        return;
    u->PurgeOrders();
    u->Compute_Movement(0, 0);
    // Rows 201 and 202 end here with orders purged and movement at zero; rows 203 and 204 go on to
    // fix the unit to the spot where it stands.
    if (!BRAKE)
        return;
    u->EnterStaticMode();
    Vector_3D_Class here = u->Get_Transform()->Position();
    u->LockPosition(here);
}

// ---- squads ------------------------------------------------------------------------------

Squad_Manager_Class *Side_Squads(int side)
{
    CBrain_Class *brain = Global_AI_Manager ? Global_AI_Manager->Find_Brain(side) : nullptr;
    return brain ? brain->squadManager : nullptr;
}
void Form_Squad(Entity_Class *leader, MT7_CONSTANT *r)
{
    // Every path that forms no squad leaves handle 0, which B_AddToSquad and B_ActivateSquad take
    // as no squad.
    r->Set_Int(0);
    Squad_Manager_Class *squads = leader ? Side_Squads(leader->GetSide()) : nullptr;
    if (squads)
        r->Set_Int(Script_Handle_Squad(squads->Form_Squad(leader)));
}
void B_FormSquad(Script_Args &, MT7_CONSTANT *r) { Form_Squad(Self(), r); }
template <bool NAMED>
void B_FormSquadOf(Script_Args &a, MT7_CONSTANT *r) { Form_Squad(Unit<NAMED>(a), r); }
void B_AddToSquad(Script_Args &a, MT7_CONSTANT *)
{
    // The unit's name is on top and the squad handle below it, so the unit has to be read first.
    Entity_Class *u = Unit<true>(a);
    const int handle = Int(a);
    Squad_Class *squad = handle ? Script_Squad_Of(handle) : nullptr;
    if (squad && u)
        squad->Add_To_Squad(u, nullptr);
}
void B_ActivateSquad(Script_Args &a, MT7_CONSTANT *)
{
    const int handle = Int(a);
    Squad_Class *squad = handle ? Script_Squad_Of(handle) : nullptr;
    // The squad's own side picks the manager, not the side of the unit whose script is running.
    Squad_Manager_Class *squads = squad ? Side_Squads(squad->GetSide()) : nullptr;
    if (squads)
        squads->Add_Squad(squad);
}

// ---- lights and effects -----------------------------------------------------------------

void B_AttachLight(Script_Args &a, MT7_CONSTANT *)
{
    const float value = Float(a);
    const int handle = Int(a);
    Object_Class *object = handle ? Script_Object_Of(handle) : nullptr;
    if (!object)
        return;
    // The light holds its own reference to the object it shines from. The
    // camera's light list keeps the reference it is handed (it adds none),
    // so ours goes to it; a full camera or none takes nothing.
    CSpherical_Light *light = new CSpherical_Light("ExpLgt", object, value, LIGHT_FALLOFF);
    if (Global_Camera && Global_Camera->GetTotalLights() < Global_Camera->Max_Lights)
        Global_Camera->Add_Light(light);
    else
        light->Release();
}
void B_ActivateFX(Script_Args &a, MT7_CONSTANT *)
{
    const int handle = Int(a);
    Object_Class *effect = handle ? Script_Object_Of(handle) : nullptr;
    if (!effect)
        return;
    for (Object_List *list : {Global_Display_List, Global_Dynamic_List})
        if (list) {
            // Each list that takes the effect gets its own reference. The one behind the script's
            // handle is separate and stays until B_ReleaseFX drops it.
            effect->Add_Ref();
            list->Append(effect);
        }
}
void B_ReleaseFX(Script_Args &a, MT7_CONSTANT *)
{
    const int handle = Int(a);
    // The script's reference is its handle's: the handle goes with it.
    if (handle && Script_Object_Of(handle))
        Script_Handle_Drop(handle);
}

// ---- messages, the AI's switch and the log ---------------------------------------------

// The text goes through "%s", never as the format itself: a mission's or
// the text table's per cent sign would otherwise make the console read
// arguments that were never passed.
// The line is logged as well: what a mission told its player is read back
// from the log by the runs that play it.
void Notify(const char *text)
{
    // A null text shows and logs nothing, which B_RegisterText relies on when there is no world to
    // look the number up in.
    if (Global_Console && text) {
        Global_Console->SetNotifyText("%s", text);
        mt7_log(MT7_LOG_INFO, "script: the message line reads \"%s\"", text);
    }
}
void B_RegisterString(Script_Args &a, MT7_CONSTANT *) { Notify(String(a)); }
void B_RegisterText(Script_Args &a, MT7_CONSTANT *)
{
    const int number = Int(a);
    Notify(World ? World->LookupText(number) : nullptr);
}
void B_AutoSetAll(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    if (Global_AI_Manager)
        Global_AI_Manager->Auto_Set(on != 0);
}
void B_AutoSetSide(Script_Args &a, MT7_CONSTANT *)
{
    const int on = Int(a);
    const int side = Int(a);
    CBrain_Class *brain = Global_AI_Manager ? Global_AI_Manager->Find_Brain(side) : nullptr;
    if (brain)
        brain->Auto_Set(on != 0);
}
void B_BeginLog(Script_Args &a, MT7_CONSTANT *) { Script_Log_Open(String(a)); }
void B_EndLog(Script_Args &, MT7_CONSTANT *) { Script_Log_Close(); }
void B_LogInt(Script_Args &a, MT7_CONSTANT *)
{
    // The longest case, -2147483648 with the newline and the end mark, takes 13 characters.
    char text[32];
    snprintf(text, sizeof text, "%d\n", Int(a));
    log_message(text);
}
void B_LogFloat(Script_Args &a, MT7_CONSTANT *)
{
    // Three decimals are always written, so 1.5 becomes 1.500. The largest float has 39 digits
    // before the point and fits with sign, decimals, newline and end mark in 46 characters.
    char text[64];
    snprintf(text, sizeof text, "%3.3f\n", static_cast<double>(Float(a)));
    log_message(text);
}
void B_LogVector(Script_Args &a, MT7_CONSTANT *)
{
    const FVECTOR v = Vector(a);
    // Three numbers of at most 44 characters each, with the frame around them, need 141.
    char text[160];
    snprintf(text, sizeof text, "VEC<%3.3f,%3.3f,%3.3f>\n", static_cast<double>(v.x), static_cast<double>(v.y),
             static_cast<double>(v.z));
    log_message(text);
}
// The text goes out as it stands; the number and vector rows add a newline, this one does not.
void B_LogText(Script_Args &a, MT7_CONSTANT *) { log_message(String(a)); }

}  // namespace

// Entry 0 is row 160, so the B_Nothing entries must stay to keep later rows in place: row 200 is
// entry 40, B_ArtilleryStrike. The order of a pair is not uniform: B_LookAt has the name variant
// first, B_CanTarget the id variant.
const Builtin_Routine ORDER_ROUTINES[ORDER_ROWS] = {
    // 160-171 tactics
    B_Nothing, B_TakeInt, B_TakeTwoInts, B_TakeStringInt, B_BestTactic, B_BestTacticNamed,
    B_PreferTactic<&CBrainContext::combat_tactic>, B_PreferTactic<&CBrainContext::non_combat_tactic>,
    B_SetGeneralTactic, B_ActivateFreeRange<false>, B_ActivateFreeRange<true>, B_TakeInt,
    // 172-181 targeting, focus, timers
    B_LookAt<true>, B_LookAt<false>, B_CanTarget<false>, B_CanTarget<true>, B_SetInvincible<false>,
    B_SetInvincible<true>, B_SetUnitFocusNamed, B_SetUnitFocus, B_SetTimerSeconds, B_SetTimerFrames,
    // 182-188 orders without an effect
    B_Nothing, B_Nothing, B_Nothing, B_Nothing, B_Nothing, B_Nothing, B_Nothing,
    // 189-204 movement and attacks
    B_SetSpeed, B_SetSpeedNamed, B_SetSpeedOf, B_ComputeMovement, B_SetRotation<false>, B_SetRotation<true>,
    B_Attack<false>, B_Attack<true>, B_Nothing, B_Nothing, B_Nothing, B_ArtilleryStrike, B_Stop<false, false>,
    B_Stop<true, false>, B_Stop<false, true>, B_Stop<true, true>,
    // 205-214 squads
    B_FormSquad, B_FormSquadOf<false>, B_FormSquadOf<true>, B_AddToSquad, B_Nothing, B_Nothing, B_Nothing,
    B_Nothing, B_ActivateSquad, B_Nothing,
    // 215-221 lights, effects, messages, the AI's switch
    B_AttachLight, B_ActivateFX, B_ReleaseFX, B_RegisterString, B_RegisterText, B_AutoSetAll, B_AutoSetSide,
    // 222-229 the log
    B_BeginLog, B_EndLog, B_LogInt, B_LogFloat, B_LogVector, B_LogText, B_Nothing, B_Nothing,
};

}  // namespace stdmt7

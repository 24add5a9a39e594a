/*
 * Two jobs share this code: console commands that inspect or steer the AI, and a text overlay that
 * shows one unit's AI state. The commands parse their numbers, then set a switch, call the brain
 * manager or change the chosen unit. On drawing, Submit_Geometry leads to DisplayDebugData, which
 * has a Debug_Page append the selected page to debug_text through AddToDebugString, then draws
 * that text and empties it. The commands and the overlay meet in Chosen_Unit and in the manager's
 * page number and display switch.
 */
#include "aisystem/brain/ai_debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/pathfinding.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/object.h"
#include "simnet/network.h"
#include "terrain/terrain.h"

unsigned char AICMD_Allow_Complex_Vision = 1;
unsigned char AICMD_Do_Objects = 1;
unsigned char AICMD_Do_Targets = 0, AICMD_Show_Collisions = 0, AICMD_EScan = 0, AICMD_Do_IPaths = 0;
unsigned char path_on_hold = 0;
unsigned char ping_display = 0;

namespace {

constexpr float END_MISSION_DELAY = 4.0f;
constexpr unsigned DEBUG_X = 300, DEBUG_Y = 300;
constexpr float DEBUG_SCALE = 0.7f;
constexpr unsigned DEBUG_COLOUR = 0xFFFFFFFFu;
// Size of the stack buffer for the first formatting pass, not a limit on the text:
// AddToDebugString takes a second pass for longer output.
constexpr size_t DEBUG_CHUNK = 512;
// Scales the accuracy for display alone: a unit's value of 1.0 is printed as 0.3000.
constexpr float ACCURACY_SHOWN = 0.3f;

// Assign it through AI_Debug_Set_Current_Unit, which keeps the count balanced; a plain assignment
// would leak the old reference and hold the new unit without one.
Entity_Class *Chosen_Unit = nullptr;   // one reference

// The number typed after the command, when there is one.
bool One_Number(int count, const char *text, int &n)
{
    // When no number can be read, n keeps the value the caller gave it. Handlers with a default
    // rely on that and ignore the result.
    return count > 0 && text && sscanf(text, "%d", &n) == 1;
}
bool Two_Numbers(int count, const char *text, int &a, int &b)
{
    // With a single number typed, a is already overwritten although the result is false, so
    // callers must leave before using either value.
    return count > 0 && text && sscanf(text, "%d %d", &a, &b) == 2;
}

// Passes both integers on whatever the format holds, so a format may use up to two %d and no other
// conversion.
void Notice(const char *format, int a = 0, int b = 0)
{
    if (Global_Console)
        Global_Console->SetNotifyText(format, a, b);
}

// A byte switch: set from the number, or toggled without one.
void Switch(unsigned char &flag, int count, const char *text)
{
    int n;
    // Typing 5 stores 1, typing 0 stores 0, and a bare command inverts the flag. n is read only
    // after One_Number has filled it.
    flag = One_Number(count, text, n) ? n != 0 : !flag;
}
// A bool cannot bind to an unsigned char reference, so switches of that type need this overload.
void Switch(bool &flag, int count, const char *text)
{
    int n;
    flag = One_Number(count, text, n) ? n != 0 : !flag;
}

// With a side number the change goes to that side's brain; without one it goes to the manager, for
// all teams at once.
void Team_Auto(int count, const char *text, bool on)
{
    int side;
    if (!Global_AI_Manager)
        return;
    if (One_Number(count, text, side)) {
        if (CBrain_Class *brain = Global_AI_Manager->Find_Brain(side))
            brain->Auto_Set(on);
        Notice(on ? "AUTOPILOT Team %d is ON" : "AUTOPILOT Team %d is OFF", side);
        return;
    }
    Global_AI_Manager->Auto_Set(on);
    Notice(on ? "All AUTOPILOTs ON" : "All AUTOPILOTs OFF");
}

}  // namespace

Entity_Class *AI_Debug_Current_Unit()
{
    // The pointer is returned without an added reference, so callers must not release it. It can
    // be null when neither a choice nor a player's unit exists, and callers test for that.
    if (Chosen_Unit)
        return Chosen_Unit;
    return World ? World->GetUserEntity() : Global_User_Entity;
}

void AI_Debug_Set_Current_Unit(Entity_Class *unit)
{
    // The new reference is taken before the old one is dropped. If the same unit is chosen again
    // and this was its last reference, the opposite order could destroy it before it is kept.
    if (unit)
        unit->Add_Ref();
    if (Chosen_Unit)
        Chosen_Unit->Release();
    Chosen_Unit = unit;
}

// ---- command handlers ------------------------------------------------------------

void kill_named(int count, char *text)
{
    Entity_Class *unit = nullptr;
    if (count > 0) {
        // The lookup works on the 8-byte form, so a longer typed name is cut to its first 8
        // characters. A typed name that finds nothing does not fall back to the current unit.
        ACCESS_NAME name;
        str2name(name, text);
        unit = Global_AI_Manager ? Global_AI_Manager->FindNamed(&name) : nullptr;
    } else {
        unit = AI_Debug_Current_Unit();
    }
    if (unit)
        unit->Death();
}

void set_ai_vision(int count, char *text)
{
    Switch(AICMD_Allow_Complex_Vision, count, text);
    Notice("AI Complex Vision=%d", AICMD_Allow_Complex_Vision);
}

void set_team_defcon(int count, char *text)
{
    int side, level;
    // Both numbers are required; with fewer the command ends without a notice.
    if (!Two_Numbers(count, text, side, level))
        return;
    Notice("Team %d to DEFCON%d", side, level);
    if (Global_AI_Manager)
        Global_AI_Manager->SetDefcon(static_cast<unsigned>(side), static_cast<unsigned>(level));
}

void set_ai_debug(int count, char *text)
{
    int page;
    if (!Global_AI_Manager)
        return;
    // A number both picks the page and turns the display on, so a page change needs one command.
    // Without a number the display goes off and the page setting is not touched.
    if (One_Number(count, text, page)) {
        Global_AI_Manager->SetDebugData(static_cast<unsigned>(page));
        Global_AI_Manager->SetDebugDisplay(true);
    } else {
        Global_AI_Manager->SetDebugDisplay(false);
    }
}

void set_ping_debug(int, char *)
{
    // The new state is worked out first and stored last, so the manager's display and ping_display
    // get the same value. Turning it off hides the overlay whichever page it was showing.
    const bool on = !ping_display;
    if (Global_AI_Manager) {
        if (on)
            Global_AI_Manager->SetDebugData(AI_DEBUG_LATENCY_PAGE);
        Global_AI_Manager->SetDebugDisplay(on);
    }
    ping_display = on;
}

void set_showvectors(int count, char *text)
{
    int code;
    if (One_Number(count, text, code)) {
        // A typed code is both filter and switch: 0 turns the vectors off and stores 0. The bare
        // command flips the switch and keeps the last code, so the same vectors come back.
        DebugVectors = code != 0;
        DebugVectorCode = static_cast<uint32_t>(code);
    } else {
        DebugVectors = !DebugVectors;
    }
}

void set_showpath(int count, char *text) { Switch(AICMD_Do_Paths, count, text); }

// Releases a hold; this command has no way to set one.
void set_phold(int, char *) { path_on_hold = 0; }

void set_team_class_focus(int count, char *text)
{
    int side, unit_class;
    if (!Two_Numbers(count, text, side, unit_class) || !Global_AI_Manager)
        return;
    // When the class has no units on that side, or the side has no brain, the manager falls back
    // to its full unit list, though the notice still names the team and class.
    Global_AI_Manager->Set_Focus_List(side, unit_class);
    Notice("Camera Target Team %d, Class %d", side, unit_class);
}

void set_user_focus(int, char *)
{
    // The choice stays with this unit object, held by reference, even if the player's unit later
    // becomes a different one.
    if (Global_User_Entity && Global_User_Entity->IsAlive())
        AI_Debug_Set_Current_Unit(Global_User_Entity);
}

void set_target_focus(int, char *)
{
    // Each step may yield null, and the next is then skipped. Without a live target the earlier
    // choice stays in force.
    CFireControl *panel = Global_User_Entity ? Global_User_Entity->GetFireControlPanel() : nullptr;
    CTargetingReticle *reticle = panel ? panel->GetTargetingReticle() : nullptr;
    Entity_Class *target = reticle ? reticle->GetTargetEntity() : nullptr;
    if (target && target->IsAlive())
        AI_Debug_Set_Current_Unit(target);
}

void team_auto_on(int count, char *text) { Team_Auto(count, text, true); }
void team_auto_off(int count, char *text) { Team_Auto(count, text, false); }

void show_tactical_objects(int count, char *text)
{
    Switch(AICMD_All_Tactical_Objects, count, text);
    Notice("Tactical Map Objects %d", AICMD_All_Tactical_Objects ? 1 : 0);
}

void show_wireframe(int, char *)
{
    if (Terrain)
        Terrain->ToggleWireFrame();
}

void show_frame_debug(int count, char *text)
{
    // The default of 1 makes the bare command turn the display on; unlike the Switch commands it
    // does not toggle, and turning it off takes an explicit 0.
    int n = 1;
    One_Number(count, text, n);
    ShowFrameDebugging = n != 0;
}

void ShowOcclusion(int count, char *text)
{
    // Same rule as show_frame_debug: no number means on, 0 means off.
    int n = 1;
    One_Number(count, text, n);
    ShowOcclusionMap = n != 0;
}

void set_target_invincible(int, char *)
{
    Entity_Class *unit = AI_Debug_Current_Unit();
    if (!unit)
        return;
    // A reference into the unit's own flags, so the XOR below changes the unit itself. The old
    // state is read first because the notice depends on it.
    uint32_t &flags = *unit->GetGameFlags();
    const bool was = (flags & OBJ_FLAG_NO_DAMAGE) != 0;
    flags ^= OBJ_FLAG_NO_DAMAGE;
    Notice(was ? "Current Target not INVINCIBLE" : "Current Target Invincible");
}

void end_mission(int count, char *text)
{
    int n = 0;
    One_Number(count, text, n);
    // The typed number is not the result code: 1 gives result 1, 2 gives result 0, and a missing
    // or different number such as 7 gives result 2. The message below repeats the same choice, so
    // change the two together.
    const int result = n == 1 ? 1 : n == 2 ? 0 : 2;
    const char *message = n == 1 ? "Mission Partial Success" : n == 2 ? "Mission Failed" : "Mission Success";
    if (World)
        World->Terminate(END_MISSION_DELAY, static_cast<GAME_RESULT>(result), false);
    if (Global_Console)
        Global_Console->SetMessageText("%s", message);
}

void set_team_focus(int, char *) {}
void set_showipth(int, char *) {}
void set_pathdebug(int, char *) {}
void set_showgraph(int, char *) {}
void dbg_unit(int, char *) {}
void signal_mission_script(int, char *) {}
void show_collisions(int, char *) {}
void show_height_map(int, char *) {}
void show_objects(int, char *) {}
void show_targets(int, char *) {}
void show_boxes(int, char *) {}
void set_erscan(int, char *) {}
void set_target_invisible(int, char *) {}

// ---- the overlay ----------------------------------------------------------------

namespace {

const char *Name_Of(Object_Class *o)
{
    // Gives an empty string for a missing object or name, so that %s is never handed a null
    // pointer.
    return o && o->Name ? o->Name : "";
}

int Bit(unsigned char bits, int n)
{
    // Reduces a flag to 0 or 1 for printing: for bits 0x14, bits 2 and 4 give 1 and bit 3 gives 0.
    return (bits >> n) & 1;
}

// Indexed by an order's type, so the rows must follow the order of the type values. Leaving out a
// name at the end would still compile but leave a null entry for Orders to print.
const char *const ORDER_NAMES[ORDER_TYPE_COUNT] = {
    "ORDER_NOP",           "ORDER_STAND",          "ORDER_MOVETO",          "ORDER_MOVETONODE",
    "ORDER_MOVE_DIRECT",   "ORDER_FOLLOW_PATH",    "ORDER_TURNTO",          "ORDER_LOOKAT",
    "ORDER_TRACK",         "ORDER_CHGWPN",         "ORDER_FIREWPN_V",       "ORDER_FIREWPN_A",
    "ORDER_POSITION",      "ORDER_SPECIAL",        "ORDER_SPACE_LAND",      "ORDER_SPACE_TAKEOFF",
    "ORDER_SPACE_MOVETO",  "ORDER_SPACE_FLYTO",    "ORDER_SPACE_PATH",      "ORDER_SPACE_TURNTO",
    "ORDER_SPACE_TRACK",   "ORDER_FORM",           "ORDER_CHG_FORM",        "ORDER_SYNC",
    "ORDER_CHG_NONCOMBAT", "ORDER_CHG_ENGAGEMENT", "ORDER_CHG_BATTLE_TACTIC", "ORDER_CHG_TARGETING",
};

// One page's text, written through the manager's AddToDebugString.
class Debug_Page {
public:
    // The unit is looked up once, so a whole page describes the same unit. The object is built for
    // one page and dropped after Write, and holds the unit without a reference of its own.
    explicit Debug_Page(CBrain_Manager_Class &m) : out(m), unit(AI_Debug_Current_Unit())
    {
        c = unit ? unit->GetBrain() : nullptr;
    }

    void Write(unsigned page)
    {
        // Pages 5 to 8 share the squad page. The numbers are what set_ai_debug accepts from the
        // console, so renumbering changes what users type.
        switch (page) {
        case 0: Current(); break;
        case 1: Focus(); break;
        case 2: Nearest(true); break;
        case 3: Nearest(false); break;
        case 4: Target(); break;
        case 5:
        case 6:
        case 7:
        case 8: Squad(); break;
        case 9: Team(); break;
        case 10: Pathfinder(); break;
        case 11: Control(); break;
        case 12: Orders(); break;
        case AI_DEBUG_LATENCY_PAGE: Latency(); break;
        default: break;   // nothing: the empty text is drawn
        }
    }

private:
    // The fallbacks: false, with the message written, when the page has
    // no unit or no brain context.
    bool Have_Context(const char *title, const char *no_unit)
    {
        // The no_unit text follows the closing quote directly and must bring its own leading
        // space; Have_Current puts the space in its format instead.
        if (!unit) {
            out.AddToDebugString("\"%s\"%s", title, no_unit);
            return false;
        }
        if (!c) {
            out.AddToDebugString("\"%s\" no Brain Context", title);
            return false;
        }
        return true;
    }

    // The current-unit pages' fallbacks.
    bool Have_Current(const char *no_unit)
    {
        // At most one notice is written, and the missing unit comes first because without a unit
        // there is no context either.
        if (!unit)
            out.AddToDebugString("\"Current Unit\" %s", no_unit);
        else if (!c)
            out.AddToDebugString("\"Current\" no Brain Context");
        return unit && c;
    }

    void Current()
    {
        if (!Have_Current("no information available."))
            return;
        out.AddToDebugString("Current: %s side=%d", Name_Of(unit), unit->GetSide());
        if (unit->GetScript())
            out.AddToDebugString("sc=%s\n", unit->GetScript()->scriptName);
        else
            out.AddToDebugString("\n");
        out.AddToDebugString("sens:%d act:%d esc:%d\n", Active_Radar_On(unit) ? 1 : 0, c->active, c->escaping);
        // The contact's details are left out when there is no such unit, but the range after them
        // is printed regardless and ends the line. The weapons target and the nearest enemy below
        // work the same way.
        if (c->focus_unit)
            out.AddToDebugString("fu: d=%3.2f fir,fwir=%d %d v,wv=%d %d ", c->focus_distance, Bit(c->focus_bits, 0),
                                 Bit(c->focus_bits, 1), Bit(c->focus_bits, 2), Bit(c->focus_bits, 3));
        out.AddToDebugString("fnr=%3.2f\n", c->focus_notify_range);
        // Here ir comes from a field of its own, not from bit 0 as it does for the other contacts.
        if (c->weapons_target)
            out.AddToDebugString("wt: d=%3.2f ir=%d v,wv=%d %d ", c->target_distance, c->target_in_weapon_range,
                                 Bit(c->target_bits, 2), Bit(c->target_bits, 3));
        out.AddToDebugString("wnr=%3.2f\n", c->target_notify_range);
        // The last flag is bit 4 for the nearest enemy, where the focus unit and the weapons
        // target use bit 3.
        if (c->nearest_enemy)
            out.AddToDebugString("ne: d=%3.2f ir,wir=%d %d v,wv=%d %d ", c->enemy_distance, Bit(c->enemy_bits, 0),
                                 Bit(c->enemy_bits, 1), Bit(c->enemy_bits, 2), Bit(c->enemy_bits, 4));
        out.AddToDebugString("enr=%3.2f\n", c->enemy_notify_range);
        out.AddToDebugString("Acc: %3.4f\n", unit->GetAimingAccuracy() * ACCURACY_SHOWN);
        out.AddToDebugString("\ta=%3.2f \ts=%3.2f\n", c->damage_attempted, c->damage_achieved);
        // Avoids a division by zero before the first attempt. The result is a fraction despite its
        // label: 20 achieved of 50 attempted prints 0.40.
        if (c->damage_attempted > 0)
            out.AddToDebugString("\tpct=%3.2f\n", c->damage_achieved / c->damage_attempted);
        out.AddToDebugString("tcst=%3.2f\n", unit->GetEnemyTargetingCost());
        out.AddToDebugString("thrt=%3.2f", unit->AI_ThreatValue(nullptr));
    }

    // Bits 0 and 1 have the same place in each caller's flags, but the last flag does not, so the
    // callers pass the positions of the last two.
    void Contact(float distance, float range, unsigned char bits, int seen, int seen_by_weapons)
    {
        out.AddToDebugString("\td     = %3.2f\n\tnr    = %3.2f\n", distance, range);
        out.AddToDebugString("\tir,wir= %d %d\n\tv,wv  = %d %d\n", Bit(bits, 0), Bit(bits, 1), Bit(bits, seen),
                             Bit(bits, seen_by_weapons));
    }

    void Focus()
    {
        if (!Have_Context("Focus Unit", " no camera target."))
            return;
        if (!c->focus_unit) {
            out.AddToDebugString("\"Focus Unit\" no information.");
            return;
        }
        out.AddToDebugString("Focus Unit: %s\n", Name_Of(c->focus_unit));
        Contact(c->focus_distance, c->focus_notify_range, c->focus_bits, 2, 3);
    }

    void Nearest(bool enemy)
    {
        // The heading is written before the checks, so each fallback below continues its line.
        // That is why Have_Context, which writes a heading of its own, is not used here.
        out.AddToDebugString("Nearest %s", enemy ? "Enemy:" : "Friendly:");
        if (!unit) {
            out.AddToDebugString("no owner.");
            return;
        }
        if (!c) {
            out.AddToDebugString("no Brain Context");
            return;
        }
        Entity_Class *other = enemy ? c->nearest_enemy : c->nearest_friendly;
        if (!other) {
            out.AddToDebugString(" no information.");
            return;
        }
        out.AddToDebugString("%s\n", Name_Of(other));
        if (enemy)
            Contact(c->enemy_distance, c->enemy_notify_range, c->enemy_bits, 2, 4);
        else
            Contact(c->friendly_distance, c->friendly_notify_range, c->friendly_bits, 2, 3);
    }

    void Target()
    {
        if (!Have_Context("Weapons Target", " no owner."))
            return;
        if (!c->weapons_target) {
            out.AddToDebugString("\"Weapons Target\" no information.");
            return;
        }
        out.AddToDebugString("Weapons Target: %s\n\tlk    = %d\n", Name_Of(c->weapons_target), c->target_locked);
        Contact(c->target_distance, c->target_notify_range, c->target_bits, 2, 3);
        // Bit 4 means ft in target_bits but wv in enemy_bits; the bit layouts of the contact
        // fields are not interchangeable.
        out.AddToDebugString("\tft,tf = %d %d\n", Bit(c->target_bits, 4), Bit(c->target_bits, 5));
    }

    // The member pointer selects which half of the squad is read, so one loop serves both. Slots 0
    // to 3 are asked for, and empty ones are skipped.
    void Team_Members(const char *title, Entity_Class *(Squad_Class::*member)(int), Squad_Class *squad)
    {
        out.AddToDebugString("%s", title);
        for (int i = 0; i < 4; ++i) {
            Entity_Class *m = (squad->*member)(i);
            if (!m)
                continue;
            const Vector_3D_Class p = m->Get_Transform()->Position();
            out.AddToDebugString("\t\"%s\": (%5.2f,%5.2f,%5.2f)\n", Name_Of(m), p.x, p.y, p.z);
        }
    }

    void Squad()
    {
        // Without a brain context the squad page shows the weapons-target
        // page's notice: the two pages share it.
        if (unit && !c) {
            out.AddToDebugString("\"Weapons Target\" no Brain Context");
            return;
        }
        // With the missing context handled above, this can fail only for want of a unit.
        if (!Have_Context("Squad", " no information available."))
            return;
        if (!c->squad) {
            out.AddToDebugString("No Squad.");
            return;
        }
        Team_Members("Alpha Squad:\n", &Squad_Class::GetAlphaSquadMate, c->squad);
        Team_Members("Bravo Squad:\n", &Squad_Class::GetBravoSquadMate, c->squad);
    }

    void Team() { out.AddToDebugString(unit ? "\"Team\"" : "\"Team\" no information available."); }

    void Pathfinder()
    {
        // These counters are global, so this page works without a unit or a brain context.
        out.AddToDebugString("Pathfinder Stats:\n  AVLN:\t %d\n  COMP:\t %d\n  PTGT:\t %d\n  ASTN:\t %d\n", num_avl,
                             num_comparable, num_path_target, num_astar_node);
    }

    void Control()
    {
        if (!Have_Current("no tactical info available."))
            return;
        out.AddToDebugString("Current: %s\n", Name_Of(unit));
        switch (c->control_mode) {
        case CONTROL_USER: out.AddToDebugString("CONTROL_USER\n"); break;
        case CONTROL_SCRIPT:
            out.AddToDebugString("CONTROL_SCRIPT: %s\n", unit->GetScript() ? unit->GetScript()->scriptName : "???");
            break;
        case CONTROL_DIRECT: out.AddToDebugString("CONTROL_DIRECT\n"); break;
        case CONTROL_TACTICAL:
            out.AddToDebugString("CONTROL_TACTICAL: %s\n", c->tactic && c->tactic->Name ? c->tactic->Name : "???");
            break;
        case CONTROL_AUTO: out.AddToDebugString("CONTROL_AUTO\n"); break;
        default: out.AddToDebugString("_CONTROL_???\n"); break;
        }
        switch (c->engagement_mode) {
        case ENGAGEMENT_NONE: out.AddToDebugString("_NON_COMBAT_\n"); break;
        // A time is printed just for combat and post-combat, each from its own field.
        case ENGAGEMENT_COMBAT: out.AddToDebugString("_COMBAT_: %3.4f\n", c->combat_time); break;
        case ENGAGEMENT_POST_COMBAT: out.AddToDebugString("_POST_COMBAT_: %3.4f\n", c->post_combat_time); break;
        default: out.AddToDebugString("_???_COMBAT_\n"); break;
        }
    }

    void Orders()
    {
        if (!Have_Current("no orders info available."))
            return;
        out.AddToDebugString("Current: %s\n", Name_Of(unit));
        Entity_Order_Queue *queue = unit->GetOrders();
        if (!queue) {
            out.AddToDebugString("No Orders List\n");
            return;
        }
        for (Entity_Order_Node *n = queue->head; n; n = n->next) {
            const int type = n->order ? n->order->type : -1;
            out.AddToDebugString("%s\n", type >= 0 && type < ORDER_TYPE_COUNT ? ORDER_NAMES[type] : "???");
        }
    }

    // The other players of a network game, each with the lag and the send
    // interval the session keeps for him.
    void Latency()
    {
        // Outside a network game the page stays empty and no notice is written.
        Network_Class *net = World ? World->GetNetwork() : nullptr;
        if (!net)
            return;
        for (const net_PlayerRecord &p : net->GetPlayerList()) {
            // Skips inactive records, players without a unit, and the local player.
            if (!p.active || !p.unit || p.unit == Global_User_Entity)
                continue;
            // The rate is the inverse of the interval: 0.05 prints as 20. An interval of zero
            // prints 0 instead of dividing by it. The lag is shown times 1000, so 0.12 reads as
            // 120.
            const float interval = p.unit->GetPacketInterval();
            out.AddToDebugString("%s: Latency = %f, rate = %f\n", Name_Of(p.unit), p.unit->GetLagTime() * 1000.0f,
                                 interval > 0 ? 1.0f / interval : 0.0f);
        }
    }

    CBrain_Manager_Class &out;
    Entity_Class *unit;
    CBrainContext *c = nullptr;
};

}  // namespace

void CBrain_Manager_Class::Submit_Geometry(Camera_Class *camera)
{
    DisplayDebugData(camera);
}

void CBrain_Manager_Class::Compose_Debug_Page()
{
    // Appends to debug_text without clearing it, so the text must be drawn, and thereby emptied,
    // before the next page is composed; otherwise two pages run together.
    Debug_Page(*this).Write(debug_page);
}

void CBrain_Manager_Class::DisplayDebugData(Camera_Class *camera)
{
    // Checked before composing, so a hidden overlay costs no formatting.
    if (!debug_on)
        return;
    Compose_Debug_Page();
    DisplayDebugString(camera, DEBUG_COLOUR);
}

void CBrain_Manager_Class::DisplayDebugString(Camera_Class *camera, unsigned colour)
{
    // The text goes in as an argument, not as the format, so a percent sign in a unit's name is
    // not taken for a conversion.
    if (GlobalFont && camera)
        GlobalFont->TextDisplay(*camera, DEBUG_X, DEBUG_Y, colour, DEBUG_SCALE, "%s", debug_text.c_str());
    // Emptied even when there was no font or camera to draw with; otherwise the text would grow
    // with each frame.
    debug_text.clear();
}

void CBrain_Manager_Class::AddToDebugString(const char *format, ...)
{
    char chunk[DEBUG_CHUNK];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy, made beforehand.
    // Each way out from here must end that copy with va_end.
    va_copy(again, args);
    const int n = vsnprintf(chunk, sizeof chunk, format, args);
    va_end(args);
    // A negative result is a formatting error; nothing is appended.
    if (n < 0) {
        va_end(again);
        return;
    }
    // vsnprintf returns the full length without the terminator, even when it had to cut the text.
    // 511 characters just fit the 512 bytes; a result of 512 already means one was lost, hence the
    // strict comparison.
    if (static_cast<size_t>(n) < sizeof chunk) {
        debug_text += chunk;
    } else {
        // A text longer than the chunk: formatted again at its full length.
        std::string whole(static_cast<size_t>(n) + 1, '\0');
        vsnprintf(&whole[0], whole.size(), format, again);
        // Drops the extra byte that held the terminator. Left in, it would end the text there when
        // it is drawn through c_str(), hiding what is appended later.
        whole.resize(static_cast<size_t>(n));
        debug_text += whole;
    }
    va_end(again);
}

void CBrain_Manager_Class::Set_Focus_List(int side)
{
    focus_list.clear();
    CBrain_Class *brain = Find_Brain(side);
    // Only a missing brain falls back to all units. A brain without units leaves the list empty,
    // unlike the overload that takes a class.
    if (!brain) {
        focus_list = all_units;
        return;
    }
    // Begin and Next keep their position in the list itself, so the loop body must not start
    // another walk over the same list.
    for (Entity_Class **u = brain->simulated_units.Begin(); u; u = brain->simulated_units.Next())
        focus_list.push_back(*u);
}

void CBrain_Manager_Class::Set_Focus_List(int side, int unit_class)
{
    focus_list.clear();
    CBrain_Class *brain = Find_Brain(side);
    Single_List_Class<Entity_Class *> *list = brain ? brain->LookupTacticalList(static_cast<unsigned>(unit_class))
                                                    : nullptr;
    if (list)
        for (Entity_Class **u = list->Begin(); u; u = list->Next())
            focus_list.push_back(*u);
    // One test covers a missing brain, a missing list and an empty list, so the focus list is
    // empty only when all_units is.
    if (focus_list.empty())
        focus_list = all_units;
}

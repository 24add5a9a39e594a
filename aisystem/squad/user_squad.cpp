// The player's squad: the squad keys, the followers' voices, and what the
// squad does about a player who shoots his own squadmates.
#include "aisystem/squad/squad.h"

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squadmate.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "terrain/terrain.h"

namespace {

// Runs the player's squad: keys become orders, orders get a spoken answer, and friendly fire can
// turn the squad against the player. Each Simulate step deals with friendly fire first, then the
// keys, then both teams, and ends with the base class's step. Orders and voices share one way of
// addressing: selector 0 or 1 with a slot means one unit of alpha or bravo, 2 or 3 a whole team,
// and 4 the squad, for which a single voice answers. The friendly fire flags are set in the order
// warned, turning, turned, and Defend and Attack read turning to decide which targets they accept.
constexpr float USER_SEPARATION = 16.0f;
constexpr float USER_KEY_PRESSED = 0.5f;
// Friendly fire: a squadmate hit again this long after warning the player,
// and struck within this long, turns the squad against him.
constexpr float USER_WARNING_WAIT = 3.0f;
constexpr float USER_RECENT_STRIKE = 3.0f;
constexpr double USER_MATE_STICK = 1.2;
// The player's squadmates are more often injured than killed when their
// gear is destroyed.
constexpr float USER_MATE_INJURY_CHANCE = 0.8f;

bool user_network_game()
{
    // Without a configuration the game counts as single player, so the voices stay on.
    return Global_Config && Global_Config->IsMultiPlayer();
}

// Alpha 0, Bravo 0, Alpha 1, ...: the selection and slot of a squadmate.
bool user_locate(Squad_Class &squad, Entity_Class *unit, unsigned int &selector, unsigned int &slot)
{
    // The unit must not be null, since a slot without a unit would match it. On failure the
    // outputs are left as they were, so callers set them beforehand.
    for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s) {
        if (squad.Alpha().units[s].unit == unit) {
            selector = 0;
            slot = s;
            return true;
        }
        if (squad.Bravo().units[s].unit == unit) {
            selector = 1;
            slot = s;
            return true;
        }
    }
    return false;
}

}   // namespace

User_Squad_Class::User_Squad_Class(Entity_Class *the_leader) : Squad_Class(the_leader)
{
    alpha.formation.separation = bravo.formation.separation = USER_SEPARATION;
    // A dead leader leaves the squad with its separation only: no frames, formation or controls
    // are set up.
    if (!leader->IsAlive())
        return;
    squad_frame = *leader->Get_Transform();
    if (CBrain_Class *brain = Global_AI_Manager ? Global_AI_Manager->Find_Brain(leader->GetSide()) : nullptr) {
        brain->Change_Defcon(0);
        brain->Auto_Sensors(false);
    }
    leader->SetNetworkObject();
    leader->AutoSleep(false);
    Apply_Default_Formation();
    follow_frame = squad_frame;
    // Copied after Apply_Default_Formation, so that the follow frames start from the team frames
    // as that call leaves them.
    alpha_follow_frame = alpha.frame;
    bravo_follow_frame = bravo.frame;
    InitializeControls();
}

squad_unit_slot *User_Squad_Class::Slot_Of(Entity_Class *unit)
{
    unsigned int selector = 0, slot = 0;
    if (!user_locate(*this, unit, selector, slot))
        return nullptr;
    return &(selector == 0 ? alpha : bravo).units[slot];
}

void User_Squad_Class::Add_To_Squad(Entity_Class *unit, char *name)
{
    if (!unit)
        return;
    if (CBrainContext *c = unit->GetBrain())
        c->graph_flag = 0;
    // The default name is taken from member_count before the base class adds the unit.
    // SquadMateName has eleven names, so a count of 11 or more gives the first one again.
    if (!name && Global_Dialog_Manager)
        name = Global_Dialog_Manager->SquadMateName(static_cast<unsigned int>(member_count));
    Squad_Class::Add_To_Squad(unit, name);
    unit->SetMaxStick(USER_MATE_STICK, USER_MATE_STICK);
    squad_unit_slot *slot = Slot_Of(unit);
    if (!slot)
        return;
    if (Global_Dialog_Manager) {
        Global_Dialog_Manager->InitializeDialogProvider(unit, slot->name);
        // The lookup finds the voice just made by the same name, or gives null when the name is
        // not one of the eleven.
        Hold_Voice(*slot, Global_Dialog_Manager->LookupDialogProvider(slot->name));
    }
    slot->standing.combat_tactic = squad_tactics[0];
    slot->standing.non_combat_tactic = squad_tactics[1];
    slot->standing.defensive = true;
    slot->standing.hold_fire = false;
    unit->SetInjuryChance(USER_MATE_INJURY_CHANCE);
    if (CBrainContext *c = unit->GetBrain())
        c->near_miss_alert = 1;
    *unit->GetGameFlags() &= ~OBJ_FLAG_NETWORK;
    unit->AutoSleep(false);
    // A human squadmate gets a voice and standing orders but no movement settings and no order to
    // regroup.
    if (unit->isHuman())
        return;
    UpdateMovementSettings(unit);
    unsigned int selector = 0, index = 0;
    user_locate(*this, unit, selector, index);
    RegroupUnit(selector == 0 ? &alpha : &bravo, index);
}

void User_Squad_Class::Simulate(double dt)
{
    // This comes before the keys, so a squad that turns has its attack order before a key pressed
    // in the same frame is read.
    CheckKillUser(dt);
    if (leader)
        GetMovementSettings();
    UpdateControls();
    if (leader) {
        FollowLeader(dt);
        Simulate_Team(&alpha, alpha_follow_frame, dt);
        Simulate_Team(&bravo, bravo_follow_frame, dt);
    }
    Squad_Class::Simulate(dt);
}

bool User_Squad_Class::Pressed(const char *binding)
{
    // A missing input system or binding counts as not pressed. Only the present value is compared,
    // with no memory of the frame before.
    CInputBinding *b = gInputSystem ? gInputSystem->findBinding(binding) : nullptr;
    return b && b->getValue() > USER_KEY_PRESSED;
}

bool User_Squad_Class::CheckKey(CInputControl *control)
{
    if (!control)
        return false;
    control->update();
    return control->getValue() > USER_KEY_PRESSED;
}

void User_Squad_Class::UpdateControls()
{
    if (World && World->IsCinematicControl())
        return;
    // The HUD command menus have the number keys and give the orders.
    if (Global_Hud_Tactical_Active)
        return;
    // The chain gives at most one order a frame, and the earlier test wins: with Fire At Will and
    // Regroup both pressed, only Fire At Will is carried out.
    if (Pressed("Squad Fire At Will")) {
        Squawk(SQUAD_DIALOG_AFFIRM, 4, 0);
        for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s) {
            SetEngagementUnit(&alpha, s, 0);
            SetEngagementUnit(&bravo, s, 0);
        }
    } else if (Pressed("Squad Regroup")) {
        Squawk(SQUAD_DIALOG_AFFIRM, 4, 0);
        ShufflePositions();
        for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
            RegroupUnit(&alpha, s);
        for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
            RegroupUnit(&bravo, s);
    } else if (Pressed("Squad Hold Ground")) {
        Squawk(SQUAD_DIALOG_AFFIRM, 4, 0);
        for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
            HoldGroundUnit(&alpha, s);
        for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
            HoldGroundUnit(&bravo, s);
    } else if (Pressed("Squad Goto Checkpoint")) {
        // Both fire teams guard in formation round the map's first
        // checkpoint; without a map or that checkpoint nothing changes.
        Vector_3D_Class point;
        if (Global_TacticalMap && Global_TacticalMap->GetCheckPoint(0, point)) {
            Guard(2, 0, point);
            Guard(3, 0, point);
            Squawk(SQUAD_DIALOG_AFFIRM, 4, 0);
        } else {
            Squawk(SQUAD_DIALOG_DECLINE, 4, 0);
        }
    } else if (Pressed("Squad Defend My Target")) {
        // Defend and Attack speak their own answer, so none is given here. Without a target the
        // key does nothing, and the search for a substitute target inside them is not reached.
        if (Entity_Class *target = GetLeaderTarget())
            Defend(4, 0, target, 0);
    } else if (Pressed("Squad Attack My Target")) {
        if (Entity_Class *target = GetLeaderTarget())
            Attack(4, 0, target, 0);
    }
}

Entity_Class *User_Squad_Class::GetLeaderTarget()
{
    CBrainContext *brain = leader ? leader->GetBrain() : nullptr;
    // The cast gives null when the fire control is of another type, and each later step passes
    // null on, so the caller sees no target.
    CFireControl *panel = brain ? dynamic_cast<CFireControl *>(brain->fire_control) : nullptr;
    CReticleManager *reticles = panel ? panel->GetReticleManager() : nullptr;
    return reticles ? reticles->GetTargetEntity() : nullptr;
}

void User_Squad_Class::Squawk(unsigned int dialog, unsigned int selector, unsigned int slot)
{
    if (user_network_game())
        return;
    switch (selector) {
    case 0:
    case 1:
        if (slot < SQUAD_TEAM_SLOTS)
            UnitSquawk(dialog, (selector == 0 ? alpha : bravo).units[slot].voice);
        return;
    case 2:
        TeamSquawk(dialog, &alpha);
        return;
    case 3:
        TeamSquawk(dialog, &bravo);
        return;
    case 4:
        // Bravo is asked only when alpha has nobody fit to answer, so one order never brings two
        // voices.
        if (!TeamSquawk(dialog, &alpha))
            TeamSquawk(dialog, &bravo);
        return;
    default:
        return;
    }
}

bool User_Squad_Class::TeamSquawk(unsigned int dialog, squad_type_struct *team)
{
    if (user_network_game())
        return false;
    MT7_ASSERT_MSG(team != nullptr, "squad.cpp", "Team!=__null");
    for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s) {
        Entity_Class *unit = team->units[s].unit;
        // True means that a fit unit was found, not that it was heard: its voice may be null or
        // held back by the repeat rule, and bravo is still not asked.
        if (unit && unit->IsAlive() && !AI_Out_Of_Action(unit)) {
            UnitSquawk(dialog, team->units[s].voice);
            return true;
        }
    }
    return false;
}

void User_Squad_Class::UnitSquawk(unsigned int dialog, SquadMate_Dialog_Provider *voice)
{
    if (!user_network_game() && voice)
        voice->Squawk(dialog);
}

void User_Squad_Class::Defend(unsigned int selector, unsigned int slot, Entity_Class *target, unsigned int choice)
{
    if (!target || !target->IsAlive())
        target = FindFriendlyTarget(selector, slot, choice);
    const int side = leader ? leader->GetSide() : 0;
    // Side 0 may be defended as well as the leader's own side. Once the squad is turning, every
    // defend order is declined.
    if (target && (target->GetSide() == side || target->GetSide() == 0) && !turning) {
        Squawk(SQUAD_DIALOG_AFFIRM, selector, slot);
        Squad_Class::Defend(selector, slot, target, choice);
        return;
    }
    Squawk(SQUAD_DIALOG_DECLINE, selector, slot);
}

void User_Squad_Class::Attack(unsigned int selector, unsigned int slot, Entity_Class *target, unsigned int choice)
{
    if (!target || !target->IsAlive())
        target = FindEnemyTarget(selector, slot, choice);
    const int side = leader ? leader->GetSide() : 0;
    // With a leader of side 2, a target of side 3 is accepted and one of side 2 is declined. The
    // exception is the leader himself once turning is set; without it the order from CheckKillUser
    // would be refused.
    const bool accepted = target && (target->GetSide() != side || (turning && target == leader));
    if (!accepted) {
        Squawk(SQUAD_DIALOG_DECLINE, selector, slot);
        return;
    }
    Squawk(SQUAD_DIALOG_AFFIRM, selector, slot);
    Squad_Class::Attack(selector, slot, target, choice);
}

bool User_Squad_Class::CheckKillUser(Entity_Class *unit, CBrainContext *context)
{
    if (!unit || !context || !Global_User_Entity || context->last_striker != Global_User_Entity ||
        !context->hit_signal)
        return false;
    // The first hit, or one while an enemy is near, starts the wait from zero and returns true.
    // Other hits do not restart it: after a warning at 0 s, a hit at 2 s changes nothing, while
    // one at 4 s sets turning for the per-frame CheckKillUser to act on.
    if (warned && !context->nearest_enemy) {
        if (warning_time > USER_WARNING_WAIT && context->time_since_struck < USER_RECENT_STRIKE)
            turning = true;
        return false;
    }
    warning_time = 0;
    warned = true;
    return true;
}

bool User_Squad_Class::CheckKillUser(double dt)
{
    if (turned)
        return false;
    // The turned flag makes this happen once; without it the attack order and the line would be
    // repeated each frame.
    if (turning) {
        Attack(4, 0, Global_User_Entity, 0);
        Squawk(SQUAD_DIALOG_SHOT_BY_USER2, 4, 0);
        turned = true;
        return true;
    }
    // The wait is measured in simulated time and runs only between the warning and the turn.
    if (warned)
        warning_time += static_cast<float>(dt);
    return false;
}

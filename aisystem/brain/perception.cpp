// What an AI unit perceives each frame: its weapons target, its contacts
// (nearest friendly and enemy among its radar's records), its focus unit,
// the angles and sight line to its target, and whether it fights. The side
// brain runs these for each of its units, weapons target first (see
// brain.h). Main thread only.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "simnet/network.h"

namespace {

// Larger than any notify range, so the in-range tests fail while no contact has been found.
// Check_Target_Sight also uses it as a timer that practically never runs out.
constexpr float PERCEPTION_NO_DISTANCE = 1e30f;
// Seconds before a lost target's line of sight is tested again.
constexpr float SIGHT_RECHECK_PERIOD = 0.5f;
// Line-of-sight tests of weapons targets go only this far.
constexpr float SIGHT_TEST_RANGE = 128;
// Seconds a target without a candidate waits before it is chosen again.
constexpr float RETARGET_EMPTY = 0.5f;
// Seconds of collision escape once the unit is stuck.
constexpr float ESCAPE_TIME = 0.5f;
// Farther than this the unit may aim to miss a target.
constexpr float AIM_TO_MISS_RANGE = 32;
constexpr float AIM_TO_MISS_ACCURACY_SHARE = 0.3f;
// Seconds of sight lost per second out of sight.
constexpr float SIGHT_DECAY = 1.2f;
// A post-combat unit that finds a reason to fight returns within this.
constexpr float POST_COMBAT_RETURN = 2.0f;
// 75 degrees: a target this far off the facing is not in front.
constexpr double FRONT_LIMIT = 1.30899675;

bool Networked_Game()
{
    return Global_Network != nullptr;
}

bool Is_Live_Unit(Entity_Class *unit)
{
    return unit && unit->IsAlive() && !unit->IsDead();
}

// One rule for every choice of an enemy: a unit is targetable unless its
// brain context says otherwise (a unit without one has nobody to say so).
bool Is_Targetable(Entity_Class *unit)
{
    CBrainContext *c = unit->GetBrain();
    return !c || c->targetable;
}

bool Is_Seen_By_AI(Entity_Class *unit)
{
    return unit->DetectedByEnemy();
}

Vector_3D_Class Position_Of_Unit(Entity_Class *unit)
{
    return unit->Transform.Position();
}

void Set_Contact_Bit(unsigned char &bits, unsigned char bit, bool on)
{
    bits = static_cast<unsigned char>(on ? bits | bit : bits & ~bit);
}

// Moves this frame's in-range and visible bits into the was-bits.
void Roll_Bits_Of(unsigned char &bits, unsigned char was_visible)
{
    // The caller names the was-visible bit because the enemy byte uses a different one from the
    // others.
    Set_Contact_Bit(bits, was_visible, (bits & CONTACT_VISIBLE) != 0);
    Set_Contact_Bit(bits, CONTACT_WAS_IN_RANGE, (bits & CONTACT_IN_RANGE) != 0);
}

// Runs once per update, before anything sets this frame's bits: a second call would overwrite the
// history with the cleared bits. In each byte the was-bits are taken before the current ones are
// cleared.
void Roll_Contact_Bits(CBrainContext *c)
{
    Roll_Bits_Of(c->friendly_bits, CONTACT_WAS_VISIBLE);
    c->friendly_bits &= static_cast<unsigned char>(~(CONTACT_IN_RANGE | CONTACT_VISIBLE));
    Roll_Bits_Of(c->enemy_bits, CONTACT_ENEMY_WAS_VISIBLE);
    c->enemy_bits &= static_cast<unsigned char>(~(CONTACT_IN_RANGE | CONTACT_VISIBLE | CONTACT_ENEMY_DETECTED));
    Roll_Bits_Of(c->focus_bits, CONTACT_WAS_VISIBLE);
    c->focus_bits &= static_cast<unsigned char>(~(CONTACT_IN_RANGE | CONTACT_VISIBLE));
    Roll_Bits_Of(c->target_bits, CONTACT_WAS_VISIBLE);
    // The visible bit stays, unlike in the other bytes: the target's sight is tested only on
    // recheck frames and has to last in between.
    c->target_bits &= static_cast<unsigned char>(~CONTACT_IN_RANGE);
    Set_Contact_Bit(c->engaged, ENGAGED_LAST_FRAME, (c->engaged & ENGAGED_THIS_FRAME) != 0);
    c->engaged &= static_cast<unsigned char>(~ENGAGED_THIS_FRAME);
    c->unit_flag_previous = c->unit_flag;
    // Hits and kills noted since the last update move to the latched fields, so each shows there
    // for one update.
    c->hit_by_player_latched = c->hit_by_player;
    c->hit_by_player = 0;
    c->enemy_killed_previous = c->enemy_killed;
    c->enemy_killed = 0;
}

// Pointer and flag go together, as Update_Control_Mode reads the flag alone to tell tactical from
// automatic control.
void Drop_Running_Tactic(CBrainContext *c)
{
    c->tactic = nullptr;
    c->flags &= static_cast<unsigned char>(~BRAIN_FLAG_TACTIC_RUNNING);
}

} // namespace

// Keeps a living target until the retarget timer runs out, then chooses anew: a remembered shooter
// first, then a remembered striker, then the pick of the targeting mode, and last the nearest
// enemy. That nearest enemy dates from the previous UpdateContext, because this step runs before
// it.
void CBrain_Class::AssignWeaponsTarget(Entity_Class *unit, double dt)
{
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    if (!c || (Networked_Game() && unit->IsUserControlled()))
        return;
    Entity_Class *previous = c->weapons_target;
    Entity_Class *candidate = previous;
    if (previous && previous->IsAlive() && !AI_Out_Of_Action(previous)) {
        // A lock holds the target without running the timer, and ends once the target dies or is
        // out of action.
        if (c->target_locked)
            return;
        c->retarget_timer -= static_cast<float>(dt);
        if (c->retarget_timer > 0.00001f)
            return;
        candidate = nullptr;
        c->target_visible = 0;
    } else if (previous && !previous->IsDead() && AI_Out_Of_Action(previous)) {
        // A downed or dying target takes no more hits, but stays alive:
        // kept, it would hold the unit's fire until it dies, or for good.
        candidate = nullptr;
        c->target_visible = 0;
    }
    c->target_locked = 0;
    const float memory = c->defcon ? c->defcon->memory_time : 0.0f;
    // A striker or shooter downed since is out of the fight: the unit turns
    // to whoever still is, as it drops a downed weapons target above.
    auto remembered = [&](Entity_Class *who, float age) {
        // With a memory of 5 seconds, a hit 3 seconds old counts and one 6 seconds old doesn't.
        // Without a defcon the memory is 0, so nobody is remembered.
        return who && who->IsAlive() && !AI_Out_Of_Action(who) && who->GetSide() != unit->GetSide() &&
               memory > age;
    };
    if (remembered(c->last_striker, c->time_since_struck))
        candidate = c->last_striker;
    // Tested after the striker on purpose: when both are remembered the shooter overwrites it.
    if (remembered(c->last_shooter, c->time_since_shot))
        candidate = c->last_shooter;
    if (!candidate || !Is_Targetable(candidate)) {
        switch (c->targeting_mode) {
        case 0:
            candidate = c->nearest_enemy;
            break;
        case 1:
            candidate = manager ? manager->FindWeakestEnemy(unit) : nullptr;
            break;
        case 2:
            candidate = manager ? manager->FindStrongestEnemy(unit) : nullptr;
            break;
        default:
            break;
        }
        // The manager's searches give null when no contact qualifies, and there may be no manager.
        if (!candidate)
            candidate = c->nearest_enemy;
    }
    if (candidate) {
        // The period starts again even if the same target was chosen.
        c->retarget_timer = retarget_period;
        c->target_visible = Is_Seen_By_AI(candidate) ? 1 : 0;
        // Only a change of target sets the point here; for a kept one GetWeaponsTargetInformation
        // moves it while the target is in view.
        if (candidate != previous)
            c->target_point = Position_Of_Unit(candidate);
    } else {
        c->retarget_timer = RETARGET_EMPTY;
    }
    c->weapons_target = candidate;
}

// The first match wins: the user, then direct control, then a script, and only then the unit's own
// tactics. The first three also end a running tactic and any collision escape.
void CBrain_Class::Update_Control_Mode(Entity_Class *unit, CBrainContext *c)
{
    if (unit->IsUserControlled()) {
        c->control_mode = CONTROL_USER;
    } else if ((c->flags & BRAIN_FLAG_COMMANDED) || c->cinematic || !c->active) {
        c->control_mode = CONTROL_DIRECT;
    } else if (c->flags & BRAIN_FLAG_HAS_SCRIPT) {
        c->control_mode = CONTROL_SCRIPT;
    } else {
        c->control_mode = (c->flags & BRAIN_FLAG_TACTIC_RUNNING) ? CONTROL_TACTICAL : CONTROL_AUTO;
        c->escaping = unit->MovementCollision() ? 1 : 0;
        // Restarted on each update that still finds a collision, so the escape lasts half a second
        // beyond the last one.
        if (c->escaping)
            c->escape_time = ESCAPE_TIME;
        // Returns early to keep the running tactic and the escape time, which the lines below
        // would wipe.
        return;
    }
    Drop_Running_Tactic(c);
    c->escaping = 0;
    c->escape_time = -1;
}

void CBrain_Class::Update_Sight_Timer(CBrainContext *c, double dt)
{
    if (c->sight_recheck_timer < 0) {
        c->sight_recheck_timer = SIGHT_RECHECK_PERIOD;
        // Forgets the old result first; Check_Target_Sight sets both again later in the same
        // update if the target is within visibility range.
        c->target_in_weapon_range = 0;
        c->target_bits &= static_cast<unsigned char>(~CONTACT_VISIBLE);
        c->sight_recheck = 1;
    } else {
        c->sight_recheck = 0;
        c->sight_recheck_timer -= static_cast<float>(dt);
    }
}

// Moves between no engagement, combat and post-combat, driven by the defcon's test. Combat
// outlasts the last positive test by the engage time, so a moment without a reason to fight
// doesn't end it.
void CBrain_Class::Update_Engagement(Entity_Class *unit, CBrainContext *c, double dt)
{
    const float step = static_cast<float>(dt);
    bool fight;
    if (World && World->IsCinematicControl() && !Allow_Cinematic_Combat) {
        // The tactic is dropped only on the change out of an engagement, so a tactic started
        // without one survives the cinematic.
        if (c->engagement_mode != ENGAGEMENT_NONE)
            Drop_Running_Tactic(c);
        c->engagement_mode = ENGAGEMENT_NONE;
        return;
    }
    // A unit without a defcon, or with one that has no test, finds no reason to fight.
    fight = c->defcon && c->defcon->test ? c->defcon->test(unit, c) : false;
    switch (c->engagement_mode) {
    case ENGAGEMENT_COMBAT:
        if (c->hold_fire) {
            c->engagement_mode = ENGAGEMENT_POST_COMBAT;
            c->engaged &= static_cast<unsigned char>(~ENGAGED_THIS_FRAME);
            return;
        }
        if (fight) {
            c->combat_time = c->EngageTime(unit);
            // Roll_Contact_Bits clears this bit at each update, so in combat it marks just the
            // frames whose test was positive, not the whole engagement.
            c->engaged |= ENGAGED_THIS_FRAME;
        }
        c->combat_time -= step;
        if (c->combat_time < 0) {
            c->engagement_mode = ENGAGEMENT_POST_COMBAT;
            c->post_combat_time = c->defcon ? c->defcon->post_combat_time : 0.0f;
        }
        return;
    case ENGAGEMENT_POST_COMBAT:
        // Holding fire also stops the post-combat clock, so the unit stays in this mode until it
        // may fire again.
        if (c->hold_fire)
            return;
        c->post_combat_time -= step;
        // Shortens the wait without ending it at once: 10 seconds left become 2, while 1 second
        // left stays 1.
        if (fight)
            c->post_combat_time = std::min(c->post_combat_time, POST_COMBAT_RETURN);
        if (c->post_combat_time < 0) {
            // The test has to be positive in the very frame the time runs out; a reason to fight
            // seen earlier has only shortened the wait.
            c->engagement_mode = fight ? ENGAGEMENT_COMBAT : ENGAGEMENT_NONE;
            if (fight && defcon_enabled)
                Submit_Defcon_Event(DEFCON_EVENT_COMBAT, unit);
        }
        return;
    default:
        c->engaged &= static_cast<unsigned char>(~ENGAGED_THIS_FRAME);
        if (c->hold_fire || !fight)
            return;
        c->engaged |= ENGAGED_THIS_FRAME;
        c->engagement_mode = ENGAGEMENT_COMBAT;
        // Submitted on entering combat, not on each frame of it.
        if (defcon_enabled)
            Submit_Defcon_Event(DEFCON_EVENT_COMBAT, unit);
        return;
    }
}

// The order matters: old bits are rolled away before new ones are set, the sight timer decides on
// a recheck before the target is looked at, and the engagement comes last so that the defcon's
// test gets a context filled for this frame.
void CBrain_Class::UpdateContext(Entity_Class *unit, CTerrain &terrain, double dt)
{
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    if (!c)
        return;
    // On the host, AI units get their fire control, sensors and radar switched on again at every
    // update.
    if (Networked_Game() && Global_Network->AmIHost() && !unit->IsUserControlled()) {
        if (c->fire_control)
            c->fire_control->Activate();
        if (c->sensor_control)
            c->sensor_control->Activate();
        Set_Active_Radar(unit, true);
    }
    Update_Control_Mode(unit, c);
    Roll_Contact_Bits(c);
    Update_Sight_Timer(c, dt);
    if ((c->status_bits & BRAIN_STATUS_KILLED) && c->last_striker)
        c->last_striker->NotifyEnemyKilled();
    // The targeted mark of the unit's flag byte (the byte whose bit 4 is the
    // active radar): a player's fire control holds the unit in its reticle.
    c->unit_flag = (unit->Game_Flags & UNIT_FLAG_TARGETED) ? 1 : 0;
    ComputeUnitInformation(unit, c);
    // Sight time grows at the rate of the clock up to the defcon's sighting time and falls 1.2
    // times as fast, not below zero: an update of 0.1 seconds adds 0.1 or takes 0.12.
    const float step = static_cast<float>(dt);
    // Sight time is the nearest enemy's, not that of any enemy in view.
    if (c->nearest_enemy && c->nearest_enemy_sighted)
        c->sight_time = std::min(c->sight_time + step, c->defcon ? c->defcon->sighting_time : 0.0f);
    else
        c->sight_time = std::max(c->sight_time - SIGHT_DECAY * step, 0.0f);
    // These two tests need the distances ComputeUnitInformation has just set; with no contact the
    // distance is 1e30 and the bit stays off.
    Set_Contact_Bit(c->friendly_bits, CONTACT_IN_RANGE, c->friendly_notify_range >= c->friendly_distance);
    Set_Contact_Bit(c->enemy_bits, CONTACT_IN_RANGE, c->enemy_notify_range >= c->enemy_distance);
    // Passes on a hit reported since the last update, so the signal lasts for one update.
    c->hit_signal = c->hit_signal_pending;
    c->hit_signal_pending = 0;
    GetFocusInformation(unit, c, &terrain);
    GetWeaponsTargetInformation(unit, c);
    Update_Engagement(unit, c, dt);
}

void CBrain_Class::ComputeUnitInformation(Entity_Class *unit, CBrainContext *c)
{
    if (!c)
        c = unit ? unit->GetBrain() : nullptr;
    if (!unit || !c)
        return;
    // Everything is reset before the radar is asked, so a radar that is missing or not updated
    // leaves the unit without contacts instead of with old ones.
    c->nearest_friendly = c->nearest_enemy = nullptr;
    c->nearest_enemy_sighted = false;
    c->friendly_distance = c->enemy_distance = PERCEPTION_NO_DISTANCE;
    c->friendly_count = c->friendly_count2 = c->enemy_count = c->enemy_count2 = 0;
    CRadar *radar = c->radar;
    RADAR_TARGET *t = radar && radar->IsUpdated() ? radar->GetTargetList() : nullptr;
    if (!t)
        return;
    Vector_3D_Class here = Position_Of_Unit(unit);
    // Squared to match the record's squared range, which spares a root for each contact.
    const float limit = c->visibility_range * c->visibility_range;
    for (; t->unit; ++t) {
        Entity_Class *other = t->unit;
        if (other == unit || other->GetSide() == 0 || t->range2 > limit)
            continue;
        Vector_3D_Class there = Position_Of_Unit(other);
        const float d = static_cast<float>(AILIB_quick_distance(here, there));
        const bool seen = (t->flags & RADAR_FLAG_VISUAL) != 0;
        if (other->GetSide() == unit->GetSide()) {
            if (seen)
                c->friendly_bits |= CONTACT_VISIBLE;
            if (d < c->friendly_distance) {
                c->friendly_distance = d;
                c->nearest_friendly = other;
            }
            ++c->friendly_count;
            continue;
        }
        // An enemy that is not targetable or not detected is passed over entirely: it sets no bit,
        // isn't counted and can't be the nearest.
        if (!Is_Targetable(other) || !Is_Seen_By_AI(other))
            continue;
        if (seen)
            c->enemy_bits |= CONTACT_VISIBLE;
        c->enemy_bits |= CONTACT_ENEMY_DETECTED;
        other->Set_Targeted(true);
        if (d < c->enemy_distance) {
            c->enemy_distance = d;
            c->nearest_enemy = other;
            // Kept for the nearest enemy alone, while the visible bit above stands for any counted
            // enemy; the sight time in UpdateContext depends on this one.
            c->nearest_enemy_sighted = seen;
        }
        ++c->enemy_count;
    }
}

void CBrain_Class::GetFocusInformation(Entity_Class *unit, CBrainContext *c, CTerrain *terrain)
{
    const unsigned char bits = CONTACT_IN_RANGE | CONTACT_VISIBLE;
    Entity_Class *focus = c->focus_unit;
    if (!Is_Live_Unit(focus)) {
        c->focus_bits &= static_cast<unsigned char>(~bits);
        c->focus_by_squad = 0;
        c->focus_unit = nullptr;
        return;
    }
    Vector_3D_Class here = Position_Of_Unit(unit), there = Position_Of_Unit(focus);
    Squad_Class *squad = focus->GetBrain() ? focus->GetBrain()->squad : nullptr;
    if (c->focus_by_squad && squad) {
        // For a focus given by squad, the distance is that of the squad's closest unit, not of the
        // focus unit itself.
        c->focus_distance = squad->Closest_Unit_Distance(here, 0);
        if (c->focus_distance >= PERCEPTION_NO_DISTANCE) {
            c->focus_bits &= static_cast<unsigned char>(~bits);
            return;
        }
    } else {
        c->focus_distance = static_cast<float>(AILIB_quick_distance3D(here, there));
    }
    Set_Contact_Bit(c->focus_bits, CONTACT_IN_RANGE, c->focus_notify_range >= c->focus_distance);
    // Beyond the visibility range no test is made, and the bit stays off because Roll_Contact_Bits
    // cleared it earlier in the update.
    if (c->visibility_range >= c->focus_distance)
        Set_Contact_Bit(c->focus_bits, CONTACT_VISIBLE, terrain && unit->Line_Of_Sight(focus, terrain));
}

// Leaves the target distance and target point as they were, so the last known point outlives the
// target.
void CBrain_Class::Clear_Weapons_Target(CBrainContext *c)
{
    c->sight_recheck_timer = SIGHT_RECHECK_PERIOD;
    c->target_bearing = c->target_pitch = 0;
    c->sight_recheck = 0;
    c->target_visible = 0;
    c->weapons_target = nullptr;
    c->target_in_weapon_range = 0;
    c->target_bits &=
        static_cast<unsigned char>(~(CONTACT_IN_RANGE | CONTACT_VISIBLE | CONTACT_FACES_TARGET | CONTACT_TARGET_AVERTED));
}

void CBrain_Class::Check_Target_Sight(Entity_Class *unit, CBrainContext *c, Entity_Class *target)
{
    if (c->target_distance >= c->visibility_range) {
        c->target_bits &= static_cast<unsigned char>(~CONTACT_VISIBLE);
        return;
    }
    const bool armed = unit->GetWeaponAmount() > 0 && !unit->IsUserControlled();
    if (sight_checks <= max_target_vis && c->target_distance <= SIGHT_TEST_RANGE && armed) {
        ++sight_checks;
    } else {
        c->sight_recheck = 0;
        // -1 makes Update_Sight_Timer ask for a recheck at the next update; an unarmed or
        // user-controlled unit gets a wait that practically never ends.
        c->sight_recheck_timer = armed ? -1.0f : PERCEPTION_NO_DISTANCE;
    }
    Set_Contact_Bit(c->target_bits, CONTACT_VISIBLE, unit->Weapons_Sight());
    c->target_in_weapon_range = unit->InWeaponsRange(target) ? 1 : 0;
}

void CBrain_Class::GetWeaponsTargetInformation(Entity_Class *unit, CBrainContext *c)
{
    Entity_Class *target = c->weapons_target;
    // A brain of side 0 holds no weapons target. Clearing a dead one here lets the next
    // AssignWeaponsTarget choose without waiting for the retarget timer.
    if (!Is_Live_Unit(target) || side == 0) {
        Clear_Weapons_Target(c);
        return;
    }
    Vector_3D_Class here = Position_Of_Unit(unit), there = Position_Of_Unit(target);
    c->target_distance = static_cast<float>(AILIB_quick_distance3D(here, there));
    // Once set, the mark stays until the target is chosen anew or cleared, even if the target is
    // no longer detected.
    if (!c->target_visible)
        c->target_visible = Is_Seen_By_AI(target) ? 1 : 0;
    // Accuracy 0.9 gives a threshold of 0.27, so a unit with a hit ratio of 0.4 aims to miss
    // beyond distance 32. Squadmates are exempt.
    c->aim_to_miss = c->target_distance > AIM_TO_MISS_RANGE && !(c->flags & BRAIN_FLAG_SQUADMATE) &&
                     unit->GetAimingAccuracy() * AIM_TO_MISS_ACCURACY_SHARE < c->hit_ratio;
    if (c->sight_recheck)
        Check_Target_Sight(unit, c, target);
    // While neither mark is set the point stays where the target was last known to be;
    // GetEnemyCentroid falls back on it.
    if ((c->target_bits & CONTACT_VISIBLE) || c->target_visible)
        c->target_point = there;
    float heading = 0, pitch = 0, back_heading = 0, back_pitch = 0;
    Vector_3D_Class to_target = there - here, to_unit = here - there;
    AILIB_get_angles(unit->Transform, to_target, heading, pitch, false);
    AILIB_get_angles(target->Transform, to_unit, back_heading, back_pitch, false);
    c->target_pitch = pitch;
    c->target_bearing = static_cast<float>(AILIB_opposite_angle(heading));
    // Angles are measured from both ends, in radians: averted means the unit is more than 75
    // degrees off the target's facing. The next bit tests the unit's own bearing, where 60
    // degrees, about 1.05, still counts as facing the target.
    Set_Contact_Bit(c->target_bits, CONTACT_TARGET_AVERTED, std::fabs(AILIB_opposite_angle(back_heading)) > FRONT_LIMIT);
    Set_Contact_Bit(c->target_bits, CONTACT_FACES_TARGET, std::fabs(c->target_bearing) < FRONT_LIMIT);
    Set_Contact_Bit(c->target_bits, CONTACT_IN_RANGE, c->target_notify_range >= c->target_distance);
}

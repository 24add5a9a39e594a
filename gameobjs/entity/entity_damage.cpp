// How units take damage: the plain entity's step onto its highest contact,
// the hit accounting of a firing unit, and a vehicle's hits compared with
// its armour on the damage table, whose drawn effects wear down its
// statistics, its weapons and its brain.
#include <cmath>
#include <cstdlib>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "render/collision_records.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace {

// A plain entity climbs a floor contact no higher than this above it.
constexpr double MAX_STEP_UP = 2.0;
constexpr int MAX_COLLISION_POINTS = 19;

// The damage kinds that select an armour resistance class, in the order the
// table looks at them, with the shift of their two-bit level in the flaw
// word and their vulnerability bit.
struct Resistance_Kind {
    uint32_t kind;
    int levelShift;
    uint32_t vulnerability;
};
const Resistance_Kind RESISTANCES[4] = {
    {0x01, 0, 1u << 28},
    {0x02, 2, 1u << 29},
    {0x08, 4, 1u << 30},
    {0x04, 6, 1u << 31},
};
constexpr uint32_t DAMAGE_BURNING = 0x40;
// Flaw word bits of the perks.
constexpr uint32_t PERK_WEAPON_PROTECTION = 1u << 31;
constexpr uint32_t PERK_BURN_PROTECTION = 1u << 17;

// Script states a hit raises.
constexpr int SCRIPT_HIT = 2;
constexpr int SCRIPT_HEAVY_HIT = 3;
constexpr int SCRIPT_CRITICAL_HIT = 4;

// Brain damage levels the reaction sets.
constexpr unsigned char LEVEL_LIGHT = 2;
constexpr unsigned char LEVEL_HEAVY = 3;
constexpr unsigned char LEVEL_CRITICAL = 4;
constexpr unsigned char BRAIN_DESTROYED = 1u << 0;

// k = (rand() mod 6000) / 1000 rounded half up: 0 and 6 half as likely as 1 to 5.
int Draw_Effect_Number()
{
    return static_cast<int>(std::floor((std::rand() % 6000) * 0.001 + 0.5));
}

// The effect bits drawn for a heavy (offset 0) or critical (offset 1) hit.
uint32_t Draw_Effect(int offset)
{
    static const uint32_t EFFECTS[8] = {0,
                                        Moving_Entity_Class::EFFECT_MANOEUVRABILITY,
                                        Moving_Entity_Class::EFFECT_MANOEUVRABILITY_BADLY,
                                        Moving_Entity_Class::EFFECT_FIRE_CONTROL,
                                        Moving_Entity_Class::EFFECT_FIRE_CONTROL_BADLY,
                                        Moving_Entity_Class::EFFECT_WEAPON,
                                        Moving_Entity_Class::EFFECT_DEATH,
                                        Moving_Entity_Class::EFFECT_DESTROYED};
    int e;
    do
        e = Draw_Effect_Number() + offset;
    while (e == 0);
    return EFFECTS[e];
}

void Update_Hit_Ratio(CBrainContext *b)
{
    if (b->damage_attempted > 0)
        b->hit_ratio = b->damage_achieved / b->damage_attempted;
}

void Play_Hit_Sound(C3DNoise *sound, Hierarchy_Object_Class *unit)
{
    sound->Set_Position(unit->Transform.Position());
    sound->AttachObject(unit, false);
    if (JukeBox)
        JukeBox->PlaySound(sound);
}

}

void Entity_Class::ProcessCollisionList(COLLISION_INFO *list)
{
    double h = Transform.p[1];
    for (COLLISION_INFO *c = list; c && collisionCount != MAX_COLLISION_POINTS; c = c->next) {
        double y = c->point.y;
        if (c->type == COLLISION_MESH && y > h && y < Transform.p[1] + MAX_STEP_UP)
            h = y;
        else if (c->type == COLLISION_FLOOR && y > h)
            h = y;
    }
    Movement.p[1] = h - Transform.p[1];
}

void Entity_Class::AttemptDamage(DAMAGE_TYPE &w)
{
    if (!brain)
        return;
    brain->damage_attempted += static_cast<float>(Damage_Amount(w));
    Update_Hit_Ratio(brain);
}

void Entity_Class::SuccessfulDamage(CBullet *bullet, Entity_Class *victim)
{
    if (!bullet || !victim || victim->GetSide() == 0 || !brain)
        return;
    brain->damage_achieved += static_cast<float>(Damage_Amount(bullet->GetHitPoints()));
    Update_Hit_Ratio(brain);
}

uint32_t Moving_Entity_Class::CheckTable(DAMAGE_TYPE &w)
{
    const uint32_t word = Damage_Word(w);
    int32_t base = armor;
    bool resisted = false;
    for (const Resistance_Kind &r : RESISTANCES) {
        int level = static_cast<int>((perksFlaws[1] >> r.levelShift) & 3u);
        if ((word & r.kind) && level != 0) {
            base += 2 * level;
            resisted = true;
            break;
        }
    }
    if (!resisted)
        for (const Resistance_Kind &r : RESISTANCES)
            if ((word & r.kind) && (perksFlaws[1] & r.vulnerability)) {
                base >>= 1;
                break;
            }

    const uint32_t a = Damage_Amount(w);
    auto threshold = [base](float factor) { return static_cast<uint32_t>(static_cast<int32_t>(base * factor)); };
    // The script hears of the hit here. The brain's hit reaction is the
    // caller's, by the damage the hit did: a hit that does none leaves it
    // (squadmates would call "attacked" under harmless fire, and the brain
    // would raise the script's state a second time).
    auto trigger = [this](int state) {
        if (script)
            script->TriggerState(state);
    };
    if (a >= threshold(6.0f))
        return EFFECT_DESTROYED;
    if (a >= threshold(3.0f)) {
        trigger(SCRIPT_CRITICAL_HIT);
        return EFFECT_CRITICAL | Draw_Effect(1);
    }
    if (a >= threshold(2.0f)) {
        trigger(SCRIPT_HEAVY_HIT);
        return EFFECT_HEAVY | Draw_Effect(0);
    }
    trigger(SCRIPT_HIT);
    return a >= threshold(0.2f) ? uint32_t(EFFECT_LIGHT) : 0u;
}

void Moving_Entity_Class::AnalyseDamages(long effects)
{
    const uint32_t bits = static_cast<uint32_t>(effects);
    auto fire_control_changed = [this] {
        float accuracy = (fireControl + 5) / 8.0f;
        aimingAccuracy = accuracy < 0.05f ? 0.05f : (accuracy > 1.0f ? 1.0f : accuracy);
    };
    auto manoeuvrability_changed = [this] { steering = manoeuvrability * 0.01f + 0.08f; };
    auto lose_armour = [this](int32_t n) { armor = armor > n ? armor - n : 0; };

    for (int i = 0; i < 32; ++i) {
        uint32_t bit = 1u << i;
        if (!(bits & bit))
            continue;
        if (bit == EFFECT_WEAPON && !weaponRack)
            bit = EFFECT_MANOEUVRABILITY;
        switch (bit) {
        case EFFECT_FIRE_CONTROL:
            fireControl = fireControl - 1 < -5 ? -5 : fireControl - 1;
            fire_control_changed();
            break;
        case EFFECT_FIRE_CONTROL_BADLY:
            fireControl -= fireControl <= -4 ? 1 : 2;
            fire_control_changed();
            break;
        case EFFECT_WEAPON:
            if (perksFlaws[0] & PERK_WEAPON_PROTECTION) {
                perksFlaws[0] &= ~PERK_WEAPON_PROTECTION;
            } else if (weaponAmount > 0) {
                CWeapon *weapon = weaponRack[std::rand() % weaponAmount];
                if (weapon)
                    weapon->damaged = 1;
            }
            break;
        case EFFECT_MANOEUVRABILITY:
            manoeuvrability = manoeuvrability - 1 < 0 ? 0 : manoeuvrability - 1;
            manoeuvrability_changed();
            break;
        case EFFECT_MANOEUVRABILITY_BADLY:
            manoeuvrability -= manoeuvrability <= 1 ? 1 : 2;
            manoeuvrability_changed();
            break;
        case EFFECT_DEATH:
        case EFFECT_DESTROYED:
            Death();
            return;
        case EFFECT_LIGHT:
            lose_armour(5);
            break;
        case EFFECT_HEAVY:
            lose_armour(10);
            break;
        case EFFECT_CRITICAL:
            lose_armour(20);
            break;
        default:
            break;
        }
    }
}

void Moving_Entity_Class::TakeHit(DAMAGE_TYPE w, int, bool playSound, CBullet *bullet)
{
    const uint32_t word = Damage_Word(w);
    if (Damage_Amount(w) == 0 || (Game_Flags & OBJ_FLAG_NO_DAMAGE) || Hits_Are_Over())
        return;
    if (word & DAMAGE_BURNING)
        heatAccumulator += 5;

    if (bullet && bullet->owner) {
        Entity_Class *owner = bullet->owner;
        bool multiplayer = Global_Config && Global_Config->IsMultiPlayer();
        if (multiplayer && !Global_Config->IsFriendlyFire() && owner->GetSide() == GetSide())
            return;
        // The hit is the unit's own record: its side's alert does not rise
        // with every round a vehicle takes.
        if (brain)
            brain->SetLastStriking(bullet, nullptr);
        if (GetSide() != 0 && owner->GetBrain()) {
            CBrainContext *b = owner->GetBrain();
            b->damage_achieved += static_cast<float>(Damage_Amount(bullet->GetHitPoints()));
            Update_Hit_Ratio(b);
        }
        if (owner->IsUserControlled() && owner->GetSide() != GetSide() && World)
            if (dt_Stats *stats = World->GetStats())
                ++stats->hits;
    }

    if ((Game_Flags & OBJ_FLAG_NO_DAMAGE) || remote)
        return;

    if (playSound) {
        if ((word & DAMAGE_LASER) && laserHitSound)
            Play_Hit_Sound(laserHitSound, this);
        else if ((word & DAMAGE_FISTS) && handHitSound)
            Play_Hit_Sound(handHitSound, this);
        else if ((word & DAMAGE_BLADE) && meleeHitSound)
            Play_Hit_Sound(meleeHitSound, this);
        else if (damageSound)
            Play_Hit_Sound(damageSound, this);
    }

    uint32_t effects = CheckTable(w);
    AnalyseDamages(effects);
    // A unit the first pass killed does not die a second time (its kill
    // and death would be counted twice).
    if ((word & DAMAGE_BURNING) && !(perksFlaws[0] & PERK_BURN_PROTECTION) && !dead) {
        heatAccumulator = 5;
        AnalyseDamages(effects);
    }

    if (effects & EFFECT_LIGHT) {
        if (brain)
            brain->hit_signal_pending = LEVEL_LIGHT;
    } else if (effects & EFFECT_HEAVY) {
        if (brain)
            brain->hit_signal_pending = LEVEL_HEAVY;
        smoking = 1;
        CreateDamageParticles(0);
    } else if (effects & EFFECT_CRITICAL) {
        if (brain)
            brain->hit_signal_pending = LEVEL_CRITICAL;
        smoking = 2;
        CreateDamageParticles(1);
    } else if (effects == EFFECT_DESTROYED && brain) {
        brain->status_bits |= BRAIN_DESTROYED;
    }
}

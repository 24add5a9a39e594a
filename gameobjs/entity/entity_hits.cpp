// Entity_Class: the default damage and death of a unit: what a hit does to
// its hit points, smoke, sounds and the player's statistics, how it blows
// up, what its death does, how kills count in multiplayer games, the damage
// smoke, and the repair step and the full reset of a respawn. Vehicles
// refine the hit with their own TakeHit; buildings and the rest use this.
#include "gameobjs/entity/entity.h"

#include <cstdlib>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"

// Stays null until something installs a handler. GeneralExplosion tests it before each call, so
// without a handler an explosion simply throws no debris.
void (*Entity_Throw_Debris)(Entity_Class *unit, const Entity_Debris &debris) = nullptr;

namespace {

const char *const ENTITY_HITS_UNIT = "entity";

// Brain hit reactions: a light, a medium and a heavy hit.
constexpr uint16_t REACTION_LIGHT = 2, REACTION_MEDIUM = 3, REACTION_HEAVY = 4;

// The bit of a hit's damage kinds that makes TakeHit add HEAT_PER_HIT to heatAccumulator, whatever
// the size of the hit.
constexpr uint32_t HEAT_KIND = 0x40;
constexpr float HEAT_PER_HIT = 5.0f;

constexpr float SMOKE_HEIGHT = 0.65f;   // of the bounding radius, without a centre piece
constexpr float ENTITY_HITS_SMOKE_SCALE = 1.5f;

constexpr float ENTITY_HITS_KMH_TO_MS = 0.278f;

bool HitsMultiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

dt_Stats *Player_Stats()
{
    return World ? World->GetStats() : nullptr;
}

// The sound is moved to the spot and detached from its object before it plays, so it stays where
// the event happened. A null sound or a missing jukebox is ignored, which lets callers pass
// optional sounds unchecked.
void Play_At(C3DNoise *sound, const Vector_3D_Class &where)
{
    if (!sound || !JukeBox)
        return;
    sound->Set_Position(where);
    sound->AttachObject(nullptr, false);
    JukeBox->PlaySound(sound);
}

// One row of the explosion table.
struct Explosion_Kind {
    int kind;
    float first, second;
    int lifetime;   // -1: 20 in multiplayer, else 0
    int type1, type2;
    const char *blast;    // a blast of that name, or null
    const char *effect;   // a particle effect, or null
};

// GeneralExplosion looks rows up by kind. A row may name a blast, a particle effect or neither;
// kind 76 has neither and leaves only debris and the destruction sound.
const Explosion_Kind EXPLOSIONS[] = {
    {1, 20.0f, 0.75f, 240, 3, 1, nullptr, "MEDIUM EXPLOSION"},
    {3, 10.0f, 0.6f, 30, 3, 1, "EXPTURR", nullptr},
    {5, 15.0f, 0.6f, 240, 3, 1, "MEDIUM EXPLOSION", nullptr},
    {7, 1.5f, 0.2f, -1, 2, 4, nullptr, "DUST_EXPLOSION"},
    {8, 5.0f, 0.2f, 0, 3, 4, "MEDIUM EXPLOSION", nullptr},
    {75, 1.5f, 0.2f, -1, 4, 4, nullptr, "DUST_EXPLOSION"},
    {76, 1.5f, 0.2f, -1, 4, 4, nullptr, nullptr},
};
// Used for a kind that has no row above. Its own kind field is never compared.
const Explosion_Kind OTHER_EXPLOSION = {0, 1.3f, 0.75f, 240, 3, 1, "MEDIUM EXPLOSION", nullptr};

}   // namespace

// --- Hits ------------------------------------------------------------------

bool Hits_Are_Over()
{
    // Only a multiplayer game that is ending stops hits; in single player this is false even while
    // the world ends.
    return HitsMultiplayer() && World && World->IsEnding();
}

// A hit first passes the filters, then is credited to the shooter, and only then changes the unit
// itself: sound, smoke, brain reaction and life points, in that order. The unnamed int parameter
// has no effect here.
void Entity_Class::TakeHit(DAMAGE_TYPE damage, int, bool withSound, CBullet *bullet)
{
    const uint32_t amount = Damage_Amount(damage);
    const bool noDamage = (Game_Flags & OBJ_FLAG_NO_DAMAGE) != 0;
    if (amount == 0 || noDamage || Hits_Are_Over())
        return;
    if (Damage_Kinds(damage) & HEAT_KIND)
        heatAccumulator += HEAT_PER_HIT;

    if (Entity_Class *shooter = bullet ? bullet->owner : nullptr) {
        // This also drops a unit's own shots at itself, since shooter and victim share a side. A
        // hit without a bullet or an owner skips the whole block and still does damage.
        if (HitsMultiplayer() && !Global_Config->IsFriendlyFire() && shooter->side == side)
            return;
        // Hits on side 0 do not count toward the shooter's accuracy. With 200 attempted and 50
        // achieved the ratio becomes 0.25; the test on damage_attempted avoids a division by zero.
        if (side != 0 && shooter->brain) {
            CBrainContext *b = shooter->brain;
            b->damage_achieved += static_cast<float>(amount);
            if (b->damage_attempted > 0)
                b->hit_ratio = b->damage_achieved / b->damage_attempted;
        }
        // Keep this ahead of the damage below: Death can run within this same call and takes the
        // killer from the brain's last_striker.
        if (brain)
            brain->SetLastStriking(bullet, this);
        if (shooter->userControlled && shooter->side != side)
            if (dt_Stats *stats = Player_Stats())
                ++stats->hits;
    }
    // A remote unit gets the bookkeeping above, but no sound, smoke or loss of life points from
    // this method.
    if (remote)
        return;

    if (withSound) {
        const uint32_t kinds = Damage_Kinds(damage);
        C3DNoise *sound = nullptr;
        // The first kind that matches and has a sound wins, in the order laser, fists, blade. A
        // matching kind whose sound is missing falls through to the next test and at last to
        // damageSound, which is played without being placed.
        if ((kinds & DAMAGE_LASER) && laserHitSound)
            sound = laserHitSound;
        else if ((kinds & DAMAGE_FISTS) && handHitSound)
            sound = handHitSound;
        else if ((kinds & DAMAGE_BLADE) && meleeHitSound)
            sound = meleeHitSound;
        if (sound)
            Play_At(sound, Transform.Position());
        else if (damageSound && JukeBox)
            JukeBox->PlaySound(damageSound);
    }

    const int before = LifePoints;
    uint16_t reaction = REACTION_LIGHT;
    // The limits are a quarter and an eighth of the life left before the hit. With 100 points, 26
    // or more is heavy, 13 to 25 is medium, and 12 or less leaves the smoke as it was. Smoke
    // levels run the other way from reactions: 1 goes with heavy, 2 with medium.
    if (static_cast<long long>(amount) > (before >> 2)) {
        SetSmoking(1);
        reaction = REACTION_HEAVY;
    } else if (static_cast<long long>(amount) > (before >> 3)) {
        SetSmoking(2);
        reaction = REACTION_MEDIUM;
    }
    if (brain)
        brain->hit_signal_pending = reaction;

    // Worked out in 64 bits because amount is unsigned 32-bit and could wrap in a plain
    // subtraction. A unit dies only below zero: with 30 points left, a hit of 30 leaves it alive
    // at 0, and one of 31 calls Death.
    const long long after = static_cast<long long>(before) - amount;
    if (after < 0) {
        LifePoints = -1;
        Death();
        // Tested again after Death, so the status bit is set only if the unit still has negative
        // life points by then.
        if (LifePoints < 0 && brain)
            brain->status_bits |= 1;
    } else {
        LifePoints = static_cast<int>(after);
    }
}

// --- Explosions ------------------------------------------------------------

void Entity_Class::GeneralExplosion(int kind)
{
    const Explosion_Kind *row = &OTHER_EXPLOSION;
    for (const Explosion_Kind &k : EXPLOSIONS)
        if (k.kind == kind)
            row = &k;

    Entity_Debris debris;
    debris.first = row->first;
    debris.second = row->second;
    // Only rows with -1 depend on the game mode; a row with 0, such as kind 8, keeps 0 in
    // multiplayer too.
    debris.lifetime = row->lifetime >= 0 ? row->lifetime : (HitsMultiplayer() ? 20 : 0);
    debris.type1 = row->type1;
    debris.type2 = row->type2;
    if (Entity_Throw_Debris)
        Entity_Throw_Debris(this, debris);

    Vector_3D_Class at = Transform.Position();
    const float radius = static_cast<float>(Get_bSphere().radius);
    if (row->blast && Terrain) {
        // A blast has no model: its named effect is what is seen.
        CExplosion *blast = new CExplosion(nullptr, this, const_cast<char *>(row->blast), at, 0.4f * radius, 18.0f);
        blast->SetHitPoints(Damage_From_Word(Damage_Kinds(GetHitPoints()) | 0x28000u));
        // The terrain's list takes over the blast's one reference.
        Terrain->AddToBulletList(blast, true, false);
    }
    if (row->effect) {
        char name[32];
        unsigned int colour = psPARTICLE_WHITE;
        float scale = 0.4f * radius;
        // About one kind 1 explosion in four shows the other effect, for variety on screen.
        if (kind == 1 && rand() % 4 == 0)
            snprintf(name, sizeof name, "EXPTURR");
        else
            snprintf(name, sizeof name, "%s", row->effect);
        // The dust kinds are drawn smaller and take the colour of the ground under the unit, or 0
        // where no surface is found. For a radius of 8 the scale is 2 instead of 3.2.
        if (kind == 7 || kind == 75) {
            scale = 0.25f * radius;
            TSurfaceInfo *surface = Get_Surface_Info(at.x, at.z);
            colour = surface ? surface->dustColorWord : 0;
        }
        psCreateParticleEffect(name, at, scale, nullptr, Matrix_3D_Class(), 1, colour);
    }
    Play_At(destructionSound, at);
}

// --- Death -----------------------------------------------------------------

void Entity_Class::Death()
{
    // The order matters: the killer must be settled before UpdateKillCount reads it, and the
    // scoring is done before ClearReferences and InstantDeath run.
    if (script)
        script->TriggerState(1);
    for (int slot = 0; weaponRack && slot < WEAPON_RACK_SLOTS; ++slot) {
        CWeapon *w = weaponRack[slot];
        if (w && w->firingSoundPlaying) {
            if (JukeBox && w->firingSound)
                JukeBox->Stop(w->firingSound);
            w->firingSoundPlaying = 0;
        }
    }
    KillDamageParticles();
    // The last striker this unit's brain saw; a copy of another machine's
    // unit sees none, and keeps the killer that machine named.
    if (brain && brain->last_striker)
        killer = brain->last_striker;
    // The player's own unit adds a death and never reaches the kill count. Other units are counted
    // only if they had weapons and the killer is on another side.
    if (userControlled) {
        if (dt_Stats *stats = Player_Stats())
            ++stats->deaths;
    } else if (killer && killer->GetSide() != side && weaponAmount > 0) {
        UpdateKillCount();
    }
    ClearReferences();
    InstantDeath();
}

// Adds the kill and the flag game points for the killer. In capture the flag, a player who carries
// a flag and kills a carrier gets 1 + 10 + 10 = 21, and so does the team.
void Entity_Class::UpdateKillCount()
{
    Network_Object_Class *k = killer;
    const int type = brain ? brain->ai_control_class : 0;
    // A unit without a brain has type 0 and so never counts.
    const bool counts = type == 2 || type == 3 || type == 5 || type == 6 || type == 8 || type == 9 || type == 10;
    dt_Stats *stats = Player_Stats();
    if (counts && k && stats) {
        const bool player = k->IsUserControlled();
        const int mpType = Global_Config ? Global_Config->GetMpGameType() : 0;
        const int playerSide = Global_User_Entity ? Global_User_Entity->GetSide() : -1;
        if (player)
            ++stats->kills;
        if (HitsMultiplayer() && mpType == MP_CAPTURE_THE_FLAG && k->GetSide() == playerSide) {
            stats->teamScore += 1;
            if (player)
                stats->score += 1;
            if (k->HasFlag()) {
                stats->teamScore += 10;
                if (player) {
                    stats->score += 10;
                    ++stats->flagCarrierKills;
                }
            }
            if (diedWithFlag) {
                stats->teamScore += 10;
                if (player) {
                    stats->score += 10;
                    ++stats->flagCarrierVictims;
                }
            } else if (CheckForFlagInRange()) {
                // Reached only when the victim carried no flag, so the 5 points for a free flag
                // nearby never add to the 10 for a carrier.
                stats->teamScore += 5;
                if (player)
                    stats->score += 5;
            }
        }
        // Here only the player's own score changes; teamScore is left alone, and a kill with no
        // flag involved gives no points.
        if (player && HitsMultiplayer() && mpType == MP_STEAL_THE_BEACON) {
            if (k->HasFlag()) {
                stats->score += 5;
                ++stats->flagCarrierKills;
            }
            if (diedWithFlag) {
                stats->score += 10;
                ++stats->flagCarrierVictims;
            }
        }
    }
    // Cleared even when the kill did not count, so that it cannot score at a later death.
    diedWithFlag = false;
}

// --- Damage smoke ----------------------------------------------------------

void Entity_Class::SetSmoking(int level)
{
    // Level 0 stops the smoke; levels 1 and 2 select entries 0 and 1 of DamageSmokeEffect.
    MT7_ASSERT_MSG(level >= 0 && level <= 2, ENTITY_HITS_UNIT, "smoke >=0 && smoke <= 2");
    smoking = level;
    if (level > 0)
        CreateDamageParticles(static_cast<char>(level - 1));
    else
        KillDamageParticles();
}

void Entity_Class::CreateDamageParticles(char level)
{
    // The old smoke goes first because damageParticles holds a single handle; overwriting it would
    // leave the earlier effect with nothing to stop it. A dead unit therefore ends up without
    // smoke.
    KillDamageParticles();
    if (!IsAlive())
        return;
    // The player's own smoke would cover the cockpit view.
    if ((this == Global_User_Entity && !OutsideView) || (level != 0 && level != 1))
        level = 0;
    Hierarchy_Object_Class *parent = CenterPiece ? CenterPiece : this;
    // The position is relative to the parent: the origin of the centre piece, or, on the unit
    // itself, a point above its origin, 6.5 up for a radius of 10.
    const Vector_3D_Class at =
        CenterPiece ? Vector_3D_Class(0, 0, 0) : Vector_3D_Class(0, SMOKE_HEIGHT * Get_bSphere().radius, 0);
    tagpsPE_DATA *effect = DamageSmokeEffect[static_cast<int>(level)];
    if (b_PARTICLES_VISIBLE && effect)
        damageParticles =
            psPlayParticleEffect(effect, at, ENTITY_HITS_SMOKE_SCALE, parent, Matrix_3D_Class(), 1, psPARTICLE_WHITE);
    else
        damageParticles = 0;
}

// --- Repair and respawn ----------------------------------------------------

void Entity_Class::RepairEntity()
{
    for (int slot = 0; weaponRack && slot < WEAPON_RACK_SLOTS; ++slot)
        if (weaponRack[slot])
            weaponRack[slot]->Repair();
    // One call is one repair step: armor and both movement values rise by at most one point, while
    // fire control and sensors come back in full. Without a backup these values are left as they
    // are.
    if (statsBackup) {
        if (GetArmor() < statsBackup[2]) {
            if (armor < statsBackup[2])
                ++armor;
            if (armor >= statsBackup[2])
                SetSmoking(0);
        }
        if (movement1 < statsBackup[5])
            ++movement1;
        if (movement2 < statsBackup[6])
            ++movement2;
        if (fireControl < statsBackup[1])
            RepairFireControl();
        if (sensors < statsBackup[0])
            RepairSensorsPackage();
    }
    perksFlaws[0] = perksBackup[0];
    perksFlaws[1] = perksBackup[1];
    StopLimping();
    smoking = 0;
    KillDamageParticles();
    tacticalEnabled = 1;
}

void Entity_Class::ResetEntity()
{
    BackToLife();
    LifePoints = maxLifePoints;
    StopAllWeapons();
    // This gives only a single step for armor and movement; the copy from statsBackup further down
    // restores the full values.
    RepairEntity();
    ResetWeaponList();

    killer = nullptr;
    SetKiller(nullptr);
    heatAccumulator = 0;
    flagDropRadius2 = 0;
    flagDropTransform = Matrix_3D_Class();
    killedByFountain = false;
    dead = injured = 0;
    diedWithFlag = false;

    if (statsBackup) {
        // The order must match the layout of statsBackup, which RepairEntity also reads by number:
        // 0 sensors, 1 fire control, 2 armor, 5 and 6 movement. The list must also fill
        // ENTITY_STATS entries, or the loop would write through a null pointer.
        int32_t *const fields[ENTITY_STATS] = {&sensors,   &fireControl, &armor,     &size,       &manoeuvrability,
                                               &movement1, &movement2,   &irUv,      &radarLevel, &heat,
                                               &motion,    &magnetic,    &ultraSonic};
        for (int i = 0; i < ENTITY_STATS; ++i)
            *fields[i] = statsBackup[i];
        perksFlaws[0] = perksBackup[0];
        perksFlaws[1] = perksBackup[1];
    }
    if (brain)
        brain->Respawn();

    // Derived from the stats just restored, so this has to follow the copy. A movement1 of 10
    // gives 60 km/h, or 16.68 m/s; a manoeuvrability of 50 gives a steering of 0.58.
    maxSpeed = movement1 * 6 * ENTITY_HITS_KMH_TO_MS;
    steering = manoeuvrability * 0.01f + 0.08f;
    SetAISteering();
    maxTurnStep = 0;
    duelistWinner = false;

    for (int slot = 0; weaponRack && slot < WEAPON_RACK_SLOTS; ++slot)
        if (CWeapon *w = weaponRack[slot]) {
            w->SetBurstAmount(0);
            w->ammo = w->maxAmmo;
            w->SetActiveTarget(nullptr);
            // Every weapon is deselected here and only the active one selected again below,
            // because SimulateFireWeapon triggers each selected weapon of a player's unit.
            w->UnSelect();
            w->Transform = Matrix_3D_Class();
        }
    // activeWeapon counts from 1, the rack from 0.
    if (CWeapon *w = GetWeapon(activeWeapon - 1))
        w->Select();

    Game_Flags &= ~UNIT_FLAG_MISSILE_WARNING;
    if (userControlled && JukeBox)
        JukeBox->ClearChannel(JUKEBOX_OWN_CHANNEL);
}

// A gear's hits: the amount against the armour on the ladder (ricochet,
// light, heavy, critical, destroyed), the drawn effects of heavy and
// critical hits and the perks that absorb them, then each effect applied in
// turn, down to injury and death. Every draw goes through Gear_Draw so that
// tests can feed them.
#include <cmath>
#include <cstdio>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "dynamics/particles.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "models/anim_manager.h"
#include "render/camera.h"
#include "math3d/env_vibration.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "util/sim_random.h"

// Carries one hit from impact to outcome. TakeHit filters the strike, plays and shakes what the
// player notices, then asks CheckTable for a word of effect bits and hands it to AnalyseDamages,
// which changes armour, movement, fire control and equipment bit by bit. Bits that can end the
// fight lead to DeathOrInjury, which picks between Injure, Death and a delayed death. The flags
// dying and injured stop later hits from starting that path again, and fallState stops a second
// fall. Perk bits are spent as they absorb effects, so the order of checks and draws changes what
// a gear has left.
int32_t (*Gear_Draw)() = Sim_Random;

namespace {

// Armour lost by a graded hit (tenths of a point).
constexpr int GEAR_LIGHT_WEAR = 3, GEAR_HEAVY_WEAR = 8, GEAR_CRITICAL_WEAR = 25;
// Script states a hit raises.
constexpr int GEAR_SCRIPT_HIT = 2, GEAR_SCRIPT_HEAVY = 3, GEAR_SCRIPT_CRITICAL = 4;
constexpr double GEAR_FLASH_TIME = 2.0;
constexpr float GEAR_HAYWIRE_TIME = 5.0f;
constexpr float GEAR_SHAKE_AMPLITUDE = 0.016000000759959221f;
constexpr int GEAR_FIRE_CONTROL_FLOOR = -5;
// The view's shake when the player's gear is hit: sideways (toward the side
// hit), up and down, and a little in pitch.
constexpr double GEAR_HIT_SHAKE_SIDEWAYS = 0.03500000014901161;
constexpr double GEAR_HIT_SHAKE_VERTICAL = 0.03999999910593033;
constexpr double GEAR_HIT_SHAKE_PITCH = 0.006000000052154064;
constexpr unsigned char GEAR_BRAIN_DESTROYED = 1u << 0;
// The wreck: chunks thrown at this force with trails of this scale, living
// this many seconds (fewer in a network game), smoking and trailing.
constexpr float GEAR_DEBRIS_FORCE = 1.3f;
constexpr float GEAR_DEBRIS_STREAMS = 0.75f;
constexpr int GEAR_DEBRIS_LIFETIME = 240, GEAR_DEBRIS_LIFETIME_NET = 20;
constexpr int GEAR_DEBRIS_SMOKE = 2, GEAR_DEBRIS_TRAIL = 1;
// The death blast, sized by the bounding radius.
const char GEAR_BLAST_GROUND[] = "MEDIUM EXPLOSION";
const char GEAR_BLAST_SPACE[] = "EXPLODE_SPACE";
const char GEAR_BLAST_WATER[] = "EXPLODE_BUBBLE";
constexpr float GEAR_BLAST_GROUND_SCALE = 0.5f, GEAR_BLAST_SPACE_SCALE = 1.5f;
// A weapon left lying by a dead gear: its sounds on the world's channel,
// gone after this many seconds.
constexpr int GEAR_DROPPED_SOUND_CHANNEL = 6;
constexpr double GEAR_DROPPED_LIFETIME = 40.0;

// The armour-level shift in perks byte 4 and the weak-armour bit in byte 7
// of each side bit, in the order the ladder looks at them.
struct Gear_Side {
    uint32_t side;
    int levelShift;
    int weakBit;
};
// Each side owns two bits of byte 4: the value 0x09 gives side 0x1 level 1 and side 0x2 level 2.
// CheckTable stops at the first row that applies, so a word carrying two sides uses only one of
// them.
const Gear_Side GEAR_SIDES[4] = {{0x1, 0, 4}, {0x2, 2, 5}, {0x8, 4, 6}, {0x4, 6, 7}};

// R(n): the remainder by n in thousandths, rounded half up (0 .. n/1000).
int Gear_Rounded_Draw(int n)
{
    // Rounding makes the two end values half as likely as the others. With n = 5000, remainders 0
    // to 499 give 0, 500 to 1499 give 1, and 4500 to 4999 give 5. Callers that redraw on
    // out-of-range results depend on this spread.
    return (Gear_Draw() % n + 500) / 1000;
}

// A true result also proves that Global_Config is not null; callers use the pointer straight after
// this test without checking it again.
bool Gear_Multiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

bool Gear_In_Space()
{
    return Terrain && Terrain->Is_Space();
}

}  // namespace

// Maps the fire control level linearly onto a factor held between 0.05 and 1. Level 0 gives 5/8 =
// 0.625, level 3 or more gives 1, and level -5 would give 0 but is raised to 0.05.
float CGear::Gear_Accuracy(int level)
{
    const float a = (level + 5) / 8.0f;
    return a < 0.05f ? 0.05f : (a > 1.0f ? 1.0f : a);
}

// aimingAccuracy is derived from fireControl, so a change to the level reaches aiming only once
// this has run.
void CGear::Recompute_Accuracy() { aimingAccuracy = Gear_Accuracy(fireControl); }

namespace {

// The channel's vibration at `amplitude`, or null without one.
CVibration *Gear_Shake_Channel(CEnvVibration *channel, double amplitude)
{
    // The amplitude is set here but the vibration is not started, so that a caller can still set
    // the phase before the restart.
    CVibration *v = channel ? channel->Vibration : nullptr;
    if (v)
        v->SetAmplitude(amplitude);
    return v;
}

void Gear_Start_Shake(CVibration *v)
{
    if (!v)
        return;
    // The reset comes before the start so that a hit landing during an earlier shake begins a new
    // one from its beginning.
    v->Reset();
    v->Start();
}

}   // namespace

void CGear::Shake_View_On_Hit(uint32_t kinds)
{
    // Only the player's own gear moves the view, and only with camera vibration switched on. Each
    // channel may be missing on its own, which is why every pointer is tested again below.
    if (!userControlled || !ApplyCameraVibration || !Global_Camera)
        return;
    Camera_Class &camera = *Global_Camera;
    if (CVibration *v = Gear_Shake_Channel(camera.Shake_X, GEAR_HIT_SHAKE_SIDEWAYS)) {
        // The two phases are half a turn apart, so the first sideways swing goes in opposite
        // directions for the two kinds of side. It has to be set before the restart.
        v->SetPhase((kinds & DAMAGE_SIDE_ALONG_X) ? 0.0 : 180.0);
        v->Reset();
        v->Start();
    }
    for (CVibration *v : {Gear_Shake_Channel(camera.Shake_Y, GEAR_HIT_SHAKE_VERTICAL),
                          Gear_Shake_Channel(camera.Shake_Pitch, GEAR_HIT_SHAKE_PITCH)})
        Gear_Start_Shake(v);
}

// A heavy hit's own shake, the pitch channel's, stronger than a plain hit's.
void CGear::Shake_View_On_Heavy_Hit()
{
    if (userControlled && Global_Camera)
        Gear_Start_Shake(Gear_Shake_Channel(Global_Camera->Shake_Pitch, GEAR_SHAKE_AMPLITUDE));
}

// The checks run in a fixed order: dead, dying or injured gears ignore the hit, then friendly fire
// is sorted out, then sound and shake are played, and only then is the damage graded. A return at
// any stage leaves the later ones undone.
void CGear::TakeHit(DAMAGE_TYPE word, int mask, bool sound, CBullet *source)
{
    if (!Damage_Is_Hit(word) || dying || injured || Hits_Are_Over())
        return;
    const uint32_t kinds = Damage_Word(word);
    // The playing flag keeps repeated hits from restarting the sound. The next hit that no longer
    // meets the condition stops it, and the second sound below works the same way with its own
    // receiver bit and contactMark.
    if (drowningSound && JukeBox) {
        if ((kinds & DAMAGE_RECEIVER_1) && headUnderWater) {
            if (!drowningPlaying)
                JukeBox->PlaySound(drowningSound);
            drowningPlaying = true;
        } else if (drowningPlaying) {
            JukeBox->Stop(drowningSound);
            drowningPlaying = false;
        }
    }
    if (drowningSound2 && JukeBox) {
        if ((kinds & DAMAGE_RECEIVER_2) && contactMark) {
            if (!drowning2Playing)
                JukeBox->PlaySound(drowningSound2);
            drowning2Playing = true;
        } else if (drowning2Playing) {
            JukeBox->Stop(drowningSound2);
            drowning2Playing = false;
        }
    }
    Entity_Class *owner = source ? source->owner : nullptr;
    const bool sameSide = owner && owner->GetSide() == GetSide();
    if (owner) {
        // With friendly fire off in a network game, a hit from the same side ends here, before the
        // shooter is credited and before any impact sound or shake.
        if (Gear_Multiplayer() && !Global_Config->IsFriendlyFire() && sameSide)
            return;
        owner->SuccessfulDamage(source, this);
        // The brain remembers the striker except in a single-player game when a
        // computer-controlled gear hits its own side. That record matters later, because Death
        // takes the killer from the brain's last striker.
        if (!(!Gear_Multiplayer() && !owner->IsUserControlled() && sameSide) && brain)
            brain->SetLastStriking(source, nullptr);
        if (owner->IsUserControlled() && !sameSide && World)
            if (dt_Stats *stats = World->GetStats())
                ++stats->hits;
    }
    if (sound) {
        // The first matching kind wins, so a word with both the laser and fists bits plays the
        // laser sound. A hit of none of these kinds has no impact sound here; CheckTable still
        // plays the sound of its grade.
        C3DNoise *impact = (kinds & DAMAGE_LASER)     ? laserHitSound
                           : (kinds & DAMAGE_FISTS)   ? handHitSound
                           : (kinds & DAMAGE_BLADE)   ? meleeHitSound
                           : (kinds & DAMAGE_RAMMING) ? meleeHitSound2
                                                      : nullptr;
        if (impact && JukeBox) {
            impact->Set_Position(Transform.Position());
            impact->AttachObject(nullptr, true);
            JukeBox->PlaySound(impact);
        }
    }
    Shake_View_On_Hit(kinds);
    // A gear flagged against damage has already sounded and shaken by now; it only skips the
    // grading and its effects. Injure sets this same flag.
    if (Game_Flags & OBJ_FLAG_NO_DAMAGE)
        return;
    uint32_t effects = CheckTable(word, mask);
    // First-hit games end with the first heavy or critical hit the player
    // takes from the other side.
    const bool hard = (effects & (GEAR_EFFECT_HEAVY | GEAR_EFFECT_CRITICAL)) != 0;
    if (owner && !sameSide && hard && userControlled && Gear_Multiplayer() && Global_Config->FirstHitVictory() &&
        Global_Network)
        Global_Network->VictoryConditionReached(static_cast<GAME_RESULT>(0), nullptr);
    const uint32_t kept = GEAR_EFFECT_LIGHT | GEAR_EFFECT_HEAVY | GEAR_EFFECT_CRITICAL | GEAR_EFFECT_KNOCKED_DOWN;
    // For a gear run by another machine only the grade and the knock-down are applied from this
    // word; the drawn effects on legs, weapons and equipment are masked off. An outright destroyed
    // result passes unchanged.
    if (remote && effects != GEAR_EFFECT_DESTROYED)
        effects &= kept;
    AnalyseDamages(static_cast<long>(effects));
    // Haywire grades the same hit again and applies it once more, or twice with bit 3 of perks
    // byte 7, so a single strike can wear armour three times. Bit 1 of byte 2 blocks it entirely.
    if ((kinds & DAMAGE_HAYWIRE) && !(Perk_Byte(2) & 0x2)) {
        haywireTime = GEAR_HAYWIRE_TIME;
        const int passes = (Perk_Byte(7) & 0x8) ? 2 : 1;
        for (int i = 0; i < passes; ++i) {
            effects = CheckTable(word, mask);
            AnalyseDamages(static_cast<long>(effects));
        }
    }
    // This reads the effects word as it stands after any haywire pass, so the signal to the brain
    // and the smoke follow the last grade drawn. A ricochet has no bits set and raises neither.
    if (effects & GEAR_EFFECT_LIGHT) {
        if (brain)
            brain->hit_signal_pending = 2;
    } else if (effects & GEAR_EFFECT_HEAVY) {
        if (brain)
            brain->hit_signal_pending = 3;
        smoking = 1;
        CreateDamageParticles(0);
    } else if (effects & GEAR_EFFECT_CRITICAL) {
        if (brain)
            brain->hit_signal_pending = 4;
        smoking = 2;
        CreateDamageParticles(1);
    }
    // The top of the ladder returns the destroyed bit alone, hence the comparison with the whole
    // word. Smoke is then shut off and the brain marked.
    if (effects == GEAR_EFFECT_DESTROYED) {
        smoking = 0;
        KillDamageParticles();
        if (brain)
            brain->status_bits |= GEAR_BRAIN_DESTROYED;
    }
}

// Grades from the worst rung down: the hit's amount is compared with multiples of the armour, and
// the first threshold reached decides. The armour is adjusted only in a local copy, so side
// bonuses and weaknesses last for this one hit. The word is a reference because a destroying hit
// rewrites its amount for the caller.
uint32_t CGear::CheckTable(DAMAGE_TYPE &word, int mask)
{
    const uint32_t w = Damage_Word(word);
    int32_t base = armor;
    bool raised = false;
    for (const Gear_Side &s : GEAR_SIDES) {
        const int level = (Perk_Byte(4) >> s.levelShift) & 3;
        if ((w & s.side) && level != 0) {
            // Side armour adds 20 per level, up to 60. An armour of 40 with level 2 on the struck
            // side counts as 80.
            base += 20 * level;
            raised = true;
            break;
        }
    }
    // Weak armour is looked at only when no side bonus applied, so a side that has both keeps the
    // bonus and is not halved.
    if (!raised)
        for (const Gear_Side &s : GEAR_SIDES)
            if ((w & s.side) && (Perk_Byte(7) & (1u << s.weakBit))) {
                base >>= 1;
                break;
            }
    const uint32_t a = Damage_Amount(word);
    // Thresholds are cut to whole numbers before the comparison. With a base of 40 an amount of
    // 240 destroys, 120 is critical, 80 heavy and 8 light, and anything less ricochets. With a
    // base of 0 every threshold is 0, so any amount destroys.
    auto threshold = [base](double factor) { return static_cast<uint32_t>(static_cast<int32_t>(base * factor)); };
    auto trigger = [this](int state) {
        if (script)
            script->TriggerState(state);
    };
    auto play = [](C3DNoise *sound) {
        if (sound && JukeBox)
            JukeBox->PlaySound(sound);
    };
    CDamageIndicator *indicator = fireControlPanel ? fireControlPanel->GetDamageIndicator() : nullptr;
    if (a >= threshold(6.0)) {
        word = Damage_Set_Amount(word, static_cast<uint32_t>(maxLifePoints));
        return GEAR_EFFECT_DESTROYED;
    }
    if (a >= threshold(3.0)) {
        if (indicator)
            indicator->alarmTime = GEAR_FLASH_TIME;
        play(criticalHitSound);
        trigger(GEAR_SCRIPT_CRITICAL);
        // The fall is queued only when the gear is not already falling, and never in a network
        // game or in space. This is separate from the knock-down that the draw below may give.
        if (!Gear_Multiplayer() && !Gear_In_Space() && fallState == 0) {
            if (w & 0x1)
                Queue_Gear_Event(GEAR_CONTROL_FALL_BACK, false);
            else if (w & 0x2)
                Queue_Gear_Event(GEAR_CONTROL_FALL_FRONT, false);
        }
        const uint32_t result = GEAR_EFFECT_CRITICAL;
        // The draw picks one bit from 1 to 32, and the caller's mask decides whether it counts.
        // The values 2, 4, 8 and 16 each cover a fifth of the remainders, 1 and 32 a tenth each. A
        // draw of 32 adds nothing to the critical hit.
        const int m = 1 << Gear_Rounded_Draw(5000);
        if (!(mask & m))
            return result;
        switch (m) {
        case 1:
            return result | CheckSubTable_1(word, 1 + ((Perk_Byte(6) >> 4) & 1));
        case 2:
            // An absorbing perk is used up by the effect it stops: its bit is cleared, and the hit
            // keeps only its grade. The same pattern repeats in the cases below.
            if (Perk_Byte(5) & 0x1) {
                Clear_Perk_Bit(5, 0);
                return result;
            }
            return result | CheckSubTable_2(word, 1 + ((Perk_Byte(6) >> 7) & 1));
        case 4:
            if (Perk_Byte(5) & 0x2) {
                Clear_Perk_Bit(5, 1);
                return result;
            }
            // The knock-down is returned without the critical bit, so AnalyseDamages takes no
            // armour wear for this result.
            return GEAR_EFFECT_KNOCKED_DOWN;
        case 8:
            if (Perk_Byte(3) & 0x40) {
                Clear_Perk_Bit(3, 6);
                return result;
            }
            return result | ((Perk_Byte(6) & 0x40) ? GEAR_EFFECT_CRIPPLED : GEAR_EFFECT_LEGS_BADLY);
        case 16:
            return result | GEAR_EFFECT_AUX_DESTROYED;
        default:
            return result;
        }
    }
    if (a >= threshold(2.0)) {
        if (indicator)
            indicator->alarmTime = GEAR_FLASH_TIME;
        play(heavyHitSound);
        trigger(GEAR_SCRIPT_HEAVY);
        const uint32_t result = GEAR_EFFECT_HEAVY;
        // One value fewer than for a critical hit, so the default case below can only be 16.
        const int m = 1 << Gear_Rounded_Draw(4000);
        if (!(mask & m))
            return result;
        switch (m) {
        case 1:
            // Heavy hits enter the sub-tables one row lower than critical ones, with an offset of
            // 0 or 1 instead of 1 or 2. At offset 0 the worst row, 7, cannot be reached.
            return result | CheckSubTable_1(word, (Perk_Byte(6) >> 4) & 1);
        case 2:
            if (Perk_Byte(5) & 0x1) {
                Clear_Perk_Bit(5, 0);
                return result;
            }
            return result | CheckSubTable_2(word, (Perk_Byte(6) >> 7) & 1);
        case 4:
            // This bit is tested before the absorbing perks, so a gear that has it goes down
            // without spending either of them.
            if (Perk_Byte(6) & 0x20)
                return GEAR_EFFECT_KNOCKED_DOWN;
            if (Perk_Byte(5) & 0x2) {
                Clear_Perk_Bit(5, 1);
                return result;
            }
            if (Perk_Byte(2) & 0x1) {
                Clear_Perk_Bit(2, 0);
                return result;
            }
            return result | GEAR_EFFECT_SHAKE;
        case 8:
            if (Perk_Byte(3) & 0x40) {
                Clear_Perk_Bit(3, 6);
                return result;
            }
            return result | ((Perk_Byte(6) & 0x40) ? GEAR_EFFECT_LEGS_BADLY : GEAR_EFFECT_LEGS);
        default:   // 16
            return result | GEAR_EFFECT_AUX_DAMAGED;
        }
    }
    if (a >= threshold(0.20000000298023224)) {
        play(lightHitSound);
        trigger(GEAR_SCRIPT_HIT);
        return GEAR_EFFECT_LIGHT;
    }
    play(ricochetSound);
    trigger(GEAR_SCRIPT_HIT);
    return 0;
}

uint32_t CGear::CheckSubTable_1(DAMAGE_TYPE &, int offset)
{
    int k;
    // Results outside 1 to 7 are drawn again instead of clamped. Offset 0 rejects 0 and yields 1
    // to 6; offset 1 yields 1 to 7 with half weight at both ends; offset 2 rejects 8 and yields 2
    // to 7, where the fatal row has its full weight.
    do
        k = Gear_Rounded_Draw(6000) + offset;
    while (k < 1 || k > 7);
    switch (k) {
    case 1:
    case 2:
        return GEAR_EFFECT_FIRE_CONTROL;
    case 3:
        return GEAR_EFFECT_FIRE_CONTROL_BADLY;
    case 4:
    case 5:
        return GEAR_EFFECT_WEAPON;
    case 6:
        if (Perk_Byte(0) & 0x8) {
            Clear_Perk_Bit(0, 3);
            return 0;
        }
        return GEAR_EFFECT_FIRE_CONTROL_TWICE;
    default:
        return GEAR_EFFECT_FATAL;
    }
}

uint32_t CGear::CheckSubTable_2(DAMAGE_TYPE &, int offset)
{
    // Row 0 is only filler, since the loop below rejects 0. Row 7 is reached only when the offset
    // is at least 1.
    static const uint32_t ROWS[8] = {0,
                                     GEAR_EFFECT_LEGS,
                                     GEAR_EFFECT_LEGS,
                                     GEAR_EFFECT_MANOEUVRABILITY,
                                     GEAR_EFFECT_MANOEUVRABILITY_BADLY,
                                     GEAR_EFFECT_LEGS_BADLY,
                                     GEAR_EFFECT_KNOCKED_DOWN,
                                     GEAR_EFFECT_DESTROYED};
    int k;
    do
        k = Gear_Rounded_Draw(6000) + offset;
    while (k < 1 || k > 7);
    return ROWS[k];
}

void CGear::Limp()
{
    // The event and the flag are set together so that the animation and the gear's own state
    // agree; StopLimping undoes both.
    Queue_Gear_Event(GEAR_CONTROL_LIMP, true);
    limping = 1;
}

void CGear::StopLimping()
{
    Queue_Gear_Event(GEAR_CONTROL_STOP_LIMPING, false);
    limping = 0;
}

// Walks the word from the lowest bit to the highest, so effects are applied in the numeric order
// of their bits, not the order of the cases. Knock-down, destruction and a fatal result that kills
// leave the loop at once, and any higher bits are dropped.
void CGear::AnalyseDamages(long effects)
{
    const uint32_t bits = static_cast<uint32_t>(effects);
    auto fire_control_hit = [this] {
        if (fireControlPanel)
            fireControlPanel->Damaged(fireControl);
    };
    // Armour stops at 0 and never goes negative: 20 less 25 leaves 0.
    auto lose_armour = [this](int32_t n) { armor = armor > n ? armor - n : 0; };
    for (int i = 0; i < 32; ++i) {
        const uint32_t bit = 1u << i;
        if (!(bits & bit))
            continue;
        switch (bit) {
        case GEAR_EFFECT_SHAKE:
            Shake_View_On_Heavy_Hit();
            break;
        case GEAR_EFFECT_LEGS:
            // Both movement values lose one step but never drop below 1 this way. The gear limps
            // once the first has come down to 1.
            if (movement1 > 1)
                --movement1;
            if (movement2 > 1)
                --movement2;
            if (movement1 == 1)
                Limp();
            break;
        case GEAR_EFFECT_LEGS_BADLY:
            // Halves both values with a floor of 1: 5 becomes 2, and 1 would become 0 but is put
            // back to 1.
            movement1 >>= 1;
            movement2 >>= 1;
            if (movement1 == 0)
                movement1 = 1;
            if (movement2 == 0)
                movement2 = 1;
            if (movement1 == 1)
                Limp();
            break;
        case GEAR_EFFECT_AUX_DESTROYED:
            DestroyAuxiliary();
            break;
        case GEAR_EFFECT_AUX_DAMAGED:
            DamageAuxiliary();
            break;
        case GEAR_EFFECT_FIRE_CONTROL_BADLY:
            // The fall through to the next case takes one more level, so from 0 the gear goes to
            // -2 and then to -3, and its accuracy drops from 0.625 to 0.25. The panel is told
            // after each of the two steps.
            fireControl -= fireControl > -4 ? 2 : 1;
            fire_control_hit();
            Recompute_Accuracy();
            [[fallthrough]];
        case GEAR_EFFECT_FIRE_CONTROL:
            if (fireControl > GEAR_FIRE_CONTROL_FLOOR)
                --fireControl;
            fire_control_hit();
            Recompute_Accuracy();
            break;
        case GEAR_EFFECT_WEAPON:
            // A perk can take the blow instead. Otherwise one slot is drawn at random from the
            // rack; the amount is tested first because it is the divisor, and an empty slot loses
            // nothing.
            if (Perk_Byte(3) & 0x80)
                Clear_Perk_Bit(3, 7);
            else if (weaponRack && weaponAmount > 0)
                if (CWeapon *weapon = weaponRack[Gear_Draw() % weaponAmount])
                    weapon->damaged = 1;
            break;
        case GEAR_EFFECT_FIRE_CONTROL_TWICE:
            if (fireControlPanel) {
                for (int n = 0; n < 2; ++n) {
                    if (fireControl > GEAR_FIRE_CONTROL_FLOOR)
                        --fireControl;
                    fireControlPanel->Damaged(fireControl);
                }
            }
            break;
        case GEAR_EFFECT_FATAL: {
            if (Perk_Byte(0) & 0x1) {
                Clear_Perk_Bit(0, 0);
                break;
            }
            const int32_t r = Gear_Draw();
            // Either test kills on half of the draws but reads a different bit. A draw of 0 kills
            // without the perk and spares with it, while 3 does the reverse. A spared gear is left
            // at the lowest movement and limping.
            const bool death = (Perk_Byte(7) & 0x1) ? (r & 2) != 0 : (r & 1) == 0;
            if (death) {
                DeathOrInjury(false);
                return;
            }
            movement1 = movement2 = 1;
            Limp();
            break;
        }
        case GEAR_EFFECT_MANOEUVRABILITY:
            if (manoeuvrability > 0)
                --manoeuvrability;
            // Steering is worked out from manoeuvrability, so it has to be refreshed whenever that
            // level changes.
            steering = Vehicle_Steering(manoeuvrability);
            break;
        case GEAR_EFFECT_MANOEUVRABILITY_BADLY:
            manoeuvrability -= manoeuvrability > 1 ? 2 : 1;
            steering = Vehicle_Steering(manoeuvrability);
            break;
        case GEAR_EFFECT_CRIPPLED:
            movement1 = movement2 = 1;
            Limp();
            break;
        case GEAR_EFFECT_KNOCKED_DOWN:
            // The fall is queued and fallState set here, before DeathOrInjury, which for an injury
            // therefore only marks the gear and queues no fall of its own.
            if (!Gear_Multiplayer() && fallState == 0) {
                if (Gear_Draw() & 1) {
                    Queue_Gear_Event(GEAR_CONTROL_KNOCKED_FRONT, true);
                    fallState = 2;
                } else {
                    Queue_Gear_Event(GEAR_CONTROL_KNOCKED_BACK, true);
                    fallState = 1;
                }
            }
            DeathOrInjury(true);
            return;
        case GEAR_EFFECT_DESTROYED:
            DeathOrInjury(false);
            return;
        case GEAR_EFFECT_LIGHT:
            lose_armour(GEAR_LIGHT_WEAR);
            break;
        case GEAR_EFFECT_HEAVY:
            lose_armour(GEAR_HEAVY_WEAR);
            break;
        case GEAR_EFFECT_CRITICAL:
            lose_armour(GEAR_CRITICAL_WEAR);
            break;
        default:
            break;
        }
    }
}

// Perks byte 1 bits 2-4 (ECM) and 5-7 (second auxiliary), byte 5 bits 2-4
// (stealth): three-bit levels in the perks word.
namespace {

struct Gear_Level {
    int byte, shift;
};
constexpr Gear_Level GEAR_ECM{1, 2}, GEAR_AUX2{1, 5}, GEAR_STEALTH{5, 2}, GEAR_JUMP_JETS{3, 0};

// The mask keeps just the level's own bits: for three bits it is 7, so neighbouring perks in the
// byte do not leak in.
int Gear_Level_Of(const CGear &g, Gear_Level l, int bits)
{
    return (g.Perk_Byte(l.byte) >> l.shift) & ((1 << bits) - 1);
}

void Gear_Set_Level(uint32_t *perks, Gear_Level l, int bits, int value)
{
    // Byte 0 is taken as the lowest byte of the first word. The stealth level in byte 5 from bit 2
    // lands in word 1 at bit 10, with field 0x1C00. The value is masked too, so it cannot spill
    // into other perks.
    const int shift = 8 * (l.byte % 4) + l.shift;
    const uint32_t field = static_cast<uint32_t>((1 << bits) - 1) << shift;
    perks[l.byte / 4] = (perks[l.byte / 4] & ~field) | ((static_cast<uint32_t>(value) << shift) & field);
}

}  // namespace

void CGear::DamageAuxiliary()
{
    int k;
    // Drops 0 and 7, the two half-weight ends, which leaves 1 to 6 equally likely. A draw of 3 has
    // no case below and changes nothing.
    do
        k = Gear_Rounded_Draw(7000);
    while (k < 1 || k > 6);
    auto lower = [this](Gear_Level l, int bits) {
        const int v = Gear_Level_Of(*this, l, bits);
        // A level already at 0 stays there; without the test the write of -1 would be masked to
        // the highest level.
        if (v != 0)
            Gear_Set_Level(perksFlaws, l, bits, v - 1);
    };
    switch (k) {
    case 1:
        lower(GEAR_ECM, 3);
        break;
    case 2:
        lower(GEAR_AUX2, 3);
        break;
    case 4:
        lower(GEAR_JUMP_JETS, 2);
        break;
    case 5:
        if (sensorControlPanel)
            sensorControlPanel->Damaged();
        break;
    case 6:
        lower(GEAR_STEALTH, 3);
        break;
    default:
        break;
    }
}

void CGear::DestroyAuxiliary()
{
    // Unlike the damaging draw this one accepts 7. Results 1 to 6 finish the job, while 7 takes
    // its own toll and goes round again, so one hit can cost the tactical map and another system.
    for (;;) {
        int k;
        do
            k = Gear_Rounded_Draw(7000);
        while (k < 1 || k > 7);
        switch (k) {
        case 1:
            Gear_Set_Level(perksFlaws, GEAR_ECM, 3, 0);
            return;
        case 2:
            Gear_Set_Level(perksFlaws, GEAR_AUX2, 3, 0);
            return;
        case 3:
            if (Perk_Byte(0) & 0x10)
                Clear_Perk_Bit(0, 4);
            else
                Clear_Perk_Bit(5, 6);
            return;
        case 4:
            Gear_Set_Level(perksFlaws, GEAR_JUMP_JETS, 2, 0);
            return;
        case 5:
            if (Perk_Byte(0) & 0x20)
                Clear_Perk_Bit(0, 5);
            else if (sensorControlPanel)
                sensorControlPanel->DestroyedAll();
            return;
        case 6:
            Gear_Set_Level(perksFlaws, GEAR_STEALTH, 3, 0);
            return;
        default:   // 7: the tactical map, then another draw
            if (Perk_Byte(0) & 0x4)
                Clear_Perk_Bit(0, 2);
            else
                tacticalEnabled = 0;
            break;
        }
    }
}

void CGear::DeathOrInjury(bool injury)
{
    if (dying || injured)
        return;
    // Network games have no injuries, and a player's gear that is destroyed outright dies at once.
    // Only the remaining cases go on to the chance of survival below.
    if (Gear_Multiplayer() || (!injury && userControlled)) {
        Death();
        return;
    }
    StopAllWeapons();
    ActivateUnit(0);
    AutoSleep(true);
    const double u = static_cast<double>(Gear_Draw()) / SIM_RANDOM_MAX;
    if (brain)
        brain->Submit_Defcon_Event(5, this);
    // For a knock-down the fall is already under way, so the flag is enough. Otherwise Injure does
    // the full work; it returns early when injured is set, so the flag must not be raised before
    // calling it.
    if (u < injuryChance) {
        if (injury)
            injured = 1;
        else
            Injure();
    } else if (injury) {
        // A knocked-down gear that fails the chance is marked as dying with a delay between 0.8
        // and 2.8, instead of calling Death here.
        dying = true;
        deathDelay = static_cast<float>(Gear_Draw() * 2.0 / SIM_RANDOM_MAX + 0.8);
    } else {
        Death();
    }
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
}

// Takes the gear out of the fight alive: weapons and unit are stopped, further damage is blocked,
// and its flag and perhaps its weapon are left behind. Called in a network game it turns into
// Death.
void CGear::Injure()
{
    if (dying || injured)
        return;
    if (Gear_Multiplayer()) {
        Death();
        return;
    }
    StopAllWeapons();
    ActivateUnit(0);
    AutoSleep(true);
    injured = 1;
    Game_Flags |= OBJ_FLAG_NO_DAMAGE;
    // A gear already going down keeps its current fall; only a standing one gets the forward fall
    // queued.
    if (fallState == 0) {
        Queue_Gear_Event(GEAR_CONTROL_KNOCKED_FRONT, true);
        fallState = 2;
    }
    smoking = 1;
    if (GetFlag())
        DropFlag(true);
    // The weapon is dropped on about three draws in four.
    if (static_cast<double>(Gear_Draw()) / SIM_RANDOM_MAX > 0.25)
        DropWeaponOnDeath();
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
}

// Runs the death in order: stop the unit, report a duel's end, name the killer, let go of flag and
// weapon, then debris, blast and sound, and last the base class. An injured gear is turned away at
// the top, so injury and death do not both play out.
void CGear::Death()
{
    if (!IsAlive() || dead || injured)
        return;
    ActivateUnit(0);
    AutoSleep(true);
    StopAllWeapons();
    if (Gear_Multiplayer() && Global_Config->GetMpGameType() == MP_DUELIST && Global_Network)
        Global_Network->DuelistEndRound(this);
    dying = true;
    // A death another machine reported keeps the killer it named when this
    // machine saw no strike.
    if (brain && brain->last_striker)
        killer = brain->last_striker;
    // Recorded before the flag is dropped, since afterwards GetFlag could no longer tell.
    diedWithFlag = GetFlag() != nullptr;
    if (diedWithFlag)
        DropFlag(true);
    if (userControlled)
        OutsideView = true;
    Drop_Or_Count_Weapon();
    KillMovementParticles();
    if (drowningSound && JukeBox && drowningPlaying) {
        JukeBox->Stop(drowningSound);
        drowningPlaying = false;
    }
    const Entity_Debris debris = {GEAR_DEBRIS_FORCE, GEAR_DEBRIS_STREAMS,
                                  Gear_Multiplayer() ? GEAR_DEBRIS_LIFETIME_NET : GEAR_DEBRIS_LIFETIME,
                                  GEAR_DEBRIS_SMOKE, GEAR_DEBRIS_TRAIL};
    if (Entity_Throw_Debris)
        Entity_Throw_Debris(this, debris);
    Death_Explosion();
    if (destructionSound && JukeBox) {
        // The sound is placed where the gear stands and attached to no object, so it does not
        // depend on the wreck.
        destructionSound->Set_Position(Transform.Position());
        destructionSound->AttachObject(nullptr, true);
        JukeBox->PlaySound(destructionSound);
    }
    Biped_Gear_Class::Death();
}

void CGear::Drop_Or_Count_Weapon()
{
    // Drawn before the conditions are looked at, so each call uses up exactly one draw whatever
    // happens next. Odd results from 0 to 10 cover exactly half of the remainders.
    const int k = Gear_Rounded_Draw(10000);
    const bool firmGround = surfaceInfo && surfaceInfo->damage == 0;
    // In a network game only the machine that runs the gear drops the weapon, and the packet sent
    // by DropWeaponOnDeath tells the others. In single-player the player's own gear drops none
    // here.
    const bool mine = Gear_Multiplayer() ? !remote : !userControlled;
    if (firmGround && (k & 1) && mine)
        DropWeaponOnDeath();
    else
        ++nextWeaponNumber;
}

void CGear::Death_Explosion()
{
    const SPHERE sphere = Get_bSphere();
    const Vector_3D_Class local(sphere.x, sphere.y, sphere.z);
    Vector_3D_Class centre;
    // The bounding sphere's centre is in the gear's own space and has to be moved into the world
    // before the blast is placed.
    Transform.Vector_Transform(&centre, &local, 1);
    const float r = static_cast<float>(sphere.radius);
    const char *name = GEAR_BLAST_GROUND;
    float size = GEAR_BLAST_GROUND_SCALE * r;
    // Space is tested before water. For a radius of 4 the blast measures 6 in space, 4 under water
    // and 2 on the ground.
    if (Gear_In_Space()) {
        name = GEAR_BLAST_SPACE;
        size = GEAR_BLAST_SPACE_SCALE * r;
    } else if (headUnderWater) {
        name = GEAR_BLAST_WATER;
        size = r;
    }
    // Gear_Effect takes a writable char pointer, so the constant name is copied into a local
    // buffer first.
    char effect[32];
    snprintf(effect, sizeof effect, "%s", name);
    Gear_Effect(effect, centre, size, nullptr, Matrix_3D_Class(), 1, psPARTICLE_WHITE);
}

void CGear::DropWeaponOnDeath()
{
    CWeapon *first = GetWeapon(0);
    const int type = first ? first->GetWeaponType() : -1;
    if (Gear_In_Space())
        return;
    // A missing weapon counts as type -1 and leaves here too, so the first weapon is known to
    // exist from this point on.
    if (type < 0 || type > 2) {
        ++nextWeaponNumber;
        return;
    }
    // The dropped copy is built from the same definition record as the
    // weapon in hand (its number in the buffer list).
    const int record = first->definitionNumber > 1 ? first->definitionNumber - 1 : 0;
    CWeapon *dropped = CreateWeapon(first->GetWeaponToken(), weaponBuffers, record);
    if (!dropped) {
        ++nextWeaponNumber;
        return;
    }
    dropped->ammo = first->ammo;
    dropped->maxAmmo = first->maxAmmo;
    dropped->hardPoint = first->hardPoint;
    dropped->damaged = first->damaged;
    dropped->owner = nullptr;
    for (C3DNoise *sound : {dropped->firingSound, dropped->emptySound, dropped->damagedSound})
        if (sound)
            sound->Set_Channel(GEAR_DROPPED_SOUND_CHANNEL);
    dropped->SetLifeTime(GEAR_DROPPED_LIFETIME);
    // Each list holds its own reference, taken before the weapon is appended. The release at the
    // end gives up only the one from creation, so the lists keep the weapon alive.
    for (Object_List *list : {Global_Weapon_List, Global_Display_List})
        if (list) {
            dropped->Add_Ref();
            list->Append(dropped);
        }
    // The dropped weapon takes the gear's place and facing before the other machines are told
    // about it.
    dropped->Transform = Transform;
    if (Gear_Multiplayer() && Global_Network)
        Global_Network->SendDropWeaponPacket(this, dropped);
    dropped->Release();
}

// Entity_Class: the reads and stores through which the brain, the scripts,
// the displays, the weapons and the network reach a unit's state, where they
// do more than touch one field: clamps, names, the statistics backup and
// the stealth rating.
#include "gameobjs/entity/entity.h"

#include <cctype>
#include <cstring>

#include "aisystem/brain/access_name.h"
#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "cockpit/instruments.h"

namespace {

constexpr float MIN_AIMING_ACCURACY = 0.05f;
// Perk bits of the flaws word that change the stealth rating: a 3-bit
// bonus in bits 10-12 and a penalty in bit 25.
constexpr int STEALTH_BONUS_SHIFT = 10;
constexpr uint32_t STEALTH_BONUS_MASK = 7;
constexpr int STEALTH_PENALTY_BIT = 25;
constexpr float ENTITY_ACCESSORS_KMH_TO_MS = 0.278f;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

}   // namespace

void Entity_Class::TriggerState(int state)
{
    if (script)
        script->TriggerState(state);
}

void Entity_Class::SetAimingAccuracy(float a)
{
    aimingAccuracy = Clamp(a, MIN_AIMING_ACCURACY, 1.0f);
}

void Entity_Class::SetCanTarget(bool on)
{
    if (brain)
        brain->targetable = on ? 1 : 0;
}

bool Entity_Class::CanTarget()
{
    return brain && brain->targetable;
}

void Entity_Class::Set_Access_Name(char *name)
{
    if (!name || !isalpha(static_cast<unsigned char>(name[0])))
        return;
    // A name shorter than 8 bytes stops at its end and is padded with zeros,
    // so that a short string is never read past.
    ACCESS_NAME padded;
    str2name(padded, name);
    Set_Access_Name(&padded);
}

void Entity_Class::Set_Access_Name(ACCESS_NAME *name)
{
    if (!name || !isalpha(static_cast<unsigned char>(name->name[0])))
        return;
    memcpy(accessName, name->name, sizeof accessName);
}

void Entity_Class::SetMaxSpeed(int m)
{
    maxSpeed = m * 6 * ENTITY_ACCESSORS_KMH_TO_MS;
}

void Entity_Class::SetSteering()
{
    steering = manoeuvrability * 0.01f + 0.08f;
}

void Entity_Class::Get_Rotation(double *x, double *y, double *z) const
{
    *x = rotation.x;
    *y = rotation.y;
    *z = rotation.z;
}

void Entity_Class::LockForwardStick(bool on)
{
    lockForwardStick = on ? 1 : 0;
    if (on) {
        Vector_3D_Class here = Transform.Position();
        LockPosition(here);
    } else {
        UnLockPosition();
    }
}

void Entity_Class::BackupEntityStats()
{
    if (!statsBackup)
        statsBackup = new int32_t[ENTITY_STATS];
    const int32_t values[ENTITY_STATS] = {sensors, fireControl, armor, size,   manoeuvrability, movement1, movement2,
                                          irUv,    radarLevel,  heat,  motion, magnetic,        ultraSonic};
    memcpy(statsBackup, values, sizeof values);
    perksBackup[0] = perksFlaws[0];
    perksBackup[1] = perksFlaws[1];
}

void Entity_Class::SetStealthRating(float s)
{
    entityPose = s;
    const uint32_t bonus = (perksFlaws[1] >> STEALTH_BONUS_SHIFT) & STEALTH_BONUS_MASK;
    const uint32_t penalty = (perksFlaws[1] >> STEALTH_PENALTY_BIT) & 1;
    stealthRating = Clamp(s + 0.05f * static_cast<float>(bonus) - 0.15f * static_cast<float>(penalty), 0.0f, 1.0f);
}

float Entity_Class::GetStealthRating()
{
    return (Game_Flags & UNIT_FLAG_ACTIVE_RADAR) ? stealthRating * 0.5f : stealthRating;
}

namespace {

// The unit's panel slot takes the caller's reference; the brain context,
// which drives the panel, takes one of its own.
template <class Panel>
void Fit_Panel(Panel *&slot, Panel *panel, CBrainContext *brain, void (CBrainContext::*add)(CInstrumentManager *))
{
    if (slot)
        slot->Release();
    slot = panel;
    if (panel && brain) {
        panel->Add_Ref();
        (brain->*add)(panel);
    }
}

}   // namespace

void Entity_Class::FitSensorControl(CSensorControl *panel)
{
    Fit_Panel(sensorControlPanel, panel, brain, &CBrainContext::AddSensorControl);
}

void Entity_Class::FitFireControl(CFireControl *panel)
{
    Fit_Panel(fireControlPanel, panel, brain, &CBrainContext::AddFireControl);
}

#include "gameobjs/vehicles/vehicle_turret.h"

#include <algorithm>

#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/weapons/weapon.h"

namespace {

constexpr int TURRET_UNIT_KIND = 8;

// A joint's clamp: the lower limit first, then the upper, so that limits
// given the wrong way round end at the upper one.
double Joint_Clamp(double angle, float low, float high)
{
    return std::min(std::max(angle, static_cast<double>(low)), static_cast<double>(high));
}

}

CTurret::CTurret(char *name, bool userControlled, char *definition, char **weapons)
    : Entity_Class(name, userControlled, definition, weapons)
{
    pitch = yaw = 0.0;
    pitchMin = yawMin = -1e30f;
    pitchMax = yawMax = 1e30f;
    SetInitializing(false);
    if (brain)
        brain->ai_control_class = TURRET_UNIT_KIND;
}

CTurret::~CTurret() = default;

void CTurret::Death()
{
    if (dead)
        return;
    dead = 1;
    GeneralExplosion(3);
    Entity_Class::Death();
}

void CTurret::SetWeaponsConstraints(float a, float b, float c, float d)
{
    pitchMin = -a;
    pitchMax = b;
    yawMin = -c;
    yawMax = d;
}

void CTurret::NetworkAim(double newPitch, double newYaw, double)
{
    pitch = Joint_Clamp(static_cast<float>(newPitch), pitchMin, pitchMax);
    yaw = Joint_Clamp(static_cast<float>(newYaw), yawMin, yawMax);
}

Matrix_3D_Class CTurret::GetEyePoint()
{
    CWeapon *first = GetWeapon(0);
    return first ? first->GetFiringMatrix() : Transform;
}

void CTurret::CreateDataPacket(packet *p, double time, bool, int *, float)
{
    if (!p)
        return;
    Packet_Put_U16(*p, 2, PACKET_TURRET_STATE);
    Packet_Put_U16(*p, DATA_FLAGS, 0);
    Packet_Put_Double(*p, TURRET_PITCH, pitch);
    Packet_Put_Double(*p, TURRET_YAW, yaw);
    Entity_Class::CreateDataPacket(p, time, false, nullptr, 0.0f);
}

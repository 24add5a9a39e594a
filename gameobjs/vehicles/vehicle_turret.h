// CTurret: a fixed gun emplacement. It is a plain entity, not a moving
// one: it never leaves its place and the world does not step it as a
// moving unit. Its elevation and traverse are two angles within the
// limits its weapons' constraints give; it sends them in its "TD" state
// packet and takes them from the network. Main thread only.
#pragma once

#include "gameobjs/entity/entity.h"

class CTurret : public Entity_Class {
public:
    CTurret(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~CTurret() override;

    void Death() override;
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    // The pitch and the yaw of a remote copy; the third value is not used.
    void NetworkAim(double pitch, double yaw, double) override;
    // A turret does not move.
    void Compute_Movement(float, float) override {}
    // Pitch limits [-a, b], yaw limits [-c, d].
    void SetWeaponsConstraints(float a, float b, float c, float d) override;
    // The first weapon's firing frame, or the turret's own without weapons.
    Matrix_3D_Class GetEyePoint() override;

    double GetPitch() const { return pitch; }
    double GetYaw() const { return yaw; }

private:
    double pitch, yaw;
    float pitchMin, pitchMax, yawMin, yawMax;
};

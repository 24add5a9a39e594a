// The aiming beam of a reticle: an invisible-to-the-world probe fired along
// the aim frame at 1000 m/s through the terrain's projectile list. It
// records what it hits (a unit, a building, or nothing for the ground or
// past its range) and dies there, and where a flight ended on the ground;
// its reticle fires it again on the next update, so the hit object always
// names what the reticle points at. The
// reticle owns it (one reference); the projectile list holds its own while
// it flies. The hit object is held with one reference. Main thread only.
#pragma once

#include "gameobjs/weapons/bullet.h"

class CAimBeam : public CBullet {
public:
    static constexpr double SPEED = 1000;

    // Made dead, so that the first update fires it.
    CAimBeam(char *meshName, Entity_Class *owner);
    ~CAimBeam() override;

    // Alive again at the frame's position, flying along its minus third row.
    void Fire(const Matrix_3D_Class &aim);
    // What the last flight hit; null for the ground, nothing or past range.
    Object_Class *GetHitObject() { return hitObject; }
    // Whether the last flight ended on the ground, and where.
    bool EndedOnGround() const { return groundEnd; }
    const Vector_3D_Class &GetGroundPoint() const { return groundPoint; }
    // How far a flight reaches before it is out of range.
    double GetReach() const;

    void CollidedWithObject(Object_Class *o) override;
    void CollidedWithTerrain() override;
    void IsOutOfRange(double dt) override;

private:
    void Record(Object_Class *o);

    Object_Class *hitObject = nullptr;
    bool groundEnd = false;
    Vector_3D_Class groundPoint;
};

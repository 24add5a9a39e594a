// Projectiles as the terrain's collision pass and the units see them:
// CBullet, whatever a weapon puts into the world that can hit (its damage
// word is the part's own), and CExplosion, a blast that damages what it
// reaches. Their creators register them with the terrain's projectile
// list. Main thread only.
// Bodies filled by the weapons subsystem; until then no projectile flies or hurts anything.
#pragma once

#include "models/hierobj.h"

class Entity_Class;

// The shared impact effects and sounds; after the scene has loaded.
void InitBullet();
void ReleaseBullet();
// The missiles' shared resources; after the scene has loaded.
void InitMissile();

class CBullet : public Hierarchy_Object_Class {
public:
    CBullet(char *name, Entity_Class *owner);

    // False for the unit that fired it.
    bool CollisionAllowed(Object_Class *o, double &t, bool) override;
    // The impact: null is the ground.
    void Collided(Object_Class *o) override;

    // Back to a fresh round for reuse; the velocity of its flight.
    void Reset() {}
    void SetVelocity(Vector_3D_Class &) {}

    Entity_Class *owner;
};

// A beam weapon's beam, drawn with its own vibration.
class CLaserWeapon : public CBullet {
public:
    using CBullet::CBullet;
};

class CExplosion : public CBullet {
public:
    CExplosion(char *name, Entity_Class *source, char *, Vector_3D_Class &position, float radius, float);

    // Every object may be reached.
    bool CollisionAllowed(Object_Class *, double &, bool) override { return true; }

    float radius;
};

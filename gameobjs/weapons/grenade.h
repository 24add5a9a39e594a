// Grenades: thrown projectiles that fall under gravity, bounce off the
// ground at half speed and burst into a blast when their fuse runs out or
// they touch anything but the thrower. CRemoteGrenade waits longer, or for
// its thrower's detonation; CHayWireGrenade's blast carries the haywire
// kind. A grenade casts its own shadow (owned). Ownership as for every
// projectile (bullet.h); the thrower keeps a remote grenade for its
// detonation. Main thread only.
#pragma once

#include "gameobjs/weapons/bullet.h"

class Shadow_Geometry_Class_32;

class CGrenade : public CBullet {
public:
    // `blast_radius`: 15 for hand and haywire grenades, 50 for remote ones.
    CGrenade(char *mesh_name, Entity_Class *thrower, float blast_radius);
    ~CGrenade() override;

    // Burns the fuse, flies, and falls.
    void Simulate(double dt) override;
    void PostSimulate(double dt) override { CBullet::PostSimulate(dt); }
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using CBullet::Submit_Geometry;
    // A collision as such does not end a grenade.
    void Collided(Object_Class *o) override;
    // Bursts unless `o` is the thrower.
    void CollidedWithObject(Object_Class *o) override;
    // Bounces off the floor at half speed.
    void CollidedWithTerrain() override;
    // The blast takes over; the grenade ends.
    virtual void Explode();
    void RemoteDetonate() {}

    float GetBlastRadius() const { return blastRadius; }
    double GetFuse() const { return fuse; }

protected:
    // The blast at `centre` with the grenade's word.
    void Burst(const Vector_3D_Class &centre, bool lowered);

    float blastRadius;
    double fuse;
    Shadow_Geometry_Class_32 *shadow;
};

class CRemoteGrenade : public CGrenade {
public:
    CRemoteGrenade(char *mesh_name, Entity_Class *thrower, float blast_radius);
    void RemoteDetonate() { Explode(); }
};

class CHayWireGrenade : public CGrenade {
public:
    using CGrenade::CGrenade;
    // The blast carries the haywire kind and stands at the grenade.
    void Explode() override;
};

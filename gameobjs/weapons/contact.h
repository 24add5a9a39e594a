// Contact damage objects: invisible projectiles with a sphere and no motion
// of their own, placed each frame by whoever owns them; the terrain's
// projectile collision reports what touches them. CHandOnGearsFace is the
// striking fist or blade of a melee weapon, whose hit is decided by an
// attack roll against a defence roll. CHaywirePoint is the particle
// accelerator's short-lived discharge point (it wraps targets carrying a
// "TST" part in an electric sphere); CCollisionPoint a short-lived point
// that passes its own damage word.
// Ownership: the melee weapon holds its hand (one reference) and revives it
// for each sweep; the points are made for the terrain's list, which holds
// them until they end. The attacker is a plain pointer. Main thread only.
#pragma once

#include "gameobjs/weapons/bullet.h"

// Kind-of-effect masks a contact passes to TakeHit.
constexpr int MELEE_HIT_EFFECTS = 14;
constexpr int COLLISION_POINT_EFFECTS = 31;
constexpr int HAYWIRE_POINT_EFFECTS = 53;

// One melee roll, 0 to 6, from a draw of the simulation's stream: the draw
// mod 6000 in thousandths, rounded (0 to 499 give 0, 5500 and above 6).
int Melee_Roll(int draw);
// The higher of two rolls.
int Melee_Best_Of_Two();
// The attack value before the close-combat bonus: the roll adjusted by how
// fast the attacker moves (rounded ground speed g against m, half its
// rounded top speed).
int Melee_Attack_Value(int roll, int groundSpeed, int halfTopSpeed);
// The defence roll adjusted by the side struck (side bits of a word) and
// by the target's displacement this frame.
int Melee_Defence_Value(int roll, uint32_t sideBits, double displacement);

class CHandOnGearsFace : public CBullet {
public:
    CHandOnGearsFace(char *mesh_name, Entity_Class *attacker, double reach);
    ~CHandOnGearsFace() override;
    // Ends with its attacker.
    void Simulate(double dt) override;
    // One melee exchange against `o`; the terrain (null) is ignored.
    void Collided(Object_Class *o) override;
    // Never strikes its own attacker.
    bool CollisionAllowed(Object_Class *o, double &t, bool moving) override;
    // The side bits of `word` for a target with transform `target`, seen
    // along the attacker's z axis.
    void GetOrientation(DAMAGE_TYPE &word, const Matrix_3D_Class &target);
    Entity_Class *GetAttacker() { return attacker; }

protected:
    Entity_Class *attacker;
};

// A point that lives at most four simulate passes and hits what it
// touches with its own word.
class CCollisionPoint : public CHandOnGearsFace {
public:
    CCollisionPoint(char *mesh_name, Entity_Class *owner, double radius);
    ~CCollisionPoint() override;
    void Simulate(double dt) override;
    void Collided(Object_Class *o) override;
    int GetFrames() const { return frames; }

protected:
    int frames;
};

// The particle accelerator's discharge point: as a collision point, and a
// target with a "TST" part is wrapped in an electric sphere and hit with
// the haywire bit.
class CHaywirePoint : public CHandOnGearsFace {
public:
    CHaywirePoint(char *mesh_name, Entity_Class *owner, double radius);
    ~CHaywirePoint() override;
    void Simulate(double dt) override;
    void Collided(Object_Class *o) override;
    int GetFrames() const { return frames; }

protected:
    int frames;
};

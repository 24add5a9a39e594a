// Collision elements: what the per-frame collision solver keeps of every
// object that takes part in collisions. A CCollElement wraps one part tree
// with the box it covers this frame (for a moving object, its motion of the
// frame too), the world matrices of its parts, the contacts found for it this
// frame and the elements it has already been tested against. Projectiles use
// CCollBullet. Contacts are COLLISION_INFO records from one fixed pool that
// the solver empties at the start of each pass.
//
// An element holds one reference to its object (handed over by whoever
// registers it); the terrain's lists and clusters hold references to the
// element. Main thread only.
#pragma once

#include "models/hierobj.h"
#include "render/bounds.h"
#include "render/collision_records.h"
#include "util/heaps.h"

#include <cstdint>

class BSPNode;
class CCollElement;
class SINGLE_MESH_GEOMETRY;

inline bool Has_Moving_Parts(Object_Class *object) { return (object->Render_Flags & RENDER_FLAG_MOVED) != 0; }
inline bool Is_Obstacle(Object_Class *object) { return (object->Game_Flags & OBJ_FLAG_OBSTACLE) != 0; }

// A unit's step (its movement matrix) acts in its own axes, before its
// transform; a part table puts the step after each part's world matrix,
// so it gets the step turned into world axes about the unit's place.
// Given as it is, a turning unit's parts were swung round the world's
// origin, tens of metres away from the unit.
Matrix_3D_Class Collision_Step_In_World(Hierarchy_Object_Class *object);

// The contact record pool.
constexpr int COLLISION_TABLE_SIZE = 4096;
extern int CollisionTableAmount;
// The record at the pool's count, cleared and not yet counted; null when the
// pool is full (the contact is then dropped).
COLLISION_INFO *ReserveCollisionInfo();
void ValidateCollisionInfo(int n);
void ResetCollisionTable();

// The candidate list of one element during a cluster's tests; empty between uses.
constexpr int SORTING_HEAP_SIZE = 256;
extern Heap_Class<CCollElement *, double> SortingHeap;

// What the collision code asks of units, which live above the terrain. The
// entity layer fills these; each has a neutral answer until then.
struct COLLISION_HOOKS {
    // The j-th floor test point of a unit: the upper and lower end of a short
    // vertical probe; false past the unit's count.
    bool (*FloorCollisionVector)(Hierarchy_Object_Class *unit, int j, Vector_3D_Class &upper,
                                 Vector_3D_Class &lower);
    // The direction an AI unit should steer along, away from another unit.
    void (*SetCollisionDirection)(Hierarchy_Object_Class *unit, const Vector_3D_Class &direction);
    // Hands a moving unit its contacts of the frame (null when none).
    void (*ProcessCollisionList)(Hierarchy_Object_Class *unit, COLLISION_INFO *first);
    double (*GroundSpeed)(Hierarchy_Object_Class *unit);
    // The player's unit, or null.
    Hierarchy_Object_Class *(*UserEntity)();
    // Tells `object` that a damaging projectile passed through its cluster.
    void (*NotifyNearMiss)(Hierarchy_Object_Class *object, Hierarchy_Object_Class *projectile);
};
extern COLLISION_HOOKS CollisionHooks;
// Puts back the neutral answers.
void Reset_Collision_Hooks();

// Partners an element remembers as tested in one frame.
constexpr int MAX_TESTED = 16;

class Camera_Class;

class CCollElement : public Ref_Class {
public:
    // A registered element; the object's reference is handed over.
    CCollElement(Hierarchy_Object_Class *object, bool moving, bool drawable, bool centre);
    ~CCollElement() override;
    CCollElement(const CCollElement &) = delete;
    CCollElement &operator=(const CCollElement &) = delete;

    // Contact tests: this element's parts against `other` (contacts go to
    // `other`'s list); the segment from -> to against this element's parts.
    virtual bool CheckCollision(CCollElement *other, double &t);
    virtual bool CheckCollision(Vector_3D_Class &from, Vector_3D_Class &to);
    virtual bool CheckCollision(SINGLE_MESH_GEOMETRY *, double &) { return false; }
    virtual bool CheckCollision(BSPNode *, SINGLE_MESH_GEOMETRY *, double &) { return false; }
    // Ground and water contacts of the object's floor test points; true on a
    // ground contact.
    virtual bool TerrainCollide(double dt);
    virtual void ClusterCleanUp() { terrainFraction = 100.0; }
    virtual void ProcessCollisionDamages() {}
    // The debug view: the element's box, red when it has a contact this
    // frame and green otherwise (the terrain draws it under Draw_Boxes).
    virtual void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera);

    void CreateMovingBox(double dt);
    void CreateStaticBox(double dt);
    bool Collide(const BBOX &box) const { return Collide(velocityBox, box); }
    static bool Collide(const BBOX &a, const BBOX &b);
    bool CheckPoint(const Vector_3D_Class &p) const;
    int CheckBBox(const BBOX &box) const;

    BBOX *GetVelocityBox() { return &velocityBox; }
    void SetVelocityBox(const BBOX &box) { velocityBox = box; }
    Hierarchy_Object_Class *GetObject() { return object; }
    int IsItMoving() const { return moving; }
    bool IsInvalidated() const { return invalidated; }
    bool IsItDrawable() const { return drawable; }
    void Invalidate() { invalidated = true; }
    int SetMovingFlag() { return moving = 1; }
    void SetTimeStep(double t) { timeStep = t; }
    double GetTimeStep() const { return timeStep; }
    float GetMass() const { return mass; }
    COLLISION_INFO *GetFirstCollision() { return firstCollision; }
    bool Was_Tested(const CCollElement *other) const;
    int Table_Capacity() const { return tableCapacity; }

    BBOX velocityBox;
    int32_t moving;
    bool invalidated;
    bool drawable;
    Hierarchy_Object_Class *object;
    double timeStep;
    float mass;
    PREMATRIX *preMatrixTable;
    int32_t ElementAmount;
    double terrainFraction;
    int32_t centreIndex;
    COLLISION_INFO *firstCollision, *lastCollision;
    uint16_t frameStamp;
    CCollElement *tested[MAX_TESTED];
    int32_t testedCount;

    // Rebuilds the part table when a test needs it and it is older than this frame.
    void Refresh_Table();

protected:
    // The bare base of the projectile element.
    CCollElement();
    void Append_Contact(COLLISION_INFO *info);

    int32_t tableCapacity;
};

// A projectile's element; its part table is its own six entries.
class CCollBullet : public CCollElement {
public:
    static constexpr int TABLE_SIZE = 6;
    static constexpr int MAX_PARTS = 3;

    explicit CCollBullet(Hierarchy_Object_Class *object, bool = true);
    ~CCollBullet() override;

    using CCollElement::CheckCollision;
    // The projectile's tests (terrain/collision_bullet.cpp): against an
    // element, whose hit parts are recorded with the damage they take; and
    // against the ground along this frame's path.
    bool CheckCollision(CCollElement *e, double &t) override;
    bool CheckCollision(SINGLE_MESH_GEOMETRY *, double &) override { return true; }
    bool CheckCollision(BSPNode *, SINGLE_MESH_GEOMETRY *, double &) override { return false; }
    bool TerrainCollide(double) override;
    // Puts the projectile at the frame's earliest contact, tells it what it
    // hit and deals the damage to the victim.
    void ProcessCollisionDamages() override;
    // Whether a box overlap with `e` may become a contact: a projectile does
    // not hit the unit that fired it. `time` is e's time step.
    virtual bool PreRayCollision(CCollElement *e, double time, double *);
    // Bits 0-3 of `w`: which side of the target part the projectile struck.
    static void GetOrientation(DAMAGE_TYPE &w, const Matrix_3D_Class &projectile, const Matrix_3D_Class &target);
    DAMAGE_TYPE GetCollateralDamages(Hierarchy_Object_Class *);

private:
    // The parts' matrices after this frame's motion and, in flightStart,
    // their places before it.
    void Refresh_Flight();

    PREMATRIX table[TABLE_SIZE];
    Vector_3D_Class flightStart[TABLE_SIZE];
    // A new projectile's first test finds its flight, whatever the frame
    // stamp: one made between two frames would match the next frame's.
    bool flightKnown = false;
};

// Path objects glide along a track of points: moving platforms, doors, lift
// cages. Mission scripts give them a user path as their track ("AssignPath")
// and start runs over a number of points ("Forward", "Backward") at a share
// of their top speed ("SetSpeed"). They translate only, never turn, and no
// contact pushes them. An elevator also carries whatever touched it in the
// last few frames. Built by the object factory from "Pathed_Object" and
// "Elevator_Object" blocks. Main thread only.
#pragma once

#include "gameobjs/entity/entity.h"

struct dt_GearVariant;

class CPathObject : public Entity_Class {
public:
    CPathObject(char *name, bool, char *buffer, char **buffers, dt_GearVariant *);
    explicit CPathObject(bool);
    ~CPathObject() override;

    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    void ProcessCollisionList(COLLISION_INFO *) override {}
    void Forward(int n) override;
    void Backward(int n) override;
    // The path's relative points laid out from where the object stands
    // become its track; the object stops.
    void SetInherentPath(UserPath *path) override;

    int GetTrackSize() const { return ownedArrayWord; }
    const Vector_3D_Class &GetTrackPoint(int i) const { return ownedArray[i]; }
    int GetLastPoint() const { return lastPoint; }
    bool IsRunning() const { return runDirection != 0; }

protected:
    void Run(int direction, int n);

    int32_t lastPoint = 0;
    int32_t nextPoint = 0;
    Vector_3D_Class targetPoint{0, 0, 0};
    int32_t runDirection = 0;
    int32_t pointsLeft = 0;

private:
    void Setup();
};

class CElevator : public CPathObject {
public:
    CElevator(char *name, bool, char *buffer, char **buffers, dt_GearVariant *);
    explicit CElevator(bool);
    ~CElevator() override;

    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    // Another object touched the elevator: it rides until the next emptying.
    void Collided(Object_Class *other) override;
    int GetRiderCount() const { return riderCount; }

    static constexpr int RIDER_CAPACITY = 128;

private:
    void Setup();
    void Release_Riders();

    // One reference each; each object at most once.
    Object_Class *riders[RIDER_CAPACITY] = {};
    int riderCount = 0;
    int32_t riderFrames = 0;
};

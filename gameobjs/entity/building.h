// Buildings: stationary units of the mission that take hits, die and leave
// a wreck when their model has a damaged level. A plain building runs smoke
// stacks and lights from its model's "SM1".."SM9" and "LT0".."LT39" parts;
// six kinds have a role in the game: the communications array (shared radar
// and tactical map), the gear storage (respawn delay), the guard tower (an
// unmanned sensor post), the headquarters (a side's AI lives while one
// stands), and the repair bay and ammunition dump, which serve the local
// player's unit while it stands at their "HP1" service point. Main thread.
#pragma once

#include <cstdint>

#include "gameobjs/entity/entity.h"

class Building_Class : public Entity_Class {
public:
    // explosionKind: 0 role buildings (stop their effects, explosion 7),
    // 1 no smoke (explosion 8), 2 dust only (75), 3 collapse (76).
    Building_Class(char *name, int explosionKind, char *buffer, char **buffers);
    ~Building_Class() override;

    void InstantDeath() override;
    void InitializeParticleEffects(bool) override;
    void Death() override;
    void SetSide(int side) override;

    // Stops the smoke stacks and the light group.
    void KillParticleEffects();

    // True once the building has fallen, also while it stands as a wreck.
    bool HasFallen() const { return fallen; }

    int GetSmokeCount() const { return smokeCount; }
    int GetLightEffects() const { return lightEffects; }
    int GetExplosionKind() const { return explosionKind; }

    static constexpr int MAX_SMOKES = 10;

protected:
    // What a building with a role gives up when it falls: a counted class's
    // count and, with the side's last, what that count stands for; a
    // service building's or a tower's work. Runs each time the building
    // falls or is removed; each role is given up once.
    virtual void Leave_Role() {}

    int32_t smokeCount;
    int32_t *smokeEffects;
    int32_t lightEffects;
    int32_t explosionKind;

private:
    // The building has fallen, whether it leaves a wreck or nothing: its
    // role goes, and its side's count in the network session, once.
    void Fall();
    void Count_Out_Of_Session();

    bool deathStarted = false;
    bool fallen = false;
    bool countedOut = false;   // the session's count no longer holds it
};

// Per-side instance counters of the role buildings; index 0 (side 1) and
// 1 (side 2); side 0 is never counted.
struct Building_Side_Count {
    int32_t count[2] = {0, 0};
    // Adds one for sides 1 and 2; false for any other side.
    bool Increment(int side);
    // Removes one; true when that was the side's last.
    bool Decrement(int side);
    int Get(int side) const { return side == 1 || side == 2 ? count[side - 1] : 0; }
    // A building counts in once, for the first side it is given; `held`
    // keeps that side (0 while it is not counted). A building of a game
    // whose buildings stand neutral is counted for the side it was given,
    // and must be counted off from that side when it goes.
    void Count_In(int side, int &held);
    // Counts the building off the side it holds; true when it was that
    // side's last.
    bool Count_Out(int &held);
};

class Comm_Array_Class : public Building_Class {
public:
    Comm_Array_Class(char *name, char *buffer, char **buffers) : Building_Class(name, 0, buffer, buffers) {}
    ~Comm_Array_Class() override;
    void SetSide(int side) override;
    static Building_Side_Count NumberOfInstances;
    // The message line's text when a side loses its last array.
    static constexpr const char *DESTROYED_MESSAGE = "COMMUNICATIONS ARRAY DESTROYED\n";

protected:
    void Leave_Role() override;

private:
    int countedSide = 0;   // the side its class's count holds it for
};

class Gear_Storage_Class : public Building_Class {
public:
    Gear_Storage_Class(char *name, char *buffer, char **buffers) : Building_Class(name, 0, buffer, buffers) {}
    ~Gear_Storage_Class() override;
    void SetSide(int side) override;
    static Building_Side_Count NumberOfInstances;

protected:
    void Leave_Role() override;

private:
    int countedSide = 0;   // the side its class's count holds it for
};

class Headquarters_Class : public Building_Class {
public:
    Headquarters_Class(char *name, char *buffer, char **buffers) : Building_Class(name, 0, buffer, buffers) {}
    ~Headquarters_Class() override;
    void SetSide(int side) override;
    static Building_Side_Count NumberOfInstances;

protected:
    void Leave_Role() override;

private:
    int countedSide = 0;   // the side its class's count holds it for
};

class Guard_Tower_Class : public Building_Class {
public:
    Guard_Tower_Class(char *name, char *buffer, char **buffers);
    ~Guard_Tower_Class() override;
    void InstantDeath() override { Building_Class::InstantDeath(); }
    // The tower's brain and sensors run every frame; nothing of the
    // entity's own frame does.
    void Simulate(double dt) override;
    bool SensorsOn() const { return sensorsOn; }

protected:
    // A fallen tower watches no more, wreck or not.
    void Leave_Role() override;

private:
    bool sensorsOn = false;
};

// A building that serves the local player's unit at its service point.
class Repair_Class : public Building_Class {
public:
    Repair_Class(char *name, char *buffer, char **buffers);
    ~Repair_Class() override;
    void InstantDeath() override { Building_Class::InstantDeath(); }
    void Simulate(double dt) override;

    virtual void Check_For_New_Target();
    virtual void Repair_Target() {}
    // True when a service step is due.
    virtual bool Update_Timer(double dt);
    virtual void PlayNotifySound() {}

    // Releases the held target; holds `unit` when it is given and alive.
    void Set_Target(Entity_Class *unit);
    Entity_Class *Get_Target() { return target; }
    void Set_Repair_Radius(double r)
    {
        if (r > 0.5)
            repairRadius = r;
    }
    double Get_Repair_Radius() const { return repairRadius; }
    double Get_Repair_Interval() const { return repairInterval; }
    bool Has_Repair_Point() const { return (repairPointState & POINT_EXISTS) != 0; }
    const Vector_3D_Class &Get_Repair_Point() const { return repairPoint; }
    void Compute_Repair_Point();

    enum : uint8_t {
        POINT_EXISTS = 1,
        POINT_LOOKED_FOR = 2
    };

protected:
    // A fallen service building lets its unit go and serves no more, wreck
    // or not.
    void Leave_Role() override { Set_Target(nullptr); }
    void Play_Sound_Here();

    C3DNoise *notifySound;
    uint8_t repairPointState;
    Vector_3D_Class repairPoint;
    double repairRadius;
    double repairInterval;
    double repairTimer;
    Entity_Class *target;
};

class Repair_Bay_Class : public Repair_Class {
public:
    Repair_Bay_Class(char *name, char *buffer, char **buffers);
    ~Repair_Bay_Class() override;
    void InstantDeath() override { Repair_Class::InstantDeath(); }
    void Repair_Target() override;
    void PlayNotifySound() override { Play_Sound_Here(); }
};

class Ammo_Dump_Class : public Repair_Class {
public:
    Ammo_Dump_Class(char *name, char *buffer, char **buffers);
    ~Ammo_Dump_Class() override;
    void Repair_Target() override;
    void PlayNotifySound() override { Play_Sound_Here(); }
};

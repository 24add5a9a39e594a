// CFlag_Class: a capture flag of the multiplayer flag games. In capture the
// flag each of two sides has a flag at its base and scores by carrying the
// enemy's flag home while its own stands there; in steal the beacon one
// side-1 beacon is fought over and its carrier scores over time. A flag
// remembers its side's base (where it stood when its side was set), shows
// on the player's compass, decides captures and returns, and goes home after
// lying on a damaging surface for a minute or away from its base for five.
// Units carry flags through the entity's flag operations
// (gameobjs/entity/entity_flags.cpp). Main thread only.
#pragma once

#include "gameobjs/entity/entity.h"

class CFlag_Class : public Entity_Class {
public:
    CFlag_Class(char *name, char *buffer, char **buffers);
    ~CFlag_Class() override;

    void Simulate(double dt) override;
    // Side 1 in steal the beacon whatever is asked; sides 1 and 2 take
    // the flag's place as their base.
    void SetSide(int side) override;

    // A unit takes the flag (the caller's reference is taken over), or null
    // when it is put down.
    void SetOwner(Entity_Class *carrier);
    // The carrier is being destroyed: the flag lets go of it without
    // giving back a reference.
    void Forget_Owner(Entity_Class *carrier)
    {
        if (owner == carrier)
            owner = nullptr;
    }
    // Another machine says where the flag now lies.
    void DropFlag(Matrix_3D_Class where);
    // Sends the flag home, unless a remote unit carries it.
    void ReturnToOrigin();
    bool IsInBase();
    // Some flag of another side, carried by nobody, stands in its base.
    bool EnemyFlagAtOrigin();

    // The carrier's part the flag rides on while carried, or null (a
    // carrier without one carries the flag unseen). Not counted: the part
    // holds a reference on the flag instead.
    Hierarchy_Object_Class *GetMount() const { return mount; }
    void SetMount(Hierarchy_Object_Class *part) { mount = part; }

    Entity_Class *GetOwner() const { return owner; }
    int GetFlagNumber() const { return flagNumber; }
    const char *GetLabel() const { return label; }
    double GetCarryTime() const { return carryTime; }

    static int NextFlagNumber;
    // The bases of sides 1 and 2.
    static Matrix_3D_Class Origin[2];

private:
    Vector_3D_Class Where();
    // The return messages to every player, for a flag that went home.
    void Announce_Return();
    void Announce(int ownSide, int otherSides);

    int32_t flagNumber;
    Entity_Class *owner = nullptr;
    Hierarchy_Object_Class *mount = nullptr;
    double carryTime = 0;
    double carryStart = 0;
    double nextPointTime = 0;
    double hazardDeadline = 0;
    double awayDeadline = 0;
    int32_t checkpoint = 24;
    char label[12];
};

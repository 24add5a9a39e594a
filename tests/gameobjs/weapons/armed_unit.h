// A unit with a weapon rack whose weapons hang in its part tree, a target
// that records its hits, and a fixture that gives them a terrain, display
// and beam lists and the reuse pools (the same world for fixtures of their
// own). For the weapon family tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"
#include "util/sim_random.h"

class Armed_Unit : public Entity_Class {
public:
    explicit Armed_Unit(bool user) : Entity_Class(user) { weaponRack = new CWeapon *[WEAPON_RACK_SLOTS](); }
    ~Armed_Unit() override
    {
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i])
                weaponRack[i]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    // Takes the caller's reference into the rack; the tree takes its own.
    template <class W>
    W *Arm(W *w)
    {
        w->selected = 1;
        weaponRack[weaponAmount++] = w;
        hardPointAmount = weaponAmount;
        activeWeapon = weaponAmount;
        w->Add_Ref();
        w->Set_Sibling(Child);
        Child = w;
        w->Set_Parent(this);
        return w;
    }
    void Frame(double dt)
    {
        Simulate(dt);
        PostSimulate(dt);
    }
    double GetGroundSpeed() override { return groundSpeed; }
    void Set_Top_Speed(float s) { maxSpeed = s; }
    void Set_Size(int s) { size = s; }
    void Set_Perks(uint32_t p) { perksFlaws[0] = p; }
    double groundSpeed = 0;
};

// Records every hit it takes.
class Target_Unit : public Entity_Class {
public:
    Target_Unit() : Entity_Class(false) {}
    void TakeHit(DAMAGE_TYPE word, int mask, bool sound, CBullet *source) override
    {
        hits.push_back({Damage_Word(word), mask, sound, source});
    }
    struct Hit {
        uint32_t word;
        int mask;
        bool sound;
        CBullet *source;
    };
    std::vector<Hit> hits;
};

// The world a weapon needs: a terrain, display and beam lists and the
// reuse pools, put in place by Enter and undone by Leave.
class Weapon_World_State {
public:
    void Enter()
    {
        savedDisplay = Global_Display_List;
        Global_Display_List = &display;
        savedBeams = BeamWeapon;
        BeamWeapon = &beams;
        savedTerrain = Terrain;
        Terrain = terrain = new CTerrain;
        terrain->DefaultMap(false);
        if (!UsedMemoryManager) {
            Init_MemReuse();
            ownPools = true;
        }
        Sim_Random_Seed(1);
    }
    void Leave()
    {
        Empty(beams);
        Empty(display);
        Global_Display_List = savedDisplay;
        BeamWeapon = savedBeams;
        terrain->Release();
        Terrain = savedTerrain;
        if (ownPools)
            Kill_MemReuse();
    }
    static void Empty(Object_List &list)
    {
        for (Object_Class **o = list.Begin(); o; o = list.Next())
            (*o)->Release();
        list.Purge();
    }

    Object_List display, beams;
    Object_List *savedDisplay = nullptr, *savedBeams = nullptr;
    CTerrain *terrain = nullptr, *savedTerrain = nullptr;
    bool ownPools = false;
};

class Weapon_World : public ::testing::Test, protected Weapon_World_State {
protected:
    void SetUp() override { Enter(); }
    void TearDown() override { Leave(); }
    // The projectiles registered with the terrain, of class T.
    template <class T>
    std::vector<T *> Projectiles()
    {
        std::vector<T *> out;
        COLLISION_LIST *list = terrain->GetCollisionList(CTerrain::PROJECTILE_ELEMENTS);
        for (CCollElement **e = list->Begin(); e; e = list->Next())
            if (T *t = dynamic_cast<T *>((*e)->GetObject()))
                out.push_back(t);
        return out;
    }
    static int Count(Object_List &list)
    {
        int n = 0;
        for (Object_Class **o = list.Begin(); o; o = list.Next())
            ++n;
        return n;
    }
};

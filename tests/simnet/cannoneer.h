// A player's unit with one light autocannon in its hand, hung in its part
// tree so that the unit's frame drives the weapon's whole cycle (trigger,
// round timer, firing). Shared by the session tests that count rounds.
#pragma once

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"

namespace simnet_test {

class Cannoneer : public Entity_Class {
public:
    // The heavy cannon's cycle: a round every 0.6 s, two to a burst, 1.2 s
    // between bursts.
    explicit Cannoneer(bool user, float roundSeconds = 0.6f, int burst = 2) : Entity_Class(user)
    {
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        cannon = new CLightAutoCanon(const_cast<char *>("no-such.wpn"), this, nullptr, false);
        cannon->timeBetweenRounds = roundSeconds;
        cannon->burst = burst;
        cannon->burstInterval = 1.2f;
        cannon->selected = 1;
        weaponRack[0] = cannon;
        weaponAmount = hardPointAmount = activeWeapon = 1;
        cannon->Add_Ref();
        cannon->Set_Sibling(Child);
        Child = cannon;
        cannon->Set_Parent(this);
    }
    ~Cannoneer() override
    {
        cannon->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    void Frame(double dt)
    {
        Simulate(dt);
        PostSimulate(dt);
    }
    CWeapon *cannon;
};

}   // namespace simnet_test

// The melee weapons: the unit's own fists (CHand2Hand) and two blades,
// the sword (CStormBringer) and the axe (CBattleAxe). Pulling the trigger
// queues an attack animation; a contact object follows the fist or the
// blade, and the animation's striking frame (Sweep_Callback) arms it with
// the terrain's projectile collision, where a contact resolves the
// exchange by rolls (contact.h). None fires a projectile.
// Ownership: each weapon holds its contact object and its sounds (one
// reference each); the owner is a plain pointer. Main thread only.
#pragma once

#include "gameobjs/weapons/weapon.h"

class CHandOnGearsFace;

// The attack animations' events: a left strike, a right strike, a heavy one.
enum { MELEE_EVENT_LEFT = 21, MELEE_EVENT_RIGHT = 22, MELEE_EVENT_HEAVY = 23 };

// Which attack a draw of Random() picks: bit 0 of the draw (signed, mod
// 1000) the left strike, else bit 1 the right, else the heavy one.
int Melee_Attack_Event(int draw);
// The fists' damage amount (tenths of a point) for a unit of `size` whose
// fourth perk byte is `perkByte`.
uint32_t Fists_Amount(int size, uint32_t perkByte);

// Animation callback of the striking frame: arms the active weapon of the
// unit at the root of the animated part.
void Sweep_Callback(void *part);

class CHand2Hand : public CWeapon {
public:
    CHand2Hand(char *name, Entity_Class *owner, char *definition, bool = false);
    ~CHand2Hand() override;
    void Simulate(double) override {}
    void PostSimulate(double dt) override;
    using CWeapon::PostSimulate;
    DAMAGE_TYPE GetHitPoints() override { return CWeapon::GetHitPoints(); }
    // Revives the contact object and registers it with the terrain.
    void SetSweep(bool on) override;
    bool IsRoundAvailable() { return true; }
    using CWeapon::IsRoundAvailable;
    CHandOnGearsFace *GetContact() { return contact; }
    Hierarchy_Object_Class *GetStrikingPart() { return strikingPart; }

private:
    Hierarchy_Object_Class *leftHand;
    Hierarchy_Object_Class *rightHand;
    Hierarchy_Object_Class *strikingPart;
    CHandOnGearsFace *contact;
    C3DNoise *serveSound;
};

// The two blades: one behaviour, a different reach.
class CBladeWeapon : public CWeapon {
public:
    CBladeWeapon(char *name, Entity_Class *owner, char *definition, double reach);
    ~CBladeWeapon() override;
    void Simulate(double) override {}
    void PostSimulate(double dt) override;
    using CWeapon::PostSimulate;
    DAMAGE_TYPE GetHitPoints() override { return CWeapon::GetHitPoints(); }
    void SetSweep(bool on) override;
    // The hum runs while the blade is in hand (the player's own unit only).
    void Select() override;
    void UnSelect() override;
    bool IsRoundAvailable() { return true; }
    using CWeapon::IsRoundAvailable;
    CHandOnGearsFace *GetContact() { return contact; }
    C3DNoise *GetHum() { return hum; }
    bool IsHumPlaying() const { return humPlaying; }

private:
    CHandOnGearsFace *contact;
    C3DNoise *serveSound;
    C3DNoise *hum;
    bool humPlaying;
};

class CStormBringer : public CBladeWeapon {
public:
    CStormBringer(char *name, Entity_Class *owner, char *definition, bool = false);
};

class CBattleAxe : public CBladeWeapon {
public:
    CBattleAxe(char *name, Entity_Class *owner, char *definition, bool = false);
};

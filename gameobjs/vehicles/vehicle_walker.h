// The walking vehicles. Biped_Gear_Class is the base of every walker: the
// gears that players and AI pilots drive (CGear, and CFrame on it), the
// infantry, the mount and the chicken walker. A walker's body is a rigid
// body held upright (pitch and roll locked) whose mass and drive follow
// from its model's size and its definition's manoeuvrability; each frame
// it runs the moving entity's physics loop (its space loop on a space
// terrain) and sends its state as a "DL" (the user's) or "BG" packet.
// Until the walkers' own gait, torso, jump-jet and order code comes they
// move only as that loop moves them. Main thread only.
#pragma once

#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/vehicle_state.h"

class COrder;
class CTerrain;
struct dt_GearVariant;

class Biped_Gear_Class : public Moving_Entity_Class {
public:
    Biped_Gear_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~Biped_Gear_Class() override;

    void Simulate(double dt) override;
    void PostSimulate(double dt) override { Vehicle_PostSimulate(*this, dt); }
    double Get_Obj_Mass() override { return weight * 0.102040816326531; }
    double Get_Obj_InvMass() override { return inverseMass; }
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    // Byte 6 := 0 and bytes 8-11 := the last animation number, then the
    // network object's entry packet.
    void CreateEntryPacket(packet *p) override;
    // Keeps the point its weapons must aim at to hit the target, led for
    // the rounds' flight (the aiming itself comes with the class's mount).
    void Aim(Entity_Class *target) override;
    void UpdateAnimationFlags(int flags) override { animationFlags = static_cast<uint8_t>(flags); }
    void Teleport(Vector_3D_Class &position) override;
    void Teleport(Matrix_3D_Class &transform) override;
    // A full reset of a live walker: the entity's own reset, the definition
    // read again (from the buffers when given, else the file of `name`) and
    // the body rebuilt at rest where the walker stands.
    void Initialize(char *name, char *definition, char **weapons) override;

    // The order executors that ExecuteOrder chooses by order type, in their
    // slot order; each reads and writes its order's status. The walker does
    // not carry out orders yet: they do nothing.
    using Moving_Entity_Class::ChangeWeapon;
    using Moving_Entity_Class::FireWeapon;
    virtual void ChangeWeapon(COrder *order);
    virtual void FireWeapon(COrder *order, double dt);
    virtual void FireWeaponTrack(COrder *, double) {}
    virtual void FullStop(COrder *) {}
    virtual void TurnTo(COrder *, CTerrain &, double) {}
    virtual void MoveTo(COrder *, CTerrain &, double) {}
    virtual void MoveToDirect(COrder *, double) {}
    virtual void MoveToNode(COrder *, double) {}
    virtual void FollowPath(COrder *, CTerrain &, double) {}
    virtual void Track(COrder *, double) {}
    virtual void Position(COrder *, double) {}
    virtual void LookAtTarget(COrder *, double) {}
    virtual void Special(COrder *, double) {}
    virtual void SpaceLand(COrder *, double) {}
    virtual void SpaceTakeOff(COrder *, double) {}
    virtual void SpaceMoveTo(COrder *, double) {}
    virtual void SpacePath(COrder *, double) {}
    virtual void SpaceTurnTo(COrder *, double) {}
    virtual void SpaceTrack(COrder *, double) {}

    uint8_t GetAnimationFlags() const { return animationFlags; }

    // --- Weapon handling (vehicle_walker_weapons.cpp) ------------------------
    // Selects rack entry `index` (from 0); an index past the mounted weapons
    // and grenade entries goes to the entity layer's selectable items.
    void ChangeWeapon(int index);
    // The next weapon; the first weapon's aiming joint stops tracking.
    void CycleWeapon() override;
    // The AI's choice of weapon: true when one was selected. A walker has
    // nothing to lob.
    bool BestShootingWeapon() override;
    bool BestHandWeapon() override;
    bool BestLobbedWeapon() override { return false; }
    // Fire the selected weapon (or with a burst of `burst` rounds): true
    // when a shot was triggered; false without a weapon rack.
    bool FireWeapon() override;
    bool FireWeapon(int burst) override;
    // The order completes and nothing else happens.
    virtual void AddWeapon(COrder *order);
    // A walker keeps its weapons when it dies.
    virtual void DropWeaponOnDeath() {}
    // --- End of weapon handling ---------------------------------------------

protected:
    // The walker's set-up after its definition: mass, inertia, locks and
    // force coefficients from the model's size and the definition, its
    // steering state and unit kind; the body starts at rest where it is.
    void Set_Walker_Physics();
    // The body follows a transform set from outside (placement, teleport).
    void Reset_Body();
    // The flag word bits of the walker's packet (smoke level; the gear adds
    // its own).
    virtual uint16_t Packet_Flags();

    uint8_t animationFlags;
    double weight;        // mass x 9.8
    double inverseMass;
    float strafeAngle;
    int16_t strafeCode;
    float torsoPitch, torsoYaw;
};

// The gear of a player or an AI pilot.
class CGear : public Biped_Gear_Class {
public:
    // With a gear variant of the front end, the unit takes that variant's
    // weapons and figures after its definition (the spawners pass none).
    CGear(char *name, bool userControlled, char *definition, char **weapons, dt_GearVariant *variant);
    ~CGear() override;

    // Rebuilds this gear from a definition (and variant) in place, as the
    // network layer does with a gear it announces.
    void SpawnEntity(char *name, CTerrain &terrain, char *definition, char **weapons, dt_GearVariant *variant);
    // Holds the gear where it stands while the network says so.
    void NetworkLockPlayer();
    void NetworkUnlockPlayer();
    // Detonates the remote grenade this gear threw.
    void DetonateRemoteGrenade() {}
    // Death or injury of the gear; raises the side's alert.
    void DeathOrInjury(bool) {}
    bool IsNetworkLocked() const { return networkLocked; }

protected:
    void Apply_Variant(dt_GearVariant *variant, char **weapons);
    uint16_t Packet_Flags() override;
};

class CFrame : public CGear {
public:
    CFrame(char *name, bool userControlled, char *definition, char **weapons, dt_GearVariant *variant);
    bool EnterStaticMode() override
    {
        hover = false;
        return CGear::EnterStaticMode();
    }
    bool IsHovering() const { return hover; }

private:
    bool hover;
};

class CInfantery : public Biped_Gear_Class {
public:
    CInfantery(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
};

class CMount : public Biped_Gear_Class {
public:
    CMount(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
};

class ChickenWalkerClass : public Biped_Gear_Class {
public:
    ChickenWalkerClass(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
};

// --- Weapon handling: animation callbacks (vehicle_walker_weapons.cpp) -------
// Registered with the animation manager; the argument is the animated body
// part. The topmost object above a part (the walker itself).
void *Get_Root_Object(void *part);
// The root unit's next backpack weapon into its hand.
void SwitchWeapon_CallBack(void *part);
// The root unit picks up the weapon lying nearest, when it has a rack.
void PickupWeapon_CallBack(void *part);
// --- End of weapon handling callbacks ---------------------------------------

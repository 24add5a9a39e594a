// Laser cannons: beam weapons. While the trigger is held the weapon shows a
// continuous beam from its firing node and delivers one hit per round of
// its round timer. CLaserCanon is the base of every beam weapon (the
// particle accelerator and the rail gun derive from it); the heavy and
// sniper cannons differ only in the beam's width and colour; the gatling
// laser fires only once its barrel spins at full speed. Beam weapons fire
// in Simulate, queue themselves in the world's BeamWeapon ring in each
// firing frame and draw their beam in DisplayBeam.
// Ownership: the cannon holds its beam object, beam material and flash
// particle handle, and owns its two oscillators. Main thread only.
#pragma once

#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/weapon.h"

class CSawVibration;
class CSinVibration;
class psPARTICLE;

// Queues `weapon` (with a counted reference) for this frame's beam drawing;
// false when the ring is full or missing.
bool Queue_Beam_Weapon(CWeapon *weapon);

class CLaserCanon : public CWeapon {
public:
    CLaserCanon(char *name, Entity_Class *owner, char *buffer, bool = false);
    ~CLaserCanon() override;

    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    using CWeapon::PostSimulate;
    bool IsRoundAvailable(double dt) override;
    void UnSelect() override;
    void DisplayBeam(Camera_Class &camera) override;
    void CreateParticleFlash(Matrix_3D_Class &) override;
    void UpdateParticleFlash();
    void KillParticleFlash();

    CLaserWeapon *GetBeam() { return beam; }
    const LASERPARAM &GetBeamDescription() const { return description; }
    CSawVibration *GetPulse() { return pulse; }
    bool IsFlashNeeded() const { return flashNeeded; }

protected:
    // The beam's look: width as a share of the weapon's radius (or as is)
    // and the colour bytes in memory order.
    void Set_Look(float width, uint8_t b, uint8_t g, uint8_t r, uint8_t fourth);
    // Whether hits go through teleported rounds at the aim point (the
    // player's own unit and remote copies) rather than the beam itself.
    bool Hits_By_Aim() const;
    // The weapon's word with the fire-control factor and the laser bit.
    DAMAGE_TYPE Beam_Damage();
    // The aiming joint's target point (the weapon's own without a joint).
    Vector_3D_Class Aim_Point();
    // One hit through a short-lived round at `destination`.
    void Teleported_Hit(const Vector_3D_Class &destination);
    // Revives a dead segment at the firing matrix and registers it; a
    // living one is put back at the firing matrix.
    void Revive(CLaser *segment);
    // One round used (unless remote) and counted.
    void Use_Round();
    // The round timer restarts; a complete burst starts the pause.
    void Count_Round();
    void Start_Firing_Sound();
    void Stop_Firing_Sound();
    void Pulse_Step(double dt);

    CLaserWeapon *beam;
    LASERPARAM description;
    FACE_MATERIAL *beamMaterial;
    CSawVibration *pulse;
    CSinVibration *wobble;
    bool flashNeeded;
    psPARTICLE *flashParticle;
    int32_t flashParticleId;

private:
    void Fire(double dt);
    void Cease(double dt);
    void Deliver_Hit();
};

class CHeavyLaserCanon : public CLaserCanon {
public:
    CHeavyLaserCanon(char *name, Entity_Class *owner, char *buffer, bool = false);
};

class CSniperLaserCanon : public CLaserCanon {
public:
    CSniperLaserCanon(char *name, Entity_Class *owner, char *buffer, bool = false);
};

// Fires only from the frame in which its barrel (the model's "zrt" part)
// reaches full speed; without a barrel it fires as a plain laser.
class CGatlingLaser : public CLaserCanon {
public:
    CGatlingLaser(char *name, Entity_Class *owner, char *buffer, bool = false);
    ~CGatlingLaser() override;
    void Trigger(bool on) override;
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    using CWeapon::PostSimulate;
    float FiringTime(int rounds) override;
    CSpinningBarrel *GetBarrel() { return barrel; }
    const SPINNING &GetSpinning() const { return spinning; }

private:
    CSpinningBarrel *barrel;
    SPINNING spinning;
};

// The beam weapons derived from the laser cannon, after it: whichever of
// these headers comes first, each finds CLaserCanon defined.
#include "gameobjs/weapons/particle_accelerator.h"
#include "gameobjs/weapons/rail_gun.h"

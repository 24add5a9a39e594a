// The aiming marks of the player's head-up display. A reticle is an
// instrument that shows where the selected weapon aims; the locking reticle
// turns the designated target into a lock for guided weapons; the targeting
// reticle keeps the target chosen from the radar's contact lists; the
// reticle manager turns the pilot's aim input into the vehicle's aim, picks
// the reticle the weapon asks for and carries remote players' aim over the
// network. The fire control builds and owns them (one reference each).
// Main thread only.
// Bodies filled by the cockpit subsystem; until then no reticle aims, locks or targets anything.
#pragma once

#include "cockpit/instruments.h"

class CReticle : public CInstrument {
public:
    CReticle(const char *meshName, CFont *font, Entity_Class *owner);
    CReticle(const char *meshName, CFont *font, Entity_Class *owner, unsigned width, unsigned height);

    virtual bool IsLocked();
    virtual Entity_Class *GetTargetEntity();
    virtual Entity_Class *GetLastNetworkTarget();
    virtual void SetLocked(bool on);
    virtual void SetTargetEntity(Entity_Class *target);
    virtual void SetLastNetworkTarget(Entity_Class *target);
    // The weapon changed: silences the lock tones.
    virtual void SwitchWeapon();
};

// The lock of guided missiles (and, derived, of guided mortars).
class CLockingReticle : public CReticle {
public:
    CLockingReticle(const char *meshName, CFont *font, Entity_Class *owner, FIRECONTROL *fireControl, unsigned width,
                    unsigned height);
    // Stops its tones that still play before releasing them.
    ~CLockingReticle() override;
};

// Where to shoot at a moving target; the targeting reticle places and
// draws it while it has a target.
class CLeadingReticle : public CInstrument {
public:
    CLeadingReticle(const char *meshName, CFont *font, Entity_Class *owner);

protected:
    Entity_Class *owner;
};

// The zoomed sight; holds a reference to the camera it zooms.
class CSniperReticle : public CInstrument {
public:
    CSniperReticle(const char *meshName, CFont *font, Entity_Class *owner, Camera_Class *camera, float maxZoom,
                   unsigned width, unsigned height);
    ~CSniperReticle() override;
    float GetZoomLevel() const { return zoom; }
    float GetMouseScale() const { return mouseScale; }

protected:
    float maxZoom;
    float mouseScale = 1;
    float zoom = 1;
    Camera_Class *camera;
};

// The player's designated target, chosen from the radar's two contact lists.
class CTargetingReticle : public CInstrument {
public:
    CTargetingReticle(const char *meshName, CFont *font, Entity_Class *owner, RADAR_TARGET_HEAP *friendly,
                      RADAR_TARGET_HEAP *enemy, FIRECONTROL *fireControl, unsigned width, unsigned height);
    // The current target, null when none.
    Entity_Class *GetTargetEntity();
};

class CReticleManager : public CInstrument {
public:
    CReticleManager(Entity_Class *owner, const char *meshName, unsigned width, unsigned height, CFont *font,
                    bool designator, FIRECONTROL *fireControl);
    // The weapon changed: the locking reticles fall silent.
    void SwitchWeapon();
    // The reticles the fire control builds, each with an added reference.
    void SetTargetingReticle(CTargetingReticle *reticle);
    void SetLeadingReticle(CLeadingReticle *reticle);
    void SetSniperReticle(CSniperReticle *reticle);
    CTargetingReticle *GetTargetingReticle() { return targetingReticle; }
    CLeadingReticle *GetLeadingReticle() { return leadingReticle; }
    CSniperReticle *GetSniperReticle() { return sniperReticle; }
    ~CReticleManager() override;
    // The aim of the unit as an "LA" packet to every player, and its
    // receiving side.
    void NetworkSendPacket(Entity_Class *owner) override;
    void NetworkProcessPacket(packet *p) override;

private:
    CTargetingReticle *targetingReticle = nullptr;
    CLeadingReticle *leadingReticle = nullptr;
    CSniperReticle *sniperReticle = nullptr;
};

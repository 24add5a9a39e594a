// The aiming marks of the player's head-up display. A reticle is an
// instrument that shows where the selected weapon aims; the locking reticle
// turns the designated target into a lock for guided weapons; the targeting
// reticle keeps the target chosen from the radar's contact lists; the
// reticle manager turns the pilot's aim input into the vehicle's aim, picks
// the reticle the weapon asks for and carries remote players' aim over the
// network. The fire control builds and owns them (one reference each).
// Main thread only.
#pragma once

#include "cockpit/instruments.h"

#include <functional>

class CAimBeam;
class CInputBinding;
class CLaserWeapon;
class CVibration;
class CWeapon;
class FACE_MATERIAL;
struct LASERPARAM;

// The owner's selected weapon, null when none.
CWeapon *Reticle_Selected_Weapon(Entity_Class *owner);

// A reticle model that the mesh cache shares is scaled by the first reticle
// that uses it, and again only when the cache has read it afresh (the next
// mission of the same run): the geometry scaled last and its scaled radius.
class Reticle_Model_Scale {
public:
    void Apply(Object_Class *reticle, double factor);

private:
    const SINGLE_MESH_GEOMETRY *geometry = nullptr;
    double radius = 0;
};

// The standard aiming mark: drawn where the aim frame points five metres
// ahead. The reticle manager writes its aim offsets and input.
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

    ~CReticle() override;
    // Fires the aiming beam along the aim frame when it is dead (while the
    // beam is switched on) and keeps the aim frame the mark is drawn from.
    void Simulate(Matrix_3D_Class &aim, double dt) override;
    void UpdateControl() override {}
    // The model at the screen point five metres ahead of the aim frame.
    void Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera) override;
    using CInstrument::PostSimulate;

    void SetDepth(double d) { depth = d; }
    double GetDepth() const { return depth; }
    // Yaw and pitch in degrees.
    void SetOffset(float yaw, float pitch)
    {
        offsetX = yaw;
        offsetY = pitch;
    }
    void GetOffset(float &yaw, float &pitch) const
    {
        yaw = offsetX;
        pitch = offsetY;
    }
    // Aim input in -1 .. 1.
    void SetMouse(float x, float y)
    {
        mouseX = x;
        mouseY = y;
    }
    void GetMouse(float &x, float &y) const
    {
        x = mouseX;
        y = mouseY;
    }
    CAimBeam *GetBeam() { return beam; }
    double GetBeamTime() const { return beamTime; }
    void SetBeamActive(bool on) { beamActive = on; }
    bool GetBeamActive() const { return beamActive; }
    // The end of the aim: five metres ahead of the last aim frame.
    Matrix_3D_Class GetAimPoint() const;
    // The frame the reticle last aimed from.
    const Matrix_3D_Class &GetAimFrame() const { return aimFrame; }

    // The screen point (sx, sy) and depth w of a world point; w < 0 in
    // front of the camera.
    static void Project(Camera_Class &camera, const Vector_3D_Class &p, double &sx, double &sy, double &w);

protected:
    // For the kinds with a scale of their own: nothing scaled here.
    struct Own_Scale {};
    CReticle(const char *meshName, CFont *font, Entity_Class *owner, unsigned width, unsigned height, Own_Scale);

    Entity_Class *reticleOwner;
    float rangeHint = 10.0f;
    double depth = -10.0;
    float offsetX = 0, offsetY = 0;
    float mouseX = 0, mouseY = 0;
    CAimBeam *beam = nullptr;   // owned
    double beamTime = 0;
    bool beamActive = true;
    Matrix_3D_Class aimFrame;
};

// The reticle kinds that add nothing to the standard one but their scale.
class CLobbingReticle : public CReticle {
public:
    CLobbingReticle(const char *meshName, CFont *font, Entity_Class *owner);
};
class CHandHandReticle : public CReticle {
public:
    CHandHandReticle(const char *meshName, CFont *font, Entity_Class *owner);
};
class CCenterTorso : public CReticle {
public:
    CCenterTorso(const char *meshName, CFont *font, Entity_Class *owner);
};
class CFiringRange : public CReticle {
public:
    CFiringRange(const char *meshName, CFont *font, Entity_Class *owner);
};

class CTargetingReticle;

// The lock of guided missiles: while the owner's active radar is on and the
// targeting reticle's target stays inside a cone round the view, a seeker
// slides onto it; an acquiring tone plays until the lock, then the lock
// tone. Holds a reference on the targeting reticle and on the target.
class CLockingReticle : public CReticle {
public:
    CLockingReticle(const char *meshName, CFont *font, Entity_Class *owner, FIRECONTROL *fireControl, unsigned width,
                    unsigned height);
    // Stops its tones that still play before releasing them.
    ~CLockingReticle() override;

    void AttachTargeting(CTargetingReticle *reticle);
    bool IsLocked() override { return locked; }
    void SetLocked(bool on) override { locked = on; }
    Entity_Class *GetTargetEntity() override { return target; }
    // Sets the targeting reticle's target.
    void SetTargetEntity(Entity_Class *unit) override;
    Entity_Class *GetLastNetworkTarget() override { return lastNetworkTarget; }
    void SetLastNetworkTarget(Entity_Class *unit) override { lastNetworkTarget = unit; }
    void SwitchWeapon() override;
    void ClearReferences() override;
    void Simulate(Matrix_3D_Class &aim, double dt) override;
    void Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera) override;
    using CInstrument::PostSimulate;

    bool IsTracking() const { return tracking; }
    double GetTimer() const { return timer; }
    bool IsAcquirePlaying() const { return acquirePlaying; }
    bool IsLockPlaying() const { return lockPlaying; }
    C3DNoise *GetAcquireSound() { return acquireSound; }
    C3DNoise *GetLockSound() { return lockSound; }
    const Matrix_3D_Class &GetSeeker() const { return seeker; }
    // The seeker's mark and the frame round the aim point; null when their
    // models are missing.
    Hierarchy_Object_Class *GetSeekerMark() { return seekerMark; }
    Hierarchy_Object_Class *GetFrameMark() { return frameMark; }

    static constexpr double CONE_COS = 0.965;
    static constexpr double LOCK_TIME = 1.5;

protected:
    // Steps shared with the mortar's lock: false when there is nothing (more)
    // to do this update; else E, P and whether P is inside the cone.
    bool Acquire(Matrix_3D_Class &eye, Vector_3D_Class &lockPoint, bool &inCone);
    // The reticle, the frame round it and, while tracking, the seeker.
    void Draw_Marks(Matrix_3D_Class &aim, Camera_Class &camera);
    void Lose_Lock();
    void Play_Tones();
    void Start_Tone(C3DNoise *sound, bool &playing);
    void Stop_Tone(C3DNoise *sound, bool &playing);

    CTargetingReticle *targeting = nullptr;   // one reference
    Entity_Class *target = nullptr;           // one reference
    Entity_Class *previousTarget = nullptr;
    Entity_Class *lastNetworkTarget = nullptr;
    Entity_Class *owner;
    double timer = 0;
    bool locked = false;
    bool tracking = false;
    Matrix_3D_Class seeker;
    Hierarchy_Object_Class *seekerMark = nullptr;   // owned
    Hierarchy_Object_Class *frameMark = nullptr;    // owned
    C3DNoise *acquireSound = nullptr;
    bool acquirePlaying = false;
    C3DNoise *lockSound = nullptr;
    bool lockPlaying = false;
    FIRECONTROL *fireControl;
};

// The guided mortar's lock: a timer in the cone instead of a seeker; locked
// on the first update past 1.5 s, when the weapon gets the lock point.
class CMortarLockingReticle : public CLockingReticle {
public:
    using CLockingReticle::CLockingReticle;
    void Simulate(Matrix_3D_Class &aim, double dt) override;
    // Red once the timer has run out while the active radar is on.
    void Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera) override;
};

// Where to shoot at a moving target; the targeting reticle places and
// draws it while it has a target.
class CLeadingReticle : public CInstrument {
public:
    CLeadingReticle(const char *meshName, CFont *font, Entity_Class *owner);
    using CInstrument::Simulate;
    // Places the mark where the owner's weapon meets the moving target and
    // marks the target.
    void Simulate(Matrix_3D_Class &m, double dt, Entity_Class *target);
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    const Vector_3D_Class &GetLeadPoint() const { return leadPoint; }

protected:
    Entity_Class *owner;
    Vector_3D_Class leadPoint{0, 0, 0};
};

// The zoomed sight; holds a reference to the camera it zooms.
class CSniperReticle : public CInstrument {
public:
    CSniperReticle(const char *meshName, CFont *font, Entity_Class *owner, Camera_Class *camera, float maxZoom,
                   unsigned width, unsigned height);
    ~CSniperReticle() override;
    // "Zoom In" doubles the zoom up to the most, "Zoom Out" halves it down
    // to 1; the mouse slows as the zoom grows.
    void UpdateControl() override;
    // The zoom shown, then the mark where the aim frame points.
    void Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera) override;
    // Zoom 1 again.
    void Reset() override;
    float GetZoomLevel() const { return zoom; }
    float GetMouseScale() const { return mouseScale; }

protected:
    void Apply_Zoom();

    float maxZoom;
    float mouseScale = 1;
    float zoom = 1;
    Camera_Class *camera;
};

// The player's designated target, chosen from the radar's two contact lists
// (not owned) with the targeting controls; one reference held on the
// target. Draws the target panel and a mark on the target, or an arrow to
// it when it is off screen, and places the lead mark.
class CTargetingReticle : public CInstrument {
public:
    CTargetingReticle(const char *meshName, CFont *font, Entity_Class *owner, RADAR_TARGET_HEAP *friendly,
                      RADAR_TARGET_HEAP *enemy, FIRECONTROL *fireControl, unsigned width, unsigned height);
    ~CTargetingReticle() override;

    // The current target, null when none.
    Entity_Class *GetTargetEntity() { return target; }
    // Holds a reference on the new target (null allowed).
    void SetTargetEntity(Entity_Class *unit);
    Entity_Class *GetLastNetworkTarget() { return lastNetworkTarget; }
    void SetLastNetworkTarget(Entity_Class *unit) { lastNetworkTarget = unit; }
    void AddLeadingReticle(CLeadingReticle *reticle);
    // The standard reticle's aiming beam, read by "Target At Reticle".
    void SetBeam(CAimBeam *beam);
    int GetIndex() const { return index; }
    bool IsCyclingEnemies() const { return currentList == enemyList; }

    // The targeting controls.
    void UpdateControl() override;
    // Drops a target that died, went undetected or is respawning.
    void Simulate(Matrix_3D_Class &m, double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void Reset() override;
    void ClearReferences() override;
    using CInstrument::PostSimulate;

    // The relation colour of a target seen from the owner (red, green, blue).
    uint32_t Relation_Color(Entity_Class *unit) const;

private:
    void Drop_Target();
    bool Target_At_Reticle();
    void Select(RADAR_TARGET_HEAP *list, int i);
    void Play_List_Sound(RADAR_TARGET_HEAP *list);
    void Draw_Panel(Camera_Class &camera, uint32_t relation);
    void Draw_Mark(Camera_Class &camera, uint32_t relation);

    CLeadingReticle *leading = nullptr;   // one reference
    CAimBeam *beam = nullptr;             // one reference
    RADAR_TARGET_HEAP *friendlyList, *enemyList;
    RADAR_TARGET_HEAP *currentList;
    Entity_Class *target = nullptr;       // one reference
    Entity_Class *lastNetworkTarget = nullptr;
    int index = -1;
    Entity_Class *owner;
    C3DNoise *friendSound = nullptr, *enemySound = nullptr;
    FIRECONTROL *fireControl;
};

class IIR_2_Filter_Class;

// The reticle kinds, by the selected weapon's reticle number.
enum {
    RETICLE_STANDARD = 0,
    RETICLE_LOBBING = 1,
    RETICLE_HAND_HAND = 2,
    RETICLE_LOCKING = 3,
    RETICLE_MORTAR = 4,
    RETICLE_CENTER_TORSO = 5,
    RETICLE_FIRING_RANGE = 6,
    RETICLE_KINDS = 7
};

// The "LA" packet: the aim of one unit.
namespace la_packet {
constexpr uint16_t TYPE = 0x414C;   // "L", "A"
constexpr int SIZE = 244;
constexpr int KIND = 2, OBJECT = 4, WEAPON = 6, RETICLE = 10, YAW = 14, PITCH = 18, TARGET = 22;
}   // namespace la_packet

// Turns the pilot's aim input into the vehicle's aim: smooths the two
// reticle axes into torso yaw and pitch, shows the reticle the selected
// weapon asks for, tells the weapon its target and aim point, and carries
// the aim of remote units as "LA" packets. Holds one reference on each
// reticle and each torso part.
class CReticleManager : public CInstrument {
public:
    CReticleManager(Entity_Class *owner, const char *meshName, unsigned width, unsigned height, CFont *font,
                    bool designator, FIRECONTROL *fireControl);
    ~CReticleManager() override;

    // The weapon changed: the kind follows it and its reticle falls silent.
    void SwitchWeapon();
    // The reticles the fire control builds, each with an added reference.
    void SetTargetingReticle(CTargetingReticle *reticle);
    void SetLeadingReticle(CLeadingReticle *reticle);
    void SetSniperReticle(CSniperReticle *reticle);
    void AddTargetingReticle(CTargetingReticle *reticle) { SetTargetingReticle(reticle); }
    void AddLeadingReticle(CLeadingReticle *reticle) { SetLeadingReticle(reticle); }
    void AddSniperReticle(CSniperReticle *reticle) { SetSniperReticle(reticle); }
    CTargetingReticle *GetTargetingReticle() { return targetingReticle; }
    CLeadingReticle *GetLeadingReticle() { return leadingReticle; }
    CSniperReticle *GetSniperReticle() { return sniperReticle; }
    Entity_Class *GetTargetEntity();
    // Switches the aiming beam of the reticle in use.
    void TurnMeOnBaby(bool on);

    void UpdateControl() override;
    void Simulate(Matrix_3D_Class &aim, double dt) override;
    void PostSimulate(Matrix_3D_Class &aim, double dt) override;
    void Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera) override;
    void SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
    void FadeWithScene(int alpha) override;
    void Reset() override;
    void ClearReferences() override;
    // The aim of the unit as an "LA" packet: copied into the session's aim
    // block for the player's unit, sent to every player for another.
    void NetworkSendPacket(Entity_Class *unit) override;
    // The lock and laser flags come with the sender's state.
    void NetworkProcessPacket(packet *p) override;
    void NetworkProcessPacket(packet *p, bool locked, bool laser);
    // The "LA" packet of the owner's aim as it is now.
    bool BuildAimPacket(packet &p);

    CReticle *GetReticle(int kind) { return kind >= 0 && kind < RETICLE_KINDS ? reticles[kind] : nullptr; }
    CReticle *GetCurrentReticle() { return reticles[kind]; }
    int GetKind() const { return kind; }
    float GetAimX() const { return aimX; }
    float GetAimY() const { return aimY; }
    double GetYaw() const;
    double GetPitch() const;
    bool IsInRange() const { return inRange; }
    bool IsLaserOn() const { return laserOn; }
    CLockingReticle *GetLockingReticle() { return locking; }
    CLockingReticle *GetMortarReticle() { return mortar; }
    // The laser designator's beam, null when none is fitted; its alpha
    // follows the pulse while "Laser Targeting" is held.
    CLaserWeapon *GetDesignatorBeam() { return designatorBeam; }
    const LASERPARAM *GetDesignatorLook() const { return designatorLook; }
    CVibration *GetDesignatorPulse() { return pulse; }
    CVibration *GetDesignatorWobble() { return wobble; }
    // Fits the designator to a manager built without it (once).
    void FitDesignator();

    // The torso's smoothing gain by the owner's manoeuvrability (-4 .. 3).
    static double Torso_Filter_Gain(int manoeuvrability);

private:
    // Every reticle the manager holds, without the manager itself.
    void Each_Reticle(const std::function<void(CInstrument &)> &visit);
    bool Owner_Armed() const;
    void Follow_Weapon();
    void Read_Axis(CInputBinding *binding, float &aim);
    void Aim_Designator(const Matrix_3D_Class &end, double dt);
    void Mark_Laser_Target(const Matrix_3D_Class &end);
    void Draw_Designator(Camera_Class &camera);
    bool Covered_Distance(CReticle *reticle, double &along);
    Vector_3D_Class Along_Aim(CReticle *reticle, double distance);
    void Hold_Convergence(CWeapon *weapon);
    void Aim_Hand(CWeapon *weapon, const Vector_3D_Class &at);
    // A copy's lock follows its packet: the unit it held, when that is
    // not the one `named` now, is let go and loses its targeted mark.
    void Follow_Network_Target(Entity_Class *held, Entity_Class *named);

    CReticle *reticles[RETICLE_KINDS] = {};
    unsigned short kind = RETICLE_STANDARD;
    Entity_Class *owner;
    Hierarchy_Object_Class *pov = nullptr, *yawJoint = nullptr, *pitchJoint = nullptr;
    CLeadingReticle *leadingReticle = nullptr;
    CTargetingReticle *targetingReticle = nullptr;
    CSniperReticle *sniperReticle = nullptr;
    CLockingReticle *locking = nullptr, *mortar = nullptr;
    IIR_2_Filter_Class *yawFilter = nullptr, *pitchFilter = nullptr;
    bool designator;
    // The designator's beam, its look, material and oscillators: owned.
    CLaserWeapon *designatorBeam = nullptr;
    LASERPARAM *designatorLook = nullptr;
    FACE_MATERIAL *designatorMaterial = nullptr;
    CVibration *pulse = nullptr;    // saw: the beam's alpha
    CVibration *wobble = nullptr;   // sine: handed to the beam
    bool laserOn = false;
    FIRECONTROL *fireControl;
    bool inRange = false;
    float aimX = 0, aimY = 0;
    // A remote unit's aim as its last packet gave it, in degrees: its torso
    // is smoothed toward it frame by frame, as its owner's is.
    float networkYaw = 0, networkPitch = 0;
    // Where the selected weapon converges, once the reticle has aimed.
    Matrix_3D_Class convergence;
    bool converging = false;
};

// A unit's cockpit instruments as the rest of the simulation sees them. An
// instrument is a scene object that is never placed in the world: its owner
// simulates it and asks it to draw itself on the 2D overlay each frame. A
// manager is an instrument that owns a list of instruments and forwards the
// per-frame calls to them; a vehicle has two, the fire-control panel (with
// the compass, damage indicator and speedometer) and the sensor-control
// panel (with the radar, its sensors and the ECM). Also here: the HUD
// colour table and level, and the world's HUD strings. Units own their
// panels (one reference each). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math3d/math3d.h"
#include "models/hierobj.h"
#include "util/heaps.h"

class Camera_Class;
class CDirectional_Light;
class C3DNoise;
class CFont;
class Entity_Class;
class Object_Class;
class FACE_MATERIAL;
class Script_Class;
struct BBOX;
struct FOG;
struct UV_PAIR;
struct packet;

// One radar contact; a radar's array of them ends with a null unit.
struct RADAR_TARGET {
    Entity_Class *unit;
    uint8_t flags;   // detections of this update: bit 0 visual, 1 motion, 2 magnetic, 3 ultrasonic
    float range2;    // squared distance from the observer
};

typedef Heap_Class<RADAR_TARGET *, double> RADAR_TARGET_HEAP;

// The fire control's capability word, handed by address to the reticles.
typedef uint32_t FIRECONTROL;

class CInstrument : public Hierarchy_Object_Class {
public:
    // The mesh by name from the mesh cache (none when null); takes over the
    // caller's font reference (the HUD font with an added one when null),
    // released with the instrument, as are both sounds.
    CInstrument(const char *meshName, unsigned width, unsigned height, CFont *font);
    ~CInstrument() override;

    using Hierarchy_Object_Class::PostSimulate;
    using Hierarchy_Object_Class::Simulate;
    using Hierarchy_Object_Class::Submit_Geometry;
    // The blinking damage label while damaged; subclasses draw after it.
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

    // The damage blink.
    virtual void PostSimulate(Matrix_3D_Class &m, double dt);
    virtual void Simulate(Matrix_3D_Class &m, double dt);
    virtual void UpdateControl();
    // Clamped to 0 .. 1; the reduced efficiency is a quarter of it.
    virtual void SetOperatingEfficiency(float efficiency);
    virtual void Activate();
    virtual void DeActivate();
    virtual void SetScreenPos(short x, short y);
    virtual void SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    // The scene's fade: from 0 up, black at that opacity (the colour before
    // the fade is kept the first time); below 0, the kept colour back.
    virtual void FadeWithScene(int alpha);
    // Alive again and not damaged.
    virtual void Reset();
    virtual void NetworkSendPacket(Entity_Class *owner);
    virtual void NetworkProcessPacket(packet *p);
    virtual void Compute_Effective_Efficiency();
    virtual void Compute_Detection_Flags(RADAR_TARGET *target, bool active);
    virtual void ClearReferences();

    bool IsActivated() const { return activated; }
    void Toggle() { activated = !activated; }
    void Damaged(bool on) { damaged = on; }
    bool IsDamaged() const { return damaged; }
    bool IsBlinkVisible() const { return blinkVisible; }
    float GetOperatingEfficiency() const { return operatingEfficiency; }
    float GetReducedEfficiency() const { return reducedEfficiency; }
    float GetEffectiveEfficiency() const { return effectiveEfficiency; }
    short GetScreenX() const { return screenPos[0]; }
    short GetScreenY() const { return screenPos[1]; }
    const char *GetLabel() const { return label; }
    CFont *GetFont() { return font; }
    // Alpha x 2^24 + blue x 2^16 + green x 2^8 + red.
    uint32_t GetInstrumentColor() const;
    const unsigned char *GetInstrumentColorBytes() const { return instrumentColor; }

    // Screen rectangles in the instrument colour or a given one, a frame
    // between two corners (thickness in z), a flat triangle, a bracket mark
    // at a side and a mesh flattened on the screen.
    void Display_2D_Box(BBOX &box, Camera_Class &camera, FACE_MATERIAL *material, UV_PAIR *uv);
    void Display_2D_Box(BBOX &box, Camera_Class &camera, unsigned long color, FACE_MATERIAL *material, UV_PAIR *uv);
    void Display_2D_EmptyBox(Camera_Class &camera, Vector_3D_Class &a, Vector_3D_Class &b);
    void Draw_2D_Triangle(Vector_3D_Class p1, Vector_3D_Class p2, Vector_3D_Class p3, int color, Camera_Class &camera);
    void Draw_Zigouigui(Camera_Class &camera, Vector_3D_Class p, unsigned long color, bool flip);
    void Draw_Zigouigui(Camera_Class &camera, Vector_3D_Class p, bool flip);
    void Submit_2D_Geometry(Object_Class *object, Matrix_3D_Class &m, Camera_Class &camera);

protected:
    CInstrument();
    void Set_Label(const char *text);

    char label[24] = {};   // shown while damaged
    bool activated = true;
    bool damaged = false;
    short screenPos[2] = {0, 0};
    unsigned char instrumentColor[4] = {255, 255, 255, 192};   // red, green, blue, alpha
    unsigned char colorBeforeFade[4] = {};
    bool faded = false;
    unsigned width = 0, height = 0;
    int labelPos[2] = {0, 0};
    bool blinkVisible = true;
    float blinkOnTime = 0, blinkOffTime = 0;
    float damagedTime = 0;
    CFont *font = nullptr;                 // one reference
    C3DNoise *sounds[2] = {nullptr, nullptr};   // one reference each
    float reducedEfficiency = 1.0f;
    float operatingEfficiency = 1.0f;
    float effectiveEfficiency = 1.0f;
};

// A group of instruments of one unit; the list holds one reference each and
// keeps the order they were added in. Nothing leaves the list while the
// manager lives.
class CInstrumentManager : public CInstrument {
public:
    CInstrumentManager(const char *meshName, CFont *font);
    // Releases every listed instrument.
    ~CInstrumentManager() override;

    using CInstrument::Damaged;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void PostSimulate(Matrix_3D_Class &m, double dt) override;
    void Simulate(Matrix_3D_Class &m, double dt) override;
    void UpdateControl() override;
    void Activate() override;
    void DeActivate() override;
    // Shows or hides the panel alone: its instruments keep working unseen
    // (a look from outside the cockpit hides the sensors' panel, and what
    // the side detects must not depend on where the player looks from).
    void Show(bool on) { activated = on; }
    void SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
    void FadeWithScene(int alpha) override;
    void NetworkSendPacket(Entity_Class *owner) override;
    void NetworkProcessPacket(packet *p) override;
    void ClearReferences() override;

    virtual void Damaged();
    virtual void DestroyedAll();
    // Takes over the caller's reference; null is ignored.
    virtual void AddInstrument(CInstrument *instrument);
    // Every listed instrument reset, then the manager repaired.
    virtual void RespawnInstrument();
    // The number of state words written.
    virtual int GetStateInArray(int *words);
    // Reads at most `count` words.
    virtual void RestoreStateFromArray(int *words, int count);

    int GetInstrumentCount() const { return static_cast<int>(instruments.size()); }

protected:
    int centerX = 0, centerY = 0;

private:
    std::vector<CInstrument *> instruments;
};

// The HUD colour table: four bytes (red, green, blue, alpha) per entry;
// HudColor is the entry in use and HudLevel how much of the HUD is shown.
enum {
    HUD_COLOR_DEFAULT = 0,
    HUD_COLOR_COUNT = 8
};
extern unsigned char Hud[HUD_COLOR_COUNT][4];
extern int HudColor;
extern int HudLevel;
// The whole HUD in its first colour, as the library starts: the host keeps
// the library loaded between missions, and a mission ended with the HUD
// hidden would otherwise start the next one a step out of turn.
void Reset_Hud_State();

// Compass slots that show the capture flags of the player's unit.
constexpr int COMPASS_FLAG_SLOT_1 = 24, COMPASS_FLAG_SLOT_2 = 25;
struct Checkpoint_Block;

// One navigation checkpoint of the compass.
struct compass_checkpoint_struct {
    Vector_3D_Class position{0, 0, 0};
    uint32_t color = 0xFFFF0000u;   // opaque blue
    char *name = nullptr;           // owned; a checkpoint is drawn only with one
    bool used = false;
    bool active = false;            // has been selected once
    Script_Class *script = nullptr; // one reference
    int state = -1;                 // script state to raise on arrival; -1: none
    float radius = 16.0f;
};

// One mark of the heading tape at `degrees` (any number of turns either way):
// the HUD text of its cardinal letter (0: none) and the half-height of its
// tick (0: none).
struct Compass_Tape_Mark {
    int text;
    int tick;
};
Compass_Tape_Mark Compass_Mark_At(double degrees);

// The heading tape with up to MAX_CHECK_POINTS (26) checkpoints. The table is
// made on first use; reaching a checkpoint (the player's unit or a squadmate
// within its radius, tested every 3 seconds) raises its script state once.
// Indexes of 26 or more leave the table unchanged with a log line.
class CCompass : public CInstrument {
public:
    CCompass(Entity_Class *owner, const char *meshName, CFont *font, unsigned width, unsigned height);
    // Without an owner: shows nothing of a unit.
    CCompass(const char *meshName, CFont *font, unsigned width, unsigned height);
    ~CCompass() override;

    // A new checkpoint in the first free slot (only for the player's unit);
    // its index, -1 when none is made.
    int SetCheckPoint(Vector_3D_Class position, const char *name, unsigned long color);
    // Sets checkpoint `index`, selecting it when named and asked to (or when
    // it is the first).
    void SetCheckPoint(unsigned int index, Vector_3D_Class position, const char *name, unsigned long color,
                       float radius = 16.0f, Script_Class *script = nullptr, int state = -1, bool activate = true);
    void ActivateCheckPoint(unsigned int index);
    void DeActivateCheckPoint(unsigned int index);
    void NextCheckPoint();
    void PrevCheckPoint();
    // The checkpoint block of a saved mission; the bytes written.
    int SaveCheckPoints(char *buffer);
    std::vector<uint8_t> SaveCheckPoints();
    // Restores the checkpoints from at most `available` bytes; the bytes
    // used, or -1 with a log line and nothing changed for a malformed block.
    int LoadCheckPoints(const char *block, size_t available);

    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void Simulate(Matrix_3D_Class &m, double dt) override;
    // "Select Nav Point" selects the next checkpoint.
    void UpdateControl() override;
    using CInstrument::PostSimulate;

    // The slot, null without a table or for an index of 26 or more.
    const compass_checkpoint_struct *GetCheckPoint(unsigned int index) const;
    unsigned GetSelected() const { return selected; }
    unsigned GetCheckPointCount() const { return checkPointCount; }
    float GetCheckTimer() const { return checkTimer; }
    // The proximity check of one slot (the timer's work).
    void DoCheckpointProximityCheck(unsigned int index);

private:
    bool Make_Table();
    bool Index_Ok(unsigned int index, const char *what) const;
    void Name_Slot(unsigned int index, const char *name);
    void Step_Selection(unsigned step);
    void Apply_Block(const Checkpoint_Block &block);
    void Draw_Tape(Camera_Class &camera, double heading);
    void Draw_Marker(Camera_Class &camera, const compass_checkpoint_struct &slot);
    void Draw_Edge_Arrow(Camera_Class &camera, Matrix_3D_Class &eye, const compass_checkpoint_struct &slot);
    void Draw_Selected_Text(Camera_Class &camera, Matrix_3D_Class &eye, const compass_checkpoint_struct &slot);

    Entity_Class *owner = nullptr;
    short tapeRight = 0;
    short tapeLeft = 10;
    float pixelsPerDegree = 0;
    float checkTimer = 3.0f;
    unsigned short checkPointCount = 0;
    unsigned short selected = 0;
    compass_checkpoint_struct *checkPoints = nullptr;   // MAX_CHECK_POINTS slots, or none
};

// The armour gauge with its alarm box and the missile-warning box; only the
// player's own gauge plays their sounds.
class CDamageIndicator : public CInstrument {
public:
    CDamageIndicator(Entity_Class *owner, const char *meshName, CFont *font, unsigned width, unsigned height);
    ~CDamageIndicator() override;
    // Two seconds of frame time of alarm.
    void TriggerAlarm();
    void StopAlarm();

    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void PostSimulate(Matrix_3D_Class &m, double dt) override;
    void ClearReferences() override;
    using CInstrument::Simulate;

    bool IsAlarmPlaying() const { return alarmPlaying; }
    bool IsWarningPlaying() const { return warningPlaying; }
    C3DNoise *GetAlarmSound() { return alarmSound; }
    C3DNoise *GetWarningSound() { return warningSound; }

    double alarmTime = 0;   // seconds of alarm left

private:
    Entity_Class *owner;
    C3DNoise *alarmSound = nullptr;
    C3DNoise *warningSound = nullptr;
    bool alarmPlaying = false;
    bool warningPlaying = false;
    unsigned alarmX, alarmY;
};

// The speed in km/h with the posture or mobility line and the jump-jet
// gauge, at the bottom right of the head-up display.
class CSpeedometer : public CInstrument {
public:
    CSpeedometer(Entity_Class *owner, const char *name, CFont *font, unsigned width, unsigned height);
    // Wheeled vehicles show their speed differently.
    void SetWheelMode(bool on) { wheelMode = on; }
    bool GetWheelMode() const { return wheelMode; }
    // The speed shown: ground speed, or the instant velocity when that
    // rounds to 0, in km/h.
    int Shown_Speed() const;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

private:
    Entity_Class *owner;
    bool wheelMode = false;
};

// The weapon rack's rows of the head-up display: hard points, back pack and
// grenades with their ammunition, the active ones framed.
class CWeaponDisplay : public CInstrument {
public:
    CWeaponDisplay(Entity_Class *owner, const char *meshName, CFont *font, unsigned width, unsigned height);
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

private:
    void Row(Camera_Class &camera, int slot, double r, bool framed);

    Entity_Class *owner;
};

class CReticleManager;
class CLeadingReticle;
class CTargetingReticle;
class CSniperReticle;

// The fire control's capability bits.
enum : uint32_t {
    FIRECONTROL_SPEEDOMETER = 0x0001,
    FIRECONTROL_COMPASS = 0x0002,
    FIRECONTROL_WEAPON_DISPLAY = 0x0004,
    FIRECONTROL_DAMAGE_INDICATOR = 0x0008,
    FIRECONTROL_RETICLE_MANAGER = 0x0010,
    FIRECONTROL_LEADING = 0x0020,
    FIRECONTROL_TARGETING = 0x0040,
    FIRECONTROL_SNIPER = 0x0080,
    FIRECONTROL_LOCKING = 0x0100,
    FIRECONTROL_SHOW_DISTANCE = 0x0200,
    FIRECONTROL_SHOW_SPEED = 0x0400,
    FIRECONTROL_SHOW_ID = 0x0800,
    FIRECONTROL_SHOW_DAMAGE = 0x2000
};
// The owner's perk that brings the sniper sight (in its first perk word).
constexpr uint32_t PERK_SNIPER_SIGHT = 0x20000000u;
// The owner's perk that brings the laser designator (in its second perk
// word: bit 45 of the two).
constexpr uint32_t PERK_TARGET_DESIGNATOR = 0x2000u;
constexpr int FIRE_CONTROL_INSTRUMENTS = 8;

// A vehicle's fighting head-up display: builds by its rating the weapon
// display, damage indicator, compass, speedometer, reticle manager and
// reticles (each held with one reference, null when not built), turns the
// fire, weapon-cycle and artillery-strike controls into calls on the
// vehicle, fails piece by piece when hit and is repaired by rating.
class CFireControl : public CInstrumentManager {
public:
    // Builds the instruments the rating allows (below -5 counts as -5,
    // above 3 builds none), fed by the sensor control's two target heaps.
    CFireControl(Entity_Class *owner, int rating, RADAR_TARGET_HEAP *heapA, RADAR_TARGET_HEAP *heapB,
                 const char *meshName, CFont *font);
    ~CFireControl() override;

    void PostSimulate(Matrix_3D_Class &m, double dt) override;
    void UpdateControl() override;
    void Activate() override;
    void DeActivate() override;
    // Alive, not damaged, and the capability word as built.
    void Reset() override;
    void ClearReferences() override;
    // One word per built instrument (1 damaged, 0 not), in the order of
    // the instrument pointers; at most eight.
    int GetStateInArray(int *words) override;
    void RestoreStateFromArray(int *words, int count) override;
    // The fire control was hit: one of its instruments or abilities fails
    // (draws rand()).
    using CInstrumentManager::Damaged;
    void Damaged(int rating);
    void Repair(int rating);
    CCompass *GetCompass() { return compass; }
    CDamageIndicator *GetDamageIndicator() { return damageIndicator; }
    CReticleManager *GetReticleManager() { return reticleManager; }
    CTargetingReticle *GetTargetingReticle() { return targetingReticle; }
    CLeadingReticle *GetLeadingReticle() { return leadingReticle; }
    CSniperReticle *GetSniperReticle() { return sniperReticle; }
    CSpeedometer *GetSpeedometer() { return speedometer; }
    CWeaponDisplay *GetWeaponDisplay() { return weaponDisplay; }
    void SetWheelMode(bool on);
    // Fits what the owner's perks bring (the sniper sight, the laser
    // designator) and is not fitted yet: a unit whose record is applied
    // after its fire control was made gets them once the record is known.
    void FitPerkInstruments();

    int GetRating() const { return rating; }
    FIRECONTROL GetCapabilities() const { return capabilities; }
    FIRECONTROL *GetCapabilitiesAddress() { return &capabilities; }
    bool IsWarningPlaying() const { return warningPlaying; }
    C3DNoise *GetCycleSound() { return cycleSound; }
    C3DNoise *GetWarningSound() { return warningSound; }

private:
    void Build(unsigned W, unsigned H, CFont *font);
    // Takes the caller's reference to the font.
    void Fit_Sniper_Sight(CFont *font);
    void Fire_Artillery_Strike();
    // The instruments in the order of the state arrays.
    CInstrument *Slot(int i);
    bool Damage(CInstrument *instrument);
    static void Repair(CInstrument *instrument);

    int rating;
    FIRECONTROL capabilities = 0;
    FIRECONTROL savedCapabilities = 0;
    Entity_Class *owner;
    C3DNoise *warningSound = nullptr;
    bool warningPlaying = false;
    C3DNoise *cycleSound = nullptr;
    CSpeedometer *speedometer = nullptr;
    CCompass *compass = nullptr;
    CDamageIndicator *damageIndicator = nullptr;
    CReticleManager *reticleManager = nullptr;
    CWeaponDisplay *weaponDisplay = nullptr;
    CLeadingReticle *leadingReticle = nullptr;
    CTargetingReticle *targetingReticle = nullptr;
    CSniperReticle *sniperReticle = nullptr;
    RADAR_TARGET_HEAP *targetHeaps[2];
};

// --- Sensors, radar and jamming --------------------------------------------
//
// A radar owns up to eight sensors that it runs in order every update
// period over its target array; each writes a flag into the contact's
// record (what this observer saw) and the contact's per-side detection word
// (what each side knows and for how long). The radar then sorts the known
// contacts into a friendly and an enemy heap. Units hold their detection
// state in the low 16 bits of Render_Flags: three 4-bit persistence
// counters (side s in bits 4s..4s+3), the detected-by-side bits 12-14 and
// the ECM-on bit 15; the active-radar flag is bit 20 of Game_Flags.

constexpr int RADAR_TARGET_COUNT = 129;   // 128 contacts and the terminator
constexpr int RADAR_MAX_SENSORS = 8;
enum {
    RADAR_FLAG_VISUAL = 1,
    RADAR_FLAG_MOTION = 2,
    RADAR_FLAG_MAGNETIC = 4,
    RADAR_FLAG_ULTRASONIC = 8
};
constexpr int DETECTION_COUNTER_FULL = 15;
constexpr int DETECTION_SIDE_COUNT = 3;   // sides 0..2 have a counter and a bit

// The persistence counter and the detected bit of side 0..2 (other sides
// read 0 and are not written).
int Detection_Counter(Entity_Class *unit, int side);
void Set_Detection_Counter(Entity_Class *unit, int side, int value);
bool Detected_By(Entity_Class *unit, int side);
void Set_Detected_By(Entity_Class *unit, int side, bool on);
bool Active_Radar_On(Entity_Class *unit);
void Set_Active_Radar(Entity_Class *unit, bool on);
bool ECM_On(Entity_Class *unit);
// The ECM and counter-ECM levels of a unit's perks (0..7).
int ECM_Level(Entity_Class *unit);
int Counter_ECM_Level(Entity_Class *unit);

// Seconds gathered towards the next persistence tick, shared by every radar.
extern float DecreasePersistance;
// Jamming strength of each ECM level, metres.
extern const int EcmTable[8];

// The world's ECM list: made with a capacity, emptied every frame, freed.
void ECM_List_Create(int capacity);
void ECM_List_Clear();
void ECM_List_Destroy();
// The world's laser target list: a ring of points of three doubles that the
// designator fills and the artillery-strike control reads; made with a
// capacity, emptied every frame, freed.
void Laser_Target_List_Create(int capacity);
void Laser_Target_List_Clear();
void Laser_Target_List_Destroy();

// A sensor instrument; the plain sensor gathers the live units in range.
class CSensor : public CInstrument {
public:
    explicit CSensor(const char *meshName);
    using CInstrument::PostSimulate;
    // One radar update over the radar's target array.
    virtual void PostSimulate(Matrix_3D_Class &m, double dt, RADAR_TARGET *targets, float range, Entity_Class *owner,
                              bool jammed);
    unsigned short GetSensorMode() const { return sensorMode; }
    void SetSensorMode(unsigned short mode) { sensorMode = mode; }

protected:
    unsigned short sensorMode = 0;
};

// Visual contact, with optional dark, infrared/ultraviolet and heat channels.
class CLineOfSightSensor : public CSensor {
public:
    CLineOfSightSensor(const char *meshName, bool darkChannel, bool irvChannel, bool heatChannel);
    void SetLighting(CDirectional_Light *light, FOG *fog);
    // Darkness and the fog terms from the light, the fog and the far plane.
    void Compute_Effective_Efficiency() override;
    using CSensor::PostSimulate;
    void PostSimulate(Matrix_3D_Class &m, double dt, RADAR_TARGET *targets, float range, Entity_Class *owner,
                      bool jammed) override;
    using CInstrument::Compute_Detection_Flags;
    void Compute_Detection_Flags(RADAR_TARGET *target, bool active, Entity_Class *owner, Matrix_3D_Class *eye);

    bool HasDarkChannel() const { return darkChannel; }
    bool HasIrvChannel() const { return irvChannel; }
    bool HasHeatChannel() const { return heatChannel; }
    float GetDarkness() const { return darkness; }

private:
    CDirectional_Light *light = nullptr;   // not owned
    FOG *fog = nullptr;                    // not owned
    bool darkChannel, irvChannel, heatChannel;
    float darkness = 0;
    float fogFactor = 0;
    float fogInvSpan2 = 0;
    float fogStart2 = 640000;
    float maxRange2 = 640000;
};

// The motion, ultrasonic and magnetic sensors share one test; each has its
// own range, distance weight, signature and flag.
struct Proximity_Sensor_Row;
class CProximitySensor : public CSensor {
public:
    using CSensor::PostSimulate;
    void PostSimulate(Matrix_3D_Class &m, double dt, RADAR_TARGET *targets, float range, Entity_Class *owner,
                      bool jammed) override;
    using CInstrument::Compute_Detection_Flags;
    void Compute_Detection_Flags(RADAR_TARGET *target, bool active, Entity_Class *owner);

protected:
    CProximitySensor(const char *meshName, const Proximity_Sensor_Row &row);

private:
    const Proximity_Sensor_Row &row;
};

class CUltraSonicSensor : public CProximitySensor {
public:
    explicit CUltraSonicSensor(const char *meshName);
};

class CMotionDetectionSensor : public CProximitySensor {
public:
    explicit CMotionDetectionSensor(const char *meshName);
};

class CMagneticSensor : public CProximitySensor {
public:
    explicit CMagneticSensor(const char *meshName);
};

// The electronic counter-measures: while switched on it drains its charge
// and puts a jamming emitter into the world's ECM list every frame.
class CECM : public CSensor {
public:
    explicit CECM(const char *meshName);
    // "ECM Enable" toggles it.
    void UpdateControl() override;
    using CSensor::Simulate;
    // The per-frame step for the radar's owner.
    void Simulate(Matrix_3D_Class &m, double dt, RADAR_TARGET *targets, float range, Entity_Class *owner, bool jammed);
    // Seconds of jamming left.
    double GetTimeSpent() const { return charge; }
    void SetCharge(double seconds) { charge = seconds; }
    const double *GetEmitter() const { return emitter; }

private:
    double emitter[4] = {0, 0, 0, 0};   // x, y, z and strength
    double charge = 30;
};

class CRadar : public CInstrument {
public:
    // A bare radar with no owner, targets or lists: it never updates.
    CRadar();
    CRadar(float period, Entity_Class *owner, RADAR_TARGET *targets, RADAR_TARGET_HEAP *friendly,
           RADAR_TARGET_HEAP *enemy, const char *meshName, CFont *font, bool extended, unsigned width,
           unsigned height, unsigned defectiveSensors);
    ~CRadar() override;

    // Takes a reference; a ninth is ignored.
    void AddSensor(CSensor *sensor);
    // Takes a reference (null drops it).
    void AddEcm(CECM *ecm);
    void SetControlFlag(bool on) { controlFlag = on; }
    void SetDefectiveSensors(unsigned n) { defectiveSensors = n; }
    void SetLighting(FOG *f) { fog = f; }
    RADAR_TARGET *GetTargetList() { return targets; }
    bool IsJammed() const { return jammed; }
    bool IsJamResisted() const { return jamResisted; }
    int GetJamValue() const { return jamValue; }
    // Range in metres, 50 outside 50 .. 400; the next frame updates.
    void SetScale(float r);
    float GetRange() const { return range; }
    float GetSweep() const { return sweep; }
    int GetSensorCount() const { return sensorCount; }
    CSensor *GetSensor(int i) { return i >= 0 && i < sensorCount ? sensors[i] : nullptr; }
    CECM *GetECM() { return ecm; }
    bool GetControlFlag() const { return controlFlag; }
    uint32_t GetPing(int i) const { return ping[i]; }
    bool IsUpdated() const { return updated; }
    // The stealth meter's two values (taken only after a sensor update).
    void SetStealthPos(float v);
    void SetStealthNeg(float v);
    float GetStealthPos() const { return stealthPos; }
    float GetStealthNeg() const { return stealthNeg; }
    C3DNoise *GetOnSound() { return onSound; }
    C3DNoise *GetOffSound() { return offSound; }

    void PostSimulate(Matrix_3D_Class &m, double dt) override;
    // Runs the ECM.
    void Simulate(Matrix_3D_Class &m, double dt) override;
    // "Radar Zoom": the next range.
    void UpdateControl() override;
    void Activate() override;
    void DeActivate() override;
    void Compute_Effective_Efficiency() override;
    void Compute_Detection_Flags(RADAR_TARGET *target, bool active) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using CInstrument::PostSimulate;
    using CInstrument::Simulate;
    using CInstrument::Submit_Geometry;

    // Radar pictures are shared within a side while true: on at each
    // mission's start (InitRadar), off once the side's last communications
    // array falls. In a network game the HUD command menus need it.
    static bool SharingRadar;

private:
    void Measure_Jamming();
    void Refresh_Ping();
    void PingTerrain(const Matrix_3D_Class &eye);
    void Rebuild_Zoom();
    void Draw_Model(Camera_Class &camera);
    void Draw_Part(Hierarchy_Object_Class *part, Matrix_3D_Class frame, Camera_Class &camera, bool scale, int depth);
    void Draw_Disc(Camera_Class &camera);
    void Draw_Detected(Camera_Class &camera, uint32_t red);
    void Draw_Contacts(Matrix_3D_Class &m, Camera_Class &camera);
    void Draw_Stealth_Meter(Camera_Class &camera);
    void Draw_Texts(Camera_Class &camera);
    void Draw_Mode_Lines(Camera_Class &camera, uint32_t color);
    bool Owner_Is_Player() const;

    CSensor *sensors[RADAR_MAX_SENSORS] = {};
    RADAR_TARGET_HEAP *friendlyList = nullptr;
    RADAR_TARGET_HEAP *enemyList = nullptr;
    RADAR_TARGET *targets = nullptr;
    Entity_Class *owner = nullptr;
    uint32_t ping[288];
    Matrix_3D_Class zoomMatrix;
    Matrix_3D_Class discMatrix;
    float range = 300;
    float period = 0.2f;
    float timer = 0;
    float sweep = 1.0f;
    int sensorCount = 0;
    bool controlFlag = true;
    bool extended = false;
    FOG *fog = nullptr;
    float fogFactor = 0, fogInvSpan2 = 0, fogStart2 = 640000, maxRange2 = 640000;
    float stealthPos = 0;
    float stealthNeg = 1.0f;
    bool updated = false;
    bool jammed = false;
    bool jamResisted = false;
    int jamValue = 0;
    unsigned defectiveSensors = 0;
    CECM *ecm = nullptr;
    C3DNoise *offSound = nullptr, *onSound = nullptr;
};

// A unit's sensor suite: radar, sensors and ECM by its sensor level, and the
// two contact heaps the radar fills.
class CSensorControl : public CInstrumentManager {
public:
    // Level -4 .. 5 builds sensors (other levels a radar and at most a plain
    // sensor); takes a reference to the font.
    CSensorControl(Entity_Class *owner, int level, const char *name, CFont *font);
    ~CSensorControl() override;

    void Simulate(Matrix_3D_Class &m, double dt) override;
    void PostSimulate(Matrix_3D_Class &m, double dt) override;
    // The manager's step, the active-radar switch, then the ECM's.
    void UpdateControl() override;
    void Activate() override;
    void DeActivate() override;
    void Compute_Effective_Efficiency() override;
    // Damages one random component.
    void Damaged() override;
    int GetStateInArray(int *words) override;
    void RestoreStateFromArray(int *words, int count) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using CInstrumentManager::PostSimulate;
    using CInstrumentManager::Simulate;
    using CInstrumentManager::Submit_Geometry;

    void SetLighting(CDirectional_Light *light, FOG *fog);
    // The radar instrument; null when the panel has none.
    CRadar *GetRadar() { return radar; }
    // Fits another radar (a counted reference; null removes it).
    void SetRadar(CRadar *r);
    CECM *GetECM() { return ecm; }
    // Fits the ECM the owner's perks bring when the panel was made without
    // it (before the unit's record was applied).
    void FitPerkInstruments();
    CSensor *GetPlainSensor() { return plainSensor; }
    CLineOfSightSensor *GetLineOfSightSensor() { return lineOfSight; }
    CUltraSonicSensor *GetUltraSonicSensor() { return ultraSonic; }
    CMotionDetectionSensor *GetMotionSensor() { return motion; }
    CMagneticSensor *GetMagneticSensor() { return magnetic; }
    // The contacts the radar sorted by side.
    RADAR_TARGET_HEAP *GetFriendlyList() { return &friendlyList; }
    RADAR_TARGET_HEAP *GetEnnemyList() { return &enemyList; }
    RADAR_TARGET *GetTargets() { return targets; }
    int GetLevel() const { return level; }
    const unsigned char *GetCapabilities() const { return capabilities; }
    // True without a radar.
    bool IsRadarJammed();
    void SetStealthPos(float v);
    void SetStealthNeg(float v);

private:
    void Build_Sensors(float &radarEfficiency);
    CInstrument *Component(int index);

    RADAR_TARGET targets[RADAR_TARGET_COUNT];
    RADAR_TARGET_HEAP friendlyList, enemyList;
    int level;
    unsigned char capabilities[2] = {0, 0};
    Entity_Class *owner;
    CRadar *radar = nullptr;
    CSensor *plainSensor = nullptr;
    CLineOfSightSensor *lineOfSight = nullptr;
    CUltraSonicSensor *ultraSonic = nullptr;
    CMotionDetectionSensor *motion = nullptr;
    CMagneticSensor *magnetic = nullptr;
    CECM *ecm = nullptr;
};

// Builds the radar disc's spoke table; once at start-up.
void InitRadar();
// Point 9k + i of the spoke table (k spoke 0..31, i ring 0..8).
SHORT_VECTOR_3D Radar_Spoke_Point(int index);

// The HUD strings the world builds from the mission texts (56 and 57 are the
// instant-action win and lose messages).
constexpr int USER_HUD_STRING_COUNT = 128;
extern char *UserHudStrings[USER_HUD_STRING_COUNT];
// The global camera's viewport width and height (right - left + 1, bottom -
// top + 1); 640 by 480 without a camera.
void Instrument_Viewport_Size(int &width, int &height);
// HUD string n, "" when the world has none.
const char *Hud_Text(int entry);
extern bool hud_text_initialized;

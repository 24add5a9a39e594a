// A unit's cockpit instruments as the rest of the simulation sees them. An
// instrument is a scene object that is never placed in the world: its owner
// simulates it and asks it to draw itself on the 2D overlay each frame. A
// manager is an instrument that owns a list of instruments and forwards the
// per-frame calls to them; a vehicle has two, the fire-control panel (with
// the compass, damage indicator and speedometer) and the sensor-control
// panel (with the radar, its sensors and the ECM). Also here: the HUD
// colour table and level, and the world's HUD strings. Units own their
// panels (one reference each). Main thread only.
// Bodies filled by the cockpit subsystem; until then the panels draw nothing and detect nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "math3d/math3d.h"
#include "models/hierobj.h"
#include "util/heaps.h"

class Camera_Class;
class CDirectional_Light;
class CFont;
class Entity_Class;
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
    // The mesh by name (none when null); takes over the caller's font
    // reference, released with the instrument.
    CInstrument(const char *meshName, unsigned width, unsigned height, CFont *font);
    ~CInstrument() override;

    using Hierarchy_Object_Class::PostSimulate;
    using Hierarchy_Object_Class::Simulate;
    using Hierarchy_Object_Class::Submit_Geometry;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

    virtual void PostSimulate(Matrix_3D_Class &m, double dt);
    virtual void Simulate(Matrix_3D_Class &m, double dt);
    virtual void UpdateControl();
    virtual void SetOperatingEfficiency(float efficiency);
    virtual void Activate();
    virtual void DeActivate();
    virtual void SetScreenPos(short x, short y);
    virtual void SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    virtual void Reset();
    virtual void NetworkSendPacket(Entity_Class *owner);
    virtual void NetworkProcessPacket(packet *p);
    virtual void Compute_Effective_Efficiency();
    virtual void Compute_Detection_Flags(RADAR_TARGET *target, bool active);
    virtual void ClearReferences();

    uint32_t GetInstrumentColor() const { return color; }

    // Screen rectangles in the instrument colour or a given one, a frame
    // between two corners (thickness in z) and a bracket mark at a side.
    void Display_2D_Box(BBOX &box, Camera_Class &camera, FACE_MATERIAL *material, UV_PAIR *uv);
    void Display_2D_Box(BBOX &box, Camera_Class &camera, unsigned long color, FACE_MATERIAL *material, UV_PAIR *uv);
    void Display_2D_EmptyBox(Camera_Class &camera, Vector_3D_Class &a, Vector_3D_Class &b);
    void Draw_Zigouigui(Camera_Class &camera, Vector_3D_Class p, bool flip);

protected:
    CInstrument();

    uint32_t color = 0;   // red in the lowest byte
    unsigned width = 0, height = 0;
    CFont *font = nullptr;   // one reference
};

// A group of instruments of one unit; the list holds one reference each.
class CInstrumentManager : public CInstrument {
public:
    CInstrumentManager(const char *meshName, CFont *font);
    // Releases every listed instrument.
    ~CInstrumentManager() override;

    virtual void Damaged();
    virtual void DestroyedAll();
    // Takes over the caller's reference.
    virtual void AddInstrument(CInstrument *instrument);
    virtual void RespawnInstrument();
    // The number of state words written.
    virtual int GetStateInArray(int *words);
    // Reads at most `count` words.
    virtual void RestoreStateFromArray(int *words, int count);

private:
    // Held until the manager goes; nothing is forwarded to them yet.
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

// Compass slots that show the capture flags of the player's unit.
constexpr int COMPASS_FLAG_SLOT_1 = 24, COMPASS_FLAG_SLOT_2 = 25;

class CCompass : public CInstrument {
public:
    // A new check point; its index, -1 when none is made.
    int SetCheckPoint(Vector_3D_Class position, const char *name, unsigned long color);
    // Moves check point `index`.
    void SetCheckPoint(unsigned int index, Vector_3D_Class position, const char *name, unsigned long color, float,
                       Script_Class *script, int, bool);
    // Restores the check points from a saved block; the bytes used.
    int LoadCheckPoints(char *block);
};

// The armour gauge with its alarm box.
class CDamageIndicator : public CInstrument {
public:
    CDamageIndicator(Entity_Class *owner, const char *meshName, CFont *font, unsigned width, unsigned height);
    void TriggerAlarm();
    void StopAlarm();

    double alarmTime = 0;   // seconds of alarm left
};

class CSpeedometer : public CInstrument {
public:
    CSpeedometer(Entity_Class *owner, const char *name, CFont *font, unsigned width, unsigned height);
    // Wheeled vehicles show their speed differently.
    void SetWheelMode(bool on);
};

class CFireControl : public CInstrumentManager {
public:
    // Builds the instruments the rating allows, fed by the sensor control's
    // two target heaps.
    CFireControl(Entity_Class *owner, int rating, RADAR_TARGET_HEAP *heapA, RADAR_TARGET_HEAP *heapB,
                 const char *meshName, CFont *font);

    void UpdateControl() override;
    void Reset() override;
    void ClearReferences() override;
    int GetStateInArray(int *words) override;
    void RestoreStateFromArray(int *words, int count) override;
    // The fire control was hit: one of its instruments or abilities fails.
    using CInstrumentManager::Damaged;
    void Damaged(int rating);
    void Repair(int value);
    CCompass *GetCompass() { return &compass; }
    // Null while the fire control has none.
    CDamageIndicator *GetDamageIndicator() { return nullptr; }
    void SetWheelMode(bool on);

private:
    CCompass compass;
};

// A sensor instrument; the radar runs its sensors in order on each update.
class CSensor : public CInstrument {
public:
    explicit CSensor(const char *meshName);
    virtual void PostSimulate(Matrix_3D_Class &m, double dt, RADAR_TARGET *targets, float range, Entity_Class *owner,
                              bool jammed);
    using CInstrument::PostSimulate;

protected:
    CSensor() = default;
};

class CLineOfSightSensor : public CSensor {
public:
    CLineOfSightSensor() = default;
    CLineOfSightSensor(const char *meshName, bool darkChannel, bool irvChannel, bool heatChannel);
    void SetLighting(CDirectional_Light *light, FOG *fog);
    // Asks Entity_Class::Line_Of_Sight for each unit in range.
    void Compute_Detection_Flags();
    using CSensor::Compute_Detection_Flags;
};

class CUltraSonicSensor : public CSensor {
public:
    explicit CUltraSonicSensor(const char *meshName);
};

class CMotionDetectionSensor : public CSensor {
public:
    explicit CMotionDetectionSensor(const char *meshName);
};

class CMagneticSensor : public CSensor {
public:
    explicit CMagneticSensor(const char *meshName);
};

// The electronic counter-measures: a jamming emitter while switched on.
class CECM : public CSensor {
public:
    explicit CECM(const char *meshName);
};

class CRadar : public CInstrument {
public:
    CRadar() = default;
    CRadar(float period, Entity_Class *owner, RADAR_TARGET *targets, RADAR_TARGET_HEAP *friendly,
           RADAR_TARGET_HEAP *enemy, const char *meshName, CFont *font, bool extended, unsigned width,
           unsigned height, unsigned defectiveSensors);

    bool jammed = false;
    float visibility[2] = {0, 0};
    bool refresh = false;   // set by the radar, cleared by the entity after reading
    // Radar pictures are shared within a side while true.
    static bool SharingRadar;
};

class CSensorControl : public CInstrumentManager {
public:
    // Takes a reference to the font.
    CSensorControl(Entity_Class *unit, int index, const char *name, CFont *font);
    ~CSensorControl() override;
    void Activate() override;
    void UpdateControl() override;
    void Reset() override;
    void ClearReferences() override;
    int GetStateInArray(int *words) override;
    void RestoreStateFromArray(int *words, int count) override;
    void SetLighting(CDirectional_Light *light, FOG *fog);
    void ComputeEfficiency();
    // The radar instrument; null when the panel has none.
    CRadar *GetRadar() { return radar; }
    // Fits a radar (a counted reference; null removes it).
    void SetRadar(CRadar *r);
    // The contacts the radar sorted by side; null while there are none.
    RADAR_TARGET_HEAP *GetFriendlyList() { return nullptr; }
    RADAR_TARGET_HEAP *GetEnnemyList() { return nullptr; }

private:
    CRadar *radar = nullptr;
};

// Prepares the radar's drawing resources at start-up.
void InitRadar();

// The HUD strings the world builds from the mission texts (56 and 57 are the
// instant-action win and lose messages).
constexpr int USER_HUD_STRING_COUNT = 128;
extern char *UserHudStrings[USER_HUD_STRING_COUNT];
extern bool hud_text_initialized;

// A unit's cockpit instruments as the rest of the simulation sees them: the
// instrument base with its colour, the fire-control panel with its compass,
// the sensor-control panel with its radar, the HUD colour table and the
// world's HUD strings. Units own their panels (one reference each). Main
// thread only.
// Bodies filled by the cockpit subsystem; until then the panels draw nothing and detect nothing.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/math3d.h"

class CDirectional_Light;
class CFont;
class Entity_Class;
class Script_Class;
struct FOG;

class CInstrument : public Ref_Class {
public:
    void SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    uint32_t GetInstrumentColor() const { return color; }

protected:
    uint32_t color = 0;   // red in the lowest byte
};

// A group of instruments of one unit.
class CInstrumentManager : public CInstrument {};

// The HUD colour table: four bytes (red, green, blue, alpha) per entry.
enum HudColor {
    HUD_COLOR_DEFAULT = 0,
    HUD_COLOR_COUNT = 8
};
extern unsigned char Hud[HUD_COLOR_COUNT][4];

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

class CFireControl : public CInstrumentManager {
public:
    void Reset();
    void Repair(int value);
    void ClearReferences();
    // The number of state words written.
    int GetStateInArray(int *words);
    void RestoreStateFromArray(int *words, int count);
    CCompass *GetCompass() { return &compass; }

private:
    CCompass compass;
};

class CRadar : public CInstrument {
public:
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
    void Activate();
    void Reset();
    void ClearReferences();
    int GetStateInArray(int *words);
    void RestoreStateFromArray(int *words, int count);
    void SetLighting(CDirectional_Light *light, FOG *fog);
    void ComputeEfficiency();
    // The radar instrument; null when the panel has none.
    CRadar *GetRadar() { return radar; }
    // Fits a radar (a counted reference; null removes it).
    void SetRadar(CRadar *r);

private:
    CFont *font;
    CRadar *radar = nullptr;
};

class CLineOfSightSensor : public CInstrument {
public:
    // Asks Entity_Class::Line_Of_Sight for each unit in range.
    void Compute_Detection_Flags();
};

// Prepares the radar's drawing resources at start-up.
void InitRadar();

// The HUD strings the world builds from the mission texts (56 and 57 are the
// instant-action win and lose messages).
constexpr int USER_HUD_STRING_COUNT = 128;
extern char *UserHudStrings[USER_HUD_STRING_COUNT];
extern bool hud_text_initialized;

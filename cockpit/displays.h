// The cockpit's full-screen displays that the world owns and runs: the
// multiplayer score display, the tactical map (with the HUD command menus
// built on it), the pause menu and the loading screen. The world makes and
// releases each; they hold references to the font they are given. Main
// thread only.
// Bodies filled by the cockpit subsystem; until then they draw nothing and take no input.
#pragma once

#include "cockpit/instruments.h"

class Camera_Class;
class CBrain_Manager_Class;
class CFont;
class CWorld;
class Entity_Class;
class Matrix_3D_Class;
class Network_Class;
class Video_Device_Class;
class View_Class;

class Base_Interface_Class;
class CTargetingReticle;

class Score_Display_Class {
public:
    Score_Display_Class(int width, int height, CFont *font);
    virtual ~Score_Display_Class();
    void Simulate(double dt);
    void Submit_Geometry(Camera_Class *camera);
    void Toggle();

private:
    CFont *font;   // one reference
};

// The full-screen overhead map in which the player commands the squad, and
// the HUD command menus (CHudTactical) that reuse its controls and orders.
class CTacticalMap : public CInstrument {
public:
    CTacticalMap(Video_Device_Class *device, CBrain_Manager_Class *brains, Network_Class *network,
                 const char *layoutFile, int width, int height, CFont *font);
    ~CTacticalMap() override;

    // True once the map found every input control it reads.
    virtual bool Initialize_Controls();
    virtual void BaseInitialize();
    // One turn of the map's own loop; false when the map closes.
    virtual bool GameLoop();
    void ToggleOn();
    void DrawControl(Camera_Class &camera, Base_Interface_Class *control, bool);

    // The map's checkpoint marks: number 0 the artillery point, 8 + i the
    // compass's slot i. GetCheckPoint is false when there is no such mark.
    void AddCheckPoint(Vector_3D_Class position, unsigned number, const char *name);
    void RemoveCheckPoint(unsigned number);
    bool GetCheckPoint(int index, Vector_3D_Class &position);

    bool shown;
    View_Class *view;   // null while the map has none

protected:
    // The HUD command menus' part: no device, no layout of its own.
    CTacticalMap();
};

// The HUD command menus of the player's vehicle, one of its fire control's
// instruments; they read the targeting reticle's target.
class CHudTactical : public CTacticalMap {
public:
    explicit CHudTactical(CTargetingReticle *reticle);
};

// The one tactical map; null outside a mission.
extern CTacticalMap *Global_TacticalMap;
// True while the HUD command menus are open (the squad keys are ignored).
extern bool Global_Hud_Tactical_Active;

// True while the tactical map's view is shown.
extern bool GlobalTacticalView;

class CPauseMode {
public:
    CPauseMode(CWorld *world, Video_Device_Class *device, Entity_Class *unit, const char *layoutFile);
    virtual ~CPauseMode();
    // One turn of the menu's loop; it closes through CWorld::EndPauseMode.
    virtual void GameLoop(Entity_Class *unit);
};

class CLoadScreen {
public:
    CLoadScreen(const char *picture, unsigned int x, unsigned int y);
    virtual ~CLoadScreen();
    // The picture with a progress bar of done over total.
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera, int total, int done);
};

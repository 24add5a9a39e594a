// The cockpit's full-screen displays that the world owns and runs: the
// multiplayer score display, the tactical map, the pause menu and the
// loading screen. The world makes and releases each; they hold references
// to the font they are given. Main thread only.
// Bodies filled by the cockpit subsystem; until then they draw nothing and take no input.
#pragma once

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

class CTacticalMap {
public:
    CTacticalMap(Video_Device_Class *device, CBrain_Manager_Class *brains, Network_Class *network,
                 const char *layoutFile, int width, int height, CFont *font);
    virtual ~CTacticalMap();
    // One turn of the map's own loop; false when the map closes.
    virtual bool GameLoop();
    void ToggleOn();
    void DrawControl(Camera_Class &camera, Base_Interface_Class *control, bool);

    bool shown;
    View_Class *view;   // null while the map has none

private:
    CFont *font;   // one reference
};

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

// The visual effects the mission runtime, the terrain and the units call:
// the spark and shockwave defaults made at start-up, the weather with its
// per-cluster drawing, the screen colour overlay and the
// damage smoke records. Main thread only.
// Bodies filled by the visual-effects subsystem; until then no weather falls and no overlay is drawn.
#pragma once

#include "math3d/math3d.h"

class Camera_Class;
class CCluster;
struct tagpsPE_DATA;

// Default spark parameters, and the default shockwave ring; made at
// start-up and released at shutdown before the scene.
void InitSmoke();
void ReleaseSmoke();
void InitShockwave();
void ReleaseShockwave();

class CWeatherEffect {
public:
    virtual ~CWeatherEffect() = default;
    bool IsWeatherOn() const { return false; }
    // The weather of one terrain cluster: `corner` is (xMin, highest point,
    // zMin); `water` says whether the cluster has water.
    void Render(CCluster *cluster, Vector_3D_Class &corner, Camera_Class &camera, bool water);
};

// The current weather, or null.
extern CWeatherEffect *MotherOfAllStorms;
// Once per game frame; and at world destruction.
void SimulateWeather(double dt);
void KillWeather();

// Draws the frame's screen colour overlay.
void CheckAndRenderScreenColorOverlay();

// Heavy (0) and light (1) smoke of damaged units; null until loaded.
extern tagpsPE_DATA *DamageSmokeEffect[2];

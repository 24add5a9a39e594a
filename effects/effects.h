// The visual effects the mission runtime, the terrain, the scripts and the
// units call: the spark and shockwave defaults made at start-up, the
// weather with its per-cluster drawing, the screen colour overlay, the
// particle effect helpers and the damage smoke records. Main thread only.
// Bodies filled by the visual-effects subsystem; until then no weather falls and no overlay is drawn.
#pragma once

#include <cstdint>

#include "math3d/math3d.h"
#include "render/bounds.h"

class Camera_Class;
class CCluster;
class FACE_MATERIAL;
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
// Rain (1) or snow (2); any other type removes the weather.
void SetWeatherType(int type);
// The intensity of the current weather; 0 stops it.
void SetWeather(int level);
// The colour word of snow flakes, also read for foot dust in snow.
extern uint32_t SNOW_COLOR;

// A full-screen colour overlay (the tint under water), drawn while active.
struct ScreenColorOverlayStruct {
    uint8_t active;
    int32_t enabled;   // set and cleared with `active`
    double left, top, right, bottom;
    int32_t red, green, blue, alpha;   // 0 to 255
    FACE_MATERIAL *material;           // null for a plain colour
};
extern ScreenColorOverlayStruct psEffects_GlobalScreenColorOverlay;
// Draws the frame's screen colour overlay.
void CheckAndRenderScreenColorOverlay();

// Whether an effect at `position` (bounded by `sphere`) is on screen and
// within the squared distance `threshold` of the camera.
bool IsEffectVisible(bool enabled, SPHERE &sphere, Vector_3D_Class &position, Camera_Class &camera, int threshold);
// Rail-gun particles spiralling back along m's z axis over `length`.
void CreateParticleEffectSpiral(Matrix_3D_Class m, float length, float density, float twist, float radius,
                                float radialSpeed);

// Heavy (0) and light (1) smoke of damaged units; null until loaded.
extern tagpsPE_DATA *DamageSmokeEffect[2];

// The visual effects the mission runtime, the terrain, the scripts and the
// units call: the spark and shockwave defaults made at start-up, the
// weather with its per-cluster drawing (effects/weather.h), the full-screen
// colour overlay, the visibility test units ask before they make an
// effect, the rail gun's particle beams, the damage smoke records and two
// console toggles. Main thread only.
#pragma once

#include <cstdint>

#include "effects/shockwave.h"
#include "effects/weather.h"
#include "math3d/math3d.h"
#include "render/bounds.h"

class Camera_Class;
class FACE_MATERIAL;
struct tagpsPE_DATA;

// The spark parameters laser weapons copy when they are built.
struct SPARK_UV {
    float u, v;
};
struct SPARK_PARAM {
    double first;    // 1.4
    double second;   // 0.1
    uint8_t firstColour[4];    // red, green, blue, alpha
    uint8_t secondColour[4];
    uint32_t renderFlags;
    FACE_MATERIAL *material;   // the spark material, with a reference of its own
    int32_t frameCount;
    SPARK_UV *frames;
    float frameWidth, frameHeight;
};
extern SPARK_PARAM DefaultSparkParam;
// The shared spark material ("effect2c.tga"); null outside a run.
extern FACE_MATERIAL *SparkMaterial;

// Default spark parameters, and the default shockwave ring; made at
// start-up and released at shutdown before the scene.
void InitSmoke();
void ReleaseSmoke();
void InitShockwave();
void ReleaseShockwave();

// The weather (effects/weather.h).
// The current weather, or null.
extern CWeatherEffect *MotherOfAllStorms;
// The splashes' material ("effect2c.tga", render flags 21).
extern FACE_MATERIAL *WEATHER_MATERIAL;
// The colour word of snow flakes, also read for foot dust in snow.
extern uint32_t SNOW_COLOR;

// (Re)creates the weather of the configured kind, off until SetWeather.
void InitializeWeather();
// Rain (1) or snow (2); any other type removes the weather.
void SetWeatherType(int type);
// The intensity of the current weather: a lightning group (0, 5, 10, 15)
// plus 0 to 4; 0 stops it.
void SetWeather(int level);
// The level the particle detail allows.
int ParticleDetailState(int level);
// Once per game frame.
void SimulateWeather(double dt);
// Releases the weather and its material (world destruction).
void KillWeather();

// A full-screen colour overlay (the tint under water), drawn while active.
struct ScreenColorOverlayStruct {
    uint8_t active;
    int32_t enabled;   // set and cleared with `active`
    double left, top, right, bottom;
    int32_t red, green, blue, alpha;   // 0 to 255
    FACE_MATERIAL *material;           // null for a plain colour
};
extern ScreenColorOverlayStruct psEffects_GlobalScreenColorOverlay;
// Draws one overlay through the scene camera.
void ScreenColorOverlay(ScreenColorOverlayStruct *overlay);
// Draws the frame's overlay unless the outside view is on, then clears it:
// writers set it again in every frame it should show.
void CheckAndRenderScreenColorOverlay();

// Whether an effect at `position` (bounded by `sphere`) is on screen and
// within the squared distance `threshold` of the camera.
bool IsEffectVisible(bool enabled, SPHERE &sphere, Vector_3D_Class &position, Camera_Class &camera, int threshold);
// Rail-gun particles spiralling back along m's z axis over `length`:
// `density` per unit, turning `twist` radians per unit at `radius`.
void CreateParticleEffectSpiral(Matrix_3D_Class m, float length, float density, float twist, float radius,
                                float radialSpeed);
// The same particles in a straight line.
void CreateParticleEffectTrail(Matrix_3D_Class m, float length, float density);
// A beam drawn through the particle engine: nothing.
void psRenderBeam(Camera_Class &, Matrix_3D_Class, float, float, int, int, int, int);
// Console toggles of b_PARTICLES_VISIBLE and of the camera shake; the
// arguments are not used.
void psEffects_SetParticlesVisible(int, char *);
void SetScreenShakeVibration(int, char *);

// Heavy (0) and light (1) smoke of damaged units; null until loaded.
extern tagpsPE_DATA *DamageSmokeEffect[2];

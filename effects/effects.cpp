#include "effects/effects.h"

CWeatherEffect *MotherOfAllStorms = nullptr;
tagpsPE_DATA *DamageSmokeEffect[2] = {nullptr, nullptr};
uint32_t SNOW_COLOR = 0;
ScreenColorOverlayStruct psEffects_GlobalScreenColorOverlay = {};

void InitSmoke() {}
void ReleaseSmoke() {}
void InitShockwave() {}
void ReleaseShockwave() {}

void CWeatherEffect::Render(CCluster *, Vector_3D_Class &, Camera_Class &, bool) {}
void SimulateWeather(double) {}
void KillWeather() {}
void SetWeatherType(int) {}
void SetWeather(int) {}

void CheckAndRenderScreenColorOverlay() {}

bool IsEffectVisible(bool, SPHERE &, Vector_3D_Class &, Camera_Class &, int)
{
    return false;
}
void CreateParticleEffectSpiral(Matrix_3D_Class, float, float, float, float, float) {}

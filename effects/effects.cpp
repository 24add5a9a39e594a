#include "effects/effects.h"

CWeatherEffect *MotherOfAllStorms = nullptr;
tagpsPE_DATA *DamageSmokeEffect[2] = {nullptr, nullptr};

void InitSmoke() {}
void ReleaseSmoke() {}
void InitShockwave() {}
void ReleaseShockwave() {}

void CWeatherEffect::Render(CCluster *, Vector_3D_Class &, Camera_Class &, bool) {}
void SimulateWeather(double) {}
void KillWeather() {}

void CheckAndRenderScreenColorOverlay() {}

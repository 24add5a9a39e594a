#include "cockpit/instruments.h"

#include "cockpit/font.h"

unsigned char Hud[HUD_COLOR_COUNT][4];
bool CRadar::SharingRadar = false;
char *UserHudStrings[USER_HUD_STRING_COUNT];
bool hud_text_initialized = false;

void CInstrument::SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    color = r | g << 8 | b << 16 | static_cast<uint32_t>(a) << 24;
}

int CCompass::SetCheckPoint(Vector_3D_Class, const char *, unsigned long)
{
    return -1;
}
void CCompass::SetCheckPoint(unsigned int, Vector_3D_Class, const char *, unsigned long, float, Script_Class *, int,
                             bool)
{}
int CCompass::LoadCheckPoints(char *)
{
    return 0;
}

void CFireControl::Reset() {}
void CFireControl::Repair(int) {}
void CFireControl::ClearReferences() {}
int CFireControl::GetStateInArray(int *)
{
    return 0;
}
void CFireControl::RestoreStateFromArray(int *, int) {}

CSensorControl::CSensorControl(Entity_Class *, int, const char *, CFont *font_) : font(font_)
{
    if (font)
        font->Add_Ref();
}

void CSensorControl::SetRadar(CRadar *r)
{
    if (r)
        r->Add_Ref();
    if (radar)
        radar->Release();
    radar = r;
}
CSensorControl::~CSensorControl()
{
    SetRadar(nullptr);
    if (font)
        font->Release();
}
void CSensorControl::Activate() {}
void CSensorControl::Reset() {}
void CSensorControl::ClearReferences() {}
int CSensorControl::GetStateInArray(int *)
{
    return 0;
}
void CSensorControl::RestoreStateFromArray(int *, int) {}
void CSensorControl::SetLighting(CDirectional_Light *, FOG *) {}
void CSensorControl::ComputeEfficiency() {}

void CLineOfSightSensor::Compute_Detection_Flags() {}

void InitRadar() {}

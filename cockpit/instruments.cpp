#include "cockpit/instruments.h"

#include "cockpit/font.h"

unsigned char Hud[HUD_COLOR_COUNT][4];
int HudColor = HUD_COLOR_DEFAULT;
int HudLevel = 0;
bool CRadar::SharingRadar = false;
char *UserHudStrings[USER_HUD_STRING_COUNT];
bool hud_text_initialized = false;

namespace {

// A counted reference for a panel that keeps the font it is given.
CFont *Instrument_Hold_Font(CFont *font)
{
    if (font)
        font->Add_Ref();
    return font;
}

}   // namespace

CInstrument::CInstrument() : Hierarchy_Object_Class(nullptr) {}

CInstrument::CInstrument(const char *, unsigned width_, unsigned height_, CFont *font_)
    : Hierarchy_Object_Class(nullptr), width(width_), height(height_), font(font_)
{}

CInstrument::~CInstrument()
{
    if (font)
        font->Release();
}

void CInstrument::Submit_Geometry(Matrix_3D_Class &, Camera_Class &) {}
void CInstrument::PostSimulate(Matrix_3D_Class &, double) {}
void CInstrument::Simulate(Matrix_3D_Class &, double) {}
void CInstrument::UpdateControl() {}
void CInstrument::SetOperatingEfficiency(float) {}
void CInstrument::Activate() {}
void CInstrument::DeActivate() {}
void CInstrument::SetScreenPos(short, short) {}

void CInstrument::SetInstrumentColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    color = r | g << 8 | b << 16 | static_cast<uint32_t>(a) << 24;
}

void CInstrument::Reset() {}
void CInstrument::NetworkSendPacket(Entity_Class *) {}
void CInstrument::NetworkProcessPacket(packet *) {}
void CInstrument::Compute_Effective_Efficiency() {}
void CInstrument::Compute_Detection_Flags(RADAR_TARGET *, bool) {}
void CInstrument::ClearReferences() {}
void CInstrument::Display_2D_Box(BBOX &, Camera_Class &, FACE_MATERIAL *, UV_PAIR *) {}
void CInstrument::Display_2D_Box(BBOX &, Camera_Class &, unsigned long, FACE_MATERIAL *, UV_PAIR *) {}
void CInstrument::Display_2D_EmptyBox(Camera_Class &, Vector_3D_Class &, Vector_3D_Class &) {}
void CInstrument::Draw_Zigouigui(Camera_Class &, Vector_3D_Class, bool) {}

CInstrumentManager::CInstrumentManager(const char *meshName, CFont *font_) : CInstrument(meshName, 0, 0, font_) {}

CInstrumentManager::~CInstrumentManager()
{
    for (CInstrument *instrument : instruments)
        instrument->Release();
}

void CInstrumentManager::Damaged() {}
void CInstrumentManager::DestroyedAll() {}

void CInstrumentManager::AddInstrument(CInstrument *instrument)
{
    if (instrument)
        instruments.push_back(instrument);
}

void CInstrumentManager::RespawnInstrument() {}
int CInstrumentManager::GetStateInArray(int *)
{
    return 0;
}
void CInstrumentManager::RestoreStateFromArray(int *, int) {}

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

CDamageIndicator::CDamageIndicator(Entity_Class *, const char *meshName, CFont *font_, unsigned width_,
                                   unsigned height_)
    : CInstrument(meshName, width_, height_, font_)
{}
void CDamageIndicator::TriggerAlarm() {}
void CDamageIndicator::StopAlarm() {}

CSpeedometer::CSpeedometer(Entity_Class *, const char *name, CFont *font_, unsigned width_, unsigned height_)
    : CInstrument(name, width_, height_, font_)
{}
void CSpeedometer::SetWheelMode(bool) {}

CFireControl::CFireControl(Entity_Class *, int, RADAR_TARGET_HEAP *, RADAR_TARGET_HEAP *, const char *meshName,
                           CFont *font_)
    : CInstrumentManager(meshName, font_)
{}
void CFireControl::UpdateControl() {}
void CFireControl::Reset() {}
void CFireControl::Repair(int) {}
void CFireControl::ClearReferences() {}
int CFireControl::GetStateInArray(int *)
{
    return 0;
}
void CFireControl::RestoreStateFromArray(int *, int) {}
void CFireControl::Damaged(int) {}
void CFireControl::SetWheelMode(bool) {}

CSensor::CSensor(const char *meshName) : CInstrument(meshName, 640, 480, nullptr) {}
void CSensor::PostSimulate(Matrix_3D_Class &, double, RADAR_TARGET *, float, Entity_Class *, bool) {}

CLineOfSightSensor::CLineOfSightSensor(const char *meshName, bool, bool, bool) : CSensor(meshName) {}
void CLineOfSightSensor::SetLighting(CDirectional_Light *, FOG *) {}
void CLineOfSightSensor::Compute_Detection_Flags() {}

CUltraSonicSensor::CUltraSonicSensor(const char *meshName) : CSensor(meshName) {}
CMotionDetectionSensor::CMotionDetectionSensor(const char *meshName) : CSensor(meshName) {}
CMagneticSensor::CMagneticSensor(const char *meshName) : CSensor(meshName) {}
CECM::CECM(const char *meshName) : CSensor(meshName) {}

CRadar::CRadar(float, Entity_Class *, RADAR_TARGET *, RADAR_TARGET_HEAP *, RADAR_TARGET_HEAP *,
               const char *meshName, CFont *font_, bool, unsigned width_, unsigned height_, unsigned)
    : CInstrument(meshName, width_, height_, font_)
{}

CSensorControl::CSensorControl(Entity_Class *, int, const char *, CFont *font_)
    : CInstrumentManager(nullptr, Instrument_Hold_Font(font_))
{}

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
}
void CSensorControl::Activate() {}
void CSensorControl::UpdateControl() {}
void CSensorControl::Reset() {}
void CSensorControl::ClearReferences() {}
int CSensorControl::GetStateInArray(int *)
{
    return 0;
}
void CSensorControl::RestoreStateFromArray(int *, int) {}
void CSensorControl::SetLighting(CDirectional_Light *, FOG *) {}
void CSensorControl::ComputeEfficiency() {}

void InitRadar() {}

#include "cockpit/displays.h"

#include "cockpit/font.h"

bool GlobalTacticalView = false;
CTacticalMap *Global_TacticalMap = nullptr;
bool Global_Hud_Tactical_Active = false;

namespace {

CFont *Hold(CFont *font)
{
    if (font)
        font->Add_Ref();
    return font;
}

void DisplayDrop(CFont *font)
{
    if (font)
        font->Release();
}

}   // namespace

Score_Display_Class::Score_Display_Class(int, int, CFont *font_) : font(Hold(font_)) {}
Score_Display_Class::~Score_Display_Class()
{
    DisplayDrop(font);
}
void Score_Display_Class::Simulate(double) {}
void Score_Display_Class::Submit_Geometry(Camera_Class *) {}
void Score_Display_Class::Toggle() {}

CTacticalMap::CTacticalMap(Video_Device_Class *, CBrain_Manager_Class *, Network_Class *, const char *, int width,
                           int height, CFont *font_)
    : CInstrument(nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), Hold(font_)), shown(false),
      view(nullptr)
{}
CTacticalMap::CTacticalMap() : CInstrument(nullptr, 640, 480, nullptr), shown(false), view(nullptr) {}
CTacticalMap::~CTacticalMap() = default;
bool CTacticalMap::Initialize_Controls()
{
    return false;
}
void CTacticalMap::BaseInitialize() {}
bool CTacticalMap::GameLoop()
{
    return false;
}
void CTacticalMap::ToggleOn() {}
void CTacticalMap::DrawControl(Camera_Class &, Base_Interface_Class *, bool) {}
void CTacticalMap::AddCheckPoint(Vector_3D_Class, unsigned, const char *) {}
void CTacticalMap::RemoveCheckPoint(unsigned) {}
bool CTacticalMap::GetCheckPoint(int, Vector_3D_Class &)
{
    return false;
}

CHudTactical::CHudTactical(CTargetingReticle *) {}

CPauseMode::CPauseMode(CWorld *, Video_Device_Class *, Entity_Class *, const char *) {}
CPauseMode::~CPauseMode() = default;
void CPauseMode::GameLoop(Entity_Class *) {}

CLoadScreen::CLoadScreen(const char *, unsigned int, unsigned int) {}
CLoadScreen::~CLoadScreen() = default;
void CLoadScreen::Submit_Geometry(Matrix_3D_Class &, Camera_Class &, int, int) {}

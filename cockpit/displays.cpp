#include "cockpit/displays.h"

#include "cockpit/font.h"

bool GlobalTacticalView = false;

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

CTacticalMap::CTacticalMap(Video_Device_Class *, CBrain_Manager_Class *, Network_Class *, const char *, int, int,
                           CFont *font_)
    : shown(false), view(nullptr), font(Hold(font_))
{}
CTacticalMap::~CTacticalMap()
{
    DisplayDrop(font);
}
bool CTacticalMap::GameLoop()
{
    return false;
}
void CTacticalMap::ToggleOn() {}
void CTacticalMap::DrawControl(Camera_Class &, Base_Interface_Class *, bool) {}

CPauseMode::CPauseMode(CWorld *, Video_Device_Class *, Entity_Class *, const char *) {}
CPauseMode::~CPauseMode() = default;
void CPauseMode::GameLoop(Entity_Class *) {}

CLoadScreen::CLoadScreen(const char *, unsigned int, unsigned int) {}
CLoadScreen::~CLoadScreen() = default;
void CLoadScreen::Submit_Geometry(Matrix_3D_Class &, Camera_Class &, int, int) {}

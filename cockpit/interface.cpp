#include "cockpit/interface.h"

#include "cockpit/font.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned CAPTION_COLOR = 0xFF00FFFFu;

}   // namespace

Base_Interface_Class::Base_Interface_Class(const char *) : Hierarchy_Object_Class(nullptr) {}

Base_Interface_Class::~Base_Interface_Class()
{
    free(textInfo.text);
}

void Base_Interface_Class::Simulate(double) {}
void Base_Interface_Class::Submit_Geometry(Matrix_3D_Class &, Camera_Class &) {}
bool Base_Interface_Class::Load(FILE *)
{
    return false;
}
void Base_Interface_Class::Activate(bool on)
{
    active = on;
}
bool Base_Interface_Class::IsHighlighted()
{
    return false;
}
int Base_Interface_Class::GetStatus()
{
    return -1;
}
bool Base_Interface_Class::DrawMySelf()
{
    return false;
}
unsigned Base_Interface_Class::GetColor()
{
    return color;
}
void Base_Interface_Class::SetText(const char *) {}
// The caption in capitals, its rectangle centred on the box's position and
// the caption's pen at the rectangle's bottom left.
void Base_Interface_Class::SetTextCentered(const char *text, BBOX *box)
{
    if (!text || !box)
        return;
    free(textInfo.text);
    textInfo.text = strdup(text);
    for (char *c = textInfo.text; *c; ++c)
        *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
    const float w = GlobalFont ? GlobalFont->GetTextSizeX(textInfo.text, textInfo.scaleX) : 0;
    const float h = GlobalFont ? GlobalFont->GetTextSizeY(textInfo.text, textInfo.scaleY) : 0;
    dimensions.x0 = box->x0 - w / 2 - 2;
    dimensions.x1 = w + 4;
    dimensions.y0 = box->y0 - h / 2;
    dimensions.y1 = h;
    textInfo.x = static_cast<int32_t>(dimensions.x0);
    textInfo.y = static_cast<int32_t>(dimensions.y0 + h);
}

Button_Class::Button_Class(FILE *) : Base_Interface_Class(nullptr) {}
Text_Window_Class::Text_Window_Class(FILE *) : Base_Interface_Class(nullptr) {}
Text_Window_Class::Text_Window_Class(unsigned long color_, unsigned) : Base_Interface_Class(nullptr)
{
    color = static_cast<uint32_t>(color_);
}

void Text_Window_Class::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    if (!active || !textInfo.text || !GlobalFont)
        return;
    GlobalFont->DrawString(camera, static_cast<unsigned>(textInfo.x), static_cast<unsigned>(textInfo.y), CAPTION_COLOR,
                           textInfo.scaleX, textInfo.scaleY, textInfo.text);
}
Cursor_Class::Cursor_Class(FILE *) : Base_Interface_Class(nullptr) {}

void ComputeScreenMultipliers(float, float) {}

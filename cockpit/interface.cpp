#include "cockpit/interface.h"

#include <cstdlib>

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
void Base_Interface_Class::Activate(bool) {}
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
void Base_Interface_Class::SetTextCentered(const char *, BBOX *) {}

Button_Class::Button_Class(FILE *) : Base_Interface_Class(nullptr) {}
Text_Window_Class::Text_Window_Class(FILE *) : Base_Interface_Class(nullptr) {}
Text_Window_Class::Text_Window_Class(unsigned long, unsigned) : Base_Interface_Class(nullptr) {}
Cursor_Class::Cursor_Class(FILE *) : Base_Interface_Class(nullptr) {}

void ComputeScreenMultipliers(float, float) {}

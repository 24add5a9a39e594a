#include "cockpit/console.h"

#include "cockpit/font.h"

CConsole_Class *Global_Console = nullptr;
bool console_active = false;
int console_index = 0;
char console_buffer[CONSOLE_BUFFER_SIZE];

CConsole_Class::CConsole_Class(int, int, CFont *font_) : objectivesDisplay(false), lineBinding(nullptr), font(font_)
{
    if (font)
        font->Add_Ref();
}

CConsole_Class::~CConsole_Class()
{
    if (font)
        font->Release();
}

void CConsole_Class::Simulate(double) {}
void CConsole_Class::Submit_Geometry(Camera_Class *) {}
void CConsole_Class::SetDimensions(Camera_Class &) {}
void CConsole_Class::Toggle() {}
void CConsole_Class::OneLineActivate(const char *) {}
void CConsole_Class::SetMessageText(const char *, ...) {}
void CConsole_Class::SetNotifyText(const char *, ...) {}
int CConsole_Class::LoadUserObjectives(char *)
{
    return 0;
}

void CConsole_Class::SetUserObjective(unsigned short, const char *, ustat_t) {}
void CConsole_Class::ChangeUserObjectiveStatus(unsigned short, ustat_t) {}
int CConsole_Class::AddAction(const char *, console_action_handler)
{
    return -1;
}
int CConsole_Class::AddSubAction(int, const char *, console_action_handler)
{
    return -1;
}
void CConsole_Class::QueueDialog(const char *, const char *, float) {}
void CConsole_Class::QueueDialog(const char *, const char *, float, unsigned int) {}
void CConsole_Class::SimulateDialog(double) {}
void CConsole_Class::FlushDialog() {}

void SetSinglePlayerConsoleCommands(CConsole_Class *) {}
void SetMultiPlayerConsoleCommands(CConsole_Class *) {}

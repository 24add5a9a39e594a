#include "cockpit/mode_screens.h"

CConsole_Class *Global_Console = nullptr;
bool GlobalTacticalView = false;
bool console_active = false;
int console_index = 0;
char console_buffer[CONSOLE_LINE_SIZE];

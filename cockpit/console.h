// CConsole_Class: the cockpit console: a typed command line, the message
// line, the notify area and the objectives display, drawn over the view.
// The one instance is Global_Console, made and released by the world; it
// holds a reference to its font. Main thread only.
// Bodies filled by the cockpit subsystem; until then the console shows nothing and runs no command.
#pragma once

class Camera_Class;
class CFont;
class CInputBinding;

constexpr int CONSOLE_BUFFER_SIZE = 64;

class CConsole_Class {
public:
    CConsole_Class(int width, int height, CFont *font);
    virtual ~CConsole_Class();

    void Simulate(double dt);
    void Submit_Geometry(Camera_Class *camera);
    void SetDimensions(Camera_Class &camera);
    void Toggle();
    // Opens the command line with `command` typed in.
    void OneLineActivate(const char *command);
    // printf-style: the message line, and the notify area.
    void SetMessageText(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void SetNotifyText(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Restores the objective lines from a saved block; the bytes used.
    int LoadUserObjectives(char *block);

    bool objectivesDisplay;       // the objectives are shown
    CInputBinding *lineBinding;   // the binding that opened the command line

private:
    CFont *font;   // one reference
};

extern CConsole_Class *Global_Console;
// The console's typing state.
extern bool console_active;
extern int console_index;
extern char console_buffer[CONSOLE_BUFFER_SIZE];

// Registers the console commands of single play, and of a network game
// (which adds "sn").
void SetSinglePlayerConsoleCommands(CConsole_Class *console);
void SetMultiPlayerConsoleCommands(CConsole_Class *console);

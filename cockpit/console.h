// CConsole_Class: the cockpit console: a typed command line with its
// command words, the message line, the notify area, the objectives display
// and the queue of spoken lines, drawn over the view.
// The one instance is Global_Console, made and released by the world; it
// holds a reference to its font. Main thread only.
// Bodies filled by the cockpit subsystem; until then the console shows nothing and runs no command.
#pragma once

#include <cstdint>

class Camera_Class;
class CFont;
class CInputBinding;

constexpr int CONSOLE_BUFFER_SIZE = 64;

// A command word's handler: the number of arguments and the text after the word.
typedef void (*console_action_handler)(int argumentCount, char *text);

// An objective's status: 0 hidden, 1 to 3 shown, each with its own label.
typedef int32_t ustat_t;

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
    // Objective slots 0 to 7.
    void SetUserObjective(unsigned short index, const char *text, ustat_t status);
    void ChangeUserObjectiveStatus(unsigned short index, ustat_t status);

    // Registers a command word, or a child word under the word `parent`;
    // its id, -1 when none is registered.
    int AddAction(const char *name, console_action_handler handler);
    int AddSubAction(int parent, const char *name, console_action_handler handler);

    // Spoken lines: a voice file and a subtitle (either may be null) after
    // a delay; with a speaker, the line of that squadmate slot.
    void QueueDialog(const char *sound, const char *subtitle, float delay);
    void QueueDialog(const char *sound, const char *subtitle, float delay, unsigned int speaker);
    // Starts the next queued line when its turn comes.
    void SimulateDialog(double dt);
    // Drops every queued line.
    void FlushDialog();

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

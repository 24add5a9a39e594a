// CConsole_Class: the cockpit console: a typed command line with its
// command words, the message line, the notify area, the objectives display
// and the queue of spoken lines, drawn over the view.
// The one instance is Global_Console, made and released by the world; it
// holds a reference to its font, owns its message window, the history, the
// command words, the objective texts and the queued spoken lines (each with
// one reference to its sound). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class C3DNoise;
class Camera_Class;
class CFont;
class CInputBinding;
class FACE_MATERIAL;
class SquadMate_Dialog_Provider;
class Text_Window_Class;

constexpr int CONSOLE_BUFFER_SIZE = 64;

// A command word's handler: the number of arguments and the text after the word.
typedef void (*console_action_handler)(int argumentCount, char *text);

// An objective's status: 0 hidden, 1 to 3 shown, each with its own label.
typedef int32_t ustat_t;

constexpr int CONSOLE_LINE_SIZE = 50;   // typed characters of the command line
constexpr int CONSOLE_HISTORY_SIZE = 32;
constexpr int CONSOLE_OBJECTIVE_COUNT = 8;
constexpr int CONSOLE_DIALOG_POOL = 16;
constexpr int CONSOLE_NOTIFY_SIZE = 256;
constexpr int CONSOLE_MESSAGE_SIZE = 512;
constexpr int CONSOLE_PENDING_WORD_SIZE = 11;   // ten characters and the terminator

// One registered command word.
struct iconsole_action_struct {
    int id;
    std::string name;
    console_action_handler handler;   // null: the word only groups children
    std::vector<int> children;        // ids of the child words
};

// One spoken line of the queue.
struct iconsole_dialog_struct {
    std::string text;   // empty when none
    C3DNoise *sound;    // one reference while queued
    float delay;        // seconds held after the line
    int state;          // 0 free; 1 hand to the squadmate, 2 his; 3 play; 4, 5 playing; 6 the pause after
    SquadMate_Dialog_Provider *provider = nullptr;   // a squadmate's line: his voice, one reference
    float waited = 0;   // seconds a squadmate's line has waited for his mouth
};

class CConsole_Class {
public:
    CConsole_Class(int width, int height, CFont *font);
    virtual ~CConsole_Class();

    void Simulate(double dt);
    void Submit_Geometry(Camera_Class *camera);
    void SetDimensions(Camera_Class &camera);
    void Activate();
    void DeActivate();
    void Toggle();
    bool IsActive() const { return active; }
    // Opens the command line for one line whose text goes to the command
    // word `command` (at most 10 characters; null: none).
    void OneLineActivate(const char *command);
    // The binding that closes the open console.
    void SetHotKey(CInputBinding *binding) { hotKey = binding; }
    // printf-style: the message line, and the notify area.
    void SetMessageText(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void SetNotifyText(const char *format, ...) __attribute__((format(printf, 2, 3)));
    bool NotifyShown() const { return notifyShown; }
    const char *GetNotifyText() const { return notifyText; }
    bool MessageShown() const { return messageShown; }
    const char *GetMessageText() const { return messageText; }

    // Restores the objective lines from a saved block of `available` bytes;
    // the bytes used, or -1 (with a log line, nothing restored) when the
    // block runs past them.
    int LoadUserObjectives(const char *block, size_t available);
    // Writes the objective lines as a saved block; its size.
    int SaveUserObjectives(char *block);
    // Objective slots 0 to 7; an index of 8 or more, or no text, is
    // refused with a log line.
    void SetUserObjective(unsigned short index, const char *text, ustat_t status);
    void ChangeUserObjectiveStatus(unsigned short index, ustat_t status);
    void RemoveUserObjective(unsigned short index);
    void DisplayUserObjectives() { objectivesDisplay = !objectivesDisplay; }
    void DisplayUserObjectives(bool on) { objectivesDisplay = on; }
    // The slot's text (upper case) and status; null text when none.
    const char *GetUserObjectiveText(int index) const;
    ustat_t GetUserObjectiveStatus(int index) const;
    int GetUserObjectiveCount() const { return objectiveCount; }

    // Registers a command word, or a child word under the word `parent`;
    // its id, -1 when none is registered.
    int AddAction(const char *name, console_action_handler handler);
    int AddSubAction(int parent, const char *name, console_action_handler handler);
    // A top-level word by name (any case), any word by id, a child of a word.
    iconsole_action_struct *FindAction(const char *name);
    iconsole_action_struct *FindAction(int id);
    iconsole_action_struct *FindChild(iconsole_action_struct *word, const char *name);
    // Runs a command line without entering it in the history.
    void CheckAction(const char *text);

    // Typing: the history entry `back` lines before the last one (0 the
    // last), null when none; the line being typed.
    const char *GetHistory(int back) const;
    const char *GetInputLine() const { return line; }
    void AddToHistory(const char *text);
    // Takes the queued typed characters into the line.
    void UpdateCurrent();

    // Spoken lines: a voice file and a subtitle (either may be null) after
    // a delay; with a speaker, the line of that squadmate slot.
    void QueueDialog(const char *sound, const char *subtitle, float delay);
    void QueueDialog(const char *sound, const char *subtitle, float delay, unsigned int speaker);
    // Starts the next queued line when its turn comes.
    void SimulateDialog(double dt);
    // Drops every queued line.
    void FlushDialog();
    int GetQueuedDialogCount() const { return static_cast<int>(dialogQueue.size()); }
    iconsole_dialog_struct *GetDialogElement();
    void FreeDialogElement(iconsole_dialog_struct *element);

    bool objectivesDisplay;       // the objectives are shown
    CInputBinding *lineBinding;   // the binding that opened the command line

    // Drawing helpers: one screen rectangle (x0, y0, x1, y1) in a colour,
    // textured when a material and the uv pairs of its corners are given;
    // the console's box with its fill and brackets; one bracket in a
    // rectangle, opening right (or left with flip).
    void Display_2D_Box(const float rect[4], Camera_Class &camera, unsigned color, FACE_MATERIAL *material,
                        const float *uv);
    void Draw_Console(const float rect[4], Camera_Class &camera);
    void Draw_Zigouigui(Camera_Class &camera, const float rect[4], unsigned color, bool flip);
    // The box the console draws itself in.
    const float *GetBox() const { return box; }

private:
    void Execute_Line();
    void Simulate_Messages(double dt);
    // The message text in the message window for that many seconds.
    void Show_Message(float seconds);
    void Simulate_Typing(double dt);
    void Draw_Text(Camera_Class &camera);
    void RenderUserObjectives(Camera_Class &camera);
    void Text_Panel(Camera_Class &camera, float left, float right, float top, float bottom);
    void Count_Objectives();

    CFont *font;   // one reference
    bool active = false, oneLine = false;
    CInputBinding *hotKey = nullptr;
    char pendingWord[CONSOLE_PENDING_WORD_SIZE] = {};
    char line[CONSOLE_LINE_SIZE + 1] = {};
    int cursor = 0;
    bool cursorShown = true;
    float blinkTimer = 0;
    std::string history[CONSOLE_HISTORY_SIZE];
    int historyWrite = 0, historyLast = -1;
    std::vector<iconsole_action_struct> actions;
    int nextTopId = 0, nextChildId = 0xffff;
    char notifyText[CONSOLE_NOTIFY_SIZE] = {};
    float notifyTimer = 0, notifyX = 0, notifyY = 0;
    bool notifyShown = false;
    char messageText[CONSOLE_MESSAGE_SIZE] = {};
    Text_Window_Class *messageWindow;
    float messageTimer = 0;
    bool messageShown = false;
    // The notify line holds a message the score board held back.
    bool deferredMessage = false;
    ustat_t objectiveStatus[CONSOLE_OBJECTIVE_COUNT] = {};
    std::string objectiveText[CONSOLE_OBJECTIVE_COUNT];
    int objectiveCount = 3;
    iconsole_dialog_struct dialogPool[CONSOLE_DIALOG_POOL];
    std::vector<iconsole_dialog_struct *> dialogQueue;
    float scale = 0.8f, lineHeight = 0, inputX = 0, inputY = 0;
    float box[4] = {};
    float layoutX, layoutY;
};

extern CConsole_Class *Global_Console;
// The console's typing state.
extern bool console_active;
extern int console_index;
extern char console_buffer[CONSOLE_BUFFER_SIZE];

// Registers the command tree of single play, or of a network game (the
// world picks one by the configuration). A tree stops at the first word
// refused where later words would hang below it.
void SetSinglePlayerConsoleCommands(CConsole_Class *console);
void SetMultiPlayerConsoleCommands(CConsole_Class *console);
// Registers nothing: neither tree.
void SetConsoleCommands(CConsole_Class *console);
// The command words' own handlers (console_commands.cpp): "exit" ends the
// run as a quit event does; "chat" and "friendchat" send the text to all
// players or to the team; BreakToDebugger (in neither tree) stops in the
// debugger.
void c_console_class_callback(int length, char *text);
void SendChatMessage(int length, char *text);
void SendChatMessageToFriends(int length, char *text);
void BreakToDebugger(int length, char *text);

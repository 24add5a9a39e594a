// Input events stamped with simulation frames, read from a file that the
// development setting "simevents" names, so that a scripted run presses,
// holds and releases keys and mouse buttons at the same frames whatever the
// machine's speed (with "simstep" and "simseed" it repeats itself).
//
// The file is outside input and is read strictly: one event a line,
//   FRAME down NAME      the key or mouse button is pressed and held
//   FRAME up NAME        it is let go
//   FRAME press NAME     one press, read as down for that frame only
//   FRAME mouse DX DY    the mouse moves by DX, DY pixels in that frame
// "#" starts a comment; blank lines are skipped. FRAME is a decimal frame
// number (the first frame of the mission is 0), never smaller than the
// line's before; NAME is a control of the input system, a keyboard key or a
// mouse button, as the bindings name them ("W", "F9", "Left Shift", "Mouse
// Button 0"). A line too long, a verb or a name not known, a number out of
// range or too many lines: the line is logged and the whole file refused
// (no event is played). The events can only post input: nothing else.
//
// The one player is made by sim_main after the input system; main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The setting naming the event file.
extern const char SIM_EVENTS_SETTING[];

enum Sim_Event_Kind { SIM_EVENT_DOWN, SIM_EVENT_UP, SIM_EVENT_PRESS, SIM_EVENT_MOUSE };

struct Sim_Event {
    uint32_t frame = 0;
    Sim_Event_Kind kind = SIM_EVENT_PRESS;
    int controlType = 0;   // CONTROL_KEY or CONTROL_MOUSE_BUTTON
    int code = 0;          // key code, or the mouse state offset of the button
    int dx = 0, dy = 0;    // mouse motion
    std::string name;      // as written, for the log
};

// Finds a control by name: true with its type and code for a keyboard key
// or a mouse button, false for anything else.
using Sim_Event_Control = std::function<bool(const std::string &name, int &type, int &code)>;

constexpr size_t SIM_EVENT_LINE_LIMIT = 128;    // characters a line, without its end
constexpr size_t SIM_EVENT_COUNT_LIMIT = 4096;  // lines of the file, comments too
constexpr uint32_t SIM_EVENT_FRAME_LIMIT = 10000000;
constexpr int SIM_EVENT_MOTION_LIMIT = 1000;    // pixels a frame, either way

// Reads the text of an event file; false with "line N: reason" and no
// events when any line is not valid.
bool Sim_Events_Parse(const std::string &text, const Sim_Event_Control &control, std::vector<Sim_Event> &events,
                      std::string &error);

class Sim_Event_Player {
public:
    // Takes the events (in frame order, as the parser gives them).
    explicit Sim_Event_Player(std::vector<Sim_Event> events);
    // Posts every event of frames up to `frame`: presses go to SDL's queue
    // (the input system's presses of the frame), held keys and buttons and
    // motion to the input system's synthetic state.
    void Play(uint32_t frame);
    bool Done() const { return next >= events.size(); }

private:
    void Post(const Sim_Event &e);

    std::vector<Sim_Event> events;
    size_t next = 0;
};

// The player of the file "simevents" names, parsed against the input system;
// null without the setting, or when the file cannot be read or is refused
// (logged).
Sim_Event_Player *Sim_Events_Open();

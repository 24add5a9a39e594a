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
//   FRAME aim FRAMES     for FRAMES frames the hand moves the mouse to keep
//                        the reticle on the unit the player targets (as "R"
//                        or "T" pick it), as a player follows what he sees;
//                        no motion while nothing is targeted
//   FRAME fight FRAMES   for FRAMES frames the hand fights as a plain player
//                        does: it targets the nearest enemy (the key bound
//                        to that; past a harmless building to the next
//                        target with the cycling key), aims at it as "aim" does, steers the gear
//                        toward it with the steering keys while it stands
//                        beyond the sight's reach, and holds the fire
//                        button while the sight is on it, cycling to the
//                        next weapon when the one in hand runs dry; walking
//                        stays the file's own keys
//   FRAME fight FRAMES STRAY   the same with an unsteady hand: its aim strays
//                        from the target's centre by up to STRAY tenths of a
//                        degree (1 to 600), a new stray every half second,
//                        and it fires while the strayed aim is on, as a
//                        player who misses does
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

enum Sim_Event_Kind { SIM_EVENT_DOWN, SIM_EVENT_UP, SIM_EVENT_PRESS, SIM_EVENT_MOUSE, SIM_EVENT_AIM, SIM_EVENT_FIGHT };

struct Sim_Event {
    uint32_t frame = 0;
    Sim_Event_Kind kind = SIM_EVENT_PRESS;
    int controlType = 0;   // CONTROL_KEY or CONTROL_MOUSE_BUTTON
    int code = 0;          // key code, or the mouse state offset of the button
    int dx = 0, dy = 0;    // mouse motion
    uint32_t span = 0;     // frames an aim or a fight lasts
    int stray = 0;         // a fight's aim error, tenths of a degree
    std::string name;      // as written, for the log
};

// Finds a control by name: true with its type and code for a keyboard key
// or a mouse button, false for anything else.
using Sim_Event_Control = std::function<bool(const std::string &name, int &type, int &code)>;

constexpr size_t SIM_EVENT_LINE_LIMIT = 128;    // characters a line, without its end
constexpr size_t SIM_EVENT_COUNT_LIMIT = 4096;  // lines of the file, comments too
constexpr uint32_t SIM_EVENT_FRAME_LIMIT = 10000000;
constexpr int SIM_EVENT_MOTION_LIMIT = 1000;    // pixels a frame, either way
constexpr uint32_t SIM_EVENT_AIM_LIMIT = 100000;  // frames one aim lasts
constexpr int SIM_EVENT_STRAY_LIMIT = 600;        // a fight's aim error, tenths of a degree

// What the player sees of his aim in one frame: where the reticle's aim
// starts and points, the view's right, the targeted unit's centre, and what
// one pixel of mouse motion moves each of the two aim axes, the target's
// own radius, whether the weapon in hand has run dry and whether the target
// is harmless (carries no weapon: a building); and where an unsteady hand
// means to aim instead of the target's centre (degrees to its right and
// below it).
struct Sim_Aim_View {
    double eye[3], mark[3], right[3], target[3];
    float perPixelX = 0, perPixelY = 0;
    double radius = 0;
    bool dry = false, harmless = false;
    double strayRight = 0, strayDown = 0;
};

// The mouse motion of one frame that brings the reticle toward the target
// (its centre moved by the stray) by a part of what it is off, sideways and
// upright, bounded by SIM_EVENT_MOTION_LIMIT. `offRight`, `offDown`: how far
// the aim is off that point, in degrees.
void Sim_Aim_Motion(const Sim_Aim_View &view, int &dx, int &dy, double &offRight, double &offDown);

// What the fighting hand does in one frame, from how far the aim is off
// (degrees, as Sim_Aim_Motion gives them) and where the target is.
struct Sim_Fight_Hand {
    int steer = 0;      // -1 the left steering key held, 1 the right, 0 neither
    bool fire = false;  // the fire button held
};

// The fighting hand's next frame from its last: it steers while the target
// stands beyond what the sight can reach (the mouse alone leaves the aim
// off by more than a few degrees) and lets go once the aim is nearly on it;
// it fires while the line of the aim passes within the target's radius and
// the target is within reach of its guns.
Sim_Fight_Hand Sim_Fight_Step(const Sim_Aim_View &view, double offRight, double offDown, const Sim_Fight_Hand &last);

// Reads the player's aim; false when nothing is targeted or there is no
// player to aim.
using Sim_Aim_Reader = std::function<bool(Sim_Aim_View &view)>;

// Reads the text of an event file; false with "line N: reason" and no
// events when any line is not valid.
bool Sim_Events_Parse(const std::string &text, const Sim_Event_Control &control, std::vector<Sim_Event> &events,
                      std::string &error);

class Sim_Event_Player {
public:
    // Takes the events (in frame order, as the parser gives them).
    explicit Sim_Event_Player(std::vector<Sim_Event> events, Sim_Aim_Reader reader = nullptr);
    // Posts every event of frames up to `frame`: presses go to SDL's queue
    // (the input system's presses of the frame), held keys and buttons and
    // motion to the input system's synthetic state.
    void Play(uint32_t frame);
    bool Done() const { return next >= events.size() && aimEnd == 0 && fightEnd == 0; }

private:
    void Post(const Sim_Event &e);
    void Aim(uint32_t frame);
    void Fight(uint32_t frame, const Sim_Aim_View *view, double offRight, double offDown);
    void Hold(const Sim_Fight_Hand &now);
    void Stray(uint32_t frame);

    std::vector<Sim_Event> events;
    size_t next = 0;
    Sim_Aim_Reader reader;
    uint32_t aimEnd = 0;   // the first frame past the aim, 0 when none
    bool aimSeen = false;  // a target was aimed at in the last frame
    uint32_t fightEnd = 0;     // the first frame past the fight, 0 when none
    uint32_t nextPick = 0;     // the frame the fight targets the nearest enemy again
    uint32_t nextCycle = 0;    // the frame a dry weapon may be cycled again
    int passes = 0;            // harmless targets the hand may still pass over
    Sim_Fight_Hand held;       // what the fighting hand holds
    int stray = 0;             // the fight's aim error, tenths of a degree
    uint32_t nextStray = 0;    // the frame the hand strays anew
    double strayRight = 0, strayDown = 0;   // its stray now, degrees
    uint32_t strayState = 1;   // its own draws (never the simulation's)
};

// The player of the file "simevents" names, parsed against the input system,
// aiming with the user's unit's reticle; null without the setting, or when the file cannot be read or is refused
// (logged).
Sim_Event_Player *Sim_Events_Open();

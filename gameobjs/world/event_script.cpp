// The development event file: a strict reader of its lines and the player
// that posts them at their frames (see event_script.h).
#include "gameobjs/world/event_script.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "aisystem/brain/brain.h"
#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "util/vesk_config.h"

const char SIM_EVENTS_SETTING[] = "simevents";

namespace {

// A larger file cannot hold SIM_EVENT_COUNT_LIMIT valid lines.
constexpr long FILE_SIZE_LIMIT = static_cast<long>((SIM_EVENT_LINE_LIMIT + 1) * SIM_EVENT_COUNT_LIMIT);

// A decimal number of digits only (an optional "-" when `sign`), within
// [low, high].
bool Number(const std::string &word, bool sign, long low, long high, long &value)
{
    size_t at = sign && !word.empty() && word[0] == '-' ? 1 : 0;
    if (word.size() <= at || word.size() > 9)
        return false;
    for (size_t i = at; i < word.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(word[i])))
            return false;
    value = strtol(word.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// One line's event; false with the reason.
bool Parse_Line(const std::string &line, const Sim_Event_Control &control, Sim_Event &e, std::string &why)
{
    std::istringstream words(line);
    std::string frame, verb;
    words >> frame >> verb;
    long value = 0;
    if (!Number(frame, false, 0, SIM_EVENT_FRAME_LIMIT, value)) {
        why = "\"" + frame + "\" is not a frame number";
        return false;
    }
    e.frame = static_cast<uint32_t>(value);
    if (verb == "mouse") {
        std::string dx, dy, extra;
        words >> dx >> dy >> extra;
        long x = 0, y = 0;
        if (!Number(dx, true, -SIM_EVENT_MOTION_LIMIT, SIM_EVENT_MOTION_LIMIT, x) ||
            !Number(dy, true, -SIM_EVENT_MOTION_LIMIT, SIM_EVENT_MOTION_LIMIT, y) || !extra.empty()) {
            why = "mouse takes two motions within " + std::to_string(SIM_EVENT_MOTION_LIMIT) + " pixels";
            return false;
        }
        e.kind = SIM_EVENT_MOUSE;
        e.dx = static_cast<int>(x);
        e.dy = static_cast<int>(y);
        return true;
    }
    if (verb == "aim" || verb == "fight") {
        std::string span, stray, extra;
        words >> span >> stray >> extra;
        long frames = 0, tenths = 0;
        if (!Number(span, false, 1, SIM_EVENT_AIM_LIMIT, frames) || (verb == "aim" && !stray.empty()) ||
            !extra.empty()) {
            why = verb + " takes a count of frames from 1 to " + std::to_string(SIM_EVENT_AIM_LIMIT);
            return false;
        }
        if (!stray.empty() && !Number(stray, false, 1, SIM_EVENT_STRAY_LIMIT, tenths)) {
            why = "a fight's stray is from 1 to " + std::to_string(SIM_EVENT_STRAY_LIMIT) + " tenths of a degree";
            return false;
        }
        e.kind = verb == "aim" ? SIM_EVENT_AIM : SIM_EVENT_FIGHT;
        e.span = static_cast<uint32_t>(frames);
        e.stray = static_cast<int>(tenths);
        return true;
    }
    static const std::pair<const char *, Sim_Event_Kind> VERBS[] = {
        {"down", SIM_EVENT_DOWN}, {"up", SIM_EVENT_UP}, {"press", SIM_EVENT_PRESS}};
    bool known = false;
    for (const auto &v : VERBS)
        if (verb == v.first) {
            e.kind = v.second;
            known = true;
        }
    if (!known) {
        why = "\"" + verb + "\" is not a verb";
        return false;
    }
    // The name is the rest of the line, its blanks single.
    std::string name, word;
    while (words >> word)
        name += (name.empty() ? "" : " ") + word;
    if (name.empty() || !control(name, e.controlType, e.code)) {
        why = "\"" + name + "\" is no key or mouse button";
        return false;
    }
    e.name = name;
    return true;
}

// A name of the input system: its keyboard keys and mouse buttons.
bool Input_Control(const std::string &name, int &type, int &code)
{
    CInputControl *c = gInputSystem ? gInputSystem->findControl(name.c_str()) : nullptr;
    if (!c || (c->getType() != CONTROL_KEY && c->getType() != CONTROL_MOUSE_BUTTON))
        return false;
    type = c->getType();
    code = c->getCode();
    return true;
}

const char *Verb(Sim_Event_Kind kind)
{
    switch (kind) {
    case SIM_EVENT_DOWN: return "down";
    case SIM_EVENT_UP: return "up";
    case SIM_EVENT_PRESS: return "press";
    case SIM_EVENT_MOUSE: return "mouse";
    case SIM_EVENT_FIGHT: return "fight";
    default: return "aim";
    }
}

// The reticle manager's feel of the two axes: each sets the aim's offset
// from the view, the sideways one up to 60 degrees either way at full, the
// upright one 40. The hand moves by half of what the aim is off each frame,
// so the reticle settles on the target in a few frames without swinging past.
constexpr double AIM_TURN_PER_AXIS = 60, AIM_PITCH_PER_AXIS = 40, AIM_SHARE = 0.5;
constexpr uint32_t AIM_LOG_EVERY = 50;   // frames between the aim's log lines
constexpr double DEGREES = 57.29577951308232;
// The fighting hand: it starts steering once the mouse leaves the aim this
// far off the target (the sight is at the end of its reach), and lets go
// when the aim is this near; it fires within the guns' reach, at a target
// no smaller than a trooper. It targets the nearest enemy again every few
// seconds while it sees one, and twice a second while it sees none.
constexpr double STEER_FROM = 12, STEER_UNTIL = 3;
constexpr double FIRE_REACH = 500, FIRE_RADIUS_LEAST = 1.5, FIRE_OFF_MOST = 45;
constexpr uint32_t PICK_SEEN_EVERY = 100, PICK_UNSEEN_EVERY = 10;
// A dry weapon is cycled once; the next cycle waits for the new one to show.
// So is a harmless target, passed over for the next a few times at most
// (when only harmless ones are left, it is fought).
constexpr uint32_t CYCLE_EVERY = 10;
constexpr int HARMLESS_PASSES = 6;
// An unsteady hand strays anew every half second (frames of 50 ms).
constexpr uint32_t STRAY_EVERY = 10;

// A binding's first control when it is a key or a mouse button: what the
// hand presses for it.
bool Binding_Control(CInputBinding *binding, int &type, int &code)
{
    CInputControl *c = binding ? binding->getControl() : nullptr;
    if (!c || (c->getType() != CONTROL_KEY && c->getType() != CONTROL_MOUSE_BUTTON))
        return false;
    type = c->getType();
    code = c->getCode();
    return true;
}

// Holds or lets go the control bound to `binding`.
void Hold_Binding(CInputBinding *binding, bool down)
{
    int type = 0, code = 0;
    if (Binding_Control(binding, type, code))
        Synthetic_Input_Hold(type, code, down);
}

// One press of a key or mouse button, as the device would queue it: the
// game's keys and the special keys act on presses.
void Queue_Press(int type, int code, uint32_t frame)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    if (type == CONTROL_KEY) {
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = static_cast<SDLKey>(code);
    } else {
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.state = SDL_PRESSED;
        // Offsets 12, 13, 14 are SDL's buttons 1, 2, 3 (left, middle, right).
        event.button.button = static_cast<Uint8>(code - MOUSE_BUTTON_OFFSET + 1);
    }
    if (SDL_PushEvent(&event) != 0)
        mt7_log(MT7_LOG_ERROR, "simevents: frame %u: the event queue is full", static_cast<unsigned>(frame));
}

// One press of the control bound to `binding`.
void Press_Binding(CInputBinding *binding, uint32_t frame)
{
    int type = 0, code = 0;
    if (Binding_Control(binding, type, code))
        Queue_Press(type, code, frame);
}

double Dot(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The player's own aim: the user's unit, its reticle manager and the unit it
// targets; false without any of them.
bool Read_User_Aim(Sim_Aim_View &view)
{
    Entity_Class *unit = World ? World->GetUserEntity() : nullptr;
    if (!unit || !unit->IsAlive() || !gamectrlTargetReticleX || !gamectrlTargetReticleY)
        return false;
    CBrainContext *brain = unit->GetBrain();
    auto *panel = brain ? dynamic_cast<CFireControl *>(brain->fire_control) : nullptr;
    CReticleManager *manager = panel ? panel->GetReticleManager() : nullptr;
    Entity_Class *target = manager ? manager->GetTargetEntity() : nullptr;
    CReticle *reticle = manager ? manager->GetCurrentReticle() : nullptr;
    if (!target || !target->IsAlive() || !reticle)
        return false;
    const Matrix_3D_Class &from = reticle->GetAimFrame();
    // The view shows the frame's first axis on the left: its right is that
    // axis turned round.
    const Vector_3D_Class eye = from.Position(), mark = reticle->GetAimPoint().Position();
    const Vector_3D_Class right = Vector_3D_Class(0, 0, 0) - from.Row(0);
    const SPHERE *s = target->GetWorldSphere();
    const double values[4][3] = {
        {eye.x, eye.y, eye.z}, {mark.x, mark.y, mark.z}, {right.x, right.y, right.z}, {s->x, s->y, s->z}};
    std::copy(values[0], values[0] + 3, view.eye);
    std::copy(values[1], values[1] + 3, view.mark);
    std::copy(values[2], values[2] + 3, view.right);
    std::copy(values[3], values[3] + 3, view.target);
    view.radius = s->radius;
    const CWeapon *weapon = unit->GetWeapon(unit->GetActiveWeapon() - 1);
    view.dry = weapon && weapon->GetAmmoLeft() == 0;
    view.harmless = target->GetWeaponThreat() == 0;
    // Only a mouse's axes move by pixels.
    const bool mouse = gamectrlTargetReticleX->getControlType() == CONTROL_MOUSE_AXIS &&
                       gamectrlTargetReticleY->getControlType() == CONTROL_MOUSE_AXIS;
    view.perPixelX = mouse ? gMouseSensitivity * gamectrlTargetReticleX->getSensitivity() : 0;
    view.perPixelY = mouse ? gMouseSensitivity * gamectrlTargetReticleY->getSensitivity() : 0;
    return true;
}

}   // namespace

bool Sim_Events_Parse(const std::string &text, const Sim_Event_Control &control, std::vector<Sim_Event> &events,
                      std::string &error)
{
    events.clear();
    std::vector<Sim_Event> read;
    size_t at = 0;
    for (size_t n = 1; at < text.size(); ++n) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string why;
        if (n > SIM_EVENT_COUNT_LIMIT)
            why = "more than " + std::to_string(SIM_EVENT_COUNT_LIMIT) + " lines";
        else if (line.size() > SIM_EVENT_LINE_LIMIT)
            why = "longer than " + std::to_string(SIM_EVENT_LINE_LIMIT) + " characters";
        else if (line.find('\0') != std::string::npos)
            why = "a zero byte";
        if (why.empty()) {
            const size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            Sim_Event e;
            if (Parse_Line(line, control, e, why) && !read.empty() && e.frame < read.back().frame)
                why = "frame " + std::to_string(e.frame) + " comes after frame " + std::to_string(read.back().frame);
            if (why.empty()) {
                read.push_back(e);
                continue;
            }
        }
        error = "line " + std::to_string(n) + ": " + why;
        return false;
    }
    events = std::move(read);
    return true;
}

void Sim_Aim_Motion(const Sim_Aim_View &view, int &dx, int &dy, double &offRight, double &offDown)
{
    dx = dy = 0;
    offRight = offDown = 0;
    double ahead[3], to[3];
    for (int i = 0; i < 3; ++i) {
        ahead[i] = view.mark[i] - view.eye[i];
        to[i] = view.target[i] - view.eye[i];
    }
    // The bearings on the level (y is up): the aim's own as the first axis,
    // the view's right made square to it as the second.
    double a[3] = {ahead[0], 0, ahead[2]}, r[3] = {view.right[0], 0, view.right[2]};
    const double aLength = std::sqrt(Dot(a, a));
    if (aLength <= 0)
        return;
    for (double &c : a)
        c /= aLength;
    const double along = Dot(r, a);
    for (int i = 0; i < 3; ++i)
        r[i] -= along * a[i];
    const double rLength = std::sqrt(Dot(r, r));
    if (rLength <= 0)
        return;
    for (double &c : r)
        c /= rLength;
    const double level = std::sqrt(to[0] * to[0] + to[2] * to[2]);
    offRight = std::atan2(Dot(to, r), Dot(to, a)) * DEGREES + view.strayRight;
    offDown = (std::atan2(ahead[1], aLength) - std::atan2(to[1], level)) * DEGREES + view.strayDown;
    // A pixel to the right turns the aim to the right, one down lowers it;
    // bounded before rounding, whatever the scale.
    const auto pixels = [](double motion) {
        const double limit = SIM_EVENT_MOTION_LIMIT;
        return static_cast<int>(std::lround(std::max(-limit, std::min(limit, motion))));
    };
    if (view.perPixelX > 0)
        dx = pixels(offRight * AIM_SHARE / AIM_TURN_PER_AXIS / view.perPixelX);
    if (view.perPixelY > 0)
        dy = pixels(offDown * AIM_SHARE / AIM_PITCH_PER_AXIS / view.perPixelY);
}

Sim_Fight_Hand Sim_Fight_Step(const Sim_Aim_View &view, double offRight, double offDown, const Sim_Fight_Hand &last)
{
    Sim_Fight_Hand hand;
    const double side = std::fabs(offRight);
    const int toward = offRight > 0 ? 1 : -1;
    if (side > STEER_FROM || (last.steer == toward && side > STEER_UNTIL))
        hand.steer = toward;
    const double far[3] = {view.target[0] - view.eye[0], view.target[1] - view.eye[1], view.target[2] - view.eye[2]};
    const double distance = std::sqrt(Dot(far, far));
    const double off = std::sqrt(offRight * offRight + offDown * offDown);
    const double miss = distance * std::tan(std::min(off, FIRE_OFF_MOST) / DEGREES);
    hand.fire = distance <= FIRE_REACH && off < FIRE_OFF_MOST && miss <= std::max(view.radius, FIRE_RADIUS_LEAST);
    return hand;
}

Sim_Event_Player::Sim_Event_Player(std::vector<Sim_Event> list, Sim_Aim_Reader aimReader)
    : events(std::move(list)), reader(std::move(aimReader))
{
    Synthetic_Input_Clear();
}

void Sim_Event_Player::Play(uint32_t frame)
{
    while (next < events.size() && events[next].frame <= frame)
        Post(events[next++]);
    Aim(frame);
}

// One frame of the hand following the target: the motion that frame posts,
// and in a fight the keys it holds.
void Sim_Event_Player::Aim(uint32_t frame)
{
    if (aimEnd != 0 && frame >= aimEnd)
        aimEnd = 0;
    if (fightEnd != 0 && frame >= fightEnd) {
        fightEnd = 0;
        Hold(Sim_Fight_Hand());
    }
    if (aimEnd == 0 && fightEnd == 0)
        return;
    Sim_Aim_View view;
    const bool seen = reader && reader(view);
    if (!seen) {
        aimSeen = false;
        Fight(frame, nullptr, 0, 0);
        return;
    }
    if (fightEnd != 0 && stray > 0) {
        Stray(frame);
        view.strayRight = strayRight;
        view.strayDown = strayDown;
    }
    int dx = 0, dy = 0;
    double right = 0, down = 0;
    Sim_Aim_Motion(view, dx, dy, right, down);
    if (!aimSeen || frame % AIM_LOG_EVERY == 0) {
        const double far[3] = {view.target[0] - view.eye[0], view.target[1] - view.eye[1],
                               view.target[2] - view.eye[2]};
        mt7_log(MT7_LOG_INFO, "simevents: frame %u: aim %s a target %.0f m away, off %.1f deg right, %.1f deg down",
                static_cast<unsigned>(frame), aimSeen ? "on" : "turns to", std::sqrt(Dot(far, far)), right, down);
    }
    aimSeen = true;
    Synthetic_Input_Motion(dx, dy);
    Fight(frame, &view, right, down);
}

// An unsteady hand's stray, drawn anew every STRAY_EVERY frames, even over
// the disc of the fight's error: the hand's own draws, so that the
// simulation's stream (and with it the rest of the run) is that of a steady
// hand.
void Sim_Event_Player::Stray(uint32_t frame)
{
    if (frame < nextStray)
        return;
    nextStray = frame + STRAY_EVERY;
    const auto draw = [this] {
        strayState = strayState * 1103515245u + 12345u;
        return static_cast<double>(strayState >> 8) / static_cast<double>(1u << 24);
    };
    const double reach = stray / 10.0 * std::sqrt(draw()), turn = 2 * 3.14159265358979 * draw();
    strayRight = reach * std::cos(turn);
    strayDown = reach * std::sin(turn);
}

// The fight's part of a frame: the nearest enemy targeted now and then, the
// steering keys and the fire button held or let go. No view: nothing is
// targeted, and the hand lets go of everything.
void Sim_Event_Player::Fight(uint32_t frame, const Sim_Aim_View *view, double offRight, double offDown)
{
    if (fightEnd == 0)
        return;
    const bool passing = view && view->harmless && passes > 0;
    Hold(view && !passing ? Sim_Fight_Step(*view, offRight, offDown, held) : Sim_Fight_Hand());
    if (view && (view->dry || passing) && frame >= nextCycle) {
        // The weapon cycle key, or the target cycle key past a building.
        nextCycle = frame + CYCLE_EVERY;
        passes -= passing ? 1 : 0;
        Press_Binding(passing ? gamectrlTargetCycle : gamectrlWeaponCycle, frame);
    }
    if (frame < nextPick)
        return;
    nextPick = frame + (view ? PICK_SEEN_EVERY : PICK_UNSEEN_EVERY);
    passes = HARMLESS_PASSES;
    Press_Binding(gamectrlNearEnemy, frame);
}

// The fighting hand's keys and button as `now` has them.
void Sim_Event_Player::Hold(const Sim_Fight_Hand &now)
{
    if (now.steer != held.steer) {
        Hold_Binding(gamectrlSteerLeft, now.steer < 0);
        Hold_Binding(gamectrlSteerRight, now.steer > 0);
    }
    if (now.fire != held.fire)
        Hold_Binding(gamectrlWeaponFire, now.fire);
    held = now;
}

void Sim_Event_Player::Post(const Sim_Event &e)
{
    std::string what = e.name;
    if (e.kind == SIM_EVENT_MOUSE)
        what = std::to_string(e.dx) + " " + std::to_string(e.dy);
    else if (e.kind == SIM_EVENT_AIM || e.kind == SIM_EVENT_FIGHT)
        what = std::to_string(e.span) + (e.stray > 0 ? " " + std::to_string(e.stray) : "");
    mt7_log(MT7_LOG_INFO, "simevents: frame %u: %s %s", static_cast<unsigned>(e.frame), Verb(e.kind), what.c_str());
    if (e.kind == SIM_EVENT_MOUSE) {
        Synthetic_Input_Motion(e.dx, e.dy);
        return;
    }
    if (e.kind == SIM_EVENT_AIM) {
        aimEnd = e.frame + e.span;
        aimSeen = false;
        return;
    }
    if (e.kind == SIM_EVENT_FIGHT) {
        fightEnd = e.frame + e.span;
        nextPick = e.frame;
        aimSeen = false;
        stray = e.stray;
        nextStray = e.frame;
        // The run's seed, where it has one, seeds the hand too: each seed
        // its own strays, the same on every run of it.
        uint32_t seed = 1;
        Get_Sim_Seed(seed);
        strayState = seed * 2654435761u + e.frame;
        return;
    }
    Synthetic_Input_Hold(e.controlType, e.code, e.kind == SIM_EVENT_DOWN);
    if (e.kind == SIM_EVENT_UP)
        return;
    Queue_Press(e.controlType, e.code, e.frame);
}

Sim_Event_Player *Sim_Events_Open()
{
    const char *path = vesk_getconfig_str(SIM_EVENTS_SETTING);
    if (!path || !*path)
        return nullptr;
    FILE *file = fopen(path, "rb");
    if (!file) {
        mt7_log(MT7_LOG_ERROR, "simevents: cannot open \"%s\": %s", path, strerror(errno));
        return nullptr;
    }
    std::string text;
    char chunk[4096];
    size_t got;
    bool tooLong = false;
    while (!tooLong && (got = fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
        tooLong = static_cast<long>(text.size()) > FILE_SIZE_LIMIT;
    }
    fclose(file);
    if (tooLong) {
        mt7_log(MT7_LOG_ERROR, "simevents: \"%s\" is longer than %ld bytes: refused", path, FILE_SIZE_LIMIT);
        return nullptr;
    }
    std::vector<Sim_Event> events;
    std::string error;
    if (!Sim_Events_Parse(text, Input_Control, events, error)) {
        mt7_log(MT7_LOG_ERROR, "simevents: \"%s\" %s: refused", path, error.c_str());
        return nullptr;
    }
    mt7_log(MT7_LOG_INFO, "simevents: %u events from \"%s\"", static_cast<unsigned>(events.size()), path);
    return new Sim_Event_Player(std::move(events), Read_User_Aim);
}

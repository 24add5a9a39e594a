// The development event file: a strict reader of its lines and the player
// that posts them at their frames (see event_script.h).
#include "gameobjs/world/event_script.h"

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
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
    return kind == SIM_EVENT_DOWN ? "down" : kind == SIM_EVENT_UP ? "up" : kind == SIM_EVENT_PRESS ? "press" : "mouse";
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

Sim_Event_Player::Sim_Event_Player(std::vector<Sim_Event> list) : events(std::move(list))
{
    Synthetic_Input_Clear();
}

void Sim_Event_Player::Play(uint32_t frame)
{
    while (next < events.size() && events[next].frame <= frame)
        Post(events[next++]);
}

void Sim_Event_Player::Post(const Sim_Event &e)
{
    mt7_log(MT7_LOG_INFO, "simevents: frame %u: %s %s", static_cast<unsigned>(e.frame), Verb(e.kind),
            e.kind == SIM_EVENT_MOUSE ? (std::to_string(e.dx) + " " + std::to_string(e.dy)).c_str() : e.name.c_str());
    if (e.kind == SIM_EVENT_MOUSE) {
        Synthetic_Input_Motion(e.dx, e.dy);
        return;
    }
    Synthetic_Input_Hold(e.controlType, e.code, e.kind == SIM_EVENT_DOWN);
    if (e.kind == SIM_EVENT_UP)
        return;
    // The press itself, as the device would queue it: the game's keys and
    // the special keys act on presses.
    SDL_Event event;
    memset(&event, 0, sizeof event);
    if (e.controlType == CONTROL_KEY) {
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = static_cast<SDLKey>(e.code);
    } else {
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.state = SDL_PRESSED;
        // Offsets 12, 13, 14 are SDL's buttons 1, 2, 3 (left, middle, right).
        event.button.button = static_cast<Uint8>(e.code - MOUSE_BUTTON_OFFSET + 1);
    }
    if (SDL_PushEvent(&event) != 0)
        mt7_log(MT7_LOG_ERROR, "simevents: frame %u: the event queue is full", static_cast<unsigned>(e.frame));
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
    return new Sim_Event_Player(std::move(events));
}

/*
 * Turns polled joystick states into single change events. Construction opens the devices and gives
 * them nodes numbered from 1; after that a GetInput call picks the next node, reads its state into
 * a zeroed record and passes it to Report. Report lets FindChange compare the record with the
 * node's last reported state, then copies it into both that state and the latest event if
 * something changed. The list holds plain pointers, so the destructor closes the handles and
 * deletes the nodes.
 */
#include "common/core/ovu_joystick.h"

#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "host/win32_time.h"
#include "util/joystick_map.h"

namespace {

const int kMainAxes = 3;

// The hat value SDL reports for each hat control, in control order.
struct HatDirection {
    uint8_t sdlValue;
    uint32_t control;
};
const HatDirection kHatDirections[] = {
    {SDL_HAT_UP, OVU_JOYSTICK_CONTROL_HAT_UP},
    {SDL_HAT_RIGHT, OVU_JOYSTICK_CONTROL_HAT_RIGHT},
    {SDL_HAT_DOWN, OVU_JOYSTICK_CONTROL_HAT_DOWN},
    {SDL_HAT_LEFT, OVU_JOYSTICK_CONTROL_HAT_LEFT},
};

// The format must hold exactly one integer conversion, since number is the one argument passed; a
// longer result is cut to fit kNameSize.
void SetName(char *out, const char *format, int number)
{
    std::snprintf(out, ovu_JoystickEvent::kNameSize, format, number);
}

// Matches a hat value that is exactly one direction. A centred hat or a diagonal, which SDL
// reports as two direction bits together, matches no entry, so false comes back and control is
// left unset.
bool HatControl(int32_t value, uint32_t *control)
{
    for (const HatDirection &d : kHatDirections)
        if (value == d.sdlValue) {
            *control = d.control;
            return true;
        }
    return false;
}

}  // namespace

// ---- ovu_Joystick ------------------------------------------------------------------

ovu_Joystick::ovu_Joystick(int, OVU_ERRCODE *err) : ovu_Input(err), m_latestEvent()
{
}

bool ovu_Joystick::FindChange(const ovu_JoystickEvent &last, ovu_JoystickEvent *now)
{
    bool changed = false;
    for (int a = 0; a < kReadAxes; ++a) {
        // Widened to 64 bits so that the subtraction cannot overflow, whatever the two 32-bit
        // values are.
        int64_t difference = std::llabs(int64_t(now->axes[a]) - last.axes[a]);
        int32_t threshold = a < kMainAxes ? kMainAxisThreshold : kOtherAxisThreshold;
        // Strictly greater: a main axis that moved by 8192 does not count, one that moved by 8193
        // does. The loop runs on after a hit, so with axes 0 and 4 both moved, control ends as 4.
        if (difference > threshold) {
            now->control = static_cast<uint32_t>(a);
            std::snprintf(now->name, sizeof now->name, "%s", Joystick_MapAxis(a));
            changed = true;
        }
    }
    if (changed)
        return true;
    for (int h = 0; h < ovu_JoystickEvent::kHats; ++h) {
        uint32_t control;
        if (now->hats[h] != last.hats[h] && HatControl(now->hats[h], &control)) {
            now->control = control;
            SetName(now->name, "POV %d", h);
            return true;
        }
    }
    for (int b = 0; b < ovu_JoystickEvent::kButtons; ++b) {
        if (now->buttons[b] != last.buttons[b]) {
            now->control = OVU_JOYSTICK_CONTROL_BUTTON0 + static_cast<uint32_t>(b);
            SetName(now->name, "Button %d", b);
            return true;
        }
    }
    return false;
}

// ---- ovu_SdlJoystick ---------------------------------------------------------------

ovu_SdlJoystick::JoystickNode::JoystickNode()
    : name(), hatName(), index(0), axisCount(0), buttonCount(0), lastState(), handle(nullptr)
{
}

ovu_SdlJoystick::JoystickNode *ovu_SdlJoystick::JoystickList::NextJoystick()
{
    if (GetCount() == 0)
        return nullptr;
    // The index starts at 0, so with three nodes successive calls give 1, 2, 3, 1.
    m_currentIndex = m_currentIndex >= GetCount() ? 1 : m_currentIndex + 1;
    return FindByIndex(static_cast<int>(m_currentIndex));
}

ovu_SdlJoystick::JoystickNode *ovu_SdlJoystick::JoystickList::FindByIndex(int index) const
{
    for (Link *l = GetHead(); l; l = l->next)
        if (static_cast<int>(l->element->index) == index)
            return l->element;
    return nullptr;
}

ovu_SdlJoystick::JoystickNode *ovu_SdlJoystick::JoystickList::FindByDeviceName(char *)
{
    std::printf("STUB: ovu_SdlJoystick::JoystickList::FindByDeviceName()\n");
    return nullptr;
}

ovu_SdlJoystick::JoystickNode *ovu_SdlJoystick::JoystickList::FindByDeviceDescription(char *)
{
    std::printf("STUB: ovu_SdlJoystick::JoystickList::FindByDeviceDescription()\n");
    return nullptr;
}

// ovu_Input is a virtual base, so for a complete ovu_SdlJoystick this initialiser builds it and
// the one in ovu_Joystick is skipped.
ovu_SdlJoystick::ovu_SdlJoystick(int mostDerived, OVU_ERRCODE *err)
    : ovu_Input(err), ovu_Joystick(mostDerived, err)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    if (!MakeKeyList()) {
        if (err)
            *err = OVU_ERRCODE_NOMEMORY;
        return;
    }
    OpenAll();
}

ovu_SdlJoystick::~ovu_SdlJoystick()
{
    while (m_joysticks.GetCount() > 0) {
        JoystickNode *node = m_joysticks.RemoveHead();
        if (node->handle)
            SDL_JoystickClose(node->handle);
        delete node;
    }
}

void ovu_SdlJoystick::OpenAll()
{
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        SDL_Joystick *handle = SDL_JoystickOpen(i);
        if (!handle)
            continue;
        // The node takes over the handle only on success; when no node could be made, the handle
        // has no owner and is closed here.
        if (!AddJoystick(handle, SDL_JoystickName(i), SDL_JoystickNumAxes(handle),
                         SDL_JoystickNumButtons(handle)))
            SDL_JoystickClose(handle);
    }
}

ovu_SdlJoystick::JoystickNode *ovu_SdlJoystick::AddJoystick(SDL_Joystick *handle, const char *name, int axes,
                                                            int buttons)
{
    JoystickNode *node = new (std::nothrow) JoystickNode();
    if (!node)
        return nullptr;
    std::snprintf(node->name, sizeof node->name, "%s", name ? name : "");
    node->axisCount = axes > 0 ? static_cast<uint32_t>(axes) : 0;
    node->buttonCount = buttons > 0 ? static_cast<uint32_t>(buttons) : 0;
    // The axis map holds 32 axes; an axis beyond it has no name to offer.
    for (int a = 0; a < axes && a < JOYSTICK_AXES; ++a)
        AddKey(astring(Joystick_MapAxis(a)));
    for (int b = 0; b < buttons; ++b) {
        char label[ovu_JoystickEvent::kNameSize];
        SetName(label, "Button %d", b);
        AddKey(astring(label));
    }
    node->handle = handle;
    if (!m_joysticks.AddTail(node)) {
        delete node;
        return nullptr;
    }
    // The count after the append is the node's index, which NextJoystick relies on to find it. The
    // numbers stay without gaps because nodes are removed only in the destructor.
    node->index = m_joysticks.GetCount();
    return node;
}

// Entries beyond what the device offers are left as they were, so now has to come in zeroed.
void ovu_SdlJoystick::ReadState(SDL_Joystick *handle, ovu_JoystickEvent *now)
{
    int axes = SDL_JoystickNumAxes(handle);
    for (int a = 0; a < axes && a < kReadAxes; ++a)
        now->axes[a] = SDL_JoystickGetAxis(handle, a);
    int hats = SDL_JoystickNumHats(handle);
    for (int h = 0; h < hats && h < ovu_JoystickEvent::kHats; ++h)
        now->hats[h] = SDL_JoystickGetHat(handle, h);
    int buttons = SDL_JoystickNumButtons(handle);
    for (int b = 0; b < buttons && b < ovu_JoystickEvent::kButtons; ++b)
        now->buttons[b] = SDL_JoystickGetButton(handle, b) ? 1 : 0;
}

OVU_ERRCODE ovu_SdlJoystick::GetInput()
{
    JoystickNode *node = m_joysticks.NextJoystick();
    if (!node)
        return OVU_ERRCODE_NODEVICE;
    ovu_JoystickEvent now{};
    // A node without a handle is compared as a state of all zeros.
    if (node->handle) {
        SDL_JoystickUpdate();
        ReadState(node->handle, &now);
    }
    return Report(node, &now);
}

OVU_ERRCODE ovu_SdlJoystick::Report(JoystickNode *node, ovu_JoystickEvent *now)
{
    uint32_t time = GetTickCount();
    node->lastState.time = time;
    m_latestEvent.time = time;
    m_latestEvent.joystick = node->index;
    if (!FindChange(node->lastState, now)) {
        // The last state stays, so slow drifts add up until they count.
        node->lastState.changed = 0;
        m_latestEvent.changed = 0;
        return OVU_ERRCODE_NODEVICE;
    }
    // The fields are copied one by one because now carries neither the time nor the joystick
    // index; copying the whole record would wipe the values set above.
    for (ovu_JoystickEvent *to : {&node->lastState, &m_latestEvent}) {
        std::memcpy(to->axes, now->axes, sizeof to->axes);
        std::memcpy(to->hats, now->hats, sizeof to->hats);
        std::memcpy(to->buttons, now->buttons, sizeof to->buttons);
        to->control = now->control;
        std::memcpy(to->name, now->name, sizeof to->name);
        to->changed = 1;
    }
    return OVU_ERRCODE_SUCCESS;
}

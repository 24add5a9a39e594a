// The joystick device. ovu_Joystick keeps the latest joystick event, which
// the UI root hands to the control with the focus; ovu_SdlJoystick opens
// every joystick SDL knows at construction, names their axes and buttons in
// the key list, and polls one joystick per GetInput call, round-robin,
// reporting one change at a time. Joysticks attached later are not seen.
// Main thread only.
#pragma once

#include <SDL/SDL_joystick.h>
#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/ovu_input.h"
#include "common/core/tech_wllist.h"

// One joystick state, and which control of it changed.
struct ovu_JoystickEvent {
    static const int kAxes = 8;       // 0..5 read, the last two stay 0
    static const int kHats = 4;
    static const int kButtons = 32;
    static const int kNameSize = 260;

    int32_t axes[kAxes];
    int32_t hats[kHats];
    uint8_t buttons[kButtons];
    uint32_t control;   // 0..5 an axis, 8..11 a hat direction, 12..43 a button
    uint32_t changed;   // 1 when the poll produced an event
    uint32_t time;      // tick count of the poll, ms
    char name[kNameSize];
    uint32_t joystick;  // index of the joystick polled, from 1
};

// Control numbers of the event record.
enum : uint32_t {
    OVU_JOYSTICK_CONTROL_HAT_UP = 8,
    OVU_JOYSTICK_CONTROL_HAT_RIGHT = 9,
    OVU_JOYSTICK_CONTROL_HAT_DOWN = 10,
    OVU_JOYSTICK_CONTROL_HAT_LEFT = 11,
    OVU_JOYSTICK_CONTROL_BUTTON0 = 12,
};

class ovu_Joystick : public ovu_Base, public virtual ovu_Input {
public:
    ovu_Joystick(int mostDerived, OVU_ERRCODE *err);
    ovu_JoystickEvent *GetLatestJoystickEvent() { return &m_latestEvent; }

    // How far an axis must move from its last reported value to count.
    static const int32_t kMainAxisThreshold = 8192;   // axes 0..2
    static const int32_t kOtherAxisThreshold = 16384; // axes 3..5
    static const int kReadAxes = 6;

    // Compares a fresh state with the last reported one and describes the
    // one change to report in `now` (control and name): the highest changed
    // axis, else the first hat pressed in a new direction, else the first
    // button that changed. False when nothing changed enough.
    static bool FindChange(const ovu_JoystickEvent &last, ovu_JoystickEvent *now);

protected:
    ovu_JoystickEvent m_latestEvent;
};

class ovu_SdlJoystick : public ovu_Joystick {
public:
    struct JoystickNode {
        char name[ovu_JoystickEvent::kNameSize];
        char hatName[ovu_JoystickEvent::kNameSize];
        uint32_t index;
        uint32_t axisCount;
        uint32_t buttonCount;
        ovu_JoystickEvent lastState;
        SDL_Joystick *handle;

        JoystickNode();
        // Assigning one node to another copies nothing.
        JoystickNode &operator=(const JoystickNode &) { return *this; }
        JoystickNode(const JoystickNode &) = delete;
    };

    class JoystickList : public tech_WLList<JoystickNode *> {
    public:
        JoystickList() : tech_WLList<JoystickNode *>(kBlockSize), m_currentIndex(0) {}
        // Advances the current index, wrapping from the count to 1, and gives
        // that node; null for an empty list.
        JoystickNode *NextJoystick();
        JoystickNode *FindByIndex(int index) const;
        void Flush() {}
        JoystickNode *FindByDeviceName(char *name);
        JoystickNode *FindByDeviceDescription(char *description);
        uint32_t CurrentIndex() const { return m_currentIndex; }

        static const uint32_t kBlockSize = 20;

    private:
        uint32_t m_currentIndex;
    };

    ovu_SdlJoystick(int mostDerived, OVU_ERRCODE *err);
    ~ovu_SdlJoystick() override;

    // Polls the next joystick: 0 when it produced an event, 12 when there is
    // no joystick or nothing changed.
    OVU_ERRCODE GetInput() override;
    int GetJoystickCount() const { return static_cast<int>(m_joysticks.GetCount()); }
    JoystickNode *FindByIndex(int index) const { return m_joysticks.FindByIndex(index); }

    // The poll's steps after reading the state, for a node and a fresh state
    // (exposed so the comparison can be driven without a device).
    OVU_ERRCODE Report(JoystickNode *node, ovu_JoystickEvent *now);

    // Adds a node for an opened joystick (handle may be null for a stand-in)
    // with its counts, naming its axes and buttons in the key list.
    JoystickNode *AddJoystick(SDL_Joystick *handle, const char *name, int axes, int buttons);

private:
    void OpenAll();
    static void ReadState(SDL_Joystick *handle, ovu_JoystickEvent *now);

    JoystickList m_joysticks;
};

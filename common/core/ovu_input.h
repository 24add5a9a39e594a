// ovu_Input: what every input device of the front end (keyboard, joystick,
// mouse) shares: an acquired flag, a description, and the key list, the
// display names of the device's keys, axes and buttons that the key-binding
// screens offer. Devices inherit it as a virtual base. Main thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_errcode.h"
#include "common/core/tech_wllist.h"
#include "shell/astring.h"

class ovu_Input {
public:
    static const int kDescriptionSize = 52;
    static const uint32_t kKeyListBlockSize = 20;

    ovu_Input();
    explicit ovu_Input(OVU_ERRCODE *err);
    virtual ~ovu_Input();
    ovu_Input(const ovu_Input &) = delete;
    ovu_Input &operator=(const ovu_Input &) = delete;

    // Polling devices override these two.
    virtual OVU_ERRCODE GetInput();
    virtual OVU_ERRCODE ReactToInput();
    virtual OVU_ERRCODE Acquire();
    virtual OVU_ERRCODE Unacquire();

    int IsAcquired() const { return m_acquired; }
    void SetDeviceDescription(const char *text);
    const char *GetDeviceDescription() const { return m_description; }
    tech_WLList<astring> *GetKeyList() const { return m_keyList; }
    // Appends a copy of the name; false when the device has no key list or
    // no link can be had.
    bool AddKey(const astring &name);

protected:
    // Makes the key list when the device has none; false when it cannot.
    bool MakeKeyList();

    int32_t m_acquired;
    char m_description[kDescriptionSize];
    tech_WLList<astring> *m_keyList;
};

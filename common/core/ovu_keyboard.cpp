/*
 * Builds the keyboard's key list from tables of SDL key codes and passes requests for waiting keys
 * on to a registered source. On construction sdl_EnumerateKeys walks the groups and calls enumKeys
 * for the keys in them, which appends the names through AddKey.
 */
#include "common/core/ovu_keyboard.h"

#include <cstring>

#include "host/sdl_keynames.h"

namespace {

// An inclusive run of SDL key codes.
struct KeyRange {
    int first;
    int last;
};

struct KeyGroup {
    int bit;
    const KeyRange *ranges;
    int rangeCount;
};

const KeyRange kControlKeys[] = {{8, 9}, {13, 13}, {19, 19}, {27, 27}};
const KeyRange kPrintableKeys[] = {{32, 32}, {39, 39}, {44, 57}, {59, 59}, {61, 61},
                                   {91, 93}, {96, 122}, {127, 127}};
const KeyRange kInternationalKeys[] = {{160, 255}};
const KeyRange kKeypadKeys[] = {{256, 271}};
const KeyRange kFunctionKeys[] = {{282, 293}};
const KeyRange kModifierKeys[] = {{300, 308}, {311, 313}};
const KeyRange kSystemKeys[] = {{315, 321}};

// The count comes from sizeof, so ranges has to be the array itself; a pointer would give a wrong
// number.
#define OVU_KEY_GROUP(bit, ranges) {bit, ranges, int(sizeof ranges / sizeof ranges[0])}
const KeyGroup kKeyGroups[] = {
    OVU_KEY_GROUP(SDL_KEYGROUP_CONTROL, kControlKeys),
    OVU_KEY_GROUP(SDL_KEYGROUP_PRINTABLE, kPrintableKeys),
    OVU_KEY_GROUP(SDL_KEYGROUP_INTERNATIONAL, kInternationalKeys),
    OVU_KEY_GROUP(SDL_KEYGROUP_KEYPAD, kKeypadKeys),
    OVU_KEY_GROUP(SDL_KEYGROUP_FUNCTION, kFunctionKeys),
    OVU_KEY_GROUP(SDL_KEYGROUP_MODIFIER, kModifierKeys),
    OVU_KEY_GROUP(SDL_KEYGROUP_SYSTEM, kSystemKeys),
};
#undef OVU_KEY_GROUP

const char kKeyboardDescription[] = "Keyboard";

}  // namespace

void sdl_EnumerateKeys(sdl_EnumKeysCallback callback, int mask, void *data)
{
    if (!callback)
        return;
    for (const KeyGroup &group : kKeyGroups) {
        // A set bit leaves the group out: with mask 0x84 the groups 0x04 and 0x80 are skipped, so
        // codes 160 to 255 and 315 to 321 get no callback.
        if (mask & group.bit)
            continue;
        for (int r = 0; r < group.rangeCount; ++r)
            for (int key = group.ranges[r].first; key <= group.ranges[r].last; ++key)
                callback(static_cast<SDLKey>(key), sdl_GetDirectXKeyName(key), data);
    }
}

void enumKeys(SDLKey, const char *name, void *keyboard)
{
    if (!name || !keyboard)
        return;
    static_cast<ovu_Keyboard *>(keyboard)->AddKey(astring(name));
}

ovu_Keyboard::ovu_Keyboard(int, OVU_ERRCODE *err) : ovu_Input(err), m_latestEvent(), m_keyState()
{
}

OVU_ERRCODE ovu_Keyboard::GetKeyboardState(unsigned char *dst) const
{
    if (!dst)
        return OVU_ERRCODE_BADARGUMENT;
    std::memcpy(dst, m_keyState, sizeof m_keyState);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Keyboard::SetKeySource(KeySource source, void *owner)
{
    m_keySource = source;
    m_keySourceOwner = owner;
}

void ovu_Keyboard::TakeKeys(uint32_t through)
{
    if (m_keySource)
        m_keySource(m_keySourceOwner, through);
}

ovu_SdlKeyboard::ovu_SdlKeyboard(int mostDerived, OVU_ERRCODE *err)
    : ovu_Input(err), ovu_Keyboard(mostDerived, err)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    SetDeviceDescription(kKeyboardDescription);
    // The list must exist before the enumeration, because AddKey drops names while there is none.
    if (!MakeKeyList()) {
        if (err)
            *err = OVU_ERRCODE_NOMEMORY;
        return;
    }
    // enumKeys casts the void pointer straight back to ovu_Keyboard, so exactly that type has to
    // go in; a pointer to the derived class could hold a different address.
    sdl_EnumerateKeys(enumKeys, kExcludedGroups, static_cast<ovu_Keyboard *>(this));
}

OVU_ERRCODE ovu_SdlKeyboard::GetInput()
{
    return OVU_ERRCODE_SUCCESS;
}

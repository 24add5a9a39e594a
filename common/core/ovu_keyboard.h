// The keyboard device: ovu_Keyboard keeps a latest-event record and a
// 256-byte key state; ovu_SdlKeyboard fills its key list with the names of
// the SDL keys. Key presses reach the UI through the shell's SDL event loop,
// not through polling, so GetInput does nothing; the keyboard only tells the
// UI pass where to ask for the keys that wait behind mouse states (its key
// source). Main thread only.
#pragma once

#include <SDL/SDL_keysym.h>
#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/ovu_input.h"

class ovu_Keyboard : public ovu_Base, public virtual ovu_Input {
public:
    static const int kEventSize = 276;
    static const int kKeyStateSize = 256;

    ovu_Keyboard(int mostDerived, OVU_ERRCODE *err);

    void *GetLatestKeyboardEvent() { return m_latestEvent; }
    // Copies the 256-byte key state: 0, or 4 for a null destination.
    OVU_ERRCODE GetKeyboardState(unsigned char *dst) const;

    // Whoever takes the key events from the system (the shell's event pump)
    // hands over, in the order they came, those that no more than `through`
    // of the mouse thread's events came before (ovu_Mouse::NextKeyEvent).
    typedef void (*KeySource)(void *owner, uint32_t through);
    void SetKeySource(KeySource source, void *owner);
    // Asks the key source for those keys; nothing without one.
    void TakeKeys(uint32_t through);

protected:
    uint8_t m_latestEvent[kEventSize];
    uint8_t m_keyState[kKeyStateSize];

private:
    KeySource m_keySource = nullptr;
    void *m_keySourceOwner = nullptr;
};

class ovu_SdlKeyboard : public ovu_Keyboard {
public:
    // Groups of sdl_EnumerateKeys left out of the key list: the
    // international keys and the last group.
    static const int kExcludedGroups = 0x84;

    ovu_SdlKeyboard(int mostDerived, OVU_ERRCODE *err);
    OVU_ERRCODE GetInput() override;
};

// Groups of SDL key codes for sdl_EnumerateKeys; a set bit in the mask leaves
// the group out.
enum : int {
    SDL_KEYGROUP_CONTROL = 0x01,        // backspace, tab, return, pause, escape
    SDL_KEYGROUP_PRINTABLE = 0x02,      // space, punctuation, digits, letters, delete
    SDL_KEYGROUP_INTERNATIONAL = 0x04,  // 160..255
    SDL_KEYGROUP_KEYPAD = 0x08,         // keypad digits and operators
    SDL_KEYGROUP_FUNCTION = 0x10,       // F1..F12
    SDL_KEYGROUP_NONE = 0x20,           // selects nothing
    SDL_KEYGROUP_MODIFIER = 0x40,       // locks, shift, control, alt, super, mode
    SDL_KEYGROUP_SYSTEM = 0x80,         // help, print, sysreq, break, menu, power, euro
};

typedef void (*sdl_EnumKeysCallback)(SDLKey key, const char *name, void *data);

// Calls the callback for every key of every group not masked out, in group
// order and code order, with the host's display name of the key.
void sdl_EnumerateKeys(sdl_EnumKeysCallback callback, int mask, void *data);

// Appends the name to the keyboard's key list; a null name is ignored.
void enumKeys(SDLKey key, const char *name, void *keyboard);

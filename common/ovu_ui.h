// ovu_UI: the root of the UI tree (region 0 at (0, 0) with the screen's size)
// and the hub through which every UI object reaches the layout registry and
// the devices the shell registers. There is one root at a time, g_ui; it is
// the first UI object an application builds. Main thread only.
#pragma once

#include "common/ovu_region.h"

class ovu_Ldl;
class ovu_MemMap;
class ovu_Keyboard;
class ovu_Joystick;
class ovu_AudioManager;

class ovu_UI : public ovu_Region {
public:
    // The region part first; g_ui becomes this root when it and its own
    // dimension are the only live UI objects, otherwise g_ui is cleared.
    ovu_UI(OVU_ERRCODE *err, void *hinstance, void *hwnd, long width, long height, long bpp,
           char *ldlFile);
    ~ovu_UI() override;

    // Stores handles and depth, makes the layout registry for the layout file
    // name and binds the root to the empty layout name; 3 on failure.
    OVU_ERRCODE InitCommon(void *hinstance, void *hwnd, long bpp, char *ldlFile);

    // A non-null device is stored; a null one changes nothing.
    void RegisterObject(ovu_MemMap *memMap);
    void RegisterObject(ovu_Keyboard *keyboard);
    void RegisterObject(ovu_Joystick *joystick);
    void RegisterObject(ovu_AudioManager *audioManager);

    void *TheHINSTANCE() const { return m_hinstance; }
    void *TheHWND() const { return m_hwnd; }
    ovu_MemMap *TheMemMap() const { return m_memMap; }
    ovu_Keyboard *TheKeyboard() const { return m_keyboard; }
    ovu_Joystick *TheJoystick() const { return m_joystick; }
    ovu_AudioManager *TheAudioManager() const { return m_audioManager; }

private:
    void *m_hinstance;
    void *m_hwnd;
    int32_t m_bpp;
    ovu_Ldl *m_ldl;
    ovu_MemMap *m_memMap;
    ovu_Keyboard *m_keyboard;
    ovu_Joystick *m_joystick;
    ovu_AudioManager *m_audioManager;
};

// The UI root, or null when none is up.
extern ovu_UI *g_ui;

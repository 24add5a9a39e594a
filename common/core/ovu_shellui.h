// ovu_ShellUi: the front end's interface owner. It builds the UI root and the
// devices around it (memory map, blitter, audio and movie managers, keyboard,
// joystick, mouse) in a fixed order, tears them down in the reverse order,
// takes key and quit events from SDL (mouse events stay queued for the mouse
// thread) and runs one UI pass per turn of the main loop. A derived shell
// overrides the hooks. ovu_SdlUI is the UI root that opens the SDL video
// mode. Main thread only; ActivateMouse starts the mouse thread.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "common/core/ovu_shellbase.h"
#include "common/core/ovu_ui.h"
#include "shell/astring.h"

class ovu_AudioManager;
class ovu_Blitter;
class ovu_Joystick;
class ovu_Keyboard;
class ovu_MemMap;
class ovu_Mouse;
class ovu_MovieManager;

class ovu_SdlUI : public ovu_UI {
public:
    // The root as every UI root, with the SDL video mode as its screen; 49
    // when SDL refuses the mode.
    ovu_SdlUI(OVU_ERRCODE *err, void *hinstance, void *hwnd, long width, long height, long bpp,
              char *ldlFile, int flag);
    // The argument has no effect.
    OVU_ERRCODE CreateSdlScreen(int flag);
    OVU_ERRCODE DestroySdlScreen() { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE DD() { return OVU_ERRCODE_SUCCESS; }
};

class ovu_ShellUi {
public:
    static constexpr uint8_t kFlagShutdown = 0x01;
    static constexpr uint8_t kFlagWindow = 0x02;
    static constexpr int kAudioChannels = 16;
    // Key-down, key-up and quit; mouse and focus events are the mouse thread's.
    static constexpr Uint32 kEventMask = SDL_KEYDOWNMASK | SDL_KEYUPMASK | SDL_QUITMASK;
    static constexpr SDLMod kCapsShiftMask = static_cast<SDLMod>(KMOD_CAPS | KMOD_SHIFT);

    ovu_ShellUi(SHELL_ERRCODE *err, void *hinstance, SDL_Surface *surface, ovu_ShellBase *base,
                const char *name, long width, long height, long bpp, int rebuildMouse);
    virtual ~ovu_ShellUi() = default;
    ovu_ShellUi(const ovu_ShellUi &) = delete;
    ovu_ShellUi &operator=(const ovu_ShellUi &) = delete;

    SHELL_ERRCODE Initialize(void *hinstance, SDL_Surface *surface, ovu_ShellBase *base,
                             const char *name, long width, long height, long bpp,
                             int rebuildMouse);

    virtual SHELL_ERRCODE RegisterWindowClass() { return SHELL_ERRCODE_SUCCESS; }
    virtual SHELL_ERRCODE InitWindow();
    virtual SHELL_ERRCODE ShutdownWindow();
    virtual SHELL_ERRCODE InitScreen();
    virtual SHELL_ERRCODE ShutdownScreen();
    virtual SHELL_ERRCODE InitMouse();
    virtual SHELL_ERRCODE ShutdownMouse();
    virtual SHELL_ERRCODE InitKeyboard();
    virtual SHELL_ERRCODE ShutdownKeyboard();
    virtual SHELL_ERRCODE InitJoystick();
    virtual SHELL_ERRCODE ShutdownJoystick();
    virtual SHELL_ERRCODE InitBlitter();
    virtual SHELL_ERRCODE ShutdownBlitter();
    virtual SHELL_ERRCODE InitMemMap();
    virtual SHELL_ERRCODE ShutdownMemMap();
    virtual SHELL_ERRCODE InitAudioManager();
    virtual SHELL_ERRCODE ShutdownAudioManager();
    virtual SHELL_ERRCODE InitMovieManager();
    virtual SHELL_ERRCODE ShutdownMovieManager();
    virtual SHELL_ERRCODE InitUI();
    virtual SHELL_ERRCODE ShutdownUI();
    // 37 without a mouse; else the thread's start (stop), with the system
    // cursor hidden (shown again).
    virtual SHELL_ERRCODE ActivateMouse();
    virtual SHELL_ERRCODE DeactivateMouse();
    // Brings every device up; the first failing step's code (the audio
    // manager's failure only says so in the log).
    virtual SHELL_ERRCODE InitInterface();
    virtual SHELL_ERRCODE ShutdownInterface();
    virtual SHELL_ERRCODE GetEvent();
    // One UI pass.
    virtual SHELL_ERRCODE Update();
    // Hooks: 50 (unhandled) here. A hijack returning 51 keeps the event from
    // the default handling.
    virtual SHELL_ERRCODE HijackEvent(SDL_Surface *surface, unsigned int message,
                                      unsigned short wParam, SDL_Event *event);
    virtual SHELL_ERRCODE HandleEvent(SDL_Surface *surface, unsigned int message,
                                      unsigned short wParam, SDL_Event *event);
    virtual SHELL_ERRCODE AltTabOut();
    virtual SHELL_ERRCODE AltTabIn();
    virtual void KeepAlive(int gotEvent);

    SHELL_ERRCODE TearDownMouse();
    SHELL_ERRCODE RestoreMouse();
    // Takes the key and quit events waiting in SDL's queue, in order, up to
    // the first that waits for a mouse state the UI has not handled yet
    // (ovu_UI::KeysDueThrough): the UI pass hands that one over in its place
    // among the states. Then hands the messages posted to the shell's window
    // (PostMessage) to its window procedure.
    void HandleMessageQueue();
    // Takes the first key (or, with `quit` set, quit) event of SDL's queue
    // when no more than `through` of the mouse thread's events came before
    // it, and hands it to the active shell UI's hooks; 1 when one was taken.
    int TakeEvent(uint32_t through, int quit);
    // A message of the host's window layer for the shell's window: the
    // active shell UI's hooks and UI root see it first (a hijack returning
    // 51 ends it with 0); the destroy and close messages post the quit, the
    // close one also ends the loop. Otherwise the layer's default handling
    // gives the result.
    static int ShellUiWindowProc(void *window, unsigned int message, unsigned short wParam, int lParam);
    // Caps lock alone (no shift) swaps the case of a Latin-1 character.
    static void ApplyCapsLock(SDL_keysym *keysym);

    ovu_UI *GetUI() const { return m_ui; }
    int IsShutdown() const { return m_flags & kFlagShutdown; }
    void RequestShutdown() { m_flags |= kFlagShutdown; }
    int IsWindowSetUp() const { return (m_flags & kFlagWindow) != 0; }
    ovu_ShellBase *ShellBase() const { return m_shellBase; }
    ovu_Blitter *TheBlitter() const { return m_blitter; }
    ovu_Mouse *TheMouse() const { return m_mouse; }
    ovu_Keyboard *TheKeyboard() const { return m_keyboard; }
    ovu_Joystick *TheJoystick() const { return m_joystick; }
    ovu_MemMap *TheMemMap() const { return m_memMap; }
    ovu_AudioManager *TheAudioManager() const { return m_audioManager; }
    ovu_MovieManager *TheMovieManager() const { return m_movieManager; }

    static ovu_ShellUi *activeShellUi;

protected:
    void MouseToSystemCursor();
    void SuspendMouseForQuit();

    uint8_t m_flags = 0;
    SDL_Surface *m_sdlSurface = nullptr;
    void *m_hinstance = nullptr;
    ovu_ShellBase *m_shellBase = nullptr;
    ovu_UI *m_ui = nullptr;
    ovu_Blitter *m_blitter = nullptr;
    ovu_Mouse *m_mouse = nullptr;
    ovu_Keyboard *m_keyboard = nullptr;
    ovu_Joystick *m_joystick = nullptr;
    ovu_MemMap *m_memMap = nullptr;
    ovu_AudioManager *m_audioManager = nullptr;
    ovu_MovieManager *m_movieManager = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bpp = 0;
    int32_t m_rebuildMouse = 0;
    astring m_name;
};

// The plain window procedure the host's window layer calls.
int ShellWindowProc(void *window, unsigned int message, unsigned short wParam, int lParam);

/*
 * Brings up the SDL screen, the UI root and the devices registered with it, feeds them events and
 * takes them down again. InitInterface() builds the root first because the device steps refuse to
 * run without it, and a successful run makes this object activeShellUi. Each turn GetEvent()
 * drains the SDL queue through TakeEvent(), which offers events to the active shell's hooks, and
 * Update() then runs the root. Keys may be held back in the queue until the root or the keyboard's
 * key source asks for them. The focus methods at the end stop the mouse and bring it back.
 */
#include "common/core/ovu_shellui.h"

#include <cctype>
#include <new>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_blitter.h"
#include "common/core/ovu_joystick.h"
#include "common/core/ovu_keyboard.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_surface.h"
#include "host/mt7_log.h"
#include "host/win32_cursor.h"
#include "host/win32_winproc.h"
#include "util/vesk_config.h"

ovu_ShellUi *ovu_ShellUi::activeShellUi = nullptr;

namespace {

char kMouseBlock[] = "mouse";

// The keyboard's key source: the keys that waited for mouse states, handed
// over by the UI pass; a quit waits for the pump.
void KeysFromThePump(void *shellUi, uint32_t through)
{
    auto *ui = static_cast<ovu_ShellUi *>(shellUi);
    // Stops at the first event that is not yet due, at a quit, at an empty queue or once shutdown
    // has been requested.
    while (!ui->IsShutdown() && ui->TakeEvent(through, 0)) {
    }
}

// Destroys a device and clears the pointer that held it.
template <class T>
SHELL_ERRCODE DestroyDevice(T *&device)
{
    // Deleting null does nothing, so a device that was never made, or is already gone, can be shut
    // down too.
    delete device;
    device = nullptr;
    return SHELL_ERRCODE_SUCCESS;
}

}  // namespace

// ---- the SDL UI root ---------------------------------------------------------------

ovu_SdlUI::ovu_SdlUI(OVU_ERRCODE *err, void *hinstance, void *hwnd, long width, long height,
                     long bpp, char *ldlFile, int flag)
    : ovu_UI(err, hinstance, hwnd, width, height, bpp, ldlFile)
{
    // The root has made an off-screen screen; the video surface replaces it.
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = CreateSdlScreen(flag);
    if (err)
        *err = result;
}

OVU_ERRCODE ovu_SdlUI::CreateSdlScreen(int)
{
    // The config setting alone chooses between full screen and a window; the flag parameter is not
    // used.
    int fullscreen = vesk_getconfig_bool("fullscreen");
    SDL_ShowCursor(0);
    SDL_Surface *screen = SDL_SetVideoMode(static_cast<int>(m_width), static_cast<int>(m_height),
                                           static_cast<int>(TheBpp()),
                                           fullscreen ? SDL_FULLSCREEN : 0);
    if (!screen)
        return OVU_ERRCODE_VIDEOMODE;
    OVU_ERRCODE ignored = OVU_ERRCODE_SUCCESS;
    ReplacePrimary(new ovu_Surface(&ignored, screen, 1));
    return OVU_ERRCODE_SUCCESS;
}

// ---- construction ----------------------------------------------------------------------

ovu_ShellUi::ovu_ShellUi(SHELL_ERRCODE *err, void *hinstance, SDL_Surface *surface,
                         ovu_ShellBase *base, const char *name, long width, long height,
                         long bpp, int rebuildMouse)
{
    Initialize(hinstance, surface, base, name, width, height, bpp, rebuildMouse);
    // The complement is computed as an int, hence the cast back to eight bits. Other flag bits
    // keep their values.
    m_flags &= static_cast<uint8_t>(~(kFlagShutdown | kFlagWindow));
    if (err)
        *err = SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::Initialize(void *hinstance, SDL_Surface *surface, ovu_ShellBase *base,
                                      const char *name, long width, long height, long bpp,
                                      int rebuildMouse)
{
    m_hinstance = hinstance;
    m_sdlSurface = surface;
    m_shellBase = base;
    if (name)
        m_name = name;
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    m_bpp = static_cast<int32_t>(bpp);
    m_rebuildMouse = rebuildMouse;
    return SHELL_ERRCODE_SUCCESS;
}

// ---- window and screen ------------------------------------------------------------------

SHELL_ERRCODE ovu_ShellUi::InitWindow()
{
    // The flag marks a shell that was given no surface by its caller.
    if (!m_sdlSurface)
        m_flags |= kFlagWindow;
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownWindow()
{
    m_flags &= static_cast<uint8_t>(~kFlagWindow);
    // The surface is only let go of here, not freed.
    m_sdlSurface = nullptr;
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::InitScreen()
{
    SHELL_ERRCODE result = RegisterWindowClass();
    if (result == SHELL_ERRCODE_SUCCESS)
        result = InitWindow();
    return result;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownScreen() { return ShutdownWindow(); }

// ---- devices ------------------------------------------------------------------------------

SHELL_ERRCODE ovu_ShellUi::InitUI()
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // The surface travels in the root's hwnd parameter. A root that reports an error stays in m_ui
    // until ShutdownUI() deletes it.
    m_ui = new ovu_SdlUI(&err, m_hinstance, m_sdlSurface, m_width, m_height, m_bpp, nullptr,
                         m_rebuildMouse);
    if (!m_ui)
        return OVU_ERRCODE_NOMEMORY;
    return err;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownUI() { return DestroyDevice(m_ui); }

SHELL_ERRCODE ovu_ShellUi::InitMemMap()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOUI;
    m_memMap = new ovu_MemMap();
    if (!m_memMap)
        return OVU_ERRCODE_NOMEMORY;
    m_ui->RegisterObject(m_memMap);
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownMemMap() { return DestroyDevice(m_memMap); }

// A blitter, keyboard or mouse that cannot be allocated is reported as out of
// memory: the front end cannot run without them.
SHELL_ERRCODE ovu_ShellUi::InitBlitter()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOUI;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_blitter = new ovu_Blitter(&err);
    if (!m_blitter)
        return OVU_ERRCODE_NOMEMORY;
    m_ui->RegisterObject(m_blitter);
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownBlitter() { return DestroyDevice(m_blitter); }

SHELL_ERRCODE ovu_ShellUi::InitAudioManager()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOUI;
    m_audioManager = new ovu_SdlAudioManager(kAudioChannels);
    if (!m_audioManager)
        return OVU_ERRCODE_NOMEMORY;
    m_ui->RegisterObject(m_audioManager);
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownAudioManager() { return DestroyDevice(m_audioManager); }

SHELL_ERRCODE ovu_ShellUi::InitMovieManager()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOUI;
    m_movieManager = new ovu_MovieManager(1);
    if (!m_movieManager)
        return OVU_ERRCODE_NOMEMORY;
    m_ui->RegisterObject(m_movieManager);
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownMovieManager() { return DestroyDevice(m_movieManager); }

SHELL_ERRCODE ovu_ShellUi::InitKeyboard()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOUI;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_keyboard = new ovu_SdlKeyboard(1, &err);
    if (!m_keyboard)
        return OVU_ERRCODE_NOMEMORY;
    // The keyboard now holds a pointer to this object, so it must be deleted before this object
    // is.
    m_keyboard->SetKeySource(KeysFromThePump, this);
    m_ui->RegisterObject(m_keyboard);
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownKeyboard() { return DestroyDevice(m_keyboard); }

SHELL_ERRCODE ovu_ShellUi::InitJoystick()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOUI;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_joystick = new ovu_SdlJoystick(1, &err);
    if (!m_joystick)
        return OVU_ERRCODE_NOMEMORY;
    // A joystick that reports an error is deleted before the root learns of it. InitInterface()
    // passes the code on and goes no further, so the mouse is not made either.
    if (err != OVU_ERRCODE_SUCCESS) {
        DestroyDevice(m_joystick);
        return err;
    }
    m_ui->RegisterObject(m_joystick);
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownJoystick() { return DestroyDevice(m_joystick); }

SHELL_ERRCODE ovu_ShellUi::InitMouse()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOUI;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_mouse = new ovu_SdlMouse(1, &err, kMouseBlock, 0);
    if (!m_mouse)
        return OVU_ERRCODE_NOMEMORY;
    m_ui->RegisterObject(m_mouse);
    return SHELL_ERRCODE_SUCCESS;
}

// The root draws through its mouse: it must not keep the deleted one.
SHELL_ERRCODE ovu_ShellUi::ShutdownMouse()
{
    // This has to come first, since DestroyDevice() deletes the mouse and clears m_mouse.
    if (m_ui)
        m_ui->ForgetMouse(m_mouse);
    return DestroyDevice(m_mouse);
}

SHELL_ERRCODE ovu_ShellUi::ActivateMouse()
{
    if (!m_mouse)
        return SHELL_ERRCODE_NOMOUSE;
    OVU_ERRCODE result = m_mouse->Start();
    // The system cursor is hidden only once the mouse has started, so a failed start does not hide
    // it here.
    if (result == OVU_ERRCODE_SUCCESS)
        SDL_ShowCursor(0);
    return result;
}

SHELL_ERRCODE ovu_ShellUi::DeactivateMouse()
{
    if (!m_mouse)
        return SHELL_ERRCODE_NOMOUSE;
    OVU_ERRCODE result = m_mouse->End();
    // The system cursor comes back whatever End() returned.
    SDL_ShowCursor(1);
    return result;
}

// ---- bring-up and tear-down ------------------------------------------------------------

SHELL_ERRCODE ovu_ShellUi::InitInterface()
{
    InitScreen();
    // From here each step runs only if those before it succeeded. A failure leaves the devices
    // made so far in place, and ShutdownInterface() can clear up such a partial start.
    SHELL_ERRCODE result = InitUI();
    if (result == SHELL_ERRCODE_SUCCESS)
        result = InitMemMap();
    if (result == SHELL_ERRCODE_SUCCESS)
        result = InitBlitter();
    // Sound is optional: its failure is logged and result stays at success, so the later steps
    // still run.
    if (result == SHELL_ERRCODE_SUCCESS && InitAudioManager() != SHELL_ERRCODE_SUCCESS)
        mt7_log(MT7_LOG_INFO, "starting without sound");
    if (result == SHELL_ERRCODE_SUCCESS)
        result = InitMovieManager();
    if (result == SHELL_ERRCODE_SUCCESS)
        result = InitKeyboard();
    if (result == SHELL_ERRCODE_SUCCESS)
        result = InitJoystick();
    if (result == SHELL_ERRCODE_SUCCESS)
        result = InitMouse();
    if (result == SHELL_ERRCODE_SUCCESS)
        result = ActivateMouse();
    // Until this is set, TakeEvent() finds no active shell, unless another is registered, and
    // drops the events it takes.
    if (result == SHELL_ERRCODE_SUCCESS)
        activeShellUi = this;
    return result;
}

SHELL_ERRCODE ovu_ShellUi::ShutdownInterface()
{
    // Devices go in the reverse of the order they came up. The root follows them because
    // ShutdownMouse() still calls into it. After a partial start DeactivateMouse() just reports
    // that there is no mouse.
    DeactivateMouse();
    ShutdownMouse();
    ShutdownJoystick();
    ShutdownKeyboard();
    ShutdownMovieManager();
    ShutdownAudioManager();
    ShutdownBlitter();
    ShutdownMemMap();
    ShutdownUI();
    ShutdownScreen();
    // Another shell UI that has become the active one since then keeps its place.
    if (activeShellUi == this)
        activeShellUi = nullptr;
    // What was posted to the window and not yet taken goes with it: a close
    // request must not end the next run of the shell.
    while (TakePostedMessage(nullptr)) {
    }
    return SHELL_ERRCODE_SUCCESS;
}

// ---- events ----------------------------------------------------------------------------------

SHELL_ERRCODE ovu_ShellUi::GetEvent()
{
    HandleMessageQueue();
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::Update()
{
    return m_ui ? m_ui->Process() : SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::HijackEvent(SDL_Surface *, unsigned int, unsigned short, SDL_Event *)
{
    // Any answer other than handled lets TakeEvent() go on to the quit check or to HandleEvent().
    return OVU_ERRCODE_UNHANDLED;
}

SHELL_ERRCODE ovu_ShellUi::HandleEvent(SDL_Surface *, unsigned int, unsigned short, SDL_Event *)
{
    return OVU_ERRCODE_UNHANDLED;
}

void ovu_ShellUi::KeepAlive(int) {}

void ovu_ShellUi::ApplyCapsLock(SDL_keysym *keysym)
{
    // Goes on only when caps lock is the one bit of the mask that is set. Codes above 0xFF are
    // left out because tolower() and toupper() accept only values that fit an unsigned char.
    if ((keysym->mod & kCapsShiftMask) != KMOD_CAPS || keysym->unicode > 0xFF)
        return;
    int c = keysym->unicode;
    // Upper-case letters only, as the C locale knows them; the rest go
    // through the upper-case conversion, which leaves non-letters alone.
    if (c >= 'A' && c <= 'Z')
        keysym->unicode = static_cast<Uint16>(std::tolower(c));
    else
        keysym->unicode = static_cast<Uint16>(std::toupper(c));
}

void ovu_ShellUi::SuspendMouseForQuit()
{
    ovu_Mouse *mouse = m_mouse;
    // Suspensions are counted, so a mouse already suspended is not suspended a second time.
    if (mouse && !mouse->IsSuspended())
        mouse->Suspend(1);
}

void ovu_ShellUi::HandleMessageQueue()
{
    // SDL fills its queue from the system here; the loop below then empties it.
    SDL_PumpEvents();
    if (IsShutdown())
        return;
    // The limit is read once, so all keys taken in this pass are measured against the same value.
    // Without a root, kEveryKey stands in for it.
    const uint32_t through = m_ui ? m_ui->KeysDueThrough() : ovu_UI::kEveryKey;
    int got = 0;
    // KeepAlive() runs at least once per pass, even with nothing queued. Two events that do not
    // end the shell give KeepAlive(1), KeepAlive(1) and KeepAlive(0).
    do {
        got = TakeEvent(through, 1);
        KeepAlive(got);
    } while (!IsShutdown() && got);
    // Then the messages posted to the shell's window (the lobby's close
    // request); one posted while they are handed on waits for the next pass.
    PostedMessage posted;
    // The count limits the pass even if handling a message posts another. wParam is cut to its low
    // 16 bits, so 0x12345 arrives as 0x2345.
    for (int n = 0; n < POSTED_MESSAGES_MAX && !IsShutdown() && TakePostedMessage(&posted); ++n)
        ShellUiWindowProc(posted.window, posted.message, static_cast<unsigned short>(posted.wParam),
                          static_cast<int>(posted.lParam));
}

// Looks at the next event first and takes it off the queue only if it may go now; the result is 1
// when one was taken, handled or not.
int ovu_ShellUi::TakeEvent(uint32_t through, int quit)
{
    SDL_Event event;
    uint32_t before = 0;
    // The first call only looks and the last one removes. With through at 3, an event whose before
    // is 5 stays queued and the result is 0. A quit met with quit at 0 stays as well, for
    // HandleMessageQueue() to take.
    if (!ovu_Mouse::NextKeyEvent(kEventMask, &event, &before, 0) || before > through ||
        (event.type == SDL_QUIT && !quit) || !ovu_Mouse::NextKeyEvent(kEventMask, &event, nullptr, 1))
        return 0;
    // The hooks called are those of the active shell, which need not be this object, though the
    // surface passed is this object's.
    ovu_ShellUi *active = activeShellUi;
    if (active && !active->IsShutdown()) {
        // Done before either hook runs, so both see the adjusted character.
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            ApplyCapsLock(&event.key.keysym);
        // A hook that answers handled keeps the event to itself, even a quit, and then no shutdown
        // is requested.
        if (active->HijackEvent(m_sdlSurface, 0, 0, &event) != OVU_ERRCODE_HANDLED) {
            if (event.type == SDL_QUIT) {
                active->RequestShutdown();
                active->SuspendMouseForQuit();
            } else {
                active->HandleEvent(m_sdlSurface, 0, 0, &event);
            }
        }
    }
    return 1;
}

// ---- focus changes ---------------------------------------------------------------------------

void ovu_ShellUi::MouseToSystemCursor()
{
    tagPOINT point{0, 0};
    // If the system position cannot be read, the mouse stays where it is.
    if (m_mouse && GetCursorPos(&point))
        m_mouse->SetPosition(point.x, point.y);
}

SHELL_ERRCODE ovu_ShellUi::AltTabOut()
{
    if (m_ui)
        m_ui->AltTabOut();
    if (!m_mouse)
        return SHELL_ERRCODE_SUCCESS;
    // Two ways to let go of the mouse: with m_rebuildMouse it is ended, and AltTabIn() makes a new
    // one; otherwise the same mouse is suspended and released, to be resumed later.
    if (m_rebuildMouse) {
        // The system cursor is placed before DeactivateMouse() shows it, so it appears where the
        // shell's mouse was.
        SetCursorPos(static_cast<int>(m_mouse->X()), static_cast<int>(m_mouse->Y()));
        DeactivateMouse();
    } else if (!m_mouse->IsSuspended()) {
        // Only a mouse not yet suspended gets here, so repeated calls do not add to its count.
        m_mouse->Suspend(0);
        m_mouse->Unacquire();
    }
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::AltTabIn()
{
    if (m_ui)
        m_ui->AltTabIn();
    if (m_rebuildMouse) {
        if (m_mouse) {
            // The old mouse is ended and deleted first, as InitMouse() overwrites m_mouse.
            DeactivateMouse();
            ShutdownMouse();
        }
        if (InitMouse() != SHELL_ERRCODE_SUCCESS || ActivateMouse() != SHELL_ERRCODE_SUCCESS)
            return SHELL_ERRCODE_SUCCESS;
        MouseToSystemCursor();
        return SHELL_ERRCODE_SUCCESS;
    }
    if (!m_mouse)
        return SHELL_ERRCODE_SUCCESS;
    // In this mode the system cursor may have moved meanwhile, so its position is taken over
    // before the mouse resumes.
    if (m_ui && m_ui->IsMinimize())
        MouseToSystemCursor();
    // A mouse whose thread has stopped cannot be resumed (46): its count
    // would never fall.
    while (m_mouse->IsSuspended()) {
        // Suspensions can add up, so one Resume() may not be enough; the mouse is acquired again
        // before each try.
        m_mouse->Acquire();
        if (m_mouse->Resume() != OVU_ERRCODE_SUCCESS)
            break;
    }
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::TearDownMouse()
{
    if (!m_mouse)
        return SHELL_ERRCODE_SUCCESS;
    // Leaves the position with the system cursor under the same condition that RestoreMouse() uses
    // to read it back. A mouse at 320, 200 puts the cursor there, and the new mouse starts from
    // wherever the cursor is by then.
    if ((m_ui && m_ui->IsMinimize()) || m_rebuildMouse)
        SetCursorPos(static_cast<int>(m_mouse->X()), static_cast<int>(m_mouse->Y()));
    // The mouse is ended but not deleted; RestoreMouse() deletes and replaces it.
    DeactivateMouse();
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellUi::RestoreMouse()
{
    if (m_mouse) {
        DeactivateMouse();
        ShutdownMouse();
    }
    SHELL_ERRCODE result = InitMouse();
    if (result == SHELL_ERRCODE_SUCCESS)
        result = ActivateMouse();
    // Unlike AltTabIn(), this hands the failure code to the caller.
    if (result != SHELL_ERRCODE_SUCCESS)
        return result;
    if ((m_ui && m_ui->IsMinimize()) || m_rebuildMouse)
        MouseToSystemCursor();
    return SHELL_ERRCODE_SUCCESS;
}

/*
 * Turns the state of the keyboard, mouse and joysticks into values for the game's bindings.
 * createGameControls builds the one CInputSystem, whose constructor makes the controls, then
 * creates the bindings and loads the bindings file, which ties the two together by name. The
 * controls must therefore exist before the file is read. Each update samples the devices into
 * gKeyboardState, gMouseState and the g_MyJoyStick slots, lays synthetic input and queued presses
 * over them, and then runs the bindings. Those shared arrays are rewritten every frame, so the
 * order of these steps matters.
 */
#include "cockpit/input_system.h"

#include "gameobjs/world/special_keys.h"
#include "host/mt7_log.h"
#include "host/sdl_keynames.h"
#include "host/win32_profile.h"
#include "util/game_controls.h"
#include "util/joystick_map.h"
#include "util/lexical.h"
#include "util/state_keywords.h"
#include "util/vesk_paths.h"

#include <SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

CInputSystem *gInputSystem = nullptr;
int Global_Sys_MouseX = 0, Global_Sys_MouseY = 0;
bool Global_Sys_MouseL = false, Global_Sys_MouseR = false;

namespace {

// The binding globals in the order of the shared table GAME_CONTROLS,
// whose names are the bindings file's words.
CInputBinding **const GAME_BINDING_GLOBALS[GAME_BINDING_COUNT] = {
    &gamectrlCtrl,
    &gamectrlAlt,
    &gamectrlShift,
    &gamectrlForward,
    &gamectrlBackward,
    &gamectrlSteerLeft,
    &gamectrlSteerRight,
    &gamectrlSideStepLeft,
    &gamectrlSideStepRight,
    &gamectrlRollLeft,
    &gamectrlRollRight,
    &gamectrlIncThrottle,
    &gamectrlDecThrottle,
    &gamectrlReverse,
    &gamectrlOneThirdThrottle,
    &gamectrlTwoThirdThrottle,
    &gamectrlFullThrottle,
    &gamectrlFullStop,
    &gamectrlCenterTorso,
    &gamectrlWeaponFire,
    &gamectrlWeaponCycle,
    &gamectrlTargetReticleX,
    &gamectrlTargetReticleY,
    &gamectrlChangeWeapon,
    &gamectrlPickUpWeapon,
    &gamectrlChangeGrenade,
    &gamectrlThrowGrenade,
    &gamectrlFireArtilleryStrike,
    &gamectrlClearArtilleryTarget,
    &gamectrlTargetCycle,
    &gamectrlPrevTarget,
    &gamectrlNearEnemy,
    &gamectrlTargetFriend,
    &gamectrlTargetOnOff,
    &gamectrlDropMarker,
    &gamectrlLaserTarget,
    &gamectrlRadarZoom,
    &gamectrlActiveRadarSystem,
    &gamectrlImagingSelect,
    &gameTacticalMap,
    &gamectrlArtillery,
    &gamectrlNavPointSelect,
    &gamectrlGoals,
    &gamectrlHudOnOff,
    &gamectrlConsoleOnOff,
    &gamectrlStatsOnOff,
    &gamectrlHudColor,
    &gamectrlECM,
    &gamectrlJumpJet,
    &gamectrlJump,
    &gamectrlCrouch,
    &gamectrlStandUp,
    &gamectrlWheels,
    &gamectrlZoomIn,
    &gamectrlZoomOut,
    &gamectrlResetZoom,
    &gamectrlExternalTrack,
    &gamectrlCameraLeft,
    &gamectrlCameraRight,
    &gamectrlCameraUp,
    &gamectrlCameraDown,
    &gamectrlOptions,
    &gamectrlSnapShoot,
    &gamectrlPause,
    &gamectrlAbort,
    &gamectrlGeneralChat,
    &gamectrlTeamChat,
    &gamectrlUserTaunt1,
    &gamectrlUserTaunt2,
    &gamectrlUserTaunt3,
    &gamectrlUserTaunt4,
    &gamectrlUserTaunt5,
    &gamectrlUserTaunt6,
    &gamectrlUserTaunt7,
    &gamectrlUserTaunt8,
    &gamectrlCommandingGroup,
    &gamectrlSquadFireAtWill,
    &gamectrlSquadRegroup,
    &gamectrlSquadHoldGround,
    &gamectrlSquadDefendMyTarget,
    &gamectrlSquadAttackMyTarget,
    &gamectrlSquadGotoCheckpoint,
    &gamectrlHatUp,
    &gamectrlHatLeft,
    &gamectrlHatDown,
    &gamectrlHatRight,
    &gamectrlSave,
};
// Only the count is checked here. createGameControls pairs the two tables by index, so swapping
// two entries still compiles but gives a global the wrong binding.
static_assert(GAME_BINDING_COUNT == GAME_CONTROL_COUNT, "one global per shared game control");
// createGameControls passes the shared table's kind straight to createBinding as an int, so the
// two enumerations must agree in value.
static_assert(int(GAME_CONTROL_PRESS) == int(BINDING_PRESS) && int(GAME_CONTROL_HOLD) == int(BINDING_HOLD) &&
                  int(GAME_CONTROL_AXIS) == int(BINDING_AXIS),
              "the shared kinds are the bindings' own");

}   // namespace

namespace {

int Sdl_Joystick_Count()
{
    return SDL_NumJoysticks();
}

const char *Sdl_Joystick_Name(int index)
{
    return SDL_JoystickName(index);
}

// Keys in the order they are created: the letters, the digits, the
// punctuation of the main block, 256 to 293 but the keypad's equals, then
// the locks, the modifiers, the odd keys and the international keys.
constexpr int FIRST_PLAIN_KEYS[] = {8, 9, 45, 61, 91, 93, 13, 59, 32, 39, 96, 47, 92, 44, 46};
// Skipped by the loop over SDLK_KP0 to SDLK_F12, and in none of the other key lists, so this key
// gets no control.
constexpr int KEYPAD_EQUALS = 272;
constexpr int LATER_KEYS[] = {300, 301, 302, 317, 305, 306, 307, 308, 303, 304, 319, 27, 311, 312, 19, 127, 313};
constexpr int INTERNATIONAL_FIRST = 160, INTERNATIONAL_LAST = 255;
// Only the size of one read from the queue: Take_Queued_Presses repeats until no matching event is
// left, so it does not limit the presses in a frame.
constexpr int EVENT_BATCH = 32;
constexpr size_t PROFILE_NAME_SIZE = 128;
constexpr int BINDINGS_LINE_FIELD = 48;

// loadBindingsText switches on the lexer's token as an int, so these numbers must match the ones
// Bindings_File_Keywords gives to the same words.
enum {
    BINDINGS_WORD = 320,
    CONTROL_WORD = 321,
    INVERTED_WORD = 322,
    SENSITIVITY_WORD = 323,
    LINK_WORD = 324,
};

// Keeps two slots from opening the same joystick. A slot without a device is not counted, whatever
// its index says.
bool Slot_Holds(int sdlIndex)
{
    for (const CMyJoyStick &slot : g_MyJoyStick)
        if (slot.device && slot.index == sdlIndex)
            return true;
    return false;
}

// Reads until fread returns nothing, which happens at the end of the file and on a read error
// alike; after an error the text holds what was read before it.
std::string Bindings_File_Text(FILE *file)
{
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    return text;
}

}   // namespace

// Filled in by position, so the order here must follow the order of the members of
// Input_Joystick_Calls.
const Input_Joystick_Calls INPUT_SDL_JOYSTICK_CALLS = {
    Sdl_Joystick_Count,  Sdl_Joystick_Name,     SDL_JoystickOpen,    SDL_JoystickNumButtons, SDL_JoystickNumAxes,
    SDL_JoystickNumHats, SDL_JoystickGetButton, SDL_JoystickGetAxis, SDL_JoystickGetHat,
};
// The slots reach the joysticks through this writable copy, so another set of functions can stand
// in for SDL's. It must be in place before a CInputSystem is constructed, because the constructor
// already opens joysticks through it.
Input_Joystick_Calls gInputJoystickCalls = INPUT_SDL_JOYSTICK_CALLS;
CMyJoyStick g_MyJoyStick[JOYSTICK_SLOT_COUNT];

CMyJoyStick::CMyJoyStick()
{
    Reset();
}

CMyJoyStick::~CMyJoyStick()
{
    FreeDevice();
}

// Forgets the device handle without closing it, which suits a handle that SDL has already closed.
// The preferred name goes too, so it has to be set again before the next CreateDevice if one is
// wanted.
void CMyJoyStick::Reset()
{
    device = nullptr;
    // SDL numbers joysticks from 0, so -1 matches none of them.
    index = -1;
    memset(buttons, 0, sizeof buttons);
    buttonCount = 0;
    preferredName[0] = '\0';
}

// A null name becomes the empty one, which CreateDevice takes as "any joystick".
void CMyJoyStick::SetPreferredName(const char *name)
{
    snprintf(preferredName, sizeof preferredName, "%s", name ? name : "");
}

// Tries the joysticks in SDL's order, passing over those another slot holds and, when a name is
// preferred, those with a different name or none. If opening one fails, the search goes on to the
// next. A slot that already has a device keeps it and answers true.
bool CMyJoyStick::CreateDevice()
{
    const int count = gInputJoystickCalls.count();
    for (int i = 0; i < count && !device; ++i) {
        if (Slot_Holds(i))
            continue;
        const char *name = gInputJoystickCalls.name(i);
        if (preferredName[0] != '\0' && (!name || strcasecmp(name, preferredName) != 0))
            continue;
        device = gInputJoystickCalls.open(i);
        if (device) {
            index = i;
            const int n = gInputJoystickCalls.buttons(device);
            // The count is held between 0 and JOYSTICK_BUTTON_COUNT because UpdateButtons uses it
            // to index the fixed buttons array.
            buttonCount = n < 0 ? 0 : (n > JOYSTICK_BUTTON_COUNT ? JOYSTICK_BUTTON_COUNT : n);
        }
    }
    return device != nullptr;
}

// Needs an open device; Read_Devices checks for one first. It overwrites the state of the last
// frame, including presses added from the event queue, so it must run before Take_Queued_Presses.
void CMyJoyStick::UpdateButtons()
{
    for (int i = buttonCount - 1; i >= 0; --i)
        buttons[i] = gInputJoystickCalls.button(device, i) ? 1 : 0;
}

void CMyJoyStick::FreeDevice()
{
    preferredName[0] = '\0';
}

void GetDefaultBindingsPathFileName(char *buffer, size_t size)
{
    snprintf(buffer, size, "%s/bindings.def", vesk_getprefpath());
}

void CreateFFEffects(CMyJoyStick *) {}
void StartFFEffect(void *) {}
void StopFFEffect(void *) {}

// Cuts the text just after its last separator: "/opt/game/lib.so" becomes "/opt/game/" and the
// answer is 10. Text without a separator stays whole. With a null module, size is not used and the
// buffer must already hold zero-terminated text.
DWORD GetModulePathName(HMODULE module, char *buffer, DWORD size)
{
    if (!buffer)
        return 0;
    if (module)
        GetModuleFileName(module, buffer, size);
    char *last = nullptr;
    for (char *c = buffer; *c; ++c)
        if (*c == '/' || *c == '\\')
            last = c;
    if (last)
        last[1] = '\0';
    return static_cast<DWORD>(strlen(buffer));
}

HRESULT SetDIDwordProperty(DIRECTINPUTDEVICE *device, uintptr_t property, DWORD object, DWORD how, DWORD value)
{
    if (!device)
        return DIERR_INVALIDPARAM;
    DIPROPDWORD record;
    // DirectInput expects both sizes to be filled in: that of the whole record and that of its
    // header. The device gets a pointer to the header and finds the value behind it.
    record.diph.dwSize = sizeof(DIPROPDWORD);
    record.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    record.diph.dwObj = object;
    record.diph.dwHow = how;
    record.dwData = value;
    return device->SetProperty(property, &record.diph);
}

// The three modifier pointers stay null until createGameControls has made their bindings. Joystick
// controls come last, since only an opened device can tell how many buttons, axes and hats it has.
CInputSystem::CInputSystem() : enabled(true), altKey(nullptr), ctrlKey(nullptr), shiftKey(nullptr)
{
    memset(gMouseState, 0, sizeof gMouseState);
    memset(gKeyboardState, 0, sizeof gKeyboardState);
    Create_Keyboard_Controls();
    Create_Mouse_Controls();
    // Both slots start empty, as when the library is loaded: the host keeps
    // it loaded between missions and SDL, shut down after each, has closed
    // the joysticks the last mission opened (their handles are gone).
    for (CMyJoyStick &slot : g_MyJoyStick)
        slot.Reset();
    Open_Joysticks();
    for (int s = 0; s < JOYSTICK_SLOT_COUNT; ++s)
        if (g_MyJoyStick[s].device)
            Create_Joystick_Controls(s);
}

// The lists release their nodes: the bindings, then the controls.
CInputSystem::~CInputSystem() = default;

// New controls go to the head of the list, so if two share a name, findControl returns the one
// created later. The code is the control's place within its type: a key code, an offset into the
// mouse state, or the number of a joystick's button, axis or hat.
CInputControl *CInputSystem::createControl(const char *name, int type, int code, CMyJoyStick *device)
{
    // The list takes over the creation reference.
    CInputControl *c = new CInputControl(name, type, code, device);
    controls.insert(c, nullptr);
    return c;
}

// Collects 201 key codes first and then creates one control for each: 26 letters, 10 digits, 15
// plain keys, 37 from the keypad to F12, 17 later keys and 96 international ones.
void CInputSystem::Create_Keyboard_Controls()
{
    std::vector<int> keys;
    for (int k = 'a'; k <= 'z'; ++k)
        keys.push_back(k);
    for (int k = '0'; k <= '9'; ++k)
        keys.push_back(k);
    keys.insert(keys.end(), std::begin(FIRST_PLAIN_KEYS), std::end(FIRST_PLAIN_KEYS));
    for (int k = SDLK_KP0; k <= SDLK_F12; ++k)
        if (k != KEYPAD_EQUALS)
            keys.push_back(k);
    keys.insert(keys.end(), std::begin(LATER_KEYS), std::end(LATER_KEYS));
    for (int k = INTERNATIONAL_FIRST; k <= INTERNATIONAL_LAST; ++k)
        keys.push_back(k);
    for (int k : keys) {
        const char *name = sdl_GetDirectXKeyName(k);
        // A key that has no name still gets a control, with an empty name in place of a null
        // pointer.
        createControl(name ? name : "", CONTROL_KEY, k);
    }
}

void CInputSystem::Create_Mouse_Controls()
{
    // The codes are byte offsets into gMouseState: the buttons start at 12, behind three 32-bit
    // motions. SDL's order is left, middle, right, so offset 13 is the middle button and 14 the
    // right one; Button 1 is therefore the right button and Button 2 the middle one.
    createControl("Mouse Button 0", CONTROL_MOUSE_BUTTON, 12);
    createControl("Mouse Button 1", CONTROL_MOUSE_BUTTON, 14);
    createControl("Mouse Button 2", CONTROL_MOUSE_BUTTON, 13);
    createControl("Mouse Button 3", CONTROL_MOUSE_BUTTON, 15);
    createControl("Mouse Button 4", CONTROL_MOUSE_BUTTON, 16);
    // The axes' codes are the byte offsets of the 32-bit x and y motions.
    createControl("Mouse X-Axis", CONTROL_MOUSE_AXIS, 0);
    createControl("Mouse Y-Axis", CONTROL_MOUSE_AXIS, 4);
}

// Each slot opens the joystick its preferred name (from the bindings file)
// names, else the first one not yet taken.
void CInputSystem::Open_Joysticks()
{
    char path[1024];
    GetDefaultBindingsPathFileName(path, sizeof path);
    for (int s = 0; s < JOYSTICK_SLOT_COUNT; ++s) {
        CMyJoyStick &slot = g_MyJoyStick[s];
        char key[16], name[PROFILE_NAME_SIZE];
        snprintf(key, sizeof key, "Joystick%u", static_cast<unsigned>(s));
        // Without an entry in the file the name becomes "None", which is compared like any other
        // name. It normally matches no joystick, and the second attempt below then takes the first
        // free one.
        GetPrivateProfileString("Custom", key, "None", name, sizeof name, path);
        slot.SetPreferredName(name);
        // The second attempt is made only if a name was set: with an empty name the first attempt
        // has already tried every free joystick.
        if (!slot.CreateDevice() && slot.GetPreferredName()[0] != '\0') {
            slot.SetPreferredName(nullptr);
            slot.CreateDevice();
        }
    }
}

// The slot must have an open device. The names built here, such as "Joystick0 Button 3", are what
// a bindings file has to use, since findControl compares whole names.
void CInputSystem::Create_Joystick_Controls(int s)
{
    CMyJoyStick &slot = g_MyJoyStick[s];
    char name[INPUT_NAME_SIZE * 2];
    for (int i = 0; i < slot.buttonCount; ++i) {
        snprintf(name, sizeof name, "Joystick%u Button %d", static_cast<unsigned>(s), i);
        createControl(name, CONTROL_JOY_BUTTON, i, &slot);
    }
    const int axes = gInputJoystickCalls.axes(slot.device);
    for (int i = 0; i < axes; ++i) {
        const char *axis = Joystick_MapAxis(i);
        snprintf(name, sizeof name, "Joystick%u %s", static_cast<unsigned>(s), axis ? axis : "");
        createControl(name, CONTROL_JOY_AXIS, i, &slot);
    }
    const int hats = gInputJoystickCalls.hats(slot.device);
    for (int i = 0; i < hats; ++i) {
        snprintf(name, sizeof name, "Joystick%u POV %d", static_cast<unsigned>(s), i);
        createControl(name, CONTROL_JOY_HAT, i, &slot);
    }
}

// --- Synthetic input ---------------------------------------------------------
namespace {

// Laid out like gKeyboardState and gMouseState, so a code serves as the index in both. Keys and
// buttons stay set from frame to frame until they are released or cleared.
uint8_t gSyntheticKeys[KEYBOARD_STATE_SIZE];
uint8_t gSyntheticButtons[MOUSE_STATE_SIZE];
int32_t gSyntheticMotion[2];

// Held keys and buttons join the devices' reading; the motion is spent.
void Add_Synthetic_Input()
{
    for (int k = 0; k < KEYBOARD_STATE_SIZE; ++k)
        gKeyboardState[k] |= gSyntheticKeys[k];
    for (int b = MOUSE_BUTTON_OFFSET; b < MOUSE_STATE_SIZE; ++b)
        gMouseState[b] |= gSyntheticButtons[b];
    int32_t motion[2];
    // The motion is stored as 32-bit numbers inside a byte array, so it is copied out, added to
    // and copied back. A device motion of 5 with a synthetic 10 reads as 15 in this frame; the
    // next frame has the device's motion alone.
    memcpy(motion, gMouseState, sizeof motion);
    motion[0] += gSyntheticMotion[0];
    motion[1] += gSyntheticMotion[1];
    memcpy(gMouseState, motion, sizeof motion);
    gSyntheticMotion[0] = gSyntheticMotion[1] = 0;
}

}   // namespace

// The hold is combined with the device's state by OR, so releasing it here does not release a key
// that the player is holding down.
void Synthetic_Input_Hold(int type, int code, bool down)
{
    if (type == CONTROL_KEY && code >= 0 && code < KEYBOARD_STATE_SIZE)
        gSyntheticKeys[code] = down ? 1 : 0;
    else if (type == CONTROL_MOUSE_BUTTON && code >= MOUSE_BUTTON_OFFSET && code < MOUSE_STATE_SIZE)
        gSyntheticButtons[code] = down ? 1 : 0;
}

// Motions add up until the next reading: calls with 3 and 4 move the mouse by 7 in one frame.
void Synthetic_Input_Motion(int dx, int dy)
{
    gSyntheticMotion[0] += dx;
    gSyntheticMotion[1] += dy;
}

// Takes effect at the next reading; what has already been merged into the current frame's state
// stays there.
void Synthetic_Input_Clear()
{
    memset(gSyntheticKeys, 0, sizeof gSyntheticKeys);
    memset(gSyntheticButtons, 0, sizeof gSyntheticButtons);
    gSyntheticMotion[0] = gSyntheticMotion[1] = 0;
}
// --- End of synthetic input --------------------------------------------------

void CInputSystem::Read_Devices()
{
    int x = 0, y = 0;
    // SDL reports the motion since the previous call, so a second call elsewhere in the frame
    // would take motion away from the bindings.
    const Uint8 mask = SDL_GetRelativeMouseState(&x, &y);
    const int32_t motion[3] = {x, y, 0};
    memcpy(gMouseState, motion, sizeof motion);
    // Bit 0 of the mask is the left button, bit 1 the middle and bit 2 the right. A mask of 5
    // therefore sets the bytes at 12 and 14 and clears the other three.
    for (int b = 0; b < 5; ++b)
        gMouseState[MOUSE_BUTTON_OFFSET + b] = (mask >> b) & 1;
    int keyCount = 0;
    const Uint8 *keys = SDL_GetKeyState(&keyCount);
    // Cleared first, so that codes beyond SDL's key count read as up; the copy takes no more than
    // the smaller of the two arrays holds.
    memset(gKeyboardState, 0, sizeof gKeyboardState);
    if (keys)
        memcpy(gKeyboardState, keys, keyCount < KEYBOARD_STATE_SIZE ? keyCount : KEYBOARD_STATE_SIZE);
    for (CMyJoyStick &slot : g_MyJoyStick)
        if (slot.device)
            slot.UpdateButtons();
    // Must come last, because the readings above overwrite the arrays instead of adding to them.
    Add_Synthetic_Input();
}

// Presses queued since the last frame, 32 events at a time, so that a press
// that began and ended between two frames reads as down for one frame:
// key-down events go to the special keys, then to the game's keys. Other
// events stay queued for the main loop.
void CInputSystem::Take_Queued_Presses()
{
    // Only presses are taken. Releases need no handling here, because the next frame's reading of
    // the devices shows the key or button as up.
    const Uint32 mask =
        SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_MOUSEBUTTONDOWN) | SDL_EVENTMASK(SDL_JOYBUTTONDOWN);
    SDL_Event events[EVENT_BATCH];
    int n;
    // A negative result, SDL's sign of an error, ends the loop as an empty queue does.
    while ((n = SDL_PeepEvents(events, EVENT_BATCH, SDL_GETEVENT, mask)) > 0) {
        for (int i = 0; i < n; ++i) {
            const SDL_Event &e = events[i];
            if (e.type == SDL_KEYDOWN) {
                // The handlers work on a copy of the key, and the state below is indexed from that
                // same copy once they have run.
                SDL_keysym key = e.key.keysym;
                if (!HandleSpecialKeys(&key))
                    HandleGameKey(&key);
                // Set even when a handler has taken the key, so a binding on that key sees the
                // press as well. The range check keeps an unusual key code out of the array.
                if (key.sym >= 0 && key.sym < KEYBOARD_STATE_SIZE)
                    gKeyboardState[key.sym] = 1;
            } else if (e.type == SDL_MOUSEBUTTONDOWN) {
                // SDL counts mouse buttons from 1: the right button, 3, gives offset 12 + 3 - 1 =
                // 14, the same byte that Read_Devices uses for it.
                const int offset = e.button.button + MOUSE_BUTTON_OFFSET - 1;
                if (offset >= MOUSE_BUTTON_OFFSET && offset < MOUSE_STATE_SIZE)
                    gMouseState[offset] = 1;
            } else if (e.type == SDL_JOYBUTTONDOWN && e.jbutton.button < JOYSTICK_BUTTON_COUNT) {
                for (CMyJoyStick &slot : g_MyJoyStick) {
                    // The event carries SDL's joystick index, not the slot's number; slot 0 may
                    // well hold joystick 1.
                    if (slot.device && slot.index == e.jbutton.which) {
                        slot.buttons[e.jbutton.button] = 1;
                        break;
                    }
                }
            }
        }
    }
}

// The devices are read before the queue because the reading would wipe out the queued presses.
void CInputSystem::update()
{
    Read_Devices();
    Take_Queued_Presses();
    Global_Sys_MouseL = gMouseState[MOUSE_BUTTON_OFFSET] != 0;
    // Offset 2 from the first button is the right one; offset 1 is the middle.
    Global_Sys_MouseR = gMouseState[MOUSE_BUTTON_OFFSET + 2] != 0;
    SDL_GetMouseState(&Global_Sys_MouseX, &Global_Sys_MouseY);
    // Disabled controls stop only the bindings: the devices are still sampled, the key handlers
    // still run, and the pointer globals above stay current.
    if (!enabled)
        return;
    for (CInputBinding *b = bindings.getHead(); b; b = b->getNext())
        b->update();
}

CInputControl *CInputSystem::findControl(const char *name)
{
    if (!name)
        return nullptr;
    for (CInputControl *c = controls.getHead(); c; c = c->getNext())
        if (strcasecmp(c->getName(), name) == 0)
            return c;
    return nullptr;
}

// Unlike the search by whole name, this one respects upper and lower case, and pattern must not be
// null.
CInputControl *CInputSystem::findControl(const char *pattern, int type)
{
    for (CInputControl *c = controls.getHead(); c; c = c->getNext())
        if (c->getType() == type && strstr(c->getName(), pattern))
            return c;
    return nullptr;
}

// The inner loop begins with the listed binding itself and then follows its links, since the later
// members of a chain are not in the list.
CInputBinding *CInputSystem::findBinding(const char *name)
{
    if (!name)
        return nullptr;
    for (CInputBinding *b = bindings.getHead(); b; b = b->getNext())
        for (CInputBinding *m = b; m; m = m->getLinkNext())
            if (strcasecmp(m->getDescription(), name) == 0)
                return m;
    return nullptr;
}

CInputBinding *CInputSystem::createBinding(const char *name, int kind)
{
    CInputBinding *b = new CInputBinding(name, kind);
    bindings.insert(b, nullptr);
    return b;
}

CInputBinding *CInputSystem::createSignedBinding(const char *name, int kind, bool positive)
{
    CInputBinding *b = new CSignedInputBinding(name, kind, positive);
    bindings.insert(b, nullptr);
    return b;
}

// The second binding hangs on the first one's chain and is not inserted in the list, so
// getBindingCount counts the pair as one. Code that must reach every binding has to walk
// getLinkNext too.
CInputBinding *CInputSystem::createBinding(const char *name1, const char *name2, int kind)
{
    if (kind != BINDING_AXIS)
        return nullptr;
    CInputBinding *first = createBinding(name1, kind);
    first->link(new CInputBinding(name2, BINDING_AXIS));
    return first;
}

// The names are linked in the order given. As with the pair, only the first enters the list.
CInputBinding *CInputSystem::createBinding(const char *name1, const char *name2, const char *name3, const char *name4,
                                           int kind)
{
    if (kind != BINDING_HAT_HOLD)
        return nullptr;
    CInputBinding *first = createBinding(name1, kind);
    for (const char *name : {name2, name3, name4})
        first->link(new CInputBinding(name, kind));
    return first;
}

// Bindings that have a modifier of their own are left out. With the bare Enter and Shift+Enter on
// the same control, only the bare one is marked, so that holding Shift does not set off both.
void CInputSystem::SetBindingStandAlone(CInputControl *control)
{
    for (CInputBinding *b = bindings.getHead(); b; b = b->getNext())
        for (CInputBinding *m = b; m; m = m->getLinkNext())
            if (m->getControl() == control && !m->GetCombined())
                m->SetStandAlone(true);
}

// While the controls were off (the console open), the bindings saw nothing:
// their last sample is from before. The key that gives them back, the Enter
// that sends a chat line, is still down in the next frame; a binding of the
// bare key whose last sample was silenced by a modifier (the bare Enter
// under the team chat's Shift+Enter) would take it for a new press and open
// the all-chat line again. Every binding takes the controls as they stand.
void CInputSystem::enableControls()
{
    for (CInputBinding *b = bindings.getHead(); b; b = b->getNext())
        for (CInputBinding *m = b; m; m = m->getLinkNext())
            m->settle();
    enabled = true;
}

// update skips the bindings from here on, so the zero set now stays until enableControls.
void CInputSystem::disableControls()
{
    for (CInputBinding *b = bindings.getHead(); b; b = b->getNext())
        b->setValue(0);
    enabled = false;
}

// The parameter is not used. If the file cannot be opened, the bindings still exist, but this call
// ties none of them to a control.
bool CInputSystem::loadBindings(bool)
{
    char path[1024];
    GetDefaultBindingsPathFileName(path, sizeof path);
    FILE *file = fopen(path, "rb");
    if (!file) {
        mt7_log(1, "CInputSystem::loadBindings: %s not found", path);
        return false;
    }
    const std::string text = Bindings_File_Text(file);
    fclose(file);
    return loadBindingsText(text.data(), text.size());
}

// Words that are not keywords (section names, braces, the joystick profile
// lines) are passed over; a line that names no binding or no control
// changes nothing.
bool CInputSystem::loadBindingsText(const char *bytes, size_t length)
{
    // Works on a private copy, with null bytes treated as empty text. The lexer moves a cursor
    // through this buffer, so the string must not be resized once the cursor is set.
    std::string text(bytes ? bytes : "", bytes ? length : 0);
    text.resize(strnlen(text.c_str(), text.size()));
    char *cursor = &text[0];
    Lexical_Class<STATE_FILE_TOKEN> lexer(Bindings_File_Keywords);
    // The binding that the following lines apply to. An unknown name sets it to null, so the lines
    // after it are dropped instead of changing the binding before.
    CInputBinding *current = nullptr;
    char word[LEXICAL_STRING_SIZE];
    STATE_FILE_TOKEN token;
    while ((token = lexer.Get_Token(&cursor)) != STATE_FILE_END) {
        switch (static_cast<int>(token)) {
        case BINDINGS_WORD:
            lexer.Get_String(&cursor, word, sizeof word);
            current = findBinding(word);
            break;
        case CONTROL_WORD:
            // The word is read even when there is no current binding; otherwise the lexer would
            // meet it next as a token of its own.
            lexer.Get_String(&cursor, word, sizeof word);
            if (current)
                current->bindControl(this, findControl(word));
            break;
        case INVERTED_WORD:
            if (current)
                current->setInverted(true);
            break;
        case SENSITIVITY_WORD: {
            lexer.Get_String(&cursor, word, sizeof word);
            float number = 0;
            // Sensitivity counts only after a control has been bound, not for a hat, and only if
            // the word starts with a number. The stored value is doubled: 0.75 in the file becomes
            // 1.5.
            if (current && current->getControl() && current->getControlType() != CONTROL_JOY_HAT &&
                sscanf(word, "%f", &number) == 1)
                current->setSensitivity(2 * number);
            break;
        }
        case LINK_WORD: {
            lexer.Get_String(&cursor, word, sizeof word);
            CInputBinding *modifier = findBinding(word);
            // The modifier is set first, so that SetBindingStandAlone sees the current binding as
            // combined and passes over it. It works from the control bound at this moment, so the
            // control's line has to come before the link's.
            if (current && modifier) {
                current->setCombinedBinding(modifier);
                SetBindingStandAlone(current->getControl());
            }
            break;
        }
        default: break;
        }
    }
    return true;
}

// Writes the listed bindings that have a control. The quoted name is padded to 48 characters:
// "Jump" with its quotes takes 6, then 42 spaces follow before the control's name. A longer name
// is not cut. The lines carry no keywords, and loadBindings reads a different file.
bool CInputSystem::saveBindings()
{
    FILE *file = fopen("bindings.usr", "w");
    if (!file)
        return false;
    for (CInputBinding *b = bindings.getHead(); b; b = b->getNext()) {
        if (!b->getControl())
            continue;
        const std::string quoted = std::string("\"") + b->getDescription() + "\"";
        fprintf(file, "%-*s\"%s\"\n", BINDINGS_LINE_FIELD, quoted.c_str(), b->getControl()->getName());
    }
    fclose(file);
    return true;
}

bool CInputSystem::saveControls()
{
    FILE *file = fopen("controls.usr", "w");
    if (!file)
        return false;
    for (CInputControl *c = controls.getHead(); c; c = c->getNext()) {
        // Each record is exactly 48 bytes, with the line break before the padding: a control named
        // A gives 4 bytes and 44 spaces. snprintf returns the full length even when it cuts, so
        // the count is capped; a name that long loses its end and its line break. The extra byte
        // holds the terminator.
        char record[BINDINGS_LINE_FIELD + 1];
        const int n = snprintf(record, sizeof record, "\"%s\"\n", c->getName());
        const int used = n < BINDINGS_LINE_FIELD ? n : BINDINGS_LINE_FIELD;
        fwrite(record, 1, used, file);
        for (int i = used; i < BINDINGS_LINE_FIELD; ++i)
            fputc(' ', file);
    }
    fclose(file);
    return true;
}

bool createGameControls()
{
    // Each mission's bindings hand out the hat's directions from "up" again:
    // the host keeps the library loaded between missions, and the next
    // mission's hat bindings would otherwise take directions past "left".
    Hat = 0;
    // The pointer is simply overwritten, so an earlier instance must have gone through
    // destroyGameControls first.
    gInputSystem = new CInputSystem;
    for (int i = 0; i < GAME_CONTROL_COUNT; ++i) {
        // A sign of 0 makes a plain binding; otherwise a signed one is made, positive when the
        // sign is above 0.
        const Game_Control &g = GAME_CONTROLS[i];
        *GAME_BINDING_GLOBALS[i] = g.sign == 0 ? gInputSystem->createBinding(g.name, g.kind)
                                               : gInputSystem->createSignedBinding(g.name, g.kind, g.sign > 0);
    }
    // These globals are filled by the loop above, so the modifiers can be handed over only now.
    gInputSystem->setAltKey(gamectrlAlt);
    gInputSystem->setCtrlKey(gamectrlCtrl);
    gInputSystem->setShiftKey(gamectrlShift);
    // Comes last because the file's lines look up bindings and controls by name, and both must
    // exist by then.
    return gInputSystem->loadBindings(true);
}

// Drops the reference that createGameControls obtained. With no input system it only sets the
// globals to null, so calling it twice does no harm.
void destroyGameControls()
{
    if (gInputSystem)
        gInputSystem->Release();
    gInputSystem = nullptr;
    // The bindings went with the input system: the globals that named them
    // must not outlive it (a unit reading its controls would read freed ones).
    for (int i = 0; i < GAME_CONTROL_COUNT; ++i)
        *GAME_BINDING_GLOBALS[i] = nullptr;
}

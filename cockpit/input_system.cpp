#include "cockpit/input_system.h"

#include "gameobjs/world/special_keys.h"
#include "util/game_controls.h"

#include <SDL.h>
#include <strings.h>

#include <cstring>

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
static_assert(GAME_BINDING_COUNT == GAME_CONTROL_COUNT, "one global per shared game control");
static_assert(int(GAME_CONTROL_PRESS) == int(BINDING_PRESS) && int(GAME_CONTROL_HOLD) == int(BINDING_HOLD) &&
                  int(GAME_CONTROL_AXIS) == int(BINDING_AXIS),
              "the shared kinds are the bindings' own");

}   // namespace

CInputSystem::CInputSystem() : enabled(true), altKey(nullptr), ctrlKey(nullptr), shiftKey(nullptr) {}

CInputSystem::~CInputSystem()
{
    for (CInputBinding *b : bindings)
        b->Release();
    for (CInputControl *c : controls)
        c->Release();
}

namespace {

// Presses queued since the last frame, 32 events at a time: key-down events
// go to the special keys, then to the game's keys. Other events stay queued
// for the main loop.
void Take_Queued_Presses()
{
    const Uint32 mask =
        SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_MOUSEBUTTONDOWN) | SDL_EVENTMASK(SDL_JOYBUTTONDOWN);
    SDL_Event events[32];
    int n;
    while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, mask)) > 0)
        for (int i = 0; i < n; ++i)
            if (events[i].type == SDL_KEYDOWN && !HandleSpecialKeys(&events[i].key.keysym))
                HandleGameKey(&events[i].key.keysym);
}

}   // namespace

void CInputSystem::update()
{
    Take_Queued_Presses();
    if (!enabled)
        return;
    for (CInputControl *c : controls)
        c->update();
    for (CInputBinding *b : bindings)
        b->update();
}

CInputControl *CInputSystem::findControl(const char *name)
{
    for (CInputControl *c : controls)
        if (strcasecmp(c->getName(), name) == 0)
            return c;
    return nullptr;
}

CInputControl *CInputSystem::findControl(const char *pattern, int type)
{
    for (CInputControl *c : controls)
        if (c->getType() == type && strstr(c->getName(), pattern))
            return c;
    return nullptr;
}

CInputBinding *CInputSystem::findBinding(const char *name)
{
    for (CInputBinding *b : bindings)
        if (strcasecmp(b->getDescription(), name) == 0)
            return b;
    return nullptr;
}

CInputBinding *CInputSystem::createBinding(const char *name, int kind)
{
    CInputBinding *b = new CInputBinding(name, kind);
    bindings.insert(bindings.begin(), b);
    return b;
}

CInputBinding *CInputSystem::createSignedBinding(const char *name, int kind, bool positive)
{
    CInputBinding *b = new CSignedInputBinding(name, kind, positive);
    bindings.insert(bindings.begin(), b);
    return b;
}

void CInputSystem::disableControls()
{
    for (CInputBinding *b : bindings)
        b->setValue(0);
    enabled = false;
}

bool CInputSystem::loadBindings(bool)
{
    return false;
}

bool createGameControls()
{
    gInputSystem = new CInputSystem;
    for (int i = 0; i < GAME_CONTROL_COUNT; ++i) {
        const Game_Control &g = GAME_CONTROLS[i];
        *GAME_BINDING_GLOBALS[i] = g.sign == 0 ? gInputSystem->createBinding(g.name, g.kind)
                                               : gInputSystem->createSignedBinding(g.name, g.kind, g.sign > 0);
    }
    gInputSystem->setAltKey(gamectrlAlt);
    gInputSystem->setCtrlKey(gamectrlCtrl);
    gInputSystem->setShiftKey(gamectrlShift);
    return gInputSystem->loadBindings(true);
}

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

#include "cockpit/input_system.h"

#include "gameobjs/special_keys.h"

#include <SDL.h>
#include <strings.h>

#include <cstring>

CInputSystem *gInputSystem = nullptr;

namespace {

enum {
    P = BINDING_PRESS,
    H = BINDING_HOLD,
    A = BINDING_AXIS
};
enum Sign {
    NONE,
    PLUS,
    MINUS
};

struct Game_Binding {
    const char *name;
    int kind;
    Sign sign;
    CInputBinding **global;
};

// The game bindings in creation order; their names are the bindings file's
// words.
const Game_Binding GAME_BINDINGS[GAME_BINDING_COUNT] = {
    {"CTRL", H, NONE, &gamectrlCtrl},
    {"ALT", H, NONE, &gamectrlAlt},
    {"SHIFT", H, NONE, &gamectrlShift},
    {"Forward", A, PLUS, &gamectrlForward},
    {"Backward", A, MINUS, &gamectrlBackward},
    {"Steer Left", A, PLUS, &gamectrlSteerLeft},
    {"Steer Right", A, MINUS, &gamectrlSteerRight},
    {"Side Step Left", A, PLUS, &gamectrlSideStepLeft},
    {"Side Step Right", A, MINUS, &gamectrlSideStepRight},
    {"Roll Left", A, PLUS, &gamectrlRollLeft},
    {"Roll Right", A, MINUS, &gamectrlRollRight},
    {"Increase Throttle", H, NONE, &gamectrlIncThrottle},
    {"Decrease Throttle", H, NONE, &gamectrlDecThrottle},
    {"Reverse Direction", P, NONE, &gamectrlReverse},
    {"1/3 Throttle", P, NONE, &gamectrlOneThirdThrottle},
    {"2/3 Throttle", P, NONE, &gamectrlTwoThirdThrottle},
    {"Full Throttle", P, NONE, &gamectrlFullThrottle},
    {"Full Stop", P, NONE, &gamectrlFullStop},
    {"Center Torso", P, NONE, &gamectrlCenterTorso},
    {"Weapon Fire", H, NONE, &gamectrlWeaponFire},
    {"Weapon Cycle", P, NONE, &gamectrlWeaponCycle},
    {"Target ReticleX", A, NONE, &gamectrlTargetReticleX},
    {"Target ReticleY", A, NONE, &gamectrlTargetReticleY},
    {"Change Weapon", P, NONE, &gamectrlChangeWeapon},
    {"Pick Up Weapon", P, NONE, &gamectrlPickUpWeapon},
    {"Change Grenade", P, NONE, &gamectrlChangeGrenade},
    {"Throw Grenade", P, NONE, &gamectrlThrowGrenade},
    {"Fire Artillery Strike", P, NONE, &gamectrlFireArtilleryStrike},
    {"Clear Artillery Target", P, NONE, &gamectrlClearArtilleryTarget},
    {"Target Cycle", P, NONE, &gamectrlTargetCycle},
    {"Previous Target", P, NONE, &gamectrlPrevTarget},
    {"Nearest Enemy", P, NONE, &gamectrlNearEnemy},
    {"Target Friendly", P, NONE, &gamectrlTargetFriend},
    {"Targeting OFF", P, NONE, &gamectrlTargetOnOff},
    {"Target At Reticle", P, NONE, &gamectrlDropMarker},
    {"Laser Targeting", H, NONE, &gamectrlLaserTarget},
    {"Radar Zoom", P, NONE, &gamectrlRadarZoom},
    {"Active Radar Config", P, NONE, &gamectrlActiveRadarSystem},
    {"Imaging System", P, NONE, &gamectrlImagingSelect},
    {"Tactical Map", P, NONE, &gameTacticalMap},
    {"Artillery Strike", P, NONE, &gamectrlArtillery},
    {"Select Nav Point", P, NONE, &gamectrlNavPointSelect},
    {"Goals", P, NONE, &gamectrlGoals},
    {"HUD Display ON-OFF", P, NONE, &gamectrlHudOnOff},
    {"Console Display Toggle", P, NONE, &gamectrlConsoleOnOff},
    {"Stats Display Toggle", P, NONE, &gamectrlStatsOnOff},
    {"HUD Color", P, NONE, &gamectrlHudColor},
    {"ECM Enable", P, NONE, &gamectrlECM},
    {"Jump Jets", P, NONE, &gamectrlJumpJet},
    {"Jump", P, NONE, &gamectrlJump},
    {"Crouch", P, NONE, &gamectrlCrouch},
    {"Stand Up", P, NONE, &gamectrlStandUp},
    {"Wheels", P, NONE, &gamectrlWheels},
    {"Zoom In", H, NONE, &gamectrlZoomIn},
    {"Zoom Out", H, NONE, &gamectrlZoomOut},
    {"Reset Zoom", P, NONE, &gamectrlResetZoom},
    {"External Tracking", P, NONE, &gamectrlExternalTrack},
    {"Camera Left", H, NONE, &gamectrlCameraLeft},
    {"Camera Right", H, NONE, &gamectrlCameraRight},
    {"Camera Up", H, NONE, &gamectrlCameraUp},
    {"Camera Down", H, NONE, &gamectrlCameraDown},
    {"Options", P, NONE, &gamectrlOptions},
    {"Snap Shoot", P, NONE, &gamectrlSnapShoot},
    {"Pause Game", P, NONE, &gamectrlPause},
    {"Abort", P, NONE, &gamectrlAbort},
    {"General Chat", P, NONE, &gamectrlGeneralChat},
    {"Team Chat", P, NONE, &gamectrlTeamChat},
    {"User Taunt 1", P, NONE, &gamectrlUserTaunt1},
    {"User Taunt 2", P, NONE, &gamectrlUserTaunt2},
    {"User Taunt 3", P, NONE, &gamectrlUserTaunt3},
    {"User Taunt 4", P, NONE, &gamectrlUserTaunt4},
    {"User Taunt 5", P, NONE, &gamectrlUserTaunt5},
    {"User Taunt 6", P, NONE, &gamectrlUserTaunt6},
    {"User Taunt 7", P, NONE, &gamectrlUserTaunt7},
    {"User Taunt 8", P, NONE, &gamectrlUserTaunt8},
    {"Command Group", P, NONE, &gamectrlCommandingGroup},
    {"Squad Fire At Will", P, NONE, &gamectrlSquadFireAtWill},
    {"Squad Regroup", P, NONE, &gamectrlSquadRegroup},
    {"Squad Hold Ground", P, NONE, &gamectrlSquadHoldGround},
    {"Squad Defend My Target", P, NONE, &gamectrlSquadDefendMyTarget},
    {"Squad Attack My Target", P, NONE, &gamectrlSquadAttackMyTarget},
    {"Squad Goto Checkpoint", P, NONE, &gamectrlSquadGotoCheckpoint},
    {"POV_UP", H, NONE, &gamectrlHatUp},
    {"POV_LEFT", H, NONE, &gamectrlHatLeft},
    {"POV_DOWN", H, NONE, &gamectrlHatDown},
    {"POV_RIGHT", H, NONE, &gamectrlHatRight},
    {"Save Game", P, NONE, &gamectrlSave},
};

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
    for (const Game_Binding &g : GAME_BINDINGS)
        *g.global = g.sign == NONE ? gInputSystem->createBinding(g.name, g.kind)
                                   : gInputSystem->createSignedBinding(g.name, g.kind, g.sign == PLUS);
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
}

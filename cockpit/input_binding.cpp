#include "cockpit/input_binding.h"

#include <cstdio>

namespace {

void Binding_Copy_Name(char *out, const char *name)
{
    snprintf(out, INPUT_NAME_SIZE, "%s", name ? name : "");
}

}   // namespace

CInputControl::CInputControl(const char *name, int type_, int code_)
    : CMetaClass(name), type(type_), code(code_), value(0), chainNext(nullptr)
{
    Binding_Copy_Name(controlName, name);
}

void CInputControl::update() {}

CInputBinding::CInputBinding(const char *name, int kind_)
    : CMetaClass(name), control(nullptr), prevValue(0), value(0), kind(kind_), inverted(false), sensitivity(0.5f)
{
    Binding_Copy_Name(description, name);
}

void CInputBinding::update()
{
    // Without controls nothing changes.
    if (!control)
        return;
}

CInputBinding *gamectrlCtrl, *gamectrlAlt, *gamectrlShift;
CInputBinding *gamectrlForward, *gamectrlBackward, *gamectrlSteerLeft, *gamectrlSteerRight;
CInputBinding *gamectrlSideStepLeft, *gamectrlSideStepRight, *gamectrlRollLeft, *gamectrlRollRight;
CInputBinding *gamectrlIncThrottle, *gamectrlDecThrottle, *gamectrlReverse;
CInputBinding *gamectrlOneThirdThrottle, *gamectrlTwoThirdThrottle, *gamectrlFullThrottle, *gamectrlFullStop;
CInputBinding *gamectrlCenterTorso, *gamectrlWeaponFire, *gamectrlWeaponCycle;
CInputBinding *gamectrlTargetReticleX, *gamectrlTargetReticleY;
CInputBinding *gamectrlChangeWeapon, *gamectrlPickUpWeapon, *gamectrlChangeGrenade, *gamectrlThrowGrenade;
CInputBinding *gamectrlFireArtilleryStrike, *gamectrlClearArtilleryTarget;
CInputBinding *gamectrlTargetCycle, *gamectrlPrevTarget, *gamectrlNearEnemy, *gamectrlTargetFriend;
CInputBinding *gamectrlTargetOnOff, *gamectrlDropMarker, *gamectrlLaserTarget, *gamectrlRadarZoom;
CInputBinding *gamectrlActiveRadarSystem, *gamectrlImagingSelect, *gameTacticalMap, *gamectrlArtillery;
CInputBinding *gamectrlNavPointSelect, *gamectrlGoals, *gamectrlHudOnOff, *gamectrlConsoleOnOff;
CInputBinding *gamectrlStatsOnOff, *gamectrlHudColor, *gamectrlECM, *gamectrlJumpJet, *gamectrlJump;
CInputBinding *gamectrlCrouch, *gamectrlStandUp, *gamectrlWheels;
CInputBinding *gamectrlZoomIn, *gamectrlZoomOut, *gamectrlResetZoom, *gamectrlExternalTrack;
CInputBinding *gamectrlCameraLeft, *gamectrlCameraRight, *gamectrlCameraUp, *gamectrlCameraDown;
CInputBinding *gamectrlOptions, *gamectrlSnapShoot, *gamectrlPause, *gamectrlAbort;
CInputBinding *gamectrlGeneralChat, *gamectrlTeamChat;
CInputBinding *gamectrlUserTaunt1, *gamectrlUserTaunt2, *gamectrlUserTaunt3, *gamectrlUserTaunt4;
CInputBinding *gamectrlUserTaunt5, *gamectrlUserTaunt6, *gamectrlUserTaunt7, *gamectrlUserTaunt8;
CInputBinding *gamectrlCommandingGroup, *gamectrlSquadFireAtWill, *gamectrlSquadRegroup;
CInputBinding *gamectrlSquadHoldGround, *gamectrlSquadDefendMyTarget, *gamectrlSquadAttackMyTarget;
CInputBinding *gamectrlSquadGotoCheckpoint;
CInputBinding *gamectrlHatUp, *gamectrlHatLeft, *gamectrlHatDown, *gamectrlHatRight;
CInputBinding *gamectrlSave;

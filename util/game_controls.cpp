/*
 * Holds the ordered table of control names and turns it into bindings through a function the
 * caller passes in. Registration walks the table from first to last and stores each returned
 * pointer at its row's index, so GAME_CONTROLS and gGameControls share one slot number.
 */
#include "util/game_controls.h"

// A row's position is its slot: "CTRL" is 0, "Forward" 3 and "Save Game" 86. Inserting or moving a
// row renumbers others. An extra row fails to compile, but a missing one leaves the last entry
// with a null name.
const Game_Control GAME_CONTROLS[GAME_CONTROL_COUNT] = {
    {"CTRL", 0}, {"ALT", 0}, {"SHIFT", 0},
    {"Forward", 1}, {"Backward", 1}, {"Steer Left", 1}, {"Steer Right", 1},
    {"Side Step Left", 1}, {"Side Step Right", 1}, {"Roll Left", 1}, {"Roll Right", 1},
    {"Increase Throttle", 0}, {"Decrease Throttle", 0}, {"Reverse Direction", 0},
    {"1/3 Throttle", 0}, {"2/3 Throttle", 0}, {"Full Throttle", 0}, {"Full Stop", 0},
    {"Center Torso", 0}, {"Weapon Fire", 0}, {"Weapon Cycle", 0},
    {"Target ReticleX", 1}, {"Target ReticleY", 1},
    {"Change Weapon", 0}, {"Pick Up Weapon", 0}, {"Change Grenade", 0}, {"Throw Grenade", 0},
    {"Fire Artillery Strike", 0}, {"Clear Artillery Target", 0},
    {"Target Cycle", 0}, {"Previous Target", 0}, {"Nearest Enemy", 0}, {"Target Friendly", 0},
    {"Targeting OFF", 0}, {"Target At Reticle", 0}, {"Laser Targeting", 0},
    {"Radar Zoom", 0}, {"Active Radar Config", 0}, {"Imaging System", 0}, {"Tactical Map", 0},
    {"Artillery Strike", 0}, {"Select Nav Point", 0}, {"Goals", 0},
    {"HUD Display ON-OFF", 0}, {"Console Display Toggle", 0}, {"Stats Display Toggle", 0},
    {"HUD Color", 0}, {"ECM Enable", 0}, {"Jump Jets", 0}, {"Jump", 0}, {"Crouch", 0},
    {"Stand Up", 0}, {"Wheels", 0}, {"Zoom In", 0}, {"Zoom Out", 0}, {"Reset Zoom", 0},
    {"External Tracking", 0}, {"Camera Left", 0}, {"Camera Right", 0}, {"Camera Up", 0},
    {"Camera Down", 0}, {"Options", 0}, {"Snap Shoot", 0}, {"Pause Game", 0}, {"Abort", 0},
    {"General Chat", 0}, {"Team Chat", 0},
    {"User Taunt 1", 0}, {"User Taunt 2", 0}, {"User Taunt 3", 0}, {"User Taunt 4", 0},
    {"User Taunt 5", 0}, {"User Taunt 6", 0}, {"User Taunt 7", 0}, {"User Taunt 8", 0},
    {"Command Group", 0}, {"Squad Fire At Will", 0}, {"Squad Regroup", 0},
    {"Squad Hold Ground", 0}, {"Squad Defend My Target", 0}, {"Squad Attack My Target", 0},
    {"Squad Goto Checkpoint", 0},
    {"POV_UP", 0}, {"POV_LEFT", 0}, {"POV_DOWN", 0}, {"POV_RIGHT", 0},
    {"Save Game", 0},
};

// Null in each slot until Register_Game_Controls has run.
CInputBinding *gGameControls[GAME_CONTROL_COUNT];

// Calls create in slot order; a null it returns is stored as it is, and a repeated call replaces
// the pointers.
void Register_Game_Controls(CInputBinding *(*create)(const char *name, int type))
{
    for (int i = 0; i < GAME_CONTROL_COUNT; ++i)
        gGameControls[i] = create(GAME_CONTROLS[i].name, GAME_CONTROLS[i].type);
}

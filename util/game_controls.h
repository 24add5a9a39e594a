// The game bindings both deliverables register, in one table: the simulation
// builds its input system from it and the front end its binding-file
// keywords, so a binding's name and its slot number agree on both sides.
// Each deliverable hands in its own way of making a binding; this unit knows
// nothing of either input system.
#pragma once

class CInputBinding;

enum { GAME_CONTROL_COUNT = 87 };

struct Game_Control {
    const char *name;
    int type;   // 1 for a binding that reports an axis value, 0 for a button
};

// The bindings in registration order ("CTRL" first, "Save Game" last).
extern const Game_Control GAME_CONTROLS[GAME_CONTROL_COUNT];

// What createGameControls stored for each entry of GAME_CONTROLS (null for
// a binding the input system refused).
extern CInputBinding *gGameControls[GAME_CONTROL_COUNT];

// Calls create for every entry in order and stores each result.
void Register_Game_Controls(CInputBinding *(*create)(const char *name, int type));

// The game bindings, in one table that both deliverables compile: the
// simulation makes its input system's bindings from it and the front end
// the keywords of the binding files, so a binding's name and its slot number
// (its position here, "Abort" aside) agree on both sides. This unit knows
// nothing of either input system.
#pragma once

enum { GAME_CONTROL_COUNT = 87 };

// What a binding reports: one frame of 1 when pressed, 1 while held, or an
// axis value from -1 to 1 (the simulation's binding kinds).
enum { GAME_CONTROL_PRESS = 1, GAME_CONTROL_HOLD = 2, GAME_CONTROL_AXIS = 3 };

struct Game_Control {
    const char *name;
    int kind;
    int sign;   // for one direction of a shared axis: +1 or -1; else 0
};

// The bindings in registration order ("CTRL" first, "Save Game" last).
extern const Game_Control GAME_CONTROLS[GAME_CONTROL_COUNT];

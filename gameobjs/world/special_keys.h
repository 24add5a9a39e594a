// Keys the simulation answers itself before the game's bindings see them.
// The input system calls HandleSpecialKeys for every key-down event, on the
// main thread; a true answer means the key was taken.
#pragma once

#include <SDL.h>

// SDL's key code of the Print Screen key.
const int PRINT_SCREEN_KEY = 316;

// Print Screen writes the next numbered screenshot through the video device
// (nothing when no device is open) and is taken either way; any other key
// is left to the game.
bool HandleSpecialKeys(SDL_keysym *key);

// The game's own keys (typing into the open console); true when taken. The
// input system hands it the key-down events HandleSpecialKeys leaves.
bool HandleGameKey(SDL_keysym *key);

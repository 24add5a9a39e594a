// Display names of the SDL 1.2 key codes, as the key-binding screens, the
// keyboard device's key list and the shell's key records show them. The names
// are the host's own; both deliverables share them. Any thread may call.
#pragma once

// The name of an SDL 1.2 key code (an SDLKey value), or null when the code
// names no key. The text stays valid for the whole run.
const char *sdl_GetDirectXKeyName(int key);

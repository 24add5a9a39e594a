// The player's detail options as the start-up takes them from the shell's
// transfer block. The part-tree builder reads them while it makes parts.
// Main thread (and the multiplayer loading thread under the rendering lock).
#pragma once

// Whether window parts get the extra detail material layer; true at load.
extern bool DetailledTexturesEnable;

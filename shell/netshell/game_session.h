// The game's session after a network game: the lobby takes its connection
// back from it, reads what the game kept in it (its setup, the players'
// tallies: see handover.h), and then lets it go, its handle with it. A run
// plays any number of games one after another, and each takes a handle of
// the host's table: one kept after its game would leave the next launch
// without one.
#pragma once

#include "host/data_transfer.h"

class NETFunc;

// The library `net` takes the connection the game's session (the handle in
// sim) carried, and the session lets go of it; false when there is no
// session or no library.
bool ns_TakeBackConnection(NETFunc *net, const SimData *sim);
// Unregisters the game's session and frees it; SimData's handle becomes 0.
void ns_ReleaseGameSession(SimData *sim);

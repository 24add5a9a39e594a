#include "shell/netshell/lobby_globals.h"

NETFunc *g_netfunc = nullptr;
nf_GameSetup g_gamesetup;
nf_PlayerSetup g_playersetup;

/*
 * Defines the objects the lobby code shares, with the library pointer null at start.
 */
#include "shell/netshell/lobby_globals.h"

#include "shell/data/mt7_gearinfo.h"

NETFunc *g_netfunc = nullptr;
mt7_GearInfo g_gearinfo;
nf_GameSetup g_gamesetup;
nf_PlayerSetup g_playersetup;
nf_PlayerSetup g_rplayersetup;

// The lobby's globals that the hand-over reads: the library object, the
// current game setup and the local player's setup. The lobby shell owns
// them for the shell's run. UI thread only.
#pragma once

#include "shell/netshell/setup_records.h"

extern NETFunc *g_netfunc;
extern nf_GameSetup g_gamesetup;
extern nf_PlayerSetup g_playersetup;
// The gear record the lobby's gear lab edits.
class mt7_GearInfo;
extern mt7_GearInfo g_gearinfo;
// The setup of another player, as the lobby last received it (shown by the
// player editor, read only).
extern nf_PlayerSetup g_rplayersetup;

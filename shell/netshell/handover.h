// The hand-over of a lobby game to the simulation, and the switches between
// the shell's main menu and the lobby. LaunchGame moves the lobby's network
// session into a new Network_API (registered, its handle in SimData), keeps
// the lobby's records in it, fills SimData's multiplayer area from the game
// setup and the local player's setup, marks ShellData so that the next start
// of the shell returns to the lobby, and makes the shell end its loop with a
// launch. When the session object cannot be made or connected nothing is
// launched and an error line goes to the chat through the library's queue.
// UI thread only; the session's keep-alive thread runs from the hand-over on.
#pragma once

#include <vector>

#include "host/data_transfer.h"
#include "shell/netshell/list_records.h"
#include "shell/netshell/setup_records.h"

class mt7_ShellBase;
class Network_API;

// The simulation's game mode of a lobby game type (-1 outside 0 to 4).
int ns_GameMode(ns_GameSpecs::Type type);
// The connection kind, in the simulation's numbering (0 IPX, 1 Internet,
// 2 serial, 3 modem), of a transport setup; -1 without one or for an
// unknown type (that one logged).
int ns_ConnectionKind(const NETFunc::TransportSetup *setup);

// Fills SimData's multiplayer fields: world, the player's gear (from the
// shell's gear records, when a shell is given), cammo, game mode, team,
// limits, lives and flags. `me` is the local player as the library has him.
void ns_FillSimData(SimData *sim, const nf_GameSetup &game, const nf_PlayerSetup &player, const NETFunc::Player &me,
                    mt7_ShellBase *shell);

// Makes, connects and registers the game's session object while the
// player is still in the game's window, so that a launch that cannot go on
// leaves him there with the reason in its chat rather than with no screen;
// false, and an error line queued, when it cannot be made. The next
// hand-over takes the prepared session; true at once when one is prepared.
bool ns_PrepareHandOver(NETFunc *net, const nf_PlayerSetup &player);
// Closes a prepared session that no hand-over took.
void ns_DropPreparedHandOver();

// The whole hand-over with explicit parts (the prepared session, or one
// made now); false (nothing marked, nothing
// launched, an error line queued) when the session cannot be handed on.
bool ns_HandOver(NETFunc *net, const nf_GameSetup &game, const nf_PlayerSetup &player, ShellData *shellData,
                 SimData *sim, mt7_ShellBase *shell);

// Pumps the library until its status is `status` (8 when leaving the
// server), each message handed to the handlers and dropped, for at most
// deadlineMs milliseconds; true when the status was reached.
// The game setup the hand-over kept with the game's session (the
// Network_API of sim): false, and game unchanged, when there is no session
// or its setup does not read.
bool ns_TakeBackGameSetup(const SimData *sim, nf_GameSetup &game);
// Each player's statistics as the game's session last had them (its own
// tallies and those the others uploaded as their game ended), keyed by the
// player's network id; none without a session.
std::vector<nf_PlayerStat> ns_TakeBackTallies(const SimData *sim);

bool ns_AwaitStatus(NETFunc *net, int status, int deadlineMs);

// The lobby's game handed over from the lobby's globals and g_shellbase.
void LaunchGame();
// Sets the shell's lobby attribute.
void LeaveMainMenu();
// Rebuilds the shell's main menu and clears the lobby attribute.
void EnterMainMenu();

// PlayerStatsWindow (lobby window 12): the players' statistics of a
// multiplayer game in the table that fits the game's type, and for team
// games with flags the score totals of teams 1 and 2. It belongs to no
// screen: its owner chooses the tables (Update) and puts it over the current
// screen; OK and Cancel take it away. Each of its four tables applies the
// library's statistics messages on its own; the window listens to the same
// messages after them and keeps the totals current. It owns its controls
// and their actions. UI thread only.
#pragma once

#include <vector>

#include "host/net/netfunc.h"
#include "shell/netshell/game_catalogue.h"
#include "shell/netshell/list_records.h"
#include "shell/netshell/lobby_window.h"

class ns_PlayerStatsFlagListBox;

class PlayerStatsWindow : public ns_Window, public NETFunc::MessageHandler {
public:
    enum {
        kTitle = 1,
        kStatsTitle = 2,
        kPlayerTable = 3,
        kTeamTable = 4,
        kBeaconTable = 5,
        kFlagTable = 6,
        kTeam1Title = 7,
        kTeam1Score = 8,
        kTeam2Title = 9,
        kTeam2Score = 10,
        kOk = 12,
        kCancel = 13,
        kControlCount = 14,
    };

    explicit PlayerStatsWindow(OVU_ERRCODE *err);
    ~PlayerStatsWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    OVU_ERRCODE Idle() override { return OVU_ERRCODE_SUCCESS; }

    // The tables and totals of a game type; a type past 4 hides the totals
    // and leaves the tables as they were.
    void Update(ns_GameSpecs::Type type);
    // The score totals of teams 1 and 2 from the flag table's records.
    void UpdateTotals();
    // The tallies of the game just played, in place of what the tables
    // held: each table takes them as it takes the library's records.
    void ShowTallies(const std::vector<nf_PlayerStat> &tallies);
    // The statistics store, change and remove messages: totals again, true.
    bool Handle(NETFunc::Message *message) override;

    // OK and Cancel: the window leaves the lobby's current screen.
    class CloseAction : public ovu_Action {
    public:
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    };

private:
    ns_PlayerStatsFlagListBox *FlagTable() const;
    void LogTallies() const;
    void LogShownTables() const;
    void PutTable(int index, bool in);
};

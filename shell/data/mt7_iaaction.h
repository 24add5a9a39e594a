// The instant-action set-up: the player's fire team and the enemy's (five
// members each), which members take part, the number of fire teams and the
// terrain, kept in static members of mt7_iaAction for as long as the shell
// library is loaded; the screen's actions that edit them, the single-player
// menu's button that opens the screen, and the launch. Main thread only.
#pragma once

#include <string>

#include "shell/actions/mt7_uimaction.h"
#include "shell/data/mt7_squadconstruction.h"

class mt7_iaAction : public mt7_Action {
public:
    enum eTeam { ACTIONEERS = 0, ENEMIES = 1 };
    enum { ACTIONEERS_COUNT = 5, ENEMIES_COUNT = 5, MISSION_FILENAME_FIELD_LENGTH = 16 };

    // The first action made with a shell sizes the two teams.
    explicit mt7_iaAction(mt7_ShellBase *shell = nullptr);
    // Threat of the members taking part (status 0).
    static long CalculateTotalThreatValue(eTeam team);
    static mt7_Team *TeamOf(int team);

    static mt7_Team m_actioneers;
    static mt7_Team m_enemies;
    static bool m_b_teams_init;
    static int m_nfireteams;
    static std::string m_mission;
    static std::string m_missionfile;
};

// A member row's switch: the rows of both teams are radio buttons; the
// member of the row that is on is the one whose gear the gear button edits.
class mt7_iaActionPilotSwitch : public mt7_iaAction {
public:
    mt7_iaActionPilotSwitch(mt7_ShellBase *shell, eTeam team, int index, bool alwaysOn);
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    eTeam SetETeam(eTeam team);
    int SetIPilot(int index);
    bool SetAlwaysOn(bool on);

    static mt7_Pilot *m_active_pilot;
    static ovu_Control *m_active_switch;

protected:
    bool m_alwaysOn;
    eTeam m_eTeam;
    int m_iPilot;
    mt7_Team *m_team = nullptr;
    mt7_Pilot *m_pilot = nullptr;
};

// Whether a member of the player's team takes part; the first member (the
// player) always does.
class mt7_iaActionSquadSelect : public mt7_iaActionPilotSwitch {
public:
    using mt7_iaActionPilotSwitch::mt7_iaActionPilotSwitch;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_iaActionEnemySquadSelect : public mt7_iaActionSquadSelect {
public:
    using mt7_iaActionSquadSelect::mt7_iaActionSquadSelect;
};

class mt7_iaActionNFireTeamRanger : public mt7_iaAction {
public:
    using mt7_iaAction::mt7_iaAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_iaActionSelectTerrain : public mt7_iaAction {
public:
    using mt7_iaAction::mt7_iaAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// The instant-action mission list: choosing a mission in it does nothing
// until the launch reads the list.
class mt7_iaActionMissionSelect : public mt7_Action {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *, unsigned long, unsigned long) override {}
};

MT7_PLAIN_ACTION(mt7_uimActionSplashInstantAction);

class mt7_uimActionLaunchInstantAction : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    bool prepShellData();
    bool prepSimData();
};

// The action of the instant-action screen named by the action table for a
// slot, or null for another name.
ovu_Action *mt7_NewInstantActionAction(mt7_ShellBase *shell, const char *name, int slot);

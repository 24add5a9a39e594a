// The actions that end a visit to the menus and those that follow a
// mission: the campaign launch (its squad checks, the launch save, the
// transfer block and the simulation's command line), the debriefing that
// the entry action opens when the simulation returns, and the buttons that
// leave the debriefing. The actions are owned by the shell's action table or
// built on the stack; main thread only.
#pragma once

#include "host/data_transfer.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_uimaction.h"

class mt7_CharacterInfo;
class mt7_MissionInfo;

// The launch checks on the first team's present pilots against the current
// campaign mission: 1 when the rule is broken, 0 when it holds, -1 when the
// data to test is missing (the launch treats that as broken).
int mt7_IsMaxThreatExceeded(mt7_ShellBase *shell);
int mt7_IsMaxThreatPerGearExceeded(mt7_ShellBase *shell);
int mt7_IsMissingZeroGForSpace(mt7_ShellBase *shell);
int mt7_IsSquadIncomplete(mt7_ShellBase *shell);

// The mission record's result (fail, success, partial success) for the
// simulation's game result; -1 for none.
int mt7_MissionResultOf(int gameResult);

class mt7_uimActionLaunch : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    // false when the player's gear cannot be found (the block is then
    // partly written; the next launch rewrites every field it uses).
    bool PrepSimData(mt7_MissionInfo *mission);
    void PrepShellData();
};

// The training mission chosen in the training list: no checks and no save;
// the player flies under the training pilot's name, with the mission's own
// gear when it names one.
class mt7_uimActionLaunchTraining : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// A past mission from the load screen: a campaign save is loaded (opening a
// new branch when it is not the newest of its branch) and its mission is
// briefed; a simulation save is launched at once and resumed.
class mt7_uimActionLaunchPast : public mt7_uimActionLowGameEx {
public:
    using mt7_uimActionLowGameEx::mt7_uimActionLowGameEx;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void ExecuteMissionCheat(ovu_Control *control, unsigned long action, unsigned long data);
    void ExecuteInGame(ovu_Control *control, unsigned long action, const char *path, long index);
    // A shell save taken at a launch (path, its index in the pilot's save
    // list): it becomes the pilot's last save, a new branch when its entry is
    // branchable, and the mission is set up again.
    void ExecuteLaunchGame(ovu_Control *control, unsigned long action, const char *path, long index);
    // The same for a save taken on the return, with the result it recorded:
    // the mission that result leads to is set up.
    void ExecuteReturnGame(ovu_Control *control, unsigned long action, const char *path, const char *resultPath,
                           int result, long index);

private:
    void ExecuteShellSave(ovu_Control *control, unsigned long action, const char *path, long index, bool launched,
                          int result);
};

// The historical simulation's mission: the campaign's checks, no save, every
// squad mate fit.
class mt7_uimActionLaunchHistorical : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    bool prepShellData();
    bool prepSimData();
};

// Back to the main menu from any screen (the campaign debriefing's main-menu
// button): every screen hidden, the history emptied.
class mt7_uimActionRestart : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void ClearWindows();
    void ResetFlags();
};

// The restart that can first save the campaign (when asked to, once).
class mt7_uimActionRestartEx : public mt7_uimActionRestart {
public:
    using mt7_uimActionRestart::mt7_uimActionRestart;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    // Returns the previous setting.
    static int SetSaveWhenExecute(int save)
    {
        const int previous = m_bSaveWhenExecute;
        m_bSaveWhenExecute = save;
        return previous;
    }
    static int GetSaveWhenExecute() { return m_bSaveWhenExecute; }
    static int m_bSaveWhenExecute;
};

// The campaign debriefing's buttons: go on (continue, with the save after
// it), replay and resume. Going on rebuilds the history from the main menu
// through the single-player menu and the pilot screen to the briefing of
// the mission that follows.
class mt7_uimActionLowLeaveDebrief : public mt7_uimActionLowGameEx {
public:
    using mt7_uimActionLowGameEx::mt7_uimActionLowGameEx;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_uimActionLowLeaveDebriefSaveGame : public mt7_uimActionLowLeaveDebrief {
public:
    using mt7_uimActionLowLeaveDebrief::mt7_uimActionLowLeaveDebrief;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_uimActionLowLeaveDebriefReplay : public mt7_uimActionLowLeaveDebrief {
public:
    using mt7_uimActionLowLeaveDebrief::mt7_uimActionLowLeaveDebrief;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// Resumes the mission from the simulation's newest save of the launch.
class mt7_uimActionLowLeaveDebriefResume : public mt7_uimActionLowLeaveDebrief {
public:
    using mt7_uimActionLowLeaveDebrief::mt7_uimActionLowLeaveDebrief;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_uimActionLowLeaveDebriefTraining : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// The other modes' debriefing buttons: back to the mode's set-up screen
// (historical, instant action), to the main menu (multiplayer); the
// past-mission one does nothing.
MT7_PLAIN_ACTION(mt7_uimActionLowLeaveDebriefHistorical);
MT7_PLAIN_ACTION(mt7_uimActionLowLeaveDebriefInstantAction);
MT7_PLAIN_ACTION(mt7_uimActionLowLeaveDebriefMultiplayer);
MT7_PLAIN_ACTION(mt7_uimActionLowLeaveDebriefPast);

// The action the tables name for a slot, for the classes above; null for
// another name.
ovu_Action *mt7_NewLaunchAction(mt7_ShellBase *shell, const char *name);

// The menu actions: command objects bound to the controls of the shell's
// windows (the shell's action table owns them) or built on the stack and run
// directly by another action. mt7_uimAction also owns the static screen
// history: a screen is a list of windows over a background, and each screen
// change pushes what it hid, kept and showed on three stacks and its
// background on a fourth, so that mt7_uimActionBack can undo it. The stacks
// live as long as the library and carry across calls of shell_main.
// Main thread only; nothing here is locked.
#pragma once

#include "common/core/ovu_action.h"
#include "common/core/tech_wllist.h"
#include "shell/screens/mt7_tables.h"

class mt7_CharacterInfo;
class mt7_ShellBase;
class ovu_Control;
struct ShellData;
struct SimData;

// An ordered list of window numbers.
class mt7_eWindowList : public tech_WLList<EWINDOW> {
public:
    static const uint32_t kBlock = 20;
    mt7_eWindowList() : tech_WLList<EWINDOW>(kBlock) {}
    ~mt7_eWindowList() override { Flush(); }
    void Flush() { DeleteAll(); }
    bool Contains(int window) const { return Find(static_cast<EWINDOW>(window)) != nullptr; }
};

// A stack of window lists it owns; a null entry is a valid entry.
class mt7_transitionStack : public tech_WLList<mt7_eWindowList *> {
public:
    mt7_transitionStack() : tech_WLList<mt7_eWindowList *>(mt7_eWindowList::kBlock) {}
    ~mt7_transitionStack() override { Flush(); }
    void Push(mt7_eWindowList *list) { AddHead(list); }
    // The caller owns the list popped.
    mt7_eWindowList *Pop() { return IsEmpty() ? nullptr : RemoveHead(); }
    void Flush();
};

class mt7_eBackgroundStack : public tech_WLList<EBACKGROUND> {
public:
    mt7_eBackgroundStack() : tech_WLList<EBACKGROUND>(mt7_eWindowList::kBlock) {}
    void Push(int background) { AddHead(static_cast<EBACKGROUND>(background)); }
    int Pop() { return IsEmpty() ? 0 : RemoveHead(); }
    // 0 when empty.
    int Top() const { return IsEmpty() ? 0 : GetHead()->element; }
    void Flush() { DeleteAll(); }
};

class mt7_Action : public ovu_Action {
public:
    mt7_Action() = default;
    explicit mt7_Action(mt7_ShellBase *shell) : m_shell(shell) {}
    ~mt7_Action() override { m_shell = nullptr; }
    mt7_ShellBase *Shell() const { return m_shell; }

protected:
    mt7_ShellBase *m_shell = nullptr;
};

class mt7_uimAction : public mt7_Action {
public:
    using mt7_Action::mt7_Action;

    // Hides the windows of `list` (-1 ended), or of the current screen when
    // null, and records them on m_nontransitStack.
    static mt7_eWindowList *nontransit_Windows(mt7_ShellBase *shell, const int *list);
    // Records the windows of `list` (or a null entry) on m_transitStack.
    static mt7_eWindowList *transit_Windows(mt7_ShellBase *shell, const int *list);
    // Shows the windows of `list` in order and records them on m_newtransitStack.
    static mt7_eWindowList *newtransit_Windows(mt7_ShellBase *shell, const int *list);
    // The standard screen change: background, hide the current screen, a
    // null kept entry, show `list` and make it the current screen.
    static void ChangeScreen(mt7_ShellBase *shell, int background, const int *list);
    // Empties every stack and the current screen.
    static void FreshHistory();
    // The screen state as the library's load leaves it. The host keeps the
    // library loaded from one run of the front end to the next (across the
    // missions between them), and a run's screens are gone with its UI: a
    // history left from the last run would show them again on Back.
    static void ForgetLastRun();

    static mt7_transitionStack m_nontransitStack;
    static mt7_transitionStack m_transitStack;
    static mt7_transitionStack m_newtransitStack;
    static mt7_eWindowList m_currentTransition;
    static mt7_eBackgroundStack m_bgStack;
    static int m_current_popup;

protected:
    bool Runs(unsigned long action) const { return m_shell && action == 3; }
};

// A switch action makes one copy of itself per radio of a group.
class mt7_switchAction : public mt7_Action {
public:
    mt7_switchAction() = default;
    mt7_switchAction(mt7_ShellBase *shell, int control) : mt7_Action(shell), m_control(control) {}
    // A new action with the same shell for that control.
    virtual mt7_switchAction *Spawn(int control);
    int Control() const { return m_control; }

protected:
    int m_control = -1;
};

// The sound quality's radios, which no window of ours carries: a choice
// does nothing.
class mt7_switchSoundQualityAction : public mt7_switchAction {
public:
    using mt7_switchAction::mt7_switchAction;
    void Execute(ovu_Control *, unsigned long, unsigned long) override {}
    mt7_switchAction *Spawn(int control) override;
};

#define MT7_PLAIN_ACTION(name)                                                                     \
    class name : public mt7_uimAction {                                                            \
    public:                                                                                        \
        using mt7_uimAction::mt7_uimAction;                                                        \
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;     \
    }

MT7_PLAIN_ACTION(mt7_uimActionExit);
// The entry action: the main menu (data 0), and the return from a game
// (data the transfer block's in-game byte), which opens the debriefing of
// the game type. The handlers and Debrief live with the launch actions.
class mt7_uimActionEntry : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

    // One per game type; the simulation's block is not read.
    void handle_SinglePlayer(ShellData *shellData, SimData *simData);
    void handle_SinglePlayerTraining(ShellData *shellData);
    void handle_SinglePlayerPast(ShellData *shellData);
    void handle_SinglePlayerHistoricalSim(ShellData *shellData, SimData *simData);
    // No debriefing: the instant-action screen again.
    void handle_SinglePlayerInstantAction(ShellData *shellData, SimData *simData);
    // The lobby takes the player back.
    void handle_MultiPlayer(ShellData *shellData, SimData *simData);
    // The statistics and the body text of the debriefing windows.
    void Debrief(mt7_CharacterInfo *pilot, ShellData *shellData, const char *text, int showStats, int haveStats,
                 int accumulate);
};
MT7_PLAIN_ACTION(mt7_uimActionOptionsButton);
MT7_PLAIN_ACTION(mt7_uimActionSplashAllSinglesButton);
MT7_PLAIN_ACTION(mt7_uimActionSplashMultiPlayer);
MT7_PLAIN_ACTION(mt7_uimActionNetShellReturn);
MT7_PLAIN_ACTION(mt7_uimActionSplashCredit);

// The sound and graphics option windows.
MT7_PLAIN_ACTION(mt7_uimActionSound);
MT7_PLAIN_ACTION(mt7_uimActionSoundMusic);
MT7_PLAIN_ACTION(mt7_uimActionSoundDialog);
MT7_PLAIN_ACTION(mt7_uimActionSoundEffects);
MT7_PLAIN_ACTION(mt7_uimActionSoundShellVolume);
MT7_PLAIN_ACTION(mt7_uimActionSoundAccept);
MT7_PLAIN_ACTION(mt7_uimActionSoundCancel);
MT7_PLAIN_ACTION(mt7_uimActionSoundCD);
MT7_PLAIN_ACTION(mt7_uimActionGraphics);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsAccept);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsCancel);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsRunProfiler);
// The graphics window's detail rangers and resolution list do nothing when
// moved: the window takes their values on accept. The colour depth comes
// with the resolution's text and has no control of its own.
MT7_PLAIN_ACTION(mt7_uimActionGraphicsParticles);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsShadows);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsSpecularLighting);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsDetailTexture);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsTrilinearFiltering);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsScreenResolution);
MT7_PLAIN_ACTION(mt7_uimActionGraphicsColorDepth);
// The action the tables name for an action slot (a placeholder that logs for
// the screens still to come), null for an empty slot.
ovu_Action *mt7_NewSlotAction(mt7_ShellBase *shell, int slot);
// The option action of that class name, or null for another name.
ovu_Action *mt7_NewOptionAction(mt7_ShellBase *shell, const char *name);

// Starts the credits rolling in the credit box whatever the action code; no
// button of the tables carries it.
class mt7_ActionRoleCredit : public ovu_Action {
public:
    explicit mt7_ActionRoleCredit(mt7_ShellBase *shell) : m_shell(shell) {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    mt7_ShellBase *m_shell;
};

class mt7_uimActionBack : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void HandleSpecialPreTransitionCases();
    void HandleSpecialPostTransitionCases();

private:
    void RestartMenuSound();
};

class mt7_uimActionEscape : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    static bool IsEscapeUp() { return b_showing; }
    static bool b_showing;
};

// An action whose screen belongs to a later part of the front end: it says
// so in the log and changes nothing.
class mt7_uimActionNotYet : public mt7_uimAction {
public:
    mt7_uimActionNotYet(mt7_ShellBase *shell, const char *name) : mt7_uimAction(shell), m_name(name) {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    const char *m_name;
};

// Shows a dialog window as one more step of the screen history: the back
// action closes it and restores the screen beneath with its background.
void mt7_ShowDialogBox(mt7_ShellBase *shell, int window, int background);

// The campaign's road from the pilot screen to the launch button: the
// single-player entries (campaign pilot screen, historical simulation,
// training), the new-game and continue buttons that pick the next mission
// from the pilot's history or last save, the past-missions screen, the three
// mission lists, the briefing (summary, brief video and picture, threat
// limits, the away squad) and the squad detail screen where reserve pilots
// are ticked into the away squad. Also the small helpers that show the game
// options and the blank plates of the bottom bar. The actions are owned by
// the shell's action table or built on the stack; main thread only.
#pragma once

#include <string>
#include <vector>

#include "common/core/tech_wllist.h"
#include "shell/actions/mt7_uimaction.h"

class mt7_Campaign;
class mt7_CharacterInfo;
class mt7_MissionInfo;
class mt7_Pilot;
class mt7_SquadConstruction;
class mt7_Team;

// ---- helpers of the pilot and briefing screens -------------------------------------------------

// New game or (with a last save) load and continue; the load button also
// shows with the developers' mission switch.
void mt7_ShowGameOptions(mt7_ShellBase *shell, mt7_CharacterInfo *pilot);
void mt7_HideGameOptions(mt7_ShellBase *shell, mt7_CharacterInfo *pilot);
// The blank plates filling the gaps of the bottom bar: rows of six and five.
void mt7_ShowLow6Blanks(mt7_ShellBase *shell);
void mt7_HideLow6Blanks(mt7_ShellBase *shell);
void mt7_ShowLow5Blanks(mt7_ShellBase *shell);
void mt7_HideLow5Blanks(mt7_ShellBase *shell);
// The brief video display shows a still picture.
void mt7_brfSetBriefImage(mt7_ShellBase *shell, const char *image);

// ---- the brief video ------------------------------------------------------------------------------

// The mission's brief video, named by the briefing and played by the play
// button; it lasts as long as the library.
class mt7_BriefVideoControl {
public:
    virtual ~mt7_BriefVideoControl() = default;
    // Null or empty empties the name.
    static void SetMovieFile(const char *name);
    static std::string m_movie_file;
};

class mt7_btnPlayBriefVideo : public mt7_Action, public mt7_BriefVideoControl {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_btnStopBriefVideo : public mt7_Action, public mt7_BriefVideoControl {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// ---- pilot slots of the squad screens ---------------------------------------------------------------

// The member rows of the briefing's away squad and of the squad detail
// page, which of them is active, and which page is up. The rows are
// registered by the window builders; the list lives as long as the library.
class mt7_PilotModification {
public:
    enum SquadDetail { LAUNCH_DETAIL = 0, SQUAD_DETAIL = 1 };

    struct ModificationNode {
        ModificationNode() = default;
        virtual ~ModificationNode() = default;
        virtual ModificationNode *copy() const { return new ModificationNode(*this); }
        int type = -1;        // -1 plain, 0 standard, 1 with a picture
        int number = 0;       // 0 to 4 first-team slots, 5 and up reserve members (number - 5)
        int switchControl = -1;
        unsigned long switchId = 0;
    };
    struct ModificationNode_standard : ModificationNode {
        ModificationNode_standard() { type = 0; }
        ModificationNode *copy() const override { return new ModificationNode_standard(*this); }
        int name = -1, chassis = -1, variant = -1, threat = -1;
    };
    struct ModificationNode_picture : ModificationNode_standard {
        ModificationNode_picture() { type = 1; }
        ModificationNode *copy() const override { return new ModificationNode_picture(*this); }
        int picture = -1;
    };
    // Owns its nodes.
    class ModificationList : public tech_WLList<ModificationNode *> {
    public:
        ModificationList() : tech_WLList<ModificationNode *>(20) {}
        ~ModificationList() override { Flush(); }
        void Flush();
        ModificationNode *FindByID(unsigned long id) const;
        ModificationNode *FindByNumber(int number) const;
    };

    virtual ~mt7_PilotModification();
    // Registers a copy of the node (the caller keeps its own). A row built
    // again replaces the node of the same member number.
    static void AddPilotModificationDetail(const ModificationNode *node);
    // The page that was up.
    static int SetSquadDetail(int mode);

    static ModificationList m_pilot_modification_list;
    static ModificationNode *m_active_pilot;
    static int m_squad_detail;
    static int m_SavedPilotNumber;
};

// A member row's main switch: the rows behave as radio buttons, and the
// active member's record is selected; on the squad detail page his
// biography shows.
class mt7_ActionPilotModificationSwitch : public mt7_Action, public mt7_PilotModification {
public:
    using mt7_Action::mt7_Action;
    // Releases the spoken names the squad mates' records attached.
    ~mt7_ActionPilotModificationSwitch() override;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    // Whether choosing a member speaks his name (his record's "sayname").
    static int m_bSayName;

private:
    void SayName(const mt7_CharacterInfo *mate);
    // The spoken names this switch attached, each once.
    std::vector<std::string> m_attached;
};

// The pilot pop-up list: the chosen pilot changes places with the active
// row's member.
class mt7_ActionPilotSelect : public mt7_Action, public mt7_PilotModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// A reserve member's tick on the squad detail page: the ticked reserve
// members, in the order ticked, fill the squadmate places of m_squad (no
// more than the mission has); the tick shows the place it took.
class mt7_ActionSquadSelect : public mt7_Action {
public:
    mt7_ActionSquadSelect(mt7_ShellBase *shell, int control) : mt7_Action(shell), m_control(control) {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    static int m_squad[4];
    static int m_ncurrent;

private:
    int m_control;
};

// ---- single-player entries ----------------------------------------------------------------------------

MT7_PLAIN_ACTION(mt7_uimActionSplashSinglePlayer);
MT7_PLAIN_ACTION(mt7_uimActionSplashSingleHistorical);
MT7_PLAIN_ACTION(mt7_uimActionLowLoadGame);
MT7_PLAIN_ACTION(mt7_uimActionLowTraining);

// ---- campaign set-up --------------------------------------------------------------------------------

class mt7_uimActionLowGame : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    virtual void SetupPilotZero(mt7_Pilot *pilot, mt7_CharacterInfo *character);
    // Replaces the screen by the briefing (the default list when null).
    virtual void SetupWindows(const int *list);
    virtual void SetupSquad(mt7_SquadConstruction *squad, mt7_MissionInfo *info, mt7_CharacterInfo *character);
    // Non-zero when a mission to brief was named.
    virtual int RetrieveHistory(mt7_Campaign *campaign, mt7_CharacterInfo *character, const char **mission);
    virtual void SetupMission(mt7_MissionInfo *info);

    // The briefing's default windows, -1 ended.
    static const int kBriefingWindows[];
};

// The new-game and continue buttons: the first team as the last save left
// it, the mission the save or the last result names.
class mt7_uimActionLowGameEx : public mt7_uimActionLowGame {
public:
    using mt7_uimActionLowGame::mt7_uimActionLowGame;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void SetupSquad(mt7_SquadConstruction *squad, mt7_MissionInfo *info, mt7_CharacterInfo *character) override;
    int RetrieveHistory(mt7_Campaign *campaign, mt7_CharacterInfo *character, const char **mission) override;

    // Non-zero when the loaded save was taken at a launch.
    int m_loadedSaveKind = 0;
    // The result whose next mission follows, in the mission record's
    // numbering (1 is success).
    int m_nextMissionResult = 1;

protected:
    std::string m_missionName;
};

class mt7_uimActionLowHistoricalGame : public mt7_uimActionLowGameEx {
public:
    using mt7_uimActionLowGameEx::mt7_uimActionLowGameEx;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void SetupPilotZero(mt7_Pilot *pilot, mt7_CharacterInfo *character) override;
};

// ---- mission lists ------------------------------------------------------------------------------------

// Selection code 1 on the past, training and historical lists.
MT7_PLAIN_ACTION(mt7_msnSelectMission);
MT7_PLAIN_ACTION(mt7_msnSelectTraining);
MT7_PLAIN_ACTION(mt7_msnSelectHistorical);

// ---- squad detail ---------------------------------------------------------------------------------------

class mt7_uimActionLowSquadDetail : public mt7_uimAction, public mt7_PilotModification {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

MT7_PLAIN_ACTION(mt7_uimActionLowAcceptSquad);

// The action of this part of the menus named by the action table, or null
// for another name.
ovu_Action *mt7_NewBriefingAction(mt7_ShellBase *shell, const char *name, int slot);

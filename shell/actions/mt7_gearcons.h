// The gear construction screen: the shared editing state of one gear
// variant, the helpers that put a gear on the screen, and the actions behind
// its lists, switches, rangers and buttons.
//
// Editing works on two levels. The screen-level copy
// (mt7_gcInfoScratch::m_scratch_gear_info) is what the screen shows; the
// record the caller handed in (m_gear_info) only changes when the whole gear
// is accepted. Each modification page (hard points, statistics, perks and
// flaws) edits its own copy of one part of the screen-level copy, which goes
// back into it only when the page is accepted. The state is static: the
// actions of the screen share it through small mixin classes. UI thread only.
#pragma once

#include <cstdint>

#include "common/core/tech_wllist.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/astring.h"
#include "shell/data/mt7_gearinfo.h"
#include "shell/data/mt7_gearinventory.h"
#include "shell/data/mt7_iaaction.h"
#include "shell/data/mt7_ruletables.h"
#include "shell/data/mt7_weaponinventory.h"

class mt7_GearConstruction;
class mt7_ShellBase;
class mt7_Team;
class ovu_Control;
class ovu_TextBox;
class ovu_Window;
class mt7_PopUpList;

// ---- editing state ------------------------------------------------------------------------

class mt7_gcInfoScratch {
public:
    virtual ~mt7_gcInfoScratch() = default;
    // Makes `info` the edited record (unless keepTarget) and the screen-level
    // copy a copy of it (when not null); clears the modified flag. Returns
    // the previous edited record.
    static mt7_GearInfo *SetGearInfo(mt7_GearInfo *info, int keepTarget);

    static mt7_GearInfo *m_gear_info;
    static mt7_GearInfo m_scratch_gear_info;
    static int32_t m_bScratchModified;
};

class mt7_gcModification {
public:
    // A modification switch: its control number, what it modifies
    // (0 chassis, 1 hard point, 2 statistics, 3 perk or flaw) and its id.
    struct ModificationNode {
        int32_t control = -1;
        int32_t type = 0;
        uint32_t id = 0;
    };
    class ModificationList : public tech_WLList<ModificationNode> {
    public:
        ModificationList() : tech_WLList<ModificationNode>(20) {}
        ModificationNode *FindByID(unsigned long id) const;
    };
    enum {
        TYPE_CHASSIS = 0,
        TYPE_HARDPOINT = 1,
        TYPE_STATS = 2,
        TYPE_PERKFLAW = 3
    };

    virtual ~mt7_gcModification() = default;
    static void AddModificationDetail(const ModificationNode &node);
    static int GetModificationType(unsigned long id);
    static int GetControlEnum(unsigned long id);
    static void SetActive(unsigned long id);

    static ModificationList m_modification_list;
    static ModificationNode *m_active_item;
};

class mt7_gcChassisModification {
public:
    virtual ~mt7_gcChassisModification() = default;
    static astring m_active_chassis_name;
};

class mt7_gcVariantModification {
public:
    virtual ~mt7_gcVariantModification() = default;
    static astring m_active_variant_name;
};

class mt7_gcHPModification {
public:
    virtual ~mt7_gcHPModification() = default;
    static int32_t m_active_iwpnslot;
    static bool m_b_hpselect;
    static mt7_GearInfo::Weapons m_scratch_weapons;
};

class mt7_gcStatsModification {
public:
    static bool SetStatsSelect(bool on);
    static bool m_b_stats_select;
    static mt7_GearInfo::Stats m_scratch_stats;
};

class mt7_gcPerksFlawsModification {
public:
    mt7_gcPerksFlawsModification();
    virtual ~mt7_gcPerksFlawsModification() = default;
    static int GetScratchPF(int key);
    static void SetScratchPF(int key, long value);

    static int32_t m_active_pf_control;
    static bool m_b_pfselect;
    static bool m_binit;
    static mt7_GearInfo::Perks_Flaws m_scratch_pf;
    static int32_t *m_scratch_pf_array;
};

// An action that needs the gear construction; it does nothing without one.
class mt7_gcAction : public mt7_Action {
public:
    using mt7_Action::mt7_Action;
    void SetGearConstruction(mt7_GearConstruction *gc) { m_gc = gc; }

protected:
    mt7_GearConstruction *m_gc = nullptr;
};

// ---- screen set-up -----------------------------------------------------------------------

void mt7_gcSetupTitles(mt7_ShellBase *shell, const char *chassis, const char *variant);
void mt7_gcSetupThreats(mt7_ShellBase *shell, mt7_GearInfo *gear, const char *chassis);
void mt7_gcSetupThreatsByParts(mt7_ShellBase *shell, const char *chassis, mt7_GearInfo::Stats *stats,
                               mt7_GearInfo::Weapons *weapons, mt7_GearInfo::Perks_Flaws *pf);
int mt7_gcSetupGearRep(mt7_ShellBase *shell, const char *chassis);
int mt7_gcSetupWeaponRep(mt7_ShellBase *shell, mt7_WeaponInventory::WeaponNode *weapon);
void mt7_gcSetupGeneralNotes(mt7_ShellBase *shell, const char *text, bool append);
// A picture control shows the named image from its next draw on.
void mt7_ShowPicture(ovu_Control *picture, const char *image);
// Replaces (or appends to) a notes box's text and scrolls it to its top.
void mt7_SetNotesAtTop(ovu_TextBox *box, const char *text, bool append);
void mt7_gcSetupWeapons(mt7_ShellBase *shell, mt7_GearInfo *gear);
// The hard-point names of the rows that hold a weapon. The first hard point
// is the hand: it holds one weapon, and a further weapon put on it is
// carried and swapped into the hand in battle, which its name says. Rows
// without a weapon keep the name they show.
void mt7_gcSetupHardPointNames(mt7_ShellBase *shell, const mt7_GearInfo::Weapons &weapons, const char *chassis);
void mt7_gcSetupStats(mt7_ShellBase *shell, mt7_GearInfo *gear);
void mt7_gcSetupPerksFlaws(mt7_ShellBase *shell, mt7_GearInfo *gear);
int mt7_ShowHidePerkFlaws(long slot, mt7_ShellBase *shell, int key);
int mt7_AdjustPerkFlawValue(int key, int value, mt7_GearInfo *gear);
void mt7_gcEnableHardPointControls(mt7_ShellBase *shell, int enable);
int mt7_gcAreHardPointsEnabled();
// The uninstall log is never enabled: both answer 0 and do nothing.
int mt7_InitUninstallLogRegistry();
int mt7_RegisterWithUninstallLog(const char *path);
void mt7_gcEnableVariantTextField(mt7_ShellBase *shell, int enable);
void mt7_gcEnableVariantPopUpField(mt7_ShellBase *shell, int enable);
void mt7_gcEnableChassisPopUpField(mt7_ShellBase *shell, int enable);
void mt7_gcSetupDeleteGearOption(mt7_ShellBase *shell, const char *chassis, const char *variant);
void mt7_gcShowDeleteGearOption(mt7_ShellBase *shell);
// No modification page (hard points, statistics, perks and flaws) open.
void mt7_gcClosePages();
void mt7_gcHideDeleteGearOption(mt7_ShellBase *shell);
bool mt7_gcIsDeleteGearOptionShown();
int mt7_AdjustPopUpListWindow(mt7_ShellBase *shell, ovu_Window *window, mt7_PopUpList *list);
// A pop-up window at the control that opens it: below it, or above it when
// the screen has no room below; always inside the screen.
int mt7_PlacePopUpAtControl(mt7_ShellBase *shell, ovu_Window *window, ovu_Control *anchor);
int mt7_CheckGearWeapon(mt7_ShellBase *shell, const char *chassis, const char *variant, bool *allowed);
// The whole gear on screen from one record: titles, threats, picture,
// hard points, statistics, perks and flaws.
void mt7_gcSetupAll(mt7_ShellBase *shell, mt7_GearInfo *gear, const char *chassis, const char *variant);

// Adds a window to the open page (shown, at the head of the newest
// transition and of the current screen) or drops it from the page.
void mt7_gcAddToPage(mt7_ShellBase *shell, int window, bool once);
void mt7_gcDropFromPage(mt7_ShellBase *shell, int window);

// After a back step: leaving a modification page without accepting clears
// its flag and redraws the panels from the screen-level copy; coming back
// to the gear screen (from a page or a dialog) sets its panels up again;
// in the lobby, leaving the gear screens returns to it. True when one of
// these cases held (the first that holds is the only one taken).
bool mt7_gcBackToScreen(mt7_ShellBase *shell);

// ---- variant deletion ----------------------------------------------------------------------

int mt7_gcDeleteVariant(mt7_ShellBase *shell, const char *chassis, const char *variant);
void mt7_gcDeleteVariantUpdateSubstituteGearInfo(mt7_ShellBase *shell, const char *chassis, const char *variant);
void mt7_gcDeleteVariantUpdateForSinglePlayer(mt7_ShellBase *shell, const char *chassis, const char *variant);
void mt7_gcDeleteVariantUpdateForInstantAction(mt7_ShellBase *shell, const char *chassis, const char *variant);
void mt7_gcDeleteVariantUpdateTeam(mt7_ShellBase *shell, mt7_Team *team, const char *chassis, const char *variant,
                                   mt7_GearInventory::VariantNode *substitute, int threat);

// ---- entry --------------------------------------------------------------------------------

class mt7_uimSetupGearConstruction : public mt7_uimAction, public mt7_gcInfoScratch {
public:
    using mt7_uimAction::mt7_uimAction;
    // Opens the screen on `gear`, which must outlive it: accepting writes
    // the result back into it.
    void SetupGearConstruction(mt7_GearInfo *gear);
};

// The squad screen's gear button: the gear of the squad member whose row is
// active (mt7_PilotModification::m_active_pilot, 0 the player, 1 to 4 the
// squadmates). Only the player may modify.
class mt7_uimActionEnterGearConstruction : public mt7_PilotModification,
                                           public mt7_gcChassisModification,
                                           public mt7_gcVariantModification,
                                           public mt7_uimSetupGearConstruction {
public:
    using mt7_uimSetupGearConstruction::mt7_uimSetupGearConstruction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// The instant-action screen's gear button: the gear of the chosen team member.
class mt7_uimActionIAEnterGearConstruction : public mt7_uimSetupGearConstruction {
public:
    using mt7_uimSetupGearConstruction::mt7_uimSetupGearConstruction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// ---- list switches ------------------------------------------------------------------------

class mt7_switchWeaponAction : public mt7_switchAction {
public:
    using mt7_switchAction::mt7_switchAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    mt7_switchAction *Spawn(int control) override;
    static int32_t m_last_vehicle_size[4];
    static int32_t m_last_vehicle_class[4];
};

class mt7_switchPerkFlawAction : public mt7_switchAction {
public:
    using mt7_switchAction::mt7_switchAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    mt7_switchAction *Spawn(int control) override;
};

// ---- selection ----------------------------------------------------------------------------

class mt7_gcActionChassisSelect : public mt7_Action,
                                  public mt7_gcChassisModification,
                                  public mt7_gcVariantModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void ExecuteInsideGearConstruction(mt7_GearConstruction *gc);
    void ExecuteInstantActionSelect(mt7_GearConstruction *gc);
    void ExecuteSinglePlayerSelect(mt7_GearConstruction *gc);
    void SetCaller(ovu_Control *caller) { m_caller = caller; }

private:
    ovu_Control *m_caller = nullptr;
};

class mt7_gcActionVariantSelect : public mt7_Action,
                                  public mt7_gcChassisModification,
                                  public mt7_gcVariantModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void ExecuteInsideGearConstruction(mt7_GearConstruction *gc);
    void ExecuteInstantActionSelect(mt7_GearConstruction *gc);
    void ExecuteSinglePlayerSelect(mt7_GearConstruction *gc);
    void SetCaller(ovu_Control *caller) { m_caller = caller; }

private:
    ovu_Control *m_caller = nullptr;
};

class mt7_gcActionChassisGroupSelect : public mt7_Action {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void SetCaller(ovu_Control *caller) { m_caller = caller; }

private:
    ovu_Control *m_caller = nullptr;
};

class mt7_gcActionVariantTextField : public mt7_gcAction, public mt7_gcVariantModification, public mt7_gcInfoScratch {
public:
    using mt7_gcAction::mt7_gcAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_gcActionWeaponSelect : public mt7_Action,
                                 public mt7_gcHPModification,
                                 public mt7_gcModification,
                                 public mt7_gcChassisModification {
public:
    mt7_gcActionWeaponSelect(mt7_ShellBase *shell, int weaponClass) : mt7_Action(shell), m_class(weaponClass) {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    int m_class;
};

class mt7_gcActionAmmoRanger : public mt7_Action, public mt7_gcHPModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_gcActionHardPointSelect : public mt7_Action, public mt7_gcHPModification, public mt7_gcChassisModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_gcActionDescTableUpdate : public mt7_Action {
public:
    mt7_gcActionDescTableUpdate(mt7_ShellBase *shell, mt7_DescTable *table) : mt7_Action(shell), m_table(table) {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    mt7_DescTable *m_table;
};

// The hard-point rule: the token (164 to 172) a weapon goes on in `slot`,
// -1 when every compatible hard point is taken, -2 when the chassis offers
// none the weapon fits. A `preferred` token the weapon fits and that is free
// is taken first: a row whose weapon is replaced keeps its hard point.
int mt7_gcFitHardPoint(const mt7_GearInventory::ChassisNode *chassis, const mt7_WeaponInventory::WeaponNode *weapon,
                       const mt7_GearInfo::Weapons &weapons, int slot, int preferred = -1);

// ---- modification switches and pages ------------------------------------------------------

class mt7_gcActionModificationSwitch : public mt7_Action, public mt7_gcModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_gcActionModificationStatsSwitch : public mt7_gcStatsModification, public mt7_gcActionModificationSwitch {
public:
    using mt7_gcActionModificationSwitch::mt7_gcActionModificationSwitch;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_gcActionModificationHPSwitch : public mt7_gcHPModification, public mt7_gcActionModificationSwitch {
public:
    mt7_gcActionModificationHPSwitch(mt7_ShellBase *shell, int slot)
        : mt7_gcActionModificationSwitch(shell), m_slot(slot)
    {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    int m_slot;
};

class mt7_gcActionModificationChassisSwitch : public mt7_gcActionModificationSwitch {
public:
    using mt7_gcActionModificationSwitch::mt7_gcActionModificationSwitch;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    static void SetChassisName(const char *name) { m_chassis = name; }
    static const char *GetChassisName() { return m_chassis.string(); }
    static astring m_chassis;
};

class mt7_gcActionModificationPFSwitch : public mt7_gcPerksFlawsModification, public mt7_gcActionModificationSwitch {
public:
    mt7_gcActionModificationPFSwitch(mt7_ShellBase *shell, int slot)
        : mt7_gcActionModificationSwitch(shell), m_slot(slot)
    {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    int GetControl() const { return m_slot; }

private:
    int m_slot;
};

class mt7_uimActionLow_gcModify : public mt7_uimAction,
                                  public mt7_gcModification,
                                  public mt7_gcInfoScratch,
                                  public mt7_gcHPModification,
                                  public mt7_gcStatsModification,
                                  public mt7_gcPerksFlawsModification {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void TransitModifyWeapons();
    void TransitModifyStats();
    void TransitModifyPerkFlaws();
};

// The six statistics rangers of the statistics page, one class per
// statistic (which is the table's row).
class mt7_gcActionStructure : public mt7_gcAction {
public:
    enum Stat {
        MANEUVERABILITY,
        ARMOR,
        WALK,
        WHEEL,
        SENSORS,
        FIRECONTROL
    };
    mt7_gcActionStructure(mt7_ShellBase *shell, Stat stat) : mt7_gcAction(shell), m_stat(stat) {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    Stat m_stat;
};

class mt7_gcActionLowRemoveWeapon : public mt7_Action, public mt7_gcHPModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// ---- perks and flaws ----------------------------------------------------------------------

class mt7_gcActionPFSelect : public mt7_Action, public mt7_gcPerksFlawsModification {
public:
    enum PFTYPE {
        PERK = 0,
        FLAW = 1
    };
    mt7_gcActionPFSelect(mt7_ShellBase *shell, PFTYPE kind) : mt7_Action(shell), m_kind(kind) {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    PFTYPE m_kind;
};

class mt7_gcActionPFRanger : public mt7_Action, public mt7_gcPerksFlawsModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_gcActionLowRemovePF : public mt7_Action, public mt7_gcPerksFlawsModification {
public:
    using mt7_Action::mt7_Action;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// The refusal a perk or flaw meets in `slot` given the other slots' keys:
// 0 none, else the dialog window, with the message text in *text (-1 for
// the dialog's own).
int mt7_gcPFRefusal(const int32_t *slotKeys, int slot, int key, int *text);

// ---- selectors ----------------------------------------------------------------------------

MT7_PLAIN_ACTION(mt7_uimAction_gcChassisList);
MT7_PLAIN_ACTION(mt7_uimAction_gcVariantList);

// The chassis and variant buttons of a squad row. Pressing one makes its
// row the active one (through the row's switch, whose unique id the row
// builder sets), then fills and opens the chassis or variant list; the
// selection actions change the active row's member.
class mt7_uimAction_triGearChassis : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    virtual void ForceSwitch(unsigned long);
    void SetSwitchControlID(unsigned long id) { m_switchId = id; }
    unsigned long GetSwitchControlID() const { return m_switchId; }

protected:
    unsigned long m_switchId = 0;
};

class mt7_uimAction_triGearVariant : public mt7_uimAction_triGearChassis {
public:
    using mt7_uimAction_triGearChassis::mt7_uimAction_triGearChassis;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    // The chassis whose variants the variant pop-up list holds (any of the
    // variant buttons that filled it last).
    static const char *GetCurrentChassisName() { return m_current_chassis.string() ? m_current_chassis.string() : ""; }
    static void SetCurrentChassisName(char *name) { m_current_chassis = name ? name : ""; }
    static astring m_current_chassis;
};

// The picture button of a squadmate's row. A press does nothing of its own;
// ForceSwitch makes the row the active one, found as the gear buttons find
// theirs, by the unique id of the row's switch.
class mt7_uimAction_triPilotList : public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *, unsigned long, unsigned long) override {}
    void ForceSwitch();
    void SetSwitchControlID(unsigned long id) { m_switchId = id; }
    unsigned long GetSwitchControlID() const { return m_switchId; }

private:
    unsigned long m_switchId = 0;
};

// The chassis and variant buttons of an instant-action row. Pressing one
// makes its row the active one, then opens the gear pop-up lists; the
// selection actions learn from the pressed control which row to change.
// The row's switch is control r; r + 2 shows the threat, r + 3 the chassis,
// r + 4 the variant.
class mt7_uimAction_iaTriGearChassis : public mt7_uimAction {
public:
    mt7_uimAction_iaTriGearChassis(mt7_ShellBase *shell, unsigned long switchControl, mt7_iaAction::eTeam team)
        : mt7_uimAction(shell), m_switch(switchControl), m_eTeam(team)
    {
    }
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    virtual void ForceSwitch(unsigned long);
    unsigned long GetSwitchControlID() const { return m_switch; }
    mt7_iaAction::eTeam GetETeam() const { return m_eTeam; }

protected:
    unsigned long m_switch;
    mt7_iaAction::eTeam m_eTeam;
};

class mt7_uimAction_iaTriGearVariant : public mt7_uimAction_iaTriGearChassis {
public:
    using mt7_uimAction_iaTriGearChassis::mt7_uimAction_iaTriGearChassis;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_uimAction_triHP : public mt7_uimAction, public mt7_gcHPModification {
public:
    mt7_uimAction_triHP(mt7_ShellBase *shell, int slot) : mt7_uimAction(shell), m_slot(slot) {}
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;

private:
    int m_slot;
};

// ---- acceptance ---------------------------------------------------------------------------

class mt7_uimActionLowAcceptGear : public mt7_uimAction,
                                   public mt7_gcChassisModification,
                                   public mt7_gcVariantModification,
                                   public mt7_gcInfoScratch {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void UpdateSinglePlayer(mt7_GearConstruction *gc);
    void UpdateInstantAction(mt7_GearConstruction *gc);
};

MT7_PLAIN_ACTION(mt7_uimActionLowAcceptHardPoints);
MT7_PLAIN_ACTION(mt7_uimActionLowAcceptStructureStats);
// Its own perks-and-flaws base sets up the scratch slot keys it reads, when
// no other action has yet.
class mt7_uimActionLowAcceptStructurePF : public mt7_uimAction, public mt7_gcPerksFlawsModification {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};
MT7_PLAIN_ACTION(mt7_uimActionLowDeleteGear);

class mt7_uimActionLowDeleteGearOk : public mt7_uimActionBack {
public:
    using mt7_uimActionBack::mt7_uimActionBack;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_uimActionOverwriteVariantOk : public mt7_uimActionBack {
public:
    using mt7_uimActionBack::mt7_uimActionBack;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// The bottom-bar and dialog action of the gear screens for an action slot,
// or null for a slot that is not one of them.
ovu_Action *mt7_NewGearScreenAction(mt7_ShellBase *shell, int slot);

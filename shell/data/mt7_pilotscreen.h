// The pilot screen's actions: choosing a pilot in the list (and showing its
// statistics on a right click), choosing a new pilot's first chassis,
// opening the registration screen, registering a typed name as a new pilot
// record in the preference directory, and deleting the current pilot after
// a confirmation. Also the small helpers that put a chassis or the pilot
// buttons on the screen. Main thread only.
#pragma once

#include "shell/actions/mt7_uimaction.h"
#include "shell/data/mt7_characterinfo.h"
#include "shell/data/mt7_gearinventory.h"

class mt7_ShellBase;
class ovu_Action;

// Where a new pilot is put together before it is copied into its record;
// keeps the last registered name and chassis while the library is loaded.
class mt7_chcInfoScratch {
public:
    static mt7_CharacterInfo m_character_info;
};

class mt7_chcAction : public mt7_Action {
public:
    using mt7_Action::mt7_Action;
};

// On the pilot list: 1 makes the selected pilot current, 9 (right button
// released on an item) shows the current pilot's statistics.
class mt7_chcActionSelect : public mt7_chcAction {
public:
    using mt7_chcAction::mt7_chcAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    void FillCharacterStats(mt7_CharacterInfo *record);
};

// On the first-chassis pop-up list: the chosen chassis goes on the chassis
// button (where registration reads it) with its picture and notes.
class mt7_chcActionChassisSelect : public mt7_chcAction {
public:
    using mt7_chcAction::mt7_chcAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

MT7_PLAIN_ACTION(mt7_uimAction_chChassisList);
MT7_PLAIN_ACTION(mt7_uimActionLowNewPilot);
MT7_PLAIN_ACTION(mt7_uimActionLowDeletePilot);

class mt7_uimActionLowRegisterPilot : public mt7_chcInfoScratch, public mt7_uimAction {
public:
    using mt7_uimAction::mt7_uimAction;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

class mt7_uimActionLowDeletePilotOk : public mt7_uimActionBack {
public:
    using mt7_uimActionBack::mt7_uimActionBack;
    void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
};

// The new-pilot and delete-pilot buttons: both shown (delete only with a
// pilot to delete), or both hidden.
void mt7_ShowCharacterOptions(mt7_ShellBase *shell, mt7_CharacterInventory *inventory);
void mt7_HideCharacterOptions(mt7_ShellBase *shell, mt7_CharacterInventory *inventory);
// The chassis picture and notes of the registration screen.
void mt7_chcSetupGearRep(mt7_ShellBase *shell, mt7_GearInventory::ChassisNode *chassis);
void mt7_chcSetupChassisNotes(mt7_ShellBase *shell, const char *text);

// The action of this screen named by the action table, or null for a name
// that is not one of them.
ovu_Action *mt7_NewPilotScreenAction(mt7_ShellBase *shell, const char *name);

// The action the tables give a slot (defined with the window dispatch).
ovu_Action *mt7_NewSlotAction(mt7_ShellBase *shell, int slot);

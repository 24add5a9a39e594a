// The pilot screen's actions (see mt7_pilotscreen.h).
#include <cstdio>
#include <cstring>

#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_textbox.h"
#include "host/mt7_log.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_pilotscreen.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_textfield.h"

// One scratch record shared by the actions and outliving each of them. Registration sets its name
// and chassis and then copies it whole into the new pilot, so whatever its other fields hold goes
// along too.
mt7_CharacterInfo mt7_chcInfoScratch::m_character_info;

namespace {

const char *kInventoryItem = "CHINVTRY";
// The chassis a new pilot starts with: the third of the gear inventory.
const int kPilotactionsDefaultChassis = 2;

// This and the two lookups below return null when the shell or the object behind it is missing, so
// a caller needs one test instead of one per step.
mt7_CharacterConstruction *Pilots(mt7_ShellBase *shell)
{
    return shell ? shell->GetCharacterConstruction() : nullptr;
}

mt7_CharacterInventory *PilotActionsPilotInventory(mt7_ShellBase *shell)
{
    mt7_CharacterConstruction *cc = Pilots(shell);
    return cc ? &cc->Inventory() : nullptr;
}

mt7_GearInventory *GearInventory(mt7_ShellBase *shell)
{
    mt7_GearConstruction *gc = shell ? shell->GetGearConstruction() : nullptr;
    return gc ? &gc->gearInventory : nullptr;
}

void SetControlText(mt7_ShellBase *shell, int control, const char *text)
{
    // A control that is missing or of another type makes the cast null, and the text is then
    // dropped silently. The shell itself is not tested, so callers check it first.
    if (auto *t = dynamic_cast<ovu_TextBase *>(shell->GetControl(control)))
        t->SetText(text, static_cast<unsigned long>(-1));
}

const char *ControlText(mt7_ShellBase *shell, int control)
{
    auto *t = dynamic_cast<ovu_TextBase *>(shell->GetControl(control));
    return t ? t->GetText() : nullptr;
}

// The slot's own action when it exists, run once on the stack's behalf.
void RunSlotAction(mt7_ShellBase *shell, int slot, ovu_Control *control, unsigned long data)
{
    // The action is made for this one run and belongs to this function, which deletes it
    // afterwards. A slot without an action does nothing.
    if (ovu_Action *act = mt7_NewSlotAction(shell, slot)) {
        act->Execute(control, 3, data);
        delete act;
    }
}

void PilotActionsBack(mt7_ShellBase *shell, ovu_Control *control, unsigned long data)
{
    mt7_uimActionBack back(shell);
    back.Execute(control, 3, data);
}

}  // namespace

// ---- screen helpers -------------------------------------------------------------------------

void mt7_ShowCharacterOptions(mt7_ShellBase *shell, mt7_CharacterInventory *inventory)
{
    if (!shell || !inventory)
        return;
    shell->ShowWindow(EW_LOW_NEW_PILOT);
    // With no pilots there is nothing to delete, so just the new-pilot button is shown. A delete
    // button already on screen is not taken away here; mt7_HideCharacterOptions does that.
    if (!inventory->Nodes().IsEmpty())
        shell->ShowWindow(EW_LOW_DELETE_PILOT);
}

void mt7_HideCharacterOptions(mt7_ShellBase *shell, mt7_CharacterInventory *inventory)
{
    if (!shell || !inventory)
        return;
    shell->HideWindow(EW_LOW_NEW_PILOT);
    shell->HideWindow(EW_LOW_DELETE_PILOT);
}

void mt7_chcSetupGearRep(mt7_ShellBase *shell, mt7_GearInventory::ChassisNode *chassis)
{
    // A chassis without a picture leaves the control as it was, still showing whatever came
    // before.
    if (!shell || !chassis || chassis->picture.empty())
        return;
    if (auto *picture = dynamic_cast<ovu_Static *>(shell->GetControl(EC_CHARACTER_INITCHASSIS_IMAGE_STATIC)))
        mt7_ShowPicture(picture, chassis->picture.c_str());
}

void mt7_chcSetupChassisNotes(mt7_ShellBase *shell, const char *text)
{
    if (!shell || !text)
        return;
    // A new text starts at its first line.
    if (auto *notes = dynamic_cast<ovu_TextBox *>(shell->GetControl(EC_CHARACTER_INITCHASSIS_NOTES_TB)))
        mt7_SetNotesAtTop(notes, text, false);
}

// ---- the pilot list and the chassis list ----------------------------------------------------

void mt7_chcActionSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    // Action 1 makes the chosen row the current pilot; action 9 opens the statistics of the pilot
    // that is current already and does not look at the row.
    mt7_CharacterConstruction *cc = Pilots(m_shell);
    if (!cc || !control)
        return;
    if (action == 1) {
        auto *list = dynamic_cast<ovu_ListBox *>(control);
        ovu_Item *item = list ? list->GetSelectedItem() : nullptr;
        if (!item)
            return;
        // Has to come before SelectCharacterInfo, which changes the current pilot: the buttons to
        // hide belong to the one current until now.
        mt7_HideGameOptions(m_shell, cc->Current());
        mt7_CharacterConstruction::ERRCODE err;
        // A pilot that cannot be selected shows no game options (not the
        // previous pilot's, which stays current).
        if (mt7_CharacterInfo *record = cc->SelectCharacterInfo(&err, item->GetText()))
            mt7_ShowGameOptions(m_shell, record);
    } else if (action == 9) {
        if (cc->Current())
            FillCharacterStats(cc->Current());
    }
}

// Fills in the figures before showing the pop-up, so the previous pilot's numbers do not appear
// first, then records it as the current pop-up.
void mt7_chcActionSelect::FillCharacterStats(mt7_CharacterInfo *record)
{
    if (!m_shell || !record)
        return;
    // The texts go into the pop-up's controls, so it must be built first
    // (the single-player screen builds it; a pop-up shown earlier has it).
    if (!m_shell->DoesWindowExist(EW_CHARACTER_STATS)) {
        // Creating the window may put it on screen, so it is hidden until its texts are in.
        m_shell->create_Window(EW_CHARACTER_STATS);
        m_shell->HideWindow(EW_CHARACTER_STATS);
    }
    char text[64];
    const mt7_CharacterInfo::Stats &s = record->stats;
    const struct {
        int control;
        const char *format;
        int value;
    } ints[] = {{EC_CHARACTER_STATS_BG_DIFF_VAL, "%i", s.difficulty},
                {EC_CHARACTER_STATS_BG_KILLS_VAL, "%i", s.kills},
                {EC_CHARACTER_STATS_BG_KILLED_VAL, "%i", s.killed},
                {EC_CHARACTER_STATS_BG_SORTIES_VAL, "%i", s.sorties}};
    for (const auto &v : ints) {
        snprintf(text, sizeof text, v.format, v.value);
        SetControlText(m_shell, v.control, text);
    }
    // The doubled percent sign prints one: an accuracy of 45.678 reads "45.68 %".
    snprintf(text, sizeof text, "%3.2f %%", static_cast<double>(s.accuracy));
    SetControlText(m_shell, EC_CHARACTER_STATS_BG_ACC_VAL, text);
    m_shell->ShowWindow(EW_CHARACTER_STATS);
    mt7_uimAction::m_current_popup = EW_CHARACTER_STATS;
}

void mt7_chcActionChassisSelect::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    if (!m_shell || action != 1 || !control)
        return;
    // Closed ahead of the checks below, so the list goes away even when no row turns out to be
    // selected.
    m_shell->HideWindow(EW_CHARACTER_INITCHASSIS_POPUPLIST);
    auto *list = dynamic_cast<mt7_PopUpList *>(control);
    if (!list)
        return;
    const long index = list->GetSelectedItemIndex();
    mt7_Item *item = list->GetSelectedItem();
    if (!item)
        return;
    // The caption is more than a label: registration reads it back as the new pilot's chassis, so
    // it must hold the exact chassis name.
    SetControlText(m_shell, EC_CHARACTER_INITCHASSIS_BTN_BTN, item->GetText());
    if (mt7_GearInventory *gear = GearInventory(m_shell)) {
        if (mt7_GearInventory::ChassisNode *chassis = gear->FindChassis(item->GetText())) {
            mt7_chcSetupGearRep(m_shell, chassis);
            mt7_chcSetupChassisNotes(m_shell, chassis->notes.c_str());
        }
    }
    // The index was taken while the row was still selected. Clearing it leaves no old pick behind
    // for the next time the list opens.
    list->DeselectItem(index);
}

void mt7_uimAction_chChassisList::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    m_shell->ShowWindow(EW_CHARACTER_INITCHASSIS_POPUPLIST);
    m_shell->BringWindowToTop(EW_CHARACTER_INITCHASSIS_POPUPLIST);
    m_current_popup = EW_CHARACTER_INITCHASSIS_POPUPLIST;
    // At the chassis button the player pressed, inside the screen.
    mt7_PlacePopUpAtControl(m_shell, m_shell->GetWindow(EW_CHARACTER_INITCHASSIS_POPUPLIST),
                            m_shell->GetControl(EC_CHARACTER_INITCHASSIS_BTN_BTN));
}

// ---- registration ---------------------------------------------------------------------------

void mt7_uimActionLowNewPilot::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // Turns the pilot screen into the registration form: new background, the pilot list and its
    // buttons out of the way, the form's windows in, then a default chassis and an empty name. The
    // window lists passed to the helpers end in -1, and so does the loop that walks kRegister
    // further down.
    if (!Runs(action))
        return;
    m_shell->show_Background(EB_NEW_PILOT);
    m_bgStack.Push(EB_NEW_PILOT);
    m_shell->refresh_Background();
    static const int kPilotList[] = {EW_CHARACTER_LISTBOX_TITLE, EW_CHARACTER_LISTBOX, -1};
    nontransit_Windows(m_shell, kPilotList);
    mt7_HideCharacterOptions(m_shell, PilotActionsPilotInventory(m_shell));
    // The current pilot's game buttons are no part of the registration.
    mt7_CharacterConstruction *cc = Pilots(m_shell);
    mt7_HideGameOptions(m_shell, cc ? cc->Current() : nullptr);
    // The back button stays: recorded as kept, not shown again.
    static const int kKept[] = {EW_BACK_CHARACTER_SCRN, -1};
    transit_Windows(m_shell, kKept);
    static const int kRegister[] = {EW_CHARACTER_REGISTER, EW_LOW_REGISTER_PILOT, EW_CHARACTER_INITCHASSIS_IMAGE,
                                    EW_CHARACTER_INITCHASSIS_NOTES, EW_CHARACTER_INITCHASSIS_BTN, -1};
    newtransit_Windows(m_shell, kRegister);
    // Rebuilt from nothing to match the screen: the back button and the five windows of the form.
    // The delete dialog copies m_currentTransition as the windows beneath it, so the list has to
    // be kept true to what is shown.
    m_currentTransition.Flush();
    m_currentTransition.AddTail(EW_BACK_CHARACTER_SCRN);
    for (const int *w = kRegister; *w != -1; ++w)
        m_currentTransition.AddTail(static_cast<EWINDOW>(*w));

    mt7_GearInventory *gear = GearInventory(m_shell);
    auto *l = gear ? gear->m_chassis.GetHead() : nullptr;
    // Two steps from the head reach the third chassis. With fewer than three, l ends up null and
    // the caption, picture and notes are left alone.
    for (int i = 0; l && i < kPilotactionsDefaultChassis; ++i)
        l = l->next;
    if (l) {
        SetControlText(m_shell, EC_CHARACTER_INITCHASSIS_BTN_BTN, l->element->name.c_str());
        mt7_chcSetupGearRep(m_shell, l->element);
        mt7_chcSetupChassisNotes(m_shell, l->element->notes.c_str());
    }
    if (auto *name = dynamic_cast<mt7_TextField *>(m_shell->GetControl(EC_CHARACTER_REGISTER_NAME_INPUT))) {
        name->SetKeyboardFocus();
        name->SetText("", 0);
    }
}

void mt7_uimActionLowRegisterPilot::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    m_shell->refresh_Background();
    auto *field = dynamic_cast<mt7_TextField *>(m_shell->GetControl(EC_CHARACTER_REGISTER_NAME_INPUT));
    const char *typed = field ? field->GetRealText() : nullptr;
    mt7_CharacterConstruction *cc = Pilots(m_shell);
    // Without a typed name the form stays open and no pilot is made.
    if (!typed || !*typed || !cc)
        return;
    // A copy, so that nothing further down depends on the text field's own buffer once the screen
    // changes.
    const std::string name = typed;
    // Tested before NewCharacterInfo, so a name already taken brings up the dialog and leaves both
    // the inventory and the scratch record untouched.
    if (cc->Inventory().FindCharacter(name.c_str())) {
        mt7_ShowDialogBox(m_shell, EW_DLG_CHARACTER_EXISTS, EB_SINGLE_PLAYER);
        return;
    }
    m_character_info.name = name.c_str();
    // The caption was set by the default of the registration screen or by the last pick from the
    // chassis list. A missing control gives an empty chassis name.
    const char *chassis = ControlText(m_shell, EC_CHARACTER_INITCHASSIS_BTN_BTN);
    m_character_info.gearChassis = chassis ? chassis : "";
    *cc->NewCharacterInfo() = m_character_info;
    // The record is saved first and the inventory follows on success alone, so the inventory on
    // disk is not rewritten to name a pilot whose record failed to save.
    mt7_CharacterConstruction::ERRCODE saved = cc->SaveCurrentCharacterInfo(nullptr, false);
    if (saved == mt7_CharacterConstruction::OK)
        saved = cc->SaveCharacterInventory(kInventoryItem);
    // A failed save is logged and the method carries on: the pilot still joins the list and the
    // form still closes.
    if (saved != mt7_CharacterConstruction::OK)
        mt7_log(MT7_LOG_ERROR, "shell: pilot \"%s\" could not be saved (%d)", name.c_str(), saved);

    unsigned long id = 0;
    // A result of 0 means the row was added and id is its handle, used here to select the new
    // pilot.
    if (m_shell->add_CharacterListBoxItem(name.c_str(), &id) == 0) {
        auto *list = dynamic_cast<ovu_ListBox *>(m_shell->GetControl(EC_CHARACTER_LISTBOX_LB_NAME));
        if (ovu_Item *item = list ? list->GetItem(id) : nullptr)
            list->SelectItem(item);
    }

    // Looked up before the back action runs, because that action may change the stack. The top
    // element itself can be null, as the delete dialog pushes a null entry, hence the second test.
    mt7_eWindowList *hidden = m_nontransitStack.IsEmpty() ? nullptr : m_nontransitStack.GetHead()->element;
    const bool fromSinglePlayerMenu = hidden && hidden->Contains(EW_SPLASH_SINGLE_PLAYER);
    PilotActionsBack(m_shell, control, data);
    // When registration was opened over the single-player menu, going back would end at that menu,
    // so its enter action is run to move on from there.
    if (fromSinglePlayerMenu)
        RunSlotAction(m_shell, EA_SPLASH_SINGLE_PLAYER_ENTER, control, data);
}

// ---- deletion -------------------------------------------------------------------------------

void mt7_uimActionLowDeletePilot::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Opens the confirmation as a step of its own. Each of the four stacks gets one entry, so that
    // they stay level for the back action that later undoes the step.
    m_bgStack.Push(EB_SINGLE_PLAYER);
    m_shell->refresh_Background();
    // The dialog covers the screen without hiding a window, so its entry is null. Code that reads
    // this stack has to allow for that.
    m_nontransitStack.Push(nullptr);
    auto *under = new mt7_eWindowList();
    // Copied before the dialog is added to m_currentTransition at the end, so this list names just
    // the windows underneath. The list is allocated here and handed to the stack.
    for (auto *l = m_currentTransition.GetHead(); l; l = l->next)
        under->AddTail(l->element);
    m_transitStack.Push(under);
    m_shell->ShowWindow(EW_DLG_DELETE_PILOT);
    auto *dialog = new mt7_eWindowList();
    dialog->AddTail(EW_DLG_DELETE_PILOT);
    m_newtransitStack.Push(dialog);
    m_currentTransition.AddTail(EW_DLG_DELETE_PILOT);
}

void mt7_uimActionLowDeletePilotOk::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    if (!Runs(action))
        return;
    mt7_CharacterConstruction *cc = Pilots(m_shell);
    // With no current pilot there is nothing to remove, so the dialog is simply backed out of.
    if (!cc || !cc->Current()) {
        PilotActionsBack(m_shell, control, data);
        return;
    }
    // Needs the current record, so it has to run before the deletion below.
    mt7_HideGameOptions(m_shell, cc->Current());
    mt7_HideCharacterOptions(m_shell, &cc->Inventory());
    // The name is copied because the record goes away with the deletion, while the log and the
    // list box still need it. A null name becomes an empty one.
    const std::string name = cc->Current()->name.string() ? cc->Current()->name.string() : "";
    if (cc->DeleteCurrentCharacterInfo() != mt7_CharacterConstruction::OK)
        mt7_log(MT7_LOG_ERROR, "shell: the record of pilot \"%s\" could not be removed", name.c_str());
    // The inventory on disk must stop naming a record that is gone.
    if (cc->SaveCharacterInventory(kInventoryItem) != mt7_CharacterConstruction::OK)
        mt7_log(MT7_LOG_ERROR, "shell: the pilot inventory could not be saved");
    // Done even after a failed deletion or save, which are just logged, so the row leaves the list
    // in each case.
    m_shell->remove_CharacterListBoxItem(name.c_str());
    // Undoes the dialog's step. If pilots remain, the buttons hidden above come back and the
    // player stays on the pilot screen.
    PilotActionsBack(m_shell, control, data);
    if (!cc->Inventory().Nodes().IsEmpty()) {
        mt7_ShowCharacterOptions(m_shell, &cc->Inventory());
        return;
    }
    // No pilot is left, so a second step back leaves the pilot screen, and the single-player enter
    // action then decides where to go.
    PilotActionsBack(m_shell, control, data);
    RunSlotAction(m_shell, EA_SPLASH_SINGLE_PLAYER_ENTER, control, data);
}

ovu_Action *mt7_NewPilotScreenAction(mt7_ShellBase *shell, const char *name)
{
    // Compares the class name exactly, case included, and returns a new action that the caller
    // takes over. An unlisted name gives null; name itself must not be null, since strcmp reads
    // it.
    if (!std::strcmp(name, "mt7_chcActionSelect"))
        return new mt7_chcActionSelect(shell);
    if (!std::strcmp(name, "mt7_chcActionChassisSelect"))
        return new mt7_chcActionChassisSelect(shell);
    if (!std::strcmp(name, "mt7_uimAction_chChassisList"))
        return new mt7_uimAction_chChassisList(shell);
    if (!std::strcmp(name, "mt7_uimActionLowNewPilot"))
        return new mt7_uimActionLowNewPilot(shell);
    if (!std::strcmp(name, "mt7_uimActionLowRegisterPilot"))
        return new mt7_uimActionLowRegisterPilot(shell);
    if (!std::strcmp(name, "mt7_uimActionLowDeletePilot"))
        return new mt7_uimActionLowDeletePilot(shell);
    if (!std::strcmp(name, "mt7_uimActionLowDeletePilotOk"))
        return new mt7_uimActionLowDeletePilotOk(shell);
    return nullptr;
}

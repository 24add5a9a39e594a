/*
 * Builds the lobby windows' controls from tables and gives the windows small helpers to drive
 * them. ns_MakeParts walks a table and passes each row to a maker, by default ns_MakeControl,
 * which switches on the row's kind and stores the new control in the caller's slot. The helpers
 * after it accept a null control, so a window may call them for a slot that is still empty.
 */
#include "shell/netshell/window_parts.h"

#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/netshell/chat_box.h"
#include "shell/netshell/list_boxes.h"
#include "shell/netshell/lobby_window.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_rangerbutton.h"
#include "shell/screens/mt7_stringranger.h"
#include "shell/screens/mt7_textfield.h"

namespace {

// The action code ns_PressButton hands to Execute; NetShell::SetupGear::Execute, for one, returns
// at once for a code other than 3.
const unsigned long kReleasedByPress = 3;

// A drop-down of the lobby's windows. The UI keeps windows of a higher type
// above the others: a list opened in a window of the plain type would lie
// beneath the lobby's windows, out of sight and out of reach of the mouse.
class ns_DropDown : public ovu_DropDown {
public:
    // The image and text bases are virtual, so this most derived class has to initialise them
    // itself. CreateComponents waits for the body because a virtual call made inside
    // ovu_DropDown's constructor cannot reach the NewListWindow below.
    ns_DropDown(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
        : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
          ovu_DropDown(err, id, ldlBlock, nullptr, nullptr, 0)
    {
        // Built here: the base's constructor would make the plain window.
        if (*err == OVU_ERRCODE_SUCCESS)
            *err = CreateComponents(ldlBlock);
    }

protected:
    // Without a g_ui the window is made for 16 bits per pixel. A window whose construction fails
    // is deleted here, so the caller gets a usable window or null.
    ovu_Window *NewListWindow(char *ldlBlock) override
    {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        auto *window = new ovu_Window(&err, ovu_UniqueId(), ldlBlock, g_ui ? g_ui->TheBpp() : 16,
                                      ns_Window::kDropDownListType);
        if (err != OVU_ERRCODE_SUCCESS) {
            delete window;
            return nullptr;
        }
        return window;
    }
};

}  // namespace

// An unknown kind returns before *slot is written. When a constructor reports an error, its object
// is still put in the slot and is not deleted here.
OVU_ERRCODE ns_MakeControl(const ns_Part &part, ovu_Control **slot)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    char *block = const_cast<char *>(part.block);
    ovu_Control *control = nullptr;
    switch (part.kind) {
    case NS_PART_STATIC: control = new ovu_Static(1, &err, ovu_UniqueId(), block); break;
    case NS_PART_BUTTON: control = new mt7_MultiColorButton(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_TEXTBOX: control = new ovu_TextBox(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_FIELD: control = new mt7_TextField(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_DROPDOWN: control = new ns_DropDown(&err, ovu_UniqueId(), block); break;
    case NS_PART_LIST: control = new ovu_ListBox(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_CHAT: control = new ns_ChatBox(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_PLAYERS: control = new ns_PlayerListBox(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_GAMES: control = new ns_GameListBox(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_LOBBIES: control = new ns_LobbyListBox(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_RANGER: control = new mt7_RangerButton(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    case NS_PART_STRING_RANGER: control = new mt7_StringRanger(&err, ovu_UniqueId(), block, nullptr, nullptr); break;
    default: return OVU_ERRCODE_REFUSED;
    }
    *slot = control;
    return control ? err : OVU_ERRCODE_NOMEMORY;
}

// Rows go to table[index], not to their own position: a first row with index 5 fills table[5].
// After a failure the slots already filled stay filled and the later ones are untouched.
OVU_ERRCODE ns_MakeParts(const ns_Part *parts, int count, ovu_Control **table,
                         OVU_ERRCODE (*make)(const ns_Part &, ovu_Control **))
{
    for (int i = 0; i < count; ++i) {
        const OVU_ERRCODE err = make(parts[i], &table[parts[i].index]);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    return OVU_ERRCODE_SUCCESS;
}

// The action is given up in either case, so the caller must not delete it or use it after a false.
bool ns_Attach(ovu_Control *control, ovu_Action *action)
{
    if (!control || !action) {
        delete action;
        return false;
    }
    control->SetAction(action);
    return true;
}

void ns_EnableControl(ovu_Control *control, bool on)
{
    if (control)
        control->Enable(on ? 1 : 0, 1);
}

void ns_ShowControl(ovu_Control *control, bool on)
{
    if (!control)
        return;
    if (on)
        control->Show();
    else
        control->Hide();
}

ovu_ListBox *ns_ListOf(ovu_Control *control)
{
    if (auto *dropDown = dynamic_cast<ovu_DropDown *>(control))
        return dropDown->GetListBox();
    return dynamic_cast<ovu_ListBox *>(control);
}

void ns_PressButton(ovu_Control *button)
{
    if (button && button->GetAction())
        button->GetAction()->Execute(button, kReleasedByPress, 0);
}

// The generic window builders and list helpers of the shell object: each
// makes a window of one common shape from numbers alone, storing the window,
// its controls and their actions in the shell's tables, and its destroyer
// undoes exactly that. Layout errors are not read here: an object whose
// block is missing is still stored and linked, without layout geometry.
#include <cstring>

#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_button.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "ldl/ovu_ldl.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_shellui.h"
#include "shell/screens/mt7_statictext.h"
#include "shell/screens/mt7_tributton.h"
#include "shell/screens/mt7_trilistbox.h"
#include "shell/screens/mt7_window.h"

namespace {

const OVU_WINDOW_TYPE kBuildersOrdinary = 2;
const OVU_WINDOW_TYPE kBuildersDialog = 4;
const int kExcludedFirst = 53, kExcludedLast = 62;

char *Ldl(const astring &name)
{
    return name.string();
}

char *WindowName(int w)
{
    return Ldl(g_Window_LDL[w]);
}

char *BuildersControlName(int c)
{
    return Ldl(g_Control_LDL[c]);
}

}  // namespace

// ---- common steps -----------------------------------------------------------------------

bool mt7_ShellBase::Ready() const
{
    return m_ui && m_ui->GetUI() && m_windows && m_controls && m_actions;
}

ovu_Window *mt7_ShellBase::MakeWindow(int w, OVU_WINDOW_TYPE type, int clearEveryDraw, bool popup)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Window *window;
    if (popup)
        window = new mt7_popupWindow(&err, ovu_UniqueId(), WindowName(w), m_bpp, type, clearEveryDraw);
    else
        window = new mt7_Window(&err, ovu_UniqueId(), WindowName(w), m_bpp, type, clearEveryDraw);
    m_windows[w] = window;
    m_ui->GetUI()->AddChild(window);
    return window;
}

void mt7_ShellBase::Store(int c, ovu_Control *control, ovu_Region *parent)
{
    m_controls[c] = control;
    if (parent)
        parent->AddChild(control);
}

void mt7_ShellBase::Attach(int c, int a, ovu_Action *act)
{
    m_actions[a] = act;
    if (m_controls[c])
        m_controls[c]->SetAction(act);
}

// Detaches and frees the control's action (when its slot holds one), takes
// the control from its parent and frees it.
void mt7_ShellBase::DestroyControl(int c, int a)
{
    ovu_Control *control = m_controls[c];
    if (!control)
        return;
    if (a >= 0 && m_actions[a]) {
        control->SetAction(nullptr);
        delete m_actions[a];
        m_actions[a] = nullptr;
    }
    if (ovu_Region *parent = control->GetParent())
        parent->RemoveChild(control->Id());
    delete control;
    m_controls[c] = nullptr;
}

void mt7_ShellBase::DestroyWindowEntry(int w)
{
    ovu_Window *window = m_windows[w];
    if (!window)
        return;
    m_ui->GetUI()->RemoveChild(window->Id());
    delete window;
    m_windows[w] = nullptr;
}

// ---- builders ---------------------------------------------------------------------------

void mt7_ShellBase::create_ButtonWindow(int w, int c, int a, ovu_Action *act)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kBuildersOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(c, new mt7_MultiColorButton(&err, ovu_UniqueId(), BuildersControlName(c), nullptr, nullptr), window);
    Attach(c, a, act);
}

void mt7_ShellBase::create_triButtonWindow(int w, int c, int a, ovu_Action *act)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kBuildersOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(c, new mt7_triButton(&err, ovu_UniqueId(), BuildersControlName(c), nullptr, nullptr), window);
    Attach(c, a, act);
}

void mt7_ShellBase::create_StaticWindow(int w, int c, OVU_WINDOW_TYPE type)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, type, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(c, new ovu_Static(1, &err, ovu_UniqueId(), BuildersControlName(c)), window);
}

void mt7_ShellBase::create_ListBoxWindow(int w, int c, int a, ovu_Action *act)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kBuildersOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    auto *list = new mt7_triListBox(&err, ovu_UniqueId(), BuildersControlName(c), nullptr, nullptr);
    list->SetMultiSelect(0);
    list->SetForceSelect(0);
    Store(c, list, window);
    Attach(c, a, act);
}

void mt7_ShellBase::create_PopupListWindow(int w, int c, int a, ovu_Action *act)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kBuildersDialog, 0, true);
    window->SetWeaklyModal(1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(c, new mt7_PopUpList(&err, ovu_UniqueId(), BuildersControlName(c), nullptr, nullptr), window);
    Attach(c, a, act);
}

void mt7_ShellBase::create_RangerWindow(int w, int ranger, int firstLabel, int lastLabel, int a,
                                        ovu_Action *act)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kBuildersOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(ranger, new ovu_Ranger(&err, ovu_UniqueId(), BuildersControlName(ranger), nullptr, nullptr), window);
    Attach(ranger, a, act);
    for (int c = firstLabel; c <= lastLabel; ++c)
        Store(c, new mt7_StaticText(&err, ovu_UniqueId(), BuildersControlName(c), nullptr), window);
}

void mt7_ShellBase::create_StaticTextsWindow(int w, int firstText, int lastText, int parent)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kBuildersOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Region *holder = window;
    if (parent != -1) {
        Store(parent, new ovu_Static(1, &err, ovu_UniqueId(), BuildersControlName(parent)), window);
        holder = m_controls[parent];
    }
    for (int c = firstText; c <= lastText; ++c)
        Store(c, new mt7_StaticText(&err, ovu_UniqueId(), BuildersControlName(c), nullptr), holder);
}

void mt7_ShellBase::create_SwitchGroupWindow(int w, int group, int firstRadio, int lastRadio,
                                             int firstSlot, int, mt7_switchAction *prototype)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kBuildersOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(group, new ovu_SwitchGroup(&err, ovu_UniqueId(), BuildersControlName(group)), window);
    int slot = firstSlot;
    for (int r = firstRadio; r <= lastRadio; ++r, ++slot) {
        Store(r, new ovu_Radio(&err, ovu_UniqueId(), BuildersControlName(r), nullptr, nullptr), m_controls[group]);
        Attach(r, slot, prototype ? prototype->Spawn(r) : nullptr);
    }
}

// A yes/no dialog is the OK dialog with a second button.
void mt7_ShellBase::create_YesNoDialogWindow(int w, int pane, int message, int yes, int no,
                                             int yesSlot, int noSlot, ovu_Action *yesAct,
                                             ovu_Action *noAct)
{
    if (!Ready())
        return;
    create_OkDialogWindow(w, pane, message, yes, yesSlot, yesAct);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(no, new mt7_MultiColorButton(&err, ovu_UniqueId(), BuildersControlName(no), nullptr, nullptr),
          m_controls[pane]);
    Attach(no, noSlot, noAct);
}

void mt7_ShellBase::create_OkDialogWindow(int w, int pane, int message, int ok, int okSlot,
                                          ovu_Action *okAct)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kBuildersDialog, 1);
    window->SetStronglyModal(1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Store(pane, new ovu_Static(1, &err, ovu_UniqueId(), BuildersControlName(pane)), window);
    Store(message, new ovu_Static(1, &err, ovu_UniqueId(), BuildersControlName(message)), m_controls[pane]);
    Store(ok, new mt7_MultiColorButton(&err, ovu_UniqueId(), BuildersControlName(ok), nullptr, nullptr),
          m_controls[pane]);
    Attach(ok, okSlot, okAct);
}

// ---- destroyers -------------------------------------------------------------------------

void mt7_ShellBase::destroy_ButtonWindow(int w, int c, int a)
{
    if (!Ready() || !m_windows[w])
        return;
    DestroyControl(c, a);
    DestroyWindowEntry(w);
}

void mt7_ShellBase::destroy_StaticWindow(int w, int c)
{
    destroy_ButtonWindow(w, c, -1);
}

void mt7_ShellBase::destroy_RangerWindow(int w, int ranger, int firstLabel, int lastLabel, int a)
{
    if (!Ready() || !m_windows[w])
        return;
    DestroyControl(ranger, a);
    for (int c = firstLabel; c <= lastLabel; ++c)
        DestroyControl(c, -1);
    DestroyWindowEntry(w);
}

void mt7_ShellBase::destroy_StaticTextsWindow(int w, int firstText, int lastText, int parent)
{
    if (!Ready() || !m_windows[w])
        return;
    for (int c = firstText; c <= lastText; ++c)
        DestroyControl(c, -1);
    if (parent != -1)
        DestroyControl(parent, -1);
    DestroyWindowEntry(w);
}

void mt7_ShellBase::destroy_SwitchGroupWindow(int w, int group, int firstRadio, int lastRadio,
                                              int firstSlot, int)
{
    if (!Ready() || !m_windows[w])
        return;
    int slot = firstSlot;
    for (int r = firstRadio; r <= lastRadio; ++r, ++slot)
        DestroyControl(r, slot);
    DestroyControl(group, -1);
    DestroyWindowEntry(w);
}

void mt7_ShellBase::destroy_YesNoDialogWindow(int w, int pane, int message, int yes, int no,
                                              int yesSlot, int noSlot)
{
    if (!Ready() || !m_windows[w])
        return;
    DestroyControl(no, noSlot);
    destroy_OkDialogWindow(w, pane, message, yes, yesSlot);
}

void mt7_ShellBase::destroy_OkDialogWindow(int w, int pane, int message, int ok, int okSlot)
{
    if (!Ready() || !m_windows[w])
        return;
    DestroyControl(message, -1);
    DestroyControl(ok, okSlot);
    DestroyControl(pane, -1);
    DestroyWindowEntry(w);
}

// ---- list helpers -------------------------------------------------------------------------

int mt7_ShellBase::add_ListBoxItem(unsigned long *id, int listBox, int templ, const char *text,
                                   const char *image, int subItem)
{
    if (!Ready())
        return -1;
    auto *list = dynamic_cast<ovu_ListBox *>(m_controls[listBox]);
    if (!list)
        return -1;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    auto *item = new mt7_Item(&err, ovu_UniqueId(), Ldl(g_Misc_LDL[templ]));
    item->SetText(text, static_cast<unsigned long>(-1));
    if (image)
        item->SetImage(const_cast<char *>(image), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    ovu_Region *row = subItem && id && list->GetPane() ? list->GetPane()->GetChild(*id) : nullptr;
    if (row)
        row->AddChild(item);
    else
        list->AddItem(item);
    if (id)
        *id = item->Id();
    // The template makes the next item too.
    ovu_Ldl::Remove(item);
    return 0;
}

int mt7_ShellBase::add_PopUpListItem(unsigned long *id, int popupList, int templ, const char *text,
                                     const char *image)
{
    if (!Ready())
        return -1;
    auto *list = dynamic_cast<mt7_PopUpList *>(m_controls[popupList]);
    if (!list)
        return -1;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    auto *item = new mt7_Item(&err, ovu_UniqueId(), Ldl(g_Misc_LDL[templ]));
    item->SetText(text, static_cast<unsigned long>(-1));
    if (image)
        item->SetImage(const_cast<char *>(image), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    list->AddItem(item);
    if (id)
        *id = item->Id();
    ovu_Ldl::Remove(item);
    return 0;
}

void mt7_ShellBase::remove_ListBoxItem(int listBox, const char *text)
{
    auto *list = Ready() ? dynamic_cast<ovu_ListBox *>(m_controls[listBox]) : nullptr;
    if (!list || !text)
        return;
    // The row of exactly this text goes first: a row whose text is only a
    // prefix of it (pilot "Ada" when "Adam" is deleted) names someone else.
    // Without such a row, the last row whose text begins the given one goes.
    ovu_Item *found = nullptr;
    for (long i = list->NumItems() - 1; i >= 0 && !found; --i) {
        ovu_Item *row = list->GetItemByIndex(i);
        if (row->GetText() && std::strcmp(row->GetText(), text) == 0)
            found = row;
    }
    for (long i = list->NumItems() - 1; i >= 0 && !found; --i) {
        ovu_Item *row = list->GetItemByIndex(i);
        // A row without text has empty text, which every text begins with.
        const char *rowText = row->GetText() ? row->GetText() : "";
        if (std::strncmp(rowText, text, std::strlen(rowText)) == 0)
            found = row;
    }
    if (!found)
        return;
    list->RemoveItem(found->Id());
    delete found;
    if (list->NumItems() > 0)
        list->SelectItem(list->NumItems() - 1);
}

void mt7_ShellBase::remove_PopUpListItem(int popupList, const char *text)
{
    auto *list = Ready() ? dynamic_cast<mt7_PopUpList *>(m_controls[popupList]) : nullptr;
    if (!list || !text || !list->GetPane() || list->NumItems() == 0)
        return;
    for (long i = list->NumItems() - 1; i >= 0; --i) {
        mt7_Item *item = list->GetItemByIndex(i);
        if (std::strcmp(item->GetText(), text) != 0)
            continue;
        list->RemoveItem(item->Id());
        delete item;
        return;
    }
}

void mt7_ShellBase::clear_ListBoxItems(int listBox)
{
    auto *list = Ready() ? dynamic_cast<ovu_ListBox *>(m_controls[listBox]) : nullptr;
    if (!list || !list->GetPane())
        return;
    for (long n = list->GetPane()->NumChildren(); n > 0; --n) {
        ovu_Item *row = list->GetItemByIndex(0);
        if (!row)
            break;
        list->RemoveItem(row->Id());
        while (row->NumChildren() > 0) {
            ovu_Region *sub = row->GetChildByIndex(0);
            row->RemoveChild(sub->Id());
            delete sub;
        }
        delete row;
    }
}

void mt7_ShellBase::clear_PopUpListItems(int popupList)
{
    auto *list = Ready() ? dynamic_cast<mt7_PopUpList *>(m_controls[popupList]) : nullptr;
    if (!list || !list->GetPane())
        return;
    // Through the list, so that its selection and size follow.
    list->RemoveItems(1);
}

int IsExcluded(ovu_StringTable *table, char *text)
{
    if (!table || !text)
        return 0;
    for (long i = kExcludedFirst; i <= kExcludedLast; ++i) {
        const char *s = table->GetString(i);
        if (s && strcasecmp(s, text) == 0)
            return 1;
    }
    return 0;
}

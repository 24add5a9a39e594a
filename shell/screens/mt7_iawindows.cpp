// The instant-action screen's own windows: the pilot rows of the player's
// squad and of the enemy fire teams (a switch holding name, threat, chassis
// and variant), the switches that take them in or out, and the terrain
// list read from the "INSTACTN" item. The option rangers, texts and the two
// list windows are generic windows of the dispatch.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_switch.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_iaaction.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_statictext.h"
#include "shell/screens/mt7_tributton.h"

namespace {

const OVU_WINDOW_TYPE kIawindowsOrdinary = 2;
const OVU_WINDOW_TYPE kSelect = 3;
const int kTerrainNameSize = 32;   // 31 characters and the terminator

char *IaWindowsBlock(int c)
{
    return g_Control_LDL[c].string();
}

struct IaPilotRow {
    int window, control, slot;
};

// The squad's rows (team 0) and the enemy fire teams' rows (team 1).
const IaPilotRow kIawindowsPilotRows[] = {
    {EW_IA_PILOT_0, EC_IA_PILOT_0_SW, 134}, {EW_IA_PILOT_1, EC_IA_PILOT_1_SW, 137},
    {EW_IA_PILOT_2, EC_IA_PILOT_2_SW, 140}, {EW_IA_PILOT_3, EC_IA_PILOT_3_SW, 143},
    {EW_IA_PILOT_4, EC_IA_PILOT_4_SW, 146}, {EW_IA_ENEMY_1, EC_IA_ENEMY_1_SW, 149},
    {EW_IA_ENEMY_2, EC_IA_ENEMY_2_SW, 152}, {EW_IA_ENEMY_3, EC_IA_ENEMY_3_SW, 155},
    {EW_IA_ENEMY_4, EC_IA_ENEMY_4_SW, 158}, {EW_IA_ENEMY_5, EC_IA_ENEMY_5_SW, 161},
};

const IaPilotRow *PilotRowOf(int window)
{
    for (const IaPilotRow &row : kIawindowsPilotRows)
        if (row.window == window)
            return &row;
    return nullptr;
}

// The selection switches: window w holds switch EC_IA_PILOT_S0_SW + (w -
// EW_IA_PILOT_S0) with the action of slot 164 + the same offset.
bool IsSelectWindow(int w)
{
    return w >= EW_IA_PILOT_S0 && w <= EW_IA_ENEMY_S5;
}

}   // namespace

bool mt7_ShellBase::IsInstantActionWindow(int window) const
{
    return PilotRowOf(window) || IsSelectWindow(window);
}

void mt7_ShellBase::create_InstantActionWindow(int window)
{
    if (const IaPilotRow *row = PilotRowOf(window)) {
        create_iaPilotWindow(row->window, row->control, row->slot);
        // The player is always in the squad.
        if (window == EW_IA_PILOT_0)
            if (auto *sw = dynamic_cast<ovu_Switch *>(GetControl(EC_IA_PILOT_0_SW)))
                sw->SetState(1);
    } else if (IsSelectWindow(window)) {
        create_iaSelectWindow(window);
    }
}

void mt7_ShellBase::destroy_InstantActionWindow(int window)
{
    if (const IaPilotRow *row = PilotRowOf(window))
        destroy_iaPilotWindow(row->window, row->control, row->slot);
    else if (IsSelectWindow(window))
        destroy_iaSelectWindow(window);
}

// One window holding a switch with name, threat, chassis and variant.
void mt7_ShellBase::create_iaPilotWindow(int w, int c, int a)
{
    if (!Ready())
        return;
    ovu_Window *window = MakeWindow(w, kIawindowsOrdinary, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Action *switchAction = mt7_NewSlotAction(this, a);
    Store(c, new ovu_Switch(&err, ovu_UniqueId(), IaWindowsBlock(c), nullptr, nullptr), window);
    Attach(c, a, switchAction);
    ovu_Region *sw = m_controls[c];
    Store(c + 1, new mt7_StaticText(&err, ovu_UniqueId(), IaWindowsBlock(c + 1), nullptr), sw);
    Store(c + 2, new mt7_StaticText(&err, ovu_UniqueId(), IaWindowsBlock(c + 2), nullptr), sw);
    for (int k = 0; k < 2; ++k) {
        ovu_Action *action = mt7_NewSlotAction(this, a + 1 + k);
        Store(c + 3 + k, new mt7_triButton(&err, ovu_UniqueId(), IaWindowsBlock(c + 3 + k), nullptr, nullptr), sw);
        Attach(c + 3 + k, a + 1 + k, action);
    }
}

void mt7_ShellBase::destroy_iaPilotWindow(int w, int c, int a)
{
    if (!Ready() || !m_windows[w])
        return;
    DestroyControl(c + 4, a + 2);
    DestroyControl(c + 3, a + 1);
    DestroyControl(c + 2, -1);
    DestroyControl(c + 1, -1);
    // The rows' radio state must not outlive the switch it names: a member
    // left active without his switch would keep the rebuilt row that turns
    // him on again (the player's, on the next visit to the menus) from
    // becoming the switch that the next row's choice turns off, and two rows
    // would stay lit.
    if (mt7_iaActionPilotSwitch::m_active_switch == m_controls[c]) {
        mt7_iaActionPilotSwitch::m_active_switch = nullptr;
        mt7_iaActionPilotSwitch::m_active_pilot = nullptr;
    }
    DestroyControl(c, a);
    DestroyWindowEntry(w);
}

void mt7_ShellBase::create_iaSelectWindow(int w)
{
    if (!Ready())
        return;
    const int c = EC_IA_PILOT_S0_SW + (w - EW_IA_PILOT_S0);
    const int a = 164 + (w - EW_IA_PILOT_S0);
    ovu_Window *window = MakeWindow(w, kSelect, 1);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Action *action = mt7_NewSlotAction(this, a);
    Store(c, new ovu_Switch(&err, ovu_UniqueId(), IaWindowsBlock(c), nullptr, nullptr), window);
    Attach(c, a, action);
    // Every member takes part until the player switches him off (a saved
    // set-up then restores its own choice); the player and the first enemy
    // fire team cannot be switched off.
    if (auto *sw = dynamic_cast<ovu_Switch *>(m_controls[c]))
        sw->SetState(1);
}

void mt7_ShellBase::destroy_iaSelectWindow(int w)
{
    if (!Ready() || !m_windows[w])
        return;
    DestroyControl(EC_IA_PILOT_S0_SW + (w - EW_IA_PILOT_S0), 164 + (w - EW_IA_PILOT_S0));
    DestroyWindowEntry(w);
}

int mt7_ShellBase::fill_iaTerrainListBoxItems()
{
    if (!Ready() || !dynamic_cast<ovu_ListBox *>(m_controls[EC_IA_TERRAIN_LB]) || !m_items)
        return 0;
    char name[] = "INSTACTN", type[] = "TXT";
    long length = 0;
    const char *bits = m_items->GetFileBits(name, type, &length);
    if (!bits)
        return 0;
    // A copy to read from: the cached item is not terminated and stays as
    // the cache holds it.
    const std::string text(bits, length > 0 ? static_cast<size_t>(length) : 0);
    m_items->ReleaseFileBits(name, type);
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop == at)
            break;   // an empty line ends the list
        const std::string line = text.substr(at, std::min(stop - at, static_cast<size_t>(kTerrainNameSize - 1)));
        add_ListBoxItem(nullptr, EC_IA_TERRAIN_LB, EM_IA_STRCTR_LB_ITEM, line.c_str(), nullptr, 0);
        ++count;
        // Every line ends in CR LF.
        at = stop;
        if (at < text.size() && text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
    return count;
}

void mt7_ShellBase::clear_iaTerrainListBoxItems()
{
    clear_ListBoxItems(EC_IA_TERRAIN_LB);
}

int mt7_ShellBase::fill_iaMissionListBoxItems()
{
    return 0;
}

void mt7_ShellBase::clear_iaMissionListBoxItems()
{
    clear_ListBoxItems(EC_IA_MISSION_LB);
}

// What the lobby windows share to build their control tables and to follow
// the library: a control of a plain kind made from its layout block, an
// action attached to it (the control then owns it), another lobby window
// found through g_netshell, and the drain of the library's message queue
// (each message through the library's handlers first, then to the window,
// then deleted). UI thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_action.h"
#include "common/core/ovu_control.h"
#include "common/widgets/ovu_listbox.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "shell/netshell/list_box.h"
#include "shell/netshell/netshell.h"

enum ns_PartKind {
    NS_PART_STATIC,
    NS_PART_BUTTON,
    NS_PART_TEXTBOX,
    NS_PART_FIELD,
    NS_PART_DROPDOWN,
    NS_PART_LIST,           // a plain list box
    NS_PART_CHAT,           // ns_ChatBox
    NS_PART_PLAYERS,        // ns_PlayerListBox
    NS_PART_GAMES,          // ns_GameListBox
    NS_PART_LOBBIES,        // ns_LobbyListBox
    NS_PART_RANGER,         // mt7_RangerButton
    NS_PART_STRING_RANGER,  // mt7_StringRanger
};

// One control of a window's table: its slot, its layout block, its kind.
struct ns_Part {
    int index;
    const char *block;
    int kind;
};

// A new control of a kind above into *slot; the construction's code, 3 when
// no object came, -1 for a kind that is none of them.
OVU_ERRCODE ns_MakeControl(const ns_Part &part, ovu_Control **slot);
// Every part of a table into its slot, in order; the first failing code.
// `make` builds the window's own kinds and hands the plain ones on.
OVU_ERRCODE ns_MakeParts(const ns_Part *parts, int count, ovu_Control **table,
                         OVU_ERRCODE (*make)(const ns_Part &, ovu_Control **) = ns_MakeControl);
template <int N>
OVU_ERRCODE ns_MakeParts(const ns_Part (&parts)[N], ovu_Control **table,
                         OVU_ERRCODE (*make)(const ns_Part &, ovu_Control **) = ns_MakeControl)
{
    return ns_MakeParts(parts, N, table, make);
}
// Attaches a new action; false (the action deleted) without a control or
// an action.
bool ns_Attach(ovu_Control *control, ovu_Action *action);
void ns_EnableControl(ovu_Control *control, bool on);
void ns_ShowControl(ovu_Control *control, bool on);
// The list of a list box, or of a drop-down; null for another control.
ovu_ListBox *ns_ListOf(ovu_Control *control);
// A saved list's selection action: a changed selection updates the window,
// a double click selects the row clicked and presses the window's OK.
template <class W>
void ns_ChooseFromList(W *window, ovu_Control *list, unsigned long action, unsigned long data, unsigned long ok)
{
    auto *rows = ns_ListOf(list);
    if (!window)
        return;
    if (action == 1) {
        window->Update();
    } else if (action == 2) {
        if (rows && static_cast<long>(data) < rows->NumItems())
            rows->SelectItem(static_cast<long>(data));
        ns_PressButton(window->FindControl(ok));
    }
}
// Runs a button's action as its release would.
void ns_PressButton(ovu_Control *button);

template <class W>
W *ns_LobbyWindow(unsigned long id)
{
    return g_netshell ? dynamic_cast<W *>(g_netshell->FindWindow(id)) : nullptr;
}

// Every waiting message through the library's handlers; `code` (when
// given) is called with each message before it goes.
template <class F>
void ns_DrainMessages(F code)
{
    while (NETFunc::Message *message = g_netfunc->GetMessage()) {
        g_netfunc->HandleMessage(message);
        code(message);
        delete message;
    }
}

// As ns_DrainMessages, until `code` answers true for a message: the
// messages after it wait for the next window that drains them.
template <class F>
void ns_DrainMessagesUntil(F code)
{
    while (NETFunc::Message *message = g_netfunc->GetMessage()) {
        g_netfunc->HandleMessage(message);
        const bool stop = code(message);
        delete message;
        if (stop)
            return;
    }
}

// A player list follows the players of one session from now on (its rows
// go): its key becomes the player-list kind and the session's key. A
// session key too long for a player list's key leaves the list as it was
// (false).
template <class U>
bool ns_ReKeyPlayers(ns_ListBox<NETFunc::Player, U> *list, const NETFunc::KeyStruct *session)
{
    if (!list)
        return false;
    if (session && session->len > NF_SESSION_KEY_MAX) {
        mt7_log(MT7_LOG_ERROR, "lobby: a session key of %u bytes names no player list; the list stays",
                static_cast<unsigned>(session->len));
        return false;
    }
    if (!list->m_items.empty()) {
        list->Destroy();
        list->Free_Items();
    }
    NETFunc::KeyStruct key;
    key.buf[0] = NF_KEY_PLAYER_LIST;
    key.len = 1;
    if (session) {
        for (int i = 0; i < session->len; ++i)
            key.buf[1 + i] = session->buf[i];
        key.len = static_cast<uint16_t>(session->len + 1);
    }
    list->SetKey(&key);
    return true;
}

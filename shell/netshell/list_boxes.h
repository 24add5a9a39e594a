// The lobby's concrete list boxes: one class per kind of row, each adding
// only its construction to ns_ListBox<T,U> (list_box.h). The windows build
// them from their layout blocks; the lists of the library's objects follow
// its list messages, the others are filled by their owners. UI thread only.
#pragma once

#include "shell/netshell/list_box.h"

#define NS_CONCRETE_LISTBOX(Name, T, U)                                                                    \
    class Name : public ns_ListBox<T, U> {                                                                 \
    public:                                                                                                \
        Name(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback, void *cookie) \
            : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),                                    \
              ns_ListBox<T, U>(err, id, ldlBlock, callback, cookie)                                        \
        {                                                                                                  \
        }                                                                                                  \
    }

// The server list: the server window chooses a server for the player only
// once it answered, and then keeps a choice (force-select). An emptied list
// lets that go, so that the servers listed again (the window shown anew)
// arrive unchosen and the first row is not taken however silent.
class ns_ServerListBox : public ns_ListBox<NETFunc::Server, ns_Server> {
public:
    ns_ServerListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback, void *cookie)
        : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
          ns_ListBox<NETFunc::Server, ns_Server>(err, id, ldlBlock, callback, cookie)
    {
    }
    OVU_ERRCODE RemoveItem(unsigned long id) override
    {
        const OVU_ERRCODE result = ns_ListBox<NETFunc::Server, ns_Server>::RemoveItem(id);
        if (NumItems() == 0)
            SetForceSelect(0);
        return result;
    }
};
NS_CONCRETE_LISTBOX(ns_SessionListBox, NETFunc::Session, ns_Session);
NS_CONCRETE_LISTBOX(ns_LobbyListBox, NETFunc::Lobby, ns_Lobby);
NS_CONCRETE_LISTBOX(ns_GameListBox, NETFunc::Game, ns_Game);
NS_CONCRETE_LISTBOX(ns_PlayerListBox, NETFunc::Player, ns_Player);
NS_CONCRETE_LISTBOX(ns_RPlayerListBox, NETFunc::Player, ns_RPlayer);
NS_CONCRETE_LISTBOX(ns_GPlayerListBox, NETFunc::Player, ns_GPlayer);
NS_CONCRETE_LISTBOX(ns_TGPlayerListBox, NETFunc::Player, ns_TGPlayer);
NS_CONCRETE_LISTBOX(ns_AIPlayerListBox, nf_AIPlayer, ns_AIPlayer);
NS_CONCRETE_LISTBOX(ns_PlayerStatsListBox, nf_PlayerStat, ns_PlayerStat);
NS_CONCRETE_LISTBOX(ns_PlayerStatsTeamListBox, nf_PlayerStat, ns_PlayerStatTeam);
NS_CONCRETE_LISTBOX(ns_PlayerStatsBeaconListBox, nf_PlayerStat, ns_PlayerStatBeacon);
NS_CONCRETE_LISTBOX(ns_PlayerStatsFlagListBox, nf_PlayerStat, ns_PlayerStatFlag);

#undef NS_CONCRETE_LISTBOX

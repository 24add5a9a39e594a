// The session's own helpers, shared by its source files and by no one
// else: the game type, the sender of a packet, the numbered texts and
// delays more than one of its parts uses.
#pragma once

#include <cstdint>

#include "gameobjs/world/configuration.h"
#include "host/net_packet.h"

namespace network_local {

// The world ends this long after a result.
constexpr float END_DELAY = 3.0f;
// A player's own unit has his network id with this bit as object id.
constexpr int PLAYER_OBJECT_ID_BIT = 0x8000;
// netmsg: the duel partner has left.
constexpr int MSG_PARTNER_LEFT = 4;

inline int Game_Type()
{
    return Global_Config ? Global_Config->GetMpGameType() : 0;
}

// Every remote unit is an opponent in these.
inline bool Free_For_All()
{
    const int type = Game_Type();
    return type == MP_DEATHMATCH || type == MP_STEAL_THE_BEACON;
}

// Bytes 0-1, stamped by the library.
inline uint16_t Sender_Of(const packet &p)
{
    uint16_t sender = 0;
    Packet_Get_U16(p, 0, sender);
    return sender;
}

}   // namespace network_local

// The session's own helpers, shared by its source files and by no one
// else: the game type, the sender of a packet, the numbered texts and
// delays more than one of its parts uses.
#pragma once

#include <cstdint>

#include "gameobjs/world/configuration.h"
#include "host/net_packet.h"
#include "math3d/math3d.h"

namespace network_local {

// The world ends this long after a result.
constexpr float END_DELAY = 3.0f;
// And waits at most this much longer (seconds of the wall clock) for the
// other players' final tallies.
constexpr double FINAL_TALLIES_WAIT = 5.0;
// A player's own unit has his network id with this bit as object id.
constexpr int PLAYER_OBJECT_ID_BIT = 0x8000;
// The welcome's packets (WS, WP, FS) hold the newcomer's wait this long.
constexpr double WELCOME_WAIT = 15.0;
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

// The send tick's interval, from the connection's latency, stays within
// these (seconds).
constexpr float INTERVAL_MIN = 0.2f;
constexpr float INTERVAL_MAX = 0.5f;

// A moment set on the game clock (`Timers_Class::Total_Time`) lies more
// than `longest` seconds ahead of `now`, which it never does unless the
// clock went back: the session is made while the world loads, on the
// host's clock, and a fixed-step run then reads its clock from its frames.
inline bool Clock_Went_Back(double now, double due, double longest)
{
    return due > now + longest;
}

// Bytes 2-3: the kind, its two characters in byte order.
inline void Put_Kind(packet &p, char a, char b)
{
    Packet_Put_U16(p, 2, static_cast<uint16_t>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b) << 8));
}

// Bytes 0-1, stamped by the library.
inline uint16_t Sender_Of(const packet &p)
{
    uint16_t sender = 0;
    Packet_Get_U16(p, 0, sender);
    return sender;
}

// The welcome's FS and WP carry three frames grouped by component: the
// quaternions' x of entries 0, 1, 2, then their y, z and w, then the three
// positions. Entry i's frame is read from or written to such a packet.
constexpr int GROUPED_ENTRIES = 3;
Matrix_3D_Class Grouped_Frame(const packet &p, int quaternions, int positions, int i);
void Put_Grouped_Frame(packet &p, int quaternions, int positions, int i, const Matrix_3D_Class &m);

}   // namespace network_local

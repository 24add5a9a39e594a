// The aim of a walker travels inside its state packet (DL) and is handled
// on arrival as an instrument packet (LA) of its own: the two moves
// between them, byte for byte.
#include "simnet/network.h"

#include "gameobjs/entity/netobject.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "host/net_packet.h"

namespace {

// LA: the unit's object id, then the aim block (weapon number, reticle
// mode, two angles, the target's object id).
constexpr int LA_OBJECT = 4;
constexpr int LA_AIM = 6;
constexpr int AIM_BLOCK_SIZE = 18;
constexpr int LA_SIZE = LA_AIM + AIM_BLOCK_SIZE;
// DL: the aim block at its end, from the active weapon's number on.
constexpr int DL_AIM = GEAR_ACTIVE_WEAPON;
constexpr int DL_SIZE = DL_AIM + AIM_BLOCK_SIZE;
static_assert(DL_SIZE == NETWORK_PACKET_SIZE, "the aim block ends the longest packet");
// The merge leaves the weapon number the unit wrote itself and takes the
// rest of the block from the instruments: reticle mode, angles, target.
constexpr int AIM_WEAPON_SIZE = 4;
constexpr int MERGED_SIZE = AIM_BLOCK_SIZE - AIM_WEAPON_SIZE;

bool Copy_Block(const packet &from, int fromOffset, packet &to, int toOffset)
{
    if (!Packet_Has(from, fromOffset, AIM_BLOCK_SIZE))
        return false;
    return Packet_Put(to, toOffset, from.data + fromOffset, AIM_BLOCK_SIZE);
}

}   // namespace

void Network_Class::MergeDataWithAim(packet *data, const packet &aim)
{
    if (!data || Packet_Type(aim) != Packet_Kind_Value('L', 'A') || !Packet_Has(aim, 0, LA_SIZE))
        return;
    uint16_t flags = 0;
    if (!Packet_Get_U16(*data, DATA_FLAGS, flags) ||
        !Packet_Put(*data, DL_AIM + AIM_WEAPON_SIZE, aim.data + LA_AIM + AIM_WEAPON_SIZE, MERGED_SIZE))
        return;
    flags = static_cast<uint16_t>(flags & ~(DATA_FLAG_TARGET_LOCKED | DATA_FLAG_LASER));
    if (targetLocked)
        flags |= DATA_FLAG_TARGET_LOCKED;
    if (laserActive)
        flags |= DATA_FLAG_LASER;
    Packet_Put_U16(*data, DATA_FLAGS, flags);
    targetLocked = false;
    laserActive = false;
}

bool Network_Class::ExtractAimFromData(packet *aim, const packet &data)
{
    uint16_t objectId = 0;
    if (!aim || Packet_Type(data) != Packet_Kind_Value('D', 'L') || !Packet_Has(data, 0, DL_SIZE) ||
        !Packet_Get_U16(data, DATA_OBJECT_ID, objectId))
        return false;
    // The same sender: the instrument packet speaks for the same player.
    uint16_t sender = 0;
    Packet_Get_U16(data, 0, sender);
    packet made;
    Packet_Put_U16(made, 0, sender);
    Packet_Put_U16(made, 2, Packet_Kind_Value('L', 'A'));
    Packet_Put_U16(made, LA_OBJECT, objectId);
    Copy_Block(data, DL_AIM, made, LA_AIM);
    *aim = made;
    return true;
}

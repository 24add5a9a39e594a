// Flags, grenades, artillery and weapon lists between machines: each event
// happens on the machine of the unit concerned and is announced to all,
// who repeat it on their copies; the host's welcome tells a newcomer where
// the flags are. A packet about a unit counts only from the unit's owner.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include <cmath>

#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/artillery.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"
#include "host/network_api.h"
#include "util/timers.h"

namespace {

// FP: the unit and the flag's side.
constexpr int FP_UNIT = 4;
constexpr int FP_SIDE = 6;
// DF: the flag's side, then its frame (quaternion, position).
constexpr int DF_SIDE = 4;
constexpr int DF_FRAME = 5;
constexpr int DF_SIZE = 61;
// FS: three sides, three carriers, the quaternions by component, the
// positions.
constexpr int FS_SIDES = 4;
constexpr int FS_CARRIERS = 7;
constexpr int FS_QUATERNIONS = 13;
constexpr int FS_POSITIONS = 109;
constexpr int FS_ENTRIES = network_local::GROUPED_ENTRIES;
constexpr int FS_SIZE = 181;
// GR, DG: the thrower (GR also its grenade kind).
constexpr int GRENADE_UNIT = 4;
constexpr int GRENADE_KIND = 6;
// AS: the target point and the radius.
constexpr int AS_POINT = 4;
constexpr int AS_RADIUS = 28;
// The gear's network event that plays a throw.
constexpr int EVENT_THROW = 14;

static_assert(FS_POSITIONS == FS_QUATERNIONS + 4 * FS_ENTRIES * 8, "the positions follow the quaternions");
static_assert(FS_SIZE == FS_POSITIONS + FS_ENTRIES * 24, "a flag status is 181 bytes");
static_assert(DF_SIZE == DF_FRAME + 56, "a dropped flag is 61 bytes");

}   // namespace

using network_local::Put_Kind;

// ---- frames grouped by component (FS here, WP in network_weapons.cpp) ----------------------------

namespace network_local {

Matrix_3D_Class Grouped_Frame(const packet &p, int quaternions, int positions, int i)
{
    // The frame reader takes a quaternion and a position laid out in turn.
    packet one;
    for (int c = 0; c < 4; ++c) {
        double v = c == 3 ? 1.0 : 0.0;
        Packet_Get_Double(p, quaternions + 8 * (GROUPED_ENTRIES * c + i), v);
        Packet_Put_Double(one, 8 * c, v);
    }
    for (int k = 0; k < 3; ++k) {
        double v = 0;
        Packet_Get_Double(p, positions + 24 * i + 8 * k, v);
        Packet_Put_Double(one, 32 + 8 * k, v);
    }
    Matrix_3D_Class m;
    Get_Packet_Frame(one, 0, m);
    return m;
}

void Put_Grouped_Frame(packet &p, int quaternions, int positions, int i, const Matrix_3D_Class &m)
{
    packet one;
    Put_Packet_Frame(one, 0, m);
    for (int c = 0; c < 4; ++c) {
        double v = 0;
        Packet_Get_Double(one, 8 * c, v);
        Packet_Put_Double(p, quaternions + 8 * (GROUPED_ENTRIES * c + i), v);
    }
    for (int k = 0; k < 3; ++k) {
        double v = 0;
        Packet_Get_Double(one, 32 + 8 * k, v);
        Packet_Put_Double(p, positions + 24 * i + 8 * k, v);
    }
}

}   // namespace network_local

CFlag_Class *Network_Class::FlagOfSide(int side)
{
    if (!Global_Flag_List || side == 0)
        return nullptr;
    for (Object_Class **o = Global_Flag_List->Begin(); o; o = Global_Flag_List->Next())
        if (CFlag_Class *flag = dynamic_cast<CFlag_Class *>(*o); flag && flag->GetSide() == side)
            return flag;
    return nullptr;
}

// ---- senders ----------------------------------------------------------------------------------

void Network_Class::SendPickUpFlagPacket(Entity_Class *unit, CFlag_Class *flag)
{
    if (!unit)
        return;
    packet p;
    Put_Kind(p, 'F', 'P');
    Packet_Put_U16(p, FP_UNIT, static_cast<uint16_t>(unit->GetObjectId()));
    Packet_Put_U8(p, FP_SIDE, static_cast<uint8_t>(flag ? flag->GetSide() : 0));
    SendPacketToAll(&p, true);
}

void Network_Class::SendDropFlagPacket(CFlag_Class *flag)
{
    if (!flag)
        return;
    packet p;
    Put_Kind(p, 'D', 'F');
    Packet_Put_U8(p, DF_SIDE, static_cast<uint8_t>(flag->GetSide()));
    Put_Packet_Frame(p, DF_FRAME, *flag->Get_Transform());
    SendPacketToAll(&p, true);
}

void Network_Class::SendFlagStatus(unsigned short player)
{
    if (!Global_Flag_List)
        return;
    packet p;
    Put_Kind(p, 'F', 'S');
    int i = 0;
    for (Object_Class **o = Global_Flag_List->Begin(); o && i < FS_ENTRIES; o = Global_Flag_List->Next()) {
        CFlag_Class *flag = dynamic_cast<CFlag_Class *>(*o);
        if (!flag || flag->GetSide() == 0)
            continue;
        Packet_Put_U8(p, FS_SIDES + i, static_cast<uint8_t>(flag->GetSide()));
        Entity_Class *carrier = flag->GetOwner();
        Packet_Put_U16(p, FS_CARRIERS + 2 * i, static_cast<uint16_t>(carrier ? carrier->GetObjectId() : 0));
        network_local::Put_Grouped_Frame(p, FS_QUATERNIONS, FS_POSITIONS, i, *flag->Get_Transform());
        ++i;
    }
    if (i == 0)
        return;
    p.length = FS_SIZE;
    SendPacketToPlayer(&p, player, true);
}

// GR and DG: the thrower; GR also carries the kind of grenade it has
// selected, so every copy throws the same one.
void Network_Class::SendGrenadePacket(Entity_Class *thrower)
{
    SendThrowerPacket('G', 'R', thrower, GRENADE_KIND + 1);
}

void Network_Class::SendGrenadeDetonatePacket(Entity_Class *thrower)
{
    SendThrowerPacket('D', 'G', thrower, GRENADE_UNIT + 2);
}

void Network_Class::SendThrowerPacket(char a, char b, Entity_Class *thrower, int length)
{
    if (!thrower)
        return;
    packet p;
    Put_Kind(p, a, b);
    Packet_Put_U16(p, GRENADE_UNIT, static_cast<uint16_t>(thrower->GetObjectId()));
    if (length > GRENADE_KIND)
        Packet_Put_U8(p, GRENADE_KIND, static_cast<uint8_t>(thrower->GetActiveGrenade()));
    p.length = length;
    SendPacketToAll(&p, true);
}

void Network_Class::SendArtilleryStrikePacket(Vector_3D_Class point, float radius)
{
    // A world script runs on through the end's countdown, and its strikes
    // with it; the others' games have ended, or end at this machine's word,
    // and nothing struck here counts any more.
    if (gameEnded || (world && world->IsEnding()))
        return;
    packet p;
    Put_Kind(p, 'A', 'S');
    Packet_Put_Double(p, AS_POINT, point.x);
    Packet_Put_Double(p, AS_POINT + 8, point.y);
    Packet_Put_Double(p, AS_POINT + 16, point.z);
    Packet_Put_Float(p, AS_RADIUS, radius);
    SendPacketToAll(&p, true);
    mt7_log(MT7_LOG_INFO, "network: an artillery strike called on %.1f, %.1f, %.1f", point.x, point.y, point.z);
}

// ---- handlers ---------------------------------------------------------------------------------

bool Network_Class::KnownPlayer(uint16_t sender)
{
    if (sender == GetHostId())
        return true;
    for (net_PlayerRecord &record : playerList)
        if (record.unit && record.unit->GetNetworkId() == sender)
            return true;
    mt7_log(MT7_LOG_ERROR, "network: a packet from player %u, who is not in the game; dropped", sender);
    return false;
}

Entity_Class *Network_Class::RemoteActor(const packet &p, int offset)
{
    uint16_t objectId = 0;
    Packet_Get_U16(p, offset, objectId);
    Entity_Class *unit = FindUnit(objectId);
    if (!unit || unit == LocalUnit() || unit->GetControllerId() == myNetworkId || !FromOwnerOf(p, unit))
        return nullptr;
    return unit;
}

bool Network_Class::ProcessPickUpFlagPacket(packet *p)
{
    uint16_t objectId = 0;
    Packet_Get_U16(*p, FP_UNIT, objectId);
    if (Entity_Class *unit = FindUnit(objectId); unit && unit->isInitializing())
        return false;
    Entity_Class *unit = RemoteActor(*p, FP_UNIT);
    uint8_t side = 0;
    Packet_Get_U8(*p, FP_SIDE, side);
    if (unit && side != 0)
        ApplyCarriedFlag(unit, side);
    return true;
}

bool Network_Class::ProcessDropFlagPacket(packet *p)
{
    uint8_t side = 0;
    Packet_Get_U8(*p, DF_SIDE, side);
    CFlag_Class *flag = FlagOfSide(side);
    if (!flag)
        return true;
    // A carried flag is put down only by its carrier's machine.
    if (Entity_Class *carrier = flag->GetOwner(); carrier && !FromOwnerOf(*p, carrier))
        return true;
    Matrix_3D_Class where;
    Get_Packet_Frame(*p, DF_FRAME, where);
    flag->DropFlag(where);
    return true;
}

bool Network_Class::ProcessFlagStatusPacket(packet *p)
{
    waitUntil = WallClock() + network_local::WELCOME_WAIT;
    packet *later = nullptr;
    int kept = 0;
    for (int i = 0; i < FS_ENTRIES; ++i) {
        uint8_t side = 0;
        uint16_t carrierId = 0;
        Packet_Get_U8(*p, FS_SIDES + i, side);
        Packet_Get_U16(*p, FS_CARRIERS + 2 * i, carrierId);
        if (side == 0)
            break;
        CFlag_Class *flag = FlagOfSide(side);
        if (!flag)
            continue;
        const Matrix_3D_Class where = network_local::Grouped_Frame(*p, FS_QUATERNIONS, FS_POSITIONS, i);
        if (carrierId == 0) {
            flag->DropFlag(where);
            continue;
        }
        Entity_Class *carrier = FindUnit(carrierId);
        if (carrier && !carrier->isInitializing()) {
            carrier->AttachFlag(flag);
            continue;
        }
        // Its carrier is not here yet: this entry is tried again later.
        if (!later) {
            later = new packet;
            Packet_Put_U16(*later, 0, network_local::Sender_Of(*p));
            Put_Kind(*later, 'F', 'S');
            later->length = FS_SIZE;
        }
        Packet_Put_U8(*later, FS_SIDES + kept, side);
        Packet_Put_U16(*later, FS_CARRIERS + 2 * kept, carrierId);
        network_local::Put_Grouped_Frame(*later, FS_QUATERNIONS, FS_POSITIONS, kept, where);
        ++kept;
    }
    if (later)
        DeferPacket(later);
    return true;
}

bool Network_Class::ProcessGrenadePacket(packet *p)
{
    Entity_Class *thrower = RemoteActor(*p, GRENADE_UNIT);
    if (!thrower || !thrower->IsAlive() || !thrower->isRemote())
        return true;
    // A kind this copy does not carry would pick a rack slot past its
    // grenades: the copy keeps the kind it has.
    uint8_t kind = 0;
    Packet_Get_U8(*p, GRENADE_KIND, kind);
    if (kind >= 1 && kind <= thrower->GetGrenadeAmount())
        thrower->SetActiveGrenade(kind);
    else
        mt7_log(MT7_LOG_INFO, "network: a thrown grenade of kind %d, which unit %d does not carry", kind,
                thrower->GetObjectId());
    thrower->NetworkSetEvent(EVENT_THROW, true);
    return true;
}

bool Network_Class::ProcessGrenadeDetonatePacket(packet *p)
{
    Entity_Class *thrower = RemoteActor(*p, GRENADE_UNIT);
    if (CGear *gear = dynamic_cast<CGear *>(thrower); gear && gear->IsAlive() && gear->isRemote())
        gear->DetonateRemoteGrenade();
    return true;
}

bool Network_Class::ProcessArtilleryStrikePacket(packet *p)
{
    Vector_3D_Class point;
    float radius = 0;
    Packet_Get_Double(*p, AS_POINT, point.x);
    Packet_Get_Double(*p, AS_POINT + 8, point.y);
    Packet_Get_Double(*p, AS_POINT + 16, point.z);
    Packet_Get_Float(*p, AS_RADIUS, radius);
    const uint16_t sender = network_local::Sender_Of(*p);
    if (!Global_Dynamic_List || !KnownPlayer(sender))
        return true;
    // A strike whose delay is no number would never fire nor end, and its
    // shells would start nowhere.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) || !std::isfinite(radius)) {
        mt7_log(MT7_LOG_ERROR, "network: an artillery strike from player %u without a finite point or delay; dropped",
                sender);
        return true;
    }
    char *caller = netAPI ? netAPI->GetPlayerName(sender) : nullptr;
    mt7_log(MT7_LOG_INFO, "network: an artillery strike from %.15s on %.1f, %.1f, %.1f", caller ? caller : "a player",
            point.x, point.y, point.z);
    if (caller)
        netAPI->ReleaseString(caller);
    // Made as received: it is not announced again.
    char name[] = "Artillery";
    CArtilleryStrike *strike = new CArtilleryStrike(name, point, radius, 1, true);
    strike->Add_Ref();
    Global_Dynamic_List->Append(strike);
    strike->Release();
    return true;
}

bool Network_Class::ProcessWeaponListPacket(packet *p)
{
    uint16_t objectId = 0;
    Packet_Get_U16(*p, DATA_OBJECT_ID, objectId);
    Entity_Class *unit = FindUnit(objectId);
    if (!unit)
        return true;
    if (!unit->IsAlive() || unit->isInitializing() || !unit->IsInWorld())
        return false;
    if (unit == LocalUnit() || unit->GetControllerId() == myNetworkId || !FromOwnerOf(*p, unit))
        return true;
    if (!unit->NetworkUpdateWeaponList(p))
        mt7_log(MT7_LOG_ERROR, "network: a malformed weapon list for unit %u; dropped", objectId);
    return true;
}

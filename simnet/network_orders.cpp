// Orders and squad commands between machines: an order given to a unit
// here travels to every machine and is carried out only by the one that
// controls the unit; a finished order is announced; a squad command reaches
// the addressed teammates as a coded message each spells out on its
// console. Orders are taken only from the host or from a player of the
// unit's own side.
#include "simnet/network.h"
#include "simnet/network_local.h"
#include "simnet/squad_commands.h"

#include <cctype>
#include <cstring>
#include <string>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"
#include "host/network_api.h"
#include "util/single_list.h"

namespace {

// OR: the unit, the order's type and flags, its two parameters.
constexpr int OR_UNIT = 4;
constexpr int OR_TYPE = 6;
constexpr int OR_FLAGS = 7;
constexpr int OR_FIRST = 9;
constexpr int OR_SECOND = 33;
constexpr int POINT_SIZE = 24;
// OF: the unit and the order's type.
constexpr int OF_UNIT = 4;
constexpr int OF_TYPE = 6;
// SC: the command and its parameter.
constexpr int SC_COMMAND = 4;
constexpr int SC_PARAMETER = 5;
constexpr int SC_SIZE = 7;
// The squad texts' word for a unit that has no name here.
constexpr int SQUAD_NO_NAME = 10;

bool Put_Point(packet &p, int offset, const order_param_union &param)
{
    for (int i = 0; i < 3; ++i)
        if (!Packet_Put_Double(p, offset + 8 * i, param.frame.m[0][i]))
            return false;
    return true;
}

bool Get_Point(const packet &p, int offset, order_param_union &param)
{
    for (int i = 0; i < 3; ++i)
        if (!Packet_Get_Double(p, offset + 8 * i, param.frame.m[0][i]))
            return false;
    return true;
}

bool Get_I32(const packet &p, int offset, order_param_union &param)
{
    uint32_t v = 0;
    if (!Packet_Get_U32(p, offset, v))
        return false;
    param.i = static_cast<int32_t>(v);
    return true;
}

// A path's name travels as text and names a file: only plain names are
// taken (letters, digits, '_', '-' and '.', no leading dot).
bool Plain_Path_Name(const std::string &name)
{
    if (name.empty() || name[0] == '.')
        return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    return name.find("..") == std::string::npos;
}

uint16_t Unit_Id(const order_param_union &param)
{
    const Entity_Class *unit = static_cast<const Entity_Class *>(param.p);
    return static_cast<uint16_t>(unit ? unit->GetObjectId() : 0);
}

// A move's goal travels as a point: a unit to move to goes as where it
// stands now (a pointer means nothing on another machine), and the order's
// flags then say it is a point. False for a move to no unit, which moves
// nobody.
bool Put_Move_Goal(packet &p, const COrder &order)
{
    order_param_union goal = order.params[0];
    Entity_Class *unit = static_cast<Entity_Class *>(order.params[0].p);
    if ((order.flags & ORDER_FLAG_UNIT) && !(order.flags & ORDER_FLAG_POINT)) {
        if (!unit)
            return false;
        const Vector_3D_Class at = unit->Get_Transform()->Position();
        goal = order_param_union{};
        goal.frame.m[0][0] = at.x;
        goal.frame.m[0][1] = at.y;
        goal.frame.m[0][2] = at.z;
        Packet_Put_U16(p, OR_FLAGS, static_cast<uint16_t>((order.flags & ~ORDER_FLAG_UNIT) | ORDER_FLAG_POINT));
    }
    return Put_Point(p, OR_SECOND, goal);
}

// The world's path of that name: the one the sender's script gave, as
// every machine loads the same world. One the world has not is read from
// its point file and joins the world's paths, which outlive the units that
// follow it (an order holds no reference to its path). Null when there is
// no world or no such file.
UserPath *World_Path(const char *name)
{
    if (!Global_Paths_List)
        return nullptr;
    for (UserPath **path = Global_Paths_List->Begin(); path; path = Global_Paths_List->Next())
        if ((*path)->Name && strcmp((*path)->Name, name) == 0)
            return *path;
    UserPath *path = new UserPath(name);
    if (!path->Load()) {
        path->Release();
        return nullptr;
    }
    Global_Paths_List->Append(path);
    return path;
}

}   // namespace

// ---- sending ---------------------------------------------------------------------------------

bool Network_Class::MaySendOrders() const
{
    return started && networkObjects && !stopping && !deferring;
}

void Network_Class::SendOrderPacket(int objectId, COrder *order)
{
    if (!order || !MaySendOrders() || !FindUnit(objectId))
        return;
    packet p;
    Packet_Put_U16(p, 2, Packet_Kind_Value('O', 'R'));
    Packet_Put_U16(p, OR_UNIT, static_cast<uint16_t>(objectId));
    Packet_Put_U8(p, OR_TYPE, static_cast<uint8_t>(order->type));
    Packet_Put_U16(p, OR_FLAGS, static_cast<uint16_t>(order->flags));
    // The executors find a move's goal, a path and a fire order's target in
    // the order's first slot; the packet carries them in its second field,
    // after the integer of the order's second slot.
    const order_param_union &goal = order->params[0], &extra = order->params[1];
    switch (order->type) {
    case ORDER_MOVETO:
        Packet_Put_U32(p, OR_FIRST, static_cast<uint32_t>(extra.i));
        if (!Put_Move_Goal(p, *order))
            return;
        break;
    case ORDER_FOLLOW_PATH: {
        Packet_Put_U32(p, OR_FIRST, static_cast<uint32_t>(extra.i));
        const UserPath *path = static_cast<const UserPath *>(goal.p);
        const char *name = path && path->Name ? path->Name : "";
        const int n = static_cast<int>(strnlen(name, NETWORK_PACKET_SIZE - OR_SECOND - 1));
        Packet_Put(p, OR_SECOND, name, n);
        Packet_Put_U8(p, OR_SECOND + n, 0);
        break;
    }
    case ORDER_TURNTO: Put_Point(p, OR_FIRST, goal); break;
    case ORDER_TRACK: Packet_Put_U16(p, OR_FIRST, Unit_Id(goal)); break;
    case ORDER_FIREWPN_V:
        Packet_Put_U32(p, OR_FIRST, static_cast<uint32_t>(extra.i));
        Packet_Put_U16(p, OR_SECOND, Unit_Id(goal));
        break;
    case ORDER_CHGWPN:
    case ORDER_POSITION:
    case ORDER_FORM:
    case ORDER_CHG_FORM: Packet_Put_U32(p, OR_FIRST, static_cast<uint32_t>(goal.i)); break;
    default:
        break;
    }
    SendPacketToAll(&p, true);
}

void Network_Class::SendOrderFinishedPacket(int objectId, COrder *order)
{
    Entity_Class *unit = order && MaySendOrders() ? FindUnit(objectId) : nullptr;
    if (!unit || unit->GetControllerId() != myNetworkId)
        return;
    packet p;
    Packet_Put_U16(p, 2, Packet_Kind_Value('O', 'F'));
    Packet_Put_U16(p, OF_UNIT, static_cast<uint16_t>(objectId));
    Packet_Put_U8(p, OF_TYPE, static_cast<uint8_t>(order->type));
    SendPacketToAll(&p, true);
}

void Network_Class::SendSquadCommandPacket(int command, unsigned short parameter,
                                           Single_List_Class<unsigned short> *players)
{
    packet p;
    Packet_Put_U16(p, 2, Packet_Kind_Value('S', 'C'));
    Packet_Put_U8(p, SC_COMMAND, static_cast<uint8_t>(command));
    Packet_Put_U16(p, SC_PARAMETER, parameter);
    if (!players) {
        SendPacketToTeam(&p, true);
        return;
    }
    for (unsigned short *id = players->Begin(); id; id = players->Next())
        SendPacketToPlayer(&p, *id, true);
}

// ---- receiving -------------------------------------------------------------------------------

bool Network_Class::MayOrder(uint16_t sender, Entity_Class *unit)
{
    if (sender == GetHostId() || sender == myNetworkId)
        return true;
    for (net_PlayerRecord &record : playerList)
        if (record.unit && record.unit->GetNetworkId() == sender)
            return record.unit->GetSide() == unit->GetSide();
    return false;
}

COrder *Network_Class::OrderFromPacket(const packet &p, int type)
{
    // The goal, path or target goes back into the first slot, where the
    // executors read it; the packet's integer into the second.
    order_param_union first{}, second{};
    bool whole = true;
    UserPath *path = nullptr;
    switch (type) {
    case ORDER_MOVETO: whole = Get_I32(p, OR_FIRST, second) && Get_Point(p, OR_SECOND, first); break;
    case ORDER_FOLLOW_PATH: {
        whole = Get_I32(p, OR_FIRST, second) && Packet_Has(p, OR_SECOND, 1);
        if (!whole)
            break;
        const char *start = reinterpret_cast<const char *>(p.data + OR_SECOND);
        const size_t room = static_cast<size_t>(p.length - OR_SECOND);
        const size_t n = strnlen(start, room);
        const std::string name(start, n);
        whole = n < room && Plain_Path_Name(name);
        if (!whole)
            break;
        path = World_Path(name.c_str());
        if (!path) {
            mt7_log(MT7_LOG_ERROR, "network: a path order from player %u names path %s, unknown here; dropped",
                    network_local::Sender_Of(p), name.c_str());
            return nullptr;
        }
        first.p = path;
        break;
    }
    case ORDER_TURNTO:
        whole = Get_Point(p, OR_FIRST, first);
        break;
    case ORDER_TRACK:
    case ORDER_FIREWPN_V: {
        uint16_t id = 0;
        const int offset = type == ORDER_TRACK ? OR_FIRST : OR_SECOND;
        whole = (type == ORDER_TRACK || Get_I32(p, OR_FIRST, second)) && Packet_Get_U16(p, offset, id);
        Entity_Class *target = whole ? FindUnit(id) : nullptr;
        if (!target)
            return nullptr;   // a unit not known here: no order
        first.p = target;
        break;
    }
    case ORDER_CHGWPN:
    case ORDER_POSITION:
    case ORDER_FORM:
    case ORDER_CHG_FORM:
        whole = Get_I32(p, OR_FIRST, first);
        break;
    default:
        return nullptr;
    }
    if (!whole) {
        mt7_log(MT7_LOG_ERROR, "network: an order of type %d from player %u with malformed parameters; dropped",
                type, network_local::Sender_Of(p));
        return nullptr;
    }
    return new COrder(type, 0, &first, &second, nullptr);
}

bool Network_Class::ProcessOrderPacket(packet *p)
{
    uint16_t objectId = 0, flags = 0;
    uint8_t type = 0;
    Packet_Get_U16(*p, OR_UNIT, objectId);
    Packet_Get_U8(*p, OR_TYPE, type);
    Packet_Get_U16(*p, OR_FLAGS, flags);
    Entity_Class *unit = FindUnit(objectId);
    if (!unit)
        return true;
    const uint16_t sender = network_local::Sender_Of(*p);
    if (!MayOrder(sender, unit)) {
        mt7_log(MT7_LOG_ERROR, "network: an order for unit %u from player %u of another side; dropped", objectId,
                sender);
        return true;
    }
    COrder *order = OrderFromPacket(*p, type);
    if (!order)
        return true;
    order->flags = flags;
    // A move's goal always arrives as a point: the unit bit would have the
    // executor take the point's bytes for a unit.
    if (type == ORDER_MOVETO)
        order->flags = (order->flags & ~ORDER_FLAG_UNIT) | ORDER_FLAG_POINT;
    // A stance order travels without the speed it sets: the unit keeps the
    // share of its top speed it moves at, so the stance never stops a move.
    if (type == ORDER_POSITION && unit->GetBrain())
        order->params[1].d = unit->GetBrain()->speed_factor;
    if (unit->GetControllerId() == myNetworkId) {
        unit->AddOrder(order);
        unit->SetNetworkOrder(order);
    }
    order->Release();
    return true;
}

bool Network_Class::ProcessOrderFinishedPacket(packet *)
{
    // Announced for the others' information: nothing follows from it here.
    return true;
}

std::string Network_Class::SquadCommandText(int command, uint16_t parameter) const
{
    const Network_Messages_Class *texts = squadMessages;
    auto text = [texts](int n) {
        const char *t = texts ? texts->GetMessage(n) : nullptr;
        return std::string(t ? t : "");
    };
    if (command < 0 || command > SQUAD_COMMAND_LAST)
        return "Unknown Squadmate command issued!";
    if (command == SQUAD_COMMAND_CHECKPOINT) {
        // The captain's marks reach his side by name; a mark not known here
        // is named by its number.
        const char *name = CTacticalMap::GetCheckPointName(parameter);
        return text(command) + " " + (name && name[0] ? std::string(name) : std::to_string(parameter + 1)) + "!";
    }
    if (command != SQUAD_COMMAND_ATTACK_TARGET && command != SQUAD_COMMAND_DEFEND_TARGET)
        return text(command);
    // A unit not here, or without a label, is named by the texts' own
    // word for it ("Attack the target!").
    const Entity_Class *unit = FindUnit(parameter);
    const char *label = unit ? unit->Get_Targeting_ID() : nullptr;
    if (!label || !label[0])
        return text(command) + " " + text(SQUAD_NO_NAME) + "!";
    return text(command) + " " + label + "!";
}

bool Network_Class::ProcessSquadCommandPacket(packet *p)
{
    uint8_t command = 0;
    uint16_t parameter = 0;
    Packet_Get_U8(*p, SC_COMMAND, command);
    Packet_Get_U16(*p, SC_PARAMETER, parameter);
    const std::string line = SquadCommandText(command, parameter);
    if (!started || stopping || !Global_Console || !netAPI)
        return true;
    char *name = netAPI->GetPlayerName(network_local::Sender_Of(*p));
    if (!name)
        return true;
    Global_Console->SetNotifyText("%s: %s", name, line.c_str());
    netAPI->ReleaseString(name);
    return true;
}

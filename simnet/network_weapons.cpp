// Weapons changing hands between machines: a unit's pick-up (PU) and drop
// (DW) are announced by the machine that owns the unit and repeated on the
// copies; the host's welcome tells a newcomer which weapons lie in the
// world (WP). A weapon is known on every machine by its maker's object id
// and its serial within that maker; one never seen here is made with the
// local unit's weapon factory. PU and DW count only from the unit's owner.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"

namespace {

// PU and DW: the unit, then the weapon (maker, serial, definition number
// from 1, type token).
constexpr int HAND_UNIT = 4;
constexpr int HAND_MAKER = 6;
constexpr int HAND_SERIAL = 8;
constexpr int HAND_NUMBER = 10;
constexpr int HAND_TOKEN = 14;
constexpr int PICK_UP_SIZE = 18;
// DW: the two ammunition counters and the dropping unit's frame.
constexpr int DROP_AMMO = 18;
constexpr int DROP_SECOND_AMMO = 20;
constexpr int DROP_FRAME = 22;
constexpr int DROP_SIZE = 78;
// WP: three weapon records, their quaternions by component, their
// positions.
constexpr int LYING_RECORDS = 4;
constexpr int RECORD_SIZE = 15;
constexpr int RECORD_SERIAL = 0;
constexpr int RECORD_MAKER = 2;
constexpr int RECORD_NUMBER = 4;
constexpr int RECORD_TOKEN = 8;
constexpr int RECORD_AMMO = 10;
constexpr int RECORD_SECOND_AMMO = 12;
constexpr int RECORD_STATE = 14;
constexpr int LYING_ENTRIES = network_local::GROUPED_ENTRIES;
constexpr int LYING_QUATERNIONS = 49;
constexpr int LYING_POSITIONS = 145;
constexpr int LYING_SIZE = 217;
// A weapon dropped by another machine's unit and never seen here lies
// this long.
constexpr double DROPPED_LIFE = 40.0;

static_assert(DROP_FRAME + 56 == DROP_SIZE, "a dropped weapon is 78 bytes");
static_assert(LYING_RECORDS + LYING_ENTRIES * RECORD_SIZE == LYING_QUATERNIONS, "the quaternions follow the records");
static_assert(LYING_QUATERNIONS + 4 * LYING_ENTRIES * 8 == LYING_POSITIONS, "the positions follow the quaternions");
static_assert(LYING_POSITIONS + LYING_ENTRIES * 24 == LYING_SIZE, "weapons lying in the world are 217 bytes");

// What a packet says of a weapon.
struct Weapon_Fields {
    uint16_t maker = 0;
    uint16_t serial = 0;
    int32_t number = 0;
    uint16_t token = 0;
};

int32_t I32_At(const packet &p, int offset)
{
    uint32_t v = 0;
    Packet_Get_U32(p, offset, v);
    return static_cast<int32_t>(v);
}

// The factory numbers definitions 0 (the first) or from 2 on; packets
// count them from 1.
uint32_t Definition_Number(const CWeapon *weapon)
{
    return static_cast<uint32_t>(weapon->definitionNumber > 1 ? weapon->definitionNumber : 1);
}

Weapon_Fields Hand_Fields(const packet &p)
{
    Weapon_Fields f;
    uint32_t token = 0;
    Packet_Get_U16(p, HAND_MAKER, f.maker);
    Packet_Get_U16(p, HAND_SERIAL, f.serial);
    f.number = I32_At(p, HAND_NUMBER);
    Packet_Get_U32(p, HAND_TOKEN, token);
    f.token = token > 0xFFFF ? 0 : static_cast<uint16_t>(token);
    return f;
}

void Put_Hand_Fields(packet &p, Entity_Class *unit, CWeapon *weapon)
{
    Packet_Put_U16(p, HAND_UNIT, static_cast<uint16_t>(unit->GetObjectId()));
    if (!weapon)
        return;
    Packet_Put_U16(p, HAND_MAKER, static_cast<uint16_t>(weapon->GetCreatorId()));
    Packet_Put_U16(p, HAND_SERIAL, weapon->GetWeaponId());
    Packet_Put_U32(p, HAND_NUMBER, Definition_Number(weapon));
    Packet_Put_U32(p, HAND_TOKEN, static_cast<uint32_t>(weapon->GetWeaponToken()));
}

// Both ammunition counters take the first, then the second its own.
void Set_Ammunition(CWeapon *weapon, uint16_t ammo, uint16_t second)
{
    weapon->SetAmmo(ammo);
    weapon->SetMaxAmmo(second);
}

void List_Once(Object_List *list, Object_Class *object)
{
    if (!list || list->Find(object))
        return;
    object->Add_Ref();
    list->Append(object);
}

// A weapon without a carrier, at `where`, in the world's lists.
void Lay_In_World(CWeapon *weapon, const Matrix_3D_Class &where)
{
    weapon->DropWeapon();
    weapon->Transform = where;
    List_Once(Global_Weapon_List, weapon);
    List_Once(Global_Display_List, weapon);
}

}   // namespace

using network_local::Put_Kind;

// ---- finding or making a weapon ----------------------------------------------------------------

CWeapon *Network_Class::FindWeapon(uint16_t maker, uint16_t serial)
{
    if (!Global_Full_Weapon_List)
        return nullptr;
    for (Object_Class **o = Global_Full_Weapon_List->Begin(); o; o = Global_Full_Weapon_List->Next())
        if (CWeapon *w = dynamic_cast<CWeapon *>(*o);
            w && static_cast<uint16_t>(w->GetCreatorId()) == maker && w->GetWeaponId() == serial)
            return w;
    return nullptr;
}

CWeapon *Network_Class::MakeWeapon(uint16_t maker, uint16_t serial, int number, int token)
{
    // Packets count definitions from 1; a number below that (0x80000000
    // would overflow the step to the factory's index) names none.
    if (number < 1) {
        mt7_log(MT7_LOG_ERROR, "network: weapon %u of unit %u names definition %d, not one from 1; dropped", serial,
                maker, number);
        return nullptr;
    }
    Entity_Class *local = LocalUnit();
    CWeapon *weapon = local ? local->CreateWeapon(token, local->GetWeaponBuffer(), number - 1) : nullptr;
    if (!weapon) {
        mt7_log(MT7_LOG_ERROR, "network: weapon %u of unit %u (type %d) cannot be made here; dropped", serial, maker,
                token);
        return nullptr;
    }
    // It is the maker's weapon, not one more of the local unit's.
    local->DecrementNextWeaponNumber();
    weapon->SetCreatorId(maker);
    weapon->SetWeaponId(serial);
    weapon->DropWeapon();
    return weapon;
}

bool Network_Class::PlayedHere(Entity_Class *unit)
{
    return unit == LocalUnit() || unit->GetControllerId() == myNetworkId;
}

Entity_Class *Network_Class::WeaponHandler(const packet &p, bool &wait)
{
    uint16_t objectId = 0;
    Packet_Get_U16(p, HAND_UNIT, objectId);
    Entity_Class *unit = FindUnit(objectId);
    wait = unit && unit->isInitializing();
    const Weapon_Fields f = Hand_Fields(p);
    if (wait || (f.maker == 0 && f.serial == 0))
        return nullptr;
    return RemoteActor(p, HAND_UNIT);
}

// ---- senders ----------------------------------------------------------------------------------

void Network_Class::SendPickUpWeaponPacket(Entity_Class *unit, CWeapon *weapon)
{
    if (!unit)
        return;
    packet p;
    Put_Kind(p, 'P', 'U');
    Put_Hand_Fields(p, unit, weapon);
    p.length = PICK_UP_SIZE;
    SendPacketToAll(&p, true);
}

void Network_Class::SendDropWeaponPacket(Entity_Class *unit, CWeapon *weapon)
{
    if (!unit)
        return;
    packet p;
    Put_Kind(p, 'D', 'W');
    Put_Hand_Fields(p, unit, weapon);
    if (weapon) {
        Packet_Put_U16(p, DROP_AMMO, static_cast<uint16_t>(weapon->GetAmmoLeft()));
        Packet_Put_U16(p, DROP_SECOND_AMMO, static_cast<uint16_t>(weapon->GetMaxAmmo()));
    }
    Put_Packet_Frame(p, DROP_FRAME, *unit->Get_Transform());
    p.length = DROP_SIZE;
    SendPacketToAll(&p, true);
}

void Network_Class::SendWeaponStatus(unsigned short player)
{
    if (!Global_Weapon_List)
        return;
    packet p;
    int i = 0;
    auto flush = [&] {
        if (i == 0)
            return;
        Put_Kind(p, 'W', 'P');
        p.length = LYING_SIZE;
        SendPacketToPlayer(&p, player, true);
        p = packet();
        i = 0;
    };
    for (Object_Class **o = Global_Weapon_List->Begin(); o; o = Global_Weapon_List->Next()) {
        CWeapon *w = dynamic_cast<CWeapon *>(*o);
        // A record with maker 0 would end the list.
        if (!w || static_cast<uint16_t>(w->GetCreatorId()) == 0)
            continue;
        const int at = LYING_RECORDS + RECORD_SIZE * i;
        Packet_Put_U16(p, at + RECORD_SERIAL, w->GetWeaponId());
        Packet_Put_U16(p, at + RECORD_MAKER, static_cast<uint16_t>(w->GetCreatorId()));
        Packet_Put_U32(p, at + RECORD_NUMBER, Definition_Number(w));
        Packet_Put_U16(p, at + RECORD_TOKEN, static_cast<uint16_t>(w->GetWeaponToken()));
        Packet_Put_U16(p, at + RECORD_AMMO, static_cast<uint16_t>(w->GetAmmoLeft()));
        Packet_Put_U16(p, at + RECORD_SECOND_AMMO, static_cast<uint16_t>(w->GetMaxAmmo()));
        Packet_Put_U8(p, at + RECORD_STATE, w->damaged);
        network_local::Put_Grouped_Frame(p, LYING_QUATERNIONS, LYING_POSITIONS, i, w->Transform);
        if (++i == LYING_ENTRIES)
            flush();
    }
    flush();
}

// ---- handlers ---------------------------------------------------------------------------------

bool Network_Class::ProcessPickUpWeaponPacket(packet *p)
{
    bool wait = false;
    Entity_Class *unit = WeaponHandler(*p, wait);
    if (!unit)
        return !wait;
    const Weapon_Fields f = Hand_Fields(*p);
    CWeapon *weapon = FindWeapon(f.maker, f.serial);
    if (weapon) {
        // This machine speaks for its own units' racks.
        if (Entity_Class *carrier = weapon->GetOwner(); carrier && carrier != unit && PlayedHere(carrier)) {
            mt7_log(MT7_LOG_ERROR, "network: unit %u cannot take weapon %u of a unit played here; dropped",
                    static_cast<unsigned>(unit->GetObjectId() & 0xFFFF), f.serial);
            return true;
        }
        if (weapon->GetOwner() != unit)
            unit->NetworkAddWeapon(weapon);
        return true;
    }
    weapon = MakeWeapon(f.maker, f.serial, f.number, f.token);
    if (!weapon)
        return true;
    unit->NetworkAddWeapon(weapon);
    weapon->Release();
    return true;
}

bool Network_Class::ProcessDropWeaponPacket(packet *p)
{
    bool wait = false;
    Entity_Class *unit = WeaponHandler(*p, wait);
    if (!unit)
        return !wait;
    const Weapon_Fields f = Hand_Fields(*p);
    Matrix_3D_Class where;
    Get_Packet_Frame(*p, DROP_FRAME, where);
    if (CWeapon *weapon = FindWeapon(f.maker, f.serial)) {
        if (weapon->GetOwner() == unit)
            unit->NetworkRemoveWeapon(weapon, where);
        return true;
    }
    CWeapon *weapon = MakeWeapon(f.maker, f.serial, f.number, f.token);
    if (!weapon)
        return true;
    uint16_t ammo = 0, second = 0;
    Packet_Get_U16(*p, DROP_AMMO, ammo);
    Packet_Get_U16(*p, DROP_SECOND_AMMO, second);
    Set_Ammunition(weapon, ammo, second);
    weapon->SetLifeTime(DROPPED_LIFE);
    Lay_In_World(weapon, where);
    weapon->Release();
    return true;
}

bool Network_Class::ProcessWeaponStatusPacket(packet *p)
{
    waitUntil = WallClock() + network_local::WELCOME_WAIT;
    for (int i = 0; i < LYING_ENTRIES; ++i) {
        const int at = LYING_RECORDS + RECORD_SIZE * i;
        Weapon_Fields f;
        uint16_t ammo = 0, second = 0;
        uint8_t state = 0;
        Packet_Get_U16(*p, at + RECORD_SERIAL, f.serial);
        Packet_Get_U16(*p, at + RECORD_MAKER, f.maker);
        f.number = I32_At(*p, at + RECORD_NUMBER);
        Packet_Get_U16(*p, at + RECORD_TOKEN, f.token);
        Packet_Get_U16(*p, at + RECORD_AMMO, ammo);
        Packet_Get_U16(*p, at + RECORD_SECOND_AMMO, second);
        Packet_Get_U8(*p, at + RECORD_STATE, state);
        if (f.maker == 0)
            break;
        const Matrix_3D_Class where = network_local::Grouped_Frame(*p, LYING_QUATERNIONS, LYING_POSITIONS, i);
        CWeapon *weapon = FindWeapon(f.maker, f.serial);
        const bool made = !weapon;
        if (made && !(weapon = MakeWeapon(f.maker, f.serial, f.number, f.token)))
            continue;
        if (made) {
            Set_Ammunition(weapon, ammo, second);
            weapon->damaged = state != 0 ? 1 : 0;
        }
        if (Entity_Class *carrier = weapon->GetOwner()) {
            if (!PlayedHere(carrier))
                carrier->NetworkRemoveWeapon(weapon, where);
            // A rack that keeps it (a unit played here, or one that cannot
            // let it go) keeps it out of the world.
            if (weapon->GetOwner())
                continue;
        }
        Lay_In_World(weapon, where);
        if (made)
            weapon->Release();
    }
    return true;
}

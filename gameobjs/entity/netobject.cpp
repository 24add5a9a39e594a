/*
 * Keeps the identity, ownership, captaincy, gear and life count of objects that take part in a
 * network game, and turns them into packet fields. In multiplayer each new object joins the shared
 * networkObjects list, which holds a reference to it and is walked to find controllers and rival
 * captains. Gear arrives as a full record, a name or a packed byte form, is kept in one owned
 * record, and leaves again through the entry packet. Death runs through InstantDeath, which raises
 * the life number, hands on the captaincy and notifies the network, while data packets report the
 * resulting state.
 */
#include "gameobjs/entity/netobject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "aisystem/brain/order.h"
#include "cockpit/console.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "simnet/network.h"

// The next id to hand out. The constructor alone advances it; ForceObjectId does not touch it.
int32_t Network_Object_Class::nextObjectId = 1;
// Made by the first object constructed in a multiplayer game and null until then, so each user
// checks it first.
Network_Object_List *networkObjects = nullptr;

namespace {

const char *const NETOBJECT_UNIT = "netobject";

// Gear record fields carried by the packed form, by their offsets in the
// 552-byte record (the shell's layout).
const int GEAR_CAMOUFLAGE = 13;
const int GEAR_CHASSIS_INDEX = 28;
const int GEAR_WEAPON_COUNT = 48;
const int NETOBJECT_GEAR_ACTIVE_WEAPON = 52;
const int GEAR_HARD_POINTS = 56;
const int GEAR_HARD_POINT_SIZE = 40;
const int GEAR_FLOATS = 336;     // five signatures
const int GEAR_RATINGS = 356;    // seven ratings
const int GEAR_PERKS = 384;      // perks and flaws

// Offsets within the packed form.
const int PACKED_CHASSIS = 0;
const int PACKED_WEAPON_COUNT = 1;
const int PACKED_ACTIVE = 2;
const int PACKED_HARD_POINTS = 3;
// The hard points fill bytes 3 to 128, which is 126 bytes, or seven times the 18 that the field
// table below describes. The blocks after it follow without gaps: 129 + 20 = 149, 149 + 28 = 177,
// 177 + 8 = 185.
const int PACKED_FLOATS = 129;
const int PACKED_RATINGS = 149;
const int PACKED_PERKS = 177;
const int PACKED_CAMOUFLAGE = 185;

// Within a hard point: the gear record's offset of each packed field, its
// packed offset and its packed width.
struct Hard_Point_Field {
    // A width of 4 is copied whole; any other width is handled as a single byte.
    int gear, packed, width;
};
const Hard_Point_Field HARD_POINT_FIELDS[] = {
    {0, 0, 4},     // weapon code
    {20, 4, 4},    // geometry index
    {24, 8, 4},    // ammunition
    {28, 12, 4},   // maximum ammunition
    {32, 16, 1},   // hard-point token, low byte
    {36, 17, 1},   // damaged, low byte
};

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void Write_Word(uint8_t *at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies `width` packed bytes of a little-endian field: a 4-byte field as
// is, a 1-byte one as the low byte of its 32-bit word.
void Pack_Field(const uint8_t *gear, uint8_t *packed, int width)
{
    if (width == 4)
        memcpy(packed, gear, 4);
    else
        packed[0] = gear[0];
}

// A one-byte field is widened with zeros, so only values from 0 to 255 survive the round trip; 300
// is packed as 44 and comes back as 44.
void Unpack_Field(const uint8_t *packed, uint8_t *gear, int width)
{
    if (width == 4)
        memcpy(gear, packed, 4);
    else
        Write_Word(gear, packed[0]);
}

// The copy comes from malloc, so its owner must give it back with free and not delete. A null name
// gives null.
char *Copy_Name(const char *name)
{
    if (!name)
        return nullptr;
    size_t n = strlen(name) + 1;
    char *copy = static_cast<char *>(malloc(n));
    MT7_ASSERT(copy, NETOBJECT_UNIT);
    memcpy(copy, name, n);
    return copy;
}

bool NetMultiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

CConsole_Class *Console() { return Global_Console; }

} // namespace

// The gear record is handled as raw bytes: its layout is the shell's and is
// fixed by the transfer block's checks.
void Pack_Gear(const dt_Gear &gear, binary_net_Gear &out)
{
    static_assert(sizeof(dt_Gear) == 552, "the gear record is 552 bytes");
    const uint8_t *g = reinterpret_cast<const uint8_t *>(&gear);
    uint8_t *p = out.bytes;
    // Bytes that no field below writes then go out as zero rather than as leftover memory.
    memset(p, 0, sizeof out.bytes);
    p[PACKED_CHASSIS] = g[GEAR_CHASSIS_INDEX];
    p[PACKED_WEAPON_COUNT] = g[GEAR_WEAPON_COUNT];
    p[PACKED_ACTIVE] = g[NETOBJECT_GEAR_ACTIVE_WEAPON];
    // For the first hard point the ammunition goes from gear byte 56 + 24 = 80 to packed byte 3 +
    // 8 = 11. Unpack_Gear runs the same table the other way, so a change to the table alters both
    // directions together.
    for (int k = 0; k < BINARY_NET_GEAR_HARD_POINTS; ++k)
        for (const Hard_Point_Field &f : HARD_POINT_FIELDS)
            Pack_Field(g + GEAR_HARD_POINTS + GEAR_HARD_POINT_SIZE * k + f.gear,
                       p + PACKED_HARD_POINTS + BINARY_NET_HARD_POINT_SIZE * k + f.packed, f.width);
    memcpy(p + PACKED_FLOATS, g + GEAR_FLOATS, 5 * 4);
    memcpy(p + PACKED_RATINGS, g + GEAR_RATINGS, 7 * 4);
    memcpy(p + PACKED_PERKS, g + GEAR_PERKS, 2 * 4);
    p[PACKED_CAMOUFLAGE] = g[GEAR_CAMOUFLAGE];
}

void Unpack_Gear(const binary_net_Gear &in, dt_Gear &out)
{
    uint8_t *g = reinterpret_cast<uint8_t *>(&out);
    const uint8_t *p = in.bytes;
    // Fields that the packed form does not carry, the name at the head of the record among them,
    // come out as zero.
    memset(g, 0, sizeof out);
    Write_Word(g + GEAR_CHASSIS_INDEX, p[PACKED_CHASSIS]);
    Write_Word(g + GEAR_WEAPON_COUNT, p[PACKED_WEAPON_COUNT]);
    Write_Word(g + NETOBJECT_GEAR_ACTIVE_WEAPON, p[PACKED_ACTIVE]);
    for (int k = 0; k < BINARY_NET_GEAR_HARD_POINTS; ++k)
        for (const Hard_Point_Field &f : HARD_POINT_FIELDS)
            Unpack_Field(p + PACKED_HARD_POINTS + BINARY_NET_HARD_POINT_SIZE * k + f.packed,
                         g + GEAR_HARD_POINTS + GEAR_HARD_POINT_SIZE * k + f.gear, f.width);
    memcpy(g + GEAR_FLOATS, p + PACKED_FLOATS, 5 * 4);
    memcpy(g + GEAR_RATINGS, p + PACKED_RATINGS, 7 * 4);
    memcpy(g + GEAR_PERKS, p + PACKED_PERKS, 2 * 4);
    g[GEAR_CAMOUFLAGE] = p[PACKED_CAMOUFLAGE];
}

// Fills text or packed according to binaryForm and leaves the other alone. On false the name may
// already be partly written, so the caller must not use it.
bool Read_Entry_Gear(const packet &p, bool binaryForm, net_Gear &text, binary_net_Gear &packed)
{
    if (binaryForm) {
        if (!Packet_Has(p, ENTRY_GEAR, BINARY_NET_GEAR_SIZE))
            return false;
        memcpy(packed.bytes, p.data + ENTRY_GEAR, BINARY_NET_GEAR_SIZE);
        return true;
    }
    // The name ends at its zero, which must lie inside the packet and
    // within the name's 13 bytes.
    for (int i = 0; i < static_cast<int>(sizeof text.name); ++i) {
        uint8_t c;
        if (!Packet_Get_U8(p, ENTRY_GEAR + i, c))
            return false;
        text.name[i] = static_cast<char>(c);
        if (c == 0)
            return true;
    }
    return false;
}

// The object joins the list only in multiplayer. Its id is given last, after Clear_Fields has set
// the other members to their starting values.
Network_Object_Class::Network_Object_Class() : Hierarchy_Object_Class(nullptr, nullptr)
{
    if (NetMultiplayer()) {
        if (!networkObjects)
            networkObjects = new Network_Object_List;
        MT7_ASSERT_MSG(networkObjects, NETOBJECT_UNIT, "networkObjects");
        // This reference belongs to the list, and ClearList gives it back.
        Add_Ref();
        networkObjects->list.Append(this);
    }
    Clear_Fields();
    objectId = nextObjectId++;
}

Network_Object_Class::Network_Object_Class(char *name) : Network_Object_Class()
{
    Initialize(name);
    // Clear_Fields left this true, so the object counts as initializing until its name and base
    // are set up.
    initializing = false;
}

// Overwrites the owned pointers without freeing them, so it is fit only for a newly constructed
// object; on a used one the names, gear and order would leak.
void Network_Object_Class::Clear_Fields()
{
    networkId = NO_NETWORK_ID;
    objectName = nullptr;
    canKill = true;
    remote = false;
    human = false;
    initializing = true;
    side = 0;
    lastPktNumber = 0;
    playerName = nullptr;
    deathPacket = false;
    controllerId = NO_NETWORK_ID;
    numberControlled = 0;
    spawnPoint = 0;
    networkOrder = nullptr;
    gearStructure = nullptr;
    needToFireFlag = false;
    lifeNumber = 0;
    respawnTime = 0;
    respawnScheduleTime = 0;
    savedArmor = 0;
    nextPacketTime = 0;
    packetInterval = 0;
    lastPacketTime = 0;
    lagTime = 0;
    lastStick[0] = lastStick[1] = 0;
    lastAnimation = 0;
    killer = nullptr;
    numberFiring = 0;
    userControlled = false;
    inWorld = false;
    killedByFountain = false;
    flag = nullptr;
    diedWithFlag = false;
    skateChangeTime = 0;
    duelistWinner = false;
    userLocked = false;
    captain = false;
    networkLocked = false;
    deathTime = 0;
    waitingForRespawn = false;
    // Besides the flag this blanks the console's message text, if there is a console.
    SetWaitingForRespawn(false);
}

// Each owned member goes back the way it came: names by free, gear by delete, the order by
// dropping its reference.
Network_Object_Class::~Network_Object_Class()
{
    free(objectName);
    free(playerName);
    ReleaseGearStructure();
    ReleaseNetworkOrder();
}

void Network_Object_Class::Initialize(char *name)
{
    Hierarchy_Object_Class::Initialize(name);
    lastPktNumber = 0;
    respawnTime = 0;
    skateChangeTime = 0;
    lastAnimation = 0;
    controllerId = NO_NETWORK_ID;
    // An order still held from before goes with its reference.
    ReleaseNetworkOrder();
    // A null name leaves the present object name in place.
    if (name)
        SetObjectName(name);
}

void Network_Object_Class::SetObjectName(const char *name)
{
    // Copied before the old name is freed, so the caller may pass the object's own current name.
    char *copy = Copy_Name(name);
    free(objectName);
    objectName = copy;
}

void Network_Object_Class::SetPlayerName(const char *name)
{
    char *copy = Copy_Name(name);
    free(playerName);
    playerName = copy;
}

namespace {

// Returns the first match in list order, or null if there is no list or no such id.
Network_Object_Class *Find_By_Network_Id(uint16_t id)
{
    if (!networkObjects)
        return nullptr;
    for (Network_Object_Class **o = networkObjects->list.Begin(); o; o = networkObjects->list.Next())
        if ((*o)->GetNetworkId() == id)
            return *o;
    return nullptr;
}

} // namespace

// Moves control of the object to the holder of the given network id and keeps the controllers'
// counts in step. If that is the local user, the object becomes local and a waiting network order
// is carried out through AddOrder; this comes before the early return, so it happens even when the
// id is unchanged.
void Network_Object_Class::SetControllerId(unsigned short id)
{
    if (Global_User_Entity && id == Global_User_Entity->GetNetworkId()) {
        SetLocal();
        if (networkOrder) {
            AddOrder(networkOrder);
            ReleaseNetworkOrder();
        }
    }
    // Without this return a repeated id would go through the counting again for nothing.
    if (controllerId == id)
        return;
    Network_Object_Class *old = Find_By_Network_Id(controllerId);
    // An object that controls itself is not counted, neither here nor when the new controller is
    // added.
    if (old && old != this)
        old->DecrementNumberControlled();
    controllerId = id;
    Network_Object_Class *now = Find_By_Network_Id(id);
    // An id that matches no listed object leaves this one without a controller.
    if (!now)
        controllerId = NO_NETWORK_ID;
    else if (now != this)
        now->IncrementNumberControlled();
}

// Weapons know their owner by id, so they are changed while objectId still holds the old value.
// Going from 7 to 40, each listed weapon owned by 7 is moved to 40 before the object itself is.
void Network_Object_Class::ForceObjectId(int id)
{
    if (id == objectId)
        return;
    if (Global_Full_Weapon_List)
        for (Object_Class **o = Global_Full_Weapon_List->Begin(); o; o = Global_Full_Weapon_List->Next()) {
            CWeapon *weapon = static_cast<CWeapon *>(*o);
            if (weapon->ownerObjectId == objectId)
                weapon->ownerObjectId = id;
        }
    objectId = id;
}

// Making an object captain first demotes the other captains of its side, then updates the local
// configuration and tells the player if the side is his.
void Network_Object_Class::SetCaptain(bool on)
{
    int localSide = Global_User_Entity ? Global_User_Entity->GetSide() : -1;
    if (on) {
        if (networkObjects) {
            // Collected first: each demotion walks the list again.
            Single_List_Class<Network_Object_Class *> demoted;
            for (Network_Object_Class **o = networkObjects->list.Begin(); o; o = networkObjects->list.Next())
                if (*o != this && (*o)->side == side && (*o)->captain)
                    demoted.Append(*o);
            // The nested call goes no deeper, since with false it skips the demotions and returns
            // before any announcement.
            for (Network_Object_Class **o = demoted.Begin(); o; o = demoted.Next())
                (*o)->SetCaptain(false);
        }
        // Another object now leads the player's side, so the local configuration gives up the
        // captaincy that CreateEntryPacket reports.
        if (!userControlled && side == localSide && Global_Config)
            Global_Config->SetCaptain(false);
    }
    captain = on;
    if (!on || side != localSide || !Global_Config)
        return;
    // Only the team games have captains to announce; the hand-over's game
    // type is the same for every network game.
    const int type = Global_Config->GetMpGameType();
    if (type != MP_CAPTURE_THE_FLAG && type != MP_STRATEGIC)
        return;
    CConsole_Class *console = Console();
    if (userControlled) {
        if (console && Global_Network)
            if (const char *text = Global_Network->GetNetworkMessage(20))
                console->SetMessageText("%s", text);
        // Reached only in the two team game types; in other games the object's own flag is set but
        // the configuration is not.
        Global_Config->SetCaptain(true);
    } else if (console) {
        if (const char *text = Global_Network ? Global_Network->GetNetworkMessage(19) : nullptr)
            console->SetMessageText("%s", Network_Messages_Class::Format(text, playerName).c_str());
    }
}

// Runs the base class's death first, then the life count, the captaincy, the network notices and
// last the player's own console line.
void Network_Object_Class::InstantDeath()
{
    Ref_Class::InstantDeath();
    // The winner of a duel keeps his life number.
    if (!duelistWinner)
        ++lifeNumber;
    bool multiplayer = NetMultiplayer();
    if (multiplayer && captain && Global_Network)
        Global_Network->SelectNewCaptain(side, objectId);
    // The kill is sent and applied locally only for a remote object whose deathPacket is not set.
    if (remote && multiplayer && !deathPacket && Global_Network) {
        Entity_Class *self = dynamic_cast<Entity_Class *>(this);
        Global_Network->SendKillEntityPacket(self);
        Global_Network->KillUserLocally(self, dynamic_cast<Entity_Class *>(killer));
    }
    CConsole_Class *console = Console();
    if (!multiplayer || !userControlled || !console)
        return;
    // The player's own machine tells him of his death; the log keeps the
    // line, as it keeps the other machines' notices of it.
    char line[160];
    // A killer that is the object itself or has no name gives the plain line. Without a player
    // name nothing is shown or logged.
    if (killer && killer != this && killer->playerName && playerName)
        snprintf(line, sizeof line, "%s killed by %s.", playerName, killer->playerName);
    else if (playerName)
        snprintf(line, sizeof line, "%s has died.", playerName);
    else
        return;
    console->SetNotifyText("%s", line);
    mt7_log(MT7_LOG_INFO, "network: %s", line);
}

void Network_Object_Class::SetWaitingForRespawn(bool waiting)
{
    waitingForRespawn = waiting;
    if (CConsole_Class *console = Console())
        console->SetMessageText(" ");
    // Wall-clock seconds at which the wait began, or 0 when not waiting.
    respawnScheduleTime = waiting ? static_cast<double>(time(nullptr)) : 0;
}

void Network_Object_Class::SetNetworkOrder(COrder *order)
{
    // The new reference is taken before the old one is dropped, so setting the order already held
    // cannot destroy it in between. A null order just clears the member.
    if (order)
        order->Add_Ref();
    ReleaseNetworkOrder();
    networkOrder = order;
}

void Network_Object_Class::ReleaseNetworkOrder()
{
    if (networkOrder)
        networkOrder->Release();
    // Cleared so that a second call, as from the destructor, releases nothing twice.
    networkOrder = nullptr;
}

// Copies the whole record, so the caller keeps its own. A null gear leaves the stored one as it
// was.
void Network_Object_Class::PutGearStructure(dt_Gear *gear)
{
    if (!gear)
        return;
    if (!gearStructure)
        gearStructure = new dt_Gear;
    MT7_ASSERT_MSG(gearStructure, NETOBJECT_UNIT, "gearStructure");
    memcpy(static_cast<void *>(gearStructure), gear, sizeof *gear);
}

// Takes over only the name. A record made here is zeroed first, while an existing one keeps its
// other fields.
void Network_Object_Class::PutPacketGearStructure(net_Gear *gear)
{
    if (!gear)
        return;
    if (!gearStructure) {
        gearStructure = new dt_Gear;
        memset(static_cast<void *>(gearStructure), 0, sizeof *gearStructure);
    }
    MT7_ASSERT_MSG(gearStructure, NETOBJECT_UNIT, "gearStructure");
    // The name field holds 12 characters and its zero.
    char *name = reinterpret_cast<char *>(gearStructure);
    // A name of 12 or more characters is copied without a terminator, which the next line
    // supplies; a shorter one is padded with zeros.
    strncpy(name, gear->name, 12);
    name[12] = 0;
}

void Network_Object_Class::PutPacketGearStructure(binary_net_Gear *gear)
{
    if (!gear)
        return;
    if (!gearStructure)
        gearStructure = new dt_Gear;
    MT7_ASSERT_MSG(gearStructure, NETOBJECT_UNIT, "gearStructure");
    // A fresh record needs no clearing here, because Unpack_Gear zeroes it whole; an earlier name
    // is lost the same way.
    Unpack_Gear(*gear, *gearStructure);
}

void Network_Object_Class::ReleaseGearStructure()
{
    delete gearStructure;
    gearStructure = nullptr;
}

// Writes the fixed fields, then the gear in one of two forms. The captain byte comes from the
// local configuration, not from this object's own flag.
void Network_Object_Class::CreateEntryPacket(packet *p)
{
    if (!p)
        return;
    Packet_Put_U16(*p, 2, PACKET_ENTRY);
    Packet_Put_U16(*p, ENTRY_OBJECT_ID, static_cast<uint16_t>(objectId));
    Packet_Put_U8(*p, ENTRY_SIDE, static_cast<uint8_t>(side));
    Packet_Put_U32(*p, ENTRY_ARMOR, static_cast<uint32_t>(GetArmor()));
    Packet_Put_U8(*p, ENTRY_LIFE, lifeNumber);
    Packet_Put_U8(*p, ENTRY_CAPTAIN, Global_Config && Global_Config->IsCaptain() ? 1 : 0);
    // An entry without gear still spans all the fixed fields.
    if (p->length < ENTRY_GEAR)
        p->length = ENTRY_GEAR;
    if (!gearStructure)
        return;
    // Nothing written here marks which form was used, so the reader must pass the matching
    // binaryForm to Read_Entry_Gear.
    if (Global_Config && Global_Config->IsBinaryFile()) {
        binary_net_Gear packed;
        Pack_Gear(*gearStructure, packed);
        Packet_Put(*p, ENTRY_GEAR, packed.bytes, BINARY_NET_GEAR_SIZE);
    } else {
        const char *name = reinterpret_cast<const char *>(gearStructure);
        // At most 12 characters and a zero go out, which fits the 13 bytes the reader accepts. A
        // five-letter name puts its zero at ENTRY_GEAR + 5.
        int n = static_cast<int>(strnlen(name, 12));
        Packet_Put(*p, ENTRY_GEAR, name, n);
        Packet_Put_U8(*p, ENTRY_GEAR + n, 0);
    }
}

// Completes a packet whose type and flags the caller may already have set. A living object keeps
// them apart from the two bits handled here; a dead one has both replaced.
void Network_Object_Class::CreateDataPacket(packet *p, double time, bool, int *, float)
{
    if (!p)
        return;
    uint16_t flags = 0;
    Packet_Get_U16(*p, DATA_FLAGS, flags);
    // With no killer recorded the object names itself.
    uint16_t killerId = static_cast<uint16_t>(killer ? killer->objectId : objectId);
    Packet_Put_U16(*p, DATA_OBJECT_ID, static_cast<uint16_t>(objectId));
    Packet_Put_Double(*p, DATA_TIME, time);
    Packet_Put_U16(*p, DATA_KILLER_ID, killerId);
    Packet_Put_U8(*p, DATA_LIFE, lifeNumber);
    // A duel winner is reported as alive whatever IsAlive says.
    if (!IsAlive() && !duelistWinner) {
        Packet_Put_U16(*p, 2, PACKET_DEATH);
        flags = killedByFountain ? DATA_FLAG_KILLED_BY_FOUNTAIN : 0;
    } else {
        flags |= DATA_FLAG_ALIVE;
        if (killedByFountain)
            flags |= DATA_FLAG_KILLED_BY_FOUNTAIN;
        else
            flags &= static_cast<uint16_t>(~DATA_FLAG_KILLED_BY_FOUNTAIN);
    }
    Packet_Put_U16(*p, DATA_FLAGS, flags);
}

// The references must be given up first, while the list can still be walked; Purge then drops the
// entries.
Network_Object_List::~Network_Object_List()
{
    ClearList();
    list.Purge();
}

// Releases the list's reference to each object but leaves the pointers in the list, which is why
// the destructor purges it straight afterwards.
void Network_Object_List::ClearList()
{
    for (Network_Object_Class **o = list.Begin(); o; o = list.Next())
        if (*o)
            (*o)->Release();
}

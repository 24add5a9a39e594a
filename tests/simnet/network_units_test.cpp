// Other machines' units: their state packets, death reports and
// instrument packets handled from hand-made bytes (offsets written out
// here, not taken from the senders), short packets and packets from a
// machine that does not own the unit refused, and a dead copy's return;
// orders for units and squad commands, flags and artillery likewise.
#include "simnet/network.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "cockpit/displays.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "tests/simnet/cannoneer.h"
#include "tests/simnet/network_session_fixture.h"
#include "tests/support/log_capture.h"
#include "simnet/squad_commands.h"
#include "tests/support/test_folders.h"
#include "util/processor.h"

namespace network_units_test {

using network_session_test::NetworkSession;
using simnet_test::Cannoneer;

// A state packet of `length` bytes: object id, killer, time, life number,
// flags, an identity rotation and `position` at `frame` (when not 0).
packet *State(char a, char b, int length, uint16_t objectId, double time, uint8_t life, uint16_t flags,
              uint16_t sender, int frame = 0, Vector_3D_Class position = Vector_3D_Class(0, 0, 0))
{
    packet *p = network_session_test::Make(a, b, std::vector<uint8_t>(length - 4, 0), sender);
    Packet_Put_U16(*p, 4, objectId);
    Packet_Put_U16(*p, 6, objectId);
    Packet_Put_Double(*p, 8, time);
    Packet_Put_U8(*p, 16, life);
    Packet_Put_U16(*p, 17, flags);
    if (frame != 0) {
        Packet_Put_Double(*p, frame + 24, 1.0);   // w of the rotation quaternion
        Packet_Put_Double(*p, frame + 32, position.x);
        Packet_Put_Double(*p, frame + 40, position.y);
        Packet_Put_Double(*p, frame + 48, position.z);
    }
    p->length = length;
    return p;
}

// Walkers' frames start at byte 22, the other vehicles' at 21.
constexpr int WALKER_FRAME = 22;
constexpr int VEHICLE_FRAME = 21;
constexpr int DL_SIZE = 244, BG_SIZE = 240;

class NetworkUnits : public NetworkSession {
protected:
    // The local unit on side 1, bob's walker (player 2) on side 2, both
    // known; the session started and released.
    void SetUp() override
    {
        NetworkSession::SetUp();
        config.SetMpGameType(MP_DEATHMATCH);
        Local()->SetPlayerName("alice");
        bob = Unit(0x8002, 2, 2);
        bob->SetHuman(true);
        bob->SetRemote();
        bob->SetPlayerName("bob");
        bob->SetInitializing(false);
        Start();
        net->SetGo(true);
    }
    Vector_3D_Class Where(Entity_Class *unit) { return unit->Get_Transform()->Position(); }

    Entity_Class *bob = nullptr;
};

TEST_F(NetworkUnits, AWalkersStateMovesItsCopyInTheOrderOfItsTimeStamps)
{
    EXPECT_TRUE(net->ProcessPacket(State('B', 'G', BG_SIZE, 0x8002, 5.0, 0, 0, 2, WALKER_FRAME, {10, 0, 20})));
    EXPECT_EQ(Where(bob).x, 10);
    EXPECT_EQ(Where(bob).z, 20);
    EXPECT_TRUE(bob->IsInWorld());
    EXPECT_STREQ(bob->Get_Targeting_ID(), "BOB");   // labels are shown in capitals
    EXPECT_EQ(bob->GetLastPktNumber(), 5.0);
    EXPECT_TRUE(net->IsWaitingForPlayers());   // another side's player is in
    // An older packet is dropped; one with the same stamp is applied.
    EXPECT_TRUE(net->ProcessPacket(State('B', 'G', BG_SIZE, 0x8002, 4.0, 0, 0, 2, WALKER_FRAME, {30, 0, 0})));
    EXPECT_EQ(Where(bob).x, 10);
    EXPECT_TRUE(net->ProcessPacket(State('D', 'L', DL_SIZE, 0x8002, 5.0, 0, 0, 2, WALKER_FRAME, {30, 0, 0})));
    EXPECT_EQ(Where(bob).x, 30);
    // Within a squared distance of 0.1 the copy keeps its own position.
    EXPECT_TRUE(net->ProcessPacket(State('D', 'L', DL_SIZE, 0x8002, 6.0, 0, 0, 2, WALKER_FRAME, {30.3, 0, 0})));
    EXPECT_EQ(Where(bob).x, 30);
    EXPECT_EQ(bob->GetLastPktNumber(), 6.0);
}

TEST_F(NetworkUnits, AWalkersStateSwitchesItsCopysRadarAndJammerFromTheirBits)
{
    const struct {
        uint16_t flags;
        bool radar, jammer;
    } cases[] = {{0x0080, true, false}, {0x0200, false, true}, {0x0280, true, true}, {0x0000, false, false}};
    double time = 1.0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_TRUE(net->ProcessPacket(State('D', 'L', DL_SIZE, 0x8002, time, 0, c.flags, 2, WALKER_FRAME)));
        time += 1.0;
        EXPECT_EQ(Active_Radar_On(bob), c.radar);
        EXPECT_EQ(ECM_On(bob), c.jammer);
    }
}

// A walker's state carries its two speed classes (bytes 182 and 186), which
// damage lowers on the owner's machine: the copy takes them, unless one is
// no speed class at all.
TEST_F(NetworkUnits, AWalkersStateGivesItsCopyTheSpeedClassesItSends)
{
    bob->SetMovement1Speed(6);
    bob->SetMovement2Speed(8);
    const struct {
        int32_t walk, wheels;
        int expectWalk, expectWheels;
    } cases[] = {{4, 7, 4, 7}, {0, 255, 0, 255}, {-1, 3, 0, 255}, {2, 256, 0, 255}};
    double time = 1.0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.walk << " " << c.wheels);
        packet *p = State('B', 'G', BG_SIZE, 0x8002, time, 0, 0, 2, WALKER_FRAME);
        time += 1.0;
        Packet_Put_U32(*p, 182, static_cast<uint32_t>(c.walk));
        Packet_Put_U32(*p, 186, static_cast<uint32_t>(c.wheels));
        Log_Capture log;
        EXPECT_TRUE(net->ProcessPacket(p));
        EXPECT_EQ(bob->GetMovement1Speed(), c.expectWalk);
        EXPECT_EQ(bob->GetMovement2Speed(), c.expectWheels);
    }
}

TEST_F(NetworkUnits, AHigherLifeNumberKillsTheCopyAndALowerOneMovesNothing)
{
    EXPECT_TRUE(net->ProcessPacket(State('B', 'G', BG_SIZE, 0x8002, 1.0, 1, 0, 2, WALKER_FRAME, {5, 0, 0})));
    EXPECT_FALSE(bob->IsAlive());
    EXPECT_EQ(bob->GetLifeNumber(), 1);
    EXPECT_STREQ(console.GetNotifyText(), "bob died.");
    ASSERT_NE(net->GetDeathRecord(0x8002), nullptr);
    EXPECT_FALSE(bob->CanKill());   // copies die only through their owner's word
    EXPECT_TRUE(net->ProcessPacket(State('B', 'G', BG_SIZE, 0x8002, 2.0, 0, 0, 2, WALKER_FRAME, {50, 0, 0})));
    EXPECT_EQ(Where(bob).x, 5);
}

TEST_F(NetworkUnits, ADeathReportKillsTheCopyWhoeverControlsIt)
{
    bob->SetControllerId(0);   // this machine's id
    EXPECT_TRUE(net->ProcessPacket(State('D', 'T', 19, 0x8002, 1.0, 1, 0x0100, 2)));
    EXPECT_FALSE(bob->IsAlive());
    // Nor is the local unit's death taken from outside.
    EXPECT_TRUE(net->ProcessPacket(State('D', 'T', 19, 0x8000, 1.0, 1, 0, 0)));
    EXPECT_TRUE(Global_User_Entity->IsAlive());
}

TEST_F(NetworkUnits, VehiclesAreMovedToTheirReportedFrame)
{
    const struct {
        char a, b;
        int length;
    } kinds[] = {{'H', 'D', 169}, {'J', 'D', 141}, {'A', 'D', 137}};
    double stamp = 1.0;
    for (const auto &k : kinds) {
        SCOPED_TRACE(std::string(1, k.a) + k.b);
        EXPECT_TRUE(net->ProcessPacket(
            State(k.a, k.b, k.length, 0x8002, stamp, 0, 0, 2, VEHICLE_FRAME, {stamp, 2, 3})));
        EXPECT_EQ(Where(bob).x, stamp);
        EXPECT_EQ(Where(bob).y, 2);
        stamp += 1.0;
    }
    // A turret has no motion: only its stamp is taken.
    EXPECT_TRUE(net->ProcessPacket(State('T', 'D', 37, 0x8002, 9.0, 0, 0, 2)));
    EXPECT_EQ(bob->GetLastPktNumber(), 9.0);
    EXPECT_EQ(Where(bob).x, 3.0);
}

TEST_F(NetworkUnits, ShortStatePacketsAreReleasedUnread)
{
    const struct {
        char a, b;
        int least;
    } kinds[] = {{'D', 'L', 230}, {'B', 'G', 240}, {'T', 'D', 37}, {'H', 'D', 169},
                 {'J', 'D', 141}, {'A', 'D', 137}, {'D', 'T', 19},  {'L', 'A', 24}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(std::string(1, k.a) + k.b);
        Log_Capture log;
        EXPECT_TRUE(net->ProcessPacket(State(k.a, k.b, k.least - 1, 0x8002, 1.0, 1, 0, 2)));
        EXPECT_TRUE(log.Contains("packet of " + std::to_string(k.least - 1) + " bytes is too short"));
        EXPECT_TRUE(bob->IsAlive());
        EXPECT_EQ(bob->GetLastPktNumber(), 0.0);
    }
    // The player's walker without its aim block is applied.
    EXPECT_TRUE(net->ProcessPacket(State('D', 'L', 230, 0x8002, 1.0, 0, 0, 2, WALKER_FRAME, {7, 0, 0})));
    EXPECT_EQ(Where(bob).x, 7);
}

TEST_F(NetworkUnits, OnlyTheUnitsOwnerSpeaksForIt)
{
    Log_Capture log;
    // Bob's walker from player 3, and a death of it from the host.
    EXPECT_TRUE(net->ProcessPacket(State('D', 'L', DL_SIZE, 0x8002, 1.0, 0, 0, 3, WALKER_FRAME, {9, 0, 0})));
    EXPECT_TRUE(log.Contains("a DL packet about unit 32770 from player 3, who does not own it"));
    EXPECT_TRUE(net->ProcessPacket(State('D', 'T', 19, 0x8002, 1.0, 1, 0, 0)));
    EXPECT_TRUE(net->ProcessPacket(State('L', 'A', 24, 0x8002, 1.0, 0, 0, 7)));
    EXPECT_TRUE(log.Contains("a LA packet about unit 32770 from player 7"));
    EXPECT_TRUE(bob->IsAlive());
    EXPECT_EQ(Where(bob).x, 0);
    // A computer-driven unit speaks through the host (here id 0).
    Entity_Class *drone = Unit(0x0123, 2, 0);
    drone->SetInitializing(false);
    EXPECT_TRUE(net->ProcessPacket(State('H', 'D', 169, 0x0123, 1.0, 0, 0, 2, VEHICLE_FRAME, {4, 0, 0})));
    EXPECT_EQ(Where(drone).x, 0);
    EXPECT_TRUE(net->ProcessPacket(State('H', 'D', 169, 0x0123, 1.0, 0, 0, 0, VEHICLE_FRAME, {4, 0, 0})));
    EXPECT_EQ(Where(drone).x, 4);
}

// A walking gear whose pilot turns the same on every machine: built from
// the same definition, with the same manoeuvrability.
class Steered_Gear : public CGear {
public:
    Steered_Gear() : CGear(Name(), false, nullptr, nullptr, nullptr) { manoeuvrability = 4; }
    static char *Name()
    {
        static char name[] = "steered";
        return name;
    }
};

// A squadmate's gear walks and turns on its owner's machine; on this one its
// copy turns at the same rate (the owner's stick with the gear's turn gain
// applied once), and keeps that stick in its own frame steps until the next
// state arrives.
TEST_F(NetworkUnits, AWalkersCopyTurnsAsItsOwnerSteers)
{
    init_rsqrt_table();
    Steered_Gear *owner = new Steered_Gear;
    owner->Compute_Movement(0.5f, 0.75f);
    packet sent;
    owner->CreateDataPacket(&sent, 1.0, false, nullptr, 0.0f);

    Steered_Gear *copy = new Steered_Gear;
    made.push_back(copy);
    copy->ForceObjectId(0x0124);
    copy->SetSide(2);
    copy->SetNetworkId(0);
    copy->SetRemote();
    copy->SetInitializing(false);
    packet *p = State('B', 'G', BG_SIZE, 0x0124, 1.0, 0, 0, 0, WALKER_FRAME);
    std::memcpy(p->data + GEAR_STEERING, sent.data + GEAR_STEERING, 8);   // steer and throttle
    EXPECT_TRUE(net->ProcessPacket(p));
    EXPECT_DOUBLE_EQ(copy->GetStickTurn(), owner->GetStickTurn());
    EXPECT_DOUBLE_EQ(copy->GetStickThrottle(), 0.75);

    Camera_Class camera;
    copy->NetworkUpdateControls(camera, terrain, 1.0 / 60);
    EXPECT_DOUBLE_EQ(copy->GetStickTurn(), owner->GetStickTurn());
    EXPECT_DOUBLE_EQ(copy->GetStickThrottle(), 0.75);
    owner->Release();
}

TEST_F(NetworkUnits, UnitsBeingBuiltOrOwnedHereAreNotMoved)
{
    bob->SetInitializing(true);
    EXPECT_TRUE(net->ProcessPacket(State('B', 'G', BG_SIZE, 0x8002, 1.0, 0, 0, 2, WALKER_FRAME, {9, 0, 0})));
    EXPECT_EQ(Where(bob).x, 0);
    bob->SetInitializing(false);
    bob->SetControllerId(0);   // this machine's id
    EXPECT_TRUE(net->ProcessPacket(State('B', 'G', BG_SIZE, 0x8002, 1.0, 0, 0, 2, WALKER_FRAME, {9, 0, 0})));
    EXPECT_EQ(Where(bob).x, 0);
    EXPECT_TRUE(net->ProcessPacket(State('B', 'G', BG_SIZE, 0x8000, 1.0, 0, 0, 0, WALKER_FRAME, {9, 0, 0})));
    EXPECT_EQ(Where(Global_User_Entity).x, 0);
}

TEST_F(NetworkUnits, TheHostsLivesCountersRuleInTheSideGames)
{
    // The first packet sets side 2's counter to 7; none of the later ones
    // (counter 9) may change it.
    const struct {
        int type;
        uint16_t sender;
        uint8_t counter;
    } cases[] = {
        {MP_STRATEGIC, 0, 7},        // from the host
        {MP_STRATEGIC, 2, 9},        // from a player: his counters are not the game's
        {MP_DEATHMATCH, 0, 9},       // every player keeps his own
        {MP_CAPTURE_THE_FLAG, 0, 9},
    };
    double stamp = 1.0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        config.SetMpGameType(c.type);
        bob->SetHuman(c.sender == 2);
        packet *p = State('B', 'G', BG_SIZE, 0x8002, stamp, 0, 0, c.sender);
        Packet_Put_U8(*p, 216, c.counter);
        EXPECT_TRUE(net->ProcessPacket(p));
        EXPECT_EQ(net->GetLives(2), 7);
        stamp += 1.0;
    }
}

TEST_F(NetworkUnits, ADeadCopyComesBackOnlyThroughItsDeathRecord)
{
    config.SetMpGameType(MP_STRATEGIC);
    // No record: nothing to do.
    EXPECT_TRUE(net->CheckForRespawn(0x8002, bob));
    net->KillUser(bob, nullptr, true);
    ASSERT_NE(net->GetDeathRecord(0x8002), nullptr);
    EXPECT_TRUE(net->CheckForRespawn(0x8002, bob));
    EXPECT_EQ(net->GetDeathRecord(0x8002), nullptr);

    // Without a unit any more it is built again from the record.
    Entity_Class *carol = Unit(0x8003, 1, 3);
    net->KillUser(carol, nullptr, true);
    EXPECT_FALSE(net->CheckForRespawn(0x8003, nullptr));
    EXPECT_EQ(net->GetDeathRecord(0x8003), nullptr);
    Entity_Class *rebuilt = Network_Class::FindUnit(0x8003);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, carol);
    EXPECT_EQ(rebuilt->GetNetworkId(), 3);

    // A player who left is not brought back.
    net->ProcessPacket(network_session_test::Make('L', 'V', {0x02, 0x80}, 2));
    EXPECT_FALSE(net->CheckForRespawn(0x8002, nullptr));
    EXPECT_EQ(Network_Class::FindUnit(0x8002), nullptr);
}

// The owner holds the trigger; its machine's state packets, made at the
// owner's packet rate, carry the firing bit while the trigger is held and
// the gun has rounds, with the rounds of its present burst in bits 12-14.
// The copy fires as many rounds as its owner, within one, and no more once
// the bit has dropped.
TEST_F(NetworkUnits, ACopyFiresAsOftenAsItsOwnerWhileTheOwnersTriggerIsHeld)
{
    constexpr double STEP = 1.0 / 64;
    const struct {
        int packetFrames;   // frames between two packets
        int lagFrames;      // frames a packet takes to arrive
        int rounds;         // the owner's rounds
        int holdFrames;     // frames the owner holds the trigger
    } cases[] = {{8, 0, 24, 640}, {13, 6, 24, 640}, {4, 9, 24, 200}, {8, 3, 3, 640}};
    double time = 10.0;
    uint16_t id = 0x8003;
    for (const auto &c : cases) {
        ++id;
        SCOPED_TRACE(c.packetFrames * 100 + c.lagFrames);
        Cannoneer *owner = new Cannoneer(true);
        owner->cannon->SetAmmo(c.rounds);
        Cannoneer *copy = new Cannoneer(false);
        copy->ForceObjectId(id);
        copy->SetSide(2);
        copy->SetNetworkId(3);
        copy->SetHuman(true);
        copy->SetRemote();
        copy->SetInitializing(false);
        copy->cannon->SetAmmo(c.rounds);
        copy->cannon->SetWeaponId(1);
        copy->cannon->SetCreatorId(id);
        std::vector<std::pair<int, uint16_t>> sent;   // arrival frame, flags
        owner->FireWeapon();
        int lastCopyRound = 0;
        const int frames = c.holdFrames + 200;
        for (int f = 1; f <= frames; ++f) {
            if (f == c.holdFrames)
                owner->StopWeapon();
            owner->Frame(STEP);
            if (f % c.packetFrames == 0) {
                const bool firing = owner->IsFiringWeapon() && owner->cannon->GetAmmoLeft() > 0;
                const uint16_t flags = static_cast<uint16_t>((firing ? 8 : 0) |
                                                             ((owner->cannon->GetBurstAmount() * 4096) & 0x7800));
                sent.emplace_back(f + c.lagFrames, flags);
            }
            for (const auto &[arrival, flags] : sent)
                if (arrival == f) {
                    time += 0.001;
                    packet *p = State('D', 'L', DL_SIZE, id, time, 0, flags, 3, WALKER_FRAME);
                    Packet_Put_U16(*p, 218, 1);        // the hand weapon's serial
                    Packet_Put_U16(*p, 220, id);   // and its creator
                    EXPECT_TRUE(net->ProcessPacket(p));
                }
            const int before = copy->cannon->GetBulletCount();
            copy->Frame(STEP);
            if (copy->cannon->GetBulletCount() > before)
                lastCopyRound = f;
        }
        const int owners = owner->cannon->GetBulletCount(), copys = copy->cannon->GetBulletCount();
        EXPECT_GT(owners, 1);
        EXPECT_LE(std::abs(owners - copys), 1) << "owner " << owners << ", copy " << copys;
        EXPECT_EQ(copy->cannon->GetAmmoLeft(), c.rounds) << "a copy spends no ammunition";
        EXPECT_FALSE(copy->IsFiringWeapon());
        EXPECT_LE(lastCopyRound, c.holdFrames + c.packetFrames + c.lagFrames) << "the copy fired on";
        owner->Release();
        made.push_back(copy);
    }
}

}   // namespace network_units_test

namespace network_orders_test {

using network_session_test::Make;
using network_session_test::NetworkSession;

// An OR packet: unit, type, flags, then the parameters' bytes.
packet *Order(uint16_t objectId, uint8_t type, uint16_t flags, const std::vector<uint8_t> &parameters,
              uint16_t sender)
{
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(objectId), static_cast<uint8_t>(objectId >> 8), type,
                                  static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8)};
    bytes.insert(bytes.end(), parameters.begin(), parameters.end());
    return Make('O', 'R', bytes, sender);
}

std::vector<uint8_t> Le32(int32_t v)
{
    std::vector<uint8_t> b;
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return b;
}

std::vector<uint8_t> Point(double x, double y, double z)
{
    std::vector<uint8_t> b;
    for (double d : {x, y, z}) {
        uint64_t bits;
        memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i)
            b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return b;
}

// The move order: an i32 at byte 9, the point at byte 33.
std::vector<uint8_t> Move_Parameters(int32_t first, double x, double y, double z)
{
    std::vector<uint8_t> b = Le32(first);
    b.resize(24, 0);
    const std::vector<uint8_t> point = Point(x, y, z);
    b.insert(b.end(), point.begin(), point.end());
    return b;
}

class NetworkOrders : public NetworkSession {
protected:
    // The local player (side 1) and a computer-driven unit of side 1 that
    // this machine controls; carol (player 3) plays on side 1, dave
    // (player 4) on side 2.
    void SetUp() override
    {
        NetworkSession::SetUp();
        Local();
        drone = Unit(0x0123, 1, 0);
        drone->SetControllerId(0);
        Start();
        net->SetGo(true);
        net->AddPlayer(Unit(0x8003, 1, 3), true);
        net->AddPlayer(Unit(0x8004, 2, 4), true);
    }
    Entity_Class *drone = nullptr;
};

TEST_F(NetworkOrders, AMoveOrderIsCarriedOutByTheUnitsControllerOnly)
{
    EXPECT_TRUE(net->ProcessPacket(Order(0x0123, 2, 0x0021, Move_Parameters(7, 1.5, -2.0, 40.0), 3)));
    COrder *order = drone->GetNetworkOrder();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->type, 2);
    EXPECT_EQ(order->flags, 0x0021u | ORDER_FLAG_POINT);
    // The goal goes where the executors read it, the first slot; the
    // packet's integer to the second. A move's goal is always a point.
    EXPECT_EQ(order->params[1].i, 7);
    EXPECT_EQ(order->params[0].frame.m[0][0], 1.5);
    EXPECT_EQ(order->params[0].frame.m[0][1], -2.0);
    EXPECT_EQ(order->params[0].frame.m[0][2], 40.0);
    // A unit another machine controls takes no order here.
    Entity_Class *other = Unit(0x0124, 1, 0);
    other->SetControllerId(9);
    EXPECT_TRUE(net->ProcessPacket(Order(0x0124, 2, 0, Move_Parameters(7, 1, 2, 3), 3)));
    EXPECT_EQ(other->GetNetworkOrder(), nullptr);
}

TEST_F(NetworkOrders, OrdersNamingUnitsNeedThemHere)
{
    EXPECT_TRUE(net->ProcessPacket(Order(0x0123, 8, 0, {0x99, 0x00}, 0)));   // track an unknown unit
    EXPECT_EQ(drone->GetNetworkOrder(), nullptr);
    std::vector<uint8_t> fire = Le32(2);
    fire.resize(24, 0);
    fire.push_back(0x04);
    fire.push_back(0x80);
    EXPECT_TRUE(net->ProcessPacket(Order(0x0123, 10, 0, fire, 0)));
    ASSERT_NE(drone->GetNetworkOrder(), nullptr);
    EXPECT_EQ(drone->GetNetworkOrder()->params[0].p, Network_Class::FindUnit(0x8004)) << "the target, first";
    EXPECT_EQ(drone->GetNetworkOrder()->params[1].i, 2);
    EXPECT_TRUE(net->ProcessPacket(Order(0x0123, 6, 0, Point(4, 5, 6), 0)));   // turn to a point
    EXPECT_EQ(drone->GetNetworkOrder()->type, 6);
    EXPECT_EQ(drone->GetNetworkOrder()->params[0].frame.m[0][2], 6.0);
}

TEST_F(NetworkOrders, MalformedAndForeignOrdersAreRefused)
{
    Log_Capture log;
    const struct {
        packet *p;
        const char *logged;
    } cases[] = {
        {Order(0x0123, 2, 0, Move_Parameters(7, 1, 2, 3), 4), "an order for unit 291 from player 4 of another side"},
        {Order(0x0123, 2, 0, Move_Parameters(7, 1, 2, 3), 8), "an order for unit 291 from player 8 of another side"},
        {Order(0x0123, 2, 0, Le32(7), 0), "an order of type 2 from player 0 with malformed parameters"},
        {Order(0x0123, 9, 0, {1, 2}, 0), "an order of type 9 from player 0 with malformed parameters"},
        {Make('O', 'R', {0x23, 0x01, 2, 0}, 0), "a OR packet of 8 bytes is too short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_TRUE(net->ProcessPacket(c.p));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(drone->GetNetworkOrder(), nullptr);
    }
}

TEST_F(NetworkOrders, APathOrdersNameMustBeAPlainNameEndingInThePacket)
{
    Log_Capture log;
    for (const std::string &name : {std::string("../../etc/passwd"), std::string("/tmp/x"), std::string(".hidden")}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> parameters = Le32(1);
        parameters.resize(24, 0);
        parameters.insert(parameters.end(), name.begin(), name.end());
        parameters.push_back(0);
        EXPECT_TRUE(net->ProcessPacket(Order(0x0123, 5, 0, parameters, 0)));
        EXPECT_EQ(drone->GetNetworkOrder(), nullptr);
    }
    std::vector<uint8_t> unterminated = Le32(1);
    unterminated.resize(24, 0);
    unterminated.push_back('p');
    EXPECT_TRUE(net->ProcessPacket(Order(0x0123, 5, 0, unterminated, 0)));
    EXPECT_EQ(drone->GetNetworkOrder(), nullptr);
    EXPECT_TRUE(log.Contains("an order of type 5 from player 0 with malformed parameters"));
    // A plain name makes the order with the world's path of that name; a
    // name the world has not, whose point file is not there either, none.
    Single_List_Class<UserPath *> paths;
    UserPath *patrol = new UserPath("patrol_1");
    paths.Append(patrol);
    Global_Paths_List = &paths;
    auto named = [](const std::string &name) {
        std::vector<uint8_t> plain = Le32(1);
        plain.resize(24, 0);
        for (char c : name)
            plain.push_back(static_cast<uint8_t>(c));
        plain.push_back(0);
        return plain;
    };
    EXPECT_TRUE(net->ProcessPacket(Order(0x0123, 5, 0, named("patrol_2"), 0)));
    EXPECT_EQ(drone->GetNetworkOrder(), nullptr);
    EXPECT_TRUE(log.Contains("names path patrol_2, unknown here"));
    EXPECT_TRUE(net->ProcessPacket(Order(0x0123, 5, 0, named("patrol_1"), 0)));
    ASSERT_NE(drone->GetNetworkOrder(), nullptr);
    EXPECT_EQ(drone->GetNetworkOrder()->type, 5);
    EXPECT_EQ(drone->GetNetworkOrder()->params[0].p, patrol);
    drone->SetNetworkOrder(nullptr);
    Global_Paths_List = nullptr;
    patrol->Release();
}

// A unit with a brain moving at a share of its top speed.
class Moving_Unit : public Entity_Class {
public:
    explicit Moving_Unit(float speed) : Entity_Class(false)
    {
        brain = new CBrainContext;
        brain->speed_factor = speed;
    }
};

// A stance order travels with its stance alone: the unit that takes it
// keeps the speed it moves at (a share of 0 would stop its path moves).
TEST_F(NetworkOrders, AStanceOrderKeepsTheSpeedTheUnitMovesAt)
{
    Entity_Class *walker = new Moving_Unit(0.6f);
    walker->ForceObjectId(0x0125);
    walker->SetSide(1);
    walker->SetControllerId(0);   // this machine's id
    made.push_back(walker);
    EXPECT_TRUE(net->ProcessPacket(Order(0x0125, ORDER_POSITION, 0, Le32(5), 0)));
    COrder *order = walker->GetNetworkOrder();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->params[0].i, 5);
    EXPECT_FLOAT_EQ(static_cast<float>(order->params[1].d), 0.6f);
}

TEST_F(NetworkOrders, SquadCommandsAreSpelledFromTheSquadTexts)
{
    dir.write("objects/netsquad.txt", "Hold\nMove to\nAttack\nRegroup\nA\nB\nC\nD\nDefend\nE\nthe unknown\n");
    net.reset();
    Start();
    // The HUD sends a unit by its object id and a mark by its slot (see
    // NetworkSquadCommands, which orders through the HUD itself).
    Unit(0x0200, 2, 0)->Set_Targeting_ID("TANK");
    Unit(0x0201, 2, 0);
    CTacticalMap::AddCheckPoint(Vector_3D_Class(0, 0, 0), 2, "CHARLIE");
    const struct {
        int command;
        uint16_t parameter;
        const char *text;
    } cases[] = {
        {0, 0, "Hold"},
        {3, 0, "Regroup"},
        {1, 2, "Move to CHARLIE!"},
        {1, 5, "Move to 6!"},   // a mark not known here
        {2, 0x0200, "Attack TANK!"},
        {8, 0x0200, "Defend TANK!"},
        {2, 0x0999, "Attack the unknown!"},
        {8, 0x0201, "Defend the unknown!"},   // a unit without a label
        {12, 0, "Unknown Squadmate command issued!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(net->SquadCommandText(c.command, c.parameter), c.text) << c.command;
    CTacticalMap::RemoveCheckPoint(2);
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'C', {3, 0}, 0)));
    EXPECT_TRUE(log.Contains("a SC packet of 6 bytes is too short"));
}

// Our squad texts say on the teammate's screen what each order of the menus
// and the map tells him to do: an order to attack may not read as one to
// hold, and Hold Ground not as Regroup.
TEST_F(NetworkOrders, OurSquadTextsSayWhatEachOrderOrders)
{
    std::ifstream shipped(std::string(MT7_SOURCE_DIR) + "/data/world/objects/netsquad.txt");
    ASSERT_TRUE(shipped) << "no netsquad.txt among our data";
    std::ostringstream texts;
    texts << shipped.rdbuf();
    dir.write("objects/netsquad.txt", texts.str());
    net.reset();
    Start();
    const struct {
        int command;
        const char *text;
    } cases[] = {
        {SQUAD_COMMAND_REGROUP, "Form up on me!"},
        {SQUAD_COMMAND_ATTACK, "Attack!"},
        {SQUAD_COMMAND_ENGAGE + 0, "Fire at will!"},
        {SQUAD_COMMAND_ENGAGE + 1, "Return fire only!"},
        {SQUAD_COMMAND_ENGAGE + 2, "Hold your fire!"},
        {SQUAD_COMMAND_HOLD, "Hold your position!"},
        {SQUAD_COMMAND_DEFEND, "Defend!"},
        {SQUAD_COMMAND_ATTACK_TARGET, "Attack the target!"},
        {SQUAD_COMMAND_DEFEND_TARGET, "Defend the target!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(net->SquadCommandText(c.command, 0x0999), c.text) << c.command;
}

}   // namespace network_orders_test

namespace network_items_test {

using network_session_test::Make;
using network_session_test::NetworkSession;

class NetworkItems : public NetworkSession {
protected:
    // Flags of sides 1 and 2 in the world; the local player and three
    // other players' walkers (network ids 2, 3, 4).
    void SetUp() override
    {
        NetworkSession::SetUp();
        config.SetMpGameType(MP_DEATHMATCH);
        savedFlags = Global_Flag_List;
        Global_Flag_List = &flags;
        for (int side : {1, 2}) {
            CFlag_Class *flag = new CFlag_Class(nullptr, nullptr, nullptr);
            flag->SetSide(side);
            flags.Append(flag);
        }
        Local();
        Start();
        net->SetGo(true);
        for (uint16_t id : {2, 3, 4}) {
            Entity_Class *unit = Unit(0x8000 | id, 2, id);
            unit->SetHuman(true);
            unit->SetRemote();
            unit->SetInitializing(false);
            net->AddPlayer(unit, true);
        }
    }
    void TearDown() override
    {
        for (Object_Class **o = flags.Begin(); o; o = flags.Next())
            if (CFlag_Class *flag = dynamic_cast<CFlag_Class *>(*o); flag && flag->GetOwner())
                flag->GetOwner()->DropFlag(false);
        NetworkSession::TearDown();
        for (Object_Class **o = flags.Begin(); o; o = flags.Next())
            (*o)->Release();
        Global_Flag_List = savedFlags;
    }
    CFlag_Class *Flag(int side)
    {
        for (Object_Class **o = flags.Begin(); o; o = flags.Next())
            if (CFlag_Class *flag = dynamic_cast<CFlag_Class *>(*o); flag && flag->GetSide() == side)
                return flag;
        return nullptr;
    }
    packet *PickUp(uint16_t id, uint8_t side, uint16_t sender)
    {
        return Make('F', 'P', {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), side}, sender);
    }

    Object_List flags;
    Object_List *savedFlags = nullptr;
};

TEST_F(NetworkItems, TwoPickUpsOfOneFlagLeaveItWithTheHigherNetworkId)
{
    EXPECT_TRUE(net->ProcessPacket(PickUp(0x8003, 1, 3)));
    EXPECT_EQ(Flag(1)->GetOwner(), Network_Class::FindUnit(0x8003));
    EXPECT_TRUE(net->ProcessPacket(PickUp(0x8002, 1, 2)));   // a lower id: no change
    EXPECT_EQ(Flag(1)->GetOwner(), Network_Class::FindUnit(0x8003));
    EXPECT_TRUE(net->ProcessPacket(PickUp(0x8004, 1, 4)));
    EXPECT_EQ(Flag(1)->GetOwner(), Network_Class::FindUnit(0x8004));
    EXPECT_FALSE(Network_Class::FindUnit(0x8003)->HasFlag());
    // Nobody takes a flag for another player's unit.
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(PickUp(0x8002, 2, 4)));
    EXPECT_TRUE(log.Contains("a FP packet about unit 32770 from player 4, who does not own it"));
    EXPECT_EQ(Flag(2)->GetOwner(), nullptr);
    // A unit still being built waits.
    Network_Class::FindUnit(0x8002)->SetInitializing(true);
    EXPECT_FALSE(net->ProcessPacket(PickUp(0x8002, 2, 2)));
    EXPECT_EQ(net->DeferredCount(), 1u);
}

TEST_F(NetworkItems, AFlagStatusRequeuesOnlyTheEntriesWhoseCarrierIsNotReady)
{
    Network_Class::FindUnit(0x8003)->SetInitializing(true);
    std::vector<uint8_t> bytes(177, 0);
    bytes[0] = 1;   // sides
    bytes[1] = 2;
    bytes[2] = 3;   // no flag of side 3 here: skipped
    bytes[3] = 0x02, bytes[4] = 0x80;   // carriers
    bytes[5] = 0x03, bytes[6] = 0x80;
    bytes[7] = 0x04, bytes[8] = 0x80;
    // Positions from byte 109 (index 105 of the payload): flag 2 at x = 12.
    const double x = 12.0;
    memcpy(&bytes[105 + 24], &x, 8);
    for (int i = 0; i < 3; ++i) {
        const double w = 1.0;   // the quaternions' w, grouped after x, y and z
        memcpy(&bytes[9 + 8 * (9 + i)], &w, 8);
    }
    EXPECT_TRUE(net->ProcessPacket(Make('F', 'S', bytes, 0)));
    EXPECT_EQ(Flag(1)->GetOwner(), Network_Class::FindUnit(0x8002));
    EXPECT_EQ(Flag(2)->GetOwner(), nullptr);
    ASSERT_EQ(net->DeferredCount(), 1u);
    // A pump while the carrier is still being built tries the queued flag
    // once and returns, the flag queued again: the carrier is made present
    // between two pumps, never during one. (A child process tries it
    // first, ended by an alarm should the pump never return.)
    EXPECT_EXIT(
        {
            alarm(5);
            net->ProcessIncomingPackets();
            _exit(net->DeferredCount() == 1 && Flag(2)->GetOwner() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "the pump never returned, or lost the queued flag";
    if (HasFailure())
        return;
    net->ProcessIncomingPackets();
    EXPECT_EQ(net->GetPacketCount(), 1);
    ASSERT_EQ(net->DeferredCount(), 1u);
    EXPECT_EQ(Flag(2)->GetOwner(), nullptr);
    // The queued packet holds that one flag, first, with its frame.
    Network_Class::FindUnit(0x8003)->SetInitializing(false);
    net->ProcessIncomingPackets();
    EXPECT_EQ(net->DeferredCount(), 0u);
    EXPECT_EQ(Flag(2)->GetOwner(), Network_Class::FindUnit(0x8003));
    // From anyone but the host it is refused.
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('F', 'S', bytes, 5)));
    EXPECT_TRUE(log.Contains("a FS packet from player 5, who is not the host"));
}

TEST_F(NetworkItems, ShortItemPacketsAreReleasedUnread)
{
    const struct {
        char a, b;
        int least;
    } kinds[] = {{'F', 'P', 7}, {'D', 'F', 61}, {'F', 'S', 181}, {'G', 'R', 7},
                 {'D', 'G', 6}, {'A', 'S', 32}, {'W', 'L', 10}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(std::string(1, k.a) + k.b);
        Log_Capture log;
        packet *p = Make(k.a, k.b, std::vector<uint8_t>(k.least - 5, 0), 0);
        Packet_Put_U16(*p, 4, 0x8002);
        Packet_Put_U8(*p, 6, 1);
        p->length = k.least - 1;
        EXPECT_TRUE(net->ProcessPacket(p));
        EXPECT_TRUE(log.Contains("packet of " + std::to_string(k.least - 1) + " bytes is too short"));
    }
    EXPECT_EQ(Flag(1)->GetOwner(), nullptr);
}

TEST_F(NetworkItems, AnArtilleryStrikeComesOnlyFromAPlayerInTheGame)
{
    Object_List dynamic;
    Object_List *saved = Global_Dynamic_List;
    Global_Dynamic_List = &dynamic;
    std::vector<uint8_t> bytes(28, 0);
    const double y = 5.0;
    const float radius = 30.0f;
    memcpy(&bytes[8], &y, 8);
    memcpy(&bytes[24], &radius, 4);
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'S', bytes, 9)));
    EXPECT_TRUE(log.Contains("a packet from player 9, who is not in the game"));
    EXPECT_EQ(dynamic.Begin(), nullptr);
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'S', bytes, 3)));
    ASSERT_NE(dynamic.Begin(), nullptr);
    for (Object_Class **o = dynamic.Begin(); o; o = dynamic.Next())
        (*o)->Release();
    Global_Dynamic_List = saved;
}

// A point or delay that is no finite number makes no strike: its shells
// would start nowhere, or it would wait for ever.
TEST_F(NetworkItems, AnArtilleryStrikeWithoutAFinitePointOrDelayIsDropped)
{
    Object_List dynamic;
    Object_List *saved = Global_Dynamic_List;
    Global_Dynamic_List = &dynamic;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        int at;   // the field's offset in the payload
        double value;
    } cases[] = {{0, nan}, {8, inf}, {16, -inf}, {24, nan}, {24, inf}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.at);
        std::vector<uint8_t> bytes(28, 0);
        if (c.at == 24) {
            const float delay = static_cast<float>(c.value);
            memcpy(&bytes[24], &delay, 4);
        } else {
            memcpy(&bytes[c.at], &c.value, 8);
        }
        Log_Capture log;
        EXPECT_TRUE(net->ProcessPacket(Make('A', 'S', bytes, 3)));
        EXPECT_TRUE(log.Contains("an artillery strike from player 3 without a finite point or delay; dropped"));
        EXPECT_EQ(dynamic.Begin(), nullptr);
    }
    Global_Dynamic_List = saved;
}

}   // namespace network_items_test

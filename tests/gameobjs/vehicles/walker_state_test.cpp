// The walking gear's state packets ("DL" for the user's gear, "BG" for the
// others) and its entry packet, compared byte for byte with packets built
// here by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "util/processor.h"

namespace walker_state_test {

namespace {

class State_Gear : public CGear {
public:
    explicit State_Gear(bool user) : CGear(Name(), user, nullptr, nullptr, nullptr)
    {
        Transform.p[0] = 1;
        Transform.p[1] = 2;
        Transform.p[2] = 3;
        Movement = Matrix_3D_Class();
        Movement.p[2] = -0.25;
        Physics_Core.angularVelocity = Vector_3D_Class(0, 0.5, 0);
        Physics_Core.velocity = Vector_3D_Class(4, 0, -5);
        movement1 = 6;
        movement2 = 3;
        thruster = Vector_3D_Class(1.5, 0, -2.5);
        rollThruster = Vector_3D_Class(0, 0, 0.75);
        smoking = 1;
        strafeCode = 2;
        animationFlags = 0x24;
        manoeuvrability = 0;
        Compute_Movement(1.0f, 0.5f);
    }
    static char *Name()
    {
        static char name[] = "state";
        return name;
    }
};

// Little-endian fields written one byte at a time.
struct Hand_Packet {
    uint8_t b[PACKET_CAPACITY] = {};
    void U8(int at, uint8_t v) { b[at] = v; }
    void U16(int at, uint16_t v)
    {
        b[at] = v & 0xFF;
        b[at + 1] = v >> 8;
    }
    void U32(int at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = (v >> (8 * i)) & 0xFF;
    }
    void F32(int at, float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(at, bits);
    }
    void F64(int at, double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            b[at + i] = (bits >> (8 * i)) & 0xFF;
    }
    void Vec(int at, double x, double y, double z)
    {
        F64(at, x);
        F64(at + 8, y);
        F64(at + 16, z);
    }
};

// What the walker writes from byte 21 on, the same for both types.
Hand_Packet Expected_Walker_Bytes()
{
    Hand_Packet h;
    h.U8(21, 0x24);
    h.Vec(22, 0, 0, 0);   // identity: quaternion (0, 0, 0, 1)
    h.F64(46, 1);
    h.Vec(54, 1, 2, 3);
    h.Vec(78, 0, 0, 0);
    h.F64(102, 1);
    h.Vec(110, 0, 0, -0.25);
    h.Vec(134, 0, 0.5, 0);
    h.Vec(158, 4, 0, -5);
    h.U32(182, 6);
    h.U32(186, 3);
    h.F32(190, 0.75f);
    h.F32(194, 1.5f);
    h.F32(198, -2.5f);
    h.F32(202, 1.0f);   // the stick as given, before the turn gain (0.6 here) the receiver applies
    h.F32(206, 0.5f);
    h.F32(210, 0.0f);   // no animated part
    return h;
}

class WalkerState : public ::testing::Test {
protected:
    void SetUp() override { init_rsqrt_table(); }
};

}  // namespace

TEST_F(WalkerState, OthersSendBGWithTheWalkerFieldsAsBuiltByHand)
{
    State_Gear gear(false);
    packet p;
    // The walker's own writer (the gear adds its fall bits and flag byte).
    gear.Biped_Gear_Class::CreateDataPacket(&p, 1.0, false, nullptr, 0.0f);
    EXPECT_EQ(p.data[2], 'B');
    EXPECT_EQ(p.data[3], 'G');
    // Strafe code 2 and smoke level 1 add the bits 0x22.
    EXPECT_EQ(p.data[17] & 0x36, 0x22);
    const Hand_Packet h = Expected_Walker_Bytes();
    for (int i = 21; i < GEAR_STATE_END; ++i)
        EXPECT_EQ(p.data[i], h.b[i]) << "byte " << i;
    EXPECT_GE(p.length, 214);
}

TEST_F(WalkerState, TheUsersGearSendsDLAndLeavesTheTorsoBytes)
{
    State_Gear gear(true);
    packet p;
    std::memset(p.data + 230, 0xAB, 10);
    gear.Biped_Gear_Class::CreateDataPacket(&p, 1.0, false, nullptr, 0.0f);
    EXPECT_EQ(p.data[2], 'D');
    EXPECT_EQ(p.data[3], 'L');
    const Hand_Packet h = Expected_Walker_Bytes();
    for (int i = 21; i < 230; ++i)
        EXPECT_EQ(p.data[i], h.b[i]) << "byte " << i;
    for (int i = 230; i < 240; ++i)
        EXPECT_EQ(p.data[i], 0xAB) << "byte " << i;
}

TEST_F(WalkerState, NoTargetSendsZero)
{
    State_Gear gear(false);
    packet p;
    std::memset(p.data + GEAR_TARGET, 0xFF, 4);
    gear.CreateDataPacket(&p, 1.0, false, nullptr, 0.0f);
    for (int i = GEAR_TARGET; i < GEAR_TARGET + 4; ++i)
        EXPECT_EQ(p.data[i], 0) << i;
    gear.CreateDataPacket(nullptr, 1.0, false, nullptr, 0.0f);   // nothing to fill
}

TEST_F(WalkerState, EntryPacketCarriesTheLastNetworkEvent)
{
    State_Gear gear(false);
    gear.NetworkSetEvent(0x01020304, false);
    packet p;
    std::memset(p.data, 0xEE, 20);
    gear.CreateEntryPacket(&p);
    Hand_Packet h;
    h.U16(2, 0x4745);   // "EG"
    h.U16(4, static_cast<uint16_t>(gear.GetObjectId()));
    h.U8(6, 0);
    h.U8(7, static_cast<uint8_t>(gear.GetSide()));
    h.U32(8, 0x01020304);
    h.U32(12, static_cast<uint32_t>(gear.GetArmor()));
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(p.data[i], h.b[i]) << "byte " << i;
    gear.CreateEntryPacket(nullptr);
}

// The animation byte stepped by events: a raise twice goes to bit 1 then
// bit 2 and stays; crouch and prone clear what they exclude.
TEST_F(WalkerState, AnimationFlagsFollowTheEvents)
{
    struct Case {
        uint8_t before;
        int event;
        uint8_t after;
    } cases[] = {
        {0x00, 6, 0x02},  {0x02, 6, 0x04}, {0x04, 6, 0x04}, {0x02, 7, 0x00}, {0x04, 7, 0x02},
        {0x60, 7, 0x00},  {0x09, 15, 0x10}, {0x47, 17, 0x20}, {0x27, 18, 0x40}, {0x01, 30, 0x00},
        {0x00, 32, 0x01}, {0x5A, 99, 0x5A},
    };
    for (const Case &c : cases) {
        State_Gear gear(false);
        gear.SetAnimationFlags(c.before);
        gear.UpdateAnimationFlags(c.event);
        EXPECT_EQ(gear.GetAnimationFlags(), c.after) << "event " << c.event << " from " << int(c.before);
    }
    State_Gear remote(false);
    remote.SetRemote();
    remote.SetAnimationFlags(0);
    remote.UpdateAnimationFlags(6);
    EXPECT_EQ(remote.GetAnimationFlags(), 0);
}

}  // namespace walker_state_test

// The piloted gear: its hand values, the damage ladder with fed draws, the
// stick and throttle, the state packet's gear bytes, the replay of the
// owner's animation flags, and the frame's hovering.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "dynamics/particles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"
#include "render/camera.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/support/log_capture.h"
#include "tests/support/weapon_models.h"
#include "tools/lib/weapon_definition.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace gear_test {

namespace {

// The draws the next calls of Gear_Draw answer, in order.
std::deque<int32_t> fed;
int32_t Fed_Draw()
{
    if (fed.empty())
        return 0;
    const int32_t r = fed.front();
    fed.pop_front();
    return r;
}

// A gear on a hull with the walker's body, its protected state in reach.
class Test_Gear : public CGear {
public:
    explicit Test_Gear(bool user = false) : CGear(Name(), user, nullptr, nullptr, nullptr)
    {
        init_rsqrt_table();
        Hierarchy_Object_Class *hull = new Hierarchy_Object_Class(this, "hull");
        Set_Child(hull);
        armor = 100;
        fireControl = 0;
        manoeuvrability = 0;
        movement1 = 6;
        movement2 = 8;
        Setup();
    }
    static char *Name()
    {
        static char name[] = "gear";
        return name;
    }
    void Setup() { Gear_Setup(); }
    void Set_Perk_Byte(int n, uint8_t v)
    {
        const int shift = 8 * (n % 4);
        perksFlaws[n / 4] = (perksFlaws[n / 4] & ~(0xFFu << shift)) | (static_cast<uint32_t>(v) << shift);
    }
    int &Armor() { return armor; }
    int &FireControl() { return fireControl; }
    int &Manoeuvrability() { return manoeuvrability; }
    int &Movement1() { return movement1; }
    uint8_t &Tactical() { return tacticalEnabled; }
    double Turn_Acceleration() const { return turnAcceleration; }
    double Forward_Acceleration() const { return forwardAcceleration; }
    double Drag() const { return mechanicalDrag; }
    double Sideslip() const { return sideslipDrag; }
    double Safe_Landing() const { return safeLandingSpeed; }
    double Fatal_Landing() const { return fatalLandingSpeed; }
    float Accuracy() const { return aimingAccuracy; }
    bool Limping() const { return limping != 0; }
    void Set_Wheel_Request(bool on) { wheelRequest = on; }
    bool Wheel_Requested() const { return wheelRequest; }
    void Set_Max_Speed(float v) { maxSpeed = v; }
    double GetGroundSpeed() override { return groundSpeedForTest; }
    void NetworkSetEvent(int event, bool) override { events.push_back(event); }
    void Set_Head_Under_Water(bool on) { headUnderWater = on; }
    void Set_Surface(TSurfaceInfo *surface) { surfaceInfo = surface; }
    void Set_Remote(bool on) { remote = on; }
    void Set_Ground_Contact(bool on) { groundContact = on; }
    double Release_Time() const { return magneticReleaseTime; }
    // Standing on a hull whose normal is the gear's up axis.
    void Touch_Hull()
    {
        surfaceContact = true;
        groundPlane.Normal = Vector_3D_Class(0.0, 1.0, 0.0);
    }
    uint16_t Next_Weapon_Number() const { return nextWeaponNumber; }
    bool Died_With_Flag() const { return diedWithFlag; }
    double Stick_Throttle() const { return stickThrottle; }
    int16_t Strafe_Code() const { return strafeCode; }
    double Stick_Turn() const { return stickTurn; }
    float Max_Speed() const { return maxSpeed; }
    bool &Push_Back() { return pushBackActive; }
    float &Push_Back_Time() { return pushBackTime; }
    // Counts the drops Death asks for; the gear's own drop runs when asked.
    void DropWeaponOnDeath() override
    {
        ++drops;
        if (realDrop)
            CGear::DropWeaponOnDeath();
    }
    double groundSpeedForTest = 0.0;
    std::vector<int> events;
    int drops = 0;
    bool realDrop = false;
};

struct Gear_Deleter {
    template <class T>
    void operator()(T *g) const
    {
        g->Release();
    }
};
using Gear_Ptr = std::unique_ptr<Test_Gear, Gear_Deleter>;

class Gear : public ::testing::Test {
protected:
    void SetUp() override
    {
        fed.clear();
        Gear_Draw = Fed_Draw;
    }
    void TearDown() override { Gear_Draw = Sim_Random; }
};

DAMAGE_TYPE Hit(uint32_t amount, uint32_t side = 0)
{
    return Damage_With_Kinds(Damage_Of_Amount(amount), side);
}

}  // namespace

TEST_F(Gear, HandValuesOfTheSetUp)
{
    Gear_Ptr gear(new Test_Gear());
    EXPECT_FLOAT_EQ(gear->GetJumpJetRechargeTime(), 10.0f);   // jump-jet level 0
    gear->Set_Perk_Byte(3, 3);
    gear->Setup();
    EXPECT_FLOAT_EQ(gear->GetJumpJetRechargeTime(), 5.5f);
    EXPECT_EQ(gear->JumpJetLevel(), 3);
    EXPECT_FALSE(gear->IsJumpJetCharged());
    EXPECT_TRUE(gear->GetThrottleToggle());
    EXPECT_EQ(gear->GetThrottleSetting(), 0.0f);

    struct {
        int level;
        float accuracy;
    } accuracies[] = {{-5, 0.05f}, {3, 1.0f}, {-1, 0.5f}, {-9, 0.05f}, {11, 1.0f}};
    for (auto c : accuracies)
        EXPECT_FLOAT_EQ(CGear::Gear_Accuracy(c.level), c.accuracy) << c.level;

    gear->SetMaxStick(-0.5, 2.0);
    double a = 0, b = 0;
    gear->GetMaxStick(a, b);
    EXPECT_EQ(a, 0.5);
    EXPECT_EQ(b, 2.0);

    gear->Manoeuvrability() = -2;
    gear->Setup();
    EXPECT_EQ(gear->Turn_Acceleration(), 12.0);
    EXPECT_EQ(gear->Forward_Acceleration(), 16.0);
    EXPECT_EQ(gear->Drag(), 16.0);
    EXPECT_EQ(gear->Sideslip(), 340.0);
    EXPECT_EQ(gear->Safe_Landing(), 40.0);
    EXPECT_EQ(gear->Fatal_Landing(), 80.0);
}

// Armour 100 (10 points): the ladder's rungs at 0.2, 2, 3 and 6 times it.
TEST_F(Gear, TheLadderOfArmour100)
{
    struct {
        uint32_t amount;
        uint32_t effects;
    } rungs[] = {{19, 0},
                 {20, CGear::GEAR_EFFECT_LIGHT},
                 {199, CGear::GEAR_EFFECT_LIGHT},
                 {200, CGear::GEAR_EFFECT_HEAVY},
                 {300, CGear::GEAR_EFFECT_CRITICAL},
                 {600, CGear::GEAR_EFFECT_DESTROYED}};
    for (auto r : rungs) {
        Gear_Ptr gear(new Test_Gear());
        gear->SetMaxLifePoints(77);
        DAMAGE_TYPE w = Hit(r.amount);
        fed = {0};   // a heavy or critical hit draws m = 1, outside mask 0
        EXPECT_EQ(gear->CheckTable(w, 0), r.effects) << r.amount;
        if (r.effects == CGear::GEAR_EFFECT_DESTROYED) {
            EXPECT_EQ(Damage_Amount(w), 77u);
        }
    }
    // Armour 0: any amount destroys.
    Gear_Ptr gear(new Test_Gear());
    gear->Armor() = 0;
    DAMAGE_TYPE w = Hit(1);
    EXPECT_EQ(gear->CheckTable(w, 0), CGear::GEAR_EFFECT_DESTROYED);
}

TEST_F(Gear, SideLevelsRaiseAndWeakArmourHalvesTheBase)
{
    Gear_Ptr gear(new Test_Gear());
    gear->Set_Perk_Byte(4, 2);   // level 2 on side 0x1: base 140, light from 28
    DAMAGE_TYPE w = Hit(27, 0x1);
    EXPECT_EQ(gear->CheckTable(w, 0), 0u);
    w = Hit(28, 0x1);
    EXPECT_EQ(gear->CheckTable(w, 0), CGear::GEAR_EFFECT_LIGHT);
    w = Hit(19, 0x2);   // another side keeps the base of 100
    EXPECT_EQ(gear->CheckTable(w, 0), 0u);

    gear->Set_Perk_Byte(4, 0);
    gear->Set_Perk_Byte(7, 0x10);   // weak on side 0x1: base 50, light from 10
    w = Hit(10, 0x1);
    EXPECT_EQ(gear->CheckTable(w, 0), CGear::GEAR_EFFECT_LIGHT);
    w = Hit(9, 0x1);
    EXPECT_EQ(gear->CheckTable(w, 0), 0u);
}

// The drawn mask bit of heavy and critical hits, and the perks absorbing it.
TEST_F(Gear, HeavyAndCriticalDrawsAndAbsorbingPerks)
{
    struct Case {
        uint32_t amount;
        int perkByte;
        uint8_t perk;
        std::deque<int32_t> draws;
        uint32_t effects;
        const char *what;
    } cases[] = {
        {200, -1, 0, {2000}, CGear::GEAR_EFFECT_HEAVY | CGear::GEAR_EFFECT_SHAKE, "heavy m=4"},
        {200, 6, 0x20, {2000}, CGear::GEAR_EFFECT_KNOCKED_DOWN, "heavy m=4 knocks down alone"},
        {200, 5, 0x02, {2000}, CGear::GEAR_EFFECT_HEAVY, "heavy m=4 absorbed"},
        {200, -1, 0, {3000}, CGear::GEAR_EFFECT_HEAVY | CGear::GEAR_EFFECT_LEGS, "heavy m=8"},
        {200, 6, 0x40, {3000}, CGear::GEAR_EFFECT_HEAVY | CGear::GEAR_EFFECT_LEGS_BADLY, "heavy m=8 worse legs"},
        {200, 3, 0x40, {3000}, CGear::GEAR_EFFECT_HEAVY, "heavy m=8 absorbed"},
        {200, -1, 0, {3500}, CGear::GEAR_EFFECT_HEAVY | CGear::GEAR_EFFECT_AUX_DAMAGED, "heavy m=16"},
        {200, -1, 0, {0, 2000}, CGear::GEAR_EFFECT_HEAVY | CGear::GEAR_EFFECT_FIRE_CONTROL, "heavy m=1 row 2"},
        {300, -1, 0, {2000}, CGear::GEAR_EFFECT_KNOCKED_DOWN, "critical m=4"},
        {300, -1, 0, {3000}, CGear::GEAR_EFFECT_CRITICAL | CGear::GEAR_EFFECT_LEGS_BADLY, "critical m=8"},
        {300, -1, 0, {4000}, CGear::GEAR_EFFECT_CRITICAL | CGear::GEAR_EFFECT_AUX_DESTROYED, "critical m=16"},
        {300, -1, 0, {4600}, CGear::GEAR_EFFECT_CRITICAL, "critical m=32"},
        {300, -1, 0, {1000, 5600}, CGear::GEAR_EFFECT_CRITICAL | CGear::GEAR_EFFECT_DESTROYED, "critical m=2 row 7"},
    };
    for (Case &c : cases) {
        Gear_Ptr gear(new Test_Gear());
        if (c.perkByte >= 0)
            gear->Set_Perk_Byte(c.perkByte, c.perk);
        fed = c.draws;
        DAMAGE_TYPE w = Hit(c.amount);
        EXPECT_EQ(gear->CheckTable(w, 0x3F), c.effects) << c.what;
        if (c.perkByte >= 0 && c.effects == CGear::GEAR_EFFECT_HEAVY) {
            EXPECT_EQ(gear->Perk_Byte(c.perkByte) & c.perk, 0) << c.what << ": the perk is spent";
        }
    }
    // Mask 14 lacks bit 0: a critical hit drawing m = 1 draws no sub-table.
    Gear_Ptr gear(new Test_Gear());
    fed = {0, 6000};
    DAMAGE_TYPE w = Hit(300);
    EXPECT_EQ(gear->CheckTable(w, 14), CGear::GEAR_EFFECT_CRITICAL);
    EXPECT_EQ(fed.size(), 1u);
}

TEST_F(Gear, SubTableRows)
{
    struct {
        int32_t draw;
        uint32_t first, second;
    } rows[] = {
        {1000, CGear::GEAR_EFFECT_FIRE_CONTROL, CGear::GEAR_EFFECT_LEGS},
        {2499, CGear::GEAR_EFFECT_FIRE_CONTROL, CGear::GEAR_EFFECT_LEGS},
        {2500, CGear::GEAR_EFFECT_FIRE_CONTROL_BADLY, CGear::GEAR_EFFECT_MANOEUVRABILITY},
        {4000, CGear::GEAR_EFFECT_WEAPON, CGear::GEAR_EFFECT_MANOEUVRABILITY_BADLY},
        {5000, CGear::GEAR_EFFECT_WEAPON, CGear::GEAR_EFFECT_LEGS_BADLY},
        {5600, CGear::GEAR_EFFECT_FIRE_CONTROL_TWICE, CGear::GEAR_EFFECT_KNOCKED_DOWN},
        {5999 + 6000, CGear::GEAR_EFFECT_FATAL, CGear::GEAR_EFFECT_DESTROYED},   // remainder 5999: 6 + 1
    };
    for (auto r : rows) {
        Gear_Ptr gear(new Test_Gear());
        DAMAGE_TYPE w = Hit(1);
        const int offset = r.draw >= 6000 ? 1 : 0;
        fed = {r.draw};
        EXPECT_EQ(gear->CheckSubTable_1(w, offset), r.first) << r.draw;
        fed = {r.draw};
        EXPECT_EQ(gear->CheckSubTable_2(w, offset), r.second) << r.draw;
    }
    // A draw of 0 is drawn again; perks byte 0 bit 3 absorbs row 6 once.
    Gear_Ptr gear(new Test_Gear());
    gear->Set_Perk_Byte(0, 0x08);
    DAMAGE_TYPE w = Hit(1);
    fed = {100, 5600};
    EXPECT_EQ(gear->CheckSubTable_1(w, 0), 0u);
    EXPECT_EQ(gear->Perk_Byte(0), 0);
    fed = {5600};
    EXPECT_EQ(gear->CheckSubTable_1(w, 0), CGear::GEAR_EFFECT_FIRE_CONTROL_TWICE);
}

TEST_F(Gear, FireControlFallsPastMinusFive)
{
    Gear_Ptr gear(new Test_Gear());
    const int expected[] = {-3, -5, -6, -7};
    for (int e : expected) {
        gear->AnalyseDamages(CGear::GEAR_EFFECT_FIRE_CONTROL_BADLY);
        EXPECT_EQ(gear->FireControl(), e);
    }
    EXPECT_FLOAT_EQ(gear->Accuracy(), 0.05f);
}

TEST_F(Gear, ArmourWearsAndLegsLimp)
{
    Gear_Ptr gear(new Test_Gear());
    gear->AnalyseDamages(CGear::GEAR_EFFECT_LIGHT | CGear::GEAR_EFFECT_HEAVY);
    EXPECT_EQ(gear->Armor(), 89);
    gear->Armor() = 20;
    gear->AnalyseDamages(CGear::GEAR_EFFECT_CRITICAL);
    EXPECT_EQ(gear->Armor(), 0);
    gear->Movement1() = 2;
    gear->AnalyseDamages(CGear::GEAR_EFFECT_LEGS);
    EXPECT_EQ(gear->Movement1(), 1);
    EXPECT_TRUE(gear->Limping());
}

TEST_F(Gear, AuxiliaryDrawSevenTurnsTheMapOffAndDrawsAgain)
{
    Gear_Ptr gear(new Test_Gear());
    gear->Set_Perk_Byte(1, 0x1C);   // ECM level 7
    gear->Tactical() = 1;
    fed = {6600, 1000};   // R(7000): 7, then 1
    gear->DestroyAuxiliary();
    EXPECT_EQ(gear->Tactical(), 0);
    EXPECT_EQ(gear->Perk_Byte(1), 0);
    // The map-saving perk is spent instead.
    gear->Tactical() = 1;
    gear->Set_Perk_Byte(0, 0x04);
    fed = {6600, 3500};   // 7, then 4: jump jets gone
    gear->Set_Perk_Byte(3, 0x02);
    gear->DestroyAuxiliary();
    EXPECT_EQ(gear->Tactical(), 1);
    EXPECT_EQ(gear->Perk_Byte(0), 0);
    EXPECT_EQ(gear->JumpJetLevel(), 0);
    // Damage lowers a level by one.
    gear->Set_Perk_Byte(3, 0x03);
    fed = {3500};
    gear->DamageAuxiliary();
    EXPECT_EQ(gear->JumpJetLevel(), 2);
}

TEST_F(Gear, TheStickFloorsBackwardAndWalksWhileTurning)
{
    struct {
        float left, right, forward, backward;
        float steer, throttle;
    } cases[] = {{1, 0, 0, 0, 1, 0.05f}, {0, -1, 0, 0, -1, 0.05f},   {0, 0, 0, -1, 0, -0.5f},
                 {0, 0, 1, 0, 0, 1},     {0.04f, 0, 0, 0, 0.04f, 0}, {1, 0, 0.5f, 0, 1, 0.5f}};
    for (auto c : cases) {
        float steer = 9, throttle = 9;
        CGear::Gear_Stick(c.left, c.right, c.forward, c.backward, steer, throttle);
        EXPECT_FLOAT_EQ(steer, c.steer);
        EXPECT_FLOAT_EQ(throttle, c.throttle);
    }
}

TEST_F(Gear, ThrottleSteps)
{
    Gear_Ptr gear(new Test_Gear());
    gear->Step_Throttle(false, false, false, false, false, true, false);
    EXPECT_EQ(gear->GetThrottleSetting(), 1.0f);
    gear->Step_Throttle(true, false, false, false, false, false, false);
    EXPECT_EQ(gear->GetThrottleSetting(), 1.0f);
    gear->Step_Throttle(false, false, false, true, false, false, false);
    EXPECT_EQ(gear->GetThrottleSetting(), 0.33329999446868896f);
    gear->Step_Throttle(false, false, false, false, false, false, true);
    gear->Step_Throttle(true, false, false, false, false, false, false);
    EXPECT_FLOAT_EQ(gear->GetThrottleSetting(), 0.05f);
    gear->Step_Throttle(false, true, false, false, false, false, false);
    EXPECT_FLOAT_EQ(gear->GetThrottleSetting(), 0.05f);   // the step needs more than 0.05
    EXPECT_FLOAT_EQ(gear->Apply_Throttle_Setting(0.0f), 0.05f);
    gear->Step_Throttle(false, false, true, false, false, false, false);
    EXPECT_FALSE(gear->GetThrottleToggle());
    EXPECT_FLOAT_EQ(gear->Apply_Throttle_Setting(0.0f), -0.025f);
    gear->Step_Throttle(false, false, false, false, false, false, true);
    EXPECT_TRUE(gear->GetThrottleToggle());
}

TEST_F(Gear, AWheelRequestBrakesUntilAQuarterOfTheTopSpeed)
{
    Gear_Ptr gear(new Test_Gear());
    gear->Set_Max_Speed(10.0f);
    gear->Set_Wheel_Request(true);
    gear->groundSpeedForTest = 3.0;
    EXPECT_TRUE(gear->Wheel_Request_Brakes());
    EXPECT_TRUE(gear->Wheel_Requested());
    gear->groundSpeedForTest = 2.5;
    EXPECT_FALSE(gear->Wheel_Request_Brakes());
    EXPECT_FALSE(gear->Wheel_Requested());
}

// The AI sends a gear on wheels skating whatever mode it asked for, and a
// standing one in the skating mode stays on its wheels; while the world
// plays a cinematic both keep to their feet.
TEST_F(Gear, DuringACinematicTheAIsModesKeepAGearOffItsWheels)
{
    CConfiguration *config = new CConfiguration;
    MT7DRIVERS drivers = {nullptr, nullptr, config};
    std::unique_ptr<CWorld> world(new CWorld("w.wld", &drivers, nullptr));
    World = world.get();
    for (bool cinematic : {false, true}) {
        world->SetCinematicControl(cinematic);
        Gear_Ptr moving(new Test_Gear());
        ASSERT_NE(moving->GetBrain(), nullptr);
        moving->GetBrain()->posture = 5 << 4;   // walking
        moving->WheelMode(true);
        moving->EnterMovementMode();
        EXPECT_EQ(moving->IsOnWheel(), !cinematic) << cinematic;
        EXPECT_EQ(moving->GetBrain()->posture >> 4, cinematic ? 5 : 6) << cinematic;

        Gear_Ptr standing(new Test_Gear());
        standing->GetBrain()->posture = 6 << 4;   // skating, standing posture
        standing->WheelMode(true);
        standing->EnterStaticMode();
        EXPECT_EQ(standing->IsOnWheel(), !cinematic) << cinematic;
    }
    world->SetCinematicControl(false);
    World = nullptr;
    world.reset();
    config->Release();
}

TEST_F(Gear, JumpJetsRechargeInFiveAndAHalfSecondsAtLevelThree)
{
    Water_Initialize();
    Gear_Ptr gear(new Test_Gear());
    gear->Set_Perk_Byte(3, 3);
    gear->Setup();
    gear->Transform.p[1] = 50.0;
    for (int i = 0; i < 54; ++i)
        gear->Simulate(0.1);
    EXPECT_FALSE(gear->IsJumpJetCharged());
    // 5.5 s reached in the next step or two (sums of 0.1 in single precision).
    for (int i = 0; i < 3 && !gear->IsJumpJetCharged(); ++i)
        gear->Simulate(0.1);
    EXPECT_TRUE(gear->IsJumpJetCharged());
    EXPECT_NEAR(gear->GetJumpJetCharge(), 5.5f, 0.11f);
    gear->Jump();
    EXPECT_FALSE(gear->IsJumpJetCharged());
    EXPECT_EQ(gear->GetJumpJetCharge(), 0.0f);
}

TEST_F(Gear, TheStatePacketCarriesWheelsFallAndFlagBytes)
{
    struct {
        bool wheels;
        int fall;
        uint8_t before, byte21;
    } cases[] = {{false, 1, 0x40, 0x20}, {false, 2, 0x20, 0x40}, {true, 0, 0x60, 0x01}, {false, 0, 0x01, 0x00}};
    for (auto c : cases) {
        Gear_Ptr gear(new Test_Gear(true));
        gear->WheelMode(c.wheels);
        gear->SetFallState(c.fall);
        gear->SetAnimationFlags(c.before);
        packet p;
        std::memset(p.data, 0xEE, sizeof p.data);
        gear->CreateDataPacket(&p, 1.0, false, nullptr, 0.0f);
        EXPECT_EQ(p.data[2], 'D');
        EXPECT_EQ(p.data[3], 'L');
        EXPECT_EQ(p.data[GEAR_ANIMATION_FLAGS], c.byte21);
        EXPECT_EQ(p.data[214], 0);   // no flag carried
    }
}

TEST_F(Gear, ARemoteCopyFollowsTheOwnersFlags)
{
    Gear_Ptr gear(new Test_Gear());
    gear->Process_Animation_Flags(0x01, 1000);
    EXPECT_TRUE(gear->IsOnWheel());
    EXPECT_EQ(gear->GetWheelChangeTime(), 1000);
    // Bit 0 of the copy's own byte changes with the skate callbacks: within
    // a second a second change of wheels waits.
    gear->SetAnimationFlags(0x01);
    gear->Process_Animation_Flags(0x00, 1001);
    EXPECT_TRUE(gear->IsOnWheel());
    gear->Process_Animation_Flags(0x00, 1002);
    EXPECT_FALSE(gear->IsOnWheel());
    gear->events.clear();
    gear->SetAnimationFlags(0x00);
    gear->Process_Animation_Flags(0x10, 1003);   // limping
    gear->Process_Animation_Flags(0x20, 1003);   // on its back, limping over
    gear->Process_Animation_Flags(0x00, 1003);   // up again
    const std::vector<int> expected = {GEAR_CONTROL_LIMP, GEAR_CONTROL_STOP_LIMPING, GEAR_CONTROL_FALL_BACK,
                                       GEAR_CONTROL_STAND};
    EXPECT_EQ(gear->events, expected);
    EXPECT_EQ(gear->GetAnimationFlags(), 0x00);
    EXPECT_EQ(gear->GetPositionFromAnimation(), 1);
}

TEST_F(Gear, HitsWearTheArmourUnlessDownedOrProtected)
{
    Gear_Ptr gear(new Test_Gear());
    gear->TakeHit(Hit(20), 0, false, nullptr);
    EXPECT_EQ(gear->Armor(), 97);
    gear->TakeHit(Hit(0), 0, false, nullptr);   // no amount, no hit
    EXPECT_EQ(gear->Armor(), 97);
    *gear->GetGameFlags() |= OBJ_FLAG_NO_DAMAGE;    // the no-damage bit
    gear->TakeHit(Hit(20), 0, false, nullptr);
    EXPECT_EQ(gear->Armor(), 97);
}

// An AI gear in single-player whose draw falls below its injury chance is
// injured, not killed: it lies on its front, locked, and takes no damage.
TEST_F(Gear, AnAIGearBelowItsInjuryChanceIsInjured)
{
    Gear_Ptr gear(new Test_Gear());
    gear->Transform.p[0] = 4.0;
    gear->SetInjuryChance(0.5f);
    fed = {0, SIM_RANDOM_MAX};   // u = 0, then the weapon-drop draw
    gear->AnalyseDamages(CGear::GEAR_EFFECT_DESTROYED);
    EXPECT_TRUE(gear->IsDowned());
    EXPECT_FALSE(gear->IsDying());
    EXPECT_EQ(gear->GetFallState(), 2);
    EXPECT_TRUE(gear->IsPositionLocked());
    EXPECT_NE(*gear->GetGameFlags() & OBJ_FLAG_NO_DAMAGE, 0u);
    // Downed gears ignore hits.
    const int armour = gear->Armor();
    *gear->GetGameFlags() &= ~OBJ_FLAG_NO_DAMAGE;
    gear->TakeHit(Hit(20), 0, false, nullptr);
    EXPECT_EQ(gear->Armor(), armour);
}

// Knocked down above the injury chance: dying, with a delay of 0.8 to 2.8 s.
TEST_F(Gear, AKnockedDownGearAboveItsInjuryChanceDiesAfterADelay)
{
    Gear_Ptr gear(new Test_Gear());
    gear->SetInjuryChance(0.0f);
    fed = {1, SIM_RANDOM_MAX, SIM_RANDOM_MAX / 2};   // odd: on its front; u = 1; the delay's draw
    gear->AnalyseDamages(CGear::GEAR_EFFECT_KNOCKED_DOWN);
    EXPECT_TRUE(gear->IsDying());
    EXPECT_EQ(gear->GetFallState(), 2);
    EXPECT_NEAR(gear->GetDeathDelay(), 1.8f, 1e-3);
}

// The skating sound's pitch value by the ground speed: 7500 standing, 150
// more for each m/s, its low 16 bits past 65535.
TEST_F(Gear, TheSkatingPitchFollowsTheSpeed)
{
    const struct {
        double speed;
        uint16_t pitch;
    } cases[] = {{0, 7500}, {1, 7650}, {10, 9000}, {20, 10500}, {400, 1964}};
    for (const auto &c : cases)
        EXPECT_EQ(CGear::Skating_Pitch(c.speed), c.pitch) << c.speed << " m/s";
}

// The callbacks find the gear above the animated part.
TEST_F(Gear, AnimationCallbacksActOnTheGearAboveThePart)
{
    Gear_Ptr gear(new Test_Gear());
    Hierarchy_Object_Class *arm = new Hierarchy_Object_Class(gear.get(), "LAD");
    gear->Get_Child()->Set_Child(arm);
    FallBack_CallBack(arm);
    EXPECT_EQ(gear->GetFallState(), 1);
    GetUp_CallBack(arm);
    EXPECT_EQ(gear->GetFallState(), 0);
    FallFront_CallBack(arm);
    EXPECT_EQ(gear->GetFallState(), 2);
    StandUp_CallBack(arm);
    EXPECT_EQ(gear->GetFallState(), 0);

    gear->Set_Wheel_Change_Time(1234);
    WalkToSkate_CallBack(arm);
    EXPECT_EQ(gear->GetAnimationFlags() & 1, 1);
    EXPECT_EQ(gear->GetWheelChangeTime(), 0);
    SkateToWalk_CallBack(arm);
    EXPECT_EQ(gear->GetAnimationFlags() & 1, 0);

    gear->Simulate(0.5);
    EXPECT_GT(gear->GetJumpJetCharge(), 0.0f);
    JumpJet_CallBack(arm);
    EXPECT_EQ(gear->GetJumpJetCharge(), 0.0f);

    // Without grenades the throw throws nothing.
    EXPECT_EQ(gear->ThrowGrenade(arm), nullptr);
    Grenade_CallBack(arm);
    EXPECT_EQ(gear->GetRemoteGrenade(), nullptr);
}

namespace {

class Test_Frame : public CFrame {
public:
    Test_Frame() : CFrame(Test_Gear::Name(), false, nullptr, nullptr, nullptr)
    {
        init_rsqrt_table();
        Physics_Core.mass = 1000.0;
    }
    void Set_Hover(bool on) { hover = on; }
    void At(double height, double ground, double vy)
    {
        Transform.p[1] = height;
        groundHeight = ground;
        Physics_Core.velocity.y = vy;
    }
    double Mass() const { return Physics_Core.mass; }
    double Vy() const { return Physics_Core.velocity.y; }
    bool Contact() const { return groundContact; }
    void Set_Contact(bool on) { groundContact = on; }
    bool Touching() const { return surfaceContact; }
    double Ground_Height() const { return groundHeight; }
    Vector_3D_Class &Ground_Normal() { return groundPlane.Normal; }
    void Set_Space_Times(float vacuum, double floating)
    {
        vacuumTime = vacuum;
        freeFloatTime = floating;
    }
};

}  // namespace

TEST_F(Gear, AHoveringFrameLiftsOneAndAHalfWeightsAtAQuarterMetre)
{
    Water_Initialize();   // the water stands at 9 m
    std::unique_ptr<Test_Frame, Gear_Deleter> frame(new Test_Frame());
    frame->Set_Hover(true);
    const double weight = frame->Mass() * PHYSICS_GRAVITATIONAL_CONSTANT;
    Vector_3D_Class f;
    struct {
        double height;
        double lift;
        bool contact;
    } cases[] = {{20.25, 1.5, true}, {20.5, 0.0, true}, {20.75, 0.0, false}, {20.0, 3.0, true}};
    for (auto c : cases) {
        frame->At(c.height, 20.0, 0.0);
        frame->CalculateGroundContactForces(f);
        EXPECT_NEAR(f.y, c.lift * weight, 1e-6 * weight) << c.height;
        EXPECT_EQ(frame->Contact(), c.contact) << c.height;
        EXPECT_EQ(f.x, 0.0);
        EXPECT_EQ(f.z, 0.0);
    }
    // Over a lake whose bed lies at 2 m it floats on the water at 9 m, which
    // becomes its ground, level; hovering, it always touches.
    frame->At(9.25, 2.0, 0.0);
    frame->Ground_Normal() = Vector_3D_Class(0.6, 0.8, 0.0);
    frame->CalculateGroundContactForces(f);
    EXPECT_NEAR(f.y, 1.5 * weight, 1e-4 * weight);
    EXPECT_TRUE(frame->Touching());
    EXPECT_EQ(frame->Ground_Height(), 9.0);
    EXPECT_EQ(frame->Ground_Normal().x, 0.0);
    EXPECT_EQ(frame->Ground_Normal().y, 1.0);
    // No climbing above a metre.
    frame->At(21.5, 20.0, 3.0);
    frame->CalculateGroundContactForces(f);
    EXPECT_EQ(frame->Vy(), 0.0);
}

// The AI's modes record the posture they ask of a frame, as they do a gear's
// (the low four bits of the brain's requested-posture byte; the high ones
// stay). In space a frame that stands on a hull, however long it has been
// in the vacuum, takes its modes as on the ground; one that has touched
// nothing for 1.5 s floats instead and asks no posture (0xF kept).
TEST_F(Gear, AFramesModesRecordThePostureTheyAskFor)
{
    CTerrain space;
    space.DefaultMap(true);
    CTerrain *const savedTerrain = Terrain;
    struct {
        int mode, posture;   // the brain's movement byte
        bool moving;         // EnterMovementMode, else EnterStaticMode
        int requested;
        bool inSpace;
        float vacuum;        // seconds in the vacuum
        double adrift;       // seconds touching nothing
    } cases[] = {{4, 0, true, 1, false, 0, 0},  {5, 2, true, 0, false, 0, 0},  {6, 1, true, 0, false, 0, 0},
                 {3, 0, true, 2, false, 0, 0},  {5, 1, false, 1, false, 0, 0}, {5, 2, false, 2, false, 0, 0},
                 {6, 0, false, 0, false, 0, 0}, {3, 0, true, 2, true, 30, 0},  {5, 1, false, 1, true, 30, 1.4},
                 {3, 0, true, 0xF, true, 0, 2}, {5, 1, false, 0xF, true, 0, 2}};
    for (const auto &c : cases) {
        std::unique_ptr<Test_Frame, Gear_Deleter> frame(new Test_Frame());
        CBrainContext *brain = frame->GetBrain();
        ASSERT_NE(brain, nullptr);
        Terrain = c.inSpace ? &space : savedTerrain;
        frame->Set_Space_Times(c.vacuum, c.adrift);
        brain->posture = static_cast<unsigned char>(c.mode << 4 | c.posture);
        brain->posture_previous = 0xAF;
        if (c.moving)
            frame->EnterMovementMode();
        else
            frame->EnterStaticMode();
        EXPECT_EQ(brain->posture_previous, 0xA0 | c.requested)
            << c.mode << " " << c.posture << " " << c.moving << " " << c.inSpace << " " << c.adrift;
    }
    Terrain = savedTerrain;
}

TEST_F(Gear, AWalkingFrameLandsWithoutAHitAndKeepsItsContactBelowTwoMetres)
{
    Water_Initialize();
    std::unique_ptr<Test_Frame, Gear_Deleter> frame(new Test_Frame());
    EXPECT_FALSE(frame->IsHovering());
    const int armour = frame->GetArmor();
    Vector_3D_Class f;
    frame->At(19.9, 20.0, -60.0);   // halfway between the safe and the fatal speed
    frame->CalculateGroundContactForces(f);
    EXPECT_DOUBLE_EQ(frame->GetLandingSeverity(), 0.5);
    EXPECT_EQ(frame->Vy(), 0.0);
    EXPECT_EQ(frame->Transform.p[1], 20.0);
    EXPECT_EQ(frame->GetArmor(), armour);
    EXPECT_EQ(f.y, 0.0);
    frame->Set_Contact(false);
    frame->At(21.0, 20.0, 0.0);
    frame->CalculateGroundContactForces(f);
    EXPECT_FALSE(frame->Contact());
    frame->Set_Contact(true);
    frame->CalculateGroundContactForces(f);
    EXPECT_TRUE(frame->Contact());
    frame->At(22.5, 20.0, 0.0);
    frame->CalculateGroundContactForces(f);
    EXPECT_FALSE(frame->Contact());
}

namespace {

// The particle effects and the wreck the gear asks for, recorded.
struct Effect_Record {
    std::string name;
    Vector_3D_Class at;
    float size;
    Hierarchy_Object_Class *parent;
    Vector_3D_Class local;   // the placement's position (attached effects)
    unsigned int colour;
};
std::vector<Effect_Record> effects;
int Record_Effect(char *name, const Vector_3D_Class &at, float size, Hierarchy_Object_Class *parent,
                  const Matrix_3D_Class &matrix, int, unsigned int colour)
{
    effects.push_back({name, at, size, parent, matrix.Position(), colour});
    return static_cast<int>(effects.size());
}
std::vector<Entity_Debris> wrecks;
void Record_Wreck(Entity_Class *, const Entity_Debris &debris) { wrecks.push_back(debris); }

// The gear's lives and deaths: hooks recorded, the world's globals put back.
class GearLife : public Gear {
protected:
    void SetUp() override
    {
        Gear::SetUp();
        Water_Initialize();   // the water stands at 9 m
        effects.clear();
        wrecks.clear();
        savedEffect = Gear_Effect;
        savedWreck = Entity_Throw_Debris;
        Gear_Effect = Record_Effect;
        Entity_Throw_Debris = Record_Wreck;
        savedTerrain = Terrain;
        savedOutside = OutsideView;
        savedHudColor = HudColor;
        savedHudLevel = HudLevel;
    }
    void TearDown() override
    {
        Gear_Effect = savedEffect;
        Entity_Throw_Debris = savedWreck;
        Terrain = savedTerrain;
        OutsideView = savedOutside;
        HudColor = savedHudColor;
        HudLevel = savedHudLevel;
        GlobalTacticalView = false;
        Global_Config = nullptr;
        Global_Network = nullptr;
        Gear::TearDown();
    }
    // A gear standing at (10, 50, 20) with a sphere of radius 4 two metres
    // above its feet.
    Gear_Ptr Standing(bool user = false)
    {
        Gear_Ptr gear(new Test_Gear(user));
        gear->Set_bSphere(0.0f, 2.0f, 0.0f, 4.0f);
        gear->Transform.p[0] = 10.0;
        gear->Transform.p[1] = 50.0;
        gear->Transform.p[2] = 20.0;
        return gear;
    }
    // The player's standing gear with its two HUD panels.
    Gear_Ptr With_Panels()
    {
        Gear_Ptr gear = Standing(true);
        gear->FitFireControl(new CFireControl(gear.get(), 0, nullptr, nullptr, nullptr, nullptr));
        gear->FitSensorControl(new CSensorControl(gear.get(), 0, nullptr, nullptr));
        return gear;
    }
    decltype(Gear_Effect) savedEffect = nullptr;
    void (*savedWreck)(Entity_Class *, const Entity_Debris &) = nullptr;
    CTerrain *savedTerrain = nullptr;
    bool savedOutside = false;
    int savedHudColor = 0, savedHudLevel = 0;
};

}  // namespace

// The blast of a dying gear fits where it dies; its wreck lives shorter in
// a network game.
TEST_F(GearLife, DeathBlastsAndThrowsTheWreck)
{
    struct {
        bool network, space, underWater;
        const char *blast;
        float size;   // of the radius
        int wreckLife;
    } cases[] = {{false, false, false, "MEDIUM EXPLOSION", 0.5f, 240}, {true, false, false, "MEDIUM EXPLOSION", 0.5f, 20},
                 {false, true, false, "EXPLODE_SPACE", 1.5f, 240},     {false, false, true, "EXPLODE_BUBBLE", 1.0f, 240},
                 {false, true, true, "EXPLODE_SPACE", 1.5f, 240}};
    for (auto c : cases) {
        SCOPED_TRACE(c.blast);
        CConfiguration config;
        config.SetMultiPlayer(c.network);
        Global_Config = &config;
        CTerrain space;
        if (c.space) {
            space.DefaultMap(true);
            Terrain = &space;
        }
        effects.clear();
        wrecks.clear();
        Gear_Ptr gear = Standing();
        gear->Set_Head_Under_Water(c.underWater);
        gear->Death();
        EXPECT_TRUE(gear->IsDying());
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].name, c.blast);
        EXPECT_FLOAT_EQ(effects[0].size, c.size * 4.0f);
        EXPECT_EQ(effects[0].at.y, 52.0);   // the sphere's centre
        EXPECT_EQ(effects[0].at.x, 10.0);
        EXPECT_EQ(effects[0].parent, nullptr);
        ASSERT_EQ(wrecks.size(), 1u);
        EXPECT_EQ(wrecks[0].lifetime, c.wreckLife);
        EXPECT_FLOAT_EQ(wrecks[0].first, 1.3f);
        EXPECT_FLOAT_EQ(wrecks[0].second, 0.75f);
        EXPECT_EQ(wrecks[0].type1, 2);
        EXPECT_EQ(wrecks[0].type2, 1);
        Global_Config = nullptr;
        Terrain = savedTerrain;
    }
}

// A dead gear leaves its weapon on firm ground when the draw is odd and the
// gear is this machine's AI one; otherwise the weapon numbering steps on.
TEST_F(GearLife, DeathDropsTheWeaponOnlyOnFirmGroundForAnOddDraw)
{
    TSurfaceInfo firm{}, hurting{};
    hurting.damage = 5;
    struct {
        TSurfaceInfo *surface;
        int32_t draw;   // R(10000): 1000 gives 1, 2000 gives 2
        bool user, network, remote;
        bool dropped;
    } cases[] = {{&firm, 1000, false, false, false, true},   {&firm, 2000, false, false, false, false},
                 {&hurting, 1000, false, false, false, false}, {nullptr, 1000, false, false, false, false},
                 {&firm, 1000, true, false, false, false},    {&firm, 1000, true, true, false, true},
                 {&firm, 1000, false, true, true, false},
                 // R(n) rounds half up: 1499 gives 1, 1500 gives 2.
                 {&firm, 1499, false, false, false, true},    {&firm, 1500, false, false, false, false}};
    int row = 0;
    for (auto c : cases) {
        SCOPED_TRACE(row++);
        CConfiguration config;
        config.SetMultiPlayer(c.network);
        Global_Config = &config;
        Gear_Ptr gear = Standing(c.user);
        gear->Set_Surface(c.surface);
        gear->Set_Remote(c.remote);
        const uint16_t before = gear->Next_Weapon_Number();
        fed = {c.draw};
        gear->Death();
        EXPECT_EQ(gear->drops, c.dropped ? 1 : 0);
        EXPECT_EQ(gear->Next_Weapon_Number(), c.dropped ? before : before + 1);
        Global_Config = nullptr;
    }
}

// Without a weapon in hand (or in space) nothing is left lying; on the
// ground the weapon numbering steps on instead.
TEST_F(GearLife, AGearWithoutAWeaponDropsNothing)
{
    Gear_Ptr gear = Standing();
    gear->realDrop = true;
    const uint16_t before = gear->Next_Weapon_Number();
    gear->DropWeaponOnDeath();
    EXPECT_EQ(gear->Next_Weapon_Number(), before + 1);
    CTerrain space;
    space.DefaultMap(true);
    Terrain = &space;
    gear->DropWeaponOnDeath();
    EXPECT_EQ(gear->Next_Weapon_Number(), before + 1);
}

// The world's three weapon lists while a test lives, emptied after it, in
// the folder of a gun's text definition ("wlmgm", with its model).
struct Weapon_World_Lists {
    Weapon_World_Lists()
    {
        Weapon_Definition gun;
        gun.geometry = "gun.m";
        folder.Dir.write("wlmgm", Write_Weapon_Text(gun));
        Global_Full_Weapon_List = &full;
        Global_Weapon_List = &lying;
        Global_Display_List = &display;
    }
    ~Weapon_World_Lists()
    {
        for (Object_List *list : {&lying, &display, &full})
            while (Object_Class **o = list->Begin()) {
                Object_Class *object = *o;
                list->Extract(object);
                object->Release();
            }
        Global_Full_Weapon_List = Global_Weapon_List = Global_Display_List = nullptr;
    }
    Weapon_Model_Folder folder;
    Object_List full, lying, display;
};

// In a world read from text (no weapon buffers) the weapon left lying is
// read from the file of the weapon in hand, not from a file named by its
// class's short name; with that file gone, nothing is left lying.
TEST_F(GearLife, ADroppedWeaponIsReadFromTheFileOfTheWeaponInHand)
{
    Weapon_World_Lists world;
    Object_List &lying = world.lying;
    {
        Gear_Ptr gear = Standing();
        gear->realDrop = true;
        CWeapon *held = gear->CreateWeapon(181, const_cast<char *>("wlmgm"));
        ASSERT_NE(held, nullptr);
        gear->NetworkAddWeapon(held);
        held->Release();   // the rack holds it now
        ASSERT_EQ(gear->GetWeapon(0), held);
        Log_Capture log;
        gear->DropWeaponOnDeath();
        Object_Class **first = lying.Begin();
        ASSERT_NE(first, nullptr);
        CWeapon *dropped = dynamic_cast<CWeapon *>(*first);
        ASSERT_NE(dropped, nullptr);
        EXPECT_NE(dropped, held);
        EXPECT_TRUE(dropped->IsDefinitionValid());
        ASSERT_NE(dropped->GetDefinitionFile(), nullptr);
        EXPECT_STREQ(dropped->GetDefinitionFile(), held->GetDefinitionFile());
        EXPECT_NE(dropped->GetPOF(), nullptr);
        EXPECT_FALSE(log.Contains("Not found"));

        ASSERT_EQ(remove((world.folder.Dir.path() + "/wlmgm").c_str()), 0);
        const uint16_t before = gear->Next_Weapon_Number();
        gear->DropWeaponOnDeath();
        EXPECT_TRUE(log.Contains("wlmgm Not found"));
        EXPECT_EQ(gear->Next_Weapon_Number(), before + 1) << "the numbering steps on as for no drop";
        int lyingCount = 0;
        for (Object_Class **o = lying.Begin(); o; o = lying.Next())
            ++lyingCount;
        EXPECT_EQ(lyingCount, 1);
    }
}

// A weapon the player picks up sounds on the player's own channel (4), one
// laid down on the channel of things lying about (6); the bullet's sound,
// which sounds where the round goes, keeps its channel.
TEST_F(GearLife, AWeaponThePlayerPicksUpOrDropsMovesItsSoundsChannel)
{
    Weapon_World_Lists world;
    Object_List &lying = world.lying;
    {
        Gear_Ptr gear = Standing(true);
        CWeapon *w = gear->CreateWeapon(181, const_cast<char *>("wlmgm"));
        ASSERT_NE(w, nullptr);
        w->owner = nullptr;
        C3DNoise **sounds[4] = {&w->firingSound, &w->emptySound, &w->damagedSound, &w->bulletSound};
        for (C3DNoise **s : sounds) {
            if (*s)
                (*s)->Release();
            *s = new C3DNoise("s", nullptr);
            (*s)->Set_Channel(1);
        }
        w->Transform = *gear->Get_Transform();
        lying.Append(w);   // the list's reference is the factory's
        gear->AddWeapon();
        ASSERT_EQ(gear->GetWeapon(0), w) << "picked up";
        EXPECT_EQ(w->owner, gear.get());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((*sounds[i])->Get_Channel(), 4) << i;
        EXPECT_EQ(w->bulletSound->Get_Channel(), 1);
        gear->RemoveWeapon();
        ASSERT_EQ(lying.Begin() ? *lying.Begin() : nullptr, w) << "laid down";
        EXPECT_EQ(w->owner, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((*sounds[i])->Get_Channel(), 6) << i;
        EXPECT_EQ(w->bulletSound->Get_Channel(), 1);
    }
}

// A gun taken from the hand of a player in the cockpit view showed the
// cockpit's level, which draws nothing of it; laid down in the world it is
// drawn whole.
TEST_F(GearLife, AWeaponLaidDownFromTheCockpitIsDrawnWhole)
{
    Weapon_World_Lists world;
    Weapon_Definition gun;
    gun.alternates = {"gun.m", "gun_.m"};
    world.folder.Dir.write("wlmgm", Write_Weapon_Text(gun));
    world.folder.Dir.write("gun_.m", Weapon_Model_Folder::Read("objects/wlmgm_.m"));
    Gear_Ptr gear = Standing(true);
    CWeapon *w = gear->CreateWeapon(181, const_cast<char *>("wlmgm"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetLODLevel(), 2);
    w->owner = nullptr;
    w->Transform = *gear->Get_Transform();
    world.lying.Append(w);   // the list's reference is the factory's
    gear->AddWeapon();
    ASSERT_EQ(gear->GetWeapon(0), w);
    w->SetLODPointer(2);
    ASSERT_EQ(w->Get_Geometry(), nullptr) << "the cockpit's level";
    gear->RemoveWeapon();
    ASSERT_EQ(world.lying.Begin() ? *world.lying.Begin() : nullptr, w) << "laid down";
    EXPECT_NE(w->Get_Geometry(), nullptr);
    EXPECT_EQ(w->Get_Geometry(), w->Get_BaseGeometry());
}

// The player's death is seen from outside; only a gear carrying a flag
// dies with it.
TEST_F(GearLife, ThePlayersDeathIsSeenFromOutside)
{
    OutsideView = false;
    Gear_Ptr ai = Standing(false);
    ai->Death();
    EXPECT_FALSE(OutsideView);
    EXPECT_FALSE(ai->Died_With_Flag());
    Gear_Ptr user = Standing(true);
    user->Death();
    EXPECT_TRUE(OutsideView);
    // Dead once: a second call adds no blast.
    const size_t blasts = effects.size();
    user->Death();
    EXPECT_EQ(effects.size(), blasts);
}

// In a first-hit game the player's first heavy or critical hit from the
// other side ends the game.
TEST_F(GearLife, AFirstHeavyHitFromTheOtherSideEndsAFirstHitGame)
{
    struct {
        bool network, firstHit, user, otherSide;
        uint32_t amount;   // armour 100: 20 light, 200 heavy, 300 critical
        bool ended;
    } cases[] = {{true, true, true, true, 200, true},   {true, true, true, true, 300, true},
                 {true, true, true, true, 20, false},   {true, false, true, true, 200, false},
                 {true, true, false, true, 200, false}, {true, true, true, false, 200, false},
                 {false, true, true, true, 200, false}};
    int row = 0;
    for (auto c : cases) {
        SCOPED_TRACE(row++);
        CConfiguration config;
        config.SetMultiPlayer(c.network);
        config.SetFirstHitVictory(c.firstHit);
        config.SetFriendlyFire(true);
        Global_Config = &config;
        std::unique_ptr<Network_Class> net(new Network_Class(nullptr, nullptr, nullptr));
        Global_Network = net.get();
        Gear_Ptr gear = Standing(c.user);
        gear->SetSide(1);
        Gear_Ptr shooter = Standing();
        shooter->SetSide(c.otherSide ? 2 : 1);
        CBullet *round = new CBullet(nullptr, shooter.get());
        fed = {};
        gear->TakeHit(Hit(c.amount), 0, false, round);
        EXPECT_EQ(net->HasGameEnded(), c.ended);
        round->Release();
        Global_Network = nullptr;
        Global_Config = nullptr;
    }
}

// "HUD Display ON-OFF" steps the HUD from whole to without compass and
// sensors to nothing and back; "HUD Color" steps through seven colours.
TEST_F(GearLife, TheHudControlsStepItsLevelAndColour)
{
    Gear_Ptr gear = With_Panels();
    CFireControl *fire = gear->GetFireControlPanel();
    CSensorControl *sensors = gear->GetSensorControlPanel();
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(sensors, nullptr);
    CCompass *compass = fire->GetCompass();
    ASSERT_NE(compass, nullptr);
    HudLevel = 0;
    struct {
        int level;
        bool fire, compass, sensors;
    } steps[] = {{1, true, false, false}, {2, false, false, false}, {0, true, true, true}};
    for (auto s : steps) {
        gear->Step_Hud_Level();
        EXPECT_EQ(HudLevel, s.level);
        EXPECT_EQ(fire->IsActivated(), s.fire) << s.level;
        EXPECT_EQ(compass->IsActivated(), s.compass) << s.level;
        EXPECT_EQ(sensors->IsActivated(), s.sensors) << s.level;
    }

    // Seven colours, each its own and visible.
    for (int i = 0; i < 7; ++i) {
        EXPECT_GT(Hud[i][3], 0) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(std::memcmp(Hud[i], Hud[j], 3), 0) << i << " " << j;
    }
    HudColor = 0;
    for (int i = 1; i <= 7; ++i) {
        gear->Step_Hud_Color();
        EXPECT_EQ(HudColor, i % 7);
        EXPECT_EQ(std::memcmp(fire->GetInstrumentColorBytes(), Hud[i % 7], 4), 0) << i;
        EXPECT_EQ(std::memcmp(sensors->GetInstrumentColorBytes(), Hud[i % 7], 4), 0) << i;
    }
    // The player's gear takes the colour in use when it is set up.
    HudColor = 3;
    gear->Setup();
    EXPECT_EQ(std::memcmp(fire->GetInstrumentColorBytes(), Hud[3], 4), 0);
}

// A look from outside the cockpit switches the fire control off and hides
// the sensors' panel; its radar stays on and keeps sensing. Back in the
// cockpit both panels are on.
TEST_F(GearLife, ALookFromOutsideHidesTheSensorsPanelButLeavesTheRadarOn)
{
    Gear_Ptr gear = With_Panels();
    CFireControl *fire = gear->GetFireControlPanel();
    CSensorControl *sensors = gear->GetSensorControlPanel();
    ASSERT_NE(sensors->GetRadar(), nullptr);
    gear->DisableInstrument();
    EXPECT_FALSE(fire->IsActivated());
    EXPECT_FALSE(sensors->IsActivated()) << "nothing of the panel is drawn";
    EXPECT_TRUE(sensors->GetRadar()->IsActivated()) << "the radar keeps its contacts";
    gear->EnableInstrument();
    EXPECT_TRUE(fire->IsActivated());
    EXPECT_TRUE(sensors->IsActivated());
    EXPECT_TRUE(sensors->GetRadar()->IsActivated());
}

// Through the controls: the colour steps outside the tactical view, the
// level only with the view in the cockpit.
TEST_F(GearLife, TheHudBindingsActOutsideTheTacticalView)
{
    CInputBinding onOff("HUD Display ON-OFF"), colour("HUD Color");
    gamectrlHudOnOff = &onOff;
    gamectrlHudColor = &colour;
    Gear_Ptr gear = Standing(true);
    Camera_Class camera;
    CTerrain terrain;
    struct {
        bool tactical, outside;
        float onOff, colour;
        int level, hudColor;
    } cases[] = {{false, false, 1, 1, 1, 1}, {false, true, 1, 1, 0, 1}, {true, false, 1, 1, 0, 0},
                 {false, false, 0, 0, 0, 0}};
    for (auto c : cases) {
        HudLevel = 0;
        HudColor = 0;
        GlobalTacticalView = c.tactical;
        OutsideView = c.outside;
        onOff.setValue(c.onOff);
        colour.setValue(c.colour);
        gear->UpdateControls(camera, terrain, 0.05);
        EXPECT_EQ(HudLevel, c.level) << c.tactical << c.outside;
        EXPECT_EQ(HudColor, c.hudColor) << c.tactical << c.outside;
    }
    gamectrlHudOnOff = gamectrlHudColor = nullptr;
}

// "Change Weapon" (Tab) with nothing in the back pack to change to tells
// the player so on the message line; not pressed, it says nothing.
TEST_F(GearLife, ChangingWeaponsWithAnEmptyBackPackSaysSo)
{
    CInputBinding change("Change Weapon");
    gamectrlChangeWeapon = &change;
    CConsole_Class *console = new CConsole_Class(640, 480, nullptr);
    CConsole_Class *before = Global_Console;
    Global_Console = console;
    Gear_Ptr gear = Standing(true);
    ASSERT_EQ(gear->GetBackPackAmount(), 0);
    Camera_Class camera;
    CTerrain terrain;
    GlobalTacticalView = OutsideView = false;
    change.setValue(0);
    gear->UpdateControls(camera, terrain, 0.05);
    const std::string quiet = console->GetMessageText() ? console->GetMessageText() : "";
    EXPECT_EQ(quiet.find("WEAPON"), std::string::npos) << quiet;
    change.setValue(1);
    gear->UpdateControls(camera, terrain, 0.05);
    ASSERT_NE(console->GetMessageText(), nullptr);
    EXPECT_STREQ(console->GetMessageText(), "NO OTHER WEAPON TO CHANGE TO");
    Global_Console = before;
    delete console;
    gamectrlChangeWeapon = nullptr;
}

// A commanded order under way (a script drives the gear) keeps the pilot's
// controls unread; once it is over, or the gear respawns, they act again.
TEST_F(GearLife, ACommandedOrderKeepsThePilotsControlsUnread)
{
    CInputBinding colour("HUD Color");
    gamectrlHudColor = &colour;
    Gear_Ptr gear = Standing(true);
    ASSERT_NE(gear->GetBrain(), nullptr);
    Camera_Class camera;
    CTerrain terrain;
    GlobalTacticalView = OutsideView = false;
    HudColor = 0;
    colour.setValue(1);
    gear->GetBrain()->flags |= BRAIN_FLAG_COMMANDED;
    gear->UpdateControls(camera, terrain, 0.05);
    EXPECT_EQ(HudColor, 0);
    gear->GetBrain()->flags &= static_cast<unsigned char>(~BRAIN_FLAG_COMMANDED);
    gear->UpdateControls(camera, terrain, 0.05);
    EXPECT_EQ(HudColor, 1);
    // So does a respawn of a gear a script held when it went down.
    gear->GetBrain()->flags |= BRAIN_FLAG_COMMANDED;
    gear->ResetEntity();
    gear->UpdateControls(camera, terrain, 0.05);
    EXPECT_EQ(HudColor, 2);
    HudColor = 0;
    gamectrlHudColor = nullptr;
}

// The squad's command menu, open when a script takes the gear over or the
// network locks it, does not keep its flag up while the pilot's controls
// are not read: the world would go on leaving Escape to it, and the game
// could not be paused.
TEST_F(GearLife, TheCommandMenusFlagFallsWhileThePilotsControlsAreNotRead)
{
    Camera_Class camera;
    CTerrain terrain;
    GlobalTacticalView = OutsideView = false;
    struct {
        const char *what;
        bool commanded, locked;
    } cases[] = {{"a script's order", true, false}, {"the network's lock", false, true}};
    for (auto c : cases) {
        Gear_Ptr gear = Standing(true);
        ASSERT_NE(gear->GetBrain(), nullptr);
        if (c.commanded)
            gear->GetBrain()->flags |= BRAIN_FLAG_COMMANDED;
        if (c.locked)
            gear->NetworkLockPlayer();
        Global_Hud_Tactical_Active = true;   // the menu was open
        gear->UpdateControls(camera, terrain, 0.05);
        EXPECT_FALSE(Global_Hud_Tactical_Active) << c.what;
    }
    Global_Hud_Tactical_Active = false;
}

// In space a jump off a hull lets the boots go for two seconds (the
// magnetic pull the space step reads stays off meanwhile); in the air the
// binding does nothing.
TEST_F(GearLife, AJumpOffAHullLetsTheBootsGo)
{
    CInputBinding jump("Jump");
    gamectrlJump = &jump;
    CTerrain space;
    space.DefaultMap(true);
    Camera_Class camera;
    GlobalTacticalView = OutsideView = false;
    struct {
        float pressed;
        bool standing;
        double release;
    } cases[] = {{1.0f, true, 2.0}, {0.0f, true, 0.0}, {1.0f, false, 0.0}};
    for (auto c : cases) {
        Gear_Ptr gear = Standing(true);
        gear->Set_Ground_Contact(c.standing);
        gear->Touch_Hull();
        jump.setValue(c.pressed);
        gear->UpdateControls(camera, space, 0.05);
        EXPECT_EQ(gear->Release_Time(), c.release) << c.pressed << c.standing;
        Vector_3D_Class pull;
        gear->CalculateMagneticForces(pull);
        EXPECT_EQ(pull.Mag() > 0.0, c.release == 0.0) << c.pressed << c.standing;
    }
    gamectrlJump = nullptr;
}

// Floating free in space, "Side Step Left" (Q) thrusts the gear toward its
// first axis, which the cockpit view shows on the left, and "Side Step
// Right" (E) the other way: the jets blow to the other side.
TEST_F(GearLife, FloatingInSpaceTheSideStepsThrustTheWayTheyName)
{
    CInputBinding left("Side Step Left"), right("Side Step Right");
    gamectrlSideStepLeft = &left;
    gamectrlSideStepRight = &right;
    CTerrain space;
    space.DefaultMap(true);
    Camera_Class camera;
    GlobalTacticalView = OutsideView = false;
    struct {
        float left, right;
        double side;   // the sign of the thrust along the gear's first axis
    } cases[] = {{1.0f, 0.0f, 1.0}, {0.0f, -1.0f, -1.0}, {0.0f, 0.0f, 0.0}};
    for (auto c : cases) {
        Gear_Ptr gear = Standing(true);
        gear->Set_Ground_Contact(false);
        left.setValue(c.left);
        right.setValue(c.right);
        gear->UpdateControls(camera, space, 0.05);
        Vector_3D_Class f;
        gear->CalculateThrusterForces(f);
        EXPECT_EQ((f.x > 0.0) - (f.x < 0.0), c.side) << c.left << " " << c.right;
    }
    gamectrlSideStepLeft = gamectrlSideStepRight = nullptr;
}

// The side steps go by the way the gear walks: walking backward (the last
// stick's throttle below 0), each key steps it to the other side.
TEST_F(GearLife, WalkingBackwardTheSideStepsTurnRound)
{
    CInputBinding left("Side Step Left"), right("Side Step Right");
    gamectrlSideStepLeft = &left;
    gamectrlSideStepRight = &right;
    Camera_Class camera;
    CTerrain terrain;
    GlobalTacticalView = OutsideView = false;
    struct {
        float throttle, left, right;
        int16_t code;
    } cases[] = {{0.5f, 1, 0, 2}, {-0.5f, 1, 0, 1}, {0.5f, 0, -1, 1}, {-0.5f, 0, -1, 2}, {-0.5f, 1, -1, 3}};
    for (auto c : cases) {
        Gear_Ptr gear = Standing(true);
        gear->Set_Ground_Contact(true);
        gear->Compute_Movement(0.0f, c.throttle);
        left.setValue(c.left);
        right.setValue(c.right);
        gear->UpdateControls(camera, terrain, 0.05);
        EXPECT_EQ(gear->Strafe_Code(), c.code) << c.throttle << " " << c.left << " " << c.right;
    }
    gamectrlSideStepLeft = gamectrlSideStepRight = nullptr;
}

// Ground of surface quality 0 (out of bounds) turns push-back on, starting
// its clock on the way in only; grass (quality 1) turns it off.
TEST_F(GearLife, QualityZeroGroundPushesTheGearBack)
{
    Gear_Ptr gear = Standing(true);
    Camera_Class camera;
    CTerrain terrain;
    terrain.DefaultMap(false);
    // The gear's cluster (0, 0) with samples of its own: grass.
    auto &c = static_cast<CHeightMapCluster &>(*terrain.zone->clusters[0]);
    c.Subdivide(0);
    ASSERT_NE(c.attributes, nullptr);
    terrain.SetGlobalSurfaceQuality(10, 20, 1);
    ASSERT_EQ(terrain.GetSurfaceQuality(10, 20), 1);
    GlobalTacticalView = OutsideView = false;
    struct {
        double x;
        bool wasOn;
        bool on;
        float time;   // the clock after the step (it was 3)
    } cases[] = {{10, true, false, 3}, {-40, false, true, 0}, {-40, true, true, 3}, {10, false, false, 3}};
    for (auto t : cases) {
        gear->Transform.p[0] = t.x;
        gear->Push_Back() = t.wasOn;
        gear->Push_Back_Time() = 3.0f;
        gear->UpdateControls(camera, terrain, 0.05);
        EXPECT_EQ(gear->Push_Back(), t.on) << t.x << " " << t.wasOn;
        EXPECT_EQ(gear->Push_Back_Time(), t.time) << t.x << " " << t.wasOn;
    }
}

// A gear driven from the network moves by the values its packets set,
// brakes for its wheels, and walks or stands by its speed.
TEST_F(GearLife, ANetworkGearMovesByItsPacketValues)
{
    Gear_Ptr gear = Standing();
    gear->Set_Remote(true);
    gear->Set_Ground_Contact(true);
    gear->SetSteer(0.5f);
    gear->SetThrottle(0.25f);
    gear->Set_Max_Speed(10.0f);
    Camera_Class camera;
    CTerrain terrain;
    gear->NetworkUpdateControls(camera, terrain, 0.05);
    EXPECT_NEAR(gear->Stick_Throttle(), 0.25, 1e-6);
    EXPECT_NE(gear->Stick_Turn(), 0.0);
    // A wheel request waits for the gear to slow to a quarter of its speed.
    gear->Set_Wheel_Request(true);
    gear->groundSpeedForTest = 3.0;
    gear->NetworkUpdateControls(camera, terrain, 0.05);
    EXPECT_TRUE(gear->Wheel_Requested());
    gear->groundSpeedForTest = 2.0;
    gear->NetworkUpdateControls(camera, terrain, 0.05);
    EXPECT_FALSE(gear->Wheel_Requested());
    // Walking on the ground takes the walking speed class.
    gear->groundSpeedForTest = 1.0;
    gear->NetworkUpdateControls(camera, terrain, 0.05);
    EXPECT_FLOAT_EQ(gear->Max_Speed(), static_cast<float>(gear->Movement1() * MOVEMENT_TO_SPEED));
}

// The jets' flames on the back-pack part (not for a plain jump), spray in
// water by its depth, dust on dry land in clear weather.
TEST_F(GearLife, TheJumpJetsFlameSprayAndRaiseDust)
{
    struct Expected {
        const char *name;
        double y;   // world height (not checked for flames)
    };
    struct {
        bool plain;
        double height;
        int weather;
        bool surface;
        std::vector<Expected> expected;
    } cases[] = {
        {false, 50.0, WEATHER_NONE, false, {{"JUMP_JET", 0}, {"JUMP_JET", 0}, {"JUMP_JET_DUST", 50.0}}},
        {true, 50.0, WEATHER_NONE, false, {}},
        {false, 50.0, WEATHER_RAIN, false, {{"JUMP_JET", 0}, {"JUMP_JET", 0}}},
        {true, 8.0, WEATHER_NONE, false, {{"JUMP_JET_WATER", 9.0}}},   // 1 m deep, below a third of the radius
        {true, 2.0, WEATHER_NONE, false, {{"JUMP_JET_WATER", 4.0}, {"JUMP_JET_WATER", 5.0}}},
        {false, 50.0, WEATHER_NONE, true, {{"JUMP_JET", 0}, {"JUMP_JET", 0}, {"JUMP_JET_DUST", 50.0}}},
    };
    int row = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(row++);
        CConfiguration config;
        config.SetWeatherState(c.weather);
        Global_Config = &config;
        Gear_Ptr gear(new Test_Gear());
        gear->Set_bSphere(0.0f, 3.0f, 0.0f, 6.0f);
        Hierarchy_Object_Class *gas = new Hierarchy_Object_Class(gear.get(), "GAS");
        gear->Get_Child()->Set_Child(gas);
        TSurfaceInfo ground{};
        ground.dustColorWord = 0x123456;
        gear->Set_Surface(c.surface ? &ground : nullptr);
        gear->Transform.p[1] = c.height;
        effects.clear();
        gear->Emit_Jump_Jet_Effect(c.plain);
        ASSERT_EQ(effects.size(), c.expected.size());
        for (size_t i = 0; i < effects.size(); ++i) {
            EXPECT_EQ(effects[i].name, c.expected[i].name) << i;
            if (effects[i].name == "JUMP_JET") {
                EXPECT_EQ(effects[i].parent, gas);
                EXPECT_FLOAT_EQ(effects[i].size, 1.0f);
                EXPECT_NEAR(effects[i].local.z, i == 0 ? -0.4 : 0.4, 1e-9);
                EXPECT_NEAR(effects[i].local.y, 0.3, 1e-9);
            } else {
                EXPECT_NEAR(effects[i].at.y, c.expected[i].y, 1e-6) << i;
                EXPECT_FLOAT_EQ(effects[i].size, 6.0f);
            }
            if (effects[i].name == "JUMP_JET_DUST") {
                EXPECT_EQ(effects[i].colour, c.surface ? 0x123456u : 0x6E6E80u);
            }
        }
        Global_Config = nullptr;
    }
}

}  // namespace gear_test

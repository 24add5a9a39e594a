// Detection, radar contacts, jamming and the sensor suites by level, on
// hand-placed units without a world: no terrain (every line of sight is
// clear), no light, the default far plane of 800 m.
#include <gtest/gtest.h>

#include <cmath>

#include "aisystem/brain/brain.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/fog.h"
#include "render/graphbuf.h"
#include "terrain/terrain.h"
#include "tests/support/recording_camera.h"

namespace {

// A unit whose side, place, stealth, signatures and perks a test sets; it
// looks along minus z.
class Test_Unit : public Entity_Class {
public:
    // Places the unit by x and z alone and leaves the height as a new matrix has it. The defaults
    // give equal signatures of 10000 and a stealth of 0.15, so a test has to set just the value it
    // is about.
    Test_Unit(int side_, bool player, double x, double z) : Entity_Class(player)
    {
        SetSide(side_);
        Transform = Matrix_3D_Class();
        Transform.p[0] = x;
        Transform.p[2] = z;
        stealthRating = 0.15f;
        irUv = radarLevel = heat = ultraSonic = motion = magnetic = 10000;
        perksFlaws[0] = perksFlaws[1] = 0;
        sensors = 0;
    }
    // Frees the brain that Set_Control_Class may have made. The pointer is cleared because the
    // base class destructor runs next and must not find a stale one.
    ~Test_Unit() override
    {
        delete brain;
        brain = nullptr;
    }
    void Set_Stealth(float s) { stealthRating = s; }
    void Set_Perks(uint32_t p) { perksFlaws[0] = p; }
    void Set_Heat(int h) { heat = h; }
    // Makes the brain on first use and reuses it afterwards, so a unit whose control class no test
    // sets stays without one. The value is narrowed to 16 bits when stored.
    void Set_Control_Class(int c)
    {
        if (!brain)
            brain = new CBrainContext;
        brain->ai_control_class = static_cast<int16_t>(c);
    }
};

// Single bits for the first perk word, the one Set_Perks overwrites. To give a unit two perks, OR
// the bits into one call, since a second call drops the first.
constexpr uint32_t HEAT_MASKING_PERK = 1u << 18;
constexpr uint32_t ECM_LEVEL_1 = 1u << 10, COUNTER_ECM_LEVEL_1 = 1u << 13;

// Holds the units a test creates and clears the global lists after it. The radar list, the ECM
// list and DecreasePersistance are globals, so anything left in them would leak into the next
// test.
class SensorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This time accumulator outlives a test; a remainder from an earlier one would bring the
        // next persistence tick too soon.
        DecreasePersistance = 0;
        InitRadar();
    }
    // Takes the units out of the radar list before releasing them, so the list holds no pointer to
    // a released unit. The vector itself is not emptied: a test that calls this by hand must clear
    // units afterwards, or the fixture's own call would release them a second time.
    void TearDown() override
    {
        for (Test_Unit *u : units) {
            // The delete applies to what Extract hands back, not to the unit, which goes by
            // Release on the next line.
            delete Global_AI_Radar_List.Extract(u);
            u->Release();
        }
        ECM_List_Destroy();
    }
    // Creates a unit and records it for TearDown, so tests must not release it themselves. With
    // listed false it stays out of Global_AI_Radar_List, which suits tests that look just at how a
    // suite is built.
    Test_Unit *Unit(int side, bool player, double x, double z, bool listed = true)
    {
        Test_Unit *u = new Test_Unit(side, player, x, z);
        units.push_back(u);
        if (listed)
            Global_AI_Radar_List.Append(u);
        return u;
    }
    std::vector<Test_Unit *> units;
};

// One row of the table below: the set-up first, then the three results. Gathered, counter and
// detected are separate because a unit can pass an earlier stage and fail a later one.
struct Sight_Case {
    const char *name;
    double distance;     // straight ahead of the observer
    float stealth;
    int targetSide;
    bool observerIsPlayer, jammed, fog, heatChannel, heatMasked;
    bool gathered;       // the plain sensor recorded the unit
    int counter;         // the unit's counter for the observer's side
    bool detected;       // the observer's side knows the unit
};

// Traced at 100 m: d2 is 10000 and the base test gives 1 - 0.047 = 0.953. That beats 0.15 + 0.1,
// so the counter goes to 15, but not 0.9 + 0.1, so the stealthy unit stays at 0. At 300 m the
// value is 0.578 and the counter still rises, but 90000 > 90000 fails and the side does not learn
// of the unit. With the heat channel the counter reaches 15 too, yet a quarter share cannot exceed
// a stealth of 0.9.
TEST_F(SensorsTest, TheLineOfSightSensorDecidesByDistanceStealthFogHeatJammingAndSide)
{
    // With no light and no fog the base test is 1 - d2 x 4.6875e-6 >= S + 0.1;
    // the side knows the unit once the filtered detection (a quarter of
    // 1 - B after one update) exceeds S and (1 - w) x 90000 > d2.
    const Sight_Case cases[] = {
        {"near enemy", 100, 0.15f, 2, false, false, false, false, false, true, 15, true},
        {"range edge", 300, 0.15f, 2, false, false, false, false, false, true, 15, false},
        {"past the range", 300.5, 0.15f, 2, false, false, false, false, false, false, 0, false},
        {"stealthy", 100, 0.9f, 2, false, false, false, false, false, true, 0, false},
        {"clear air", 140, 0.15f, 2, false, false, false, false, false, true, 15, true},
        {"in fog", 140, 0.15f, 2, false, false, true, false, false, true, 0, false},
        {"heat seen", 100, 0.9f, 2, false, false, false, true, false, true, 15, false},
        {"heat masked", 100, 0.9f, 2, false, false, false, true, true, true, 0, false},
        {"player", 100, 0.15f, 2, true, false, false, false, false, true, 15, true},
        {"jammed player", 100, 0.15f, 2, true, true, false, false, false, false, 0, false},
        {"jammed ai", 100, 0.15f, 2, false, true, false, false, false, true, 15, true},
        {"friendly", 100, 0.15f, 1, false, false, false, false, false, true, 15, false},
    };
    // The first two values, 50 and 150, lie either side of the 140 m used by the "clear air" and
    // "in fog" rows, which differ in nothing but the fog.
    FOG fog{50, 150, 1, 0, 0, 0, 0, 0};
    for (const Sight_Case &c : cases) {
        SCOPED_TRACE(c.name);
        Test_Unit *observer = Unit(1, c.observerIsPlayer, 0, 0);
        Test_Unit *target = Unit(c.targetSide, false, 0, -c.distance);
        target->Set_Stealth(c.stealth);
        if (c.heatMasked)
            target->Set_Perks(HEAT_MASKING_PERK);
        CSensor plain(nullptr);
        CLineOfSightSensor sight(nullptr, false, false, c.heatChannel);
        sight.SetLighting(nullptr, c.fog ? &fog : nullptr);
        sight.Compute_Effective_Efficiency();
        RADAR_TARGET targets[RADAR_TARGET_COUNT];
        // Marks the table as empty beforehand, so the gathered check below also holds when the
        // plain sensor writes nothing, as may happen for a jammed player.
        targets[0].unit = nullptr;
        Matrix_3D_Class frame = observer->Transform;
        // The plain sensor has to run first: it fills the target table that the line of sight
        // sensor then works through. Its range is inclusive, as 300 m is gathered and 300.5 m is
        // not.
        plain.PostSimulate(frame, 0.2, targets, 300, observer, c.jammed);
        sight.PostSimulate(frame, 0.2, targets, 300, observer, c.jammed);
        // The two jammed rows differ here: jamming keeps a player's plain sensor from gathering,
        // while an AI observer gathers and detects as if unjammed.
        EXPECT_EQ(targets[0].unit == target, c.gathered);
        EXPECT_EQ(Detection_Counter(target, 1), c.counter);
        EXPECT_EQ(Detected_By(target, 1), c.detected);
        if (c.targetSide == 1) {
            EXPECT_EQ(target->GetStealthPos(), 0.0f) << "a friend's detection level is not fed";
        }
        // Each row needs an empty radar list, or units of earlier rows would be gathered as well.
        // Clearing the vector keeps the fixture's final TearDown from releasing them again.
        TearDown();
        units.clear();
    }
}

// Two units share the observer's exact place, so the true squared distance is 0; the table must
// hold 0.00001 instead. Three units are listed but two are recorded: the observer leaves itself
// out, and a null unit ends the table.
TEST_F(SensorsTest, UnitsAtTheObserversPlaceAreGatheredAtTheLeastDistance)
{
    Test_Unit *observer = Unit(1, false, 0, 0);
    Unit(2, false, 0, 0);
    Unit(2, false, 0, 0);
    CSensor plain(nullptr);
    RADAR_TARGET targets[RADAR_TARGET_COUNT];
    Matrix_3D_Class frame = observer->Transform;
    plain.PostSimulate(frame, 0.1, targets, 50, observer, false);
    EXPECT_FLOAT_EQ(targets[0].range2, 0.00001f);
    EXPECT_FLOAT_EQ(targets[1].range2, 0.00001f);
    EXPECT_EQ(targets[2].unit, nullptr);
}

// Two frames of 0.6 s add up to 1.2 s, which passes the one-second mark and costs one step, 15 to
// 14. The accumulator then reads 0, so the extra 0.2 s is dropped and not carried over.
TEST_F(SensorsTest, APlayersKnownContactLosesOnePersistenceStepPerTick)
{
    Test_Unit *player = Unit(1, true, 0, 0);
    Test_Unit *enemy = Unit(2, false, 0, -100);
    Set_Detection_Counter(enemy, 1, 15);
    Set_Detected_By(enemy, 1, true);
    CSensor plain(nullptr);
    RADAR_TARGET targets[RADAR_TARGET_COUNT];
    Matrix_3D_Class frame = player->Transform;
    plain.PostSimulate(frame, 0.6, targets, 300, player, false);
    EXPECT_EQ(Detection_Counter(enemy, 1), 15) << "no tick before a second";
    plain.PostSimulate(frame, 0.6, targets, 300, player, false);
    EXPECT_EQ(Detection_Counter(enemy, 1), 14);
    EXPECT_FLOAT_EQ(DecreasePersistance, 0.0f);
    // With the counter already at 0, a single frame of 1.1 s is enough for the next tick, and that
    // tick clears the detected flag.
    Set_Detection_Counter(enemy, 1, 0);
    plain.PostSimulate(frame, 1.1, targets, 300, player, false);
    EXPECT_FALSE(Detected_By(enemy, 1)) << "all counters spent: forgotten";
}

// The enemy is 10 m away and the observer's radar is active, so neither range nor passive mode
// explains the missing flag. Nothing moves the enemy between the calls.
TEST_F(SensorsTest, TheMotionSensorIgnoresContactsStandingStill)
{
    Test_Unit *observer = Unit(1, false, 0, 0);
    Test_Unit *enemy = Unit(2, false, 0, -10);
    Set_Active_Radar(observer, true);
    CSensor plain(nullptr);
    CMotionDetectionSensor motion(nullptr);
    RADAR_TARGET targets[RADAR_TARGET_COUNT];
    Matrix_3D_Class frame = observer->Transform;
    plain.PostSimulate(frame, 0.2, targets, 300, observer, false);
    motion.PostSimulate(frame, 0.2, targets, 300, observer, false);
    EXPECT_EQ(targets[0].flags & RADAR_FLAG_MOTION, 0);
    EXPECT_EQ(Detection_Counter(enemy, 1), 0);
}

// One gathered table serves three sonar calls: passive, active, and active but jammed. The plain
// sensor is not run again, so any change in the flags comes from the sonar.
TEST_F(SensorsTest, TheUltrasonicSensorFindsANearContactInActiveModeOnly)
{
    Test_Unit *observer = Unit(1, false, 0, 0);
    Test_Unit *enemy = Unit(2, false, 0, -10);
    CSensor plain(nullptr);
    CUltraSonicSensor sonar(nullptr);
    RADAR_TARGET targets[RADAR_TARGET_COUNT];
    Matrix_3D_Class frame = observer->Transform;
    plain.PostSimulate(frame, 0.2, targets, 300, observer, false);
    sonar.PostSimulate(frame, 0.2, targets, 300, observer, false);
    EXPECT_EQ(targets[0].flags, 0) << "passive, against a contact without an active radar";
    Set_Active_Radar(observer, true);
    sonar.PostSimulate(frame, 0.2, targets, 300, observer, false);
    EXPECT_EQ(targets[0].flags, RADAR_FLAG_ULTRASONIC);
    EXPECT_TRUE(Detected_By(enemy, 1));
    EXPECT_EQ(Detection_Counter(enemy, 1), 15);
    // The flag of the previous call must be wiped, or the jammed call would seem to have found the
    // contact.
    targets[0].flags = 0;
    sonar.PostSimulate(frame, 0.2, targets, 300, observer, true);
    EXPECT_EQ(targets[0].flags, 0) << "jammed: skipped";
}

// --- Radar -------------------------------------------------------------------

TEST_F(SensorsTest, TheRadarSortsKnownContactsBySide)
{
    Test_Unit *observer = Unit(1, false, 0, 0);
    Test_Unit *enemy = Unit(2, false, 0, -50);
    Test_Unit *friendSide = Unit(1, false, 0, -60);
    Test_Unit *ally = Unit(2, false, 0, -70);
    Test_Unit *neutral = Unit(0, false, 0, -80);
    enemy->Set_Control_Class(4);
    ally->Set_Control_Class(1);
    // Setting the flag by hand makes all four known to side 1 from the start, so the sorting does
    // not hinge on which sensor finds whom.
    for (Test_Unit *u : {enemy, friendSide, ally, neutral})
        Set_Detected_By(u, 1, true);
    CSensorControl control(observer, 0, nullptr, nullptr);
    Matrix_3D_Class frame = observer->Transform;
    control.PostSimulate(frame, 0.2);
    // The enemy and the ally are both of side 2, so the control class decides between them: 4 goes
    // to the enemy list, 1 to the friendly list. The unit of side 0 is in neither, which is why
    // the friendly count is 2 and not 3.
    ASSERT_EQ(control.GetEnnemyList()->Get_Count(), 1);
    EXPECT_EQ(control.GetEnnemyList()->Data(0)->unit, enemy);
    EXPECT_EQ(control.GetFriendlyList()->Get_Count(), 2) << "own side and control class 1; never side 0";
}

// The player's stealth meter reads how well the other sides see him: a
// squadmate's radar sweeping over him leaves it empty (training, with no
// enemy about, showed "DETECTED" and a red bar), an enemy's fills it.
TEST_F(SensorsTest, OnlyAnotherSidesRadarFillsThePlayersStealthMeter)
{
    struct Case {
        int observerSide;
        bool fills;
    };
    // Units of the first pass stay listed during the second, as they are released in TearDown.
    // That does no harm to the check, since a pass reads the meter of the player it has just made.
    for (const Case &c : {Case{1, false}, Case{2, true}}) {
        Test_Unit *player = Unit(1, true, 0, 0);
        Test_Unit *observer = Unit(c.observerSide, false, 0, -40);
        // Zero stealth and a full counter for the observer's side remove other reasons for an
        // empty meter, leaving the side as the difference between the passes.
        player->Set_Stealth(0.0f);
        Set_Detection_Counter(player, c.observerSide, 15);
        Set_Active_Radar(observer, true);
        CSensorControl control(observer, 0, nullptr, nullptr);
        Matrix_3D_Class frame = observer->Transform;
        control.PostSimulate(frame, 0.2);
        EXPECT_EQ(player->GetStealthPos() > 0, c.fills) << "observer of side " << c.observerSide;
    }
}

TEST_F(SensorsTest, ARadarUnderControlClassifiesNothing)
{
    Test_Unit *observer = Unit(1, false, 0, 0);
    Test_Unit *enemy = Unit(2, false, 0, -50);
    enemy->Set_Control_Class(4);
    Set_Detected_By(enemy, 1, true);
    // Level -2 builds a radar with its control flag set. The same enemy lands in the enemy list at
    // level 0, so the empty lists here come from the level.
    CSensorControl control(observer, -2, nullptr, nullptr);
    ASSERT_TRUE(control.GetRadar()->GetControlFlag());
    Matrix_3D_Class frame = observer->Transform;
    control.PostSimulate(frame, 0.2);
    EXPECT_EQ(control.GetEnnemyList()->Get_Count(), 0);
    EXPECT_EQ(control.GetFriendlyList()->Get_Count(), 0);
}

// Switched off (an outside view, the HUD key) the radar drops its contacts
// and senses nothing until it is on again.
TEST_F(SensorsTest, ARadarSwitchedOffNeitherSensesNorKeepsContacts)
{
    Test_Unit *observer = Unit(1, false, 0, 0);
    Test_Unit *enemy = Unit(2, false, 0, -50);
    enemy->Set_Control_Class(4);
    Set_Detected_By(enemy, 1, true);
    CSensorControl control(observer, 0, nullptr, nullptr);
    Matrix_3D_Class frame = observer->Transform;
    control.PostSimulate(frame, 0.2);
    ASSERT_EQ(control.GetEnnemyList()->Get_Count(), 1);
    // The list must be empty straight after this call, before another frame runs.
    control.DeActivate();
    EXPECT_EQ(control.GetEnnemyList()->Get_Count(), 0) << "the contacts go with it";
    control.PostSimulate(frame, 0.2);
    control.PostSimulate(frame, 0.2);
    EXPECT_EQ(control.GetEnnemyList()->Get_Count(), 0) << "nothing sensed while off";
    control.Activate();
    control.PostSimulate(frame, 0.2);
    EXPECT_EQ(control.GetEnnemyList()->Get_Count(), 1) << "on again, it finds the enemy";
}

// A scale out of bounds is not clamped to the nearest end: 450 comes back as 50, not 400. The ends
// 50 and 400 are themselves accepted.
TEST_F(SensorsTest, RadarRangesStepAndFallBackTo50)
{
    CRadar radar;
    const float cases[][2] = {{450, 50}, {25, 50}, {400, 400}, {50, 50}, {120, 120}};
    for (const auto &c : cases) {
        radar.SetScale(c[0]);
        EXPECT_FLOAT_EQ(radar.GetRange(), c[1]);
    }
}

TEST_F(SensorsTest, TheRadarDrawsAContactWithAnyDetectionFlagAndNoneWhileJammed)
{
    Test_Unit *player = Unit(1, true, 0, 0);
    Test_Unit *enemy = Unit(2, false, 0, -50);
    enemy->Set_Control_Class(4);
    Set_Detected_By(enemy, 1, true);
    Set_Detection_Counter(enemy, 1, 15);
    Set_Active_Radar(player, true);   // the contact at full alpha
    CSensorControl control(player, 0, nullptr, nullptr);
    CRadar *radar = control.GetRadar();
    Matrix_3D_Class frame = player->Transform;
    control.PostSimulate(frame, 0.2);
    ASSERT_EQ(control.GetTargets()[0].unit, enemy);
    // Replaces whatever the sensors found with the magnetic flag alone, to show that drawing does
    // not depend on a visual detection.
    control.GetTargets()[0].flags = RADAR_FLAG_MAGNETIC;   // not a visual contact
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    // Counts contact marks: four-cornered polygons in opaque red whose opposite corners lie 4
    // apart across the screen. The camera is new on each call, so polygons from an earlier drawing
    // are not counted again.
    auto red_squares = [&] {
        Recording_Camera camera{buffer};
        radar->Submit_Geometry(frame, camera);
        int n = 0;
        for (const Recording_Camera::Polygon &p : camera.Polygons)
            if (p.vertices.size() == 4 && p.vertices[0].color == 0xFF0000FFu &&
                std::fabs(p.vertices[2].sx - p.vertices[0].sx) == 4)
                ++n;
        return n;
    };
    EXPECT_EQ(red_squares(), 1);
    ECM_List_Create(1024);
    player->Set_Perks(ECM_LEVEL_1);
    // A second suite on the same player, built after the perk is set, so it has the emitter. Its
    // Simulate must run before control.PostSimulate, because that is when the emitter enters the
    // list the radar is tested against.
    CSensorControl jammer(player, 0, nullptr, nullptr);
    ASSERT_NE(jammer.GetECM(), nullptr);
    jammer.GetECM()->Activate();
    jammer.Simulate(frame, 0.01);
    control.PostSimulate(frame, 0.01);
    ASSERT_TRUE(radar->IsJammed());
    EXPECT_EQ(red_squares(), 0);
    buffer->Release();
}

// The player's active radar pings real ground only: without a terrain, and
// on the flat stand-in a map without a terrain file gets (space too), the
// disc stays dim.
TEST_F(SensorsTest, TheActiveRadarPingsOnlyTheGroundOfATerrainFile)
{
    enum Ground { NONE, DEFAULT_GROUND, DEFAULT_SPACE, FILE_ZONE };
    struct Case {
        Ground ground;
        bool pings;
    };
    const Case cases[] = {{NONE, false}, {DEFAULT_GROUND, false}, {DEFAULT_SPACE, false}, {FILE_ZONE, true}};
    constexpr uint32_t DIM = 32u << 24 | 255u << 8;   // the green at alpha 32
    Test_Unit *player = Unit(1, true, 0, 0);
    Set_Active_Radar(player, true);
    // One suite serves all four grounds, so the pings must be worked out afresh on each
    // PostSimulate.
    CSensorControl control(player, 0, nullptr, nullptr);
    Matrix_3D_Class frame = player->Transform;
    for (const Case &c : cases) {
        CTerrain *ground = nullptr;
        if (c.ground != NONE) {
            ground = new CTerrain;
            if (c.ground == FILE_ZONE) {
                ground->zone = new CZone(0, 0);   // as a terrain file's reader leaves it
                ground->zone->Empty(false);
            } else {
                ground->DefaultMap(c.ground == DEFAULT_SPACE);
            }
        }
        Terrain = ground;
        control.PostSimulate(frame, 0.2);
        // The count is all or nothing: 288 dim entries mean no ping at all, 0 means that the whole
        // disc is lit.
        int dim = 0;
        for (int i = 0; i < 288; ++i)
            dim += control.GetRadar()->GetPing(i) == DIM;
        EXPECT_EQ(dim, c.pings ? 0 : 288) << "ground " << c.ground;
        // The global is cleared before the release, so it does not point at a terrain that is
        // gone.
        Terrain = nullptr;
        if (ground)
            ground->Release();
    }
}

// --- ECM -----------------------------------------------------------------------

struct Jam_Case {
    double distance;
    uint32_t observerPerks;
    bool jammed, resisted;
    int jam;
};

// The jam values fit 150 less the distance, cut to a whole number: 50 at 100 m and 0 at 149.5 m. A
// radar can therefore be jammed with a jam value of 0. Counter-ECM leaves the value as it is and
// turns jammed into resisted; at 200 m neither applies.
TEST_F(SensorsTest, AnEmitterJamsRadarsWithinItsStrengthUnlessCounterEcmOutranksIt)
{
    const Jam_Case cases[] = {
        {100, 0, true, false, 50},
        {100, COUNTER_ECM_LEVEL_1, false, true, 50},
        {149.5, 0, true, false, 0},
        {149.5, COUNTER_ECM_LEVEL_1, false, true, 0},
        {200, 0, false, false, 0},
    };
    for (const Jam_Case &c : cases) {
        SCOPED_TRACE(c.distance);
        // TearDown destroys the list at the end of a row, so the next row has to create its own
        // before any emitter runs.
        ECM_List_Create(1024);
        Test_Unit *jammerUnit = Unit(2, false, 0, -c.distance);
        jammerUnit->Set_Perks(ECM_LEVEL_1);
        Test_Unit *observer = Unit(1, false, 0, 0);
        observer->Set_Perks(c.observerPerks);
        CSensorControl jammer(jammerUnit, 0, nullptr, nullptr);
        CSensorControl victim(observer, 0, nullptr, nullptr);
        ASSERT_NE(jammer.GetECM(), nullptr);
        EXPECT_EQ(victim.GetECM(), nullptr);
        jammer.GetECM()->Activate();
        Matrix_3D_Class frame = observer->Transform;
        // The emitter registers itself in Simulate and the victim looks for it in PostSimulate;
        // with the order reversed the victim would find an empty list.
        jammer.Simulate(frame, 0.1);
        EXPECT_TRUE(ECM_On(jammerUnit));
        victim.PostSimulate(frame, 0.1);
        EXPECT_EQ(victim.IsRadarJammed(), c.jammed);
        EXPECT_EQ(victim.GetRadar()->IsJamResisted(), c.resisted);
        EXPECT_EQ(victim.GetRadar()->GetJamValue(), c.jam);
        jammer.PostSimulate(frame, 0.1);
        EXPECT_TRUE(jammer.IsRadarJammed()) << "the emitter jams its own radar too";
        TearDown();
        units.clear();
    }
}

// The charge in numbers: full at 30, 4 s on leave 26, and 2 s off give back 1, making 27. Half a
// second of charge spent over a 1 s frame stops at 0 and does not go negative.
TEST_F(SensorsTest, TheEcmChargeDrainsWhileOnRechargesAtHalfSpeedAndEndsAtZero)
{
    ECM_List_Create(4);
    Test_Unit *unit = Unit(1, false, 0, 0);
    unit->Set_Perks(ECM_LEVEL_1);
    CECM ecm(nullptr);
    Matrix_3D_Class frame;
    EXPECT_FALSE(ecm.IsActivated());
    ecm.Simulate(frame, 2, nullptr, 300, unit, false);
    EXPECT_DOUBLE_EQ(ecm.GetTimeSpent(), 30) << "capped";
    ecm.Activate();
    ecm.Simulate(frame, 4, nullptr, 300, unit, false);
    EXPECT_DOUBLE_EQ(ecm.GetTimeSpent(), 26);
    EXPECT_EQ(Global_ECM_List->count, 1);
    ecm.DeActivate();
    ecm.Simulate(frame, 2, nullptr, 300, unit, false);
    EXPECT_DOUBLE_EQ(ecm.GetTimeSpent(), 27);
    EXPECT_FALSE(ECM_On(unit));
    ecm.Activate();
    ecm.SetCharge(0.5);
    ecm.Simulate(frame, 1, nullptr, 300, unit, false);
    EXPECT_DOUBLE_EQ(ecm.GetTimeSpent(), 0);
    EXPECT_TRUE(ecm.IsActivated()) << "switched off on the next frame";
    ecm.Simulate(frame, 1, nullptr, 300, unit, false);
    EXPECT_FALSE(ecm.IsActivated());
    // Emptying the list on each pass keeps the count at 1 after three emissions; without the
    // clear, entries would pile up towards the capacity of 4.
    for (int i = 0; i < 3; ++i)
        ECM_List_Clear(), ecm.Activate(), ecm.SetCharge(30), ecm.Simulate(frame, 0.1, nullptr, 300, unit, false);
    EXPECT_EQ(Global_ECM_List->count, 1);
}

TEST_F(SensorsTest, TheEcmListStartsOverWhenItReachesItsCapacity)
{
    ECM_List_Create(2);
    Test_Unit *unit = Unit(1, false, 0, 0);
    unit->Set_Perks(ECM_LEVEL_1);
    CECM ecm(nullptr);
    ecm.Activate();
    Matrix_3D_Class frame;
    // Four identical frames leave 1, 1, 2 and 1 entries. The count does not pass the capacity of
    // 2, and it is not a tally of the emissions so far.
    const int counts[] = {1, 1, 2, 1};
    for (int expected : counts) {
        ecm.Simulate(frame, 0.01, nullptr, 300, unit, false);
        EXPECT_EQ(Global_ECM_List->count, expected);
    }
}

// --- Sensor suites by level ------------------------------------------------------

TEST_F(SensorsTest, SensorLevelsBuildTheirSuites)
{
    Test_Unit *owner = Unit(1, false, 0, 0, false);
    {
        // Level -5 is the bare minimum: the radar is the sole instrument and has no sensors
        // feeding it.
        CSensorControl c(owner, -5, nullptr, nullptr);
        ASSERT_NE(c.GetRadar(), nullptr);
        EXPECT_EQ(c.GetPlainSensor(), nullptr);
        EXPECT_EQ(c.GetLineOfSightSensor(), nullptr);
        EXPECT_EQ(c.GetRadar()->GetSensorCount(), 0);
        EXPECT_EQ(c.GetInstrumentCount(), 1);
    }
    {
        // Level -4 adds the plain and line of sight sensors, the latter at a tenth of full
        // efficiency with no extra channels, and puts the radar under control.
        CSensorControl c(owner, -4, nullptr, nullptr);
        ASSERT_NE(c.GetLineOfSightSensor(), nullptr);
        EXPECT_FLOAT_EQ(c.GetRadar()->GetOperatingEfficiency(), 0);
        EXPECT_FLOAT_EQ(c.GetLineOfSightSensor()->GetOperatingEfficiency(), 0.1f);
        EXPECT_FALSE(c.GetLineOfSightSensor()->HasDarkChannel());
        EXPECT_FALSE(c.GetLineOfSightSensor()->HasIrvChannel());
        EXPECT_FALSE(c.GetLineOfSightSensor()->HasHeatChannel());
        EXPECT_NE(c.GetPlainSensor(), nullptr);
        EXPECT_EQ(c.GetUltraSonicSensor(), nullptr);
        EXPECT_EQ(c.GetRadar()->GetSensorCount(), 2);
        EXPECT_TRUE(c.GetRadar()->GetControlFlag());
    }
    {
        CSensorControl c(owner, 5, nullptr, nullptr);
        ASSERT_NE(c.GetMagneticSensor(), nullptr);
        EXPECT_FLOAT_EQ(c.GetMagneticSensor()->GetOperatingEfficiency(), 1.0f);
        EXPECT_FLOAT_EQ(c.GetMotionSensor()->GetOperatingEfficiency(), 1.0f);
        EXPECT_FLOAT_EQ(c.GetUltraSonicSensor()->GetOperatingEfficiency(), 1.0f);
        EXPECT_FLOAT_EQ(c.GetRadar()->GetOperatingEfficiency(), 1.0f) << "1.30, clamped";
        EXPECT_FLOAT_EQ(c.GetLineOfSightSensor()->GetOperatingEfficiency(), 1.0f) << "1.45, clamped";
        EXPECT_TRUE(c.GetLineOfSightSensor()->HasDarkChannel());
        EXPECT_TRUE(c.GetLineOfSightSensor()->HasIrvChannel());
        EXPECT_TRUE(c.GetLineOfSightSensor()->HasHeatChannel());
        EXPECT_EQ(c.GetRadar()->GetSensorCount(), 5);
        // The order of the sensors matters as well as their number: the plain sensor comes first
        // because the others work on the table it fills.
        EXPECT_EQ(c.GetRadar()->GetSensor(0), c.GetPlainSensor());
        EXPECT_EQ(c.GetRadar()->GetSensor(4), c.GetMagneticSensor());
        EXPECT_FALSE(c.GetRadar()->GetControlFlag());
        EXPECT_EQ(c.GetCapabilities()[1], 7);
    }
    {
        // Level 6 does not extend level 5; it falls back to a radar of zero efficiency and the
        // plain sensor.
        CSensorControl c(owner, 6, nullptr, nullptr);
        EXPECT_FLOAT_EQ(c.GetRadar()->GetOperatingEfficiency(), 0);
        EXPECT_NE(c.GetPlainSensor(), nullptr);
        EXPECT_EQ(c.GetLineOfSightSensor(), nullptr);
        EXPECT_EQ(c.GetECM(), nullptr);
        EXPECT_EQ(c.GetInstrumentCount(), 2);
    }
}

TEST_F(SensorsTest, LevelTwoStepsDownFromItsOwnEfficiency)
{
    Test_Unit *owner = Unit(1, false, 0, 0, false);
    CSensorControl c(owner, 2, nullptr, nullptr);
    EXPECT_FLOAT_EQ(c.GetUltraSonicSensor()->GetOperatingEfficiency(), 0.7f);
    EXPECT_FLOAT_EQ(c.GetRadar()->GetOperatingEfficiency(), 0.85f);
    EXPECT_FLOAT_EQ(c.GetLineOfSightSensor()->GetOperatingEfficiency(), 1.0f);
    EXPECT_EQ(c.GetMotionSensor(), nullptr);
}

TEST_F(SensorsTest, DamageNeverReachesThePlainSensorOrTheEcmAndStatesRoundTrip)
{
    Test_Unit *owner = Unit(1, false, 0, 0, false);
    owner->Set_Perks(ECM_LEVEL_1);
    CSensorControl c(owner, 5, nullptr, nullptr);
    // A fixed seed makes what is drawn from rand repeatable, and 200 hits give the instruments
    // that can be damaged ample chance to be struck.
    srand(7);
    for (int i = 0; i < 200; ++i)
        c.Damaged();
    EXPECT_TRUE(c.IsDamaged());
    EXPECT_FALSE(c.GetPlainSensor()->IsDamaged());
    EXPECT_FALSE(c.GetECM()->IsDamaged());
    EXPECT_TRUE(c.GetRadar()->IsDamaged());
    EXPECT_TRUE(c.GetMagneticSensor()->IsDamaged());
    int words[16] = {};
    ASSERT_EQ(c.GetStateInArray(words), 7);
    // One word per instrument, 1 for damaged. The two zeros are the plain sensor and the ECM, the
    // pair that damage passes over.
    const int expected[7] = {1, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(words[i], expected[i]) << i;
    // The words carry no names, just positions, so the receiving suite is built with the same
    // level and owner to have the same seven instruments in the same order.
    CSensorControl fresh(owner, 5, nullptr, nullptr);
    fresh.RestoreStateFromArray(words, 7);
    EXPECT_TRUE(fresh.GetRadar()->IsDamaged());
    EXPECT_FALSE(fresh.GetPlainSensor()->IsDamaged());
}

TEST_F(SensorsTest, WithoutARadarTheSuiteCountsAsJammed)
{
    CSensorControl c(nullptr, 0, nullptr, nullptr);
    c.SetRadar(nullptr);
    EXPECT_TRUE(c.IsRadarJammed());
    // There is neither an owner nor a radar here, so these two calls check just that the setters
    // get through without them.
    c.SetStealthPos(0.5f);
    c.SetStealthNeg(0.5f);
}

}   // namespace

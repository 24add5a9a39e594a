// Perception and engagement on stub units: contacts read from a radar
// array filled by hand, the weapons target choice, the engagement modes
// through their timers, the unit queries (weapons, weakest and strongest
// enemies, centroid) and the radar range that follows the alert level.
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"
#include "tests/aisystem/brain/stub_unit.h"

namespace perception_test {

namespace {

// The engagement test the tests steer.
bool Want_Fight = false;
// Takes the place of the test in an alert row, so a test decides by Want_Fight alone whether there
// is a reason to fight. Unit and context are ignored.
bool Steered_Test(Entity_Class *, CBrainContext *)
{
    return Want_Fight;
}

// Unlike a bare stub, each unit made here is registered with the manager, so the brain of its side
// can be run on it, either alone through Brain or with the whole manager through Simulate.
struct Perception_Fixture : testing::Test {
    void SetUp() override
    {
        Global_AI_Seed = 5;
        manager = new CBrain_Manager_Class;
        Global_AI_Manager = manager;
        // A global outlives the fixture, so it is reset here or the last test's choice would leak
        // into this one.
        Want_Fight = false;
    }
    void TearDown() override
    {
        Global_AI_Manager = nullptr;
        // One test wakes the AI. Left awake, the next test's Simulate would hand out tactics it
        // does not expect.
        Global_AI_Awake = false;
        // The manager goes first; the references held in `units` keep the units alive until it is
        // gone.
        delete manager;
        for (Stub_Unit *u : units)
            u->Release();
        Global_AI_Seed = 0;
    }
    // With `seen` false the unit still exists for the manager, but as an enemy it is passed over
    // when contacts are read.
    Stub_Unit *Unit(int side, double x, double z, bool seen = true)
    {
        Stub_Unit *u = new Stub_Unit(side);
        u->Place(x, 0, z);
        u->Seen(seen);
        units.push_back(u);
        manager->AddEntity(u);
        return u;
    }
    // A unit with a sensor control whose radar has made one update, so
    // that its array may be filled by hand.
    Stub_Unit *Observer(int side)
    {
        Stub_Unit *u = Unit(side, 0, 0);
        // Fitting the control is what gives the brain its radar. A unit that skips this step has
        // none, and perceives nothing.
        u->FitSensorControl(new CSensorControl(u, 0, nullptr, nullptr));
        // The radar is given a copy, so the unit's own transform stays as it was placed.
        Matrix_3D_Class m = u->Transform;
        u->GetBrain()->radar->PostSimulate(m, 1.0);
        return u;
    }
    // The observer's radar array: these units with these flags, then the end.
    void Fill(Stub_Unit *observer, const std::vector<std::pair<Stub_Unit *, uint8_t>> &contacts)
    {
        // Writes straight into the radar's own array, in the order given and without sorting,
        // replacing what the radar found. A null unit marks the end, so an empty list leaves just
        // that entry.
        RADAR_TARGET *t = observer->GetSensorControlPanel()->GetTargets();
        Vector_3D_Class here = observer->Transform.Position();
        for (const auto &c : contacts) {
            // The array holds squared distances: a contact 50 away is stored as 2500, and the
            // context later reports 50.
            Vector_3D_Class d = c.first->Transform.Position() - here;
            *t++ = RADAR_TARGET{c.first, c.second, static_cast<float>(d.x * d.x + d.y * d.y + d.z * d.z)};
        }
        t->unit = nullptr;
    }
    // A steerable copy of the unit's alert row.
    void Steer(Stub_Unit *u)
    {
        // The copy keeps the row's timers and replaces only its test. There is a single row per
        // fixture: steering a second unit overwrites it, and the first unit then reads the new
        // copy too.
        row = *u->GetBrain()->defcon;
        row.test = Steered_Test;
        u->GetBrain()->defcon = &row;
    }
    CBrain_Class *Brain(int side) { return manager->Find_Brain(side); }
    CBrain_Manager_Class *manager = nullptr;
    std::vector<Stub_Unit *> units;
    defcon_status_struct row{};
    CTerrain terrain;
};

TEST_F(Perception_Fixture, ContactsFromTheRadarArray)
{
    Stub_Unit *me = Observer(3);
    Stub_Unit *near_friend = Unit(3, 10, 0), *far_friend = Unit(3, 30, 0);
    Stub_Unit *enemy = Unit(4, 50, 0), *hidden = Unit(4, 20, 0, false), *neutral = Unit(0, 5, 0);
    Stub_Unit *beyond = Unit(4, 260, 0), *untargetable = Unit(4, 15, 0);
    untargetable->GetBrain()->targetable = 0;
    // The hidden, neutral and untargetable units and the observer itself are all nearer than the
    // enemy at 50, so accepting one would show in the nearest enemy or friend. The one at 260 is
    // farther, and only the count would give it away. The far friend is listed before the near
    // one, so the first entry cannot simply win.
    Fill(me, {{far_friend, 0}, {near_friend, RADAR_FLAG_VISUAL}, {enemy, RADAR_FLAG_VISUAL}, {hidden, 1},
              {neutral, 1}, {beyond, 1}, {untargetable, 1}, {me, 1}});
    CBrainContext *c = me->GetBrain();
    // With a null context the results go to the unit's own, which is the one read below.
    Brain(3)->ComputeUnitInformation(me, nullptr);
    EXPECT_EQ(c->nearest_friendly, near_friend);
    EXPECT_FLOAT_EQ(c->friendly_distance, 10);
    // Two, although the observer is in its own array: it does not count itself.
    EXPECT_EQ(c->friendly_count, 2);
    EXPECT_EQ(c->nearest_enemy, enemy) << "hidden, neutral, untargetable and too far are skipped";
    EXPECT_FLOAT_EQ(c->enemy_distance, 50);
    EXPECT_EQ(c->enemy_count, 1);
    EXPECT_TRUE(c->friendly_bits & CONTACT_VISIBLE);
    EXPECT_TRUE(c->enemy_bits & CONTACT_VISIBLE);
    EXPECT_TRUE(c->enemy_bits & CONTACT_ENEMY_DETECTED);
}

// Sight time grows while the nearest enemy is in view, not any enemy.
TEST_F(Perception_Fixture, SightTimeIsTheNearestEnemys)
{
    Stub_Unit *me = Observer(3);
    Stub_Unit *near_enemy = Unit(4, 20, 0), *far_enemy = Unit(4, 60, 0);
    CBrainContext *c = me->GetBrain();
    CBrain_Class *brain = Brain(3);
    // The last check reads the row's sighting time through this pointer, so the test stops here if
    // it is null.
    ASSERT_NE(c->defcon, nullptr);
    Fill(me, {{near_enemy, 0}, {far_enemy, RADAR_FLAG_VISUAL}});
    c->sight_time = 1.0f;
    brain->UpdateContext(me, terrain, 0.5);
    EXPECT_EQ(c->nearest_enemy, near_enemy);
    // The bits gather over all accepted enemies, so the far one in view sets this even though the
    // nearest is not. That is why sight time cannot be driven by the bit.
    EXPECT_TRUE(c->enemy_bits & CONTACT_VISIBLE) << "an enemy in view";
    // Half a second out of view takes 0.6 off: 1.0 - 0.6 = 0.4.
    EXPECT_FLOAT_EQ(c->sight_time, 0.4f) << "not the nearest: the sight fades";
    Fill(me, {{near_enemy, RADAR_FLAG_VISUAL}, {far_enemy, 0}});
    brain->UpdateContext(me, terrain, 0.5);
    // In view it grows by the frame time, 0.4 + 0.5 = 0.9, but no further than the row's sighting
    // time.
    EXPECT_FLOAT_EQ(c->sight_time, std::min(0.9f, c->defcon->sighting_time));
}

TEST_F(Perception_Fixture, WithoutARadarNothingIsPerceived)
{
    Stub_Unit *me = Unit(3, 0, 0);
    Unit(4, 10, 0);
    CBrainContext *c = me->GetBrain();
    // A stale contact, to show that the fields are cleared and not just left alone when there is
    // no radar.
    c->nearest_enemy = me;
    Brain(3)->ComputeUnitInformation(me, c);
    EXPECT_EQ(c->nearest_enemy, nullptr);
    EXPECT_EQ(c->nearest_friendly, nullptr);
    // No contact is a huge distance and not zero, which would read as an enemy on top of the unit.
    EXPECT_FLOAT_EQ(c->enemy_distance, 1e30f);
    EXPECT_EQ(c->enemy_count, 0);
}

TEST_F(Perception_Fixture, TheWeaponsTargetChoice)
{
    Stub_Unit *me = Unit(3, 0, 0);
    Stub_Unit *a = Unit(4, 40, 0), *b = Unit(4, 80, 0), *friendly = Unit(3, 10, 0);
    CBrainContext *c = me->GetBrain();
    CBrain_Class *brain = Brain(3);
    c->targeting_mode = 0;
    c->nearest_enemy = a;
    // The timer has not been started yet, so the first call chooses at once and begins a period of
    // 5 s.
    brain->AssignWeaponsTarget(me, 0.1);
    EXPECT_EQ(c->weapons_target, a);
    EXPECT_FLOAT_EQ(c->retarget_timer, 5.0f);
    EXPECT_EQ(c->target_visible, 1);

    // Kept until the retarget period runs out; then the striker wins, and
    // a remembered shooter over it; a friendly striker is not a candidate.
    c->last_striker = b;
    c->time_since_struck = 1;
    // 5 - 4 = 1 s remains, so the striker is not considered yet. The next call takes the last
    // second, reaches 0 and chooses again.
    brain->AssignWeaponsTarget(me, 4.0);
    EXPECT_EQ(c->weapons_target, a);
    brain->AssignWeaponsTarget(me, 1.0);
    EXPECT_EQ(c->weapons_target, b);
    // Zeroing the timer forces a new choice on the next call, whatever its frame time.
    c->retarget_timer = 0;
    c->last_shooter = a;
    c->time_since_shot = 0;
    brain->AssignWeaponsTarget(me, 0.1);
    EXPECT_EQ(c->weapons_target, a);
    c->retarget_timer = 0;
    c->last_shooter = c->last_striker = friendly;
    brain->AssignWeaponsTarget(me, 0.1);
    EXPECT_EQ(c->weapons_target, a) << "the nearest enemy";

    // A locked target stays; no candidate at all waits half a second.
    c->target_locked = 1;
    c->weapons_target = b;
    c->retarget_timer = 0;
    // The timer is at 0 and the nearest enemy is a valid candidate, so only the lock keeps the
    // target.
    brain->AssignWeaponsTarget(me, 0.1);
    EXPECT_EQ(c->weapons_target, b);
    c->target_locked = 0;
    c->weapons_target = nullptr;
    c->nearest_enemy = nullptr;
    c->last_shooter = c->last_striker = nullptr;
    brain->AssignWeaponsTarget(me, 0.1);
    EXPECT_EQ(c->weapons_target, nullptr);
    // A tenth of the usual 5 s, so a unit without a target looks again soon.
    EXPECT_FLOAT_EQ(c->retarget_timer, 0.5f);
}

// A weapons target, striker or shooter downed since, or waiting out its
// death delay, is out of the fight: the unit turns to the nearest enemy
// instead of firing on at a gear that takes no more hits and stays alive
// (kept, a downed one held the unit's fire for good).
TEST_F(Perception_Fixture, ADownedStrikerOrShooterIsNoLongerTheWeaponsTarget)
{
    Stub_Unit *me = Unit(3, 0, 0), *near = Unit(4, 40, 0);
    CBrainContext *c = me->GetBrain();
    c->targeting_mode = 0;
    c->nearest_enemy = near;
    // A loop over pointers to members runs the same checks on both memories. In the second round
    // the striker is still the dying unit of the first, which must not be chosen either.
    for (auto remembered : {&CBrainContext::last_striker, &CBrainContext::last_shooter}) {
        Stub_Unit *them = Unit(4, 80, 0);
        c->*remembered = them;
        c->time_since_struck = c->time_since_shot = 1;
        // The healthy round comes first: it shows that the remembered unit at 80 beats the nearest
        // at 40, so the later switch is due to its being downed and not to distance.
        for (bool downed : {false, true}) {
            if (downed)
                them->Down();
            c->retarget_timer = 0;
            Brain(3)->AssignWeaponsTarget(me, 0.1);
            EXPECT_EQ(c->weapons_target, downed ? near : them) << (remembered == &CBrainContext::last_striker);
        }
        Stub_Unit *dying = Unit(4, 90, 0);
        c->*remembered = dying;
        dying->Start_Dying();
        c->retarget_timer = 0;
        Brain(3)->AssignWeaponsTarget(me, 0.1);
        EXPECT_EQ(c->weapons_target, near) << "dying " << (remembered == &CBrainContext::last_striker);
    }
    // The weapons target itself is dropped before its retarget period ends.
    c->last_striker = c->last_shooter = nullptr;
    for (bool downed : {false, true}) {
        Stub_Unit *target = Unit(4, 60, 0);
        c->weapons_target = target;
        // A full period is left, so the switch below cannot come from an ordinary retarget.
        c->retarget_timer = 5;
        if (downed)
            target->Down();
        else
            target->Start_Dying();
        Brain(3)->AssignWeaponsTarget(me, 0.1);
        EXPECT_EQ(c->weapons_target, near) << downed;
    }
}

// Frames of `dt` until the mode changes; the number of frames taken.
int Frames_Until_Mode_Changes(CBrain_Class *brain, Stub_Unit *u, CTerrain &terrain, double dt, int most)
{
    // Read before the first update, so a change on that very update counts as one frame.
    const int mode = u->GetBrain()->engagement_mode;
    for (int i = 1; i <= most; ++i) {
        brain->UpdateContext(u, terrain, dt);
        if (u->GetBrain()->engagement_mode != mode)
            return i;
    }
    // Not a possible frame count, so a mode that never changes fails the caller's comparison.
    return -1;
}

TEST_F(Perception_Fixture, CombatThenPostCombatThenCalm)
{
    Stub_Unit *me = Unit(3, 0, 0);
    Steer(me);
    CBrainContext *c = me->GetBrain();
    CBrain_Class *brain = Brain(3);
    Want_Fight = true;
    brain->UpdateContext(me, terrain, 0.5);
    EXPECT_EQ(c->engagement_mode, ENGAGEMENT_COMBAT);
    EXPECT_TRUE(c->engaged & ENGAGED_THIS_FRAME);
    EXPECT_FLOAT_EQ(brain->GetDefconPoints(), 25) << "entering combat raises the alert";
    // 40 frames of 0.5 s are 20 s, far more than the 6 s a combat phase lasts, so the time must be
    // renewed along the way.
    for (int i = 0; i < 40; ++i)
        brain->UpdateContext(me, terrain, 0.5);
    EXPECT_EQ(c->engagement_mode, ENGAGEMENT_COMBAT) << "a reason to fight keeps the unit in combat";
    Want_Fight = false;
    // 6 s of combat left (refreshed by the last fighting frame), then the row's 10 s.
    EXPECT_EQ(Frames_Until_Mode_Changes(brain, me, terrain, 0.5, 100), 12);
    EXPECT_EQ(c->engagement_mode, ENGAGEMENT_POST_COMBAT);
    // 10 s at 0.5 s a frame are 20 frames; the mode changes on the one after.
    EXPECT_EQ(Frames_Until_Mode_Changes(brain, me, terrain, 0.5, 100), 21);
    EXPECT_EQ(c->engagement_mode, ENGAGEMENT_NONE);
}

TEST_F(Perception_Fixture, ASquadmateFightsTwoSecondsAndHoldFireDropsOut)
{
    Stub_Unit *player = Unit(3, 20, 0);
    Stub_Unit *mate = Unit(3, 0, 0), *other = Unit(4, 0, 0);
    // The side of this unit decides who counts as its squadmate. Both test units carry the
    // squadmate flag, but only the one on side 3 gets the short time.
    Global_User_Entity = player;
    mate->GetBrain()->flags |= BRAIN_FLAG_SQUADMATE;
    other->GetBrain()->flags |= BRAIN_FLAG_SQUADMATE;
    Want_Fight = true;
    for (Stub_Unit *u : {mate, other}) {
        Steer(u);
        Brain(u->GetSide())->UpdateContext(u, terrain, 0.5);
        Brain(u->GetSide())->UpdateContext(u, terrain, 0.5);
    }
    // One frame is off the full time after two updates: 2 - 0.5 = 1.5 here, and 6 - 0.5 = 5.5 for
    // the unit on the other side.
    EXPECT_FLOAT_EQ(mate->GetBrain()->combat_time, 1.5f) << "2 s for a squadmate of the player's side";
    EXPECT_FLOAT_EQ(other->GetBrain()->combat_time, 5.5f) << "6 s for the others";
    CBrainContext *c = mate->GetBrain();
    // Want_Fight stays true, so the unit leaves combat because of the held fire and not for lack
    // of a reason.
    c->hold_fire = 1;
    Brain(3)->UpdateContext(mate, terrain, 0.5);
    EXPECT_EQ(c->engagement_mode, ENGAGEMENT_POST_COMBAT);
    // 50 s in all, five times the 10 s after which the phase ended in the test above.
    for (int i = 0; i < 100; ++i)
        Brain(3)->UpdateContext(mate, terrain, 0.5);
    EXPECT_EQ(c->engagement_mode, ENGAGEMENT_POST_COMBAT) << "hold fire freezes the post-combat phase";
    // TearDown does not reset this one, and the player is released there; left set, the pointer
    // would outlive its unit.
    Global_User_Entity = nullptr;
}

TEST_F(Perception_Fixture, APostCombatUnitReturnsWithinTwoSeconds)
{
    Stub_Unit *me = Unit(3, 0, 0);
    Steer(me);
    CBrainContext *c = me->GetBrain();
    CBrain_Class *brain = Brain(3);
    c->engagement_mode = ENGAGEMENT_POST_COMBAT;
    c->post_combat_time = 10;
    Want_Fight = true;
    const float before = brain->GetDefconPoints();
    // Without the cap, 10 s would take at least 20 frames of 0.5 s.
    EXPECT_EQ(Frames_Until_Mode_Changes(brain, me, terrain, 0.5, 100), 6) << "capped at 2 s on the first frame";
    EXPECT_EQ(c->engagement_mode, ENGAGEMENT_COMBAT);
    // Coming back from the post-combat phase raises the alert by the same 25 as entering combat
    // from calm. The difference is taken so the starting points do not matter.
    EXPECT_FLOAT_EQ(brain->GetDefconPoints() - before, 25);
}

TEST_F(Perception_Fixture, ControlModes)
{
    Stub_Unit *me = Unit(3, 0, 0);
    CBrainContext *c = me->GetBrain();
    CBrain_Class *brain = Brain(3);
    // The rows also fix the precedence: a script or a command wins over a running tactic, while a
    // cinematic or an inactive unit is under direct control with no flag set at all.
    struct Case {
        unsigned char flags, cinematic, active;
        int mode;
    } cases[] = {
        {0, 0, 1, CONTROL_AUTO},
        {BRAIN_FLAG_TACTIC_RUNNING, 0, 1, CONTROL_TACTICAL},
        {BRAIN_FLAG_HAS_SCRIPT | BRAIN_FLAG_TACTIC_RUNNING, 0, 1, CONTROL_SCRIPT},
        {BRAIN_FLAG_COMMANDED | BRAIN_FLAG_TACTIC_RUNNING, 0, 1, CONTROL_DIRECT},
        {0, 1, 1, CONTROL_DIRECT},
        {0, 0, 0, CONTROL_DIRECT},
    };
    for (const Case &k : cases) {
        // The whole byte is assigned, so a flag set or dropped in one case cannot reach the next.
        c->flags = k.flags;
        c->cinematic = k.cinematic;
        c->active = k.active;
        brain->UpdateContext(me, terrain, 0.1);
        // The casts make the failure message show numbers, as an unsigned char would print as a
        // character.
        EXPECT_EQ(c->control_mode, k.mode) << int(k.flags) << " " << int(k.cinematic) << " " << int(k.active);
        if (k.mode == CONTROL_SCRIPT || k.mode == CONTROL_DIRECT) {
            EXPECT_FALSE(c->flags & BRAIN_FLAG_TACTIC_RUNNING) << "the tactic is dropped";
        }
    }
}

// The unit flag follows the targeted mark that a player's reticle sets in
// the unit's flags, one frame behind in its previous copy.
TEST_F(Perception_Fixture, TheUnitFlagFollowsTheTargetedMark)
{
    Stub_Unit *me = Unit(3, 0, 0);
    CBrainContext *c = me->GetBrain();
    CBrain_Class *brain = Brain(3);
    me->Game_Flags |= UNIT_FLAG_ACTIVE_RADAR;
    brain->UpdateContext(me, terrain, 0.1);
    EXPECT_EQ(c->unit_flag, 0) << "the active radar is another bit of the byte";
    me->Game_Flags |= UNIT_FLAG_TARGETED;
    brain->UpdateContext(me, terrain, 0.1);
    EXPECT_EQ(c->unit_flag, 1);
    EXPECT_EQ(c->unit_flag_previous, 0) << "the rising edge the script sees as state 27";
    // The mark is still up, so the previous copy catches up and the rising edge has lasted a
    // single frame.
    brain->UpdateContext(me, terrain, 0.1);
    EXPECT_EQ(c->unit_flag_previous, 1);
    me->Game_Flags &= ~UNIT_FLAG_TARGETED;
    // The falling edge mirrors the rising one: the flag drops at once while its previous copy
    // still says 1.
    brain->UpdateContext(me, terrain, 0.1);
    EXPECT_EQ(c->unit_flag, 0);
    EXPECT_EQ(c->unit_flag_previous, 1);
}

TEST_F(Perception_Fixture, TargetAnglesAndBits)
{
    Stub_Unit *me = Unit(3, 0, 0);
    // Both units face along minus z, so the observer looks at the target and the target looks away
    // from it.
    Stub_Unit *ahead = Unit(4, 0, -40);   // units face along minus their third row
    CBrainContext *c = me->GetBrain();
    c->weapons_target = ahead;
    Brain(3)->GetWeaponsTargetInformation(me, c);
    EXPECT_FLOAT_EQ(c->target_distance, 40);
    EXPECT_TRUE(c->target_bits & CONTACT_FACES_TARGET);
    EXPECT_TRUE(c->target_bits & CONTACT_TARGET_AVERTED) << "the target faces away from the unit";
    // The unit is unarmed here, so this bit does not depend on carrying a weapon.
    EXPECT_TRUE(c->target_bits & CONTACT_IN_RANGE);
    EXPECT_EQ(c->target_visible, 1);
    EXPECT_NEAR(c->target_point.z, -40, 1e-9);
    c->weapons_target = nullptr;
    // A second call on the same context, whose bits are still set from the first: losing the
    // target has to clear them.
    Brain(3)->GetWeaponsTargetInformation(me, c);
    EXPECT_EQ(c->weapons_target, nullptr);
    EXPECT_EQ(c->target_bits & (CONTACT_FACES_TARGET | CONTACT_IN_RANGE), 0);
}

TEST_F(Perception_Fixture, WeaponChoice)
{
    Stub_Unit *u = Unit(3, 0, 0);
    EXPECT_EQ(manager->PickWeapon(u), -1) << "no weapons";
    // Weapons are numbered in the order they are fitted, so this is 0, and the melee weapon is not
    // offered by PickWeapon. Its last argument, the ammunition, is 0, which does not stop
    // PickHand2Hand from choosing it.
    u->Arm(WEAPON_KIND_MELEE, 50, 1, 0);
    u->Arm(WEAPON_KIND_RANGED, 10, 2, 0);
    EXPECT_EQ(manager->PickWeapon(u), -1) << "a ranged weapon without ammunition";
    EXPECT_EQ(manager->PickHand2Hand(u), 0);
    u->Arm(WEAPON_KIND_RANGED, 10, 2, 5);
    u->Arm(WEAPON_KIND_TWO_HANDED, 10, 2, 5);
    // Both score 2 x 10 x 10 = 200, and the tie goes to index 2. The first ranged weapon, index 1,
    // is still out for want of ammunition.
    EXPECT_EQ(manager->PickWeapon(u), 2) << "equal scores: the lower index";
    u->GetWeapon(2)->AddLRU(1);
    EXPECT_EQ(manager->PickWeapon(u), 3) << "the used weapon scores less";
    u->Arm(WEAPON_KIND_RANGED, 20, 1, 5);
    EXPECT_EQ(manager->PickWeapon(u), 4) << "rate x amount squared: 400 over 200";
}

TEST_F(Perception_Fixture, WeakestAndStrongestEnemies)
{
    Stub_Unit *me = Observer(3);
    Stub_Unit *seen = Unit(4, 0, 0), *unseen = Unit(4, 0, 0, false), *mate = Unit(3, 0, 0);
    seen->SetArmor(900);
    unseen->SetArmor(1);
    mate->SetArmor(50);
    // The unseen enemy has the lowest armor by far, so it would be the weakest if it were not left
    // out. The friend's 50 is likewise below the enemy's 900.
    Fill(me, {{seen, 1}, {unseen, 0}, {mate, 1}});
    // Even the strongest enemy here comes to 900 x 0.001 = 0.9, so it still qualifies as the
    // weakest.
    EXPECT_EQ(manager->FindWeakestEnemy(me), seen) << "900 x 0.001 is below 1";
    EXPECT_EQ(manager->FindStrongestEnemy(me), seen);
    EXPECT_EQ(manager->FindStrongestFriendly(me), mate);
    Vector_3D_Class centre;
    ASSERT_TRUE(manager->GetEnemyCentroid(me, centre));
    EXPECT_NEAR(centre.x, 0, 1e-9);
    Fill(me, {});
    me->GetBrain()->target_point = Vector_3D_Class(7, 0, 9);
    // An empty array is not a failure: the call succeeds with the remembered point. It fails for a
    // null unit, below.
    ASSERT_TRUE(manager->GetEnemyCentroid(me, centre));
    EXPECT_EQ(centre.x, 7) << "no enemies: the last known target point";
    EXPECT_EQ(centre.z, 9);
    EXPECT_FALSE(manager->GetEnemyCentroid(nullptr, centre));
    EXPECT_EQ(manager->FindWeakestEnemy(Unit(3, 0, 0)), nullptr) << "no radar";
}

TEST_F(Perception_Fixture, TheRadarRangeFollowsTheAlertLevel)
{
    Stub_Unit *me = Observer(3);
    CRadar *radar = me->GetBrain()->radar;
    ASSERT_NE(radar, nullptr);
    // The new range reaches a radar that is already fitted at once; no simulation step is run in
    // between.
    manager->SetDefcon(3, 3);
    EXPECT_FLOAT_EQ(radar->GetRange(), 250);
    manager->SetDefcon(3, 2);
    EXPECT_FLOAT_EQ(radar->GetRange(), 150);
    manager->SetDefcon(3, 5);
    EXPECT_FLOAT_EQ(radar->GetRange(), 400);
}

TEST_F(Perception_Fixture, SensorControlsAtTheEdgeLevels)
{
    // Levels on both sides of each edge: -4 and 5 still get the line of sight sensor, -5 and 6 do
    // not. The radar is fitted at all four, even where no sensor is.
    struct Case {
        int level;
        bool plain_sensor, line_of_sight, magnetic;
    } cases[] = {{-5, false, false, false}, {-4, true, true, false}, {5, true, true, true}, {6, true, false, false}};
    for (const Case &k : cases) {
        // A fresh unit for each level, so nothing fitted for the level before is left on it.
        Stub_Unit *u = Unit(3, 0, 0);
        u->FitSensorControl(new CSensorControl(u, k.level, nullptr, nullptr));
        CSensorControl *s = u->GetSensorControlPanel();
        EXPECT_NE(u->GetBrain()->radar, nullptr) << k.level;
        EXPECT_EQ(s->GetPlainSensor() != nullptr, k.plain_sensor) << k.level;
        EXPECT_EQ(s->GetLineOfSightSensor() != nullptr, k.line_of_sight) << k.level;
        EXPECT_EQ(s->GetMagneticSensor() != nullptr, k.magnetic) << k.level;
    }
}

TEST_F(Perception_Fixture, AutoSetOffStopsTheSide)
{
    Stub_Unit *u = Unit(3, 0, 0);
    manager->Auto_Set(3, false);
    // This flag belongs to the side's brain, while the one cleared just below belongs to the
    // unit's context.
    EXPECT_FALSE(Brain(3)->active);
    EXPECT_FALSE(u->IsFiringWeapon());
    u->GetBrain()->active = 0;
    Brain(3)->give_order(u, ORDER_STAND, 0, 0, nullptr, nullptr, nullptr);
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(u->Queued(), 1) << "a side switched off runs no orders";
    // The order given while the side was off has waited in the queue, and one step after switching
    // on is enough to run it.
    manager->Auto_Set(3, true);
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(u->Queued(), 0);
}

TEST_F(Perception_Fixture, OnlyAnAwakeAIHandsOutTactics)
{
    // The tactics have to be registered first, or there would be nothing to hand out once the AI
    // wakes.
    manager->tactical_manager->Initialize_Terrain_Tactics();
    Stub_Unit *u = Unit(3, 0, 0);
    CBrainContext *c = u->GetBrain();
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(c->control_mode, CONTROL_USER);
    EXPECT_EQ(c->tactic, nullptr) << "asleep: the unit only follows its orders";
    Global_AI_Awake = true;
    manager->Simulate(terrain, 0.1);
    ASSERT_NE(c->tactic, nullptr);
    EXPECT_STREQ(c->tactic->Name, "GearPatrol1");
    // The mode is looked at after a second step, when the tactic handed out by the first is
    // already in place.
    manager->Simulate(terrain, 0.1);
    EXPECT_EQ(c->control_mode, CONTROL_TACTICAL);
}

} // namespace

} // namespace perception_test

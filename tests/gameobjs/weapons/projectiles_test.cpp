// Projectiles after they leave the weapon: the range limit, the owner that
// is never hit, the water crossing, the beam's three frames; blasts with
// their victims, front and push; missiles' acceleration, trail codes, fall
// and blasts; grenades' fuse, bounce and bursts. Over the default flat
// terrain, particles off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dynamics/particles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/grenade.h"
#include "gameobjs/weapons/missile.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/frame_counter.h"
#include "render/graphbuf.h"
#include "render/light.h"
#include "render/object_flags.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/support/box_mesh.h"
#include "tests/support/recording_camera.h"

namespace projectiles_test {

namespace {

// Builds an unrotated transform at a point. A projectile placed with it flies along world -z when
// its velocity is (0, 0, -v).
Matrix_3D_Class At(double x, double y, double z)
{
    return Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, y, z));
}

// An object that records the hits and pushes it takes.
struct Victim : Hierarchy_Object_Class {
    explicit Victim(const char *name) : Hierarchy_Object_Class(nullptr, name) {}
    // Only records, and does not call the base, so whatever the base does with damage never
    // happens here: a victim dies in these tests only when a test calls InstantDeath. The damage
    // is kept as its packed word so that it can be compared or split into kinds and amount later.
    void TakeHit(DAMAGE_TYPE damage, int mask, bool, CBullet *bullet) override
    {
        hits.push_back(Damage_Word(damage));
        masks.push_back(mask);
        from = bullet;
    }
    void ApplyImpactForce(Vector_3D_Class force) override
    {
        // The squared length filters out zero forces, so an empty `pushes` means that no real push
        // came, even if this method was called with a zero vector.
        if (force.Dot_Product(force) > 0)
            pushes.push_back(force);
    }
    std::vector<uint32_t> hits;
    std::vector<int> masks;
    std::vector<Vector_3D_Class> pushes;
    // The last bullet that hit, kept for comparison only; the victim takes no reference on it.
    CBullet *from = nullptr;
};

// Swaps the global Terrain for a private one for the length of a test, and owns the objects handed
// to Keep. Objects that a test creates without Keep have to be released, or handed on, by the test
// itself.
class Projectiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Water_Initialize();
        savedTerrain = Terrain;
        Terrain = &terrain;
        // False gives the map with ground and gravity that most tests here fly over; the tests in
        // space build a second terrain with true.
        terrain.DefaultMap(false);
        ResetCollisionTable();
    }
    void TearDown() override
    {
        // The kept objects go while Terrain still points at the test's own terrain, so a
        // destructor that looks at the global finds the world its object lived in.
        for (Ref_Class *o : held)
            o->Release();
        Terrain = savedTerrain;
        // The heap is global and outlives the fixture, so it is flushed here rather than left
        // holding entries for the next test.
        SortingHeap.Flush();
    }
    template <class T>
    T *Keep(T *o)
    {
        // Takes over the reference that `new` created and adds none. An object that is also given
        // to a terrain list needs its own Add_Ref first, because the list drops a reference of its
        // own when it lets the object go.
        held.push_back(o);
        return o;
    }
    Victim *Make_Victim(double x, double y, double z)
    {
        Victim *v = Keep(new Victim("victim"));
        v->Transform = At(x, y, z);
        return v;
    }
    // The blasts registered with the terrain so far.
    std::vector<CExplosion *> Blasts()
    {
        // The list holds all projectile elements, so the cast picks out the blasts and skips the
        // rest. The pointers returned are borrowed: they stay good only as long as the list or
        // someone else holds the blasts. The list keeps the position of the walk itself, so walks
        // must not be nested.
        std::vector<CExplosion *> found;
        COLLISION_LIST *list = terrain.GetCollisionList(CTerrain::PROJECTILE_ELEMENTS);
        for (CCollElement **e = list->Begin(); e; e = list->Next())
            if (CExplosion *b = dynamic_cast<CExplosion *>((*e)->GetObject()))
                found.push_back(b);
        return found;
    }
    // One frame of a projectile outside the collision pass.
    static void Step(CBullet *b, double dt)
    {
        // Simulate works out the movement of the frame and PostSimulate applies it to the
        // transform. Tests that need a hit between the two call them separately, with Collided in
        // the middle.
        b->Simulate(dt);
        b->PostSimulate(dt);
    }

    CTerrain terrain;
    CTerrain *savedTerrain = nullptr;
    std::vector<Ref_Class *> held;
};

} // namespace

// --- Projectile ------------------------------------------------------------------

TEST_F(Projectiles, ARoundAtItsRangeFliesOnOneUnitMoreEndsIt)
{
    // The limit given to SetMaxDistance is a squared distance, so 100 means 10 units. (10, 0) and
    // (6, 8) both give exactly 100 and fly on; (10, 1) gives 101 and (6, 8.1) gives 101.61, and
    // both end.
    struct Case {
        double x, y;
        bool alive;
    } cases[] = {{10, 0, true}, {10, 1, false}, {0, 0, true}, {6, 8, true}, {6, 8.1, false}};
    for (const Case &c : cases) {
        CBullet *b = Keep(new CBullet(nullptr, nullptr));
        b->SetMaxDistance(100);
        b->SetOrigin(Vector_3D_Class(500, 20, 500));
        b->Transform = At(500 + c.x, 20 + c.y, 500);
        Vector_3D_Class v(0, 0, -10);
        b->SetVelocity(v);
        // The range is judged from the position before this frame's step. With the step of one
        // unit along z included, the (10, 0) case would give 101 and end.
        b->Simulate(0.1);
        EXPECT_EQ(b->IsAlive(), c.alive) << c.x << " " << c.y;
        if (c.alive) {
            // Velocity times time: -10 * 0.1 = -1, held in the movement matrix and not yet applied
            // to the transform.
            EXPECT_EQ(b->Get_Movement()->p[2], -1.0) << "the step of the frame";
        }
    }
}

TEST_F(Projectiles, ARoundFliesAlongItsOwnFrameAndEndsOffTheMap)
{
    CBullet *b = Keep(new CBullet(nullptr, nullptr));
    // A quarter turn about the vertical. The velocity is in the round's own frame, so -z there
    // becomes world x, and 50 * 0.1 = 5 units are covered with no change in height.
    b->Transform = Matrix_3D_Class(M_PI / 2, 0, 0, Vector_3D_Class(100, 20, 100));
    b->SetOrigin(b->Transform.Position());
    b->SetVelocity(0.0f, 0.0f, -50.0f);
    Step(b, 0.1);
    const Vector_3D_Class moved = b->Transform.Position() - Vector_3D_Class(100, 20, 100);
    EXPECT_NEAR(std::sqrt(moved.Dot_Product(moved)), 5.0, 1e-9);
    EXPECT_NEAR(moved.y, 0.0, 1e-9);
    // Only the size along x is checked, not the sign, so the test does not depend on which way a
    // positive angle turns.
    EXPECT_GT(std::fabs(moved.x), 4.9) << "turned a quarter round, it flies along x";
    EXPECT_TRUE(b->IsAlive());
    b->Transform = At(-5, 20, 100);
    // The largest limit rules out the range as the cause of death: from x = 100 to x = -5 the
    // squared distance is only 11025, so the round can end here only for leaving the map.
    b->SetMaxDistance(0xFFFFFFFFu);
    Step(b, 0.1);
    EXPECT_FALSE(b->IsAlive()) << "off the map";
}

TEST_F(Projectiles, ARoundSplashesOnlyInTheFrameItCrossesTheWater)
{
    // The water level is a static shared by all tests, so it is saved here and put back at the
    // end.
    const float savedLevel = psPARTICLE::WATER_LEVEL;
    psPARTICLE::WATER_LEVEL = 9;
    CBullet *b = Keep(new CBullet(nullptr, nullptr));
    // Pitched a quarter turn so that the round's own -z points straight down. It falls 20 * 0.1 =
    // 2 units a frame: the first step goes from 12 to 10, still above the level of 9, and the next
    // from 10 to 8, across it.
    b->Transform = Matrix_3D_Class(0, M_PI / 2, 0, Vector_3D_Class(100, 12, 100));
    b->SetOrigin(b->Transform.Position());
    b->SetVelocity(0.0f, 0.0f, -20.0f);
    Step(b, 0.1);
    ASSERT_LT(b->Transform.p[1], 12.0) << "it flies down";
    EXPECT_FALSE(b->HitWater());
    bool crossedBefore = false;
    for (int i = 0; i < 5 && !b->HitWater(); ++i) {
        const double before = b->Transform.p[1];
        Step(b, 0.1);
        // Overwritten on each pass, so after the loop it describes the last step alone, the one
        // after which HitWater became true. A mark set a frame late would leave it false.
        crossedBefore = before > 9 && b->Transform.p[1] < 9;
    }
    EXPECT_TRUE(b->HitWater());
    EXPECT_TRUE(crossedBefore) << "marked in the frame it crossed";

    // A round under the water from the start never splashes.
    CBullet *deep = Keep(new CBullet(nullptr, nullptr));
    deep->Transform = Matrix_3D_Class(0, M_PI / 2, 0, Vector_3D_Class(100, 5, 100));
    deep->SetVelocity(0.0f, 0.0f, -20.0f);
    Step(deep, 0.1);
    EXPECT_FALSE(deep->HitWater());
    psPARTICLE::WATER_LEVEL = savedLevel;
}

TEST_F(Projectiles, TheOwnerIsNeverHitItsAlliesAre)
{
    // The entities are made without Keep, so the test gives up their references itself at the end.
    Entity_Class *owner = new Entity_Class(false);
    Entity_Class *ally = new Entity_Class(false);
    CBullet *b = Keep(new CBullet(nullptr, owner));
    double t = 0;
    EXPECT_FALSE(b->CollisionAllowed(owner, t, false));
    EXPECT_TRUE(b->CollisionAllowed(ally, t, false));
    // The round is passed to its own check to stand for a projectile: being one is no ground for
    // refusal, being the owner is.
    EXPECT_TRUE(b->CollisionAllowed(b, t, false)) << "other projectiles too";
    EXPECT_EQ(b->GetDontHitMe(), owner);
    // A hit ends the round.
    b->Collided(ally);
    EXPECT_FALSE(b->IsAlive());
    ally->Release();
    owner->Release();
}

TEST_F(Projectiles, ABeamSegmentLivesThreeSimulatePasses)
{
    CTeleportedBullet *b = Keep(new CTeleportedBullet(nullptr, nullptr));
    // No velocity has been set and no frame has run, so the one-unit step along -z comes from the
    // constructor. The life is counted in passes: two leave the segment alive and the third ends
    // it.
    EXPECT_EQ(b->Get_Movement()->p[2], -1.0);
    b->Simulate(0.1);
    b->Simulate(0.1);
    EXPECT_TRUE(b->IsAlive());
    b->Simulate(0.1);
    EXPECT_FALSE(b->IsAlive());
}

// --- Blasts ----------------------------------------------------------------------

TEST_F(Projectiles, ABlastReachesItsVictimsAsItsFrontArrives)
{
    const Vector_3D_Class centre(1000, 30, 1000);
    CExplosion *blast = Keep(new CExplosion(nullptr, nullptr, nullptr, centre, 1.0f, 40.0f));
    // The word packs the kind bits with the amount shifted above them. The amount goes in as 25
    // and is expected to reach the victims as 50.
    blast->SetHitPoints(Damage_From_Word(DAMAGE_HAYWIRE | (25u << DAMAGE_AMOUNT_SHIFT)));
    const Vector_3D_Class ground = blast->Transform.Position();
    EXPECT_EQ(ground.y, 28.0) << "lowered by 2";
    // The front moves at 60 units a second and the blast lives until it has crossed the radius: 40
    // / 60 = 0.667 s. The arrival times below follow from the same speed: 12 / 60 = 0.2 s and 30 /
    // 60 = 0.5 s.
    EXPECT_NEAR(blast->GetLife(), 40.0 / 60, 1e-6);

    Victim *atCentre = Make_Victim(ground.x, ground.y, ground.z);
    Victim *near = Make_Victim(ground.x + 12, ground.y, ground.z);
    Victim *far = Make_Victim(ground.x, ground.y, ground.z - 30);
    const double dt = 0.01;
    // Victims are gathered in the first pass only, so Collided is called between the first
    // Simulate and its PostSimulate. `near` is passed twice to show that a repeated contact adds
    // no second record.
    blast->Simulate(dt);
    for (Victim *v : {atCentre, near, far, near})
        blast->Collided(v);
    EXPECT_EQ(blast->GetVictimCount(), 3) << "one record per object";
    blast->PostSimulate(dt);   // the first pass only clears its flag
    EXPECT_TRUE(atCentre->hits.empty());
    blast->Simulate(dt);
    // The sphere shrinks from the blast's radius to 0.1, so later collision passes find nothing
    // more around it, while the recorded victims still wait for the front.
    EXPECT_EQ(blast->Get_bSphere().radius, 0.1) << "no more victims after the first pass";

    // -1 marks a victim not yet hit, so only the first frame with a hit is kept for each.
    std::vector<double> hitTime(3, -1);
    double t = 0;
    // The loop starts with PostSimulate because the matching Simulate has already run above. 80
    // frames of 0.01 s make 0.8 s, more than the life of 0.667 s, so the cap matters only if the
    // blast fails to end.
    for (int f = 0; f < 80 && blast->IsAlive(); ++f) {
        blast->PostSimulate(dt);
        t += dt;
        Victim *vs[3] = {atCentre, near, far};
        for (int i = 0; i < 3; ++i)
            if (!vs[i]->hits.empty() && hitTime[i] < 0)
                hitTime[i] = t;
        blast->Simulate(dt);
    }
    EXPECT_NEAR(hitTime[0], dt, 1e-9) << "at once";
    // The front is tested once a frame, so a hit may show up one frame away from the exact time.
    EXPECT_NEAR(hitTime[1], 0.2, dt + 1e-6);
    EXPECT_NEAR(hitTime[2], 0.5, dt + 1e-6);
    for (Victim *v : {atCentre, near, far}) {
        ASSERT_EQ(v->hits.size(), 1u);
        EXPECT_EQ(Damage_Amount(Damage_From_Word(v->hits[0])), 50u) << "twice the amount";
        // The side bits are masked off, which leaves the kinds to compare with those put in.
        EXPECT_EQ(Damage_Kinds(Damage_From_Word(v->hits[0])) & ~DAMAGE_SIDE_MASK, DAMAGE_HAYWIRE);
        EXPECT_EQ(v->masks[0], 14);
        EXPECT_EQ(v->from, blast);
    }
    EXPECT_TRUE(atCentre->pushes.empty()) << "no push at the centre";
    EXPECT_TRUE(far->pushes.empty()) << "the front arrives after the push time";
    // The near victim is pushed away and up for the 0.1 s left of its 0.3.
    ASSERT_FALSE(near->pushes.empty());
    // The push is a force of 6000, so the sum of force times frame time, divided by 6000, gives
    // the seconds it acted. The front arrives at 0.2 s and pushing stops at 0.3 s, which leaves
    // 0.1 s. The far victim is reached at 0.5 s, too late for any.
    Vector_3D_Class impulse(0, 0, 0);
    for (const Vector_3D_Class &p : near->pushes)
        impulse = impulse + dt * p;
    EXPECT_NEAR(std::sqrt(impulse.Dot_Product(impulse)) / 6000, 0.1, dt + 1e-6);
    EXPECT_GT(impulse.x, 0);
    // The victim lies along x at the blast's own height, so the whole vertical part comes from the
    // bias. It equals the horizontal part, which makes the push rise at 45 degrees.
    EXPECT_NEAR(impulse.x, impulse.y, 1e-6) << "the upward bias";
    EXPECT_FALSE(blast->IsAlive()) << "ends once its front has crossed its radius";
    EXPECT_EQ(blast->GetVictimCount(), 0) << "and lets its victims go";
}

TEST_F(Projectiles, ABlastsLightIsTheCamerasUntilTheBlastEnds)
{
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    Camera_Class *saved = Global_Camera;
    {
        Recording_Camera camera{buffer};   // holds its own reference to the buffer
        Global_Camera = &camera;
        const int before = camera.GetTotalLights();
        // The constructor adds a light to whatever Global_Camera points at, so the camera must be
        // in place before the blast is made. The new light sits at the old count in the array.
        CExplosion *blast = Keep(new CExplosion(nullptr, nullptr, nullptr, Vector_3D_Class(500, 20, 500), 1, 18));
        ASSERT_EQ(camera.GetTotalLights(), before + 1);
        CLight_Class *light = camera.GetLightArray()[before];
        // References run one way: the camera holds the light and the light holds the blast, while
        // the blast takes no reference on the light. That way the two do not keep each other in
        // being.
        EXPECT_EQ(light->Get_Ref_Count(), 1) << "the camera's";
        EXPECT_EQ(blast->Get_Ref_Count(), 2) << "the test's and the light's";
        EXPECT_TRUE(light->IsAlive());
        blast->InstantDeath();
        EXPECT_FALSE(light->IsAlive());
        // Ending the blast marks the light dead but leaves it with the camera. Removing it drops
        // its last reference, which in turn gives up the blast's, so the count falls from 2 to 1.
        // `light` must not be used after this.
        camera.Remove_Light(light);
        EXPECT_EQ(blast->Get_Ref_Count(), 1);
        // Put back before the scope closes, since the camera is a local and the global would
        // otherwise point at a destroyed object.
        Global_Camera = saved;
    }
    buffer->Release();
}

TEST_F(Projectiles, TheSeventeenthObjectIsIgnored)
{
    CExplosion *blast = Keep(new CExplosion(nullptr, nullptr, nullptr, Vector_3D_Class(500, 20, 500), 1, 18));
    EXPECT_NEAR(blast->GetLife(), 0.3, 1e-6);
    std::vector<Victim *> victims;
    // Collided is called directly, so distance plays no part and the table's capacity of 16 alone
    // decides who is recorded. The order of contact counts: the first 16 stay and the last is
    // dropped.
    for (int i = 0; i < 17; ++i) {
        victims.push_back(Make_Victim(500 + i, 18, 500));
        blast->Collided(victims.back());
    }
    // A null object, which stands for the ground, has no record either.
    blast->Collided(nullptr);
    EXPECT_EQ(blast->GetVictimCount(), 16);
    EXPECT_EQ(blast->GetVictim(15).object, victims[15]);
    // The ignored object has the test's reference alone, while a recorded one has the blast's as
    // well. InstantDeath gives the recorded references back at once, without waiting for the blast
    // to be destroyed.
    EXPECT_EQ(victims[16]->Get_Ref_Count(), 1);
    EXPECT_EQ(victims[15]->Get_Ref_Count(), 2);
    blast->InstantDeath();
    EXPECT_EQ(victims[15]->Get_Ref_Count(), 1);
}

TEST_F(Projectiles, InSpaceABlastIsNotLoweredAndPushesStraight)
{
    CTerrain space;
    space.DefaultMap(true);
    // The blast asks the global Terrain whether it is in space, so the switch comes before it is
    // built. `space` is a local, so the global must be put back before the test returns.
    Terrain = &space;
    CExplosion *blast = Keep(new CExplosion(nullptr, nullptr, nullptr, Vector_3D_Class(500, 20, 500), 1, 18));
    EXPECT_EQ(blast->Transform.p[1], 20.0);
    Victim *v = Make_Victim(506, 20, 500);
    blast->Collided(v);
    const Vector_3D_Class push = blast->GetVictim(0).push;
    // The offset (6, 0, 0) is normalised to a length just under 1 and scaled by 6000, giving
    // 5999.9994. In space there is no upward bias, so the vertical part stays exactly zero.
    EXPECT_NEAR(push.x, 6000 * 0.9999999, 1e-3);
    EXPECT_EQ(push.y, 0.0);
    Terrain = &terrain;
}

TEST_F(Projectiles, AVictimWhoseOriginLiesBeyondTheRadiusIsStillHit)
{
    // A missile's small blast against a unit whose sphere reaches into it.
    CExplosion *blast = Keep(new CExplosion(nullptr, nullptr, nullptr, Vector_3D_Class(500, 20, 500), 1, 3));
    blast->SetHitPoints(Damage_From_Word(10u << DAMAGE_AMOUNT_SHIFT));
    Victim *v = Make_Victim(506.5, 18, 500);
    blast->Simulate(0.05);
    blast->Collided(v);
    blast->PostSimulate(0.05);
    for (int f = 0; f < 10 && blast->IsAlive(); ++f) {
        blast->Simulate(0.05);
        blast->PostSimulate(0.05);
    }
    EXPECT_FALSE(blast->IsAlive());
    EXPECT_EQ(v->hits.size(), 1u);
}

TEST_F(Projectiles, AVictimThatDiesFirstIsPushedNotHit)
{
    CExplosion *blast = Keep(new CExplosion(nullptr, nullptr, nullptr, Vector_3D_Class(500, 20, 500), 1, 18));
    blast->SetHitPoints(Damage_From_Word(10u << DAMAGE_AMOUNT_SHIFT));
    Victim *v = Make_Victim(506, 18, 500);
    blast->Simulate(0.01);
    blast->Collided(v);
    blast->PostSimulate(0.01);
    // The victim is 6 units away, so the front is due at 0.1 s and it dies well before that. Its
    // memory stays valid through the references held on it. The 20 frames run to about 0.2 s, past
    // the arrival but inside the 0.3 s of pushing.
    v->InstantDeath();
    for (int f = 0; f < 20; ++f) {
        blast->Simulate(0.01);
        blast->PostSimulate(0.01);
    }
    EXPECT_TRUE(v->hits.empty());
    EXPECT_FALSE(v->pushes.empty());
}

TEST_F(Projectiles, TheCollisionPassFindsABlastsVictimsOnce)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("box", 1, material);
    // The blast is made at height 14 and lowered to 12, level with this victim and 5 units from
    // it, well inside the radius of 18.
    Victim *v = Make_Victim(505, 12, 500);
    v->Attach_Geometry(mesh, 1);
    v->Set_bSphere(0, 0, 0, 1.8f);
    // One reference for the terrain's list, beside the one that Keep releases.
    v->Add_Ref();
    terrain.AddToCollisionList(v, false, true, false);
    CExplosion *blast = new CExplosion(nullptr, nullptr, nullptr, Vector_3D_Class(500, 14, 500), 1, 18);
    blast->SetHitPoints(Damage_From_Word(10u << DAMAGE_AMOUNT_SHIFT));
    blast->Add_Ref();
    Keep(blast);
    terrain.AddToBulletList(blast, true, false);
    // Runs 40 * 0.02 = 0.8 s, beyond the blast's life of 18 / 60 = 0.3 s. The blast stays in the
    // list for several passes, so a victim found again in a later one would show up as a second
    // hit.
    for (int f = 0; f < 40; ++f) {
        ++FrameCounter;
        terrain.CollisionSolver(0.02);
    }
    EXPECT_EQ(v->hits.size(), 1u);
    EXPECT_FALSE(blast->IsAlive());
    EXPECT_TRUE(Blasts().empty()) << "the list dropped the spent blast";
    // The dead victim gets one more pass so that the terrain can let it go before the test gives
    // up its own references on the mesh and the material.
    v->InstantDeath();
    ++FrameCounter;
    terrain.CollisionSolver(0.02);
    mesh->Release();
    material->Release();
}

// --- Missiles --------------------------------------------------------------------

TEST_F(Projectiles, AMissileAcceleratesToCruiseSpeedInAnEighthOfItsRange)
{
    CMissile *m = Keep(new CMissile(nullptr, nullptr, 10, nullptr));
    EXPECT_EQ(m->GetVelocity().z, -0.005);
    m->Transform = At(500, 50, 500);
    m->SetOrigin(m->Transform.Position());
    Vector_3D_Class cruise(0, 0, -100);
    // Sets the speed to reach, not the present one: the missile still starts from -0.005 and has
    // to work up to 100.
    m->SetVelocity(cruise);
    // The limit is squared, so the range is 400 units and an eighth of it is 50. Reaching 100
    // within 50 units takes 100 * 100 / (2 * 50) = 100 units a second squared, and so 100 / 100 =
    // 1 s, or about 1000 frames of 0.001 s.
    m->SetMaxDistance(400 * 400);
    const double dt = 0.001;
    int frames = 0;
    // The frame cap ends the loop if the missile never reaches its speed; the checks after it then
    // fail instead of the test hanging.
    while (m->GetVelocity().z > -100 && frames < 5000) {
        Step(m, dt);
        ++frames;
    }
    EXPECT_FLOAT_EQ(m->GetAcceleration(), 100.0f);
    EXPECT_EQ(m->GetVelocity().z, -100.0);
    EXPECT_NEAR(frames * dt, 1.0, 2 * dt);
    EXPECT_NEAR(500 - m->Transform.p[2], 50.0, 0.2);
    Step(m, dt);
    EXPECT_EQ(m->GetVelocity().z, -100.0) << "no faster than cruise";

    // With a cruise speed of zero there is nothing to accelerate to, and the missile keeps its
    // small starting speed.
    CMissile *idle = Keep(new CMissile(nullptr, nullptr, 10, nullptr));
    Vector_3D_Class none(0, 0, 0);
    idle->SetVelocity(none);
    for (int f = 0; f < 100; ++f)
        idle->Simulate(0.01);
    EXPECT_EQ(idle->GetVelocity().z, -0.005);
}

TEST_F(Projectiles, TrailCodesNameTheTrailAndTheBlast)
{
    // The last decimal digit of a code is the blast size, taken even from a code that is not
    // valid: 83 gives 3 and 4294967295 gives 5. The digits before it pick the row, so 21 uses
    // TrailTable[2]. An invalid code falls back to colour 0 and blast style 0.
    struct Case {
        unsigned code;
        bool valid;
        uint32_t colour;
        int blastStyle;
        unsigned size;
    } cases[] = {{21, true, 0x969696, 1, 1}, {83, false, 0, 0, 3}, {0, true, 0, 0, 0},
                 {62, true, 0x323232, 4, 2}, {13, false, 0, 0, 3}, {0xFFFFFFFFu, false, 0, 0, 5}};
    for (const Case &c : cases) {
        EXPECT_EQ(Trail_Code_Valid(c.code), c.valid) << c.code;
        // 7 here, and 9 for the size below, match no expected result, so a function that left its
        // output untouched would fail the check.
        unsigned int colour = 7;
        GetTrailEffect(c.code, colour);
        EXPECT_EQ(colour, c.colour) << c.code;
        CMissile *m = Keep(new CMissile(nullptr, nullptr, 10, nullptr));
        m->SetExplosion(c.code);
        unsigned char size = 9;
        EXPECT_EQ(m->GetParticleExplosion(size), &ExplodeStyle[c.blastStyle]) << c.code;
        EXPECT_EQ(size, c.size) << c.code;
    }
    EXPECT_EQ(TrailTable[2].trailStyle, 3) << "code 21: the MTBA trail";
}

TEST_F(Projectiles, AMissileBlowsUpWithItsWordAndRadiusWhereItHits)
{
    Entity_Class *owner = new Entity_Class(false);
    Victim *struck = Make_Victim(400, 30, 395);
    // A null object means that the ground was struck. Both ways must give the same blast and
    // differ only in Collided_Flag. The casts give the two list elements one type.
    for (Object_Class *what : {static_cast<Object_Class *>(struck), static_cast<Object_Class *>(nullptr)}) {
        CMissile *m = Keep(new CMissile(nullptr, nullptr, 12, owner));
        m->Transform = At(400, 30, 400);
        m->SetHitPoints(Damage_From_Word(DAMAGE_SLUG | (40u << DAMAGE_AMOUNT_SHIFT)));
        // No collision pass runs here, so the first missile's blast is still listed when the
        // second bursts. The count is compared with the one before, and the newest blast is the
        // last in the list.
        const size_t before = Blasts().size();
        m->Collided(what);
        EXPECT_FALSE(m->IsAlive());
        EXPECT_EQ(m->Collided_Flag, what ? 1 : 0);
        const std::vector<CExplosion *> blasts = Blasts();
        ASSERT_EQ(blasts.size(), before + 1);
        CExplosion *b = blasts.back();
        EXPECT_EQ(Damage_Word(b->GetHitPoints()), DAMAGE_SLUG | (40u << DAMAGE_AMOUNT_SHIFT));
        EXPECT_EQ(b->Get_bSphere().radius, 12.0);
        EXPECT_EQ(b->GetDontHitMe(), owner);
        EXPECT_EQ(b->Transform.p[1], 28.0);
        // The missile hands the new blast over to the terrain's list and keeps no reference. The
        // blast must not be given to Keep, which would release the list's reference.
        EXPECT_EQ(b->Get_Ref_Count(), 1) << "the list's alone";
    }
    owner->Release();
}

TEST_F(Projectiles, PastItsRangeAMissileFallsAndInSpaceBlowsUp)
{
    CMissile *m = Keep(new CMissile(nullptr, nullptr, 10, nullptr));
    m->Transform = At(500, 50, 500);
    // The missile is 100 units from its origin, 10000 squared against a limit of 100, so it is
    // past its range in its first frame.
    m->SetOrigin(Vector_3D_Class(500, 50, 600));
    m->SetMaxDistance(100);
    m->SetVelocity(0.0f, 0.0f, -100.0f);
    m->Simulate(0.1);
    EXPECT_TRUE(m->IsFalling());
    // Gravity of 20 units a second squared gives -20 * 0.1 = -2, and the drag factor then makes it
    // -1.982. In the other order the drag would have no vertical speed to act on.
    EXPECT_NEAR(m->GetVelocity().y, -2.0 * 0.991, 1e-9) << "gravity, then the drag";
    EXPECT_TRUE(m->IsAlive());

    CTerrain space;
    space.DefaultMap(true);
    Terrain = &space;
    CMissile *s = Keep(new CMissile(nullptr, nullptr, 10, nullptr));
    s->Transform = At(500, 50, 500);
    // In space nothing pulls a spent missile down, so passing the range ends it at once with a
    // blast, which is not lowered and stays at height 50.
    s->SetMaxDistance(100);
    s->Simulate(0.1);
    EXPECT_FALSE(s->IsAlive());
    COLLISION_LIST *list = space.GetCollisionList(CTerrain::PROJECTILE_ELEMENTS);
    CCollElement **e = list->Begin();
    ASSERT_NE(e, nullptr);
    CExplosion *blast = dynamic_cast<CExplosion *>((*e)->GetObject());
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->GetDontHitMe(), nullptr) << "a self-destruction's blast is nobody's";
    EXPECT_EQ(blast->Transform.p[1], 50.0);
    Terrain = &terrain;
}

// The target may be killed and let go by the world while a guided missile
// flies at it: the missile keeps it in being and still reads it, dead.
TEST_F(Projectiles, AGuidedMissileKeepsItsTargetReadableOnceTheWorldLetsItGo)
{
    Entity_Class *owner = new Entity_Class(false);
    // Made without Keep because the test itself gives up the creating reference further down; a
    // second release in TearDown would be one too many.
    Victim *target = new Victim("target");
    target->Transform = At(500, 50, 400);
    CGuidedMissile *m = Keep(new CGuidedMissile(nullptr, nullptr, 10, owner, target, 2.0));
    m->Transform = At(500, 50, 500);
    m->SetOrigin(m->Transform.Position());
    Step(m, 0.1);
    EXPECT_TRUE(m->IsAhead());
    target->InstantDeath();
    // Release returns the count that is left. The 1 shows that the missile took a reference of its
    // own when it was built, which is what makes reading `target` below valid.
    ASSERT_EQ(target->Release(), 1) << "the missile's reference is left";
    Step(m, 0.1);
    EXPECT_FALSE(target->IsAlive()) << "read dead, not freed";
    EXPECT_TRUE(m->IsAhead()) << "a dead target last ahead keeps its mark";
    owner->Release();
}

TEST_F(Projectiles, AGuidedMissileWithAJammedOrNoLauncherFliesStraight)
{
    Victim *target = Make_Victim(600, 50, 400);
    // The launcher is null, so there is no lock. The target stands 100 units to the side, and any
    // steering would show in x. The missile instead covers 50 * 0.1 = 5 units straight along -z,
    // from 500 to 495.
    CGuidedMissile *m = Keep(new CGuidedMissile(nullptr, nullptr, 10, nullptr, target, 2.0));
    m->Transform = At(500, 50, 500);
    m->SetOrigin(m->Transform.Position());
    Step(m, 0.1);
    EXPECT_EQ(m->GetVelocity().z, -50.0);
    EXPECT_NEAR(m->Transform.p[0], 500.0, 1e-9);
    EXPECT_NEAR(m->Transform.p[2], 495.0, 1e-9);
    EXPECT_EQ(target->Game_Flags & UNIT_FLAG_MISSILE_WARNING, 0u) << "no lock, no warning";
}

// --- The lock warning --------------------------------------------------------------

// A unit that guided missiles fly at, and the frames of the world around it:
// the unit's own step, then the collision pass, which steps the projectiles;
// the head-up display reads the warning after both.
class Lock_Warning : public Projectiles {
protected:
    void SetUp() override
    {
        // The base comes first: it installs the flat terrain in which the launcher, the target and
        // the missiles are then made.
        Projectiles::SetUp();
        launcher = Keep(new Entity_Class(false));
        target = Keep(new Entity_Class(false));
        Place_Target(500, 50, 400);
    }
    void Place_Target(double x, double y, double z)
    {
        target->Transform = At(x, y, z);
        // The world sphere is set by hand along with the transform, so that the two agree from the
        // first frame on.
        target->SetWorldSphere(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 2);
    }
    // A missile launched from (x, y, z) along -z at `turnRate`, flying in
    // the collision pass.
    CGuidedMissile *Launch(double x, double y, double z, double turnRate = 2.0)
    {
        CGuidedMissile *m = Keep(new CGuidedMissile(nullptr, nullptr, 10, launcher, target, turnRate));
        // One reference for the bullet list and one for Keep. The tests read the missile after the
        // list has dropped it, to see whether it is alive and where it ended.
        m->Add_Ref();
        m->Transform = At(x, y, z);
        m->SetOrigin(m->Transform.Position());
        terrain.AddToBulletList(m, true, false);
        return m;
    }
    bool Warned() const { return (target->Game_Flags & UNIT_FLAG_MISSILE_WARNING) != 0; }
    // The unit steps before the missiles, as in the game's frame, so a warning lowered in the
    // unit's step has to be raised again by a missile still flying. The result is what stands
    // after both.
    bool Frame(double dt = 0.1)
    {
        ++FrameCounter;
        target->Simulate(dt);
        terrain.CollisionSolver(dt);
        return Warned();
    }

    Entity_Class *launcher = nullptr;
    Entity_Class *target = nullptr;
};

// A missile that cannot turn flies past its target and off the map: the
// warning is up while it flies and goes with it.
TEST_F(Lock_Warning, AMissileFlownOffTheMapTakesTheWarningWithIt)
{
    // Starts 8 units in front of the unit with a turn rate of zero, so it cannot come back once it
    // has passed. At 50 units a second it needs about 82 frames of 0.1 s for the 408 units to the
    // map's edge, well under the cap of 200.
    CGuidedMissile *m = Launch(500, 50, 408, 0.0);
    EXPECT_TRUE(Frame()) << "flying at the unit";
    int frames = 1;
    while (m->IsAlive() && frames < 200) {
        // Checked at the top of the loop, so it looks at the state left by a frame that the
        // missile survived. The frame in which it ends is checked after the loop.
        EXPECT_TRUE(Warned()) << "frame " << frames;
        Frame();
        ++frames;
    }
    ASSERT_FALSE(m->IsAlive()) << "never left the map";
    EXPECT_LT(m->Transform.p[2], 0.0) << "off the map's edge";
    EXPECT_FALSE(Warned()) << "the frame it went";
    EXPECT_FALSE(Frame()) << "the frame after";
    EXPECT_FALSE(Frame());
}

// A missile past its range falls: it no longer flies at the unit, and the
// warning is down from the frame its fall begins.
TEST_F(Lock_Warning, AMissilePastItsRangeFallsAndTheWarningGoes)
{
    CGuidedMissile *m = Launch(500, 50, 900);
    // A range of 20 units, given squared, while the unit is 500 away: the missile runs out of
    // range long before it could hit.
    m->SetMaxDistance(20 * 20);
    for (int frame = 0; frame < 20 && !m->IsFalling(); ++frame) {
        const bool warned = Frame();
        // The two must change in the same frame: a warning that outlasts the flight by a frame
        // fails here, and so does one that drops early.
        EXPECT_EQ(warned, !m->IsFalling()) << "frame " << frame;
    }
    ASSERT_TRUE(m->IsFalling());
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(m->IsAlive()) << "still falling";
}

// Two missiles at one unit: the first to burst leaves the warning up while
// the second flies, in that frame and the next; the last takes it down at
// once. A missile without its launcher holds no lock, and never lowers the
// others' warning.
TEST_F(Lock_Warning, TwoMissilesHoldTheWarningUntilTheLastEnds)
{
    CGuidedMissile *first = Launch(500, 50, 500);
    CGuidedMissile *second = Launch(510, 50, 520);
    // Built by hand because Launch passes a launcher and this one must have none. It needs the
    // same second reference for the bullet list.
    CGuidedMissile *blind = Keep(new CGuidedMissile(nullptr, nullptr, 10, nullptr, target, 2.0));
    blind->Add_Ref();
    blind->Transform = At(490, 50, 500);
    terrain.AddToBulletList(blind, true, false);
    EXPECT_TRUE(Frame());
    // The hit is delivered between frames and the warning read without running another, so the
    // burst itself has to settle the flag while the second missile still holds it.
    first->Collided(target);   // the collision pass's hit, late in the frame
    EXPECT_FALSE(first->IsAlive());
    EXPECT_TRUE(Warned()) << "the second still flies";
    // Two frames, because the mark left by the first missile could carry over one of them; the
    // second shows that the remaining missile renews it alone.
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    second->Collided(target);
    EXPECT_FALSE(Warned()) << "the last one burst";
    // The blind missile is still flying at the unit in this frame, so the check also shows that it
    // does not raise the warning.
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(blind->IsAlive()) << "the blind one flies on, unlocked";
}

// --- Grenades --------------------------------------------------------------------

TEST_F(Projectiles, AGrenadeBurstsWhenItsFuseRunsOut)
{
    struct Case {
        bool remote;
        double fuse;
        float radius;
    } cases[] = {{false, 4, 15}, {true, 10, 50}};
    for (const Case &c : cases) {
        CGrenade *g = Keep(c.remote ? new CRemoteGrenade(nullptr, nullptr, c.radius)
                                    : new CGrenade(nullptr, nullptr, c.radius));
        g->Transform = At(300, 10, 300);
        g->SetOrigin(g->Transform.Position());
        g->SetHitPoints(Damage_From_Word(DAMAGE_COLLATERAL | (30u << DAMAGE_AMOUNT_SHIFT)));
        const size_t before = Blasts().size();
        double t = 0;
        while (g->IsAlive() && t < 20) {
            // 0.25 is exact in binary, so the summed time can be compared for equality: 16 steps
            // make 4 s and 40 steps make 10 s.
            g->Simulate(0.25);
            t += 0.25;
            // Touching the ground on each frame must not set the grenade off; only the fuse may
            // end it.
            g->Collided(nullptr);   // lying on the ground
            g->PostSimulate(0.25);
        }
        EXPECT_EQ(t, c.fuse) << c.remote;
        const std::vector<CExplosion *> blasts = Blasts();
        ASSERT_EQ(blasts.size(), before + 1);
        EXPECT_EQ(blasts.back()->Get_bSphere().radius, c.radius);
        EXPECT_EQ(Damage_Word(blasts.back()->GetHitPoints()), DAMAGE_COLLATERAL | (30u << DAMAGE_AMOUNT_SHIFT));
        EXPECT_EQ(blasts.back()->GetDontHitMe(), nullptr);
    }
}

TEST_F(Projectiles, AGrenadeBouncesOffFlatGroundAtHalfSpeed)
{
    CGrenade *g = Keep(new CGrenade(nullptr, nullptr, 15));
    // Half a unit inside the floor, so the bounce has to correct the position as well as the
    // speed. The fall of -10 is reversed and halved to 5.
    g->Transform = At(300, 9.5, 300);   // the ground is at 10
    g->SetVelocity(0.0f, -10.0f, 0.0f);
    g->Collided(nullptr);
    EXPECT_TRUE(g->IsAlive());
    // (The floor's normal is a unit vector a hair short of 1.)
    EXPECT_NEAR(g->GetVelocity().x, 0, 1e-5);
    EXPECT_NEAR(g->GetVelocity().y, 5, 1e-5);
    EXPECT_NEAR(g->GetVelocity().z, 0, 1e-5);
    EXPECT_NEAR(g->Transform.p[1], 10.0, 1e-9) << "lifted onto the floor";
    // Falls again under gravity.
    g->Simulate(0.1);
    // Gravity takes 20 * 0.1 = 2 from the upward speed of 5. Unlike the falling missile, the
    // grenade has no drag.
    EXPECT_NEAR(g->GetVelocity().y, 3, 1e-5);
    // Almost still, it stops.
    g->SetVelocity(0.0f, 0.0f, 0.00001f);
    g->Collided(nullptr);
    EXPECT_EQ(g->GetVelocity().z, 0.0);
}

TEST_F(Projectiles, AGrenadeBurstsOnAnythingButItsThrower)
{
    Entity_Class *thrower = new Entity_Class(false);
    Victim *other = Make_Victim(300, 12, 300);
    CGrenade *g = Keep(new CGrenade(nullptr, thrower, 15));
    g->Transform = At(300, 12, 300);
    // Touching the thrower does nothing at all, so a grenade that starts inside its thrower's
    // sphere is not set off by it.
    g->Collided(thrower);
    EXPECT_TRUE(g->IsAlive());
    g->RemoteDetonate();
    EXPECT_TRUE(g->IsAlive()) << "a plain grenade ignores the detonation";
    g->Collided(other);
    EXPECT_FALSE(g->IsAlive());
    EXPECT_EQ(Blasts().size(), 1u);
    thrower->Release();
}

TEST_F(Projectiles, ARemoteGrenadeBurstsOnDetonation)
{
    CRemoteGrenade *g = Keep(new CRemoteGrenade(nullptr, nullptr, 50));
    g->Transform = At(300, 12, 300);
    // One second is far inside the remote grenade's fuse of 10 s, so the burst that follows comes
    // from the detonation alone.
    g->Simulate(1);
    EXPECT_TRUE(g->IsAlive());
    g->RemoteDetonate();
    EXPECT_FALSE(g->IsAlive());
    ASSERT_EQ(Blasts().size(), 1u);
    EXPECT_EQ(Blasts()[0]->Transform.p[1], 10.0);
}

// A spent grenade stepped once more (the world's pass that found it alive
// runs on, a remote detonation comes late) blasts no second time.
TEST_F(Projectiles, ASpentGrenadeBlastsOnce)
{
    CRemoteGrenade *remote = Keep(new CRemoteGrenade(nullptr, nullptr, 50));
    CHayWireGrenade *haywire = Keep(new CHayWireGrenade(nullptr, nullptr, 15));
    CGrenade *plain = Keep(new CGrenade(nullptr, nullptr, 15));
    // The casts give the three grenades one type, which the braced list needs.
    for (CGrenade *g : {static_cast<CGrenade *>(remote), static_cast<CGrenade *>(haywire), plain}) {
        g->Transform = At(300, 12, 300);
        g->SetHitPoints(Damage_From_Word(20u << DAMAGE_AMOUNT_SHIFT));
    }
    remote->RemoteDetonate();
    remote->RemoteDetonate();
    haywire->Explode();
    haywire->Explode();
    plain->Explode();
    // 5 s is more than the plain grenade's fuse of 4 s, so the fuse does run out in this step, and
    // the grenade must see that it is already spent. Three grenades, each set off twice, leave
    // three blasts.
    plain->Simulate(5);   // its fuse runs out after the blast
    EXPECT_EQ(Blasts().size(), 3u);
}

TEST_F(Projectiles, AHaywireGrenadesBlastCarriesHaywireAndStandsAtTheGrenade)
{
    CHayWireGrenade *g = Keep(new CHayWireGrenade(nullptr, nullptr, 15));
    g->Transform = At(300, 12, 300);
    g->SetHitPoints(Damage_From_Word(DAMAGE_COLLATERAL | (20u << DAMAGE_AMOUNT_SHIFT)));
    g->Explode();
    ASSERT_EQ(Blasts().size(), 1u);
    CExplosion *b = Blasts()[0];
    // The haywire bit is added to the grenade's own word; the collateral bit and the amount of 20
    // pass through unchanged.
    EXPECT_EQ(Damage_Word(b->GetHitPoints()), DAMAGE_COLLATERAL | DAMAGE_HAYWIRE | (20u << DAMAGE_AMOUNT_SHIFT));
    // Stays at the grenade's height of 12, where the remote grenade's blast, from the same height,
    // ends up at 10.
    EXPECT_EQ(b->Transform.p[1], 12.0);
}

TEST_F(Projectiles, InSpaceAGrenadeFliesStraight)
{
    CTerrain space;
    space.DefaultMap(true);
    Terrain = &space;
    CGrenade *g = Keep(new CGrenade(nullptr, nullptr, 15));
    g->Transform = At(300, 12, 300);
    g->SetVelocity(0.0f, 0.0f, -20.0f);
    // Over ground, half a second would give a downward speed of 20 * 0.5 = 10; here the vertical
    // speed must stay exactly zero.
    g->Simulate(0.5);
    EXPECT_EQ(g->GetVelocity().y, 0.0);
    Terrain = &terrain;
}

}  // namespace projectiles_test

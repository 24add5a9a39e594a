// Collision elements, the contact record pool, registration in the
// terrain's clusters, the per-frame solver, the contact tests (element
// against element, against the ground and water, segments) and the
// clusters' obstacle queries, on a default flat terrain (10 metres) with
// box-shaped units made in memory.
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

#include "gameobjs/weapons/damage.h"
#include "render/frame_counter.h"
#include "render/graphbuf.h"
#include "tests/support/box_mesh.h"
#include "tests/support/recording_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace collision_test {

namespace {

// A unit of the tests: a box part (and optionally a second box ahead of it)
// that counts what the solver tells it.
struct Unit : Hierarchy_Object_Class {
    explicit Unit(const char *name) : Hierarchy_Object_Class(nullptr, name) {}
    void Collided(Object_Class *other) override
    {
        Hierarchy_Object_Class::Collided(other);
        collided.push_back(other);
    }
    void TakeHit(DAMAGE_TYPE damage, int mask, bool, CBullet *) override
    {
        hits.push_back({static_cast<int>(damage), mask});
    }
    std::vector<Object_Class *> collided;
    std::vector<std::pair<int, int>> hits;
    // Floor test points: probes of this length below and above the position.
    int floorPoints = 0;
    double probe = 1.0;
    double groundSpeed = 0.0;
    Vector_3D_Class direction{0, 0, 0};
    int directions = 0;
    int contactLists = 0;
    int contactCount = 0;
};

void Give_Box(Hierarchy_Object_Class *part, float half)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box(part->Name, half, material);
    part->Attach_Geometry(mesh, 1);
    mesh->Release();
    material->Release();
}

Matrix_3D_Class At(double x, double y, double z) { return Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, y, z)); }

// Hooks that read the test units.
Unit *User = nullptr;
bool Floor_Point(Hierarchy_Object_Class *o, int j, Vector_3D_Class &upper, Vector_3D_Class &lower)
{
    Unit *u = static_cast<Unit *>(o);
    if (j >= u->floorPoints)
        return false;
    const Vector_3D_Class p = u->Get_Transform()->Position() + Vector_3D_Class(0.2 * j, 0, 0);
    upper = p + Vector_3D_Class(0, u->probe, 0);
    lower = p - Vector_3D_Class(0, u->probe, 0);
    return true;
}
void Direction(Hierarchy_Object_Class *o, const Vector_3D_Class &d)
{
    static_cast<Unit *>(o)->direction = d;
    ++static_cast<Unit *>(o)->directions;
}
void Contacts(Hierarchy_Object_Class *o, COLLISION_INFO *first)
{
    Unit *u = static_cast<Unit *>(o);
    ++u->contactLists;
    for (COLLISION_INFO *i = first; i; i = i->next)
        ++u->contactCount;
}
double Speed(Hierarchy_Object_Class *o) { return static_cast<Unit *>(o)->groundSpeed; }
Hierarchy_Object_Class *User_Unit() { return User; }

class Collision_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Water_Initialize();
        SetWaterLevel(-100);
        saved = Terrain;
        Terrain = &terrain;
        terrain.DefaultMap(false);
        CollisionHooks.FloorCollisionVector = Floor_Point;
        CollisionHooks.SetCollisionDirection = Direction;
        CollisionHooks.ProcessCollisionList = Contacts;
        CollisionHooks.GroundSpeed = Speed;
        CollisionHooks.UserEntity = User_Unit;
        User = nullptr;
        ResetCollisionTable();
    }
    void TearDown() override
    {
        Reset_Collision_Hooks();
        User = nullptr;
        Terrain = saved;
        SortingHeap.Flush();
    }

    // A one-box unit of half-size `half` at (x, y, z); the fixture keeps
    // one reference until the end.
    Unit *Make(const char *name, float half, double x, double y, double z)
    {
        Unit *u = new Unit(name);
        Give_Box(u, half);
        u->Set_Transform(At(x, y, z));
        u->Set_bSphere(0, 0, 0, half * std::sqrt(3.0f));
        units.push_back(u);
        return u;
    }
    // Registers a unit; the terrain gets its own reference.
    CCollElement *Register(Unit *u, bool moving, bool centre = false)
    {
        u->Add_Ref();
        terrain.AddToCollisionList(u, moving, true, centre);
        return terrain.FindInCollisionList(u);
    }
    void Pass()
    {
        ++FrameCounter;
        terrain.CollisionSolver(0.05);
    }
    CCluster *Cluster(int row, int column) { return terrain.zone->clusters[row * ZONE_CLUSTER_SIDE + column]; }
    static int Mobiles(CCluster *c) { return c->mobileHeap ? c->mobileHeap->Get_Count() : 0; }
    static int Fixed(CCluster *c)
    {
        int n = 0;
        if (c->collisionList)
            for (CCollElement **e = c->collisionList->Begin(); e; e = c->collisionList->Next())
                ++n;
        return n;
    }

    struct Units {
        ~Units()
        {
            for (Unit *u : list)
                u->Release();
        }
        void push_back(Unit *u) { list.push_back(u); }
        std::vector<Unit *> list;
    } units;   // declared before the terrain: released after it
    CTerrain terrain;
    CTerrain *saved = nullptr;
};

}  // namespace

// ------------------------------------------------------------- records

TEST(Collision_Records, ReserveCommitResetAndAFullPool)
{
    ResetCollisionTable();
    COLLISION_INFO *first = ReserveCollisionInfo();
    ASSERT_NE(first, nullptr);
    first->type = 2;
    // Not committed: the next reservation gets the same record, cleared.
    COLLISION_INFO *again = ReserveCollisionInfo();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->type, 0);
    ValidateCollisionInfo(1);
    EXPECT_EQ(CollisionTableAmount, 1);
    EXPECT_NE(ReserveCollisionInfo(), first);
    ResetCollisionTable();
    EXPECT_EQ(ReserveCollisionInfo(), first);

    // A pass that fills the pool gets no more records and never runs past it.
    for (int i = 0; i < COLLISION_TABLE_SIZE; ++i) {
        ASSERT_NE(ReserveCollisionInfo(), nullptr);
        ValidateCollisionInfo(1);
    }
    EXPECT_EQ(ReserveCollisionInfo(), nullptr);
    ValidateCollisionInfo(5);
    EXPECT_EQ(CollisionTableAmount, COLLISION_TABLE_SIZE);
    ResetCollisionTable();
}

// -------------------------------------------------------------- element

TEST_F(Collision_Test, BoxesOverlapBoundariesIncluded)
{
    const BBOX a{0, 0, 0, 1, 1, 1};
    struct Case {
        const char *what;
        BBOX b;
        bool overlap;
    } cases[] = {
        {"inside", {0.2, 0.2, 0.2, 0.8, 0.8, 0.8}, true},
        {"touching in x", {1, 0, 0, 2, 1, 1}, true},
        {"touching at a corner", {1, 1, 1, 2, 2, 2}, true},
        {"apart in x", {1.001, 0, 0, 2, 1, 1}, false},
        {"apart in y", {0, -2, 0, 1, -0.001, 1}, false},
        {"apart in z", {0, 0, 1.5, 1, 1, 2}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CCollElement::Collide(a, c.b), c.overlap) << c.what;
        EXPECT_EQ(CCollElement::Collide(c.b, a), c.overlap) << c.what;
    }
}

TEST_F(Collision_Test, FixedAndMovingBoxesMassAndCentrePiece)
{
    // A plate of thickness 0 gets a box one metre thick; its mass is the
    // box volume.
    Unit *plate = Make("plate", 2, 100, 10, 100);
    Matrix_3D_Class flatten;
    flatten.m[1][1] = 0;
    plate->Scale_Vertex_Geometry(flatten);
    CCollElement *fixed = Register(plate, false);
    ASSERT_NE(fixed, nullptr);
    BBOX b = *fixed->GetVelocityBox();
    EXPECT_DOUBLE_EQ(b.x0, 98);
    EXPECT_DOUBLE_EQ(b.x1, 102);
    EXPECT_DOUBLE_EQ(b.y0, 9.5);
    EXPECT_DOUBLE_EQ(b.y1, 10.5);
    EXPECT_FLOAT_EQ(fixed->GetMass(), 16.0f);
    EXPECT_FALSE(fixed->IsItMoving());
    EXPECT_TRUE(fixed->CheckPoint(Vector_3D_Class(102, 10.5, 98)));
    EXPECT_FALSE(fixed->CheckPoint(Vector_3D_Class(102.01, 10, 98)));

    // A moving unit without forward motion: the box of its sphere alone.
    Unit *mover = Make("mover", 1, 200, 11, 200);
    CCollElement *moving = Register(mover, true);
    b = *moving->GetVelocityBox();
    const double r = std::sqrt(3.0f);
    EXPECT_NEAR(b.x0, 200 - r, 1e-6);
    EXPECT_NEAR(b.z1, 200 + r, 1e-6);
    // With forward motion it stretches along the unit's forward axis.
    Matrix_3D_Class step;
    step.p[2] = 5;
    mover->Set_Movement(step);
    moving->CreateMovingBox(0);
    EXPECT_NEAR(moving->GetVelocityBox()->z1, 205 + r, 1e-6);
    EXPECT_NEAR(moving->GetVelocityBox()->z0, 200 - r, 1e-6);

    // A tiny object's mass is raised to 0.1.
    Unit *speck = Make("speck", 0.01f, 300, 10, 300);
    CCollElement *tiny = Register(speck, true);
    EXPECT_FLOAT_EQ(tiny->GetMass(), std::max(float(std::pow(2 * 0.01 * std::sqrt(3.0), 3)), 0.1f));

    // Without a centre piece, `centre` makes the middle entry the centre piece.
    Unit *pair = Make("pair", 1, 400, 10, 400);
    Hierarchy_Object_Class *second = new Hierarchy_Object_Class(pair, "second");
    Give_Box(second, 1);
    second->Set_Transform(At(0, 0, 4));
    pair->Set_Child(second);
    CCollElement *centred = Register(pair, true, true);
    EXPECT_EQ(centred->ElementAmount, 2);
    EXPECT_EQ(centred->centreIndex, 1);
    EXPECT_EQ(pair->GetCenterPiece(), second);
}

TEST_F(Collision_Test, CheckBBoxTellsInsideFromOverlap)
{
    Unit *u = Make("u", 1, 100, 10, 100);
    CCollElement *e = Register(u, false);
    e->SetVelocityBox({0, 0, 0, 10, 10, 10});
    EXPECT_EQ(e->CheckBBox({1, 1, 1, 9, 9, 9}), 1);
    EXPECT_EQ(e->CheckBBox({5, 5, 5, 20, 20, 20}), 2);
    EXPECT_EQ(e->CheckBBox({-5, -5, -5, 20, 20, 20}), 0);
}

// ------------------------------------------------------- registration

TEST_F(Collision_Test, AnElementIsRegisteredInEveryClusterUnderItsBox)
{
    // A fixed box on the corner of four clusters.
    Unit *post = Make("post", 2, 64, 10, 64);
    Register(post, false);
    for (int r : {1, 2})
        for (int c : {1, 2})
            EXPECT_EQ(Fixed(Cluster(r, c)), 1) << r << "," << c;
    EXPECT_EQ(Fixed(Cluster(0, 0)), 0);
    EXPECT_EQ(Fixed(Cluster(3, 2)), 0);

    // A mover wholly off the grid goes to the outside cluster only; one
    // astride the grid's edge to the clusters on the grid and outside.
    Unit *away = Make("away", 1, -500, 10, 100);
    Unit *edge = Make("edge", 1, 0.5, 10, 100.5);
    Register(away, true);
    Register(edge, true);
    Pass();
    CCluster *outside = terrain.zone->clusters[ZONE_OUTSIDE_INDEX];
    EXPECT_EQ(Mobiles(outside), 2);
    EXPECT_EQ(Mobiles(Cluster(3, 0)), 1);
    EXPECT_EQ(terrain.zone->drawModes[3 * ZONE_CLUSTER_SIDE], 255);
    EXPECT_EQ(terrain.zone->touched->Get_Amount(), 2);

    // The next pass gives the frame's entries back first.
    away->InstantDeath();
    edge->InstantDeath();
    Pass();
    EXPECT_EQ(Mobiles(outside), 0);
    EXPECT_EQ(Mobiles(Cluster(3, 0)), 0);
    EXPECT_EQ(terrain.zone->drawModes[3 * ZONE_CLUSTER_SIDE], 0);
    EXPECT_EQ(terrain.FindInCollisionList(away), nullptr);
    // The dead units' elements are gone, and with them the terrain's references.
    EXPECT_EQ(away->Get_Ref_Count(), 1);
}

TEST_F(Collision_Test, AClusterTakesAtMost32MoversAFrame)
{
    for (int i = 0; i < 40; ++i)
        Register(Make("crowd", 0.5f, 100 + (i % 8) * 2, 30, 100 + (i / 8) * 2), true);
    Pass();
    EXPECT_EQ(Mobiles(Cluster(3, 3)), CLUSTER_MAX_MOBILES);
}

TEST_F(Collision_Test, WithNothingRegisteredThePassDoesNothing)
{
    Pass();
    EXPECT_EQ(terrain.zone->touched, nullptr);
    EXPECT_EQ(CollisionTableAmount, 0);
}

// ------------------------------------------------------- contact tests

TEST_F(Collision_Test, FloorPointsFindTheGroundAndTheWater)
{
    Unit *u = Make("walker", 1, 500, 10.5, 500);
    u->floorPoints = 2;
    CCollElement *e = Register(u, true);
    // The probes reach 0.5 m below the ground: one ground record each, at
    // the first sample.
    EXPECT_TRUE(e->TerrainCollide(0));
    int n = 0;
    for (COLLISION_INFO *i = e->GetFirstCollision(); i; i = i->next, ++n) {
        EXPECT_EQ(i->type, COLLISION_FLOOR);
        EXPECT_EQ(i->testPoint, n);
        EXPECT_DOUBLE_EQ(i->point.y, 10);
        EXPECT_NEAR(i->plane.Normal.y, 1, 1e-6);
        EXPECT_EQ(i->part, nullptr);
    }
    EXPECT_EQ(n, 2);

    // In the air: nothing.
    u->Set_Transform(At(500, 15, 500));
    e->CreateMovingBox(0);
    ResetCollisionTable();
    EXPECT_FALSE(e->TerrainCollide(0));
    EXPECT_EQ(e->GetFirstCollision(), nullptr);
    EXPECT_EQ(CollisionTableAmount, 0);

    // Under water over a deep floor: three water records a point, no ground.
    u->floorPoints = 1;
    SetWaterLevel(20);
    Water_Simulate(0.0);
    const float w = GetWaterLevel();
    ASSERT_NEAR(w, 20, 0.1);
    e->CreateMovingBox(0);
    EXPECT_FALSE(e->TerrainCollide(0));
    n = 0;
    for (COLLISION_INFO *i = e->GetFirstCollision(); i; i = i->next, ++n) {
        EXPECT_EQ(i->type, COLLISION_WATER);
        EXPECT_DOUBLE_EQ(i->point.y, w);
        EXPECT_DOUBLE_EQ(i->plane.D, -w);
    }
    EXPECT_EQ(n, 3);

    // A space map has no ground.
    terrain.spaceTerrain = 1;
    e->CreateMovingBox(0);
    EXPECT_FALSE(e->TerrainCollide(0));
    EXPECT_EQ(e->GetFirstCollision(), nullptr);
}

TEST_F(Collision_Test, AUnitStandsOnABuildingAndTheSolverTellsBoth)
{
    // A block of 4 m with its top at 14; the unit's probe crosses the top.
    Unit *block = Make("block", 2, 1000, 12, 1000);
    Unit *u = Make("walker", 0.5f, 1000.5, 14.3, 1000.5);
    u->floorPoints = 2;
    Register(block, false);
    Register(u, true);
    Pass();
    EXPECT_EQ(u->contactLists, 1);
    EXPECT_EQ(u->contactCount, 2);
    ASSERT_EQ(u->collided.size(), 1u);
    EXPECT_EQ(u->collided[0], block);
    ASSERT_EQ(block->collided.size(), 1u);
    COLLISION_INFO *first = terrain.FindInCollisionList(u)->GetFirstCollision();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, COLLISION_FLOOR);
    EXPECT_EQ(first->testPoint, 0);
    EXPECT_EQ(first->part, block);
    EXPECT_NEAR(first->point.y, 14, 1e-6);
    EXPECT_EQ(first->next->testPoint, 1);

    // Moved away from the block: no contact and no message.
    u->Set_Transform(At(1100, 30, 1100));
    Pass();
    EXPECT_EQ(u->contactCount, 2);
    EXPECT_EQ(u->collided.size(), 1u);
    EXPECT_EQ(terrain.FindInCollisionList(u)->GetFirstCollision(), nullptr);
}


// In space the grid is centred on the origin: a hull on either side of it,
// in every quadrant, is registered in the cells under it and found there,
// and a gear standing on it is told so; far out the grid still ends.
TEST_F(Collision_Test, InSpaceAHullOnEitherSideOfTheOriginIsFoundInItsCells)
{
    terrain.DefaultMap(true);
    EXPECT_TRUE(terrain.OutsideWorld(2048, 0));
    EXPECT_TRUE(terrain.OutsideWorld(0, -2049));
    EXPECT_FALSE(terrain.OutsideWorld(-2048, 2047.5));
    const double sides[][2] = {{-300, -300}, {-300, 300}, {300, -300}, {300, 300}, {-0.5, 0.5}};
    for (const auto &s : sides) {
        SCOPED_TRACE(testing::Message() << "hull at " << s[0] << ", " << s[1]);
        const double x = s[0], z = s[1];
        EXPECT_FALSE(terrain.OutsideWorld(x, z));
        EXPECT_NE(terrain.GetClusterOffset(float(x), float(z)), ZONE_OUTSIDE_INDEX);
        Unit *hull = Make("hull", 2, x, 12, z);
        Unit *gear = Make("gear", 0.5f, x + 0.5, 14.3, z + 0.5);
        gear->floorPoints = 2;
        Register(hull, false);
        Register(gear, true);
        COLLISION_LIST *cell = terrain.GetCollisionList(float(x), float(z));
        ASSERT_NE(cell, nullptr);
        bool listed = false;
        for (CCollElement **e = cell->Begin(); e; e = cell->Next())
            listed = listed || (*e)->GetObject() == hull;
        EXPECT_TRUE(listed);
        Pass();
        ASSERT_EQ(gear->collided.size(), 1u);
        EXPECT_EQ(gear->collided[0], hull);
        hull->InstantDeath();
        gear->InstantDeath();
        Pass();
    }
}
TEST_F(Collision_Test, APairSharingFourClustersIsTestedOnce)
{
    Unit *post = Make("post", 2, 64, 12, 64);
    Unit *u = Make("walker", 0.5f, 64.2, 14.3, 64.2);
    u->floorPoints = 1;
    Register(post, false);
    Register(u, true);
    Pass();
    EXPECT_EQ(u->collided.size(), 1u);
    EXPECT_EQ(u->contactCount, 1);
    // The next frame tests it again, once.
    Pass();
    EXPECT_EQ(u->collided.size(), 2u);
    EXPECT_EQ(u->contactCount, 2);
}

TEST_F(Collision_Test, OverlappingAiUnitsSteerApartAndThePlayersUnitIsTested)
{
    Unit *a = Make("a", 1, 2000, 30, 2000);
    Unit *b = Make("b", 1, 2001, 30, 2000);
    Register(a, true);
    Register(b, true);
    Pass();
    EXPECT_EQ(a->directions, 1);
    EXPECT_EQ(b->directions, 1);
    EXPECT_NEAR(a->direction.x, -1, 1e-9);
    EXPECT_NEAR(b->direction.x, 1, 1e-9);
    EXPECT_TRUE(a->collided.empty());
    EXPECT_TRUE(b->collided.empty());

    // With `a` the player's unit the pair gets the exact tests instead.
    User = a;
    a->floorPoints = 1;
    b->Set_Transform(At(2000, 28.5, 2000));
    a->Set_Transform(At(2000, 30, 2000));
    Pass();
    EXPECT_EQ(a->directions, 1);
    ASSERT_EQ(a->collided.size(), 1u);
    EXPECT_EQ(a->collided[0], b);
    EXPECT_EQ(b->collided.size(), 1u);
}

TEST_F(Collision_Test, PartAgainstPartNearThePlayerDealsContactAndRammingDamage)
{
    // `a`: a centre box and a second box 4 m ahead; `b`: a box between them
    // whose box holds a's second part.
    Unit *a = Make("a", 0.5f, 3000, 30, 3000);
    Hierarchy_Object_Class *nose = new Hierarchy_Object_Class(a, "nose");
    Give_Box(nose, 0.5f);
    nose->Set_Transform(At(0, 0, 4));
    a->Set_Child(nose);
    Unit *b = Make("b", 1.5f, 3000, 30, 3003);
    const int damage = (5 << DAMAGE_AMOUNT_SHIFT) | 1;
    // a's nose deals contact damage to b's part.
    nose->SetHitPoints(static_cast<DAMAGE_TYPE>(damage));
    CCollElement *ea = Register(a, true);
    CCollElement *eb = Register(b, true);
    User = a;
    a->groundSpeed = 22;
    b->groundSpeed = 22;
    ++FrameCounter;
    double t = 0;
    // a has no floor points, so b's part deals nothing (`dealt` comes from
    // that step); b receives the nose's damage.
    EXPECT_TRUE(eb->CheckCollision(ea, t));
    COLLISION_INFO *info = ea->GetFirstCollision();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, COLLISION_MESH);
    EXPECT_EQ(info->part, nose);
    EXPECT_NEAR(info->point.z, 3001.5, 1e-6);
    // Ramming at summed speed 44: each side takes 0.1 x the other's mass
    // times 2 less its own.
    const double to_a = std::nearbyint(0.1 * (eb->GetMass() * 2.0 - ea->GetMass()));
    const double to_b = std::nearbyint(0.1 * (ea->GetMass() * 2.0 - eb->GetMass()));
    std::vector<std::pair<int, int>> expect_a = {}, expect_b = {{damage, b->GetDamageMask()}};
    if (to_a >= 1)
        expect_a.push_back({(int(to_a) << DAMAGE_AMOUNT_SHIFT) | int(DAMAGE_RAMMING), 6});
    if (to_b >= 1)
        expect_b.push_back({(int(to_b) << DAMAGE_AMOUNT_SHIFT) | int(DAMAGE_RAMMING), 6});
    EXPECT_EQ(a->hits, expect_a);
    EXPECT_EQ(b->hits, expect_b);
    // Tested once a frame.
    EXPECT_FALSE(eb->CheckCollision(ea, t));

    // Far from the player's unit (and not it), or without one, AI units
    // meet by floor points only.
    User = Make("far", 1, 100, 30, 100);
    ++FrameCounter;
    ea->CreateMovingBox(0);
    eb->CreateMovingBox(0);
    EXPECT_FALSE(eb->CheckCollision(ea, t));
    User = nullptr;
    eb->CreateMovingBox(0);   // a new frame's boxes forget the partners tested
    EXPECT_FALSE(eb->CheckCollision(ea, t));
    // In space parts always meet parts.
    terrain.spaceTerrain = 1;
    eb->CreateMovingBox(0);
    EXPECT_TRUE(eb->CheckCollision(ea, t));
}

// A unit's body reaching over a bridge's rail or under its deck at a shallow
// angle: the segment from its centre to its low part crosses the rail's top
// (or the deck's underside), but the contact must part them the short way,
// off the rail back onto the deck and back out from under the deck's end.
TEST_F(Collision_Test, APartContactPushesTheUnitAwayFromTheStruckPartTheWayThatPartsThem)
{
    // The deck, 14 wide and 1 thick (top at 11), runs 85 m along z; the
    // left rail, 0.4 wide and 0.9 high, stands on its edge (x 2993..2993.4,
    // and 100 m further east for the bridge that moves).
    auto bridge_at = [&](double x, bool moving) {
        Unit *bridge = new Unit("bridge");
        FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
        SINGLE_MESH_GEOMETRY *deck = model_fixture::Make_Block("deck", 7.0f, 0.5f, 42.5f, material);
        bridge->Attach_Geometry(deck, 1);
        bridge->Set_Transform(At(x, 10.5, 3000));
        bridge->Set_bSphere(0, 0, 0, 43);
        units.push_back(bridge);
        Hierarchy_Object_Class *rail = new Hierarchy_Object_Class(bridge, "rail");
        SINGLE_MESH_GEOMETRY *rail_mesh = model_fixture::Make_Block("rail", 0.2f, 0.45f, 42.5f, material);
        rail->Attach_Geometry(rail_mesh, 1);
        rail->Set_Transform(At(-6.8, 0.95, 0));
        bridge->Set_Child(rail);
        deck->Release();
        rail_mesh->Release();
        material->Release();
        return Register(bridge, moving);
    };
    CCollElement *fixed = bridge_at(3000, false), *carried = bridge_at(3100, true);

    struct Case {
        const char *what;
        CCollElement *structure;
        Vector_3D_Class centre, low;   // the unit's centre; its part, from the centre
        Vector_3D_Class away;   // the contact normal expected
    };
    const Case cases[] = {
        // 1 m in from the rail, 0.3 over its top, a part 0.1 under it.
        {"over the rail", fixed, {2994.4, 12.2, 3000}, {-1.4, -0.4, 0}, {1, 0, 0}},
        // 1 m out past the deck's end, 0.3 under its underside.
        {"under the deck", fixed, {3000, 9.7, 3043.5}, {0, 0.4, -1.4}, {0, 0, 1}},
        // Another unit's parts are no structure: the contact keeps the face
        // the segment crossed (the rail's top).
        {"over a moving unit's rail", carried, {3094.4, 12.2, 3000}, {-1.4, -0.4, 0}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Unit *unit = Make("unit", 0.3f, c.centre.x, c.centre.y, c.centre.z);
        Hierarchy_Object_Class *low = new Hierarchy_Object_Class(unit, "low");
        Give_Box(low, 0.1f);
        low->Set_Transform(At(c.low.x, c.low.y, c.low.z));
        unit->Set_Child(low);
        CCollElement *moving = Register(unit, true);
        User = unit;
        ++FrameCounter;
        ResetCollisionTable();
        double t = 0.05;
        ASSERT_TRUE(c.structure->CheckCollision(moving, t));
        int contacts = 0;
        for (COLLISION_INFO *info = moving->GetFirstCollision(); info; info = info->next) {
            if (info->part != low)
                continue;
            ++contacts;
            EXPECT_NEAR(info->plane.Normal.x, c.away.x, 1e-6);
            EXPECT_NEAR(info->plane.Normal.y, c.away.y, 1e-6);
            EXPECT_NEAR(info->plane.Normal.z, c.away.z, 1e-6);
        }
        EXPECT_EQ(contacts, 1);
    }
}

// A unit's step (its movement matrix) is in its own axes. While it turns,
// its parts are still tested where the step takes them, beside the unit,
// not swung round the world's origin.
TEST_F(Collision_Test, ATurningUnitsPartsAreTestedWhereItsStepTakesThem)
{
    Unit *block = Make("block", 2, 3000, 12, 3000);
    CCollElement *fixed = Register(block, false);
    Unit *unit = Make("unit", 0.3f, 2997.5, 12, 3000);
    Hierarchy_Object_Class *side = new Hierarchy_Object_Class(unit, "side");
    Give_Box(side, 0.1f);
    side->Set_Transform(At(0.8, 0, 0));   // into the block's face at x 2998
    unit->Set_Child(side);
    unit->Set_Movement(Matrix_3D_Class(0.02, 0, 0, Vector_3D_Class(0, 0, -0.1)));
    CCollElement *moving = Register(unit, true);
    User = unit;
    ++FrameCounter;
    ResetCollisionTable();
    double t = 0.05;
    ASSERT_TRUE(fixed->CheckCollision(moving, t));
    int contacts = 0;
    for (COLLISION_INFO *info = moving->GetFirstCollision(); info; info = info->next) {
        if (info->part != side)
            continue;
        ++contacts;
        EXPECT_NEAR(info->point.x, 2998.0, 0.05);
        EXPECT_NEAR(info->point.z, 3000.0, 0.2);
    }
    EXPECT_GT(contacts, 0);
}

TEST_F(Collision_Test, SegmentsAgainstAnElement)
{
    Unit *block = Make("block", 2, 1500, 12, 1500);
    CCollElement *e = Register(block, false);
    Vector_3D_Class from(1490, 12, 1500), to(1510, 12, 1500), beside(1510, 20, 1500), high(1490, 20, 1500);
    const int before = CollisionTableAmount;
    EXPECT_TRUE(e->CheckCollision(from, to));
    EXPECT_FALSE(e->CheckCollision(high, beside));
    EXPECT_EQ(CollisionTableAmount, before);
}

// ------------------------------------------------------ obstacle queries

TEST_F(Collision_Test, ObstacleQueriesOfACluster)
{
    Unit *block = Make("block", 2, 1000, 12, 1000);
    Unit *mover = Make("mover", 1, 1010, 12, 1000);
    Register(block, false);
    Register(mover, true);
    Pass();
    const BBOX near_block{1001, 11, 999, 1003, 13, 1001};
    const BBOX near_mover{1009, 11, 999, 1011, 13, 1001};
    EXPECT_TRUE(terrain.CheckObjectCollision(1000, 1000, near_block, true, false, nullptr));
    EXPECT_FALSE(terrain.CheckObjectCollision(1000, 1000, near_block, false, true, nullptr));
    EXPECT_TRUE(terrain.CheckObjectCollision(1000, 1000, near_mover, false, true, nullptr));
    EXPECT_FALSE(terrain.CheckObjectCollision(1000, 1000, near_mover, false, true, mover));
    // Units without the obstacle bit do not count.
    mover->Game_Flags &= ~OBJ_FLAG_OBSTACLE;
    EXPECT_FALSE(terrain.CheckObjectCollision(1000, 1000, near_mover, false, true, nullptr));
    EXPECT_FALSE(terrain.CheckObjectCollision(-5, 1000, near_block, false, false, nullptr));

    // A walk from the side into the block's cluster.
    Matrix_3D_Class eye = At(994, 12, 1000);
    Vector_3D_Class target(1000, 11, 1000);
    EXPECT_TRUE(terrain.CheckObjectCollision(&eye, &target, 1.0f, true, false, false));
    Vector_3D_Class clear(1020, 11, 1020);
    Matrix_3D_Class eye2 = At(1020, 12, 1010);
    EXPECT_FALSE(terrain.CheckObjectCollision(&eye2, &clear, 1.0f, true, false, false));

    // The element nearest a line, within its sphere.
    Vector_3D_Class from(993, 12, 1000.5), to(995, 12, 1000.5), off(993, 12, 1010), off_to(995, 12, 1010);
    CCollElement *found = terrain.CheckObjectCollision(&from, &to, 0.0f, false, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetObject(), block);
    EXPECT_EQ(terrain.CheckObjectCollision(&off, &off_to, 0.0f, false, false), nullptr);

    // Cover: the far face of the first fixed box, per axis.
    Vector_3D_Class cover(0, 7, 0), viewer(990, 12, 1003);
    EXPECT_TRUE(terrain.GetCoverPoint(1000, 1000, &viewer, &cover));
    EXPECT_DOUBLE_EQ(cover.x, 1002);
    EXPECT_DOUBLE_EQ(cover.z, 998);
    EXPECT_DOUBLE_EQ(cover.y, 7);
    EXPECT_FALSE(terrain.GetCoverPoint(1000, 1000, nullptr, &cover));
    EXPECT_FALSE(terrain.GetCoverPoint(2000, 2000, &viewer, &cover));

    COLLISION_LIST *list = nullptr;
    COLLISION_HEAP *heap = nullptr;
    terrain.zone->GetCollisionElements(1000, 1000, list, heap);
    EXPECT_EQ(list, Cluster(31, 31)->collisionList);
    EXPECT_EQ(heap->Get_Count(), 1);
    terrain.zone->GetCollisionElements(-1, 1000, list, heap);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(heap, nullptr);
    Vector_3D_Class v(1, 2, 3);
    const Vector_3D_Class r = terrain.GetCollisionRepulsion(1000, 1000, &v, near_block);
    EXPECT_EQ(r.x + r.y + r.z, 0.0);
}

TEST_F(Collision_Test, RemovedFixedElementsStayInTheirClusters)
{
    Unit *block = Make("block", 2, 1000, 12, 1000);
    Register(block, false);
    Hierarchy_Object_Class *back = terrain.RemoveFromCollisionList(block);
    ASSERT_EQ(back, block);
    back->Release();
    EXPECT_EQ(terrain.FindInCollisionList(block), nullptr);
    EXPECT_EQ(terrain.RemoveFromCollisionList(block), nullptr);
    // Still an obstacle where it was registered.
    EXPECT_TRUE(terrain.CheckObjectCollision(1000, 1000, {999, 11, 999, 1001, 13, 1001}, true, false, nullptr));
}

TEST_F(Collision_Test, ProjectilesWithoutBodyAreHeldInTheClustersUnderThem)
{
    Unit *blast = Make("blast", 1, 1000, 12, 1000);
    blast->Release_Geometry();
    blast->Add_Ref();
    terrain.AddToBulletList(blast, true, true);
    EXPECT_EQ(terrain.BulletsInArea(1000, 1000, 10), nullptr);
    Pass();
    COLLISION_HEAP *heap = terrain.BulletsInArea(990, 990, 20);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->Get_Count(), 1);
    EXPECT_EQ(terrain.BulletsInArea(3000, 3000, 20), nullptr);
    // Dead, it leaves the list at the end of its pass and its entries at the next.
    blast->InstantDeath();
    Pass();
    Pass();
    EXPECT_EQ(terrain.BulletsInArea(990, 990, 20), nullptr);
    EXPECT_EQ(blast->Get_Ref_Count(), 1);
}

// ------------------------------------------------------------- drawing

TEST_F(Collision_Test, AClusterDrawsItsDrawableObjectsOncePerFrame)
{
    Graphic_Buffer_Class *screen = new Graphic_Buffer_Class(640, 480, 4);
    {
        Recording_Camera camera{screen};
        // The camera 20 m from the post, looking at it down -z.
        Matrix_3D_Class eye = At(64, 12, 84);
        camera.Set_Transform(eye);
        Unit *post = Make("post", 2, 64, 12, 64);
        Unit *hidden = Make("hidden", 2, 58, 12, 58);
        Register(post, false);
        hidden->Add_Ref();
        terrain.AddToCollisionList(hidden, false, false, false);

        // The clusters' own step, which draws the registered objects.
        auto build = [&](std::initializer_list<int> rows_columns) {
            camera.Polygons.clear();
            for (int rc : rows_columns)
                Cluster(rc / 10, rc % 10)->CCluster::Build(camera, nullptr, nullptr, nullptr, nullptr);
            return camera.Polygons.size();
        };
        ++FrameCounter;
        const size_t once = build({22});
        EXPECT_GT(once, 0u);
        ++FrameCounter;
        EXPECT_EQ(build({11, 12, 21, 22}), once);
        // Already drawn this frame.
        EXPECT_EQ(build({22}), 0u);
        // Not drawable: never drawn by the cluster.
        ++FrameCounter;
        EXPECT_EQ(build({11}), once);
    }
    screen->Release();
}

// The debug view: the terrain draws the boxes of its elements when asked,
// red for an element with a contact this frame, green otherwise.
TEST_F(Collision_Test, DebugBoxesAreRedWithAContactAndGreenWithout)
{
    Graphic_Buffer_Class *screen = new Graphic_Buffer_Class(640, 480, 4);
    {
        Recording_Camera camera{screen};
        Matrix_3D_Class eye = At(64, 12, 84);
        camera.Set_Transform(eye);
        CCollElement *post = Register(Make("post", 2, 64, 12, 64), false);
        ASSERT_NE(post, nullptr);
        auto colours = [&] {
            camera.Polygons.clear();
            Matrix_3D_Class identity = Identity_Matrix;
            post->Submit_Geometry(identity, camera);
            std::vector<uint32_t> out;
            for (const auto &p : camera.Polygons)
                out.push_back(p.vertices.at(0).color);
            return out;
        };
        std::vector<uint32_t> green = colours();
        ASSERT_FALSE(green.empty());
        for (uint32_t c : green)
            EXPECT_EQ(c, 0x40008000u);
        COLLISION_INFO contact{};
        post->firstCollision = &contact;
        for (uint32_t c : colours())
            EXPECT_EQ(c, 0x400000FFu);
        post->firstCollision = nullptr;
    }
    screen->Release();
}

TEST_F(Collision_Test, ProjectilesWithABodyWalkTheClustersAlongTheirPath)
{
    struct Case {
        const char *what;
        double forward;
        std::vector<int> rows;   // rows of column 3 holding the projectile
    } cases[] = {
        {"less than a metre", 0.4, {}},
        {"across three clusters", 70, {3, 4, 5}},
    };
    for (const Case &c : cases) {
        Unit *shell = Make("shell", 0.1f, 100.5, 12, 100.5);
        Matrix_3D_Class step;
        step.p[2] = c.forward;
        shell->Set_Movement(step);
        shell->Add_Ref();
        terrain.AddToBulletList(shell, true, true);
        Pass();
        for (int row = 0; row < 8; ++row) {
            COLLISION_HEAP *heap = Cluster(row, 3)->BulletsInArea();
            const bool expected = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
            EXPECT_EQ(heap != nullptr, expected) << c.what << ", row " << row;
        }
        shell->InstantDeath();
        Pass();
        Pass();
    }
}

}  // namespace collision_test

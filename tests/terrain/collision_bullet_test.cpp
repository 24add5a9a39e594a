// Projectiles in the collision pass: the earliest hit of a frame is applied
// with the damage scaled by the part hit and the side it was struck from,
// the ground stops a projectile along its path, the unit that fired is not
// hit, and a blast tells what it overlaps. A box projectile of the tests
// flies over the default flat terrain (10 metres).
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/entity/entity.h"
#include "render/frame_counter.h"
#include "tests/support/box_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double GROUND = 10.0;

void Give_Box(Hierarchy_Object_Class *part, float half)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box(part->Name ? part->Name : "unit", half, material);
    part->Attach_Geometry(mesh, 1);
    mesh->Release();
    material->Release();
}

Matrix_3D_Class At(double x, double y, double z)
{
    return Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, y, z));
}

struct Hit {
    Object_Class *victim;
    uint32_t damage;
    int mask;
    CBullet *bullet;
};

// A target that records its hits.
struct Target : Hierarchy_Object_Class {
    explicit Target(const char *name) : Hierarchy_Object_Class(nullptr, name) {}
    void TakeHit(DAMAGE_TYPE damage, int mask, bool, CBullet *bullet) override
    {
        hits.push_back({this, Damage_Word(damage), mask, bullet});
    }
    std::vector<Hit> hits;
};

// The projectile of the tests: a small box flying along its -z.
struct Shot : CBullet {
    Shot(Entity_Class *owner) : CBullet(const_cast<char *>("shot"), owner) {}
    void Collided(Object_Class *o) override
    {
        CBullet::Collided(o);
        collided.push_back(o);
    }
    std::vector<Object_Class *> collided;
};

class Bullet_Collision : public ::testing::Test {
protected:
    void SetUp() override
    {
        Water_Initialize();
        SetWaterLevel(-100);
        saved = Terrain;
        Terrain = &terrain;
        terrain.DefaultMap(false);
        ResetCollisionTable();
    }
    void TearDown() override
    {
        for (Hierarchy_Object_Class *o : held)
            o->InstantDeath();
        Pass();
        Pass();
        for (Hierarchy_Object_Class *o : held)
            o->Release();
        Terrain = saved;
        SortingHeap.Flush();
    }

    // A box target at (x, y, z) with the damage coefficient index `coef`
    // (0.5, 1, 2, 4) and damage mask `mask`; a moving one is a unit that
    // takes a step every frame.
    Target *Make_Target(const char *name, double x, double y, double z, int coef = 1, int mask = 0,
                        bool moving = false)
    {
        Target *t = new Target(name);
        Give_Box(t, 1.0f);
        t->Set_Transform(At(x, y, z));
        t->Set_bSphere(0, 0, 0, std::sqrt(3.0f));
        t->Game_Flags = (t->Game_Flags & ~(OBJ_COEF_MASK | OBJ_DAMAGE_MASK)) |
                        (static_cast<uint32_t>(coef) << OBJ_COEF_SHIFT) |
                        (static_cast<uint32_t>(mask) << OBJ_DAMAGE_SHIFT);
        held.push_back(t);
        t->Add_Ref();
        terrain.AddToCollisionList(t, moving, true, false);
        return t;
    }
    // A shot at (x, y, z) carrying `damage` that moves `forward` metres
    // along its -z this frame (and `down` metres down).
    Shot *Fire(Entity_Class *owner, double x, double y, double z, uint32_t damage, double forward, double down = 0)
    {
        Shot *s = new Shot(owner);
        Give_Box(s, 0.05f);
        s->Set_Transform(At(x, y, z));
        s->Set_bSphere(0, 0, 0, 0.1f);
        s->SetHitPoints(Damage_From_Word(damage));
        Matrix_3D_Class step;
        step.p[1] = -down;
        step.p[2] = -forward;
        s->Set_Movement(step);
        // The projectile's own pass sets the step from its velocity.
        s->SetVelocity(0.0f, static_cast<float>(-down / PASS_TIME), static_cast<float>(-forward / PASS_TIME));
        held.push_back(s);
        s->Add_Ref();
        terrain.AddToBulletList(s, true, true);
        return s;
    }
    // A round as a model makes it: its mesh on a part under a bare frame,
    // placed by `placement` and moving `forward` metres along its own -z
    // this frame.
    Shot *Fire_Round(Entity_Class *owner, const Matrix_3D_Class &placement, uint32_t damage, double forward)
    {
        Shot *s = new Shot(owner);
        s->Release_Geometry();
        Hierarchy_Object_Class *tracer = new Hierarchy_Object_Class(s, "tracer");
        Give_Box(tracer, 0.1f);
        s->Set_Child(tracer);
        s->Set_Transform(placement);
        s->Set_bSphere(0, 0, 0, 0.2f);
        s->SetHitPoints(Damage_From_Word(damage));
        Matrix_3D_Class step;
        step.p[2] = -forward;
        s->Set_Movement(step);
        s->SetVelocity(0.0f, 0.0f, static_cast<float>(-forward / PASS_TIME));
        held.push_back(s);
        s->Add_Ref();
        terrain.AddToBulletList(s, true, true);
        return s;
    }
    void Pass()
    {
        ++FrameCounter;
        terrain.CollisionSolver(PASS_TIME);
    }

    static constexpr double PASS_TIME = 0.05;
    CTerrain terrain;
    CTerrain *saved = nullptr;
    std::vector<Hierarchy_Object_Class *> held;
};

const uint32_t TEN_LASER = DAMAGE_LASER | (10u << DAMAGE_AMOUNT_SHIFT);

}   // namespace

TEST_F(Bullet_Collision, TheNearerOfTwoUnitsOnThePathTakesTheHit)
{
    Target *far = Make_Target("far", 100, 15, 80);
    Target *near = Make_Target("near", 100, 15, 90);
    Shot *s = Fire(nullptr, 100, 15, 100, TEN_LASER, 30);
    Pass();
    ASSERT_EQ(near->hits.size(), 1u);
    EXPECT_TRUE(far->hits.empty());
    EXPECT_EQ(Damage_Amount(Damage_From_Word(near->hits[0].damage)), 10u);
    EXPECT_EQ(Damage_Kinds(Damage_From_Word(near->hits[0].damage)) & ~DAMAGE_SIDE_MASK, DAMAGE_LASER);
    EXPECT_EQ(near->hits[0].bullet, s);
    ASSERT_EQ(s->collided.size(), 1u);
    EXPECT_EQ(s->collided[0], near);
    // The shot stops at the near face of the unit hit, which is marked hit.
    EXPECT_NEAR(s->Transform.p[2], 91.0, 0.2);
    EXPECT_NE(near->Render_Flags & (1u << 17), 0u);
}

TEST_F(Bullet_Collision, DamageIsScaledByThePartsCoefficientAndCarriesItsMask)
{
    struct Case {
        int coef;
        uint32_t amount;
    } cases[] = {{0, 5}, {1, 10}, {2, 20}, {3, 40}};
    double x = 100;
    for (const Case &c : cases) {
        Target *t = Make_Target("t", x, 15, 90, c.coef, 0x15);
        Fire(nullptr, x, 15, 100, TEN_LASER, 30);
        Pass();
        ASSERT_EQ(t->hits.size(), 1u) << c.coef;
        EXPECT_EQ(Damage_Amount(Damage_From_Word(t->hits[0].damage)), c.amount) << c.coef;
        EXPECT_EQ(t->hits[0].mask, 0x15);
        x += 40;
    }
}

TEST_F(Bullet_Collision, AnAmountThatTruncatesToNothingDealsNoDamageButStillCollides)
{
    Target *t = Make_Target("t", 100, 15, 90, 0);
    Shot *s = Fire(nullptr, 100, 15, 100, DAMAGE_LASER | (1u << DAMAGE_AMOUNT_SHIFT), 30);
    Pass();
    EXPECT_TRUE(t->hits.empty());
    ASSERT_EQ(s->collided.size(), 1u);
    EXPECT_EQ(s->collided[0], t);
}

TEST_F(Bullet_Collision, TheSideBitsTellWhereThePartWasStruck)
{
    const Matrix_3D_Class shot;   // flies along -z
    struct Case {
        const char *what;
        double targetYaw;
        uint32_t side;
    } cases[] = {
        {"same heading", 0.0, DAMAGE_SIDE_ALONG_Z},
        {"facing the shot", M_PI, DAMAGE_SIDE_AGAINST_Z},
        {"side on, one way", M_PI / 2, DAMAGE_SIDE_ALONG_X},
        {"side on, the other", -M_PI / 2, DAMAGE_SIDE_AGAINST_X},
        {"mostly from the side", M_PI / 2 - 0.3, DAMAGE_SIDE_ALONG_X},
    };
    for (const Case &c : cases) {
        DAMAGE_TYPE w = Damage_From_Word(TEN_LASER | DAMAGE_SIDE_MASK);
        CCollBullet::GetOrientation(w, shot, Matrix_3D_Class(c.targetYaw, 0, 0, Vector_3D_Class(0, 0, 0)));
        EXPECT_EQ(Damage_Word(w) & DAMAGE_SIDE_MASK, c.side) << c.what;
        EXPECT_EQ(Damage_Word(w) & ~DAMAGE_SIDE_MASK, TEN_LASER) << c.what;
    }
}

TEST_F(Bullet_Collision, AShotThatHitsNothingFliesOn)
{
    Target *t = Make_Target("t", 150, 15, 90);
    Shot *s = Fire(nullptr, 100, 15, 100, TEN_LASER, 30);
    Pass();
    EXPECT_TRUE(t->hits.empty());
    EXPECT_TRUE(s->collided.empty());
    // The pass ends with its own post step, which flies it the whole way.
    EXPECT_NEAR(s->Transform.p[2], 70.0, 1e-9);
    EXPECT_NEAR(s->Movement.p[2], -30.0, 1e-9);
}

TEST_F(Bullet_Collision, TheGroundStopsAShotAlongItsPath)
{
    ASSERT_NEAR(FindFloor(100, 20, 100), GROUND, 1e-9);
    struct Case {
        const char *what;
        double y, down;
        bool hits;
        double fraction;
    } cases[] = {
        {"above the ground all the way", 15, 2, false, 0},
        {"crosses the ground a quarter along", 11, 4, true, 0.25},
        {"starts below the ground", 9, 1, false, 0},
    };
    for (const Case &c : cases) {
        Shot *s = Fire(nullptr, 100, c.y, 100, TEN_LASER, 4, c.down);
        CCollBullet *e = nullptr;
        COLLISION_LIST *list = terrain.GetCollisionList(CTerrain::PROJECTILE_ELEMENTS);
        for (CCollElement **p = list->Begin(); p; p = list->Next())
            if ((*p)->GetObject() == s)
                e = static_cast<CCollBullet *>(*p);
        ASSERT_NE(e, nullptr);
        ResetCollisionTable();
        e->CreateMovingBox(0.05);
        EXPECT_EQ(e->TerrainCollide(0.05), c.hits) << c.what;
        if (c.hits) {
            ASSERT_NE(e->GetFirstCollision(), nullptr);
            EXPECT_EQ(e->GetFirstCollision()->type, COLLISION_FLOOR);
            EXPECT_NEAR(e->GetFirstCollision()->fraction, c.fraction, 1e-9) << c.what;
            EXPECT_NEAR(e->GetFirstCollision()->point.y, GROUND, 1e-9) << c.what;
        } else {
            EXPECT_EQ(e->GetFirstCollision(), nullptr) << c.what;
        }
        s->InstantDeath();
        Pass();
    }
}

TEST_F(Bullet_Collision, AShotIntoTheGroundStopsThereAndTellsTheGround)
{
    Shot *s = Fire(nullptr, 100, 11, 100, TEN_LASER, 4, 4);
    Pass();
    ASSERT_EQ(s->collided.size(), 1u);
    EXPECT_EQ(s->collided[0], nullptr);
    EXPECT_NEAR(s->Transform.p[1], GROUND, 1e-9);
    EXPECT_NEAR(s->Transform.p[2], 99.0, 1e-9);
}

TEST_F(Bullet_Collision, TheUnitThatFiredIsNotHitByItsOwnShot)
{
    Entity_Class *shooter = new Entity_Class(false);
    Give_Box(shooter, 1.0f);
    shooter->Set_Transform(At(100, 15, 98));
    shooter->Set_bSphere(0, 0, 0, std::sqrt(3.0f));
    held.push_back(shooter);
    shooter->Add_Ref();
    terrain.AddToCollisionList(shooter, false, true, false);
    const int lifeBefore = shooter->GetLifePoints();
    Target *t = Make_Target("t", 100, 15, 90);
    Shot *s = Fire(shooter, 100, 15, 100, TEN_LASER, 30);
    Pass();
    EXPECT_EQ(shooter->GetLifePoints(), lifeBefore);
    ASSERT_EQ(t->hits.size(), 1u);
    ASSERT_EQ(s->collided.size(), 1u);
    EXPECT_EQ(s->collided[0], t);
}

TEST_F(Bullet_Collision, ABlastTellsEveryElementItOverlapsOnce)
{
    Target *a = Make_Target("a", 100, 11, 100);
    Target *b = Make_Target("b", 102, 11, 100);
    Shot *blast = Fire(nullptr, 101, 11, 100, TEN_LASER, 0);
    blast->Release_Geometry();
    blast->Set_bSphere(0, 0, 0, 3.0f);
    Pass();
    int toA = 0, toB = 0;
    for (Object_Class *o : blast->collided) {
        toA += o == a;
        toB += o == b;
    }
    EXPECT_EQ(toA, 1);
    EXPECT_EQ(toB, 1);
    EXPECT_TRUE(a->hits.empty());
}

namespace {

// Where a round placed by `m` is after `along` metres of its flight.
Vector_3D_Class Along(const Matrix_3D_Class &m, double along)
{
    return m.Position() + m.Rotate_Vector(Vector_3D_Class(0, 0, -along));
}

}   // namespace

// A round flies along its own -z whichever way it faces, its mesh under a
// bare frame as our models have it: fired across the world's axes it
// strikes the unit on its line (the damage, the round and so its firer
// reach the victim), passes one beside the line, and stops at the ground
// when the ground comes first.
TEST_F(Bullet_Collision, ARoundFiredAnyWayStrikesWhatLiesOnItsLineOnly)
{
    Entity_Class *shooter = new Entity_Class(false);
    held.push_back(shooter);
    struct Case {
        const char *what;
        double yaw, pitch;
        double aside;   // metres the target stands beside the line
        bool hits, ground;
    } cases[] = {
        {"along +x", M_PI / 2, 0, 0, true, false},
        {"along -x", -M_PI / 2, 0, 0, true, false},
        {"slanting", 0.7, 0, 0, true, false},
        {"along +z", M_PI, 0, 0, true, false},
        {"beside the line", M_PI / 2, 0, 3, false, false},
        {"into the ground first", M_PI / 2, 0.3, 0, false, true},
    };
    double x = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Matrix_3D_Class level(c.yaw, 0, 0, Vector_3D_Class(x, 12, 100));
        const Matrix_3D_Class aim = Matrix_3D_Class(0, c.pitch, 0, Vector_3D_Class(0, 0, 0)) * level;
        ASSERT_LT(std::fabs(Along(level, 1).y - 12), 1e-9) << "yaw turns about the vertical";
        // The target 12 metres along the level line, raised onto the ground
        // and set aside across it.
        Vector_3D_Class at = Along(level, 12) + c.aside * level.Rotate_Vector(Vector_3D_Class(1, 0, 0));
        at.y = GROUND + 1.5;
        Target *t = Make_Target("t", at.x, at.y, at.z);
        Shot *s = Fire_Round(shooter, aim, TEN_LASER, 20);
        if (c.ground) {
            ASSERT_LT(Along(aim, 10).y, GROUND) << "the round meets the ground before the target";
        }
        Pass();
        if (c.hits) {
            ASSERT_EQ(t->hits.size(), 1u);
            EXPECT_EQ(Damage_Amount(Damage_From_Word(t->hits[0].damage)), 10u);
            ASSERT_EQ(t->hits[0].bullet, s);
            EXPECT_EQ(t->hits[0].bullet->GetDontHitMe(), shooter);
            ASSERT_EQ(s->collided.size(), 1u);
            EXPECT_EQ(s->collided[0], t);
            // It stops on the face of the target that meets it.
            const Vector_3D_Class p = s->Get_Transform()->Position();
            EXPECT_NEAR(std::sqrt((p - at).Dot_Product(p - at)), 1.0, 0.5);
        } else {
            EXPECT_TRUE(t->hits.empty());
            if (c.ground) {
                ASSERT_EQ(s->collided.size(), 1u);
                EXPECT_EQ(s->collided[0], nullptr);
                EXPECT_NEAR(s->Get_Transform()->Position().y, GROUND, 1e-6);
            } else {
                EXPECT_TRUE(s->collided.empty());
                // It flew its whole way on.
                const Vector_3D_Class p = s->Get_Transform()->Position(), end = Along(aim, 20);
                EXPECT_NEAR(std::sqrt((p - end).Dot_Product(p - end)), 0.0, 1e-6);
            }
        }
        x += 60;
    }
}

// A unit that turns takes its step in its own axes, about its own place.
// A round fired at it where it stands strikes it however it turns, far
// from the world's origin as near it; its part table once put the step
// after the part's world matrix and swung the unit round the origin, tens
// of metres off the round's line.
TEST_F(Bullet_Collision, ARoundStrikesAUnitThatTurnsThisFrame)
{
    struct Case {
        const char *what;
        double x, z;    // where it stands
        double turn;    // its yaw this frame, radians
    } cases[] = {
        {"standing still", 2000, 2000, 0},
        {"turning left", 2000, 2100, 0.05},
        {"turning right fast", 2000, 2200, -0.3},
        {"near the origin", 30, 30, 0.05},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Target *t = Make_Target("t", c.x, 15, c.z, 1, 0, true);
        t->Set_Movement(Matrix_3D_Class(c.turn, 0, 0, Vector_3D_Class(0, 0, 0)));
        Shot *s = Fire(nullptr, c.x, 15, c.z + 10, TEN_LASER, 30);
        s->SetOrigin(Vector_3D_Class(c.x, 15, c.z + 10));   // fired there: in range
        Pass();
        ASSERT_EQ(t->hits.size(), 1u);
        EXPECT_EQ(t->hits[0].bullet, s);
        ASSERT_EQ(s->collided.size(), 1u);
        EXPECT_EQ(s->collided[0], t);
        // It stops at the unit's near face, about a metre from its middle
        // (a little more as the turned box shows a corner).
        EXPECT_NEAR(s->Get_Transform()->Position().z, c.z + 1.0, 0.5);
    }
}

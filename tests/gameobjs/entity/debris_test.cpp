#include <gtest/gtest.h>

#include "effects/effects.h"
#include "gameobjs/entity/debris.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/dynamics/particle_fixture.h"
#include "tests/support/box_mesh.h"
#include "util/processor.h"

namespace debris_test {

namespace {

// A unit of three parts standing 10 m above the flat ground of an empty
// terrain (at the default height of 10): a 1 m box (mass 10), a 0.2 m pebble (mass 0.01) and a part
// without geometry.
class Debris_Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_rsqrt_table(); }
    void SetUp() override
    {
        Water_Initialize();
        SetWaterLevel(-100);
        saved = Terrain;
        terrain.DefaultMap(false);
        Terrain = &terrain;
        material = model_fixture::Make_Material("metal", 0.5f, 0.5f, 0.5f);
        block = model_fixture::Make_Box("block", 0.5f, material);
        pebble = model_fixture::Make_Box("pebble", 0.1f, material);
        unit = new Entity_Class(static_cast<char *>(nullptr), false);
        *unit->Get_Transform() = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(100, 20, 100));
        unit->Set_bSphere(0, 0, 0, 3);
        Hierarchy_Object_Class *a = Part("block", block, Vector_3D_Class(1, 0, 0));
        Hierarchy_Object_Class *b = Part("pebble", pebble, Vector_3D_Class(-1, 0, 0));
        Hierarchy_Object_Class *c = Part("empty", nullptr, Vector_3D_Class(0, 1, 0));
        unit->Set_Child(a);
        a->Set_Sibling(b);
        b->Set_Sibling(c);
    }
    void TearDown() override
    {
        unit->Release();
        block->Release();
        pebble->Release();
        material->Release();
        Terrain = saved;
    }
    Hierarchy_Object_Class *Part(const char *name, SINGLE_MESH_GEOMETRY *mesh, Vector_3D_Class at)
    {
        Hierarchy_Object_Class *part = new Hierarchy_Object_Class(unit, name);
        if (mesh) {
            part->Attach_Geometry(mesh, 1);
            part->Set_bSphere(0, 0, 0, mesh->bSphere.radius);
        }
        *part->Get_Transform() = Matrix_3D_Class(0, 0, 0, at);
        return part;
    }
    // Frames of 50 per second.
    static void Run(CChunkObject *chunk, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i)
            chunk->Simulate(0.02);
    }
    CTerrain terrain;
    CTerrain *saved = nullptr;
    FACE_MATERIAL *material;
    SINGLE_MESH_GEOMETRY *block, *pebble;
    Entity_Class *unit;
};

}   // namespace

// The parts fly out from the unit's centre, fall, bounce and come to rest
// on the ground; after the flight they are frozen into the terrain's
// obstacles.
TEST_F(Debris_Test, ChunksFlySettleAndBecomeObstacles)
{
    CChunkObject *chunk = new CChunkObject(unit, 5.0f, 0.75f, 0);
    ASSERT_EQ(chunk->GetPartCount(), 2);   // the empty part has no place among the parts
    Hierarchy_Object_Class *heavy = chunk->GetPart(0), *light = chunk->GetPart(1);
    ASSERT_NE(heavy->Get_Dynamics(), nullptr);
    const double start_x = light->Get_Transform()->p[0];
    Run(chunk, 1.0);
    EXPECT_LT(heavy->Get_Transform()->p[1], 20.0);      // falling
    EXPECT_LT(light->Get_Transform()->p[0], start_x);   // thrown away from the centre
    Run(chunk, 9.0);
    for (Hierarchy_Object_Class *part : {heavy, light}) {
        EXPECT_EQ(part->Get_Dynamics(), nullptr) << part->Name;   // landed
        EXPECT_NEAR(part->Get_Transform()->p[1], 10.0, 0.6) << part->Name;
    }
    EXPECT_EQ(terrain.FindInCollisionList(heavy), nullptr);
    Run(chunk, 10.5);
    EXPECT_TRUE(chunk->IsFrozen());
    EXPECT_TRUE(chunk->IsAlive());   // the parts stay for good
    EXPECT_NE(terrain.FindInCollisionList(heavy), nullptr);
    EXPECT_NE(terrain.FindInCollisionList(light), nullptr);
    chunk->Release();
}

// With a lifetime the parts sink into the ground after it and the chunk
// object dies five seconds later.
TEST_F(Debris_Test, ChunksWithALifetimeSinkAndGo)
{
    CChunkObject *chunk = new CChunkObject(unit, 5.0f, 0.75f, 20);
    Run(chunk, 20.5);
    const double rest = chunk->GetPart(0)->Get_Transform()->p[1];
    Run(chunk, 2.0);
    EXPECT_LT(chunk->GetPart(0)->Get_Transform()->p[1], rest - 0.3);   // 3 x 0.08 m/s for 2 s
    EXPECT_TRUE(chunk->IsAlive());
    Run(chunk, 3.0);
    EXPECT_FALSE(chunk->IsAlive());
    EXPECT_EQ(terrain.FindInCollisionList(chunk->GetPart(0)), nullptr);
    chunk->Release();
}

// The unit keeps its own parts unless they are duplicated; the chunk then
// moves the unit's parts themselves.
TEST_F(Debris_Test, WithoutDuplicatesTheUnitsOwnPartsBreakAway)
{
    CChunkObject *chunk = new CChunkObject(unit, 5.0f, 0.75f, 20, false);
    EXPECT_EQ(chunk->GetPart(0), unit->Get_Child());
    Run(chunk, 0.5);
    EXPECT_LT(unit->Get_Child()->Get_Transform()->p[1], 20.0);
    chunk->Release();
}

// An exploding unit throws its parts as one chunk object, which the world's
// lists then run and draw.
TEST_F(Debris_Test, AnExplosionThrowsTheUnitsParts)
{
    Object_List display, dynamic;
    Object_List *saved_display = Global_Display_List, *saved_dynamic = Global_Dynamic_List;
    Global_Display_List = &display;
    Global_Dynamic_List = &dynamic;
    void (*saved_hook)(Entity_Class *, const Entity_Debris &) = Entity_Throw_Debris;
    Entity_Throw_Debris = Throw_Chunks;
    unit->GeneralExplosion(8);
    Entity_Throw_Debris = saved_hook;
    Global_Display_List = saved_display;
    Global_Dynamic_List = saved_dynamic;

    ASSERT_NE(dynamic.Begin(), nullptr);
    CChunkObject *chunk = dynamic_cast<CChunkObject *>(*dynamic.Begin());
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(*display.Begin(), chunk);
    EXPECT_EQ(chunk->GetPartCount(), 2);
    EXPECT_NE(chunk->GetPart(0), unit->Get_Child());   // copies: the unit keeps its own
    for (Object_List *list : {&display, &dynamic})
        for (Object_Class **o = list->Begin(); o; o = list->Next())
            (*o)->Release();
}

// A part that lands hard sends a shock ring of the default kind along the
// ground, once per chunk object, into the world's lists.
TEST_F(Debris_Test, AHardLandingSendsOneShockRing)
{
    InitShockwave();
    Object_List display, dynamic;
    Object_List *saved_display = Global_Display_List, *saved_dynamic = Global_Dynamic_List;
    Global_Display_List = &display;
    Global_Dynamic_List = &dynamic;
    CChunkObject *chunk = new CChunkObject(unit, 5.0f, 0.75f, 0);
    chunk->CreateExplosion(chunk->GetPart(0), 0.02);
    chunk->CreateExplosion(chunk->GetPart(1), 0.02);
    Global_Display_List = saved_display;
    Global_Dynamic_List = saved_dynamic;

    CShockwave *ring = nullptr;
    int rings = 0, running = 0;
    for (Object_Class **o = display.Begin(); o; o = display.Next())
        if (CShockwave *r = dynamic_cast<CShockwave *>(*o)) {
            ring = r;
            ++rings;
        }
    for (Object_Class **o = dynamic.Begin(); o; o = dynamic.Next())
        running += *o == ring;
    EXPECT_EQ(rings, 1) << "one ring only";
    EXPECT_EQ(running, 1);
    if (ring) {
        EXPECT_STREQ(ring->Name, "shock");
        const Vector_3D_Class at = chunk->GetPart(0)->Get_Transform()->Position();
        EXPECT_NEAR(ring->Get_Transform()->p[1], at.y + 0.02, 1e-9);
        EXPECT_EQ(ring->RingCount(), 1);
        EXPECT_EQ(ring->Ring(0).radius, DefaultShockWave.radius);
        EXPECT_LT(ring->Ring(0).maxRadius, DefaultShockWave.maxRadius);
        EXPECT_NE(ring->Ring(0).material, nullptr);
    }
    for (Object_List *list : {&display, &dynamic})
        for (Object_Class **o = list->Begin(); o; o = list->Next())
            (*o)->Release();
    chunk->Release();
    ReleaseShockwave();
}

// Parts thrown 10 m above the ground fall through water 5 m deep: each
// splashes where it meets the surface (again when a bounce throws it back
// out); a lava mission's liquid takes them without a splash.
TEST_F(Debris_Test, PartsSplashIntoWaterButNotIntoLava)
{
    ptl_test::Data_Folder folder;
    ptl_test::PutUsualSet(folder);
    tagpsPE_DATA splash = ptl_test::Effect("WATER_SPLASH_EFFECT1");
    ptl_test::AddEmitter(splash, "STEADY", "DOT");
    folder.Put("splash.ped", splash);
    char name[] = "particles";
    ASSERT_EQ(psMT7_ParticleSystem.psInit(name, 100, 4000, 40), 0);
    SetWaterLevel(15);
    Water_Simulate(0);   // the level the world reads
    for (bool lava : {false, true}) {
        Global_Lava_Mission = lava;
        // Neither streams nor landing smoke: every effect played is a splash.
        CChunkObject *chunk = new CChunkObject(unit, 5.0f, 0.75f, 0, true, ST_NONE, ST_NONE);
        const int before = psParticleEffectIdentifier;
        Run(chunk, 19.0);   // the whole flight
        const int splashes = psParticleEffectIdentifier - before;
        if (lava)
            EXPECT_EQ(splashes, 0) << "lava";
        else
            EXPECT_GE(splashes, 2) << "water: both parts";
        chunk->Release();
    }
    Global_Lava_Mission = false;
    Water_Initialize();
    psMT7_ParticleSystem.psKill();
}

}   // namespace debris_test

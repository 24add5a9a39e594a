#include "render/collision_bsp.h"
#include "render/collision_records.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "render/object.h"
#include "render/texture_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A mesh whose only face is the square x, z in 0..10 at y = 0, facing +y.
struct Floor_Mesh {
    Floor_Mesh()
    {
        mesh = new SINGLE_MESH_GEOMETRY;
        vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
        corners = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
        face = FACE{4, 0, &material, FACE_PLANE{0, 0.9999999f, 0, 0}, corners.data(), nullptr};
        mesh->Vertex = vertices.data();
        mesh->Vertex_Count = 4;
        mesh->Face = &face;
        mesh->Face_Count = 1;
        mesh->bSphere = SPHERE{5, 0, 5, 7.5};
        mesh->Half_Size[0] = 5;
    }
    ~Floor_Mesh()
    {
        mesh->Vertex = nullptr;
        mesh->Face = nullptr;
        mesh->Release();
    }
    SINGLE_MESH_GEOMETRY *mesh;
    std::vector<SHORT_VECTOR_3D> vertices;
    std::vector<uint16_t> corners;
    FACE_MATERIAL material;
    FACE face;
};

}  // namespace

TEST(Object, ConstructionDefaults)
{
    Object_Class o("thing", 0);
    EXPECT_STREQ(o.Name, "thing");
    EXPECT_EQ(o.Game_Flags, 1u | (1u << 2) | (0x3Fu << 5) | (1u << 16));
    EXPECT_EQ(o.Render_Flags, 1u << 18);
    EXPECT_FLOAT_EQ(o.GetDamageCoef(), 1.0f);
    EXPECT_EQ(o.GetDamageMask(), 0x3F);
    EXPECT_EQ(o.GetLODLevel(), 0);
    EXPECT_EQ(o.Get_Geometry(), nullptr);
    EXPECT_EQ(o.Get_BaseGeometry(), nullptr);
    EXPECT_EQ(&o.Get_VelocityVector(), &Vector_Null);
    EXPECT_EQ(o.Get_Obj_Mass(), 1e10);
    EXPECT_EQ(o.Get_Obj_InvMass(), 0.0);
}

TEST(Object, FlagHelpers)
{
    Object_Class o("thing", 0);
    struct Case {
        uint32_t index;
        float coef;
    } cases[] = {{0, 0.5f}, {1, 1.0f}, {2, 2.0f}, {3, 4.0f}, {7, 4.0f}};
    for (const Case &c : cases) {
        o.Game_Flags = (o.Game_Flags & ~OBJ_COEF_MASK) | (c.index << OBJ_COEF_SHIFT);
        EXPECT_FLOAT_EQ(o.GetDamageCoef(), c.coef) << c.index;
    }
    o.Frame_Counter = 0xC000;
    o.SetFrameCounter(0x12345);
    EXPECT_EQ(o.GetFrameCounter(), 0x2345);
    EXPECT_EQ(o.Frame_Counter, 0xC000 | 0x2345);
    o.ApplyLight(false);
    EXPECT_EQ(o.Game_Flags & OBJ_FLAG_LIT, 0u);
    o.SetNetworkObject();
    EXPECT_TRUE(o.IsNetworkingObject());
}

TEST(Object, AttachingAndSelectingGeometryLevels)
{
    Floor_Mesh g, h, k;
    {
        Object_Class o("thing", 0);
        o.Attach_Geometry(g.mesh, 1);
        EXPECT_EQ(o.GetLODLevel(), 1);
        EXPECT_EQ(o.Get_Geometry(), g.mesh);
        EXPECT_EQ(g.mesh->Get_Ref_Count(), 3);   // ours, the table's and the current one

        o.Attach_Geometry(h.mesh, 1);
        EXPECT_EQ(g.mesh->Get_Ref_Count(), 1);
        EXPECT_EQ(o.Get_Geometry(), h.mesh);

        o.Attach_Geometry(k.mesh, 9);   // level 3
        EXPECT_EQ(o.GetLODLevel(), 3);
        EXPECT_EQ(o.Get_Geometry(), k.mesh);
        EXPECT_EQ(o.Get_BaseGeometry(), h.mesh);
        o.SetLODPointer(2);   // an empty level
        EXPECT_EQ(o.Get_Geometry(), nullptr);
        o.SetLODPointer(1);
        EXPECT_EQ(o.Get_Geometry(), h.mesh);
        EXPECT_EQ((o.Game_Flags & OBJ_LEVEL_MASK) >> OBJ_LEVEL_SHIFT, 1u);
    }
    EXPECT_EQ(h.mesh->Get_Ref_Count(), 1);
    EXPECT_EQ(k.mesh->Get_Ref_Count(), 1);
}

TEST(Object, LevelPointerIsLoweredToTheLevelCount)
{
    Floor_Mesh g, h;
    Object_Class o("thing", 0);
    o.Attach_Geometry(g.mesh, 1);
    o.Attach_Geometry(h.mesh, 2);
    o.SetLODPointer(3);
    EXPECT_EQ(o.Get_Geometry(), h.mesh);
}

TEST(Object, ScaleWithoutGeometryChangesNothing)
{
    Object_Class o("thing", 0);
    o.Transform.p[0] = 3;
    o.Scale_Geometry(2.0);
    EXPECT_EQ(o.Transform.p[0], 3);

    Floor_Mesh g;
    o.Attach_Geometry(g.mesh, 1);
    o.Set_bSphere(1, 2, 3, 4);
    o.Scale_Geometry(2.0);
    EXPECT_EQ(o.Transform.p[0], 6);
    EXPECT_EQ(o.Get_bSphere().radius, 8);
    EXPECT_EQ(g.mesh->bSphere.radius, 15);
    EXPECT_EQ(g.vertices[2].x, 20.0f);
    EXPECT_EQ(g.mesh->Half_Size[0], 10.0f);
}

TEST(Object, AddedMaterialsChainAndCount)
{
    Floor_Mesh g;
    Object_Class o("thing", 0);
    o.Attach_Geometry(g.mesh, 1);
    // The same pass as the first face's material: released at once.
    FACE_MATERIAL *same = new FACE_MATERIAL;
    same->Add_Ref();
    o.AddMaterial(same, false);
    EXPECT_EQ(same->Get_Ref_Count(), 1);
    same->Release();

    std::vector<FACE_MATERIAL *> added;
    for (int i = 0; i < 8; ++i) {
        FACE_MATERIAL *m = new FACE_MATERIAL;
        m->Pass_State = 100 + i;
        added.push_back(m);
        if (i == 7)
            m->Add_Ref();   // ours, to watch what the object does with its own
        o.AddMaterial(m, i == 0);
    }
    // The eighth is not linked: the object gives back the reference it took.
    EXPECT_EQ(added[7]->Get_Ref_Count(), 1);
    EXPECT_EQ((o.Render_Flags & RENDER_PASSES_MASK) >> RENDER_PASSES_SHIFT, 7u);
    EXPECT_EQ((o.Render_Flags & RENDER_OWN_LAYER_MASK) >> RENDER_OWN_LAYER_SHIFT, 1u);
    EXPECT_EQ(added[0]->UVIndex, 1);
    EXPECT_EQ(g.material.Next_Pass, added[0]);
    EXPECT_EQ(added[6]->Next_Pass, nullptr);   // the eighth was not linked

    o.RemoveMaterial(added[0]);
    EXPECT_EQ(g.material.Next_Pass, added[1]);
    EXPECT_EQ((o.Render_Flags & RENDER_PASSES_MASK) >> RENDER_PASSES_SHIFT, 6u);
    EXPECT_EQ((o.Render_Flags & RENDER_OWN_LAYER_MASK) >> RENDER_OWN_LAYER_SHIFT, 0u);
    // The removed material's reference came back to us; the chain's
    // references go with the first face's material.
    added[0]->Release();
    added[7]->Release();

    // Without a geometry nothing is linked and the reference is given back.
    Object_Class bare("bare", 0);
    FACE_MATERIAL *lone = new FACE_MATERIAL;
    lone->Add_Ref();
    bare.AddMaterial(lone, true);
    EXPECT_EQ(lone->Get_Ref_Count(), 1);
    lone->Release();
}

// A detail layer the part gives back at once (it already draws that pass)
// is still whole while the part finishes with it, then freed.
TEST(Object, DetailLayerGivenBackIsNotUsedAfterItsRelease)
{
    Floor_Mesh g;
    g.mesh->UV[0] = new UV_PAIR[4]{};
    g.mesh->UV_Count = 4;
    Object_Class o("thing", 0);
    o.Attach_Geometry(g.mesh, 1);
    FACE_MATERIAL *same = new FACE_MATERIAL;   // the first face's pass
    o.AddDetailledTexture(same);
    EXPECT_EQ(g.material.Next_Pass, nullptr);
    EXPECT_NE(o.Render_Flags & RENDER_FLAG_DETAIL, 0u);
}

// The units of a mission built from one shared mesh each bring their own
// detail layer of the same texture: the mesh's pass chain takes it once
// and every part built from it draws it, however many units there are.
TEST(Object, PartsOfASharedMeshShareOneDetailLayer)
{
    Floor_Mesh g;
    g.mesh->UV[0] = new UV_PAIR[4]{};
    g.mesh->UV_Count = 4;
    TEXTURE_RECORD grain{};
    std::vector<std::unique_ptr<Object_Class>> parts;
    for (int unit = 0; unit < 5; ++unit) {
        parts.push_back(std::make_unique<Object_Class>("hull", 0));
        Object_Class &part = *parts.back();
        part.Attach_Geometry(g.mesh, 1);
        FACE_MATERIAL *layer = new FACE_MATERIAL;   // each unit's own, as its definition makes it
        layer->Pass_Texture = &grain;
        part.AddDetailledTexture(layer);
        EXPECT_NE(part.Render_Flags & RENDER_FLAG_DETAIL, 0u) << "unit " << unit;
    }
    int layers = 0;
    for (FACE_MATERIAL *c = g.material.Next_Pass; c; c = c->Next_Pass)
        ++layers;
    EXPECT_EQ(layers, 1);
    ASSERT_NE(g.material.Next_Pass, nullptr);
    EXPECT_EQ(g.material.Next_Pass->Pass_Texture, &grain);
}

TEST(Object, RayCollisionHitsTheFrontOnly)
{
    Floor_Mesh g;
    Object_Class o("thing", 0);
    struct Case {
        const char *what;
        Vector_3D_Class a, b;
        bool hit;
        double t;
    } cases[] = {
        {"down through the front", {5, 2, 5}, {5, -2, 5}, true, 0.5},
        {"up through the back", {5, -2, 5}, {5, 2, 5}, false, 0},
        {"grazing along the plane", {1, 0, 1}, {9, 0, 9}, false, 0},
        {"beside the face", {15, 2, 5}, {15, -2, 5}, false, 0},
        {"stops short", {5, 2, 5}, {5, 1, 5}, false, 0},
    };
    for (Case &c : cases) {
        COLLISION_INFO info{};
        double t = -1;
        bool hit = o.Ray_Collision(c.a, c.b, 2.0, &g.face, g.vertices.data(), t, &info, 0);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (hit) {
            EXPECT_DOUBLE_EQ(t, c.t);
            EXPECT_EQ(info.type, 1);
            EXPECT_NEAR(info.point.y, 0.0, 1e-9);
        }
    }
    // A face whose |b| is above the limit is skipped.
    COLLISION_INFO info{};
    double t;
    Vector_3D_Class a(5, 2, 5), b(5, -2, 5);
    EXPECT_FALSE(o.Ray_Collision(a, b, 0.5, &g.face, g.vertices.data(), t, &info, 0));
}

TEST(Object, FineTestThroughTheTreeInWorldCoordinates)
{
    Floor_Mesh g, other_mesh;
    g.mesh->BSPTree = CreateCollisionBsp(g.mesh);
    Object_Class floor("floor", 0), ball("ball", 0);
    floor.Attach_Geometry(g.mesh, 1);
    ball.Attach_Geometry(other_mesh.mesh, 1);

    // The floor placed 100 units along x; the segment falls onto it.
    Matrix_3D_Class placement(0, 0, 0, Vector_3D_Class(100, 0, 0));
    Matrix_3D_Class end(0, 0, 0, Vector_3D_Class(105, -1, 5));
    COLLISION_INFO info{};
    COLLISION_PARAM p{&ball, &placement, &end, Vector_3D_Class(105, 3, 5), true, &info, 0};
    double t = 0;
    EXPECT_TRUE(floor.IsColliding(p, t));
    EXPECT_EQ(info.part, &ball);
    EXPECT_NEAR(info.point.x, 105, 1e-9);
    EXPECT_NEAR(info.point.y, 0, 1e-9);
    EXPECT_NEAR(info.fraction, 0.75, 1e-9);
    EXPECT_EQ(info.plane.D, 0.0);
    EXPECT_EQ(floor.Collided_Flag, 1);
    EXPECT_EQ(ball.Collided_Flag, 1);

    // A segment that misses.
    Matrix_3D_Class miss_end(0, 0, 0, Vector_3D_Class(150, -1, 5));
    COLLISION_PARAM miss{&ball, &placement, &miss_end, Vector_3D_Class(150, 3, 5), true, &info, 0};
    EXPECT_FALSE(floor.IsColliding(miss, t));

    // Without the fine test both are marked at once.
    Object_Class a("a", 0), b("b", 0);
    Floor_Mesh h;
    a.Attach_Geometry(h.mesh, 1);
    COLLISION_PARAM coarse{&b, &placement, &end, Vector_3D_Class(0, 0, 0), false, &info, 0};
    EXPECT_TRUE(a.IsColliding(coarse, t));
    EXPECT_EQ(a.Collided_Flag, 1);
    EXPECT_EQ(b.Collided_Flag, 1);
    // No base geometry: no collision.
    EXPECT_FALSE(b.IsColliding(coarse, t));
}

TEST(Object, NewCollisionRecordsStartEmpty)
{
    // A request tests no mesh, from a zero start, up to the segment's end;
    // a contact record is of no kind until a test fills it.
    const COLLISION_PARAM p;
    EXPECT_FALSE(p.meshTest);
    EXPECT_EQ(p.maxFraction, 1.0);
    EXPECT_EQ(p.start.x, 0.0);
    EXPECT_EQ(p.start.y, 0.0);
    EXPECT_EQ(p.start.z, 0.0);
    EXPECT_EQ(p.other, nullptr);
    EXPECT_EQ(p.info, nullptr);
    const COLLISION_INFO info;
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.part, nullptr);
    EXPECT_EQ(info.object, nullptr);
    EXPECT_EQ(info.next, nullptr);
    EXPECT_EQ(info.prev, nullptr);
}

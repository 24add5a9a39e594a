// One collision pass over N objects spread at random over a default
// 4096-metre terrain: one in five a fixed building (an 8-metre box), the
// rest moving units (2-metre boxes) with one floor test point each, every
// unit standing on the ground. The pass boxes every unit, tests its floor
// point against the ground, spreads the units over the 32-metre clusters
// and tests what shares a cluster. Counters: "pairs" (unit-building and
// unit-unit box overlaps in a shared cluster), "contacts" (records made).
// The growth from 100 to 5000 objects should stay near linear.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "render/frame_counter.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/support/box_mesh.h"

namespace {

bool Floor_Point(Hierarchy_Object_Class *o, int j, Vector_3D_Class &upper, Vector_3D_Class &lower)
{
    if (j > 0)
        return false;
    const Vector_3D_Class p = o->Get_Transform()->Position();
    upper = p + Vector_3D_Class(0, 1, 0);
    lower = p - Vector_3D_Class(0, 1, 0);
    return true;
}

struct World {
    explicit World(int count)
    {
        Water_Initialize();
        Terrain = &terrain;
        terrain.DefaultMap(false);
        CollisionHooks.FloorCollisionVector = Floor_Point;
        material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
        unit_mesh = model_fixture::Make_Box("unit", 1, material);
        building_mesh = model_fixture::Make_Box("building", 4, material);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> where(0.0, 4096.0);
        for (int i = 0; i < count; ++i) {
            const bool building = i % 5 == 0;
            Hierarchy_Object_Class *o = new Hierarchy_Object_Class(nullptr, building ? "building" : "unit");
            o->Attach_Geometry(building ? building_mesh : unit_mesh, 1);
            const double half = building ? 4 : 1;
            o->Set_Transform(Matrix_3D_Class(0, 0, 0, Vector_3D_Class(where(random), 10 + half - 0.5, where(random))));
            o->Set_bSphere(0, 0, 0, float(half * 1.7321));
            terrain.AddToCollisionList(o, !building, true, false);
        }
    }
    ~World()
    {
        Reset_Collision_Hooks();
        unit_mesh->Release();
        building_mesh->Release();
        material->Release();
        Terrain = nullptr;
    }
    CTerrain terrain;
    FACE_MATERIAL *material;
    SINGLE_MESH_GEOMETRY *unit_mesh, *building_mesh;
};

int Pairs(CTerrain &terrain)
{
    int pairs = 0;
    CZone *zone = terrain.zone;
    for (int i = 0; i < zone->touched->Get_Amount(); ++i) {
        CCluster *c = zone->touched->Data(i);
        if (!c->mobileHeap)
            continue;
        for (int m = 0; m < c->mobileHeap->Get_Count(); ++m) {
            CCollElement *e = c->mobileHeap->Data(m);
            if (c->collisionList)
                for (CCollElement **f = c->collisionList->Begin(); f; f = c->collisionList->Next())
                    pairs += e->Collide((*f)->velocityBox);
            for (int k = m + 1; k < c->mobileHeap->Get_Count(); ++k)
                pairs += e->Collide(c->mobileHeap->Data(k)->velocityBox);
        }
    }
    return pairs;
}

void BM_CollisionPass(benchmark::State &state)
{
    World world(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ++FrameCounter;
        world.terrain.CollisionSolver(0.05);
    }
    state.counters["pairs"] = Pairs(world.terrain);
    state.counters["contacts"] = CollisionTableAmount;
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollisionPass)->Arg(100)->Arg(1000)->Arg(5000)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace

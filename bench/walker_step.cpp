// Twenty walking gears, each one 1/60 s frame: the ground step with all its
// force terms, then the collision pass over a contact list like the one the
// solver hands a gear standing on ground beside an obstacle (three floor
// rays, the ray ahead, two object contacts). Goal: 1 ms for the twenty
// (0.06 of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "render/collision_records.h"
#include "util/processor.h"

namespace {

constexpr int GEARS = 20;
constexpr double FRAME = 1.0 / 60.0;

char *Bench_Name()
{
    static char name[] = "bench";
    return name;
}

std::vector<COLLISION_INFO> Contacts(const Vector_3D_Class &at)
{
    std::vector<COLLISION_INFO> list(6);
    const Vector_3D_Class points[6] = {{0, 0, 0}, {1.5, 0, 0}, {-1.5, 0, 0}, {0, 1, -2}, {1, 1, -1}, {-1, 1, -1}};
    const int32_t kinds[6] = {COLLISION_FLOOR, COLLISION_FLOOR, COLLISION_FLOOR, COLLISION_FLOOR, COLLISION_MESH,
                              COLLISION_MESH};
    for (int i = 0; i < 6; ++i) {
        list[i] = COLLISION_INFO{};
        list[i].type = kinds[i];
        list[i].testPoint = i < 4 ? i : 0;
        list[i].point = at + points[i];
        list[i].fraction = 0.5;
        list[i].plane.Normal = i < 4 ? Vector_3D_Class(0, 1, 0) : Vector_3D_Class(0, 0, 1);
    }
    for (int i = 0; i < 5; ++i)
        list[i].next = &list[i + 1];
    return list;
}

void BM_WalkerStep(benchmark::State &state)
{
    init_rsqrt_table();
    std::vector<CGear *> gears;
    for (int i = 0; i < GEARS; ++i) {
        CGear *gear = new CGear(Bench_Name(), i == 0, nullptr, nullptr, nullptr);
        Vector_3D_Class at(10.0 * i, 0, 0);
        gear->Teleport(at);
        gear->Compute_Movement(0.3f, 1.0f);
        gears.push_back(gear);
    }
    for (auto _ : state) {
        for (CGear *gear : gears) {
            gear->Simulate(FRAME);
            std::vector<COLLISION_INFO> list = Contacts(gear->Get_Transform()->Position());
            gear->ProcessCollisionList(&list[0]);
            gear->PostSimulate(FRAME);
        }
    }
    for (CGear *gear : gears)
        gear->Release();
}
BENCHMARK(BM_WalkerStep)->Unit(benchmark::kMicrosecond);

}  // namespace

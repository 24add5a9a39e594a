// Ten jeeps, ten hover tanks and ten aircraft, each one 1/60 s frame: the
// frame step with its physics loop, then the collision pass over a contact
// list like the one the solver hands a vehicle on open ground beside an
// obstacle (floor rays under it, a mesh contact ahead). Goal: 1 ms for the
// thirty (0.06 of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "render/collision_records.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace {

constexpr int EACH = 10;
constexpr double FRAME = 1.0 / 60.0;

char *Bench_Name()
{
    static char name[] = "bench";
    return name;
}

std::vector<COLLISION_INFO> Contacts(const Vector_3D_Class &at)
{
    std::vector<COLLISION_INFO> list(6);
    const Vector_3D_Class points[6] = {{1, 0, -1}, {-1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 1, -3}, {1, 1, -2}};
    for (int i = 0; i < 6; ++i) {
        list[i] = COLLISION_INFO{};
        list[i].type = i < 4 ? COLLISION_FLOOR : COLLISION_MESH;
        list[i].testPoint = i < 4 ? i : 0;
        list[i].point = at + points[i];
        list[i].fraction = 0.5;
        list[i].plane.Normal = i < 4 ? Vector_3D_Class(0, 1, 0) : Vector_3D_Class(0, 0, 1);
    }
    for (int i = 0; i < 5; ++i)
        list[i].next = &list[i + 1];
    return list;
}

void BM_VehicleStep(benchmark::State &state)
{
    init_rsqrt_table();
    Sim_Random_Seed(46);
    std::vector<Moving_Entity_Class *> vehicles;
    for (int i = 0; i < EACH; ++i) {
        vehicles.push_back(new CJeep_Class(Bench_Name(), false));
        vehicles.push_back(new CHoverTank_Class(Bench_Name(), false));
        vehicles.push_back(new Airborne_Vehicle_Class(Bench_Name(), false));
    }
    for (size_t i = 0; i < vehicles.size(); ++i) {
        Vector_3D_Class at(10.0 * static_cast<double>(i), 0, 0);
        vehicles[i]->Teleport(at);
        vehicles[i]->Compute_Movement(0.3f, 1.0f);
    }
    for (auto _ : state) {
        for (Moving_Entity_Class *v : vehicles) {
            v->Simulate(FRAME);
            std::vector<COLLISION_INFO> list = Contacts(v->Get_Transform()->Position());
            v->ProcessCollisionList(&list[0]);
            v->PostSimulate(FRAME);
        }
        benchmark::ClobberMemory();
    }
    // How far the vehicles went, so that a step that does nothing shows.
    double travelled = 0.0;
    for (size_t i = 0; i < vehicles.size(); ++i) {
        const Vector_3D_Class d = vehicles[i]->Get_Transform()->Position() - Vector_3D_Class(10.0 * static_cast<double>(i), 0, 0);
        travelled += d.Mag();
    }
    state.counters["mean_travel"] = travelled / static_cast<double>(vehicles.size());
    for (Moving_Entity_Class *v : vehicles)
        v->Release();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vehicles.size()));
}
BENCHMARK(BM_VehicleStep)->Unit(benchmark::kMicrosecond);

}  // namespace

// The legged units of a busy field, one 1/60 s frame each: 12 mounts on
// their four legs, 30 foot soldiers and 8 turrets aiming at a point. Each
// walker takes its ground step with all its force terms, then the collision
// pass over a contact list like the solver's: a mount its four leg segments'
// floor hits and two object contacts, a soldier three floor rays, the ray
// ahead and two object contacts. Goal: 1 ms for the lot (0.06 of a 16.7 ms
// frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "render/collision_records.h"
#include "util/processor.h"

namespace {

constexpr int MOUNTS = 12, SOLDIERS = 30, TURRETS = 8;
constexpr double FRAME = 1.0 / 60.0;
constexpr float MOUNT_RADIUS = 4.0f;

char *Bench_Name()
{
    static char name[] = "bench";
    return name;
}

// A mount built without a definition file, sized as the catalogue's.
class Bench_Mount : public CMount {
public:
    Bench_Mount() : CMount(Bench_Name(), false, nullptr, nullptr)
    {
        Set_bSphere(0.0f, 0.0f, 0.0f, MOUNT_RADIUS);
        Set_Walker_Physics();
        Mount_Setup();
    }
};

class Bench_Soldier : public CInfantery {
public:
    Bench_Soldier() : CInfantery(Bench_Name(), false, nullptr, nullptr) { SetLifePoints(100); }
};

// `floors` floor hits (test points 0 ..), then two object contacts.
std::vector<COLLISION_INFO> Contacts(const Vector_3D_Class &at, int floors)
{
    const int count = floors + 2;
    std::vector<COLLISION_INFO> list(count);
    for (int i = 0; i < count; ++i) {
        const bool floor = i < floors;
        list[i] = COLLISION_INFO{};
        list[i].type = floor ? COLLISION_FLOOR : COLLISION_MESH;
        list[i].testPoint = floor ? i : 0;
        list[i].point = at + Vector_3D_Class(floor ? 0.5 * i : 1.0, floor ? 0.0 : 1.0, floor ? 0.0 : -1.5);
        list[i].fraction = 0.5;
        list[i].plane.Normal = floor ? Vector_3D_Class(0, 1, 0) : Vector_3D_Class(0, 0, 1);
    }
    for (int i = 0; i + 1 < count; ++i)
        list[i].next = &list[i + 1];
    return list;
}

template <class Unit>
void Step(Unit *unit, int floors)
{
    unit->Simulate(FRAME);
    std::vector<COLLISION_INFO> list = Contacts(unit->Get_Transform()->Position(), floors);
    unit->ProcessCollisionList(&list[0]);
    unit->PostSimulate(FRAME);
}

void BM_LeggedStep(benchmark::State &state)
{
    init_rsqrt_table();
    std::vector<Bench_Mount *> mounts;
    std::vector<Bench_Soldier *> soldiers;
    std::vector<CTurret *> turrets;
    for (int i = 0; i < MOUNTS; ++i) {
        mounts.push_back(new Bench_Mount);
        Vector_3D_Class at(20.0 * i, 0, 0);
        mounts.back()->Teleport(at);
        mounts.back()->Compute_Movement(0.3f, -1.0f);
    }
    for (int i = 0; i < SOLDIERS; ++i) {
        soldiers.push_back(new Bench_Soldier);
        Vector_3D_Class at(5.0 * i, 0, 40.0);
        soldiers.back()->Teleport(at);
        soldiers.back()->Compute_Movement(0.2f, 1.0f);
    }
    Vector_3D_Class target(0.0, 5.0, -100.0);
    for (int i = 0; i < TURRETS; ++i) {
        turrets.push_back(new CTurret(Bench_Name(), false, nullptr, nullptr));
        Vector_3D_Class at(30.0 * i, 0, 80.0);
        turrets.back()->Teleport(at);
    }
    for (auto _ : state) {
        for (Bench_Mount *mount : mounts)
            Step(mount, CMount::LEGS);
        for (Bench_Soldier *soldier : soldiers)
            Step(soldier, 4);
        for (CTurret *turret : turrets) {
            turret->Aim(target);
            turret->Simulate(FRAME);
            turret->PostSimulate(FRAME);
        }
    }
    for (Bench_Mount *mount : mounts)
        mount->Release();
    for (Bench_Soldier *soldier : soldiers)
        soldier->Release();
    for (CTurret *turret : turrets)
        turret->Release();
}
BENCHMARK(BM_LeggedStep)->Unit(benchmark::kMicrosecond);

}  // namespace

// The AI's part of one 1/60 s frame for forty units, two sides of twenty
// facing each other, each unit's radar holding the thirty-nine others in
// sight: the brain manager's step (each side brain's perception, alert and
// tactic assignment, then every unit's tactic), and one turn of each unit's
// order queue so that the tactics cycle. Goal: 1 ms for the forty (0.06 of
// a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/brain/tactics.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "terrain/terrain.h"
#include "util/processor.h"

namespace {

constexpr int AI_UNITS = 40;
constexpr double AI_FRAME = 1.0 / 60.0;
constexpr double AI_ROW_GAP = 20;       // between neighbours of one side
constexpr double AI_SIDE_GAP = 150;     // between the two sides' lines

// A walking gear as the AI sees it: a brain context and an order queue
// whose orders finish on their first turn (waits count down).
class AI_Bench_Unit : public Entity_Class {
public:
    AI_Bench_Unit(int unitSide, const Vector_3D_Class &at) : Entity_Class(false)
    {
        brain = new CBrainContext;
        orderList = new Entity_Order_Queue{nullptr, nullptr, nullptr, nullptr};
        side = unitSide;
        brain->ai_control_class = 2;
        brain->control_mode = CONTROL_AUTO;
        Transform.p[0] = at.x;
        Transform.p[1] = at.y;
        Transform.p[2] = at.z;
        SetStealthRating(0);   // in plain sight
    }
    void ExecuteOrder(COrder *o, CTerrain &, double dt) override
    {
        if (o->type == ORDER_NOP) {
            o->time -= dt;
            o->status = o->time <= 0 ? ORDER_STATUS_DONE : ORDER_STATUS_RUNNING;
        } else {
            o->status = ORDER_STATUS_DONE;
        }
    }
};

void BM_AIStep(benchmark::State &state)
{
    init_rsqrt_table();
    Global_AI_Seed = 1;
    Global_AI_Awake = true;
    CBrain_Manager_Class *manager = new CBrain_Manager_Class;
    Global_AI_Manager = manager;
    manager->tactical_manager->Initialize_Terrain_Tactics();
    std::vector<AI_Bench_Unit *> units;
    for (int i = 0; i < AI_UNITS; ++i) {
        const int line = i % 2;
        AI_Bench_Unit *u = new AI_Bench_Unit(2 + line, Vector_3D_Class(AI_ROW_GAP * (i / 2), 0, AI_SIDE_GAP * line));
        manager->AddEntity(u);
        units.push_back(u);
    }
    // Each radar has made its first update; its array then holds every
    // other unit, seen, as its sensors would have filled it.
    for (AI_Bench_Unit *u : units) {
        u->FitSensorControl(new CSensorControl(u, 0, nullptr, nullptr));
        Matrix_3D_Class m = u->Transform;
        u->GetBrain()->radar->PostSimulate(m, 1.0);
        RADAR_TARGET *t = u->GetSensorControlPanel()->GetTargets();
        for (AI_Bench_Unit *other : units)
            if (other != u) {
                const Vector_3D_Class d = other->Transform.Position() - u->Transform.Position();
                *t++ = RADAR_TARGET{other, RADAR_FLAG_VISUAL, static_cast<float>(d.x * d.x + d.y * d.y + d.z * d.z)};
            }
        t->unit = nullptr;
    }
    CTerrain terrain;
    for (auto _ : state) {
        manager->Simulate(terrain, AI_FRAME);
        for (AI_Bench_Unit *u : units)
            u->ExecuteOrders(terrain, AI_FRAME);
    }
    // What the forty were doing at the end: tactics running, units that see
    // an enemy and units engaged (unarmed, they take the run-away tactic).
    int engaged = 0, sighted = 0;
    for (AI_Bench_Unit *u : units) {
        engaged += u->GetBrain()->engagement_mode != ENGAGEMENT_NONE;
        sighted += u->GetBrain()->nearest_enemy != nullptr;
    }
    state.counters["running"] = static_cast<double>(manager->tactical_manager->Active_Count());
    state.counters["engaged"] = engaged;
    state.counters["sighted"] = sighted;
    delete manager;
    Global_AI_Manager = nullptr;
    Global_AI_Awake = false;
    for (AI_Bench_Unit *u : units)
        u->Release();
}
BENCHMARK(BM_AIStep)->Unit(benchmark::kMicrosecond);

} // namespace

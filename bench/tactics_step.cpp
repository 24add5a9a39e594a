// The tactics' part of one 1/60 s frame for forty units running the
// manoeuvring, melee, aircraft, path-patrol and space tactics (five of each
// of eight kinds), every unit engaged with a target in sight: the tactical
// manager's run of each unit's tactic and one turn of each unit's order
// queue. A tactic that ends is started again at once, so that all forty
// keep running. Goal: 0.5 ms for the forty (0.03 of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/brain/tactics.h"
#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "terrain/terrain.h"
#include "util/processor.h"

namespace {

constexpr int TACTIC_UNITS = 40;
constexpr double TACTIC_FRAME = 1.0 / 60.0;
constexpr double TACTIC_GAP = 24;          // between neighbours of one line
constexpr double TACTIC_LINES = 120;       // between the two lines
constexpr int PATH_POINTS = 6;

// A unit as the tactics see it: a brain context, an order queue whose
// orders finish on their first turn (waits count down), a path of its own
// and a physics record.
class Tactic_Bench_Unit : public Entity_Class {
public:
    Tactic_Bench_Unit(int unitSide, const Vector_3D_Class &at) : Entity_Class(false)
    {
        brain = new CBrainContext;
        orderList = new Entity_Order_Queue{nullptr, nullptr, nullptr, nullptr};
        side = unitSide;
        brain->ai_control_class = 2;
        brain->control_mode = CONTROL_TACTICAL;
        brain->engagement_mode = ENGAGEMENT_COMBAT;
        brain->target_bits = CONTACT_VISIBLE;
        brain->target_in_weapon_range = 1;
        brain->target_distance = TACTIC_LINES;
        brain->origin = at;
        Transform.p[0] = at.x;
        Transform.p[1] = at.y;
        Transform.p[2] = at.z;
        for (int i = 0; i < PATH_POINTS; ++i)
            path[i] = at + Vector_3D_Class(TACTIC_GAP * i, 0, 0);
        Set_bSphere(0, 0, 0, 2);
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        Arm(WEAPON_KIND_RANGED, 10, 50);
        Arm(WEAPON_KIND_MELEE, 30, 0);
    }
    ~Tactic_Bench_Unit() override
    {
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i])
                weaponRack[i]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    // A weapon of that kind, damage and ammunition in the next rack slot.
    void Arm(int kind, unsigned amount, int ammo)
    {
        CWeapon *w = new CWeapon(const_cast<char *>("bench"));
        w->SetWeaponType(kind);
        w->SetHitPoints(Damage_Set_Amount(Damage_From_Word(0), amount));
        w->burst = 2;
        w->SetAmmo(ammo);
        weaponRack[weaponAmount++] = w;
        hardPointAmount = weaponAmount;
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
    bool GetInherentPath(Vector_3D_Class *&points, int &count) override
    {
        points = path;
        count = PATH_POINTS;
        return true;
    }
    vehicle_new_physics_struct *GetVehiclePhysicsModel() override { return &physics; }
    Vector_3D_Class path[PATH_POINTS];
    vehicle_new_physics_struct physics;
};

// The tactic of each eighth of the units.
const char *const TACTIC_NAMES[] = {"GearFlankRight", "GearCombat3", "GearCombatHand2Hand", "PlaneCombat1",
                                    "PathFollow2",    "GearSpaceFlank1", "GearSpacePatrol2", "DroneAttack1"};

void BM_TacticsStep(benchmark::State &state)
{
    init_rsqrt_table();
    Global_AI_Seed = 1;
    CBrain_Manager_Class *manager = new CBrain_Manager_Class;
    Global_AI_Manager = manager;
    Tactical_Manager_Class *tactics = manager->tactical_manager;
    // Both registries' names in one manager: the terrain's first, then the
    // space tactics made by hand (legal in every category).
    tactics->Initialize_Terrain_Tactics();
    std::vector<Base_Tactical_Class *> space = {Make_Space_Flank("GearSpaceFlank1"),
                                                Make_Space_Patrol("GearSpacePatrol2"),
                                                Make_Space_DroneAttack("DroneAttack1")};
    for (Base_Tactical_Class *t : space)
        for (unsigned category = 0; category < MAX_TACTICAL_CATEGORIES; ++category)
            t->ValidateOperation(category);
    std::vector<Tactic_Bench_Unit *> units;
    std::vector<Base_Tactical_Class *> chosen;
    for (int i = 0; i < TACTIC_UNITS; ++i) {
        const int line = i % 2;
        Tactic_Bench_Unit *u =
            new Tactic_Bench_Unit(2 + line, Vector_3D_Class(TACTIC_GAP * (i / 2), 0, TACTIC_LINES * line));
        units.push_back(u);
        const char *name = TACTIC_NAMES[i % 8];
        Base_Tactical_Class *t = tactics->FindUnitTacticByName(name);
        for (Base_Tactical_Class *s : space)
            if (!t && s->Name && std::string(s->Name) == name)
                t = s;
        chosen.push_back(t);
    }
    for (int i = 0; i < TACTIC_UNITS; ++i)
        units[static_cast<size_t>(i)]->GetBrain()->weapons_target = units[static_cast<size_t>(i ^ 1)];
    CTerrain terrain;
    long restarts = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < units.size(); ++i)
            if (!tactics->Find_Context(units[i])) {
                tactics->Submit_Tactical_Unit(units[i], chosen[i], 1e30);
                ++restarts;
            }
        tactics->Simulate(TACTIC_FRAME);
        for (Tactic_Bench_Unit *u : units)
            u->ExecuteOrders(terrain, TACTIC_FRAME);
    }
    state.counters["running"] = static_cast<double>(tactics->Active_Count());
    state.counters["restarts"] = static_cast<double>(restarts);
    tactics->Abort_All();
    delete manager;
    Global_AI_Manager = nullptr;
    for (Base_Tactical_Class *t : space)
        t->Release();
    for (Tactic_Bench_Unit *u : units)
        u->Release();
}
BENCHMARK(BM_TacticsStep)->Unit(benchmark::kMicrosecond);

} // namespace

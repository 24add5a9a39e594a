// Twenty gears firing at targets across the default flat map, about 200
// rounds in flight and a blast every few frames: one 1/60 s frame is the
// gears' simulate and post passes (the firing cycle), the terrain's
// collision pass (rounds and blasts move, hit and end) and the display
// list letting go of what ended. Goal: 1 ms (0.06 of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "render/face_material.h"
#include "render/frame_counter.h"
#include "render/mesh.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/support/box_mesh.h"
#include "util/memreuse.h"
#include "util/processor.h"

namespace {

constexpr int GEARS = 20;
constexpr double FRAME = 1.0 / 60.0;
constexpr float ROUND_TIME = 0.13f;   // with up to 1.7 s of flight: about 200 rounds in flight
constexpr float ROUND_SPEED = -300.0f;
constexpr float RANGE = 500.0f;
constexpr int BLAST_EVERY = 10;   // frames
constexpr int WARM_UP_FRAMES = 150;

char *Bench_Text(const char *text)
{
    static char buffer[32];
    snprintf(buffer, sizeof buffer, "%s", text);
    return buffer;
}

// A gear with one autocannon in its rack, hung in its part tree.
class Firing_Gear : public Entity_Class {
public:
    explicit Firing_Gear(const Vector_3D_Class &at) : Entity_Class(true)
    {
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        Transform = Matrix_3D_Class(0, 0, 0, at);
        CLightAutoCanon *gun = new CLightAutoCanon(Bench_Text("bench.wpn"), this, nullptr, false);
        gun->timeBetweenRounds = ROUND_TIME;
        gun->burst = 1000;
        gun->speed = ROUND_SPEED;
        gun->maxRange = RANGE;
        gun->SetAmmo(1000000);
        gun->SetHitPoints(Damage_Set_Amount(gun->GetHitPoints(), 20u));
        gun->GetMuzzleFlash().shapes = 0;
        gun->selected = 1;
        weaponRack[0] = gun;
        weaponAmount = hardPointAmount = activeWeapon = 1;
        gun->Add_Ref();
        Child = gun;
        gun->Set_Parent(this);
    }
    ~Firing_Gear() override
    {
        weaponRack[0]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
};

// What the rounds hit: a box that takes no damage.
class Target : public Hierarchy_Object_Class {
public:
    Target(const Vector_3D_Class &at, SINGLE_MESH_GEOMETRY *box) : Hierarchy_Object_Class(nullptr, "target")
    {
        Attach_Geometry(box, 1);
        Transform = Matrix_3D_Class(0, 0, 0, at);
        Set_bSphere(0, 0, 0, 2.0f);
    }
    void TakeHit(DAMAGE_TYPE, int, bool, CBullet *) override { ++hits; }
    int hits = 0;
};

SINGLE_MESH_GEOMETRY *Make_Box(float half)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *box = model_fixture::Make_Box("box", half, material);
    material->Release();
    return box;
}

// Stands in for the rounds' model from the mesh cache: a new round gets a
// small box, so that it is tested along its path as a body.
void Give_Rounds_Bodies(Object_List &list, SINGLE_MESH_GEOMETRY *body)
{
    for (Object_Class **o = list.Begin(); o; o = list.Next())
        if (!(*o)->Get_Geometry())
            if (CBullet *round = dynamic_cast<CBullet *>(*o)) {
                round->Attach_Geometry(body, 1);
                round->Set_bSphere(0, 0, 0, 0.1f);
            }
}

// The frame loop's part: the display list lets go of what ended.
void Drop_Dead(Object_List &list)
{
    for (Object_Class **o = list.Begin(); o; o = list.Next())
        if (!(*o)->IsAlive()) {
            Object_Class *dead = *o;
            list.ExtractCurrent();
            dead->Release();
        }
}

int Rounds_In_Flight(CTerrain &terrain)
{
    int n = 0;
    COLLISION_LIST *list = terrain.GetCollisionList(CTerrain::PROJECTILE_ELEMENTS);
    for (CCollElement **e = list->Begin(); e; e = list->Next())
        ++n;
    return n;
}

void BM_GearFire(benchmark::State &state)
{
    init_rsqrt_table();
    Water_Initialize();
    SetWaterLevel(-100);
    Init_MemReuse();
    Object_List display;
    Global_Display_List = &display;
    CTerrain *terrain = new CTerrain;
    terrain->DefaultMap(false);
    Terrain = terrain;

    SINGLE_MESH_GEOMETRY *box = Make_Box(1.0f), *body = Make_Box(0.05f);
    std::vector<Firing_Gear *> gears;
    std::vector<Target *> targets;
    for (int i = 0; i < GEARS; ++i) {
        const double x = 200 + 12.0 * i;
        gears.push_back(new Firing_Gear(Vector_3D_Class(x, 12, 1500)));
        gears.back()->FireWeapon();
        // Every fourth gear's target stands in its line of fire, near the
        // end of its range; the others' rounds fly their whole range.
        Target *t = new Target(Vector_3D_Class(x + (i % 4 ? 6 : 0), 12, 1100), box);
        t->Add_Ref();
        terrain->AddToCollisionList(t, false, true, false);
        targets.push_back(t);
    }

    int frame = 0;
    auto one_frame = [&]() {
        for (Firing_Gear *g : gears) {
            g->Simulate(FRAME);
            g->PostSimulate(FRAME);
        }
        Give_Rounds_Bodies(display, body);
        if (++frame % BLAST_EVERY == 0) {
            Target *at = targets[(frame / BLAST_EVERY) % GEARS];
            CExplosion *blast = new (UsedMemoryManager)
                CExplosion(nullptr, nullptr, nullptr, at->Transform.Position(), 1.0f, 18.0f);
            blast->SetHitPoints(Damage_Of_Amount(50));
            terrain->AddToBulletList(blast, true, false);
        }
        ++FrameCounter;
        terrain->CollisionSolver(FRAME);
        Drop_Dead(display);
    };
    for (int f = 0; f < WARM_UP_FRAMES; ++f)
        one_frame();
    for (auto _ : state)
        one_frame();
    state.counters["in_flight"] = Rounds_In_Flight(*terrain);
    int hits = 0;
    for (Target *t : targets)
        hits += t->hits;
    state.counters["hits"] = hits;

    for (Firing_Gear *g : gears)
        g->Release();
    for (Target *t : targets)
        t->Release();
    for (Object_Class **o = display.Begin(); o; o = display.Next())
        (*o)->Release();
    display.Purge();
    Global_Display_List = nullptr;
    Terrain = nullptr;
    terrain->Release();
    box->Release();
    body->Release();
    Kill_MemReuse();
}
BENCHMARK(BM_GearFire)->Unit(benchmark::kMicrosecond);

}  // namespace

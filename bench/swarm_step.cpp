// 200 swarm rockets against 200 plain missiles, each one 1/60 s frame
// (simulate and post pass), in the same run: the rockets follow their
// Bezier paths in a rolling launch frame, the missiles accelerate along
// their axis. Goal: a rocket's frame at most 3 times a missile's.
#include <benchmark/benchmark.h>

#include <vector>

#include "gameobjs/weapons/bezier_missile.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace {

constexpr int MISSILES = 200;
constexpr double FRAME = 1.0 / 60.0;
// Frames before a salvo is launched anew (it has left its range by then).
constexpr int SALVO_FRAMES = 600;
constexpr double SPEED = -100.0;

CMissile *Launch(bool swarm, int i)
{
    Vector_3D_Class aim(0, 0, -500);
    CMissile *m = swarm ? new CBezierMissile(nullptr, nullptr, 5, aim, nullptr, static_cast<unsigned int>(i))
                        : new CMissile(nullptr, nullptr, 5, nullptr);
    m->Transform.p[0] = 3.0 * i;
    m->SetOrigin(m->Transform.Position());
    Vector_3D_Class v(0, 0, SPEED);
    m->SetVelocity(v);
    return m;
}

std::vector<CMissile *> Salvo(bool swarm)
{
    std::vector<CMissile *> salvo;
    for (int i = 0; i < MISSILES; ++i)
        salvo.push_back(Launch(swarm, i));
    return salvo;
}

void Drop(std::vector<CMissile *> &salvo)
{
    for (CMissile *m : salvo)
        m->Release();
    salvo.clear();
}

void Step_Salvo(benchmark::State &state, bool swarm)
{
    init_rsqrt_table();
    Sim_Random_Seed(1);
    CBezierMissile::InitTables();
    std::vector<CMissile *> salvo = Salvo(swarm);
    int frames = 0;
    for (auto _ : state) {
        if (++frames == SALVO_FRAMES) {
            state.PauseTiming();
            Drop(salvo);
            salvo = Salvo(swarm);
            frames = 0;
            state.ResumeTiming();
        }
        for (CMissile *m : salvo) {
            m->Simulate(FRAME);
            m->PostSimulate(FRAME);
        }
        benchmark::ClobberMemory();
    }
    Drop(salvo);
    CBezierMissile::ReleaseTables();
    state.SetItemsProcessed(state.iterations() * MISSILES);
}

void BM_SwarmStep(benchmark::State &state)
{
    Step_Salvo(state, true);
}

void BM_PlainMissileStep(benchmark::State &state)
{
    Step_Salvo(state, false);
}

} // namespace

BENCHMARK(BM_PlainMissileStep);
BENCHMARK(BM_SwarmStep);
BENCHMARK_MAIN();

// The particle engine's frame with 4000 live particles (update, depth sort
// and submission through a camera that drops the polygons; the frame is
// 16.7 ms, the engine's share should stay within 3 ms optimised), and the
// engine's pooled list against std::list for the insert-and-remove pattern
// of live particles (the pooled list should be at least twice as fast).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dynamics/particles.h"
#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"
#include "util/sim_random.h"

namespace {

const int BENCH_PARTICLES = 4000;

// The count runs on over all frames, so a user divides it by the iterations.
class Counting_Camera : public Recording_Camera {
public:
    using Recording_Camera::Recording_Camera;
    void Check_In_Polygon(int, int, unsigned int) override { ++Count; }
    long Count = 0;
};

void Bench_Write(const std::string &path, const uint8_t *bytes, size_t size)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(bytes, 1, size, f);
        fclose(f);
    }
}

// A folder with one record of each kind, made current.
std::string Bench_Data()
{
    // mkdtemp fills in the X's in place, so the template must be a writable array. Making the new
    // folder current lets the relative paths below land inside it; an empty return tells the
    // caller that this failed.
    char dir[] = "/tmp/ptlbenchXXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0)
        return "";
    mkdir("particle system", 0700);
    mkdir("particle system/hi", 0700);
    tagpsPARTICLE_DATA p;
    // Starting from zero bytes gives every field not set below a known value, and the encoders
    // never read uninitialised memory.
    memset(static_cast<void *>(&p), 0, sizeof p);
    strcpy(p.name, "SMOKE");
    p.lifeBase = 1000;
    p.flags = PS_PARTICLE_DRAG | PS_PARTICLE_GRAVITY;
    p.drag = 0.5f;
    p.gravity = 0.1f;
    p.frameCount = 1;
    for (int i = 0; i < PS_TABLE_SIZE; ++i)
        p.red[i] = p.green[i] = p.blue[i] = p.alpha[i] = p.size[i] = 1;
    uint8_t pb[sizeof p];
    psEncodeParticleData(p, pb);
    Bench_Write("particle system/hi/smoke.ptl", pb, sizeof pb);
    tagpsEMITTER_DATA e;
    memset(static_cast<void *>(&e), 0, sizeof e);
    strcpy(e.name, "E");
    e.lifeBase = 1;
    uint8_t eb[sizeof e];
    psEncodeEmitterData(e, eb);
    Bench_Write("particle system/hi/e.emt", eb, sizeof eb);
    tagpsVELOCITY_FIELD_DATA f;
    memset(static_cast<void *>(&f), 0, sizeof f);
    strcpy(f.name, "F");
    f.life = 1;
    uint8_t fb[sizeof f];
    psEncodeVelocityFieldData(f, fb);
    Bench_Write("particle system/hi/f.vf", fb, sizeof fb);
    tagpsPE_DATA x;
    memset(static_cast<void *>(&x), 0, sizeof x);
    strcpy(x.name, "X");
    // The effect's buffer is sized by its own file constant, while the other three records use the
    // size of their struct.
    uint8_t xb[PS_EFFECT_FILE_SIZE];
    psEncodeEffectData(x, xb);
    Bench_Write("particle system/hi/x.ped", xb, sizeof xb);
    return dir;
}

void BM_Frame4000(benchmark::State &state)
{
    const std::string dir = Bench_Data();
    Effect_Random_Seed(1);
    char name[] = "particles";
    // The folder is tested first, so psInit runs only when the records' folder exists and is
    // current.
    if (dir.empty() || psMT7_ParticleSystem.psInit(name, 100, BENCH_PARTICLES, 40) != 0) {
        state.SkipWithError("no particle data");
        return;
    }
    char smoke[] = "SMOKE";
    tagpsPARTICLE_DATA *record = psMT7_ParticleSystem._FindParticleData(smoke);
    for (int i = 0; i < BENCH_PARTICLES; ++i) {
        psPARTICLE *p = psMT7_ParticleSystem.psCreateParticle(record);
        // The moduli 63, 17 and 97 share no factor, so no two of the 4000 particles start at the
        // same point. Particle 100 has remainders 37, 15 and 3 and starts at (6, 7.5, -23).
        p->position = Vector_3D_Class((i % 63) - 31.0, (i % 17) * 0.5, -20.0 - (i % 97));
        p->psSetVelocity(Vector_3D_Class((i % 7) - 3.0, 2.0, (i % 5) - 2.0));
    }
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    {
        // The inner block ends the camera's life before the buffer it was built on is released.
        Counting_Camera camera(buffer);
        for (auto _ : state) {
            psMT7_ParticleSystem.psUpdate(PS_STEP);
            psMT7_ParticleSystem.psRender(camera, PS_STEP);
        }
        state.counters["polygons/frame"] = static_cast<double>(camera.Count) / state.iterations();
    }
    buffer->Release();
    psMT7_ParticleSystem.psKill();
    // rmdir removes only empty directories, so the files go first and then the folders from the
    // innermost out.
    for (const char *file : {"smoke.ptl", "e.emt", "f.vf", "x.ped"})
        remove((dir + "/particle system/hi/" + file).c_str());
    rmdir((dir + "/particle system/hi").c_str());
    rmdir((dir + "/particle system").c_str());
    // The process leaves the folder before removing it. The paths above still work from anywhere
    // because dir is absolute.
    if (chdir("/") == 0)
        rmdir(dir.c_str());
}
BENCHMARK(BM_Frame4000)->Unit(benchmark::kMillisecond);

// A full list in which each step removes one element and puts a new one at
// the front: what live particles do as they die and are born.
void BM_PooledListChurn(benchmark::State &state)
{
    std::vector<int> data(BENCH_PARTICLES);
    dbDBASE *list = new dbDBASE(BENCH_PARTICLES);
    // Keeps the node of each element, so a step can reach its victim without a search.
    std::vector<tagdbNODE *> nodes(BENCH_PARTICLES);
    for (int i = 0; i < BENCH_PARTICLES; ++i) {
        list->dbGotoFirst();
        nodes[i] = list->dbInsert(&data[i]);
    }
    unsigned k = 0;
    for (auto _ : state) {
        // Unsigned arithmetic wraps, so the sequence is the same in each run: from 0 it goes to
        // 345, then 1822. BM_StdListChurn uses the same formula and start, so both lists remove
        // the same elements.
        k = (k * 1103515245u + 12345u) % BENCH_PARTICLES;
        // dbDelete takes no argument and works on the current node, so the victim is made current
        // first. Its stored pointer is stale after that, until the insert below replaces it.
        list->dbSetCurrent(nodes[k]);
        list->dbDelete();
        list->dbGotoFirst();
        nodes[k] = list->dbInsert(&data[k]);
    }
    list->Release();
}
BENCHMARK(BM_PooledListChurn);

// The same churn on std::list, whose default allocator gets memory for each push and gives it back
// on each erase.
void BM_StdListChurn(benchmark::State &state)
{
    std::vector<int> data(BENCH_PARTICLES);
    std::list<int *> list;
    std::vector<std::list<int *>::iterator> nodes(BENCH_PARTICLES);
    for (int i = 0; i < BENCH_PARTICLES; ++i) {
        list.push_front(&data[i]);
        nodes[i] = list.begin();
    }
    unsigned k = 0;
    for (auto _ : state) {
        k = (k * 1103515245u + 12345u) % BENCH_PARTICLES;
        // Erasing invalidates only this element's iterator; the others stay good, so one slot is
        // all that needs renewing.
        list.erase(nodes[k]);
        list.push_front(&data[k]);
        nodes[k] = list.begin();
    }
}
BENCHMARK(BM_StdListChurn);

}   // namespace

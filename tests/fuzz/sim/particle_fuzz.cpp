// The particle engine's loader over damaged record files: the hi folder our
// tool writes is copied into a folder of the run, one file of it is
// replaced by the damaged input, and the engine is started, plays every
// effect and runs a few steps. A record the loader refuses leaves the
// engine unavailable; nothing may crash.
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dynamics/particles.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/support/test_folders.h"
#include "util/sim_random.h"

namespace {

const std::string PTL_FUZZ_SOURCE = std::string(MT7_BUILD_DATA_DIR) + "/particle system/hi/";

// The run's own particle folder, filled once from the data tree.
const std::string &Ptl_Fuzz_Root()
{
    static std::string root;
    if (root.empty()) {
        root = Fuzz_Scratch_Dir() + "/particles";
        const std::string folder = root + "/particle system/hi/";
        mkdir(root.c_str(), 0700);
        mkdir((root + "/particle system").c_str(), 0700);
        mkdir(folder.c_str(), 0700);
        for (const char *ext : {".ptl", ".emt", ".vf", ".ped"})
            for (const std::string &path : Fuzz_List_Files(PTL_FUZZ_SOURCE, ext))
                Fuzz_Write_File(folder + path.substr(path.rfind('/') + 1), Fuzz_Read_File(path));
    }
    return root;
}

std::vector<Fuzz_Bytes> Ptl_Fuzz_Seeds(const char *file)
{
    Ptl_Fuzz_Root();
    return {Fuzz_Read_File(PTL_FUZZ_SOURCE + file)};
}

// Replaces `file` by the input, runs the engine over the folder, puts the
// file back.
void Ptl_Fuzz_Run(const char *file, const Fuzz_Bytes &input)
{
    const std::string folder = Ptl_Fuzz_Root() + "/particle system/hi/";
    const Fuzz_Bytes kept = Fuzz_Read_File(folder + file);
    Fuzz_Write_File(folder + file, input);
    char here[4096];
    const std::string saved = getcwd(here, sizeof here) ? here : ".";
    if (chdir(Ptl_Fuzz_Root().c_str()) == 0) {
        Effect_Random_Seed(3);
        char name[] = "particles";
        if (psMT7_ParticleSystem.psInit(name, 100, 4000, 40) == 0) {
            for (const char *effect : {"MEDIUM EXPLOSION", "RAILGUN", "SMOKE_STACK", "DUST_EXPLOSION"}) {
                std::string n = effect;
                psCreateParticleEffect(&n[0], Vector_3D_Class(0, 0, 0), 2, nullptr, Matrix_3D_Class(), -1,
                                       psPARTICLE_WHITE);
            }
            for (int i = 0; i < 20; ++i)
                psMT7_ParticleSystem.psUpdate(0.05f);
        }
        psMT7_ParticleSystem.psKill();
        if (chdir(saved.c_str()) != 0)
            abort();
    }
    Fuzz_Write_File(folder + file, kept);
}

std::vector<Fuzz_Bytes> Ptl_Seeds_Particle() { return Ptl_Fuzz_Seeds("smoke.ptl"); }
std::vector<Fuzz_Bytes> Ptl_Seeds_Emitter() { return Ptl_Fuzz_Seeds("billow.emt"); }
std::vector<Fuzz_Bytes> Ptl_Seeds_Field() { return Ptl_Fuzz_Seeds("ring.vf"); }
std::vector<Fuzz_Bytes> Ptl_Seeds_Effect() { return Ptl_Fuzz_Seeds("medium_explosion.ped"); }
void Ptl_Run_Particle(const Fuzz_Bytes &in) { Ptl_Fuzz_Run("smoke.ptl", in); }
void Ptl_Run_Emitter(const Fuzz_Bytes &in) { Ptl_Fuzz_Run("billow.emt", in); }
void Ptl_Run_Field(const Fuzz_Bytes &in) { Ptl_Fuzz_Run("ring.vf", in); }
void Ptl_Run_Effect(const Fuzz_Bytes &in) { Ptl_Fuzz_Run("medium_explosion.ped", in); }

}   // namespace

MT7_FUZZ_TARGET(particle_record, Ptl_Seeds_Particle, Ptl_Run_Particle);
MT7_FUZZ_TARGET(emitter_record, Ptl_Seeds_Emitter, Ptl_Run_Emitter);
MT7_FUZZ_TARGET(field_record, Ptl_Seeds_Field, Ptl_Run_Field);
MT7_FUZZ_TARGET(effect_record, Ptl_Seeds_Effect, Ptl_Run_Effect);

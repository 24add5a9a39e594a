// The particle data our tool writes into the data tree, through the game's
// own loader: every effect the game starts is in each detail's folder and
// plays, and every record file reads back to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "dynamics/particles.h"
#include "gameobjs/world/configuration.h"
#include "host/data_transfer.h"
#include "host/win32_find.h"
#include "util/sim_random.h"

#include "tests/support/test_folders.h"

namespace {

std::vector<std::string> ListedEffects()
{
    std::ifstream in(std::string(MT7_PARTICLE_SOURCES) + "/effects.list");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    return names;
}

std::vector<uint8_t> FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs in the data tree with the particle detail set as the front end sets it.
class ParticleDataTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char here[4096];
        saved = getcwd(here, sizeof here) ? here : ".";
        ASSERT_EQ(chdir(MT7_PARTICLE_DATA_DIR), 0);
    }
    void TearDown() override
    {
        psMT7_ParticleSystem.psKill();
        Global_Config = nullptr;
        EXPECT_EQ(chdir(saved.c_str()), 0);
    }
    void UseDetail(int detail)
    {
        block = std::make_unique<DataTransfer>();
        memset(block.get(), 0, sizeof(DataTransfer));
        block->simData.gameType = GAME_SINGLE_PLAYER;
        block->simData.particles = detail;
        config = std::make_unique<CConfiguration>();
        config->ProcessShellTransfer(&block->simData);
        Global_Config = config.get();
    }

    // The engine at that detail with the tests' seed; false when it fails.
    bool StartEngine(int detail)
    {
        UseDetail(detail);
        Effect_Random_Seed(5);
        char name[] = "particles";
        return psMT7_ParticleSystem.psInit(name, 100, 4000, 40) == 0;
    }
    // The effect played at the origin, unattached; its identifier.
    static int PlayAtOrigin(const char *effect, float scale)
    {
        std::string name = effect;
        return psCreateParticleEffect(&name[0], Vector_3D_Class(0, 0, 0), scale, nullptr, Matrix_3D_Class(), 1,
                                      psPARTICLE_WHITE);
    }

    std::string saved;
    std::unique_ptr<DataTransfer> block;
    std::unique_ptr<CConfiguration> config;
};

TEST_F(ParticleDataTree, EveryListedEffectPlaysAtEachDetail)
{
    const std::vector<std::string> names = ListedEffects();
    ASSERT_GE(names.size(), 20u);
    for (int detail : {0, 1, 2}) {
        UseDetail(detail);
        Effect_Random_Seed(5);
        char name[] = "particles";
        ASSERT_EQ(psMT7_ParticleSystem.psInit(name, 100, 4000, 40), 0) << detail;
        for (const std::string &n : names) {
            std::string effectName = n;
            tagpsPE_DATA *effect = psMT7_ParticleSystem._FindParticleEffectData(&effectName[0]);
            ASSERT_NE(effect, nullptr) << n << " at detail " << detail;
            for (int i = 0; i < effect->emitterCount; ++i) {
                EXPECT_NE(effect->emitterData[i], 0u) << n;
                EXPECT_NE(effect->particleData[i], 0u) << n;
            }
            for (int i = 0; i < effect->fieldCount; ++i)
                EXPECT_NE(effect->fieldData[i], 0u) << n;
            EXPECT_GT(psCreateParticleEffect(&effectName[0], Vector_3D_Class(0, 0, 0), 1, nullptr,
                                             Matrix_3D_Class(), 1, psPARTICLE_WHITE),
                      0)
                << n;
            psStopAllParticleEffects();
        }
        char muzzle[] = "MUZZLE";
        ASSERT_NE(psMT7_ParticleSystem._FindParticleData(muzzle), nullptr);
        EXPECT_EQ(psMT7_ParticleSystem._FindParticleData(muzzle)->renderKind, PS_RENDER_MUZZLE_FLASH);
        // The rail gun lays its beams from this particle record itself,
        // linked into a ribbon.
        char railgun[] = "RAILGUN";
        ASSERT_NE(psMT7_ParticleSystem._FindParticleData(railgun), nullptr) << detail;
        EXPECT_EQ(psMT7_ParticleSystem._FindParticleData(railgun)->renderKind, PS_RENDER_TRAIL);
        psMT7_ParticleSystem.psKill();
    }
}

TEST_F(ParticleDataTree, AnExplosionReleasesFewerParticlesAtLowDetail)
{
    int released[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        UseDetail(k == 0 ? 0 : 1);
        Effect_Random_Seed(5);
        char name[] = "particles";
        ASSERT_EQ(psMT7_ParticleSystem.psInit(name, 100, 4000, 40), 0);
        char blast[] = "MEDIUM EXPLOSION";
        ASSERT_GT(psCreateParticleEffect(blast, Vector_3D_Class(0, 0, 0), 4, nullptr, Matrix_3D_Class(), 1,
                                         psPARTICLE_WHITE),
                  0);
        for (int i = 0; i < 10; ++i)
            psMT7_ParticleSystem.psUpdate(PS_STEP);
        released[k] = psMT7_ParticleSystem.liveParticles;
        psMT7_ParticleSystem.psKill();
    }
    EXPECT_GT(released[0], 0);
    EXPECT_LT(released[0], released[1]);
}

// A wreck's parts start these where they land, at up to scale 4, and keep no
// hold of them: each must die down by itself. Endless, they smoked on after
// the wreck was gone, covered the screen more with every kill, and took
// emitters out of the pool for good. The damage smoke of a living unit, which
// its unit stops, burns on.
TEST_F(ParticleDataTree, AWrecksSmokeOnTheGroundDiesDownByItself)
{
    struct Case {
        const char *effect;
        bool endsByItself;
    } cases[] = {{"SMOKEE", true}, {"SMOKER", true}, {"SIMMER", true}, {"DAMAGEH", false}};
    for (int detail : {0, 2}) {
        ASSERT_TRUE(StartEngine(detail));
        for (const Case &c : cases) {
            ASSERT_GT(PlayAtOrigin(c.effect, 4), 0) << c.effect;
            int smoking = 0;   // live particles 6 s on
            for (int step = 1; step <= 250; ++step) {   // 25 s
                psMT7_ParticleSystem.psUpdate(0.1f);
                if (step == 60)
                    smoking = psMT7_ParticleSystem.liveParticles;
            }
            EXPECT_GT(smoking, 0) << c.effect << " at detail " << detail;
            if (c.endsByItself) {
                EXPECT_EQ(psMT7_ParticleSystem.liveEmitters, 0) << c.effect << " at detail " << detail;
                EXPECT_EQ(psMT7_ParticleSystem.liveParticles, 0) << c.effect << " at detail " << detail;
            } else {
                EXPECT_GT(psMT7_ParticleSystem.liveEmitters, 0) << c.effect << " at detail " << detail;
            }
            psStopAllParticleEffects();
        }
        psMT7_ParticleSystem.psKill();
    }
}

// Smoke and soot puffs stay a few times the size of what made them, at the
// largest scale the game plays each effect with: a wreck's part gives its
// smoke up to 4 (a stream 1 + 0.75 of the part's radius, a 4-m part here),
// a unit its damage smoke 1.5, a blast 0.4 of its unit's radius (a 5-m
// unit here). Every puff is blended over all it covers, so a wider one
// costs the frame more while it shows only a faint haze: a wreck's soot
// grew to 28 m across, and its cloud near the player put half again on the
// frame's processor time.
TEST_F(ParticleDataTree, SmokePuffsStayAFewTimesTheSizeOfWhatMadeThem)
{
    struct Case {
        const char *effect;
        float scale;
        double widestMetres;
    } cases[] = {{"SMOKER", 4, 20}, {"SMOKEE", 4, 28}, {"DAMAGEH", 1.5f, 12}, {"MEDIUM EXPLOSION", 2, 18}};
    for (int detail : {1, 2}) {
        ASSERT_TRUE(StartEngine(detail));
        for (const Case &c : cases) {
            ASSERT_GT(PlayAtOrigin(c.effect, c.scale), 0) << c.effect;
            double widest = 0;
            int seen = 0;
            for (int step = 1; step <= 150; ++step) {   // 15 s
                psMT7_ParticleSystem.psUpdate(0.1f);
                for (tagdbNODE *node = psMT7_ParticleSystem.psLiveParticles()->dbGotoFirst(); node; node = node->next) {
                    widest = std::max(widest, 2.0 * static_cast<psPARTICLE *>(node->data)->psGetSize());
                    ++seen;
                }
            }
            EXPECT_GT(seen, 0) << c.effect << " at detail " << detail;
            EXPECT_LE(widest, c.widestMetres) << c.effect << " at detail " << detail;
            psStopAllParticleEffects();
        }
        psMT7_ParticleSystem.psKill();
    }
}

TEST_F(ParticleDataTree, EveryRecordFileReadsBackToItsOwnBytes)
{
    struct Kind {
        const char *pattern;
        size_t size;
        bool (*same)(const std::vector<uint8_t> &);
    } kinds[] = {
        {"*.ptl", sizeof(tagpsPARTICLE_DATA),
         [](const std::vector<uint8_t> &b) {
             tagpsPARTICLE_DATA r;
             std::vector<uint8_t> again(b.size());
             return psDecodeParticleData(b.data(), b.size(), r) && (psEncodeParticleData(r, again.data()), again == b);
         }},
        {"*.emt", sizeof(tagpsEMITTER_DATA),
         [](const std::vector<uint8_t> &b) {
             tagpsEMITTER_DATA r;
             std::vector<uint8_t> again(b.size());
             return psDecodeEmitterData(b.data(), b.size(), r) && (psEncodeEmitterData(r, again.data()), again == b);
         }},
        {"*.vf", sizeof(tagpsVELOCITY_FIELD_DATA),
         [](const std::vector<uint8_t> &b) {
             tagpsVELOCITY_FIELD_DATA r;
             std::vector<uint8_t> again(b.size());
             return psDecodeVelocityFieldData(b.data(), b.size(), r) &&
                    (psEncodeVelocityFieldData(r, again.data()), again == b);
         }},
        {"*.ped", PS_EFFECT_FILE_SIZE,
         [](const std::vector<uint8_t> &b) {
             tagpsPE_DATA r;
             std::vector<uint8_t> again(b.size());
             return psDecodeEffectData(b.data(), b.size(), r) && (psEncodeEffectData(r, again.data()), again == b);
         }},
    };
    int files = 0;
    for (const char *folder : {"particle system/low/", "particle system/med/", "particle system/hi/"}) {
        for (const Kind &k : kinds) {
            WIN32_FIND_DATA found;
            HANDLE find = FindFirstFile((std::string(folder) + k.pattern).c_str(), &found);
            ASSERT_NE(find, INVALID_HANDLE_VALUE) << folder << k.pattern;
            do {
                const std::vector<uint8_t> bytes = FileBytes(std::string(folder) + found.cFileName);
                EXPECT_EQ(bytes.size(), k.size) << found.cFileName;
                EXPECT_TRUE(k.same(bytes)) << found.cFileName;
                ++files;
            } while (FindNextFile(find, &found));
            FindClose(find);
        }
    }
    EXPECT_GT(files, 100);
}

}   // namespace

// Hand-made particle data for the engine's tests: records built in memory,
// written with the game's own encoders into "particle system/<detail>/" of a
// fresh folder that the test runs in, and an engine started over them.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dynamics/particle_emitter.h"
#include "dynamics/particle_field.h"
#include "dynamics/particles.h"
#include "tests/support/temp_dir.h"
#include "util/sim_random.h"

namespace ptl_test {

inline void SetName(char (&field)[PS_NAME_SIZE], const char *name)
{
    memset(field, 0, sizeof field);
    strncpy(field, name, sizeof field);
}

// A white square of one frame, size 2 (half-width 1 once loaded).
inline tagpsPARTICLE_DATA Particle(const char *name, float life, uint32_t flags = 0)
{
    tagpsPARTICLE_DATA p;
    memset(static_cast<void *>(&p), 0, sizeof p);
    SetName(p.name, name);
    SetName(p.texture, "spark.tga");
    p.lifeBase = life;
    p.flags = flags;
    p.frameCount = 1;
    p.du = p.dv = 1;
    p.animationSpeed = 1;
    for (int i = 0; i < PS_TABLE_SIZE; ++i) {
        p.red[i] = p.green[i] = p.blue[i] = p.alpha[i] = 1.0f;
        p.size[i] = 2.0f;
    }
    return p;
}

// A point emitter releasing `perLife` particles over its life.
inline tagpsEMITTER_DATA Emitter(const char *name, float life, float perLife, uint32_t maxParticles = 1000)
{
    tagpsEMITTER_DATA e;
    memset(static_cast<void *>(&e), 0, sizeof e);
    SetName(e.name, name);
    e.lifeBase = life;
    e.maxParticles = maxParticles;
    for (int i = 0; i < PS_TABLE_SIZE; ++i) {
        e.release[i] = perLife;
        e.sizeScale[i] = 1.0f;
    }
    return e;
}

inline tagpsVELOCITY_FIELD_DATA Field(const char *name, int shape, float life, uint32_t mask = 1)
{
    tagpsVELOCITY_FIELD_DATA f;
    memset(static_cast<void *>(&f), 0, sizeof f);
    SetName(f.name, name);
    f.shape = shape;
    f.life = life;
    f.mask = mask;
    for (int i = 0; i < PS_TABLE_SIZE; ++i) {
        f.extentX[i] = f.extentY[i] = f.extentZ[i] = 10.0f;
        f.strength[i] = 1.0f;
    }
    return f;
}

inline tagpsPE_DATA Effect(const char *name)
{
    tagpsPE_DATA e;
    memset(static_cast<void *>(&e), 0, sizeof e);
    SetName(e.name, name);
    return e;
}

inline void AddEmitter(tagpsPE_DATA &e, const char *emitter, const char *particle)
{
    tagpsPE_EMITTER_ENTRY &entry = e.emitters[e.emitterCount++];
    SetName(entry.emitterName, emitter);
    SetName(entry.particleName, particle);
    entry.scaleBase = 1.0f;
}

inline void AddField(tagpsPE_DATA &e, const char *field, float scale = 1.0f)
{
    tagpsPE_FIELD_ENTRY &entry = e.fields[e.fieldCount++];
    SetName(entry.name, field);
    entry.scale = scale;
}

// A folder that the test runs in; records go to "particle system/<detail>/".
class Data_Folder {
public:
    Data_Folder()
    {
        char here[4096];
        saved = getcwd(here, sizeof here) ? here : ".";
        EXPECT_EQ(chdir(dir.path().c_str()), 0);
    }
    ~Data_Folder() { EXPECT_EQ(chdir(saved.c_str()), 0); }

    std::string Write(const std::string &file, const void *bytes, size_t size, const char *detail = "hi")
    {
        return dir.write(std::string("particle system/") + detail + "/" + file,
                         std::string(static_cast<const char *>(bytes), size));
    }
    void Put(const std::string &file, const tagpsPARTICLE_DATA &r, const char *detail = "hi")
    {
        uint8_t bytes[sizeof r];
        psEncodeParticleData(r, bytes);
        Write(file, bytes, sizeof bytes, detail);
    }
    void Put(const std::string &file, const tagpsEMITTER_DATA &r, const char *detail = "hi")
    {
        uint8_t bytes[sizeof r];
        psEncodeEmitterData(r, bytes);
        Write(file, bytes, sizeof bytes, detail);
    }
    void Put(const std::string &file, const tagpsVELOCITY_FIELD_DATA &r, const char *detail = "hi")
    {
        uint8_t bytes[sizeof r];
        psEncodeVelocityFieldData(r, bytes);
        Write(file, bytes, sizeof bytes, detail);
    }
    void Put(const std::string &file, const tagpsPE_DATA &r, const char *detail = "hi")
    {
        uint8_t bytes[PS_EFFECT_FILE_SIZE];
        psEncodeEffectData(r, bytes);
        Write(file, bytes, sizeof bytes, detail);
    }

    Temp_Dir dir;
    std::string saved;
};

// The usual set: a 1-second dot, a 2-second emitter of 100 particles per
// life, a shell field and the effect "PUFF" of one of each; its files named
// in lower case, or in capitals.
inline void PutUsualSet(Data_Folder &folder, bool capitals = false)
{
    auto name = [capitals](std::string n) {
        for (char &c : n)
            c = capitals ? static_cast<char>(toupper(static_cast<unsigned char>(c))) : c;
        return n;
    };
    folder.Put(name("dot.ptl"), Particle("DOT", 1.0f));
    folder.Put(name("steady.emt"), Emitter("STEADY", 2.0f, 100.0f));
    folder.Put(name("shell.vf"), Field("SHELL", PS_FIELD_SHELL, 5.0f));
    tagpsPE_DATA puff = Effect("PUFF");
    AddEmitter(puff, "STEADY", "DOT");
    AddField(puff, "SHELL");
    folder.Put(name("puff.ped"), puff);
}

// An engine over the usual set, seeded first; killed at the end.
class Engine_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        PutUsualSet(folder);
        MoreData();
        Effect_Random_Seed(1);
        char name[] = "particles";
        ASSERT_EQ(engine.psInit(name, 100, 4000, 40), 0);
    }
    void TearDown() override { engine.psKill(); }
    virtual void MoreData() {}

    int Play(const char *name, Hierarchy_Object_Class *parent = nullptr)
    {
        std::string n = name;
        return engine.psCreateParticleEffect(&n[0], Vector_3D_Class(0, 0, 0), 1.0f, parent, Matrix_3D_Class(), 1,
                                             psPARTICLE_WHITE);
    }
    tagpsPARTICLE_DATA *Record(const char *name)
    {
        std::string n = name;
        return engine._FindParticleData(&n[0]);
    }

    tagpsEMITTER_DATA *EmitterRecord(const char *name)
    {
        std::string n = name;
        return engine._FindEmitterData(&n[0]);
    }

    Data_Folder folder;
    psPARTICLE_SYSTEM &engine = psMT7_ParticleSystem;
};

}   // namespace ptl_test

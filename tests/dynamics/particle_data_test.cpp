/*
 * Checks how particle records get from file bytes to records the engine can use. Preparation packs
 * colours, scales numbers and picks the render kind; the encoders and decoders place fields at
 * fixed file offsets; the loaders read a named file from a detail folder and hand back a heap
 * record. The byte tests encode a record, read chosen offsets and decode it again, while the
 * loader tests write their files through Data_Folder first and free what they get back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dynamics/particle_data.h"
#include "render/face_material.h"
#include "tests/dynamics/particle_fixture.h"
#include "tests/support/log_capture.h"
#include "util/byte_cursor.h"

namespace ptl_test {

namespace {

TEST(ParticleRecords, ColoursPackRoundedTowardZero)
{
    tagpsPARTICLE_DATA p = Particle("P", 1.0f);
    p.red[0] = 1.0f;
    p.green[0] = 0.999f;
    p.blue[0] = 0.5f;
    p.alpha[0] = 0.0f;
    p.red[1] = 0.5f;
    p.alpha[1] = 1.0f;
    p.green[1] = p.blue[1] = 0.0f;
    psPrepareParticleData(p, "p.ptl");
    // Each channel is multiplied by 255 and cut, not rounded: 0.999 gives 254.7 and so 254, 0.5
    // gives 127.5 and so 127. Red is the lowest byte, then green, blue and alpha.
    EXPECT_EQ(p.colour[0], 255u | (254u << 8) | (127u << 16));
    EXPECT_EQ(p.colour[1], 127u | (255u << 24));
}

TEST(ParticleRecords, SizesHalveAndGravityScales)
{
    tagpsPARTICLE_DATA p = Particle("P", 1.0f);
    p.size[7] = 3.0f;
    p.gravity = -1.0f;
    psPrepareParticleData(p, "p.ptl");
    EXPECT_FLOAT_EQ(p.size[7], 1.5f);
    EXPECT_FLOAT_EQ(p.size[0], 1.0f);
    EXPECT_FLOAT_EQ(p.gravity, -9.8f);
}

TEST(ParticleRecords, RenderKindsSetAtLoad)
{
    // The flash file name wins over the stored kind and ignores case, but "muzzle" alone is not
    // enough. Several frames turn kind 0 into the animated kind, while kind 1 ends as tinted
    // despite its four frames.
    struct Case {
        const char *file;
        int kind, frames, expected;
    } cases[] = {
        {"MUZZLE_FLASH.PTL", 0, 1, PS_RENDER_MUZZLE_FLASH},
        {"muzzle_flash.ptl", 4, 1, PS_RENDER_MUZZLE_FLASH},
        {"muzzle.ptl", 0, 1, PS_RENDER_SQUARE},
        {"anim.ptl", 0, 4, PS_RENDER_ANIMATED},
        {"tint.ptl", 1, 4, PS_RENDER_TINTED},
    };
    for (const Case &c : cases) {
        tagpsPARTICLE_DATA p = Particle("P", 1.0f);
        p.renderKind = c.kind;
        p.frameCount = c.frames;
        psPrepareParticleData(p, c.file);
        EXPECT_EQ(p.renderKind, c.expected) << c.file;
    }
}

TEST(ParticleRecords, DetailChoosesTheFolder)
{
    EXPECT_STREQ(psBasePathForDetail(0), "particle system/low/");
    EXPECT_STREQ(psBasePathForDetail(1), "particle system/hi/");
    EXPECT_STREQ(psBasePathForDetail(2), "particle system/med/");
    // The numbers do not rise with quality: 1 is the high folder and 2 the medium one. An unknown
    // value such as 7 falls back to high.
    EXPECT_STREQ(psBasePathForDetail(7), "particle system/hi/");
}

TEST(ParticleRecords, EncodersWriteTheFileLayoutFieldByField)
{
    tagpsPARTICLE_DATA p = Particle("SMOKE", 2.5f, PS_PARTICLE_DRAG | PS_PARTICLE_ADDITIVE);
    p.material = 77;   // memory only: never written
    p.fieldMask = 0x80000001u;
    p.frames[3] = tagpsUV{0.25f, 0.5f};
    uint8_t bytes[sizeof p];
    psEncodeParticleData(p, bytes);
    Byte_Cursor in(bytes, sizeof bytes);
    float f = 0;
    uint32_t u = 0;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes)), "SMOKE");
    ASSERT_TRUE(in.At(256).Read_F32(f));
    EXPECT_EQ(f, 2.5f);
    ASSERT_TRUE(in.At(264).Read_U32(u));
    EXPECT_EQ(u, 0x101u);
    ASSERT_TRUE(in.At(536).Read_U32(u));
    EXPECT_EQ(u, 0u);
    // Frames start at byte 540 and take 8 bytes each, so the second half of frame 3 is at 540 + 24
    // + 4 = 568.
    ASSERT_TRUE(in.At(540 + 3 * 8 + 4).Read_F32(f));
    EXPECT_EQ(f, 0.5f);
    ASSERT_TRUE(in.At(6828).Read_U32(u));
    EXPECT_EQ(u, 0x80000001u);

    tagpsPARTICLE_DATA back;
    ASSERT_TRUE(psDecodeParticleData(bytes, sizeof bytes, back));
    uint8_t again[sizeof p];
    psEncodeParticleData(back, again);
    // Encoded bytes are compared instead of the structs, so the material value 77, which is not
    // written, cannot make them differ.
    EXPECT_EQ(memcmp(bytes, again, sizeof bytes), 0);
}

TEST(ParticleRecords, EffectRecordsReadTheirFileAndClearTheirTail)
{
    tagpsPE_DATA e = Effect("BLAST");
    AddEmitter(e, "E1", "P1");
    AddField(e, "F1", 2.0f);
    e.emitters[0].coneAngle = 45.0f;
    uint8_t bytes[PS_EFFECT_FILE_SIZE];
    psEncodeEffectData(e, bytes);
    Byte_Cursor in(bytes, sizeof bytes);
    int32_t n = 0;
    float f = 0;
    ASSERT_TRUE(in.At(256).Read_I32(n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(in.At(260 + 532).Read_F32(f));
    EXPECT_EQ(f, 45.0f);
    ASSERT_TRUE(in.At(8836).Read_I32(n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(in.At(8840 + 256).Read_F32(f));
    EXPECT_EQ(f, 2.0f);
    tagpsPE_DATA back;
    // The filler is not zero, so the zeros expected below in emitterData and fieldData must come
    // from the decoder and not from fresh memory.
    memset(static_cast<void *>(&back), 0xAB, sizeof back);
    ASSERT_TRUE(psDecodeEffectData(bytes, sizeof bytes, back));
    EXPECT_STREQ(back.emitters[0].particleName, "P1");
    EXPECT_EQ(back.emitterData[0], 0u);
    EXPECT_EQ(back.fieldData[3], 0u);
    EXPECT_FALSE(psDecodeEffectData(bytes, sizeof bytes - 1, back));
}

TEST(ParticleRecords, UnterminatedNamesEndAtTheirField)
{
    char field[PS_NAME_SIZE];
    memset(field, 'A', sizeof field);
    std::string full(PS_NAME_SIZE, 'A');
    // The field has no terminator, so the comparison has to stop at PS_NAME_SIZE instead of
    // reading on; a shorter prefix must still not match.
    EXPECT_TRUE(psNameEquals(field, full.c_str()));
    EXPECT_FALSE(psNameEquals(field, "AAA"));
}

TEST(ParticleRecords, LoadedParticleRecordOwnsItsMaterial)
{
    Data_Folder folder;
    tagpsPARTICLE_DATA p = Particle("GLOW", 1.0f, PS_PARTICLE_ADDITIVE);
    folder.Put("glow.ptl", p);
    psHANDLE_TABLE table;
    bool malformed = false;
    tagpsPARTICLE_DATA *loaded = _LoadParticleDataFromFile("particle system/hi/", "glow.ptl", table, &malformed);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(malformed);
    FACE_MATERIAL *material = static_cast<FACE_MATERIAL *>(table.Get(loaded->material));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->Texture_Name, "spark.tga");
    EXPECT_EQ(material->Flags, 0x415);
    EXPECT_EQ(loaded->colour[0], 0xFFFFFFFFu);
    // The record holds its material as a handle, so the test gives back the material and the
    // record separately.
    material->Release();
    delete loaded;
    // Null alone does not tell a missing file from a bad one; the malformed flag does.
    EXPECT_EQ(_LoadParticleDataFromFile("particle system/hi/", "none.ptl", table, &malformed), nullptr);
    EXPECT_FALSE(malformed);   // a missing file is quiet
}

// A short file is the start of its record, the rest zero; a number that
// is not finite makes the record unusable.
TEST(ParticleRecords, ShortRecordsEndInZerosAndNonFiniteOnesAreMalformed)
{
    Data_Folder folder;
    tagpsEMITTER_DATA e = Emitter("E", 1.0f, 10.0f);
    uint8_t bytes[sizeof e];
    psEncodeEmitterData(e, bytes);
    folder.Write("short.emt", bytes, 300);
    folder.Write("name.emt", bytes, 2);
    const uint32_t nan = 0x7FC00000u;
    // Done after the two short files are written, so only nan.emt carries the NaN.
    memcpy(bytes + 268, &nan, 4);
    folder.Write("nan.emt", bytes, sizeof bytes);
    Log_Capture log;
    bool malformed = false;
    tagpsEMITTER_DATA *cut = _LoadEmitterDataFromFile("particle system/hi/", "short.emt", &malformed);
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(malformed);
    EXPECT_STREQ(cut->name, "E");
    uint8_t back[sizeof e];
    psEncodeEmitterData(*cut, back);
    // Stops at 268 although the file holds 300 bytes, because the buffer was given the NaN at 268
    // after short.emt was written.
    EXPECT_EQ(memcmp(back, bytes, 268), 0) << "the bytes the file holds";
    for (size_t at = 300; at < sizeof back; ++at)
        ASSERT_EQ(back[at], 0) << "byte " << at;
    delete cut;
    tagpsEMITTER_DATA *twoBytes = _LoadEmitterDataFromFile("particle system/hi/", "name.emt", &malformed);
    ASSERT_NE(twoBytes, nullptr);
    EXPECT_STREQ(twoBytes->name, "E");
    delete twoBytes;
    EXPECT_EQ(_LoadEmitterDataFromFile("particle system/hi/", "nan.emt", &malformed), nullptr);
    EXPECT_TRUE(malformed);
    EXPECT_TRUE(log.Contains("not a usable record"));
}

TEST(ParticleRecords, FieldShapesOutsideTheFourLeaveAStillGrid)
{
    Data_Folder folder;
    folder.Put("odd.vf", Field("ODD", 9, 1.0f));
    psHANDLE_TABLE table;
    tagpsVELOCITY_FIELD_DATA *f = _LoadVelocityFieldDataFromFile("particle system/hi/", "odd.vf", table);
    ASSERT_NE(f, nullptr);
    psVELOCITY_GRID *grid = static_cast<psVELOCITY_GRID *>(table.Get(f->grid));
    ASSERT_NE(grid, nullptr);
    // Shape 9 still gives a loaded record with a grid, so code that looks up the handle finds one
    // whose cells are all zero.
    for (const LONG_VECTOR_3D &c : grid->cells)
        ASSERT_TRUE(c.x == 0 && c.y == 0 && c.z == 0);
    delete grid;
    delete f;
}

}   // namespace

}   // namespace ptl_test

/*
 * Tests the reader of .six model text from the bottom up. The SixText cases feed strings to
 * Read_SIX_File, which turns typed words into bytes on request; the SixMeshTest cases write a
 * whole model into a temporary folder and load it as a tree of meshes with materials and animation
 * players. Broken and animated models are mostly made by replacing pieces of MODEL_SIX_TEXT, so
 * those pieces must match the fixture's text exactly. Integer values in the text are hexadecimal.
 */
#include "util/six_mesh.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "model_fixture.h"
#include "models/six_anim.h"
#include "util/binary_mesh.h"
#include "util/processor.h"
#include "util/timers.h"

namespace six_mesh_test {

namespace {

using namespace model_fixture;

// Runs during static initialization, so the table is filled before a test loads a mesh; the comma
// expression is there only to make the call.
const bool rsqrt_ready = (init_rsqrt_table(), true);

// One texture-coordinate sequence for the red material, holding c1 and c2:
// flags, start and end times, key count, then each key's time and values.
const char UV_SEQUENCE[] = R"(long 1
long 3000 ; flags
float 0
float 10
word 2
float 0
float 0 0 1 1
float 10
float 1 2 3 5
)";

// Two transform sequences for the body: a quarter turn about y with a
// rise of 4, and one dropped for its empty rotation track.
const char SRT_SEQUENCES[] = R"(float 0
float 10
word 2
word 1
word 2
float 0
float 0 0 0 1
float 10
float 0 0.70710678 0 0.70710678
float 0
float 1 1 1
float 0
float 0 0 0
float 10
float 0 4 0
float 0
float 5
word 0
word 1
word 1
)";

// One vertex sequence for the body (with header flag 4): a key of two
// positions.
const char VERTEX_SEQUENCE[] = R"(float 0
float 4
word 1
float 0
long 2
float 0 0 0
float 1 1 1
)";

// The model with the body's sequences and, optionally, the red material's.
std::string Animated_Model(const char *sequences, int count, bool uv = true, bool vertex = false)
{
    // The blocks go where the reader expects them: texture sequences in place of the red
    // material's zero count, mesh sequences after the body's last face and before the arm. The
    // count must agree with the sequences given, since the reader takes it from the body's header.
    // It is written in decimal but read as hexadecimal, so keep it below 10.
    std::string text = MODEL_SIX_TEXT;
    if (uv)
        text = Replaced(text, "; red\nstring ;\nlong 0\nlong 0\n", std::string("; red\nstring ;\nlong 0\n") + UV_SEQUENCE);
    if (vertex)
        text = Replaced(text, "long 0 ; flags", "long 4 ; flags");
    text = Replaced(text, "word 8 8 6 2 0", "word 8 8 6 2 " + std::to_string(count));
    return Replaced(text, "word 0 6 2\nstring arm", std::string("word 0 6 2\n") + sequences + "string arm");
}

// Makes one read over the whole text. The count stored is -1 when the text ends before the request
// is met, and it can exceed the request: asking 1 byte of the string abc stores 3.
std::vector<uint8_t> Request(const std::string &text, int bytes, int *stored = nullptr)
{
    SIX_TEXT cursor{text.data(), text.data() + text.size()};
    std::vector<uint8_t> out;
    const int n = Read_SIX_File(out, bytes, cursor);
    if (stored)
        *stored = n;
    return out;
}

uint32_t U32(const std::vector<uint8_t> &b, size_t at)
{
    // The top byte is widened first, since shifting it as an int could reach the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

TEST(SixText, HeaderOnOneLineOrSpreadOverThree)
{
    // A type word holds for several values and commas separate like spaces, so both texts give the
    // longs 5, 1, 2 and 0.
    for (const char *text : {"long, 5, 1, 2 ; the header\nlong 0\n", "long 5\nlong 1 2\nlong 0\n"}) {
        std::vector<uint8_t> h = Request(text, 16);
        ASSERT_GE(h.size(), 16u) << text;
        EXPECT_EQ(U32(h, 0), 5u);
        EXPECT_EQ(U32(h, 4), 1u);
        EXPECT_EQ(U32(h, 8), 2u);
        EXPECT_EQ(U32(h, 12), 0u);
    }
}

TEST(SixText, TypedValues)
{
    EXPECT_EQ(U32(Request("long 0A\n", 4), 0), 10u);
    EXPECT_EQ(U32(Request("long 0x10\n", 4), 0), 16u);
    // A byte that is too wide keeps its low 8 bits, while a long out of range stops at the largest
    // signed value.
    EXPECT_EQ(Request("byte 1FF\n", 1)[0], 0xFF);
    std::vector<uint8_t> w = Request("word -1\n", 2);
    EXPECT_EQ(w[0] | (w[1] << 8), 0xFFFF);
    EXPECT_EQ(U32(Request("long 1FFFFFFFF\n", 4), 0), 0x7FFFFFFFu);
    std::vector<uint8_t> f = Request("float 1.5\n", 4);
    float v;
    memcpy(&v, f.data(), 4);
    EXPECT_EQ(v, 1.5f);
    // Words before any type word are passed over.
    EXPECT_EQ(U32(Request("junk long 7\n", 4), 0), 7u);
    // An empty string: the word string and then a ";" word.
    int stored = -1;
    EXPECT_EQ(Request("string ;\nlong 3\n", 1, &stored)[0], 0);
    // The empty string stores one zero byte and counts it, unlike abc below.
    EXPECT_EQ(stored, 1);
    // A string counts without its zero and unsets the type.
    std::vector<uint8_t> s = Request("string abc 5\n", 1, &stored);
    EXPECT_EQ(stored, 3);
}

TEST(SixText, DataThatEndsFirstAndOverlongLines)
{
    int stored = 0;
    Request("long 1\n", 8, &stored);
    // Four of the eight bytes exist, and a short read answers -1 instead of the part it found.
    EXPECT_EQ(stored, -1);
    // Values past what the request can hold are dropped, not stored past it.
    std::string many = "long";
    for (int i = 0; i < 200; i++)
        many += " 1";
    // 200 longs would take 800 bytes; the result may pass the request of 4 by no more than about
    // one line's length.
    std::vector<uint8_t> out = Request(many + "\n", 4, &stored);
    EXPECT_LE(out.size(), 4u + SIX_LINE_MAX + 1);
}

class SixMeshTest : public ::testing::Test {
protected:
    // The name is copied into a writable buffer for the loader, so it must stay under 64
    // characters. The caller frees the tree with Delete_SIX_Mesh.
    HIERARCHY_MESH_GEOMETRY *Load(const std::string &text, const char *name = "model.six")
    {
        dir.write(name, text);
        char copy[64];
        strcpy(copy, name);
        return Load_SIX_Mesh(copy);
    }
    void Expect_Refused(const std::string &text, const std::string &what)
    {
        Log_Capture log;
        HIERARCHY_MESH_GEOMETRY *root = Load(text);
        EXPECT_EQ(root, nullptr) << what;
        // Null in the expected case; a tree that loaded after all is freed here.
        Delete_SIX_Mesh(root);
    }
    Temp_Dir dir;
    // Must come after dir: members are built in order and destroyed in reverse, so the folder
    // exists for as long as this object does.
    In_Directory here{dir.path()};
};

TEST_F(SixMeshTest, ThreeFormatsGiveTheSameTree)
{
    HIERARCHY_MESH_GEOMETRY *six = Load(MODEL_SIX_TEXT);
    ASSERT_NE(six, nullptr);
    dir.write("model.x", MODEL_X_TEXT);
    char xname[] = "model.x";
    HIERARCHY_MESH_GEOMETRY *text = Load_DirectX_Mesh(xname);
    // The binary file is made from the tree just loaded from the .x text, so the third comparison
    // also covers the saving.
    ASSERT_TRUE(Save_Binary_Mesh("model.m", text));
    char mname[] = "model.m";
    HIERARCHY_MESH_GEOMETRY *binary = Load_Binary_Mesh(mname);
    Expect_Same_Shape(six, text);
    Expect_Same_Shape(six, binary);
    EXPECT_EQ(six->Geometry->Face_Count, 2);
    EXPECT_EQ(six->Geometry->Face->Material->Diffuse[0], 1.0f);
    EXPECT_EQ(six->Child->Geometry->Face->Material->Diffuse[2], 1.0f);
    EXPECT_NE(six->Geometry->Face->Material->Flags & MATERIAL_WRAP, 0);
    EXPECT_NE(six->Geometry->BSPTree, nullptr);
    Delete_SIX_Mesh(six);
    Delete_DirectX_Mesh(text);
    Delete_DirectX_Mesh(binary);
}

TEST_F(SixMeshTest, OldVersionIsRefusedWithTheVersionMessage)
{
    Log_Capture log;
    // The header's first long is the version: 2 is refused where the fixture's 5 loads.
    EXPECT_EQ(Load("long 2 0 1\nstring a\n", "old.six"), nullptr);
    EXPECT_TRUE(Logged(log, "old.six must be re-exported"));
    EXPECT_TRUE(Logged(log, "SIX File Error"));
}

TEST_F(SixMeshTest, TexturedMaterialIsWhite)
{
    std::string text = MODEL_SIX_TEXT;
    const std::string red = "; red\nstring ;";
    text.replace(text.find(red), red.size(), "; red\nstring skin.tga");
    HIERARCHY_MESH_GEOMETRY *root = Load(text);
    ASSERT_NE(root, nullptr);
    FACE_MATERIAL *m = root->Geometry->Face->Material;
    EXPECT_STREQ(m->Texture_Name, "skin.tga");
    EXPECT_STREQ(m->Name, "skin.tga");
    // Green is the channel to check, since the plain red material already has Diffuse[0] at 1.
    EXPECT_EQ(m->Diffuse[1], 1.0f);
    Delete_SIX_Mesh(root);
}

TEST_F(SixMeshTest, MalformedFilesAreRefused)
{
    const std::string model = MODEL_SIX_TEXT;
    auto replace = [&](const std::string &from, const std::string &to) { return Replaced(model, from, to); };
    // In hexadecimal, 1000 objects are 4096 and 30 vertices are 48. The body has 8 vertices, so
    // index 9 names none. An object that is its own child would send a walk down the tree round
    // forever.
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"face names a missing vertex", replace("word 0 4 6", "word 0 4 9")},
        {"face names a missing material", replace("word 1\nword 1 3 7", "word 5\nword 1 3 7")},
        {"child past the objects", replace("word 0 FFFF 1", "word 0 FFFF 7")},
        {"object is its own child", replace("word 0 FFFF 1", "word 0 FFFF 0")},
        {"too many objects", replace("long 5 2 3", "long 5 2 1000")},
        {"vertex count beyond the data", replace("word 8 8 6 2 0", "word 30 8 6 2 0")},
        {"too few texture pairs", replace("word 8 8 6 2 0", "word 8 8 2 2 0")},
        {"overlong texture name", replace("; red\nstring ;", "; red\nstring a_texture_name_too_long.tga")},
        {"file cut short", model.substr(0, model.size() / 2)},
    };
    for (const auto &c : cases)
        Expect_Refused(c.text, c.what);
}

TEST_F(SixMeshTest, TextureAndTransformSequencesGetTheirPlayers)
{
    HIERARCHY_MESH_GEOMETRY *root = Load(Animated_Model(SRT_SEQUENCES, 2));
    ASSERT_NE(root, nullptr);
    FACE_MATERIAL *red = root->Geometry->Face->Material;
    EXPECT_EQ(red->UV_Sequence_Count, 1);
    auto *uv = dynamic_cast<CAnimUV *>(red->UV_Player);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->getFlags(), ANIM_HOLD_C1 | ANIM_HOLD_C2);
    auto *uv_sequence = dynamic_cast<CAnimSequenceUV *>(uv->getSequenceList()->getSequence(0));
    ASSERT_NE(uv_sequence, nullptr);
    ASSERT_EQ(uv_sequence->getNumKeys(), 2);
    EXPECT_FLOAT_EQ(uv_sequence->getKey(1).c4, 5);
    // Loading already puts the first key into the transform: c3 is 1 before any update.
    EXPECT_FLOAT_EQ(red->UV_Transform.c3, 1);
    // The blue material has no sequences.
    EXPECT_EQ(root->Child->Geometry->Face->Material->UV_Player, nullptr);

    auto *srt = dynamic_cast<CAnimSRT *>(root->Geometry->Animation);
    ASSERT_NE(srt, nullptr);
    CAnimSequenceList *list = srt->getSequenceList();
    ASSERT_EQ(list->getNumSequences(), 2);
    // The dropped sequence keeps its slot as null. Its keys must still be read past, or the arm
    // that follows in the text would be misread.
    EXPECT_EQ(list->getSequence(1), nullptr);
    auto *turn = dynamic_cast<CAnimSequenceSRT *>(list->getSequence(0));
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->getFlags(), ANIM_LOOP);
    EXPECT_FLOAT_EQ(turn->getEndTime(), 10);
    EXPECT_EQ(turn->getNumRotateKeys(), 2);
    EXPECT_EQ(turn->getNumScaleKeys(), 1);
    ASSERT_EQ(turn->getNumTranslateKeys(), 2);
    EXPECT_FLOAT_EQ(turn->getRotateKey(1).w, 0.70710678f);
    EXPECT_FLOAT_EQ(turn->getTranslateKey(1).y, 4);
    // The arm, read after the body's sequences, is whole.
    EXPECT_STREQ(root->Child->Name, "arm");
    EXPECT_EQ(root->Child->Geometry->Face_Count, 2);
    EXPECT_EQ(root->Child->Geometry->Animation, nullptr);
    Delete_SIX_Mesh(root);
}

TEST_F(SixMeshTest, LoadedTexturePlayerMovesItsMaterial)
{
    HIERARCHY_MESH_GEOMETRY *root = Load(Animated_Model(SRT_SEQUENCES, 2));
    ASSERT_NE(root, nullptr);
    FACE_MATERIAL *red = root->Geometry->Face->Material;
    Timer.Update_Timer();
    // Time 5 is halfway between the keys: c3 goes from 1 to 3 and gives 2, c4 from 1 to 5 and
    // gives 3. Without its hold flag c1 would be 0.5.
    static_cast<CAnim *>(red->UV_Player)->update(5);
    EXPECT_FLOAT_EQ(red->UV_Transform.Time, 5);
    EXPECT_FLOAT_EQ(red->UV_Transform.c1, 0);   // held
    EXPECT_FLOAT_EQ(red->UV_Transform.c3, 2);
    EXPECT_FLOAT_EQ(red->UV_Transform.c4, 3);
    Delete_SIX_Mesh(root);
}

TEST_F(SixMeshTest, HeaderFlagFourReadsVertexSequences)
{
    // Flag 4 makes the reader take the body's sequences as vertex keys instead of transform
    // tracks.
    HIERARCHY_MESH_GEOMETRY *root = Load(Animated_Model(VERTEX_SEQUENCE, 1, false, true));
    ASSERT_NE(root, nullptr);
    auto *player = dynamic_cast<CAnimVertex *>(root->Geometry->Animation);
    ASSERT_NE(player, nullptr);
    auto *sequence = dynamic_cast<CAnimSequenceVertex *>(player->getSequenceList()->getSequence(0));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getFlags(), ANIM_LOOP);
    ASSERT_EQ(sequence->getNumKeys(), 1);
    // The key holds 2 positions although the body has 8 vertices: the two counts need not match.
    ASSERT_EQ(sequence->getKey(0).Count, 2);
    EXPECT_FLOAT_EQ(sequence->getKey(0).Vertices[1].z, 1);
    Delete_SIX_Mesh(root);
}

TEST_F(SixMeshTest, MalformedAnimationIsRefused)
{
    const std::string srt = Animated_Model(SRT_SEQUENCES, 2);
    const std::string vertex = Animated_Model(VERTEX_SEQUENCE, 1, false, true);
    // The replaced pieces are ones Animated_Model has already put in, such as the body header
    // ending in 2 for two sequences. 7FFFFFFF asks for more than the text can hold, and 1000 is
    // 4096 positions, past the mesh limit.
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"negative texture sequence count", Replaced(srt, "long 1\nlong 3000", "long -1\nlong 3000")},
        {"texture sequence count past the file", Replaced(srt, "long 1\nlong 3000", "long 7FFFFFFF\nlong 3000")},
        {"more mesh sequences than given", Replaced(srt, "word 8 8 6 2 2", "word 8 8 6 2 FFFF")},
        {"vertex key past the file", Replaced(vertex, "long 2\n", "long 7FFFFFFF\n")},
        {"negative vertex key", Replaced(vertex, "long 2\n", "long -2\n")},
        {"vertex key past the mesh limit", Replaced(vertex, "long 2\n", "long 1000\n")},
    };
    for (const auto &c : cases)
        Expect_Refused(c.text, c.what);
}

TEST_F(SixMeshTest, AnimatedFileCutAtAnyLineIsRefused)
{
    for (const std::string &model : {Animated_Model(SRT_SEQUENCES, 2), Animated_Model(VERTEX_SEQUENCE, 1, false, true)}) {
        // Each cut keeps whole lines, so the refusal must come from missing data, not a broken
        // word. The model must end in a newline: there at + 1 equals the size and the loop stops
        // short of the uncut file, whereas npos + 1 would wrap to 0 and start it over.
        for (size_t at = model.find('\n'); at + 1 < model.size(); at = model.find('\n', at + 1))
            Expect_Refused(model.substr(0, at + 1), "cut after byte " + std::to_string(at));
    }
}

TEST_F(SixMeshTest, MissingFileIsReported)
{
    Log_Capture log;
    char name[] = "none.six";
    EXPECT_EQ(Load_SIX_Mesh(name), nullptr);
    EXPECT_TRUE(Logged(log, "none.six not found."));
}

}  // namespace

}  // namespace six_mesh_test

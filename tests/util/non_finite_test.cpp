// Numbers that are not numbers: every reader of floating-point values from a
// file refuses an infinity or a NaN through its own error path, and handles
// extreme finite values without ending the program.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "model_fixture.h"
#include "util/anim_set.h"
#include "util/anim_set_xb.h"
#include "util/byte_cursor.h"
#include "util/byte_writer.h"
#include "util/processor.h"
#include "util/six_mesh.h"

namespace non_finite_test {

namespace {

using namespace model_fixture;

// Filled at start-up, so the table is ready whichever tests are selected and in whatever order
// they run.
const bool rsqrt_ready = (init_rsqrt_table(), true);

// Words a text file may hold where a number belongs. In single precision
// 1e308 overflows to infinity, so the float readers refuse it too.
const char *const NON_FINITE_WORDS[] = {"inf", "-inf", "nan", "INF", "1e308"};
// Finite extremes: read, never the end of the program.
const char *const EXTREME_WORDS[] = {"-2147483648", "3.4e38", "1e-45"};

// Puts the lowest byte first on any machine: 0x7F800000 with size 4 becomes 00 00 80 7F. The size
// may be at most 8, as a shift by 64 bits or more is undefined.
std::vector<uint8_t> Le_Bytes(uint64_t bits, int size)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < size; i++)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return out;
}

// Copies the representation instead of converting the value, so 2.0f gives 0x40000000. A float
// fills only four of the eight bytes and the rest stay zero; on a little-endian machine those four
// are the low ones. T must not be larger than eight bytes.
template <class T>
uint64_t Bits(T value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

TEST(NonFiniteNumbers, ByteCursorRefusesThemAndMarksItselfFailed)
{
    // A value is infinite or NaN when its exponent bits are all ones: a zero fraction means
    // infinity, any other fraction NaN. The NaNs are given as bit patterns because a signalling
    // one may turn quiet when it is handled as a float. The value 1e308 counts as finite here
    // since it is read as a double.
    const struct {
        const char *what;
        uint64_t bits;
        int size;
        bool finite;
    } cases[] = {
        {"f32 +inf", Bits(std::numeric_limits<float>::infinity()), 4, false},
        {"f32 -inf", Bits(-std::numeric_limits<float>::infinity()), 4, false},
        {"f32 quiet NaN", 0x7FC00000u, 4, false},
        {"f32 signalling NaN", 0x7F800001u, 4, false},
        {"f32 negative NaN", 0xFFC00000u, 4, false},
        {"f32 largest", Bits(std::numeric_limits<float>::max()), 4, true},
        {"f32 smallest subnormal", 1u, 4, true},
        {"f64 +inf", Bits(std::numeric_limits<double>::infinity()), 8, false},
        {"f64 NaN", 0x7FF8000000000000ull, 8, false},
        {"f64 1e308", Bits(1e308), 8, true},
        {"f64 -2147483648", Bits(-2147483648.0), 8, true},
    };
    for (const auto &c : cases) {
        const std::vector<uint8_t> bytes = Le_Bytes(c.bits, c.size);
        // The buffer holds exactly one value, so a failed read cannot be put down to missing
        // bytes.
        Byte_Cursor cursor(bytes.data(), bytes.size());
        bool read;
        if (c.size == 4) {
            // An arbitrary finite start value, which shows whether a refused read has written to
            // its output.
            float f = 7.0f;
            read = cursor.Read_F32(f);
            if (!read) {
                EXPECT_EQ(f, 7.0f) << c.what << ": the value is left untouched";
            }
        } else {
            double d = 7.0;
            read = cursor.Read_F64(d);
            if (!read) {
                EXPECT_EQ(d, 7.0) << c.what << ": the value is left untouched";
            }
        }
        EXPECT_EQ(read, c.finite) << c.what;
        EXPECT_EQ(cursor.Failed(), !c.finite) << c.what;
    }
}

class NonFiniteMeshes : public ::testing::Test {
protected:
    // Writes the text to a file and loads it through the real reader. The result is null when the
    // file is refused; otherwise the caller owns the tree and has to delete it.
    HIERARCHY_MESH_GEOMETRY *Load_X(const std::string &text)
    {
        dir.write("m.x", text);
        char name[] = "m.x";
        return Load_DirectX_Mesh(name);
    }
    HIERARCHY_MESH_GEOMETRY *Load_Six(const std::string &text)
    {
        dir.write("m.six", text);
        // The loader is handed a writable array instead of a string literal.
        char name[] = "m.six";
        return Load_SIX_Mesh(name);
    }
    Temp_Dir dir;
    In_Directory here{dir.path()};
};

// A vertex at infinity never welds, not even to itself: its face once kept
// an index past the mesh and ended the program on an assertion.
TEST_F(NonFiniteMeshes, InfiniteVertexOfATriangleIsRefused)
{
    // The second vertex has the infinite x, and the only face uses it as index 1.
    const std::string triangle = "xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\n"
                                 "Mesh {\n 3;\n 0.0;0.0;0.0;,\n inf;1.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n";
    Log_Capture log;
    HIERARCHY_MESH_GEOMETRY *root = Load_X(triangle);
    EXPECT_EQ(root, nullptr);
    // Null is the expected value here; the call is for a tree that loaded against expectation.
    Delete_DirectX_Mesh(root);
    EXPECT_TRUE(Logged(log, "not finite"));
}

// Where a number of the text mesh sits: the first occurrence of the pattern,
// with the word put in place of its first number.
struct Text_Slot {
    const char *what;
    // Has to match the model text exactly, spaces included, because Replaced takes the first match
    // and reports a pattern it cannot find.
    const char *from;
    const char *rest;   // what follows the replaced number
};

// The leading spaces are part of the choice. The first vertex line starts with a minus sign, so
// the vertex pattern lands on the second one; the normal and the texture pair are likewise the
// second of their lists. Both material patterns first match in Red.
const Text_Slot X_SLOTS[] = {
    {"vertex", "  1.0;-1.0;-1.0;,", ";-1.0;-1.0;,"},
    {"normal", "   1.0;0.0;0.0;,", ";0.0;0.0;,"},
    {"texture pair", "   1.0;0.0;,", ";0.0;,"},
    {"material colour", "1.000000;0.000000;0.000000;1.000000;;", ";0.000000;0.000000;1.000000;;"},
    {"material power", " 50.000000;", ";"},
};

TEST_F(NonFiniteMeshes, DirectXTextNumbersAreRefusedEverywhere)
{
    for (const Text_Slot &slot : X_SLOTS) {
        for (const char *word : NON_FINITE_WORDS) {
            // For the vertex and the word inf, the line becomes " inf;-1.0;-1.0;,". One number
            // changes at a time, so a refusal points to that slot.
            const std::string text = Replaced(MODEL_X_TEXT, slot.from, std::string(" ") + word + slot.rest);
            Log_Capture log;
            HIERARCHY_MESH_GEOMETRY *root = Load_X(text);
            EXPECT_EQ(root, nullptr) << slot.what << " " << word;
            Delete_DirectX_Mesh(root);
        }
    }
    // The frame matrix is read in double precision: 1e308 is a number there.
    for (const char *word : {"inf", "nan"}) {
        // Only the arm's matrix has this row, the one that moves it 2 units along x.
        const std::string text = Replaced(MODEL_X_TEXT, "   2.0,0.0,0.0,1.0;;", std::string("   ") + word + ",0.0,0.0,1.0;;");
        Log_Capture log;
        HIERARCHY_MESH_GEOMETRY *root = Load_X(text);
        EXPECT_EQ(root, nullptr) << "frame matrix " << word;
        Delete_DirectX_Mesh(root);
    }
}

TEST_F(NonFiniteMeshes, DirectXTextExtremesLoad)
{
    for (const char *word : EXTREME_WORDS) {
        // 3.4e38 lies just below the largest float, and 1e-45 rounds to the smallest subnormal
        // instead of zero. Only the loading is checked, not the shape that results.
        const std::string text = Replaced(MODEL_X_TEXT, "  1.0;-1.0;-1.0;,", std::string(" ") + word + ";-1.0;-1.0;,");
        Log_Capture log;
        HIERARCHY_MESH_GEOMETRY *root = Load_X(text);
        EXPECT_NE(root, nullptr) << word;
        Delete_DirectX_Mesh(root);
    }
}

TEST_F(NonFiniteMeshes, SixNumbersAreRefusedEverywhere)
{
    // Each pattern begins with the word float and the first number, and both are left out of the
    // second string because the loop puts them back. The longer patterns carry enough of the line
    // to pick one place: the material by its trailing name, the transform by its shift of 2 along
    // x.
    const Text_Slot slots[] = {
        {"vertex", "float 1 -1 -1\n", " -1 -1\n"},
        {"normal", "float 1 0 0\n", " 0 0\n"},
        {"texture pair", "float 1 0\n", " 0\n"},
        {"material", "float 0 0 0 1 0 0 1 1 1 0 ; red", " 0 0 1 0 0 1 1 1 0 ; red"},
        {"transform", "float 1 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1", " 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1"},
    };
    for (const Text_Slot &slot : slots) {
        for (const char *word : NON_FINITE_WORDS) {
            // For the vertex and the word nan, "float 1 -1 -1" becomes "float nan -1 -1".
            const std::string text = Replaced(MODEL_SIX_TEXT, slot.from, std::string("float ") + word + slot.rest);
            Log_Capture log;
            HIERARCHY_MESH_GEOMETRY *root = Load_Six(text);
            EXPECT_EQ(root, nullptr) << slot.what << " " << word;
            Delete_SIX_Mesh(root);
        }
    }
}

const char ANIMATION_HEADER[] = "xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\n";

// A set of one animation with two rotation keys and two translation keys.
std::string Animation_Text(const std::string &rotation_w, const std::string &translation_y)
{
    // Each key block gives its type (0 for rotation, 2 for translation), the number of keys, and
    // then time, value count and values for each key. Only the keys at time 0 take the caller's
    // words, so the keys at time 30 stay valid. The y of the last one is the 2.0 that the binary
    // test looks for.
    return std::string(ANIMATION_HEADER) + "AnimationSet walk {\n Animation a {\n  {Leg}\n" +
           "  AnimationKey {\n  0;\n  2;\n  0;4;" + rotation_w + ",0.000000,0.000000,0.000000;;,\n" +
           "  30;4;1.000000,0.000000,0.000000,0.000000;;;\n  }\n" +
           "  AnimationKey {\n  2;\n  2;\n  0; 3; 0.0, " + translation_y + ", 0.0;;,\n" +
           "  30; 3; 0.0, 2.0, 0.0;;;\n  }\n }\n}\n";
}

int Load_Sets(const std::string &path)
{
    // Returns how many sets were loaded and frees them again, so callers need to compare only a
    // number. A count of 0 leaves nothing to delete.
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    // The path is const but the loader is given writable characters, so it works on a copy.
    std::string copy = path;
    const int count = Load_DirectX_Animation_Array(&copy[0], sets, ANIMATION_SET_ARRAY_SIZE);
    for (int i = 0; i < count; ++i)
        Delete_DirectX_Animation(sets[i]);
    return count;
}

TEST(NonFiniteAnimations, TextKeysAreRefused)
{
    Temp_Dir dir;
    // Ordinary values must load first; otherwise the zeros below could come from a mistake in the
    // text itself.
    ASSERT_EQ(Load_Sets(dir.write("good.x", Animation_Text("1.000000", "1.0"))), 1);
    for (const char *word : NON_FINITE_WORDS) {
        // The bad word goes into one key at a time, so rotation and translation are each shown to
        // be checked on their own.
        EXPECT_EQ(Load_Sets(dir.write("r.x", Animation_Text(word, "1.0"))), 0) << "rotation " << word;
        EXPECT_EQ(Load_Sets(dir.write("t.x", Animation_Text("1.000000", word))), 0) << "translation " << word;
    }
    for (const char *word : EXTREME_WORDS)
        EXPECT_EQ(Load_Sets(dir.write("e.x", Animation_Text("1.000000", word))), 1) << word;
}

TEST(NonFiniteAnimations, BinaryKeysAreRefused)
{
    Temp_Dir dir;
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    std::string source = dir.write("src.x", Animation_Text("1.000000", "1.0"));
    ASSERT_EQ(Load_DirectX_Animation_Array(&source[0], sets, ANIMATION_SET_ARRAY_SIZE), 1);
    const std::vector<uint8_t> image = Build_Animation_Binary(sets, 1);
    // The image holds its own bytes, so the set is no longer needed.
    Delete_DirectX_Animation(sets[0]);
    // The translation 2.0 of the second key, found by its bits in the body.
    const std::vector<uint8_t> two = Le_Bytes(Bits(2.0f), 4);
    // The first eight bytes are left out because the changed body is wrapped afresh below. The
    // checksum then fits the new bytes, and a refusal has to come from the value itself.
    std::vector<uint8_t> body(image.begin() + 8, image.end());
    auto at = std::search(body.begin(), body.end(), two.begin(), two.end());
    ASSERT_NE(at, body.end());
    // Plus infinity, minus infinity and a quiet NaN, in that order.
    for (uint32_t bits : {0x7F800000u, 0xFF800000u, 0x7FC00000u}) {
        // Overwrites the same four bytes in each pass. The body keeps its size, so the position
        // found before the loop stays valid, and the temporary vector lives until the copy is
        // done.
        std::copy_n(Le_Bytes(bits, 4).begin(), 4, at);
        std::string path = dir.file("walk.xb");
        ASSERT_TRUE(Write_Bytes(path.c_str(), Wrap_Checksummed(body)));
        EXPECT_EQ(Load_Sets(path), 0) << std::hex << bits;
    }
}

}  // namespace

}  // namespace non_finite_test

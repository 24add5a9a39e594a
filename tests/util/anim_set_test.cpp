/*
 * Loads small animation files written to a temporary folder and checks the sets that come back,
 * first from text, then from the binary form built from the same sets. The text pieces at the top
 * are joined into whole files, and most malformed cases are made by editing a good one. Loaded
 * keeps what a load returned and frees it at the end of its scope. A damaged file is expected to
 * give a count of 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "util/anim_set.h"
#include "util/anim_set_xb.h"
#include "util/byte_writer.h"
#include "util/dp_crc32.h"

namespace {

const char HEADER[] = "xof 0302txt 0032\n"
                      "template Vector {\n <3d82ab5e-62da-11cf-ab39-0020af71e433>\n FLOAT x;\n}\n"
                      "Header {\n 1;\n 0;\n 1;\n}\n";

// One key list of type 0, rotation, with 2 keys at frames 0 and 30, which gives a Frame_Count of
// 31. The four values are w, x, y, z, so the third one of the second key, 0.707107, is read as
// Q.y.
const char LEFT_LEG[] = " Animation anim-leg {\n  {LeftLeg}\n"
                        "  AnimationKey {\n  0;\n  2;\n"
                        "  0;4;1.000000,0.000000,0.000000,0.000000;;,\n"
                        "  30;4;0.707107,0.000000,0.707107,0.000000;;;\n  }\n }\n";

// Type 2 holds three positions and type 1 two scales. The frames start at 5 and are shifted to
// start at 0 on loading, so the last key, at 20, becomes frame 15. Of the scales the first, 1, 2,
// 3, is the one Get_Scale answers.
const char TORSO[] = " Animation anim-torso {\n  { Torso }\n"
                     "  AnimationKey {\n  2;\n  3;\n"
                     "  5; 3; 0.0, 1.0, 0.0;;,\n  10; 3; 0.0, 2.0, 0.0;;,\n  20; 3; 0.0, 4.0, 0.0;;;\n  }\n"
                     "  AnimationKey {\n  1;\n  2;\n"
                     "  0; 3; 1.0, 2.0, 3.0;;,\n  10; 3; 4.0, 5.0, 6.0;;;\n  }\n }\n";

std::string Set(const std::string &animations) { return "AnimationSet walk {\n" + animations + "}\n"; }

// The load and save functions take a char pointer that is not const, so the string must be a
// writable one.
char *C(std::string &s) { return &s[0]; }

// Frees the sets that its count covers. A second Load overwrites count and the array, so an object
// can be used again only after a load that gave 0.
struct Loaded {
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    int count = 0;
    ~Loaded()
    {
        for (int i = 0; i < count; ++i)
            Delete_DirectX_Animation(sets[i]);
    }
    int Load(std::string path, int capacity = ANIMATION_SET_ARRAY_SIZE)
    {
        count = Load_DirectX_Animation_Array(C(path), sets, capacity);
        return count;
    }
};

int Length(const HIERARCHY_ANIMATION_SET *s)
{
    int n = 0;
    for (; s; s = s->next)
        ++n;
    return n;
}

} // namespace

TEST(AnimationSetText, OneRotationOnlyAnimation)
{
    Temp_Dir dir;
    Loaded l;
    ASSERT_EQ(l.Load(dir.write("a.x", std::string(HEADER) + Set(LEFT_LEG))), 1);
    ASSERT_EQ(Length(l.sets[0]), 1);
    const ANIMATION_DATA *a = l.sets[0]->animation;
    EXPECT_STREQ(a->Name, "LeftLeg");
    EXPECT_EQ(a->Rotations_Count, 2);
    EXPECT_EQ(a->Translations_Count, 0);
    EXPECT_EQ(a->Frame_Count, 31);
    EXPECT_NEAR(a->Rotations_Key_Frames[1].Q.y, 0.707107, 1e-6);
}

TEST(AnimationSetText, AnimationsAndSetsInFileOrderWithScale)
{
    Temp_Dir dir;
    Loaded l;
    const std::string text = std::string(HEADER) + "junk words\n" + Set(std::string(LEFT_LEG) + TORSO) + Set(TORSO);
    ASSERT_EQ(l.Load(dir.write("b.x", text)), 2);
    ASSERT_EQ(Length(l.sets[0]), 2);
    EXPECT_STREQ(l.sets[0]->animation->Name, "LeftLeg");
    const ANIMATION_DATA *t = l.sets[0]->next->animation;
    EXPECT_STREQ(t->Name, "Torso");
    EXPECT_EQ(t->Translations_Count, 3);
    EXPECT_EQ(t->Translations_Key_Frames[2].Frame, 15);
    float x, y, z;
    EXPECT_TRUE(t->Get_Scale(x, y, z));
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(z, 3);
    EXPECT_EQ(Length(l.sets[1]), 1);
    EXPECT_FALSE(l.sets[0]->animation->Get_Scale(x, y, z));
}

TEST(AnimationSetText, MalformedFilesGiveNoSets)
{
    const std::string good = Set(LEFT_LEG);
    std::string key_count = good;
    // The first match of this text is the key count, right after the key type, so the edit leaves
    // the keys themselves alone.
    key_count.replace(key_count.find("  2;\n"), 5, "  600;\n");
    std::string overcount = good;
    overcount.replace(overcount.find("  2;\n"), 5, "  3;\n");
    std::string not_unit = good;
    // The squares of 0.9 and 0.9 add up to 1.62, far from the 1 of a unit rotation.
    not_unit.replace(not_unit.find("0.707107,0.000000,0.707107"), 26, "0.9,0.000000,0.9");
    std::string backwards = good;
    // Both keys are now at frame 0, which shows that frames must rise strictly.
    backwards.replace(backwards.find("  30;4;"), 7, "  0;4;");
    std::string bad_type = good;
    bad_type.replace(bad_type.find("  0;\n  2;"), 9, "  7;\n  2;");
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"binary format word", std::string("xof 0302bin 0032\n") + good},
        {"key count over the limit", HEADER + key_count},
        {"more keys than the file holds", HEADER + overcount},
        {"set without its closing brace", HEADER + good.substr(0, good.size() - 2)},
        {"rotation not of unit length", HEADER + not_unit},
        {"frames not increasing", HEADER + backwards},
        {"unknown key type", HEADER + bad_type},
        {"truncated header", "xof 03"},
    };
    Temp_Dir dir;
    for (const auto &c : cases) {
        Loaded l;
        EXPECT_EQ(l.Load(dir.write("m.x", c.second)), 0) << c.first;
    }
    Loaded none;
    EXPECT_EQ(none.Load(dir.write("n.x", HEADER)), 0);
    EXPECT_EQ(none.Load(dir.file("missing.x")), 0);
    Loaded too_many;
    // Two good sets do not fit a capacity of 1, and the result is 0, not the first set alone.
    EXPECT_EQ(too_many.Load(dir.write("t.x", HEADER + good + good), 1), 0);
}

TEST(AnimationSetText, WriterOutputReadsBack)
{
    Temp_Dir dir;
    Loaded l;
    ASSERT_EQ(l.Load(dir.write("s.x", std::string(HEADER) + Set(std::string(LEFT_LEG) + TORSO))), 1);
    std::string out = dir.write("o.x", HEADER);
    ASSERT_TRUE(Save_DirectX_Animation(C(out), l.sets[0], true));
    Loaded back;
    ASSERT_EQ(back.Load(out), 1);
    ASSERT_EQ(Length(back.sets[0]), 2);
    const ANIMATION_DATA *t = back.sets[0]->next->animation;
    EXPECT_STREQ(t->Name, "Torso");
    // The writer reduces the steady climb to its two ends, one key a frame.
    EXPECT_EQ(t->Translations_Count, 2);
    // From frame 5 to 10 y rises by 1 and from 10 to 20 by 2, both 0.2 a frame, so the middle key
    // can be left out.
    EXPECT_EQ(t->Translations_Key_Frames[1].Frame, 2);
    EXPECT_NEAR(t->Translations_Key_Frames[1].Translation.y, 4.0, 1e-6);
    EXPECT_NE(Read_File(out).find(" Animation anim-LeftLeg {"), std::string::npos);   // no second word
}

// Each test starts from bytes, the binary image of two sets just loaded from text. The text sets
// stay loaded for comparison.
class AnimationSetBinary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(text.Load(dir.write("src.x", std::string(HEADER) + Set(std::string(LEFT_LEG) + TORSO) + Set(TORSO))), 2);
        bytes = Build_Animation_Binary(text.sets, text.count);
    }
    std::string Put(const std::vector<uint8_t> &b, const char *name = "walk.xb")
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(Write_Bytes(path.c_str(), b));
        return path;
    }
    Temp_Dir dir;
    Loaded text;
    std::vector<uint8_t> bytes;
};

TEST_F(AnimationSetBinary, RoundTripsTheTextSets)
{
    Loaded l;
    ASSERT_EQ(l.Load(Put(bytes, "walk.XB")), 2);   // the ending in capitals is binary too
    ASSERT_EQ(Length(l.sets[0]), 2);
    for (int s = 0; s < 2; ++s) {
        const HIERARCHY_ANIMATION_SET *a = text.sets[s], *b = l.sets[s];
        for (; a; a = a->next, b = b->next) {
            EXPECT_STREQ(a->animation->Name, b->animation->Name);
            EXPECT_EQ(a->animation->Frame_Count, b->animation->Frame_Count);
            EXPECT_EQ(a->animation->Rotations_Count, b->animation->Rotations_Count);
            EXPECT_EQ(a->animation->Translations_Count, b->animation->Translations_Count);
            EXPECT_EQ(a->animation->Scaled, b->animation->Scaled);
            EXPECT_FLOAT_EQ(a->animation->Scale_Z, b->animation->Scale_Z);
        }
    }
}

TEST_F(AnimationSetBinary, DamagedImagesGiveNoSets)
{
    std::vector<std::pair<const char *, std::vector<uint8_t>>> cases;
    std::vector<uint8_t> flipped = bytes;
    flipped[40] ^= 0x10;
    cases.push_back({"changed byte", flipped});
    cases.push_back({"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 7)});
    cases.push_back({"header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6)});
    // Well-checksummed bodies that lie about their contents.
    auto body_of = [this](size_t cut) { return std::vector<uint8_t>(bytes.begin() + 8, bytes.end() - cut); };
    // body_of takes off the 8 bytes before the body and Wrap_Checksummed adds new ones that fit,
    // so these cases get past the checksum and reach the checks on the contents.
    cases.push_back({"body cut short", Wrap_Checksummed(body_of(9))});
    std::vector<uint8_t> many = body_of(0);
    many[0] = 200;
    cases.push_back({"more sets than the array", Wrap_Checksummed(many)});
    std::vector<uint8_t> big_count = body_of(0);
    // The first key count follows set count, tag 13, "LeftLeg\0", tag 14, type 0.
    const size_t count_at = 4 + 4 + 8 + 4 + 4;
    // The offset comes to 24; changing the second of the count's four bytes makes it far larger
    // than the 2 keys present.
    big_count[count_at + 1] = 0x40;
    cases.push_back({"key count past the data", Wrap_Checksummed(big_count)});
    std::vector<uint8_t> no_end = body_of(0);
    no_end.back() = 7;
    cases.push_back({"set without its end tag", Wrap_Checksummed(no_end)});
    std::vector<uint8_t> long_name = body_of(0);
    // Keeps the set count and tag 13, 4 bytes each, so the name is what comes next: 80 letters and
    // no zero before the data ends.
    long_name.resize(8);
    long_name.insert(long_name.end(), 80, 'A');
    cases.push_back({"name without terminator", Wrap_Checksummed(long_name)});
    for (const auto &c : cases) {
        Loaded l;
        EXPECT_EQ(l.Load(Put(c.second)), 0) << c.first;
    }
}

/*
 * Checks how the options text is parsed and written, first in memory and then through a file on
 * disk. Reading changes only the fields that the text names, so a SimData gets its defaults before
 * it is read into, and the tests tell a skipped line by a default that survived. The memory tests
 * call Read and Write directly, through Parse and Stored_Form. The disk tests go through
 * LoadOptions and SaveOptions, which need a name and a ui pointer before they do anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/data/mt7_options.h"
#include "tests/shell/filling_disk.h"
#include "tests/shell/gamedata_support.h"

namespace {

struct OptionsFile : ::testing::Test {
    SimData data{};
    mt7_Options options;
    void SetUp() override { mt7_Options::SetDefaults(&data); }
};

// mt7_Options::Read takes (text, len, data); adapt for Read_From.

int Parse(mt7_Options &options, SimData *data, std::string text)
{
    // The closing zero is counted in the length passed on. The text is taken by value because it
    // is changed here and Read gets a writable pointer.
    text.push_back('\0');
    return options.Read(&text[0], static_cast<unsigned long>(text.size()), data);
}

TEST_F(OptionsFile, OneLineSetsOnlyItsField)
{
    EXPECT_EQ(0, Parse(options, &data, "OPTIONS {\nMusic\t80\n}\n"));
    EXPECT_EQ(80, data.musicVolume);
    // This and the checks below are the defaults from SetUp, which a text naming only Music must
    // leave alone.
    EXPECT_EQ(16, data.colorDepth);
    EXPECT_EQ(-1, data.clippingPlane);
    EXPECT_EQ(5, data.shellVolume);
    EXPECT_EQ(0, data.particles);
}

TEST_F(OptionsFile, NumbersAndSpecialKeywords)
{
    Parse(options, &data,
          "OPTIONS {\nColorDepth\t0x20\nScreenResolutionWH\t800\t600\n"
          "DefaultVideoCard\t\"Some Card\"\n}\n");
    // Numbers may be hexadecimal: 0x20 is 32.
    EXPECT_EQ(32, data.colorDepth);
    EXPECT_EQ(800, data.screenWidth);
    EXPECT_EQ(600, data.screenHeight);
    // The name in the text is not kept: reading DefaultVideoCard gives OpenGL and marks a card as
    // selected.
    EXPECT_STREQ("OpenGL", data.videoCardName.c_str());
    EXPECT_EQ(1, data.videoCardSelected);
}

TEST_F(OptionsFile, DamagedTextsStopCleanly)
{
    const char *texts[] = {
        "} OPTIONS {\nMusic\t80\n}\n",          // closing brace before the block
        "OPTIONS {\nMusic\tloud\nShadows",      // no number, cut off mid-block
        "Music 80\n",                            // keyword outside any block
        "OPTIONS",                               // nothing after the keyword
    };
    for (const char *text : texts) {
        // A new record for each text, so that a value set by one cannot hide or fake the outcome
        // of the next.
        SimData fresh{};
        mt7_Options::SetDefaults(&fresh);
        // Damaged text is no error to Read: it returns 0 and the defaults stay. The result
        // therefore does not tell whether an option was found.
        EXPECT_EQ(0, Parse(options, &fresh, text)) << text;
        EXPECT_EQ(0, fresh.musicVolume) << text;
        EXPECT_EQ(16, fresh.colorDepth) << text;
    }
}

TEST_F(OptionsFile, WrittenFileReadsBack)
{
    int32_t *fields[] = {&data.particles, &data.shadows, &data.specularLighting, &data.detailTexture,
                         &data.clippingPlane, &data.trilinearFiltering, &data.colorDepth,
                         &data.musicVolume, &data.voiceVolume, &data.soundEffectsVolume,
                         &data.shellVolume, &data.soundQuality, &data.screenWidth, &data.screenHeight};
    // The fourteen fields get 3 to 16, all different, so two fields swapped in writing or reading
    // show up. The width and height come last and get 15 and 16, as the text below expects.
    int value = 3;
    for (int32_t *field : fields)
        *field = value++;
    data.videoCardName.Set("Anything");
    const std::string text = Stored_Form([&](FILE *f) { options.Write(f, true, &data); });
    EXPECT_EQ(0u, text.find("OPTIONS {\nParticles\t3\nShadows\t4\n"));
    EXPECT_NE(std::string::npos, text.find("DefaultVideoCard\t\"Anything\"\nScreenResolutionWH\t15\t16\n}\n"));

    SimData back{};
    mt7_Options::SetDefaults(&back);
    EXPECT_EQ(0, Parse(options, &back, text));
    // Must list the fields in the same order as the first array, since the two are compared by
    // index.
    int32_t *backFields[] = {&back.particles, &back.shadows, &back.specularLighting, &back.detailTexture,
                             &back.clippingPlane, &back.trilinearFiltering, &back.colorDepth,
                             &back.musicVolume, &back.voiceVolume, &back.soundEffectsVolume,
                             &back.shellVolume, &back.soundQuality, &back.screenWidth, &back.screenHeight};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        EXPECT_EQ(*fields[i], *backFields[i]) << i;
    // "Anything" was written out, but reading puts OpenGL in its place, so the card name is the
    // one value that does not survive the round trip.
    EXPECT_STREQ("OpenGL", back.videoCardName.c_str());
    EXPECT_EQ(1, back.videoCardSelected);
    EXPECT_EQ(-1, options.Write(stdout, false, &data));
}

TEST_F(OptionsFile, LoadAndSaveRefuseWithoutUiOrName)
{
    // The missing name is reported even though no ui is set either, so it is checked first. With a
    // name, the missing ui gives 1.
    EXPECT_EQ(4, options.LoadOptions(nullptr, &data));
    EXPECT_EQ(1, options.LoadOptions("OPTIONS", &data));
    EXPECT_EQ(1, options.SaveOptions("OPTIONS", &data));
}

} // namespace

#include "tests/shell/pref_session.h"

namespace {

TEST(OptionsFileOnDisk, SavedFileLoadsAndDamagedFilesFail)
{
    Pref_Session pref;
    int ui = 0;
    mt7_Options options;
    // An address that is not null is enough to pass the check that gives 1; a plain int will do.
    options.m_ui = &ui;
    SimData data{};
    mt7_Options::SetDefaults(&data);
    EXPECT_EQ(3, options.LoadOptions("OPTIONS", &data));   // missing: defaults stay
    EXPECT_EQ(16, data.colorDepth);

    data.musicVolume = 70;
    ASSERT_EQ(0, options.SaveOptions("OPTIONS", &data));
    // The name OPTIONS ends up as options.cfg in the preferences folder.
    EXPECT_NE(std::string::npos, Read_File(pref.File("options.cfg")).find("Music\t70\n"));
    SimData back{};
    mt7_Options::SetDefaults(&back);
    EXPECT_EQ(0, options.LoadOptions("OPTIONS", &back));
    EXPECT_EQ(70, back.musicVolume);
    {
        // A disk that fills up part-way keeps the last options whole.
        const std::string saved = Read_File(pref.File("options.cfg"));
        Filling_Disk disk(9);
        // Differs from the saved 70, so a new text that got through would change the file.
        data.musicVolume = 10;
        EXPECT_NE(0, options.SaveOptions("OPTIONS", &data));
        EXPECT_EQ(saved, Read_File(pref.File("options.cfg")));
    }

    // Opening for writing cuts the file to no bytes at all.
    FILE *empty = fopen(pref.File("options.cfg").c_str(), "w");
    fclose(empty);
    // An empty file gives the same result as a missing one, and the 70 loaded earlier stays.
    EXPECT_EQ(3, options.LoadOptions("OPTIONS", &back));
    EXPECT_EQ(70, back.musicVolume);
}

} // namespace

/*
 * Exercises the key and value store and the command-line parser that feeds it. Values go in
 * through vesk_insertconfig, profile files or vesk_parseargs, and come back through getters that
 * convert the stored text on the way out. Tests that run in a child process report by exit status:
 * they gather their checks in one flag and exit with 0 only if all held.
 */
#include "util/vesk_config.h"
#include "util/vesk_paths.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The configuration is process-wide: tests that need a fresh state or that
// end the process run in a child of their own.
class ConfigDeathTest : public ::testing::Test {
protected:
    // The threadsafe style starts the test binary again for the child instead of only forking, so
    // keys and defaults left by tests that ran earlier are not inherited.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// argv for the parser, which wants writable strings.
struct Args {
    // The pointers in argv lead into the strings of words_, so words_ must be complete before the
    // loop and must not change afterwards. A copied Args would still point into the strings of the
    // first one.
    explicit Args(std::vector<std::string> words) : words_(std::move(words))
    {
        for (auto &w : words_)
            argv.push_back(&w[0]);
        // The C convention ends argv with a null pointer, which argc() leaves out: "mt7" and "-h"
        // give three entries and an argc of 2.
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(argv.size()) - 1; }
    std::vector<std::string> words_;
    std::vector<char *> argv;
};

TEST(Config, InsertReplacesIgnoringCaseAndKeepsTheValueAsGiven)
{
    vesk_insertconfig("Detail_Level", "High");
    // Differs from the first key only in case, so it must overwrite that entry. The lookup uses a
    // third spelling, and the value keeps its capitals and its blank.
    vesk_insertconfig("DETAIL_LEVEL", "Low Detail");
    EXPECT_STREQ(vesk_getconfig_str("detail_level"), "Low Detail");
}

struct Bool_Case {
    const char *value;
    int expected;
};

TEST(Config, BoolTruthValues)
{
    // False is a short list of words, whatever their case, plus "0" and the empty text. Other text
    // is true, even "00", so the value is compared as text and not converted to a number.
    const Bool_Case cases[] = {
        {"off", 0}, {"OfF", 0}, {"no", 0},  {"NO", 0},  {"0", 0},     {"", 0},
        {"false", 0}, {"1", 1}, {"yes", 1}, {"on", 1}, {"maybe", 1}, {"00", 1},
    };
    for (const Bool_Case &c : cases) {
        vesk_insertconfig("bool_case", c.value);
        // The quotes make the empty value visible in a failure message.
        EXPECT_EQ(vesk_getconfig_bool("bool_case"), c.expected) << "'" << c.value << "'";
    }
}

TEST(Config, NumbersReadTheirLeadingText)
{
    vesk_insertconfig("n", "42abc");
    EXPECT_EQ(vesk_getconfig_int("n"), 42);
    vesk_insertconfig("n", "-7");
    EXPECT_EQ(vesk_getconfig_int("n"), -7);
    // Too large for an int: the result stops at the largest 32-bit value instead of wrapping.
    vesk_insertconfig("n", "99999999999");
    EXPECT_EQ(vesk_getconfig_int("n"), 2147483647);
    vesk_insertconfig("f", "0.25x");
    EXPECT_DOUBLE_EQ(vesk_getconfig_float("f"), 0.25);
    // Text without leading digits reads as zero, not as an error.
    vesk_insertconfig("f", "word");
    EXPECT_DOUBLE_EQ(vesk_getconfig_float("f"), 0.0);
}

TEST_F(ConfigDeathTest, MissingKeysBeforeAndAfterInitConfig)
{
    // The lookup of a missing key gives null at first, empty text after vesk_initconfig, and null
    // again once the default is set to null. Code that reads strings before vesk_initconfig
    // therefore has to expect null. HOME points at an empty directory so that the user's own
    // profile cannot supply keys.
    EXPECT_EXIT(
        {
            Temp_Dir home;
            setenv("HOME", home.path().c_str(), 1);
            bool ok = vesk_getconfig_str("missing") == nullptr && vesk_getconfig_bool("missing") == 0;
            vesk_initconfig();
            ok = ok && vesk_getconfig_str("missing") != nullptr && *vesk_getconfig_str("missing") == '\0';
            ok = ok && vesk_getconfig_bool("missing") == 0 && vesk_getconfig_int("missing") == 0;
            vesk_configdefault(nullptr);
            ok = ok && vesk_getconfig_str("missing") == nullptr;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Config, ProfileLinesFollowTheReadingRules)
{
    Temp_Dir dir;
    // One line for each rule: blanks around key and value are trimmed, the split is at the first
    // equals sign ("a=b=c" stores "b=c"), a leading # does not make a comment, and the last line
    // needs no line feed. Lines without an equals sign or without a value store nothing.
    std::string file = dir.write("userprofile.txt",
                                 "  \t spaced_key   =   spaced value  \n"
                                 "no_equals_here\n"
                                 "empty_value =   \n"
                                 " = empty key\n"
                                 "#hashed = counts\n"
                                 "a=b=c\n"
                                 "last_line=no line feed");
    vesk_readprofile(file.c_str());
    EXPECT_STREQ(vesk_getconfig_str("spaced_key"), "spaced value");
    EXPECT_STREQ(vesk_getconfig_str("#hashed"), "counts");
    EXPECT_STREQ(vesk_getconfig_str("a"), "b=c");
    EXPECT_STREQ(vesk_getconfig_str("last_line"), "no line feed");
    // A visible default tells a key that was never stored from one stored with empty text.
    vesk_configdefault("<none>");
    EXPECT_STREQ(vesk_getconfig_str("no_equals_here"), "<none>");
    EXPECT_STREQ(vesk_getconfig_str("empty_value"), "<none>");
    vesk_readprofile(dir.file("missing.txt").c_str());   // skipped silently
}

TEST(Config, LongProfileLinesAreReadInPieces)
{
    Temp_Dir dir;
    // 8190 characters fill one read; the rest of the line is read as its own
    // line and defines a key of its own.
    std::string line = "long_key=" + std::string(8190 - 9, 'v') + "tail_key=tail\n";
    // "long_key=" takes 9 of the 8190 characters, which leaves 8181 for the value. The first read
    // ends right after the last v, so the second begins exactly at "tail_key=".
    vesk_readprofile(dir.write("p.txt", line).c_str());
    EXPECT_EQ(std::string(vesk_getconfig_str("long_key")).size(), size_t(8190 - 9));
    EXPECT_STREQ(vesk_getconfig_str("tail_key"), "tail");
}

TEST_F(ConfigDeathTest, PreferenceProfileWinsOverHomeProfile)
{
    // Both profiles define the same key in different case. The one in the game's preference
    // directory must win, while a key found only in the home profile survives, so the files are
    // merged. The game name and vesk_initpaths come before vesk_initconfig because they settle
    // which preference directory is read.
    EXPECT_EXIT(
        {
            Temp_Dir home;
            setenv("HOME", home.path().c_str(), 1);
            unsetenv("MT7CFG_DATA");
            home.write(".vesk/userprofile.txt", "Shared = from home\nhome_only = 1\n");
            home.write(".vesk/mt7cfg/userprofile.txt", "SHARED = from prefs\n");
            vesk_setgamename("mt7cfg");
            vesk_initpaths("mt7cfg");
            bool ok = vesk_initconfig() == 1;
            ok = ok && std::string(vesk_getconfig_str("shared")) == "from prefs";
            ok = ok && vesk_getconfig_bool("home_only") == 1;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ConfigDeathTest, EveryFormOfAnOptionStoresOne)
{
    // Each form needs a child of its own, as getopt keeps its position in the global optind. After
    // parsing, optind must be 2, the index of "world.wld", so the caller can pick up the remaining
    // words from there.
    for (const char *form : {"--nosound", "-nosound", "-s"}) {
        EXPECT_EXIT(
            {
                Args a({"mt7", form, "world.wld"});
                bool ok = vesk_parseargs(a.argc(), a.argv.data(), nullptr) == -1;
                ok = ok && std::string(vesk_getconfig_str("nosound")) == "1";
                ok = ok && std::string(a.argv[optind]) == "world.wld";
                exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << form;
    }
}

TEST_F(ConfigDeathTest, RegisteredOptionsParse)
{
    // Options have to be registered before the parse that meets them. A letter of 0 gives an
    // option with only its long name, and a null description is accepted. "fullscreen" is not on
    // the command line and must stay false.
    EXPECT_EXIT(
        {
            vesk_registeroption("simonly", 'm', "Run the simulation alone");
            vesk_registeroption("letterless", 0, nullptr);
            Args a({"mt7", "-m", "--letterless", "--windowed"});
            vesk_parseargs(a.argc(), a.argv.data(), nullptr);
            bool ok = vesk_getconfig_bool("simonly") && vesk_getconfig_bool("letterless") &&
                      vesk_getconfig_bool("windowed") && !vesk_getconfig_bool("fullscreen");
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ConfigDeathTest, HelpVersionAndUnknownOptionsEndTheProcess)
{
    Args help({"mt7", "-h"});
    EXPECT_EXIT(vesk_parseargs(help.argc(), help.argv.data(), "TAIL-TEXT"), ::testing::ExitedWithCode(0), "");
    Args version({"mt7", "--version"});
    EXPECT_EXIT(vesk_parseargs(version.argc(), version.argv.data(), nullptr), ::testing::ExitedWithCode(0), "");
    // An unknown option also ends with status 0, so a calling script cannot tell it from a request
    // for help.
    Args unknown({"mt7", "--bogus"});
    EXPECT_EXIT(vesk_parseargs(unknown.argc(), unknown.argv.data(), nullptr), ::testing::ExitedWithCode(0), "");
}

TEST(Config, UsageListsEveryOptionAligned)
{
    testing::internal::CaptureStdout();
    vesk_printusage("mt7", "TAIL-TEXT");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Usage: mt7 [options]\n"), std::string::npos) << out;
    // The banner opens by saying what the program is.
    EXPECT_EQ(out.rfind("mt7: a mech-combat game", 0), 0u) << out;
    // "fullscreen" is the longest built-in name: width 14, so "help" gets 11 blanks.
    EXPECT_NE(out.find("     [-h | --help]           Display this help message\n"), std::string::npos) << out;
    // "nocdrom" is three letters longer than "help" and gets three blanks fewer, so both
    // descriptions start in the same column.
    EXPECT_NE(out.find("     [-c | --nocdrom]        Do not access the CD-ROM\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TAIL-TEXT\n"), std::string::npos) << out;
}

TEST_F(ConfigDeathTest, The255thOptionIsTheLast)
{
    // Numbering starts at 0, so the 249 accepted names are opt0 to opt248. The closing bracket in
    // the searches ties each match to the whole name.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 300; ++i)
                vesk_registeroption(("opt" + std::to_string(i)).c_str(), 0, nullptr);
            // 6 built in + 249 registered = 255; opt249 and later are ignored,
            // and the table still ends where the parser expects it to.
            testing::internal::CaptureStdout();
            vesk_printusage("mt7", nullptr);
            std::string out = testing::internal::GetCapturedStdout();
            bool ok = out.find("--opt248]") != std::string::npos && out.find("--opt249]") == std::string::npos;
            Args a({"mt7", "--opt248"});
            ok = ok && vesk_parseargs(a.argc(), a.argv.data(), nullptr) == -1;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

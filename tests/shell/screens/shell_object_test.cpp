// The shell object without a screen: its configuration file, its command
// line and transfer block, and what it hands back to the host.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "host/data_transfer.h"
#include "shell/screens/mt7_shellbase.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test gets a new shell built on a zeroed transfer block, with null in the two pointer
// arguments before the title, so nothing here needs a display.
class ShellObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        transfer.reset(new DataTransfer());
        // Fields a test does not set must read 0: the option dump below expects "shadows 0" and
        // "display height 0" from this.
        std::memset(transfer.get(), 0, sizeof(DataTransfer));
        // The constructor reports through err, so the start value is one that fails the check
        // below unless the constructor stores success.
        SHELL_ERRCODE err = -99;
        shell.reset(new mt7_ShellBase(&err, nullptr, nullptr, mt7_ShellBase::kTitle, 640, 480, 16,
                                      transfer.get()));
        ASSERT_EQ(err, SHELL_ERRCODE_SUCCESS);
        shell->InitializeAtts();
    }
    // Writes the text over the same file on each call and returns the shell's own configuration,
    // which may be null. EXPECT is used because a gtest ASSERT cannot stand in a function that
    // returns a value.
    mt7_ShellBase::Config *Load(const std::string &text)
    {
        std::string file = dir.write("mt7shell.cfg", text);
        EXPECT_EQ(shell->LoadConfig(file.c_str()), 0);
        return shell->GetConfig();
    }

    Temp_Dir dir;
    // Declared before the shell, which is given its raw pointer: members are destroyed in reverse
    // order, so the block outlives the shell.
    std::unique_ptr<DataTransfer> transfer;
    std::unique_ptr<mt7_ShellBase> shell;
};

TEST_F(ShellObject, MissingConfigurationLeavesNone)
{
    // A missing file and a null path both return 0, so the return value does not tell whether a
    // configuration exists; GetConfig does, by being null.
    EXPECT_EQ(shell->LoadConfig(dir.file("absent.cfg").c_str()), 0);
    EXPECT_EQ(shell->GetConfig(), nullptr);
    EXPECT_EQ(shell->LoadConfig(nullptr), 0);
    EXPECT_EQ(shell->GetConfig(), nullptr);
}

TEST_F(ShellObject, EmptyConfigurationHasTheDefaults)
{
    mt7_ShellBase::Config *c = Load("");
    ASSERT_NE(c, nullptr);
    // The given flags tell a value the file wrote from a default that happens to equal it.
    EXPECT_FALSE(c->exclusiveGiven);
    EXPECT_EQ(c->exclusive, 0);
    EXPECT_FALSE(c->aspectGiven);
    EXPECT_EQ(c->width, 640);
    EXPECT_EQ(c->height, 480);
    EXPECT_FALSE(c->titleMovieGiven);
    EXPECT_EQ(c->playTitleMovie, 1);
    EXPECT_EQ(c->missionCheat, 0);
    EXPECT_EQ(c->hush, 0);
}

TEST_F(ShellObject, KeywordsInAnyCaseAndBothAspectSeparators)
{
    // Line breaks and spaces separate words alike, and braces are passed over. "maybe" is no
    // value, so the movie keeps its default of 1.
    struct Case {
        const char *text;
        int exclusive, width, height, hush, cheat, movie;
    } cases[] = {
        {"EXCLUSIVE TRUE\nAspect 800x600\nHUSH true\n", 1, 800, 600, 1, 0, 1},
        {"exclusive false aspect 800X600 mission_cheat TRUE playtitlemovie FALSE", 0, 800, 600, 0,
         1, 0},
        {"{ exclusive true }\nplaytitlemovie maybe\n", 1, 640, 480, 0, 0, 1},
    };
    // One shell loads all the cases, so each load must start from the defaults: the third case
    // expects 640x480 right after the second one set 800x600.
    for (const Case &k : cases) {
        mt7_ShellBase::Config *c = Load(k.text);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->exclusive, k.exclusive) << k.text;
        EXPECT_EQ(c->width, k.width) << k.text;
        EXPECT_EQ(c->height, k.height) << k.text;
        EXPECT_EQ(c->hush, k.hush) << k.text;
        EXPECT_EQ(c->missionCheat, k.cheat) << k.text;
        EXPECT_EQ(c->playTitleMovie, k.movie) << k.text;
    }
}

TEST_F(ShellObject, AValueThatIsNoKeywordTakesTheNextKeyword)
{
    // "hush" is taken as exclusive's value, so hush itself is never read.
    mt7_ShellBase::Config *c = Load("exclusive yes hush true\n");
    ASSERT_NE(c, nullptr);
    // The keyword alone sets the flag, even when no usable value follows it.
    EXPECT_TRUE(c->exclusiveGiven);
    EXPECT_EQ(c->exclusive, 0);
    EXPECT_EQ(c->hush, 0);
}

TEST_F(ShellObject, DamagedAspectKeepsTheSizeButCountsAsGiven)
{
    mt7_ShellBase::Config *c = Load("aspect wide\nhush true\n");
    ASSERT_NE(c, nullptr);
    // "wide" gives no size, so 640x480 stays, yet the flag is set: aspectGiven does not prove that
    // the size came from the file.
    EXPECT_TRUE(c->aspectGiven);
    EXPECT_EQ(c->width, 640);
    EXPECT_EQ(c->height, 480);
    // Text without a keyword, control bytes included, still loads and leaves the defaults.
    Load("garbage words \x01\x02 only\n");
    EXPECT_EQ(shell->GetConfig()->exclusive, 0);
}

TEST_F(ShellObject, WebLaunchFileOnTheCommandLine)
{
    // The first word counts, and quotes keep its spaces and are then dropped. The extension needs
    // to begin with zelk517 but may run on, so zelk5171 launches and zelk516 does not.
    struct Case {
        const char *cmdline;
        int web;
        const char *file;
    } cases[] = {
        {"  \"/tmp/my games/match.zelk517\" second", 1, "/tmp/my games/match.zelk517"},
        {"game.zelk5171", 1, "game.zelk5171"},
        {"game.zelk516", 0, ""},
        {"", 0, ""},
    };
    for (const Case &k : cases) {
        // A new shell and block for each case, or the flag set by the second case would still
        // stand when the third expects 0.
        SetUp();
        shell->ProcessCommandLine(k.cmdline);
        EXPECT_EQ(shell->GetIntAtt(MT7_ATT_WEB_LAUNCH), k.web) << k.cmdline;
        EXPECT_EQ(transfer->shellData.webLaunch, k.web) << k.cmdline;
        EXPECT_STREQ(shell->GetMultiPlayLaunchFilename(), k.file) << k.cmdline;
    }
}

TEST_F(ShellObject, WebLaunchSurvivesTheSimulationRunInTheTransferBlock)
{
    transfer->shellData.webLaunch = 1;
    // The opposite direction to the command line: here the block is the source and the attribute
    // is filled from it.
    shell->ProcessDataTransfer();
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_WEB_LAUNCH), 1);
}

TEST_F(ShellObject, LaunchHandsTheCommandLineBackZeroFilled)
{
    EXPECT_EQ(shell->GoLaunch(), 0);
    EXPECT_EQ(shell->NoLaunch(), 1);
    // String attribute 0 is the text WriteSimCommandLine hands out.
    shell->SetStringAtt(0, "world1.wld");
    shell->LaunchSim();
    EXPECT_EQ(shell->GoLaunch(), 1);
    char buffer[HOST_COMMAND_LINE_SIZE];
    // Filled with a byte other than 0, so a tail the call leaves untouched shows up in the loop
    // below.
    std::memset(buffer, 'x', sizeof buffer);
    shell->WriteSimCommandLine(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "world1.wld");
    // Starts at index 10, the length of the name, and so takes in the terminator as well as the
    // rest of the buffer.
    for (size_t i = std::strlen("world1.wld"); i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
    shell->WriteSimCommandLine(nullptr, 256);   // nothing to write into
}

TEST_F(ShellObject, AttributesStartCleared)
{
    for (int i = 0; i < MT7_INTATT_COUNT; ++i) {
        if (i != MT7_ATT_UNUSED6) {
            EXPECT_EQ(shell->GetIntAtt(i), 0) << i;
        }
    }
    // Without a screen nothing is built and the tables stay empty.
    shell->ShowWindow(EW_EXIT);
    EXPECT_FALSE(shell->DoesWindowExist(EW_EXIT));
    // A window that does not exist counts as hidden, so hidden does not imply that it was built.
    EXPECT_TRUE(shell->IsWindowHidden(EW_EXIT));
    // The ids just below and just above the valid range must be ignored; reaching the next line is
    // the check.
    shell->create_Window(-1);
    shell->create_Window(EWINDOW_COUNT);
    shell->destroy_Window(EWINDOW_COUNT);
    EXPECT_EQ(shell->Start(), SHELL_ERRCODE_NOSHELLUI);
}

}  // namespace

// Declared at global scope because inside the unnamed namespace the name would have internal
// linkage and miss the definition.
extern "C" int DebugOptions(mt7_ShellBase *shell);

namespace {

TEST_F(ShellObject, DebugOptionsDumpTheOptionFields)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The dump goes to mt7opt.cfg in the working directory, so the test moves into its temporary
    // folder first.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    transfer->simData.particles = 1;
    transfer->simData.screenWidth = 800;
    transfer->simData.videoCardName.Set("llvmpipe");
    EXPECT_EQ(DebugOptions(shell.get()), 0);
    std::string text = Read_File(dir.file("mt7opt.cfg"));
    // Position 0 means the dump begins with these two lines.
    EXPECT_EQ(text.find("particles 1\nshadows 0\n"), 0u) << text;
    EXPECT_NE(text.find("display width 800\ndisplay height 0\nllvmpipe"), std::string::npos) << text;
    EXPECT_EQ(DebugOptions(nullptr), 0);
    // The checks since the first chdir are EXPECTs, so a failed one still gets here and later
    // tests start in the old directory.
    ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace

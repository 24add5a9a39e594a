/*
 * Tests how a configuration gets its values from four places: built-in defaults, a keyword file, a
 * command line and the transfer block the front end hands over. Sources act on the same object in
 * turn, so a later one replaces what it names and leaves the rest. The special effects tests go
 * one step further: block to configuration, then through the Global_Config pointer into the global
 * particle and shadow switches. Those switches and the host's settings outlive a single test, so
 * the tests that change them set their own starting state. The last tests read the seed, step and
 * AI settings.
 */
#include "gameobjs/world/configuration.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "models/hierobj.h"
#include "host/data_transfer.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "util/vesk_config.h"

namespace {

// Configurations are given back through Release, not delete, so the smart pointer needs a deleter
// of its own.
struct Config_Deleter {
    void operator()(CConfiguration *c) const { c->Release(); }
};
using Config_Ptr = std::unique_ptr<CConfiguration, Config_Deleter>;

// The constructor reads the file at once, so the values can be checked without a call to Load. The
// configuration also keeps the path: a test can write mt7.cfg again in the same folder and call
// Load to read the new text, so the folder has to outlive the configuration.
Config_Ptr Read(const Temp_Dir &dir, const std::string &text)
{
    return Config_Ptr(new CConfiguration(dir.write("mt7.cfg", text).c_str()));
}

TEST(ConfigurationTest, DefaultsWithoutAFile)
{
    CConfiguration c;
    EXPECT_EQ(c.GetClippingDistance(), 3);
    EXPECT_TRUE(c.DetailledLighting());
    EXPECT_EQ(c.GetTeamNumber(), 1);
    EXPECT_FALSE(c.DetailledCollisionGear2Gear());
    EXPECT_TRUE(c.DetailledBullet2Gear());
    EXPECT_TRUE(c.IsWindowMode());
    EXPECT_EQ(c.GetScreenWidth(), 640u);
    EXPECT_EQ(c.GetScreenHeight(), 480u);
    EXPECT_EQ(c.GetScreenDepth(), 16u);
    // -1 is the value before any file has been read; reading a file without a weather keyword
    // gives WEATHER_NONE.
    EXPECT_EQ(c.GetWeatherState(), -1);
    EXPECT_EQ(c.GetMasterVolume(), 80u);
    EXPECT_EQ(c.GetWorldFileName(), nullptr);
    EXPECT_EQ(c.GetLoadedMark(), 1);
}

TEST(ConfigurationTest, ReadsEveryKeywordOfTheFile)
{
    Temp_Dir dir;
    // Line ends carry no meaning here: keywords stand alone on a line, three to a line or inside a
    // block. Unknown 5 and Mystery 12 check that an unknown word is passed over inside a block and
    // outside one, since the screen sizes after Mystery must still arrive.
    Config_Ptr c = Read(dir,
                        "Far_Clipping_Plane 7\nDetailled_Lighting_Effect 0\nFullScreen-Mode 1\n"
                        "Collision { Gear-Gear 1 Bullet-Gear 0 Bullet-Building 0 Unknown 5 }\n"
                        "Rain_Weather\nBlitFill 1\n"
                        "Path { Objects objs/ Terrains terr/ Missions miss/ Audio snd/ Textures tex/ Ascii txt/ "
                        "Script scr/ }\n"
                        "Mystery 12\nScreenWidth 800 ScreenHeight 600 ScreenBpp 32\n");
    EXPECT_EQ(c->GetClippingDistance(), 7);
    EXPECT_FALSE(c->DetailledLighting());
    // The keyword and the getter are opposites: FullScreen-Mode 1 means no window.
    EXPECT_FALSE(c->IsWindowMode());
    EXPECT_TRUE(c->DetailledCollisionGear2Gear());
    EXPECT_FALSE(c->DetailledBullet2Gear());
    EXPECT_FALSE(c->DetailledBullet2Building());
    EXPECT_EQ(c->GetWeatherState(), WEATHER_RAIN);
    EXPECT_FALSE(c->NeedBlitFill());   // the file cannot turn it on
    EXPECT_STREQ(c->GetObjectsPath(), "objs/");
    EXPECT_STREQ(c->GetTerrainsPath(), "terr/");
    EXPECT_STREQ(c->GetMissionsPath(), "miss/");
    EXPECT_STREQ(c->GetAudioPath(), "snd/");
    EXPECT_STREQ(c->GetTexturesPath(), "tex/");
    EXPECT_STREQ(c->GetAsciiPath(), "txt/");
    EXPECT_STREQ(c->GetScriptPath(), "scr/");
    EXPECT_EQ(c->GetScreenWidth(), 800u);
    EXPECT_EQ(c->GetScreenHeight(), 600u);
    EXPECT_EQ(c->GetScreenDepth(), 32u);
}

TEST(ConfigurationTest, EmptyFileLoadsWithNoWeather)
{
    Temp_Dir dir;
    Config_Ptr c = Read(dir, "");
    // The constructor has read the file already; this second reading is there for its return
    // value, 1 for success even when the file holds nothing.
    EXPECT_EQ(c->Load(), 1);
    EXPECT_EQ(c->GetWeatherState(), WEATHER_NONE);
}

TEST(ConfigurationTest, SecondBlockMakesTheFileInvalid)
{
    Temp_Dir dir;
    // A valid file first, so that the failures below come from Load reading the rewritten file and
    // not from the constructor.
    Config_Ptr c = Read(dir, "ScreenWidth 800\n");
    dir.write("mt7.cfg", "Path { Objects a/ }\nPath { Objects b/ }\n");
    Log_Capture log;
    EXPECT_EQ(c->Load(), 0);
    // Empty blocks fail too, so it is the second block itself that is refused, not a keyword given
    // twice.
    dir.write("mt7.cfg", "Collision { }\nCollision { }\n");
    EXPECT_EQ(c->Load(), 0);
}

// The caller decides what a missing or invalid file ends (sim_main: the
// mission); the configuration only says so.
TEST(ConfigurationTest, AMissingOrInvalidFileIsReportedAndLeftUnread)
{
    Temp_Dir dir;
    const std::string absent = dir.file("absent.cfg");
    dir.write("twice.cfg", "Path { Objects a/ }\nPath { Objects b/ }\n");
    dir.write("good.cfg", "ScreenWidth 800\n");
    // Both kinds of failure give the same log line: twice.cfg exists but is invalid, and it is
    // still reported as missing.
    for (const std::string &name : {absent, dir.file("twice.cfg")}) {
        // The capture has to stand before the configuration, because the constructor does the
        // reading and the logging.
        Log_Capture log;
        CConfiguration c(name.c_str());
        EXPECT_FALSE(c.IsRead()) << name;
        EXPECT_TRUE(log.Contains("configuration file is missing")) << name;
    }
    CConfiguration good(dir.file("good.cfg").c_str());
    EXPECT_TRUE(good.IsRead());
}

TEST(ConfigurationTest, CommandLine)
{
    CConfiguration c;
    // A comma ends a value as a space does: the gear name stops at gear.gdf and -U is read as the
    // next option. The word without a dash is the world.
    EXPECT_TRUE(c.ProcessCmdLine("demo.wld -G=gear.gdf,-U=squad.sqd -P=3 -S=2"));
    EXPECT_STREQ(c.GetWorldFileName(), "demo.wld");
    EXPECT_FALSE(c.IsBinaryFile());
    EXPECT_STREQ(c.GetGearFileName(), "gear.gdf");
    EXPECT_STREQ(c.GetSquadFileName(), "squad.sqd");
    EXPECT_EQ(c.GetPlayerNumber(), 3);
    EXPECT_EQ(c.GetTeamNumber(), 2);

    // The same object takes a second line, so earlier values stay unless replaced. A value must be
    // joined to its option by an equals sign: SAVE.ANN after -t is the world, not a value of -t.
    // The bare -G at the end leaves the name that -gear=other has just set.
    EXPECT_TRUE(c.ProcessCmdLine("-n -t SAVE.ANN -gear=other -G"));
    EXPECT_TRUE(c.IsMultiPlayer());
    EXPECT_STREQ(c.GetCommDLLName(), "");
    EXPECT_TRUE(c.IsTestMode());
    EXPECT_STREQ(c.GetNetworkSaveName(), "");
    EXPECT_STREQ(c.GetWorldFileName(), "SAVE.ANN");
    // The name alone decides this: demo.wld above is not binary, SAVE.ANN is.
    EXPECT_TRUE(c.IsBinaryFile());
    EXPECT_STREQ(c.GetGearFileName(), "other");

    // An unknown option fails the line; the words after it still act.
    EXPECT_FALSE(c.ProcessCmdLine("-x an -P"));
    EXPECT_STREQ(c.GetWorldFileName(), "an");
    EXPECT_FALSE(c.IsBinaryFile());   // fewer than three characters never count
    // -P without a number sets 0 and does not keep the 3 of the first line.
    EXPECT_EQ(c.GetPlayerNumber(), 0);
    EXPECT_FALSE(c.ProcessCmdLine(nullptr));
    EXPECT_FALSE(c.ProcessCmdLine("-"));
}

// Gives each test a zeroed transfer block with a world, screen and detail settings filled in, and
// a default configuration. The game type is left for the test to set before it hands the block
// over, since it decides which part of the mission data is read.
struct Hand_Over : ::testing::Test {
    Hand_Over()
    {
        block = std::make_unique<DataTransfer>();
        memset(block.get(), 0, sizeof(DataTransfer));
        sim().world.Set("mission1.wld");
        sim().screenWidth = 1024;
        sim().screenHeight = 768;
        sim().colorDepth = 32;
        sim().soundEffectsVolume = 5;
        sim().particles = 2;
        sim().detailTexture = 1;
    }
    SimData &sim() { return block->simData; }
    std::unique_ptr<DataTransfer> block;
    CConfiguration config;
};

TEST_F(Hand_Over, SinglePlay)
{
    sim().gameType = GAME_SINGLE_PLAYER;
    // The player's gear is the chassis of the first pilot.
    sim().mission.singlePlayer.pilots[0].gear.chassis.Set("walker.gdf");
    ASSERT_TRUE(config.ProcessShellTransfer(&sim()));
    EXPECT_STREQ(config.GetWorldFileName(), "mission1.wld");
    EXPECT_STREQ(config.GetGearFileName(), "walker.gdf");
    EXPECT_FALSE(config.IsFriendlyFire());
    // A configuration starts in window mode; the hand-over switches it to full screen.
    EXPECT_FALSE(config.IsWindowMode());
    EXPECT_EQ(config.GetScreenWidth(), 1024u);
    // The block's volume is multiplied by 100: 5 becomes 500.
    EXPECT_EQ(config.GetMasterVolume(), 500u);
    EXPECT_EQ(config.GetParticleDetail(), 2);
    // This one is a global, not a member of the configuration; detailTexture 1 turned it on.
    EXPECT_TRUE(DetailledTexturesEnable);
    // A bare word of the command line replaces the hand-over's world.
    config.ProcessCmdLine("other.wld");
    EXPECT_STREQ(config.GetWorldFileName(), "other.wld");
}

TEST_F(Hand_Over, SavedGameTakesTheSaveAndAnEmptyGearKeepsTheName)
{
    sim().gameType = GAME_SINGLE_PLAYER;
    // With resumeSave set, savePath is taken in place of the world mission1.wld that the fixture
    // put in the block.
    sim().resumeSave = 1;
    sim().savePath.Set("save/slot1.ANN");
    // The command line comes first here. The chassis name in the block is empty, so the hand-over
    // must not overwrite kept.gdf with it.
    config.ProcessCmdLine("-G=kept.gdf");
    ASSERT_TRUE(config.ProcessShellTransfer(&sim()));
    EXPECT_STREQ(config.GetWorldFileName(), "save/slot1.ANN");
    EXPECT_TRUE(config.IsBinaryFile());
    EXPECT_TRUE(config.IsSavedGame());
    EXPECT_STREQ(config.GetGearFileName(), "kept.gdf");
}

TEST_F(Hand_Over, MultiplayerRules)
{
    // Modes 3 and 5 follow the friendly-fire flag; mode 1 has it at 0 and still gets friendly
    // fire. In the last row the first-hit flag turns the kill limit of 9 into 1.
    struct Case {
        int mode;
        uint8_t firstHit, friendly;
        int kills;
        bool friendlyFire;
    } cases[] = {
        {3, 0, 0, 9, false},
        {5, 0, 1, 9, true},
        {1, 0, 0, 9, true},   // other game types always fire on friends
        {3, 1, 0, 1, false},  // first-hit victory: one kill wins
    };
    for (const Case &c : cases) {
        // A new configuration for each row, so nothing carries over. The block is shared, which is
        // why its fields are written again each time.
        CConfiguration cfg;
        dt_MultiPlayer &mp = sim().mission.multiPlayer;
        sim().gameType = GAME_MULTI_PLAYER;
        mp.team = 2;
        // Only the low 16 bits are kept: 0x10004 becomes 4.
        mp.playerNumber = 0x10004;
        mp.gameMode = c.mode;
        mp.killLimit = 9;
        mp.timeLimit = 3;
        mp.lives[0] = mp.lives[1] = mp.lives[2] = 4;
        mp.victoryOnFirstHit = c.firstHit;
        mp.friendlyFire = c.friendly;
        mp.nGears = 0;
        ASSERT_TRUE(cfg.ProcessShellTransfer(&sim()));
        EXPECT_TRUE(cfg.IsMultiPlayer());
        EXPECT_EQ(cfg.GetTeamNumber(), 2);
        EXPECT_EQ(cfg.GetPlayerNumber(), 4);   // 16 bits
        // The hand-over also writes into the block: a gear count of 0 is raised to 1.
        EXPECT_EQ(mp.nGears, 1);
        EXPECT_EQ(cfg.GetMpGameType(), c.mode);
        EXPECT_EQ(cfg.GetMaxKills(), c.kills) << c.mode;
        EXPECT_EQ(cfg.IsFriendlyFire(), c.friendlyFire) << c.mode;
        // The limit is handed over in minutes and kept in seconds: 3 * 60 = 180.
        EXPECT_DOUBLE_EQ(cfg.GetTimeLimit(), 180.0);
        EXPECT_EQ(cfg.GetLives(2), 4);
    }
}

TEST_F(Hand_Over, NoGameTakesNothing)
{
    // The block still holds a world and a screen size, so the unset world name and the window mode
    // below show that the game type is checked before anything is taken.
    sim().gameType = GAME_NONE;
    EXPECT_FALSE(config.ProcessShellTransfer(&sim()));
    EXPECT_EQ(config.GetWorldFileName(), nullptr);
    EXPECT_TRUE(config.IsWindowMode());
    EXPECT_FALSE(config.ProcessShellTransfer(nullptr));
}

TEST_F(Hand_Over, InstantActionLives)
{
    sim().gameType = GAME_INSTANT_ACTION;
    sim().mission.instantAction.nFireTeams = 3;
    ASSERT_TRUE(config.ProcessShellTransfer(&sim()));
    EXPECT_TRUE(config.IsInstantAction());
    // In instant action the number of fire teams becomes the lives at index 0.
    EXPECT_EQ(config.GetLives(0), 3);
}

} // namespace

#include "dynamics/particles.h"
#include "gameobjs/world/special_effects.h"
#include "render/shadows.h"

namespace {

TEST(SpecialEffectsTest, ShadowDetailSetsTheShadowModule)
{
    struct Case {
        int detail;
        bool visible, low;
    } cases[] = {{0, false, true}, {2, true, true}, {3, true, false}, {1, true, false}, {7, true, false}};
    auto block = std::make_unique<DataTransfer>();
    memset(block.get(), 0, sizeof(DataTransfer));
    for (const Case &c : cases) {
        CConfiguration config;
        block->simData.gameType = GAME_SINGLE_PLAYER;
        block->simData.shadows = c.detail;
        config.ProcessShellTransfer(&block->simData);
        // Detail 1 and unknown values leave what was there: start from the
        // state the previous case left.
        b_SHADOWS_VISIBLE = true;
        // For detail 2 this starts false, so the true expected there can only come from
        // ConfigureSpecialEffects. For 1 and 7 it starts at the expected false and must stay so.
        b_SHADOWS_LOW_DETAIL = c.detail == 0;
        Global_Config = &config;
        ConfigureSpecialEffects();
        // The configuration ends with this pass of the loop, so the global pointer must not keep
        // its address.
        Global_Config = nullptr;
        EXPECT_EQ(b_SHADOWS_VISIBLE, c.visible) << c.detail;
        EXPECT_EQ(b_SHADOWS_LOW_DETAIL, c.low) << c.detail;
    }
}

TEST(SpecialEffectsTest, ParticleDetailSetsVisibilityAndTrails)
{
    // The order of the rows matters. Detail 0 sets the trail to 1000 and 2 sets it to 50; 1 and 5
    // do not touch it and expect the 50 left by the row before. Placed right after detail 0 they
    // would find 1000.
    struct Case {
        int detail;
        bool visible;
        float trail;
    } cases[] = {{0, false, 1000.0f}, {2, true, 50.0f}, {1, true, 50.0f}, {5, true, 50.0f}};
    auto block = std::make_unique<DataTransfer>();
    memset(block.get(), 0, sizeof(DataTransfer));
    // The trail scale is static, shared by the whole test program, so it is put back at the end.
    const float saved = psPARTICLE::TRAIL_SCALE;
    for (const Case &c : cases) {
        CConfiguration config;
        block->simData.gameType = GAME_SINGLE_PLAYER;
        block->simData.particles = c.detail;
        config.ProcessShellTransfer(&block->simData);
        Global_Config = &config;
        ConfigureSpecialEffects();   // other values keep the trail the case before left
        Global_Config = nullptr;
        EXPECT_EQ(b_PARTICLES_VISIBLE != 0, c.visible) << c.detail;
        EXPECT_FLOAT_EQ(psPARTICLE::TRAIL_SCALE, c.trail) << c.detail;
    }
    psPARTICLE::TRAIL_SCALE = saved;
    b_PARTICLES_VISIBLE = 1;
}

// The host keeps the simulation loaded between missions. A mission flown at
// medium particles in a space world (shadows hidden, trails at 50) and then
// one at the front end's high particle detail (3) or with shadow detail 1,
// which leave those switches alone, must look as it would after a fresh
// start: the start of each mission puts the switches back first.
TEST(SpecialEffectsTest, EachMissionStartsFromTheSwitchesOfAFreshStart)
{
    // The first row changes neither trail nor shadows and so shows the fresh state itself: trail
    // 1, shadows shown in full detail. In the last row detail 0 hides the shadows but leaves the
    // low-detail switch at the false that the reset gave it.
    struct Case {
        int particles, shadows;
        bool particlesShown;
        float trail;
        bool shadowsShown, lowShadows;
    } cases[] = {{3, 1, true, 1.0f, true, false},
                 {2, 1, true, 50.0f, true, false},
                 {3, 2, true, 1.0f, true, true},
                 {0, 0, false, 1000.0f, false, false}};
    auto block = std::make_unique<DataTransfer>();
    memset(block.get(), 0, sizeof(DataTransfer));
    for (const Case &c : cases) {
        // What the last mission left.
        b_PARTICLES_VISIBLE = 0;
        // These leftovers differ from the fresh state in every switch, so a switch the reset
        // missed would show in the first row.
        psPARTICLE::TRAIL_SCALE = 50.0f;
        shadow_SetShadowVisible(false);
        shadow_SetShadowLowDetail(true);

        CConfiguration config;
        block->simData.gameType = GAME_SINGLE_PLAYER;
        block->simData.particles = c.particles;
        block->simData.shadows = c.shadows;
        config.ProcessShellTransfer(&block->simData);
        // The reset has to come before ConfigureSpecialEffects; after it, it would wipe out what
        // the mission's own details had just set.
        Reset_Special_Effects();
        Global_Config = &config;
        ConfigureSpecialEffects();
        Global_Config = nullptr;
        EXPECT_EQ(b_PARTICLES_VISIBLE != 0, c.particlesShown) << c.particles << " " << c.shadows;
        EXPECT_FLOAT_EQ(psPARTICLE::TRAIL_SCALE, c.trail) << c.particles << " " << c.shadows;
        EXPECT_EQ(b_SHADOWS_VISIBLE, c.shadowsShown) << c.particles << " " << c.shadows;
        EXPECT_EQ(b_SHADOWS_LOW_DETAIL, c.lowShadows) << c.particles << " " << c.shadows;
    }
    Reset_Special_Effects();
}

} // namespace

// options.cfg is the player's to edit: a volume the configuration cannot
// hold times 100 keeps the configuration's own, with a log line.
TEST_F(Hand_Over, VolumesOutOfRangeKeepTheConfigurationsOwn)
{
    // The limit lies where the product still fits a signed 32-bit number: 21474836 * 100 =
    // 2147483600 fits, while 21474837 * 100 = 2147483700 is past 2147483647. Negative volumes are
    // refused as well.
    struct Case {
        int32_t handed;
        uint32_t kept;
    } cases[] = {
        {0, 0u}, {7, 700u}, {INT32_MAX / 100, static_cast<uint32_t>(INT32_MAX / 100) * 100u},
        {INT32_MAX / 100 + 1, 80u}, {INT32_MAX, 80u}, {-1, 80u}, {INT32_MIN, 80u},
    };
    for (const Case &c : cases) {
        CConfiguration cfg;
        sim().gameType = GAME_SINGLE_PLAYER;
        sim().soundEffectsVolume = c.handed;
        sim().voiceVolume = c.handed;
        sim().musicVolume = c.handed;
        Log_Capture log;
        ASSERT_TRUE(cfg.ProcessShellTransfer(&sim()));
        EXPECT_EQ(cfg.GetMasterVolume(), c.kept) << c.handed;
        // 80 is the default master volume and no multiple of 100, so an accepted volume can never
        // give it. It therefore marks the refused rows, which are the ones that must log.
        EXPECT_EQ(log.Contains("out of range"), c.kept == 80u) << c.handed;
    }
    CConfiguration fresh;
    sim().voiceVolume = sim().musicVolume = -5;
    ASSERT_TRUE(fresh.ProcessShellTransfer(&sim()));
    // Compared with a newly made configuration, so the test need not know the defaults of these
    // two volumes.
    EXPECT_EQ(fresh.GetSecondVolume(), CConfiguration().GetSecondVolume());
    EXPECT_EQ(fresh.GetThirdVolume(), CConfiguration().GetThirdVolume());
}

namespace configuration_test_sim_settings {

// The repeatable-run settings as the host's settings give them.
TEST(ConfigurationSimSettings, SeedAndStepReadFromTheHostsSettings)
{
    // Seed and step are judged apart: in the last row the seed 7 is accepted despite the space
    // after it, while the step that is no number gives 0. As a step, 0 means none is fixed.
    struct Case {
        const char *seedText, *stepText;
        bool seeded;
        uint32_t seed;
        double step;
    } cases[] = {
        {"", "", false, 0, 0.0},              // missing: the clock
        {"42", "0.05", true, 42, 0.05},
        {"0", "0.0166", true, 0, 0.0166},     // 0 is a seed like any other
        {"many", "-1", false, 0, 0.0},        // no number; a step must be positive
        {"7 ", "fast", true, 7, 0.0},
    };
    for (const Case &c : cases) {
        vesk_insertconfig(SIM_SEED_SETTING, c.seedText);
        vesk_insertconfig(SIM_STEP_SETTING, c.stepText);
        // The seed is filled in through the argument and the return value says whether there was
        // one; without one, the number is not checked.
        uint32_t seed = 12345;
        EXPECT_EQ(Get_Sim_Seed(seed), c.seeded) << c.seedText;
        if (c.seeded) {
            EXPECT_EQ(seed, c.seed) << c.seedText;
        }
        EXPECT_DOUBLE_EQ(Get_Sim_Step(), c.step) << c.stepText;
    }
    // The settings belong to the whole program, so they are emptied again for the tests that
    // follow.
    vesk_insertconfig(SIM_SEED_SETTING, "");
    vesk_insertconfig(SIM_STEP_SETTING, "");
}

// The AI plays unless the setting says 0.
TEST(ConfigurationSimSettings, TheAIPlaysUnlessSetToZero)
{
    // Only the row with 0 puts the AI to sleep; 2 leaves it playing just as 1 or no setting does.
    struct Case {
        const char *text;
        bool awake;
    } cases[] = {{"", true}, {"1", true}, {"0", false}, {"2", true}};
    for (const Case &c : cases) {
        vesk_insertconfig(SIM_AI_SETTING, c.text);
        EXPECT_EQ(Get_Sim_AI(), c.awake) << '"' << c.text << '"';
    }
    vesk_insertconfig(SIM_AI_SETTING, "");
}

}  // namespace configuration_test_sim_settings

// The multiplayer score board without a scene: which players each game type
// ranks in which heap and by what, the ten-record limit, equal keys, the
// time format, the stand-by the console keeps it on, and the words of each
// table as the board draws them with our data's HUD texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/network_api.h"
#include "models/texture.h"
#include "render/graphbuf.h"
#include "simnet/network.h"
#include "tests/support/drawn_text.h"
#include "tests/support/recording_camera.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tests/util/model_fixture.h"
#include "tools/lib/font_atlas.h"
#include "util/byte_writer.h"

namespace score_display_test {

class ScoreDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config = new CConfiguration;
        config->SetMultiPlayer(true);
        Global_Config = config;
        network = new Network_Class(nullptr, &api, nullptr);
        Global_Network = network;
        Global_Score_Display = &board;
    }
    void TearDown() override
    {
        Global_Score_Display = nullptr;
        Global_Network = nullptr;
        delete network;
        Global_Config = nullptr;
        config->Release();
    }
    void Add(uint16_t id, const char *name, int side, int kills, int score, bool received = true)
    {
        api.AddPlayer(id, name, side);
        dt_Stats s{};
        s.kills = kills;
        s.score = score;
        if (received)
            api.SetPlayerStats(id, s);
    }
    // The names of a heap, in table order, joined by spaces.
    std::string Names(int team) const
    {
        std::string out;
        for (int row = 0; row < board.Ranked_Count(team); ++row)
            out += (row ? " " : "") + std::string(board.Ranked_Name(team, row));
        return out;
    }

    Network_API api;
    Network_Class *network = nullptr;
    CConfiguration *config = nullptr;
    Score_Display_Class board{320, 320, nullptr};
};

TEST_F(ScoreDisplayTest, EachGameTypeRanksItsHeapsByItsKey)
{
    // A: side 1, 3 kills, score 50; B: side 2, 7 kills, score 10;
    // C: side 1, 5 kills, score 90; D: side 3 (no team table), 9 kills.
    struct Case {
        int type;
        const char *team1, *team2;
    } const cases[] = {
        {1, "D B C A", ""},   // deathmatch: every player by kills
        {6, "D B C A", ""},   // duelist: the same
        {2, "C B A D", ""},   // steal the beacon: by score (heap order below the top)
        {3, "C A", "B"},      // capture the flag: each side by score
        {5, "C A", "B"},      // strategic: each side by kills
        {4, "", ""},          // a type without a table ranks nobody
    };
    Add(1, "A", 1, 3, 50);
    Add(2, "B", 2, 7, 10);
    Add(3, "C", 1, 5, 90);
    Add(4, "D", 3, 9, 0);
    board.Activate();
    for (const Case &c : cases) {
        config->SetMpGameType(c.type);
        board.Simulate(0.1);
        EXPECT_EQ(Names(1), c.team1) << c.type;
        EXPECT_EQ(Names(2), c.team2) << c.type;
    }
}

TEST_F(ScoreDisplayTest, OnlyTheFirstTenRecordsAreFetchedAndALaterEqualKeyRisesAbove)
{
    config->SetMpGameType(1);
    Add(1, "EARLY", 1, 4, 0);
    Add(2, "NONE", 1, 99, 0, false);   // no statistics yet: skipped, takes no record
    Add(3, "LATE", 1, 4, 0);
    for (int i = 0; i < 10; ++i) {
        char name[16];
        snprintf(name, sizeof name, "P%d", i);
        Add(static_cast<uint16_t>(10 + i), name, 1, 1, 0);
    }
    board.Activate();
    board.Simulate(0.1);
    ASSERT_EQ(board.Ranked_Count(1), 10);
    EXPECT_STREQ(board.Ranked_Name(1, 0), "LATE");
    EXPECT_STREQ(board.Ranked_Name(1, 1), "EARLY");
    for (int row = 0; row < 10; ++row)
        EXPECT_STRNE(board.Ranked_Name(1, row), "P8") << row;
}

TEST_F(ScoreDisplayTest, AHiddenOrStandingByBoardFetchesNothing)
{
    config->SetMpGameType(1);
    Add(1, "A", 1, 3, 0);
    board.Simulate(0.1);
    EXPECT_EQ(board.Ranked_Count(1), 0);
    board.Toggle();
    board.SetStandby(true);
    EXPECT_FALSE(board.IsActive());
    board.Simulate(0.1);
    EXPECT_EQ(board.Ranked_Count(1), 0);
    board.SetStandby(false);
    EXPECT_TRUE(board.IsActive());
    board.Simulate(0.1);
    EXPECT_EQ(board.Ranked_Count(1), 1);
    board.Toggle();
    EXPECT_FALSE(board.IsActive());
}

TEST_F(ScoreDisplayTest, ANameFillingItsWholeFieldIsShownWithoutReadingPastIt)
{
    config->SetMpGameType(1);
    NS_PlayerStat *entry = api.AddPlayer(1, "X", 1);
    memset(entry->name, 'N', sizeof entry->name);   // no terminator
    dt_Stats s{};
    api.SetPlayerStats(1, s);
    board.Activate();
    board.Simulate(0.1);
    ASSERT_EQ(board.Ranked_Count(1), 1);
    EXPECT_EQ(std::string(board.Ranked_Name(1, 0)), std::string(sizeof entry->name, 'N'));
}

TEST(ScoreDisplayTime, MinutesAndTwoDigitSeconds)
{
    struct Case {
        double seconds;
        const char *text;
    } const cases[] = {
        {0, "  0:00"}, {9.5, "  0:09"}, {59.9999, "  0:59"}, {60, "  1:00"}, {119.9, "  1:59"}, {3725, " 62:05"},
    };
    for (const Case &c : cases) {
        char text[16];
        Score_Display_Class::Format_Time(c.seconds, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

TEST_F(ScoreDisplayTest, TheBoardBox)
{
    // Sixteen cells of 16 pixels at 0.7 either side of the centre, 21 rows
    // of 11 pixels above its foot, five pixels of margin.
    const BBOX &box = board.Box();
    EXPECT_NEAR(box.x0, 135.8, 1e-3);
    EXPECT_NEAR(box.x1, 499.2, 1e-3);
    EXPECT_EQ(box.y0, 84);
    EXPECT_EQ(box.y1, 325);
    EXPECT_EQ(board.Text_X(), 140);
}

TEST_F(ScoreDisplayTest, TheConsoleHoldsTheBoardAndItsMessagesBack)
{
    CConsole_Class console(320, 380, nullptr);
    board.Activate();
    console.Toggle();
    EXPECT_FALSE(board.IsActive());   // on stand-by while typing
    console.Toggle();
    EXPECT_TRUE(board.IsActive());

    // A message while the board shows waits on the notify line ...
    console.SetMessageText("%s", "Base destroyed");
    EXPECT_FALSE(console.MessageShown());
    EXPECT_TRUE(console.NotifyShown());
    EXPECT_STREQ(console.GetNotifyText(), "Base destroyed");
    console.Simulate(1.0);
    EXPECT_FALSE(console.MessageShown());
    // ... and takes the message window once the board closes.
    board.Toggle();
    console.Simulate(0.1);
    EXPECT_TRUE(console.MessageShown());
    EXPECT_FALSE(console.NotifyShown());
    EXPECT_STREQ(console.GetMessageText(), "Base destroyed");
    // The rest of its five seconds, not five more.
    console.Simulate(4.0);
    EXPECT_FALSE(console.MessageShown());

    // A message shown before the board opens is hidden under it.
    console.SetMessageText("%s", "Flag taken");
    EXPECT_TRUE(console.MessageShown());
    board.Toggle();
    console.Simulate(0.1);
    EXPECT_FALSE(console.MessageShown());
}

// The board drawn with our data's HUD texts and a font whose characters are
// told apart by their cells, read back from the camera line by line.
class ScoreBoardWords : public ScoreDisplayTest {
protected:
    void SetUp() override
    {
        ScoreDisplayTest::SetUp();
        Texture_Cache = new Texture_Cache_Class;
        Texture_Cache->SetCachePath("./");
        ASSERT_TRUE(Write_Bytes((Files.path() + "/font.met").c_str(), Build_Font_Metrics(Grid_Font_Metrics())));
        char name[] = "font.tga";
        font = new CFont(name, 16, 16, 256);
        shown = new Score_Display_Class(320, 320, font);
        Global_Score_Display = shown;
        Load_Hud_Texts(std::string(MT7_BUILD_DATA_DIR) + "/objects/targetid.txt");
    }
    void TearDown() override
    {
        for (int i = 0; i < USER_HUD_STRING_COUNT; ++i) {
            free(UserHudStrings[i]);
            UserHudStrings[i] = saved[i];
        }
        delete shown;
        font->Release();
        buffer->Release();
        delete Texture_Cache;
        Texture_Cache = nullptr;
        ScoreDisplayTest::TearDown();
    }
    // HUD text n is the file's line 1800 + n, as the world reads it.
    void Load_Hud_Texts(const std::string &path)
    {
        std::ifstream in(path);
        ASSERT_TRUE(in) << path;
        for (int i = 0; i < USER_HUD_STRING_COUNT; ++i) {
            saved[i] = UserHudStrings[i];
            UserHudStrings[i] = nullptr;
        }
        std::string line;
        while (std::getline(in, line)) {
            int number = 0, at = 0;
            if (sscanf(line.c_str(), "%d:%n", &number, &at) == 1 && at > 0 && number >= 1800 &&
                number < 1800 + USER_HUD_STRING_COUNT)
                UserHudStrings[number - 1800] = strdup(line.c_str() + at);
        }
    }
    std::vector<Drawn_Text> Draw(int type)
    {
        config->SetMpGameType(type);
        camera.Polygons.clear();
        shown->Simulate(0.1);
        shown->Submit_Geometry(&camera);
        return Drawn_Texts(camera, *font);
    }

    Temp_Dir Files;
    model_fixture::In_Directory Here{Files.path()};
    char *saved[USER_HUD_STRING_COUNT] = {};
    CFont *font = nullptr;
    Score_Display_Class *shown = nullptr;
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera camera{buffer};
};

// What a player reads on each table: over every figure of his row the
// header that names it, and under the rows of a team the word for their
// sums. Each figure of the row is told apart by its value.
TEST_F(ScoreBoardWords, EveryLabelNamesWhatItLabels)
{
    dt_Stats ada{};
    ada.kills = 7;
    ada.deaths = 3;
    ada.flagsCaptured = 2;
    ada.elapsedSeconds = 65;
    ada.score = 40;
    api.AddPlayer(1, "ADA", 1);
    api.SetPlayerStats(1, ada);
    dt_Stats bob{};
    bob.kills = 1;
    api.AddPlayer(2, "BOB", 2);
    api.SetPlayerStats(2, bob);
    shown->Activate();
    struct Case {
        int type;
        const char *what, *byte40;   // the game, and what byte 40 of the statistics counts in it
        bool totals;
    } const cases[] = {
        {1, "deathmatch", "", false},     {2, "steal the beacon", "", false}, {3, "capture the flag", "FLAGS", true},
        {5, "strategic", "BLDGS", true}, {6, "duel", "", false},
    };
    for (const Case &c : cases) {
        const std::vector<Drawn_Text> lines = Draw(c.type);
        for (const Drawn_Text &line : lines)
            EXPECT_FALSE(line.text.size() > 1 && line.text[0] == 'T' && isdigit(line.text[1]))
                << c.what << ": a HUD text our data lacks: " << line.text;
        const Drawn_Text *name = nullptr;
        for (const Drawn_Text &line : lines)
            if (line.text == "ADA")
                name = &line;
        ASSERT_NE(name, nullptr) << c.what;
        const std::vector<std::pair<std::string, std::string>> named = {
            {"7", "KILLS"}, {"3", "DEATHS"}, {"2", c.byte40}, {"1:05", "TIME"}, {"40", "SCORE"}};
        int figures = 0;
        for (const Drawn_Text &figure : lines) {
            if (figure.y != name->y || &figure == name)
                continue;
            std::string value = figure.text.substr(figure.text.find_first_not_of(' '));
            std::string expected = "?";
            for (const auto &n : named)
                if (n.first == value)
                    expected = n.second;
            // The header: the nearest line above the row over the figure.
            const Drawn_Text *header = nullptr;
            for (const Drawn_Text &line : lines)
                if (line.y < name->y && line.x < figure.right && line.right > figure.x &&
                    (!header || line.y > header->y))
                    header = &line;
            ASSERT_NE(header, nullptr) << c.what << ": " << value;
            EXPECT_EQ(header->text, expected) << c.what << ": the header over " << value;
            ++figures;
        }
        EXPECT_GT(figures, 0) << c.what;
        // The team tables: the sums under the team's rows.
        const Drawn_Text *label = nullptr;
        for (const Drawn_Text &line : lines)
            if (line.x == name->x && line.y > name->y && (!label || line.y < label->y))
                label = &line;
        if (c.totals) {
            ASSERT_NE(label, nullptr) << c.what;
            EXPECT_EQ(label->text, "TOTAL") << c.what << ": the sums' label";
        }
    }
}

}   // namespace score_display_test

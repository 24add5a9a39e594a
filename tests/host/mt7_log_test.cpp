/*
 * Checks that log lines reach an installed sink formatted, that the level filters them, and that a
 * fatal line ends the process. The fixture's sink collects lines in memory for the tests to
 * compare.
 */
#include "host/mt7_log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Captured {
    std::vector<std::pair<int, std::string>> lines;
};

void capture(int level, const char *line, void *context)
{
    static_cast<Captured *>(context)->lines.emplace_back(level, line);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { mt7_log_set_sink(capture, &captured); }
    // The sink holds a pointer to this fixture's member, so it must go before the fixture does;
    // the level would otherwise carry over into later tests.
    void TearDown() override
    {
        mt7_log_set_sink(nullptr, nullptr);
        mt7_log_set_level(0);
    }
    Captured captured;
};

TEST_F(LogTest, FormatsLinesAndDropsTheTrailingLineFeed)
{
    mt7_log(MT7_LOG_ERROR, "%s not found (%d)\n", "gear.x", 3);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0].first, MT7_LOG_ERROR);
    EXPECT_EQ(captured.lines[0].second, "gear.x not found (3)");
}

TEST_F(LogTest, LevelDropsLowerLines)
{
    mt7_log_set_level(1);
    mt7_log(MT7_LOG_INFO, "quiet");
    mt7_log(MT7_LOG_ERROR, "loud");
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0].second, "loud");
}

TEST(LogDeathTest, LevelTwoEndsTheProgram)
{
    // The call runs in a child process, whose stderr must match the text.
    EXPECT_EXIT(mt7_log(MT7_LOG_FATAL, "cannot go on: %s", "no device"),
                ::testing::ExitedWithCode(EXIT_FAILURE), "cannot go on: no device");
}

}  // namespace

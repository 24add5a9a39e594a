/*
 * Tests the section profiler and the error output. The fixture feeds Profile_Class stamps from a
 * fake clock, so measured lengths are exact, and moves the working directory to a temporary
 * folder, where the report mtProf.txt is written and read back. Calls to Statistics with one name
 * alternate between starting and ending a section, and a section's first 16 measurements only
 * raise its count. A log sink catches what ErrMsg writes.
 */
#include "util/debug_msg.h"
#include "util/profile.h"
#include "util/timers.h"

#include "host/mt7_log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Stamps advance by `fake_step` at every reading.
uint64_t fake_stamp_now = 0;
// Stays 0 in these tests, so the number of readings a call takes does not change the measured
// length.
uint64_t fake_step = 0;

uint64_t fake_stamp()
{
    uint64_t reading = fake_stamp_now;
    fake_stamp_now += fake_step;
    return reading;
}

class Profiler : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_stamp_now = 1000000;
        fake_step = 0;
        Profile_Set_Stamp_Source(fake_stamp);
        getcwd(saved_dir_, sizeof saved_dir_);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override
    {
        // Null brings back the real stamps, which ProfilerGlobal needs. The folder is left here,
        // before dir_ is destroyed.
        Profile_Set_Stamp_Source(nullptr);
        EXPECT_EQ(chdir(saved_dir_), 0);
    }

    // One measurement of `length` stamps: the start takes two readings, the
    // end one; the time between is the measured length.
    void measure(Profile_Class &profile, const char *name, uint64_t length)
    {
        profile.Statistics(name);
        fake_stamp_now += length;
        profile.Statistics(name);
    }

    std::vector<std::string> report_lines()
    {
        std::vector<std::string> lines;
        std::istringstream in(Read_File(dir_.file("mtProf.txt")));
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    Temp_Dir dir_;
    char saved_dir_[4096];
};

TEST_F(Profiler, WarmUpMeasurementsOnlyCount)
{
    Profile_Class profile;
    for (int i = 0; i < 16; ++i)
        measure(profile, "physics", 5000);
    ASSERT_EQ(profile.Get_Section_Count(), 1);
    const Profile_Statistics_Class &section = *profile.Get_Section(0);
    EXPECT_EQ(section.Count, 16);
    // Count includes the 16 warm-ups while Total, Worst and Best do not, so an average must divide
    // by Count - 16. Best stays LLONG_MAX until a real measurement lowers it.
    EXPECT_EQ(section.Total, 0);
    EXPECT_EQ(section.Worst, 0);
    EXPECT_EQ(section.Best, LLONG_MAX);
    for (uint64_t length : {3000u, 9000u, 6000u, 2000u})
        measure(profile, "physics", length);
    EXPECT_EQ(section.Count, 20);
    EXPECT_EQ(section.Total, 20000);
    EXPECT_EQ(section.Worst, 9000);
    EXPECT_EQ(section.Best, 2000);
    EXPECT_FALSE(section.In_Section);
}

TEST_F(Profiler, NamesIgnoreCaseAndKeep31Characters)
{
    Profile_Class profile;
    profile.Statistics("Render");
    profile.Statistics("RENDER");
    profile.Statistics("render");
    EXPECT_EQ(profile.Get_Section_Count(), 1);
    // Three calls are a start, an end and a new start: one finished measurement and an open
    // section.
    EXPECT_EQ(profile.Get_Section(0)->Count, 1);
    EXPECT_TRUE(profile.Get_Section(0)->In_Section);
    std::string longName(40, 'A');
    profile.Statistics(longName.c_str());
    // A different name that agrees on the first 31 characters is the same.
    profile.Statistics((std::string(31, 'a') + "zzz").c_str());
    // Both long names become the same 31 small letters, so the second call ended what the first
    // began.
    ASSERT_EQ(profile.Get_Section_Count(), 2);
    EXPECT_EQ(std::string(profile.Get_Section(1)->Name), std::string(31, 'a'));
    EXPECT_EQ(profile.Get_Section(1)->Count, 1);
}

TEST_F(Profiler, ReportListsSectionsByTotalAndLeavesOutWarmUps)
{
    // Only the last 4 of 20 measurements count: big totals 28000 and small 8000, so big is listed
    // first although small was used first. cold has just its 16 warm-ups and gets no line.
    Profile_Class profile;
    // First used in the order small, cold, big.
    for (int i = 0; i < 20; ++i) {
        measure(profile, "small", 2000);
        measure(profile, "big", 7000);
    }
    for (int i = 0; i < 16; ++i)
        measure(profile, "cold", 50000);
    // The frame count behind the report's last column comes from this global timer.
    Timer.Reset();
    ASSERT_EQ(profile.Write_Report(), 1);
    std::vector<std::string> lines = report_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Name" + std::string(29, ' ') + "Frequency   Worst    Best Aver/call  Aver/fr");
    EXPECT_EQ(lines[0].size(), 77u);
    EXPECT_EQ(lines[1], std::string(77, '-'));
    int frames = Timer.Get_Frame_Count();
    char expected[256];
    // Lengths are printed in thousands of stamps, so 7000 shows as 7. The last column is the total
    // per frame: 28 if the timer has counted one frame.
    snprintf(expected, sizeof expected, "big%s%7d\t%7d\t%7d\t%7d\t%7d", std::string(30, ' ').c_str(), 4, 7, 7,
             7, 28000 / frames / 1000);
    EXPECT_EQ(lines[2], expected);
    EXPECT_EQ(lines[3].substr(0, 5), "small");
    EXPECT_EQ(lines[3].substr(33, 8), "      4\t");
}

TEST_F(Profiler, NoSectionsNoReport)
{
    Profile_Class profile;
    EXPECT_EQ(profile.Write_Report(), 0);
    EXPECT_EQ(Read_File(dir_.file("mtProf.txt")), "");
    measure(profile, "x", 1);
    profile.Release();
    EXPECT_EQ(profile.Get_Section_Count(), 0);
    EXPECT_EQ(profile.Write_Report(), 0);
    // Usable again after a release.
    measure(profile, "x", 1);
    EXPECT_EQ(profile.Get_Section_Count(), 1);
}

TEST_F(Profiler, UnwritableReportIsAFailure)
{
    Profile_Class profile;
    measure(profile, "x", 1);
    // A directory in the way of the file.
    ASSERT_EQ(mkdir(dir_.file("mtProf.txt").c_str(), 0700), 0);
    EXPECT_EQ(profile.Write_Report(), 0);
}

TEST(ProfilerGlobal, RealStampsGrow)
{
    // The loop must pass the 16 warm-ups: until then Best is LLONG_MAX and Worst 0, and the
    // comparison below would fail.
    for (int i = 0; i < 20; ++i) {
        Profile.Statistics("global");
        Profile.Statistics("global");
    }
    ASSERT_EQ(Profile.Get_Section_Count(), 1);
    EXPECT_GE(Profile.Get_Section(0)->Total, 0);
    EXPECT_LE(Profile.Get_Section(0)->Best, Profile.Get_Section(0)->Worst);
    // Profile is global, so its section would otherwise outlast this test.
    Profile.Release();
}

std::vector<std::string> logged;

void collect_log_line(int, const char *line, void *)
{
    logged.push_back(line);
}

TEST(DebugOutput, ErrMsgShowsTheTextCutTo255Characters)
{
    logged.clear();
    mt7_log_set_sink(collect_log_line, nullptr);
    Debug("ignored %d", 1);
    EXPECT_TRUE(logged.empty());
    std::string longText(400, 'e');
    int answer = ErrMsg("%s %d", "value", 42);
    ErrMsg("%s", longText.c_str());
    // Removed before the ASSERT, which could otherwise leave the test with the sink still set.
    mt7_log_set_sink(nullptr, nullptr);
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("[Error]: value 42"), std::string::npos);
    EXPECT_NE(logged[1].find(std::string(255, 'e')), std::string::npos);
    EXPECT_EQ(logged[1].find(std::string(256, 'e')), std::string::npos);
}

} // namespace

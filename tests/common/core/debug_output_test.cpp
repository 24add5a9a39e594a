/*
 * Checks where debug messages go for each output method: a log file, a message box, the debugger
 * stream or an in-memory 80 by 25 text screen. The method, window handle, log sink and log name
 * are state of the whole process, so the tests select a method, print, then read back the file,
 * the captured lines or the screen buffer. TearDown resets the method, handle and sink, while
 * tests that change the log name put it back themselves.
 */
#include "common/core/debug_output.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "host/mt7_log.h"
#include "tests/support/temp_dir.h"

namespace {

// A screen cell is two bytes, character then attribute, so the index is doubled to pick characters
// only: row 3, column 78 is byte (3 * 80 + 78) * 2 = 636.
std::string Row(int row)
{
    std::string text;
    for (int column = 0; column < DEBUG_MONO_COLUMNS; ++column)
        text += static_cast<char>(DEBUG_monoBuffer()[(row * DEBUG_MONO_COLUMNS + column) * 2]);
    return text;
}

class DebugOutput : public ::testing::Test {
protected:
    void TearDown() override
    {
        DEBUG_setOutputMethod(DEBUG_OUTPUT_NONE);
        DEBUG_setWindowHandle(nullptr);
        mt7_log_set_sink(nullptr, nullptr);
    }
};

TEST_F(DebugOutput, MethodAboveFourIsRefused)
{
    EXPECT_EQ(DEBUG_getOutputMethod(), 0u);  // nothing selected at load
    EXPECT_EQ(DEBUG_setOutputMethod(DEBUG_OUTPUT_LOGFILE), 0);
    // A refused method answers 2 and leaves the earlier choice, 4, in force.
    EXPECT_EQ(DEBUG_setOutputMethod(5), 2);
    EXPECT_EQ(DEBUG_getOutputMethod(), 4u);
}

TEST_F(DebugOutput, LogFileGetsEveryMessageAndIsClosedAfterEach)
{
    Temp_Dir dir;
    // With a null buffer getcwd allocates the string, hence the free below. The log name is
    // relative, so moving into the temporary directory decides where debug.log appears.
    char *old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    DEBUG_setOutputMethod(DEBUG_OUTPUT_LOGFILE);
    DEBUG_printf("first %d\n", 1);
    EXPECT_EQ(Read_File(dir.file("debug.log")), "first 1\n");  // on disk already
    DEBUG_printf("second\n");
    EXPECT_EQ(Read_File(dir.file("debug.log")), "first 1\nsecond\n");
    ASSERT_EQ(chdir(old), 0);
    free(old);

    DEBUG_setLogFileName(dir.file("other.log").c_str());
    ASSERT_NE(DEBUG_openLogFile(), nullptr);  // emptied and left open
    DEBUG_fileLine("line\n");
    EXPECT_EQ(Read_File(dir.file("other.log")), "line\n");
    DEBUG_setLogFileName(dir.file("missing/dir.log").c_str());
    DEBUG_printf("lost\n");  // cannot open: nothing happens
    DEBUG_setLogFileName("debug.log");
}

TEST_F(DebugOutput, LongMessagesAreCut)
{
    Temp_Dir dir;
    DEBUG_setLogFileName(dir.file("cut.log").c_str());
    DEBUG_setOutputMethod(DEBUG_OUTPUT_LOGFILE);
    DEBUG_printf("%s", std::string(400, 'x').c_str());
    // Of the 400 characters 255 reach the file.
    EXPECT_EQ(Read_File(dir.file("cut.log")).size(), 255u);
    DEBUG_setLogFileName("debug.log");
}

// Sink is a plain function and is registered without a context pointer, so it collects into a
// global that the test must clear first.
std::vector<std::string> g_lines;
void Sink(int, const char *line, void *) { g_lines.push_back(line); }

TEST_F(DebugOutput, MessageBoxOnlyWithWindowAndDebuggerStream)
{
    g_lines.clear();
    mt7_log_set_sink(Sink, nullptr);
    DEBUG_setOutputMethod(DEBUG_OUTPUT_MESSAGEBOX);
    DEBUG_printf("hidden");
    EXPECT_TRUE(g_lines.empty());
    // The handle is just the address of a local; it only has to differ from null for the box to
    // appear.
    int window = 0;
    DEBUG_setWindowHandle(&window);
    DEBUG_setWindowTitle("Title %d", 7);
    DEBUG_printf("shown");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("Title 7"), std::string::npos);
    EXPECT_NE(g_lines[0].find("shown"), std::string::npos);
    DEBUG_setOutputMethod(DEBUG_OUTPUT_DEBUGGER);
    DEBUG_printf("to debugger\n");
    ASSERT_EQ(g_lines.size(), 2u);
    // The trailing newline is removed before the line reaches the sink.
    EXPECT_EQ(g_lines[1], "to debugger");
}

TEST_F(DebugOutput, MonoScreenScrollsOneLinePerSlice)
{
    DEBUG_clearmono();
    EXPECT_EQ(DEBUG_monoBuffer()[1], ' ');  // attributes filled too
    DEBUG_setOutputMethod(DEBUG_OUTPUT_MONO);
    // The 200 characters are cut into slices of 80, 80 and 40. Each slice scrolls the screen up by
    // one line, so the first ends on row 22 and the short one on row 24, padded with zeros.
    DEBUG_printf("%s%s%s", std::string(80, 'a').c_str(), std::string(80, 'b').c_str(), std::string(40, 'c').c_str());
    EXPECT_EQ(Row(22), std::string(80, 'a'));
    EXPECT_EQ(Row(23), std::string(80, 'b'));
    EXPECT_EQ(Row(24), std::string(40, 'c') + std::string(40, '\0'));
    EXPECT_EQ(Row(21), std::string(80, ' '));
    EXPECT_EQ(DEBUG_monoBuffer()[(24 * 80 + 50) * 2 + 1], ' ');  // attribute kept
}

TEST_F(DebugOutput, PrintXYAndFastNumber)
{
    DEBUG_clearmono();
    DEBUG_printxy("hi", 78, 3, 0x70);
    EXPECT_EQ(Row(3).substr(78), "hi");
    EXPECT_EQ(DEBUG_monoBuffer()[(3 * 80 + 79) * 2 + 1], 0x70);
    DEBUG_printxy("wrap", 78, 5, 7);
    EXPECT_EQ(Row(5).substr(78), "wr");
    EXPECT_EQ(Row(6).substr(0, 2), "ap");
    DEBUG_printxy("end of screen", 75, 24, 7);  // stops at the last cell
    // Only columns 75 to 79 remain on the last row, which is room for five characters.
    EXPECT_EQ(Row(24).substr(75), "end o");
    // A copy of all 80 * 25 * 2 = 4000 bytes shows that a column, row or text out of range changes
    // nothing at all.
    const std::string before(reinterpret_cast<const char *>(DEBUG_monoBuffer()), 4000);
    DEBUG_printxy("x", 80, 0, 7);
    DEBUG_printxy("x", 0, 25, 7);
    DEBUG_printxy("x", 0, -1, 7);
    DEBUG_printxy(nullptr, 0, 0, 7);
    DEBUG_mono_fast_number(0x1234abcd, 25);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(DEBUG_monoBuffer()), 4000), before);
    DEBUG_mono_fast_number(0x1234abcd, 2);
    // Only the low four hex digits are shown, in the last four columns, and the attributes stay as
    // they were.
    EXPECT_EQ(Row(2).substr(76), "abcd");
    EXPECT_EQ(DEBUG_monoBuffer()[(2 * 80 + 76) * 2 + 1], ' ');
}

}  // namespace

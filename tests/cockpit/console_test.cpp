// The console without a scene: command words run from typed lines, the
// history, one-line chat, the objectives and their saved block, the notify
// and message texts and the spoken-line pool.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "cockpit/console.h"
#include "cockpit/input_system.h"
#include "tests/support/log_capture.h"

namespace {

// Every callback below appends one "word:count:text" entry here, so a test types a line, runs a
// frame and then reads which word ran and with what. It outlives each test, so SetUp empties it.
// Tests that run several lines clear it in between, so that a size of 1 means exactly one call.
std::vector<std::string> calls;

void Record(const char *word, int count, char *text)
{
    // A null text is written as "(none)", because building a string from a null pointer is
    // undefined. It also keeps a missing argument apart from an empty one: "quit" alone gives
    // "quit:0:(none)".
    calls.push_back(std::string(word) + ":" + std::to_string(count) + ":" + (text ? text : "(none)"));
}

void Voice(int count, char *text)
{
    Record("voice", count, text);
}
void Chat(int count, char *text)
{
    Record("chat", count, text);
}
void Quit(int count, char *text)
{
    Record("quit", count, text);
}

class ConsoleTest : public ::testing::Test {
protected:
    // Builds the word tree that the tests count on: "set" as 0 with the child "voice", then "chat"
    // as 1 and "quit" as 2. Top-level words are numbered in the order they are added, so a word
    // put in front would shift the numbers.
    void SetUp() override
    {
        calls.clear();
        // The typed-key buffer is global, so keys left over from one test would otherwise be read
        // by the first frame of the next.
        console_index = 0;
        // With no callback the word only serves as a parent: "set" on its own runs nothing.
        const int set = console.AddAction("set", nullptr);
        ASSERT_EQ(set, 0);
        // Child words get numbers from 0xffff up, well apart from the small numbers of top-level
        // words.
        EXPECT_GE(console.AddSubAction(set, "voice", Voice), 0xffff);
        EXPECT_EQ(console.AddAction("chat", Chat), 1);
        EXPECT_EQ(console.AddAction("quit", Quit), 2);
    }
    void TearDown() override
    {
        // Some tests end with the console open. The open state also shows in the global
        // console_active, which outlives this console object.
        if (console.IsActive())
            console.DeActivate();
    }
    // Queues typed characters as the key handler does, then runs a frame.
    void Type(const std::string &keys)
    {
        // Keys beyond the buffer's size are dropped here rather than written past its end.
        for (char c : keys)
            if (console_index < CONSOLE_BUFFER_SIZE)
                console_buffer[console_index++] = c;
        // One frame has to take in the whole queue, since the tests check the result straight
        // after this call.
        console.Simulate(0.016);
    }
    // Built anew for each test, so words, history and objectives never carry over. The null is the
    // font, which none of these tests needs.
    CConsole_Class console{320, 380, nullptr};
};

TEST_F(ConsoleTest, TypedLinesRunTheDeepestMatchedWord)
{
    struct Case {
        const char *line;
        const char *call;   // null: nothing runs
    };
    // The count is the length of the text left after the matched words: "40" gives 2 and "40 50"
    // gives 5. Case and extra spaces before or between words do not matter. "set nothing 3"
    // matches no deeper than "set", which has no callback, so nothing runs.
    const Case cases[] = {
        {"set voice 40", "voice:2:40"},
        {"SET VOICE 40", "voice:2:40"},
        {"  set   voice   40 50", "voice:5:40 50"},
        {"set", nullptr},
        {"set nothing 3", nullptr},
        {"unknown words", nullptr},
        {"quit", "quit:0:(none)"},
        {"set voice", "voice:0:(none)"},
    };
    // Opened once for all the lines: running a command must not close the console, as the last
    // check in the loop confirms.
    console.Toggle();
    ASSERT_TRUE(console.IsActive());
    ASSERT_TRUE(console_active);
    for (const Case &c : cases) {
        calls.clear();
        Type(std::string(c.line) + "\r");
        if (c.call) {
            // Stops the test here on a miss, because calls[0] on an empty vector is undefined.
            ASSERT_EQ(calls.size(), 1u) << c.line;
            EXPECT_EQ(calls[0], c.call) << c.line;
        } else {
            EXPECT_TRUE(calls.empty()) << c.line;
        }
        // Entry 0 is the newest line, kept as typed with its capitals and spaces, even when no
        // word matched.
        EXPECT_STREQ(console.GetHistory(0), c.line) << "every line enters the history";
        EXPECT_STREQ(console.GetInputLine(), "");
        EXPECT_TRUE(console.IsActive());
    }
    // The last line typed was "set voice", so one step back is "quit".
    EXPECT_STREQ(console.GetHistory(1), "quit");
}

TEST_F(ConsoleTest, FiftyCharactersAtMostAndBackspaceOnEmptyDoesNothing)
{
    console.Toggle();
    Type("\b\b");
    EXPECT_STREQ(console.GetInputLine(), "");
    // The 51st character finds the line full and is dropped; the first fifty stay.
    Type(std::string(51, 'a'));
    EXPECT_EQ(strlen(console.GetInputLine()), 50u);
    // The backspace takes the line from 50 to 49 letters, which makes room for the "b" as the
    // fiftieth.
    Type("\bb");
    EXPECT_EQ(std::string(console.GetInputLine()), std::string(49, 'a') + "b");
    console.Toggle();
    EXPECT_FALSE(console.IsActive());
    EXPECT_FALSE(console_active);
}

TEST_F(ConsoleTest, OneLineChatSendsTheLineToItsWordAndCloses)
{
    // In this mode the whole line goes to the named word without any matching, so "hello there"
    // arrives complete with its length of 11.
    console.OneLineActivate("chat");
    Type("hello there\r");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "chat:11:hello there");
    EXPECT_FALSE(console.IsActive());
    calls.clear();
    // Needed again because Enter closed the console after the first line. An empty line still
    // calls the word, with 0 and a null text.
    console.OneLineActivate("chat");
    Type("\r");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "chat:0:(none)");
}

TEST_F(ConsoleTest, AChatClosedWithoutItsLineLeavesTheNextLineACommand)
{
    console.OneLineActivate("chat");
    Type("hel");
    console.Toggle();   // the console key closes it: the chat is cancelled
    ASSERT_FALSE(console.IsActive());
    console.Toggle();
    EXPECT_STREQ(console.GetInputLine(), "") << "the chat's text went with it";
    // Were the chat still pending, this would arrive as "chat:12:set voice 40" instead of running
    // "voice".
    Type("set voice 40\r");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "voice:2:40");
    calls.clear();
    // The same rule when DeActivate does the closing. CheckAction then runs a line directly, with
    // no typed keys.
    console.OneLineActivate("chat");
    console.DeActivate();
    console.CheckAction("quit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "quit:0:(none)");
}

TEST_F(ConsoleTest, WordsNeedANameAndAChildOnceUnderAnExistingParent)
{
    EXPECT_EQ(console.AddAction("", Quit), -1);
    EXPECT_EQ(console.AddAction(nullptr, Quit), -1);
    EXPECT_EQ(console.AddSubAction(0, "voice", Voice), -1);   // twice under one parent
    EXPECT_EQ(console.AddSubAction(77, "x", Voice), -1);      // no such parent
    // Both look-ups ignore case, and a child is found only through its parent word.
    EXPECT_NE(console.FindChild(console.FindAction("SET"), "Voice"), nullptr);
    EXPECT_EQ(console.FindAction("voice"), nullptr);   // only top-level words by name
}

TEST_F(ConsoleTest, ObjectivesAreCountedStoredInCapitalsAndBadOnesRefused)
{
    EXPECT_EQ(console.GetUserObjectiveCount(), 3);   // as if three until the first change
    console.SetUserObjective(0, "Destroy the depot", 1);
    // Status 0 stores the text but leaves the objective out of the count, so slots 0 and 7 make
    // the 2 expected below.
    console.SetUserObjective(2, "Hidden one", 0);
    console.SetUserObjective(7, "Last slot", 3);
    // The slots run from 0 to 7. This one and the null text after it are refused and change
    // nothing.
    console.SetUserObjective(8, "refused", 1);
    console.SetUserObjective(1, nullptr, 1);
    EXPECT_EQ(console.GetUserObjectiveCount(), 2);
    EXPECT_STREQ(console.GetUserObjectiveText(0), "DESTROY THE DEPOT");
    EXPECT_EQ(console.GetUserObjectiveText(1), nullptr);
    // A status other than 0 brings the hidden objective into the count, which goes from 2 to 3.
    console.ChangeUserObjectiveStatus(2, 2);
    EXPECT_EQ(console.GetUserObjectiveCount(), 3);
    console.RemoveUserObjective(0);
    EXPECT_EQ(console.GetUserObjectiveCount(), 2);
    EXPECT_STREQ(console.GetUserObjectiveText(0), "DESTROY THE DEPOT");   // the text stays
    console.ChangeUserObjectiveStatus(9, 1);                              // refused, no assertion

    char block[512];
    const int size = console.SaveUserObjectives(block);
    // Four bytes lead the block. Each counted objective then takes 4 bytes, its text with the
    // ending zero ("HIDDEN ONE" 11, "LAST SLOT" 10) and a 4-byte status, 41 in all. The removed
    // slot 0 is not saved.
    EXPECT_EQ(size, 4 + (4 + 11 + 4) + (4 + 10 + 4));
    CConsole_Class other(320, 380, nullptr);
    // The result is the number of bytes used, 41 of the 512 offered, not the size passed in.
    EXPECT_EQ(other.LoadUserObjectives(block, sizeof block), size);
    EXPECT_EQ(other.GetUserObjectiveCount(), 2);
    EXPECT_STREQ(other.GetUserObjectiveText(7), "LAST SLOT");
    EXPECT_EQ(other.GetUserObjectiveStatus(2), 2);

    // A saved world cut anywhere inside the block, or whose last text has
    // no end, restores nothing and reads nothing past what it has (each
    // copy is exactly as long as it says).
    for (int length = 1; length <= size; ++length) {
        SCOPED_TRACE(length);
        std::vector<char> cut(block, block + length);
        CConsole_Class fresh(320, 380, nullptr);
        // A new capture for each length, so a message logged for an earlier cut cannot satisfy
        // this one.
        Log_Capture log;
        const int used = fresh.LoadUserObjectives(cut.data(), cut.size());
        EXPECT_EQ(used, length == size ? size : -1);
        EXPECT_EQ(fresh.GetUserObjectiveText(7) != nullptr, length == size);
        EXPECT_EQ(log.Contains("saved objectives run past"), length < size);
    }
    std::vector<char> open(block, block + size - 4);   // no status, and the text
    open.back() = 'X';                                 // of the last line unended
    CConsole_Class fresh(320, 380, nullptr);
    EXPECT_EQ(fresh.LoadUserObjectives(open.data(), open.size()), -1);
    // Slot 2 lies whole in front of the damaged slot 7, yet must stay empty: the load has to check
    // the entire block before it stores anything.
    EXPECT_EQ(fresh.GetUserObjectiveText(2), nullptr) << "nothing of a damaged block";
}

TEST_F(ConsoleTest, NotifyAndMessageShowForFiveSeconds)
{
    console.SetNotifyText("Nav point %c reached", 'B');
    console.SetMessageText("%s", "Mission complete");
    EXPECT_STREQ(console.GetNotifyText(), "Nav point B reached");
    EXPECT_STREQ(console.GetMessageText(), "Mission complete");
    // The time shown is counted in the seconds passed to Simulate, not by a clock: 4.9 is still
    // inside the five seconds, and 0.2 more makes 5.1.
    console.Simulate(4.9);
    EXPECT_TRUE(console.NotifyShown());
    EXPECT_TRUE(console.MessageShown());
    console.Simulate(0.2);
    EXPECT_FALSE(console.NotifyShown());
    EXPECT_FALSE(console.MessageShown());
}

TEST_F(ConsoleTest, SpokenLinesWithoutSoundAreDroppedAndThePoolHoldsSixteen)
{
    console.QueueDialog("voice01", "Hello", 1.0f);
    console.QueueDialog(nullptr, "no sound", 1.0f);
    console.QueueDialog("voice02", "speaker", 1.0f, 3);
    EXPECT_EQ(console.GetQueuedDialogCount(), 0);   // no juke box: nothing reserved
    std::vector<iconsole_dialog_struct *> taken;
    // Takes elements until the pool has none left and returns null.
    while (iconsole_dialog_struct *d = console.GetDialogElement()) {
        d->state = 3;
        taken.push_back(d);
    }
    EXPECT_EQ(taken.size(), 16u);
    console.QueueDialog("voice17", "dropped", 0);
    EXPECT_EQ(console.GetQueuedDialogCount(), 0);
    // Elements go back one by one, after which the pool can hand them out again.
    for (iconsole_dialog_struct *d : taken)
        console.FreeDialogElement(d);
    EXPECT_NE(console.GetDialogElement(), nullptr);
}

TEST_F(ConsoleTest, OpeningStopsTheGameBindingsAndItsHotKeyClosesIt)
{
    createGameControls();
    const char file[] = "BINDINGS \"Console Display Toggle\" CONTROL \"F1\"";
    // The length leaves out the literal's ending zero, so only the text itself is parsed.
    gInputSystem->loadBindingsText(file, sizeof file - 1);
    // Fire is held down as the console opens. Opening must set it back to 0, or the gun would go
    // on firing behind the console.
    gamectrlWeaponFire->setValue(1);
    console.Toggle();
    EXPECT_FALSE(gInputSystem->controlsEnabled());
    EXPECT_EQ(gamectrlWeaponFire->getValue(), 0);
    console.Simulate(0.016);
    EXPECT_TRUE(console.IsActive());
    // The key state is set directly, with no SDL event. The console has to notice its hot key even
    // while the game bindings are off.
    gKeyboardState[SDLK_F1] = 1;
    console.Simulate(0.016);
    EXPECT_FALSE(console.IsActive());
    EXPECT_TRUE(gInputSystem->controlsEnabled());
    // The key array is global; left at 1, F1 would still read as held in later tests.
    gKeyboardState[SDLK_F1] = 0;
    destroyGameControls();
}

}   // namespace

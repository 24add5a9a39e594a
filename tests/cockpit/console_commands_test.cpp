// The console's two command trees: which words each registers, with which
// handler, and what the words that act on their own do.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "effects/effects.h"
#include "gameobjs/world/world.h"
#include "sound/jukebox.h"

namespace console_commands_test {

// The handler a line of words reaches, or "none" when a word is missing.
struct Lookup {
    // Needed beside the handler because a null handler has two meanings: the word is missing, or
    // it exists only to hold further words, as "set" does.
    bool found;
    console_action_handler handler;
};

// Looks up the first word at the top of the tree and each later one among the children of the word
// before it. The walk stops at the first word not found. The list must hold at least one word,
// since words[0] is read unchecked.
Lookup Find(CConsole_Class &console, const std::vector<const char *> &words)
{
    iconsole_action_struct *word = console.FindAction(words[0]);
    for (size_t i = 1; word && i < words.size(); ++i)
        word = console.FindChild(word, words[i]);
    return {word != nullptr, word ? word->handler : nullptr};
}

struct Case {
    std::vector<const char *> words;
    bool found;
    console_action_handler handler;
};

// Uses EXPECT, so one wrong row does not hide the others. The words are joined with single spaces
// to make the failure message read like a typed line.
void Expect_Tree(CConsole_Class &console, const std::vector<Case> &cases, const char *tree)
{
    for (const Case &c : cases) {
        std::string line;
        for (const char *w : c.words)
            line += std::string(line.empty() ? "" : " ") + w;
        const Lookup got = Find(console, c.words);
        EXPECT_EQ(got.found, c.found) << tree << ": " << line;
        EXPECT_EQ(got.handler, c.handler) << tree << ": " << line;
    }
}

TEST(ConsoleCommands, SinglePlayHasExitAndTheSetWordsButNoChat)
{
    CConsole_Class console{320, 380, nullptr};
    SetSinglePlayerConsoleCommands(&console);
    // Rows marked false matter as much as the others: they keep the network words out of this
    // tree. "set" alone is found but has no handler.
    Expect_Tree(console,
                {
                    {{"exit"}, true, c_console_class_callback},
                    {{"set"}, true, nullptr},
                    {{"set", "camti"}, true, set_target_invincible},
                    {{"set", "mission"}, true, end_mission},
                    {{"set", "cd"}, true, Stop_CD},
                    {{"set", "voice"}, true, Voice_Channel},
                    {{"set", "sfx"}, true, Sfx_Channel},
                    {{"set", "audioTrack"}, true, AudioTrack_Channel},
                    {{"set", "all"}, true, All_Channel},
                    {{"set", "particles"}, true, psEffects_SetParticlesVisible},
                    {{"set", "shake"}, true, SetScreenShakeVibration},
                    {{"chat"}, false, nullptr},
                    {{"sn"}, false, nullptr},
                    {{"nnet"}, false, nullptr},
                },
                "single play");
}

TEST(ConsoleCommands, ANetworkGameHasChatAndTheFourWordSelfDestructButNoMissionWord)
{
    CConsole_Class console{320, 380, nullptr};
    SetMultiPlayerConsoleCommands(&console);
    // "nnet", "self" and "destruct" are found with null handlers, so kill_named is reached only
    // when all four words are given.
    Expect_Tree(console,
                {
                    {{"sn"}, true, CWorld::SendToNotify},
                    {{"chat"}, true, SendChatMessage},
                    {{"friendchat"}, true, SendChatMessageToFriends},
                    {{"ping"}, true, set_ping_debug},
                    {{"set", "voice"}, true, Voice_Channel},
                    {{"set", "sfx"}, true, Sfx_Channel},
                    {{"set", "audioTrack"}, true, AudioTrack_Channel},
                    {{"set", "all"}, true, All_Channel},
                    {{"set", "particles"}, true, psEffects_SetParticlesVisible},
                    {{"set", "shake"}, true, SetScreenShakeVibration},
                    {{"set", "mission"}, false, nullptr},
                    {{"set", "camti"}, false, nullptr},
                    {{"set", "cd"}, false, nullptr},
                    {{"exit"}, false, nullptr},
                    {{"nnet"}, true, nullptr},
                    {{"nnet", "self"}, true, nullptr},
                    {{"nnet", "self", "destruct"}, true, nullptr},
                    {{"nnet", "self", "destruct", "engage"}, true, kill_named},
                },
                "network game");
}

TEST(ConsoleCommands, NoConsoleRegistersNothingAndTheEmptyTreeNothingEither)
{
    // Both calls must return without touching the null console.
    SetSinglePlayerConsoleCommands(nullptr);
    SetMultiPlayerConsoleCommands(nullptr);
    CConsole_Class console{320, 380, nullptr};
    SetConsoleCommands(&console);
    // One word from each tree: "exit" belongs to single play only and "sn" to the network game
    // only, so finding neither shows that no tree was registered.
    EXPECT_EQ(console.FindAction("exit"), nullptr);
    EXPECT_EQ(console.FindAction("sn"), nullptr);
}

// Runs typed lines through CheckAction and looks at their effects. SDL is started because "exit"
// acts through its event queue, and Global_Console points at the fixture's console for the
// handlers that work on it.
class ConsoleLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        Global_Console = &console;
    }
    void TearDown() override
    {
        // Cleared while the console member still exists, as it is destroyed after TearDown.
        // SDL_Quit also discards queued events, so a quit left by one test cannot reach the next.
        Global_Console = nullptr;
        SDL_Quit();
    }
    // Pumps first so that pending events are in the queue, then takes one quit event out if there
    // is one. Asking therefore consumes it: a second call returns false unless another was posted.
    bool QuitQueued()
    {
        SDL_Event e;
        SDL_PumpEvents();
        return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_EVENTMASK(SDL_QUIT)) == 1;
    }
    CConsole_Class console{320, 380, nullptr};
};

TEST_F(ConsoleLines, ExitEndsTheRunAsAQuitEventDoes)
{
    SetSinglePlayerConsoleCommands(&console);
    // Shows the queue holds no quit event beforehand, so the one found below comes from the typed
    // word.
    EXPECT_FALSE(QuitQueued());
    console.CheckAction("exit");
    EXPECT_TRUE(QuitQueued());
}

TEST_F(ConsoleLines, InANetworkGameSnShowsItsTextAndChatWithoutASessionDoesNothing)
{
    SetMultiPlayerConsoleCommands(&console);
    // The command word is cut off and the rest of the line, spaces included, becomes the notify
    // text.
    console.CheckAction("sn incoming from the north");
    EXPECT_STREQ(console.GetNotifyText(), "incoming from the north");
    console.CheckAction("chat hello");   // no session: nothing to send with
    console.CheckAction("exit");         // not a word here
    EXPECT_FALSE(QuitQueued());
    // Neither the chat line nor the unknown word may replace the text that "sn" left.
    EXPECT_STREQ(console.GetNotifyText(), "incoming from the north");
}

}   // namespace console_commands_test

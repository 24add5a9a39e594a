#include <gtest/gtest.h>

#include <cstring>

#include "shell/data/mt7_inputsystem.h"
#include "util/game_controls.h"

namespace {

long Value_Of(const char *word)
{
    Lexical_Class<long> lexer(BINDINGS_CONFIG_KEYS);
    const Lexical_Token_Table<long> *entry = nullptr;
    return lexer.Is_A_Match(word, &entry) ? entry->Token : -1;
}

TEST(BindingRegistry, RegistersGameNamesThenFileWords)
{
    createGameControls();
    EXPECT_EQ(104, gInputSystem->Count());
    EXPECT_EQ(0, Value_Of("ctrl"));
    EXPECT_EQ(3, Value_Of("Forward"));
    EXPECT_EQ(64, Value_Of("General Chat"));   // "Abort" took no slot
    EXPECT_EQ(85, Value_Of("Save Game"));
    EXPECT_EQ(1001, Value_Of("MOVEMENT"));
    EXPECT_EQ(2009, Value_Of("SENSITIVITY"));
    EXPECT_EQ(2010, Value_Of(""));
    EXPECT_EQ(-1, Value_Of("Abort"));
    EXPECT_EQ(-1, Value_Of("[CUSTOM]"));
    EXPECT_EQ(nullptr, gShellGameControls[64]);   // "Abort" in the shared table
    EXPECT_NE(nullptr, gShellGameControls[0]);

    destroyGameControls();
    EXPECT_EQ(nullptr, BINDINGS_CONFIG_KEYS[0].Keyword);
    createGameControls();   // a second registration rebuilds the same table
    EXPECT_EQ(104, gInputSystem->Count());
    EXPECT_EQ(85, Value_Of("Save Game"));
    destroyGameControls();
}

TEST(BindingRegistry, RefusesAbortAndOverflow)
{
    CInputSystem registry;
    EXPECT_EQ(nullptr, registry.createBinding("aBoRt", 0));
    EXPECT_EQ(0, registry.Count());
    EXPECT_NE(nullptr, registry.createBinding("First", 0));
    EXPECT_EQ(0, BINDINGS_CONFIG_KEYS[0].Token);
    for (int i = 1; i < 250; ++i)
        registry.createBinding("Filler", 0);
    // The last entry stays empty so that every lookup ends inside the table.
    EXPECT_EQ(BINDINGS_CONFIG_KEY_COUNT - 1, registry.Count());
    EXPECT_EQ(nullptr, BINDINGS_CONFIG_KEYS[BINDINGS_CONFIG_KEY_COUNT - 1].Keyword);
    // The section names and file words that follow the names find it full too.
    registry.loadBindings(true);
    EXPECT_EQ(BINDINGS_CONFIG_KEY_COUNT - 1, registry.Count());
    EXPECT_EQ(nullptr, BINDINGS_CONFIG_KEYS[BINDINGS_CONFIG_KEY_COUNT - 1].Keyword);
    EXPECT_EQ(-1, Value_Of("Nothing"));
    registry.Release();
}

TEST(BindingRegistry, SharedTableMatchesTheRegistrationOrder)
{
    EXPECT_STREQ("CTRL", GAME_CONTROLS[0].name);
    EXPECT_STREQ("Abort", GAME_CONTROLS[64].name);
    EXPECT_STREQ("Save Game", GAME_CONTROLS[GAME_CONTROL_COUNT - 1].name);
    EXPECT_STREQ("POV_RIGHT", GAME_CONTROLS[85].name);
}

} // namespace

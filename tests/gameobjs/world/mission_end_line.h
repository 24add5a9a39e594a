// The campaign's missions end a few seconds after the script's last line on
// the message line: the line must stay readable to the end. The tests run
// without a screen, so the end's fade never draws and never finishes: they
// count the frames from the line to the fade's start, then run the fade's
// time and look at the line again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cockpit/console.h"
#include "gameobjs/world/world.h"

// Seconds a player needs to read the line that tells how his mission ended.
constexpr double MISSION_END_READING_SECONDS = 4.0;

// `world` has just begun to end (frames of `step` seconds): its message line
// shows `said` from now until the end's fade has run out.
inline void Expect_The_Last_Line_Held_To_The_End(CWorld *world, double step, const std::string &said)
{
    ASSERT_TRUE(world->IsEnding());
    ASSERT_TRUE(Global_Console->NotifyShown());
    const std::string line = Global_Console->GetNotifyText();
    EXPECT_EQ(line.compare(0, said.size(), said), 0) << "the last line reads: " << line;
    const int limit = static_cast<int>(30.0 / step);
    int frames = 0;
    while (world->GetEndCountdown() >= 0 && frames < limit) {
        ASSERT_EQ(world->Game_Main_Loop(), 1);
        ++frames;
    }
    ASSERT_LT(world->GetEndCountdown(), 0) << "the end never came";
    EXPECT_GE(frames * step, MISSION_END_READING_SECONDS - step / 2)
        << "the end came " << frames * step << " s after the line that tells it";
    for (int i = 0; i * step < END_FADE_SECONDS + step; ++i)
        ASSERT_EQ(world->Game_Main_Loop(), 1);
    EXPECT_TRUE(Global_Console->NotifyShown()) << "the line was gone before the end's fade had run out";
    EXPECT_EQ(Global_Console->GetNotifyText(), line) << "another line took its place";
}

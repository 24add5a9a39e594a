// The console's spoken lines on a juke box over OpenAL's null device: a
// queued line plays and shows its subtitle, and the next one waits for the
// first to end and for the first's pause after it. The console's frames run
// on a fixed step; the sound ends when OpenAL has played it, so the wait
// for its end has a deadline in real time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "cockpit/console.h"
#include "tests/sound/sound_fixture.h"

namespace console_dialog_test {

constexpr double FRAME = 0.1;               // seconds of game time per frame
constexpr float PAUSE = 2.0f;               // the first line's pause after it
constexpr uint32_t SOUND_DEADLINE_MS = 10000;

class ConsoleDialogTest : public Sound_Test {
protected:
    void SetUp() override
    {
        Sound_Test::SetUp();
        // A tenth of a second each: they end soon on the null device.
        WavSpec shortLine = Mono();
        shortLine.frames = 2205;
        work.write("linea.wav", AsText(MakeWav(shortLine)));
        work.write("lineb.wav", AsText(MakeWav(shortLine)));
    }
    // One game frame: the console, then the juke box's step.
    void Frame()
    {
        console.Simulate(FRAME);
        Step();
    }
    // Whether a copy of the named sample is on the playing list.
    bool Playing(const char *sample)
    {
        for (C3DNoise *s : box->PlayingList())
            if (s->Name && std::string(s->Name).find(sample) != std::string::npos && s->IsItPlaying())
                return true;
        return false;
    }
    CConsole_Class console{320, 380, nullptr};
};

TEST_F(ConsoleDialogTest, ALinePlaysWithItsSubtitleAndTheNextWaitsForItsEndAndPause)
{
    Open();
    console.QueueDialog("linea.wav", "Enemy contact at the ridge", PAUSE);
    console.QueueDialog("lineb.wav", "Moving to engage", 0);
    ASSERT_EQ(console.GetQueuedDialogCount(), 2);
    EXPECT_FALSE(console.MessageShown());

    Frame();
    EXPECT_TRUE(Playing("linea"));
    EXPECT_FALSE(Playing("lineb"));
    EXPECT_TRUE(console.MessageShown());
    EXPECT_STREQ(console.GetMessageText(), "Enemy contact at the ridge");

    // Until the first line's sound has ended, the second waits.
    const uint32_t deadline = SDL_GetTicks() + SOUND_DEADLINE_MS;
    while (Playing("linea") && SDL_GetTicks() < deadline) {
        Frame();
        ASSERT_FALSE(Playing("lineb"));
        ASSERT_EQ(console.GetQueuedDialogCount(), 2);
        SDL_Delay(5);
    }
    ASSERT_FALSE(Playing("linea")) << "the first line never ended";

    // Then its pause: two seconds of game frames, whatever the clock says.
    int pauseFrames = 0;
    while (console.GetQueuedDialogCount() == 2 && pauseFrames < 100) {
        Frame();
        ++pauseFrames;
    }
    EXPECT_GE(pauseFrames, static_cast<int>(PAUSE / FRAME));
    EXPECT_LE(pauseFrames, static_cast<int>(PAUSE / FRAME) + 3);
    EXPECT_FALSE(Playing("lineb"));

    // The next frame starts the second line with its own subtitle.
    Frame();
    EXPECT_TRUE(Playing("lineb"));
    EXPECT_STREQ(console.GetMessageText(), "Moving to engage");
    EXPECT_EQ(console.GetQueuedDialogCount(), 1);

    console.FlushDialog();
    Step();
    EXPECT_FALSE(Playing("lineb"));
    EXPECT_EQ(console.GetQueuedDialogCount(), 0);
}

// Without sound (the "nosound" setting) a line is dropped silently.
TEST_F(ConsoleDialogTest, WithoutSoundALineIsDropped)
{
    Open(JUKEBOX_FULL_VOLUME, JUKEBOX_FULL_VOLUME, false);
    console.QueueDialog("linea.wav", "Enemy contact at the ridge", PAUSE);
    EXPECT_EQ(console.GetQueuedDialogCount(), 0);
    Frame();
    EXPECT_FALSE(console.MessageShown());
}

}  // namespace console_dialog_test

// The player's ears in a mission: the demo world flown as `mt7 --simonly
// demo.wld` does with sound on, over OpenAL's null device. Once the world
// runs, the test plays a positional sound of the sound list beside the
// player and queues two spoken lines through the console's own call; the
// lines' voices are WAV files of the test's in the preference folder,
// where the item cache finds them. It watches, from the simulation's
// clock, which sources play: the positional sound away from the listener,
// the first line with its subtitle, then the second line with its own
// subtitle, only after the first has ended and its pause has gone by.
// The frames are not drawn and the watch is bounded by the wall clock, so
// that a loaded machine's slow frames cannot hide a short voice.
#include <AL/al.h>

#include <chrono>
#include <cmath>
#include <string>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "tests/common/wav_maker.h"
#include "tests/gameobjs/world/sim_flight.h"

namespace sound_play_gl_test {

using namespace sim_flight;

const char POSITIONAL[] = "misweld1.wav";   // channel 2 in the sound list
const char FIRST_VOICE[] = "testvox1", SECOND_VOICE[] = "testvox2";
const char FIRST_LINE[] = "Contact on the ridge", SECOND_LINE[] = "Holding position";
constexpr float PAUSE = 0.5f;               // seconds after the first line
constexpr double BESIDE = 20;               // world units from the player
constexpr int START_READING = 120;          // after the fade-in
// The voices play in real time on OpenAL's mixer while the mission runs on
// the fake clock: how long the lines take is bounded by the wall clock,
// not by a count of frames, which a fast machine runs through before a
// voice has ended and a loaded one too slowly.
constexpr std::chrono::seconds WATCH_DEADLINE{60};
constexpr const char *FRAME_LIMIT = "100000";   // the watch ends the mission first
constexpr DWORD CLOCK_STEP_MS = 10;
// A frame reads the clock twice; the test may see a line's end one frame
// after the console has.
constexpr DWORD FRAME_MS = 2 * CLOCK_STEP_MS;

struct Hearing {
    bool started = false;
    C3DNoise *positional = nullptr;   // the test's reserved copy
    bool positionalPlayed = false;
    float positionalDistance = 0;     // from the listener, while it played
    bool watched = false;             // the second line heard, or the deadline passed
    std::chrono::steady_clock::time_point deadline;
    bool firstPlayed = false, firstEnded = false, secondPlayed = false;
    bool secondWhileFirst = false;
    std::string firstSubtitle, secondSubtitle;
    DWORD firstEnd = 0, secondStart = 0;
};

Hearing *Current = nullptr;
DWORD Now = 0;

// Whether a copy of the voice sample plays on a source.
bool Voice_Playing(const char *voice)
{
    for (C3DNoise *s : JukeBox->PlayingList())
        if (s->Name && std::string(s->Name).find(voice) != std::string::npos && s->IsItPlaying())
            return true;
    return false;
}

std::string Subtitle()
{
    return Global_Console->MessageShown() ? Global_Console->GetMessageText() : "";
}

void Start(Hearing &h)
{
    Entity_Class *user = World->GetUserEntity();
    h.positional = JukeBox->ReserveSound(POSITIONAL, false);
    if (h.positional) {
        Vector_3D_Class at = user->Get_Transform()->Position();
        at.x += BESIDE;
        h.positional->Set_Position(at);
        JukeBox->PlaySound(h.positional);
    }
    Global_Console->QueueDialog(FIRST_VOICE, FIRST_LINE, PAUSE);
    Global_Console->QueueDialog(SECOND_VOICE, SECOND_LINE, 0);
    h.started = true;
    h.deadline = std::chrono::steady_clock::now() + WATCH_DEADLINE;
}

void Listen(Hearing &h)
{
    if (h.positional && h.positional->IsItPlaying()) {
        h.positionalPlayed = true;
        ALfloat p[3] = {0, 0, 0};
        alGetSourcefv(ALuint(h.positional->GetALObject().source), AL_POSITION, p);
        h.positionalDistance = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    }
    const bool first = Voice_Playing(FIRST_VOICE), second = Voice_Playing(SECOND_VOICE);
    if (first && !h.firstPlayed) {
        h.firstPlayed = true;
        h.firstSubtitle = Subtitle();
    }
    if (h.firstPlayed && !first && !h.firstEnded) {
        h.firstEnded = true;
        h.firstEnd = Now;
    }
    if (second && !h.secondPlayed) {
        h.secondPlayed = true;
        h.secondStart = Now;
        h.secondSubtitle = Subtitle();
        h.secondWhileFirst = first;
    }
}

DWORD Listener_Clock()
{
    ++Readings;
    // No check reads the pictures: frames left undrawn stay short on a
    // loaded machine, so that a 0.3-second voice is heard at some reading
    // rather than starting and ending within one slow frame.
    Unseen_Frames::Show(false);
    Hearing *h = Current;
    if (h && Readings > START_READING && !h->watched && JukeBox && Global_Console && World &&
        World->GetUserEntity()) {
        if (!h->started)
            Start(*h);
        else
            Listen(*h);
        // The second line heard, all the checks read is in: the mission
        // ends at the next frame.
        if (h->secondPlayed || std::chrono::steady_clock::now() > h->deadline) {
            h->watched = true;
            TerminateSimulation();
        }
    }
    return Now += CLOCK_STEP_MS;
}

class SoundPlayTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        // The voices, where the item cache looks first.
        WavSpec voice;
        voice.channels = 1;
        voice.frames = 22050 * 3 / 10;   // three tenths of a second
        for (const char *name : {FIRST_VOICE, SECOND_VOICE})
            Home.write(std::string(".vesk/mt7/") + name + ".wav", AsText(MakeWav(voice)));
        vesk_insertconfig("nosound", "0");
    }
    void TearDown() override
    {
        Current = nullptr;
        if (hearing.positional)
            hearing.positional->Release();
        vesk_insertconfig("nosound", "1");
        Demo_World_Flight::TearDown();
    }
    Hearing hearing;
};

TEST_F(SoundPlayTest, APositionalSoundAndSubtitledSpokenLinesPlayInTheMission)
{
    vesk_insertconfig(SIM_FRAMES_SETTING, FRAME_LIMIT);
    Now = 0;
    Current = &hearing;
    Timers_Set_Clock(Listener_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
    Current = nullptr;

    ASSERT_TRUE(hearing.started) << "the world never ran with sound";
    // The positional sound played on a source away from the listener.
    ASSERT_NE(hearing.positional, nullptr);
    EXPECT_TRUE(hearing.positionalPlayed);
    EXPECT_GT(hearing.positionalDistance, 1.0f);
    // The first line played with its subtitle, and ended.
    EXPECT_TRUE(hearing.firstPlayed);
    EXPECT_EQ(hearing.firstSubtitle, FIRST_LINE);
    EXPECT_TRUE(hearing.firstEnded);
    // The second only after the first's end and its pause, with its own.
    ASSERT_TRUE(hearing.secondPlayed);
    EXPECT_FALSE(hearing.secondWhileFirst);
    EXPECT_EQ(hearing.secondSubtitle, SECOND_LINE);
    EXPECT_GE(hearing.secondStart - hearing.firstEnd, static_cast<DWORD>(PAUSE * 1000) - FRAME_MS);
}

}  // namespace sound_play_gl_test

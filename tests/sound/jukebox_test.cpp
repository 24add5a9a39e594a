/*
 * Plays sounds through the juke box one frame at a time and reads the outcome back from OpenAL and
 * from the playing list. A reserved sound is never in that list itself: asking for it queues a
 * copy, the next Step starts the copy, and the copy's Template points back at the reserved sound.
 * Source_Of follows that link to the source whose gain, position, pitch or looping a test then
 * queries. Most changes to the playing list therefore need a Step before they can be checked,
 * while pitch and the master mute are expected at once.
 */
#include <cmath>

#include "sound/al_vesk.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// The source of the one playing copy of a sound.
ALuint Source_Of(EarJukeBox &box, C3DNoise *reserved)
{
    // The first match wins, so with several copies of one sound playing, a test has to read the
    // list itself.
    for (C3DNoise *s : box.PlayingList())
        if (s->Template == reserved)
            return ALuint(s->GetALObject().source);
    ADD_FAILURE() << "no playing copy of " << reserved->Name;
    // ADD_FAILURE records the failure without ending the test, so the caller carries on with 0.
    return 0;
}

// The master volume and the sound's own range stay apart: 5000 of 10000 becomes a listener gain of
// 0.5, while the source keeps its limits of 0.1 and 0.8.
TEST_F(Sound_Test, AnEffectPlaysOnItsSourceWithTheListsGainRange)
{
    EarJukeBox &box = Open(5000);
    C3DNoise *boom = Play("boom1.wav");
    EXPECT_EQ(box.PlayingCount(), 0u);   // waits for the step
    Step();
    ASSERT_EQ(box.PlayingCount(), 1u);
    EXPECT_TRUE(boom->IsItPlaying());
    ALuint source = Source_Of(box, boom);
    float low = 0, high = 0, listener = 0;
    alGetSourcef(source, AL_MIN_GAIN, &low);
    alGetSourcef(source, AL_MAX_GAIN, &high);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(low, 0.1f);
    EXPECT_FLOAT_EQ(high, 0.8f);
    EXPECT_FLOAT_EQ(listener, 0.5f);
    Step();
    EXPECT_EQ(box.PlayingCount(), 1u);   // still playing: kept
    box.Stop(boom);
    Step();
    EXPECT_EQ(box.PlayingCount(), 0u);
    EXPECT_FALSE(boom->IsItPlaying());
}

// Positions are relative to the camera: listener minus sound, in the
// camera's frame. The camera is turned a quarter (forward is world -x).
TEST_F(Sound_Test, PositionalSoundsSitRelativeToATurnedCamera)
{
    struct Case {
        Vector_3D_Class world;
        float x, y, z;
    } cases[] = {
        {{10, 0, 0}, 0, 0, 10},    // behind the camera
        {{-10, 0, 0}, 0, 0, -10},  // ahead
        {{0, 0, 10}, -10, 0, 0},   // on the camera's own +x side
    };
    EarJukeBox &box = Open();
    camera = Matrix_3D_Class(M_PI / 2, 0, 0, Vector_3D_Class(0, 0, 0));
    ASSERT_NEAR(camera.m[2][0], -1.0, 1e-9);   // forward is world -x
    // For the first case, listener minus sound is (-10, 0, 0); along the forward axis (-1, 0, 0)
    // that gives z = +10, so positive z means behind. In the third it is (0, 0, -10), which the
    // camera's x axis, world +z here, turns into x = -10.
    for (const Case &c : cases) {
        // Reserved without being played, so that the position is set before the copy is made.
        C3DNoise *motor = box.ReserveSound("motor1.wav", false);
        ASSERT_NE(motor, nullptr);
        motor->SetPosition(c.world);
        box.PlaySound(motor);
        Step();
        ALuint source = Source_Of(box, motor);
        float x = 0, y = 0, z = 0;
        alGetSource3f(source, AL_POSITION, &x, &y, &z);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
        EXPECT_NEAR(z, c.z, 1e-4);
        ALint looping = 0;
        alGetSourcei(source, AL_LOOPING, &looping);
        EXPECT_EQ(looping, AL_TRUE);
        // The motor loops and would not end by itself, so each case stops it and steps before
        // releasing it.
        box.Stop(motor);
        Step();
        motor->Release();
    }
}

// A reserved sound's pitch reaches the source its copy plays on at once, and
// the copies it plays later start at it.
TEST_F(Sound_Test, APitchSetOnAReservedSoundReachesItsPlayingSource)
{
    EarJukeBox &box = Open();
    C3DNoise *motor = Play("motor1.wav");
    EXPECT_FLOAT_EQ(motor->Get_Pitch_Factor(), 1.0f);
    Step();
    const ALuint source = Source_Of(box, motor);
    float pitch = 0;
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 1.0f);
    motor->Set_Pitch_Factor(0.75f);
    // Read without a Step in between: the new pitch must not wait for the next frame.
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.75f);
    box.Stop(motor);
    Step();
    // A fresh copy of the same reserved sound, which has kept its factor of 0.75.
    box.PlaySound(motor);
    Step();
    alGetSourcef(Source_Of(box, motor), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.75f);
}

TEST_F(Sound_Test, VoicesPlayAheadAndUserSoundsAtTheListener)
{
    EarJukeBox &box = Open();
    C3DNoise *voice = Play("voice1.wav");
    C3DNoise *click = Play("click1.wav");
    Step();
    float x = 0, y = 0, z = 0;
    alGetSource3f(Source_Of(box, voice), AL_POSITION, &x, &y, &z);
    // Ahead is negative z, as in the turned camera's second case.
    EXPECT_FLOAT_EQ(z, -5.0f);
    alGetSource3f(Source_Of(box, click), AL_POSITION, &x, &y, &z);
    // The sum of squares is zero only when all three coordinates are.
    EXPECT_FLOAT_EQ(x * x + y * y + z * z, 0.0f);
}

TEST_F(Sound_Test, TheEightyFirstPositionalSoundOfAFrameIsDropped)
{
    EarJukeBox &box = Open();
    C3DNoise *motor = box.ReserveSound("motor1.wav", false);
    // The limit of 80 counts one frame's requests, not the copies playing. The Step resets the
    // count but the looping copies play on, so the list holds 80 after the first frame and 160
    // after the second.
    for (int frame = 0; frame < 2; ++frame) {
        for (int i = 0; i < 81; ++i)
            box.PlaySound(motor);
        EXPECT_EQ(box.PositionalCount(), 80u);
        Step();
        EXPECT_EQ(box.PositionalCount(), 0u);
        EXPECT_EQ(box.PlayingCount(), 80u * (frame + 1));
    }
    // The 160 looping copies are cleared before the sound they were copied from is released.
    box.ClearChannels();
    motor->Release();
}

TEST_F(Sound_Test, WithTheMasterVolumeAtZeroOnlyVoicesPlay)
{
    EarJukeBox &box = Open(0);
    Play("boom1.wav");
    Play("motor1.wav");
    Play("click1.wav");
    C3DNoise *voice = Play("voice1.wav");
    Step();
    // One entry out of four requests; the voice is started even though the listener's gain is 0.
    ASSERT_EQ(box.PlayingCount(), 1u);
    EXPECT_EQ(box.PlayingList()[0]->Template, voice);
    float listener = 1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
}

TEST_F(Sound_Test, AMissingOrBadSampleNeverReachesThePlayingList)
{
    EarJukeBox &box = Open();
    Log_Capture log;
    C3DNoise *missing = Play("nowave1.wav");
    C3DNoise *bad = Play("badwave1.wav");
    // The missing buffer shows as soon as the sound is reserved, before any Step.
    EXPECT_EQ(missing->GetALObject().buffer, AL_NONE_ID);
    EXPECT_EQ(bad->GetALObject().buffer, AL_NONE_ID);
    EXPECT_TRUE(log.Contains("badwave1.wav is no playable WAV file"));
    char name[] = "badwave1", type[] = "wav";
    EXPECT_EQ(NukeItemEx(name, type), 1);   // fetched, then unlocked
    Step();
    EXPECT_EQ(box.PlayingCount(), 0u);
}

// A bad sample is handed back unlocked whatever the length of its name.
// The item is the sample's base name without ".wav": the file name with its
// extension names another item (none), except when eight characters of the
// base name fill the key before the dot.
TEST_F(Sound_Test, ABadSampleIsLeftUnlockedWhateverTheLengthOfItsName)
{
    EarJukeBox &box = Open();
    WavSpec bad = Mono();
    // The one change to the Mono spec, and enough to leave the sound without a buffer.
    bad.dataLengthDelta = 1000;
    const struct {
        const char *file, *item;
        int nukedByFileName;
    } cases[] = {
        {"badwav1.wav", "badwav1", 0},     // key "BADWAV1." is not the item's
        {"badwave1.wav", "badwave1", 1},   // both keys "BADWAVE1"
    };
    for (const auto &c : cases) {
        work.write(c.file, AsText(MakeWav(bad)));
        C3DNoise *s = Play(c.file);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetALObject().buffer, AL_NONE_ID) << c.file;
        std::string file = c.file, item = c.item;
        char type[] = "wav";
        // The full file name is tried first. Where it already removes the item, the second removal
        // is skipped, and the last check finds nothing left in either case.
        EXPECT_EQ(NukeItemEx(&file[0], type), c.nukedByFileName) << c.file;
        if (c.nukedByFileName == 0) {
            EXPECT_EQ(NukeItemEx(&item[0], type), 1) << c.item;   // unlocked, so removed
        }
        EXPECT_EQ(NukeItemEx(&item[0], type), 0) << c.item;       // gone
    }
    Step();
    EXPECT_EQ(box.PlayingCount(), 0u);
}

TEST_F(Sound_Test, SoundsOfOneSampleShareOneBuffer)
{
    EarJukeBox &box = Open();
    C3DNoise *a = box.ReserveSound("boom1.wav", false);
    C3DNoise *b = box.ReserveSound("BOOM1.WAV", true);
    ASSERT_TRUE(a && b);
    // Without this check, two sounds that both failed to load would pass as sharing a buffer.
    EXPECT_GE(a->GetALObject().buffer, 0);
    EXPECT_EQ(a->GetALObject().buffer, b->GetALObject().buffer);
    EXPECT_EQ(a->GetALObject().channel, 3);
    EXPECT_EQ(b->GetALObject().channel, JUKEBOX_OWN_CHANNEL);   // the player's own
    EXPECT_FALSE(isSourcePlaying(-1));
    a->Release();
    b->Release();
}

// Requests for the same sound within a frame are not merged: each gets a copy and a source of its
// own.
TEST_F(Sound_Test, TwoPlaysInOneFrameGiveTwoCopiesStartedTogether)
{
    EarJukeBox &box = Open();
    C3DNoise *boom = Play("boom1.wav");
    box.PlaySound(boom);
    Step();
    ASSERT_EQ(box.PlayingCount(), 2u);
    EXPECT_NE(box.PlayingList()[0]->GetALObject().source, box.PlayingList()[1]->GetALObject().source);
}

TEST_F(Sound_Test, MuteSilencesTheListenerAndMute3DTheEffects)
{
    EarJukeBox &box = Open();
    C3DNoise *boom = Play("boom1.wav");
    Step();
    box.Mute3D();
    // Muting the effects reaches the source with the next Step, as a maximum gain of 0; Mute and
    // UnMute below change the listener's gain with no Step.
    Step();
    float high = 1;
    alGetSourcef(Source_Of(box, boom), AL_MAX_GAIN, &high);
    EXPECT_FLOAT_EQ(high, 0.0f);
    box.UnMute3D();
    Step();
    alGetSourcef(Source_Of(box, boom), AL_MAX_GAIN, &high);
    EXPECT_FLOAT_EQ(high, 0.8f);
    box.Mute();
    float listener = 1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    box.UnMute();
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 1.0f);
}

TEST_F(Sound_Test, StopAfterTurnOffDoesNothingAndTurnOffEmptiesThePlayingList)
{
    EarJukeBox &box = Open();
    Play("boom1.wav");
    Step();
    box.TurnOff();
    EXPECT_EQ(box.PlayingCount(), 0u);
    C3DNoise *voice = Play("voice1.wav");
    Step();
    box.Stop(voice);
    // The voice was requested after the shutdown, and Stop leaves its playing flag as it was.
    EXPECT_TRUE(voice->IsItPlaying());
}

TEST_F(Sound_Test, WithoutSoundNothingIsReservedOrPlayed)
{
    EarJukeBox &box = Open(10000, 10000, false);
    EXPECT_EQ(box.ReserveSound("boom1.wav", false), nullptr);
    // Simulate has to cope with a juke box that has no sound.
    box.Simulate(camera);
    EXPECT_FALSE(gSoundEnabled);
}

TEST_F(Sound_Test, TheSfxConsoleWordPrintsSevenStubLines)
{
    Open();
    char text[] = "50";
    testing::internal::CaptureStdout();
    Sfx_Channel(2, text);
    std::string out = testing::internal::GetCapturedStdout();
    std::string expected;
    // The word's 50 is scaled by 100 to 5000. The order of the channels is part of the expected
    // text, and channel 5 is not among them.
    for (int channel : {3, 2, 4, 6, 7, 8, 9})
        expected += "SettingVolume to channel " + std::to_string(channel) + " volume 5000 stub function\n";
    EXPECT_EQ(out, expected);
    char empty[] = "";
    testing::internal::CaptureStdout();
    // With no argument the word prints nothing.
    Sfx_Channel(0, empty);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    char all[] = "30";
    All_Channel(2, all);
    float listener = 0;
    alGetListenerf(AL_GAIN, &listener);
    // 30 scales to 3000 of 10000, and here the listener's gain does change.
    EXPECT_FLOAT_EQ(listener, 0.3f);
}

// The outside 3D-sound library of another platform is never bound: the
// juke box plays through OpenAL whatever was asked.
TEST_F(Sound_Test, NoOutsideSoundLibraryIsBoundAndOpenAlStillPlays)
{
    EarJukeBox &box = Open();
    Log_Capture log;
    EXPECT_FALSE(EP_RegisterEarServiceTable(true));
    EXPECT_FALSE(EP_RegisterEarServiceTable(false));
    EXPECT_TRUE(log.Contains("no outside 3D-sound library"));
    EP_ClearEarServiceTable();
    // Clearing twice with nothing bound must do no harm to the playback that follows.
    EP_ClearEarServiceTable();
    C3DNoise *boom = Play("boom1.wav");
    Step();
    EXPECT_TRUE(boom->IsItPlaying());
    EXPECT_EQ(box.PlayingCount(), 1u);
}

}  // namespace

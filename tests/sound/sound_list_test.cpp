/*
 * Checks how the juke box turns the text of a sound list into template sounds in the cache, and
 * how a sound that names a CD track reaches the drive. Tests that need other input than the
 * fixture's write their list or mount table first and call Open afterwards, since Open builds a
 * new box from sounds.lst. The list tests then read the templates straight from the cache. The CD
 * tests play a sound, run one simulation step and read the counters the fake drive kept.
 */
#include <cstring>

#include "tests/sound/sound_fixture.h"
#include "tests/support/log_capture.h"
#include "util/vesk_paths.h"

namespace {

// Looks a template up under the cache path set by the fixture. The key has to be given as it is
// stored, in lower case and cut to eight characters, so the entry Plain1.WAV is found as plain1.w.
C3DNoise *Template(Cache_Class<C3DNoise, 128> &cache, const char *key)
{
    // The joined string is a temporary that lives until the whole statement ends, so the pointer
    // from c_str holds for the call.
    return cache.Find_Item((std::string("sounds/") + key).c_str());
}

// One entry with nothing but a file name shows the defaults, and one with many fields shows how
// each number is read and scaled.
TEST_F(Sound_Test, TheListsFieldsBecomeTemplates)
{
    // Replaces the list that SetUp wrote, which works only because no box has been opened yet.
    work.write("sounds.lst",
               "# comment words are passed over\n"
               "Sound_Object {\n file: Plain1.WAV\n}\n"
               "Sound_Object {\n file: loud1.wav\n channel: 3\n maximum_Volume: 20000\n minimum_Volume: 15000\n"
               " priority: 010\n matrix: 0x10\n azimut: 48\n EAR_PERF_AMBIANCE\n Ring_3: 12\n delay: 7\n}\n"
               "Sound_Object {\n file: loud1xyz.wav\n channel: 7\n}\n");
    Open();
    C3DNoise *plain = Template(cache, "plain1.w");
    ASSERT_NE(plain, nullptr);
    const ALObject &p = plain->GetALObject();
    // Plain1.WAV gives no channel, mode, direction or priority, so these four values are the
    // defaults of a list entry.
    EXPECT_EQ(p.channel, 1);
    EXPECT_EQ(p.mode, AL_MODE_PRESET);
    EXPECT_EQ(p.direction, AL_DIRECTION_AHEAD);
    EXPECT_FLOAT_EQ(p.priority, 0.5f);
    C3DNoise *loud = Template(cache, "loud1.wa");
    ASSERT_NE(loud, nullptr);
    const ALObject &l = loud->GetALObject();
    EXPECT_EQ(l.channel, 3);   // the first of two 8-character twins stays
    // Volumes are divided by 10000. The maximum 20000 would give 2.0 and is held at 1.0, but the
    // minimum 15000 is expected to stay 1.5, above the maximum.
    EXPECT_FLOAT_EQ(l.maxGain, 1.0f);
    EXPECT_FLOAT_EQ(l.minGain, 1.5f);
    // The leading zero makes 010 the number 8, and priorities are counted in hundredths, so 8 /
    // 100 = 0.08.
    EXPECT_FLOAT_EQ(l.priority, 0.08f);   // octal
    // The field called matrix ends up in mode, and its 0x10 is read as hexadecimal, giving 16.
    EXPECT_EQ(l.mode, 16);
    EXPECT_EQ(l.direction, 48);
    EXPECT_EQ(l.ambience, 1);
    // The entry has the EAR_PERF_AMBIANCE word but not EAR_PERF_LOOP, so the one flag must not
    // switch on the other.
    EXPECT_EQ(l.loop, 0);
    // Mixed case finds the entry.
    C3DNoise *found = box->ReserveSound("PLAIN1.WAV", false);
    ASSERT_NE(found, nullptr);
    // A reserved sound is an object of its own that points back at the cached template, so
    // comparing the pointers proves which entry was found.
    EXPECT_EQ(found->Template, plain);
    // This copy was reserved without Play, so it is not in held and has to be released by hand.
    found->Release();
}

// An entry counts only once its closing brace has been read: first1 is complete and gets a
// template, cut1 lacks the brace and gets none.
TEST_F(Sound_Test, AListEndingInsideAnEntryKeepsTheEntriesBefore)
{
    // The capture has to exist before Open, because the message is logged while the list is being
    // loaded.
    Log_Capture log;
    work.write("sounds.lst", "Sound_Object {\n file: first1\n channel: 2\n}\nSound_Object {\n file: cut1\n channel: 3\n");
    Open();
    EXPECT_NE(Template(cache, "first1"), nullptr);
    EXPECT_EQ(Template(cache, "cut1"), nullptr);
    EXPECT_TRUE(log.Contains("ends inside an entry"));
}

// Feeds broken texts directly to LoadSoundList on one open box, so each text meets whatever the
// ones before it left in the cache.
TEST_F(Sound_Test, MalformedListsTakeTheErrorPathNotACrash)
{
    Open();
    // The texts cover empty input, an entry cut off at two places, a number too large for an
    // integer, a zero byte inside a name, stray braces and a very long name. The length 26 is
    // given because a string built from the literal alone would end at the zero byte, after the
    // letter a.
    const std::string lists[] = {
        "",
        "Sound_Object",
        "Sound_Object { file:",
        "Sound_Object { channel: 99999999999999999999 file: x }",
        std::string("Sound_Object { file: a\0b }", 26),
        "}}}{{{ Sound_Object { } }",
        "Sound_Object { file: " + std::string(300, 'q') + " }",
    };
    // Pointer and size are passed together, so the zero byte does not shorten the text and the
    // empty string arrives as size 0.
    for (const std::string &text : lists)
        EXPECT_TRUE(box->LoadSoundList(text.data(), text.size())) << text;
    // The 300 letters are cut to the first eight, and the entry is stored under those.
    EXPECT_NE(Template(cache, "qqqqqqqq"), nullptr);   // the name cut to its key
}

// unknown9.wav is neither in the list nor in the directory. Reserving it still gives a sound and
// not null, on channel 1 like a list entry without a channel, and with no buffer attached.
TEST_F(Sound_Test, AnUnlistedNameGetsADefaultVoice)
{
    Open();
    C3DNoise *s = box->ReserveSound("unknown9.wav", false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetALObject().channel, 1);
    EXPECT_EQ(s->GetALObject().buffer, AL_NONE_ID);
    s->Release();
}

// CD music.

TEST_F(Sound_Test, ATrackSoundPlaysItsTrackFromItsName)
{
    // The local reference hides the fixture's member of the same name; both mean the same box.
    EarJukeBox &box = Open();
    EXPECT_EQ(cd.opens, 1);
    C3DNoise *track = Play("cdtrk07");
    // The list entry holds no track number; 7 comes from the digits that end the name cdtrk07.
    EXPECT_EQ(track->GetALObject().track, 7);
    // The drive's play call is checked after a simulation step, so the step belongs between Play
    // and the counters.
    Step();
    EXPECT_EQ(cd.plays, 1);
    EXPECT_EQ(cd.lastTrack, 7);
    EXPECT_EQ(box.GetCurrentTrack(), 7);
    EXPECT_FLOAT_EQ(alcGetAudioChannel_VESK(AL_VESK_CD_CHANNEL), 1.0f);
    box.SetCDVolume(5000);
    // 5000 out of 10000 gives 0.5, and the new volume reaches the channel without another step.
    EXPECT_FLOAT_EQ(alcGetAudioChannel_VESK(AL_VESK_CD_CHANNEL), 0.5f);
}

TEST_F(Sound_Test, OffThenOnResumesTheLastTrack)
{
    Open();
    Play("cdtrk07");
    Step();
    // The words differ in case to show that case does not matter. The number passed to Stop_CD
    // with each is its length, 3 for OFF and 2 for on.
    char off[] = "OFF", on[] = "on";
    Stop_CD(3, off);
    EXPECT_EQ(cd.stops, 1);
    EXPECT_TRUE(box->GetCDOff());
    Stop_CD(2, on);
    // The first play came from the step and the second from switching on again; no step runs in
    // between, so Stop_CD itself restarts track 7.
    EXPECT_EQ(cd.plays, 2);
    EXPECT_EQ(cd.lastTrack, 7);
}

// Each case spoils one condition for CD music and leaves the others good. Opens tell how far the
// box got: 0 when the drive is refused beforehand, 1 when it is opened but must stay silent.
TEST_F(Sound_Test, TheCdStaysSilentWithoutDriveVolumeOrMatchingMount)
{
    struct Case {
        const char *what;
        bool nocdrom;
        int cdVolume;
        int status;
        const char *cdromPath;
        int expectedOpens;
    } cases[] = {
        {"nocdrom", true, 10000, 1, "", 0},
        {"CD volume 0", false, 0, 1, "", 1},
        {"no disc", false, 10000, 0, "", 1},
        {"a path no drive is mounted at", false, 10000, 1, "/mnt/nowhere", 0},
    };
    const std::string device = "/dev/null";
    // A mount table line holds the device, the place it is mounted, the file system, the options
    // and two numbers. None of the cases uses /media/cdrom as its path, so the table never matches
    // here.
    work.write("mtab", device + " /media/cdrom iso9660 ro 0 0\n");
    vesk_setmounttable(work.file("mtab").c_str());
    for (const Case &c : cases) {
        // Assigning a fresh value clears the counters but keeps the object's address, so
        // Fake_Cd::Now still points at it. It also resets the device name, which is why that is
        // set again next.
        cd = Fake_Cd();
        cd.device = device;
        vesk_insertconfig("nocdrom", c.nocdrom ? "1" : "0");
        vesk_setcdrompath(c.cdromPath);
        Open(10000, c.cdVolume);
        // The status is changed only after Open, so the box starts with a disc in every case and
        // the disc is gone by the time the track is played.
        cd.status = c.status;
        Play("cdtrk07");
        Step();
        char on[] = "on";
        // Switching on is the other way a track can start, as the test before this one shows, so
        // it must not get past the condition either.
        Stop_CD(2, on);
        EXPECT_EQ(cd.opens, c.expectedOpens) << c.what;
        EXPECT_EQ(cd.plays, 0) << c.what;
        // The box goes before the copies in held, the same order as at the end of a test, and
        // before the next pass overwrites the drive it has open.
        Close();
        held.clear();
    }
    // TearDown puts back nocdrom but not the path or the mount table, so these have to be reset
    // here or they would reach later tests.
    vesk_setcdrompath("");
    vesk_setmounttable(nullptr);
}

// The counterpart of the refused path above: the configured path equals the mount point the table
// lists for the drive's device, so the drive is opened once.
TEST_F(Sound_Test, ADriveMountedAtTheConfiguredPathOpens)
{
    cd.device = "/dev/null";   // a device that exists; the table says where it is mounted
    work.write("mtab", cd.device + " /media/cdrom iso9660 ro 0 0\n");
    vesk_setmounttable(work.file("mtab").c_str());
    vesk_setcdrompath("/media/cdrom");
    Open();
    EXPECT_EQ(cd.opens, 1);
    vesk_setcdrompath("");
    vesk_setmounttable(nullptr);
}

}  // namespace

/*
 * Exercises the sound code from the bytes of a WAV file to a playing mixer channel. The format
 * class checks and trims the bytes and turns a file into a mixer chunk; a sound holds that chunk
 * and the number of its channel. The manager shares loaded sounds by path, counts their users and
 * hands out channels, while a control's sound base keeps its sounds in numbered slots. The mixer
 * and its channel table are shared by all managers, so a second manager and a copy are covered
 * too. Tests that need the mixer start a manager first, since its constructor opens it.
 */
#include "common/core/ovu_sound.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_soundbase.h"
#include "common/core/ovu_soundformat.h"
#include "host/mt7_log.h"
#include "tests/common/ui_fixture.h"
#include "tests/common/wav_maker.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "util/vesk_config.h"

namespace {

// ---- WAV reading without a mixer ------------------------------------------------

TEST(WavFormat, TrimFindsTheDataTagAndItsLength)
{
    // One channel of 8 bits for 100 frames is 100 bytes. The tag sits at 36 and its four-byte
    // length at 40, so the samples start at 44 and the trimmed size is 100.
    std::vector<uint8_t> wav = MakeWav(WavSpec{1, 1, 22050, 8, 100});
    ASSERT_EQ(std::memcmp(&wav[36], "data", 4), 0);
    unsigned char *bytes = wav.data();
    unsigned long size = wav.size();
    ovu_WavSoundFormat::TrimWavHeader(&bytes, &size);
    EXPECT_EQ(bytes, wav.data() + 44);
    EXPECT_EQ(size, 100u);
}

TEST(WavFormat, TrimNeverReadsPastTheBytes)
{
    // The length word is little-endian. In the third case 4 tag bytes and 4 length bytes put the
    // pointer at 8 with 3 bytes to go; in the fourth a claimed 255 is cut to the 2 bytes left.
    // Without a whole tag and length the pointer stops at the end with size 0. The strings that
    // hold zero bytes are given their length, since a plain literal would stop at the first zero.
    struct Case {
        std::string text;
        long offset;          // where the pointer ends, from the start
        unsigned long size;
    } cases[] = {
        {"no tag here", 11, 0},
        {"xxdata", 6, 0},                          // tag without its length word
        {std::string("data\x03\x00\x00\x00" "abc", 11), 8, 3},
        {std::string("data\xFF\x00\x00\x00" "ab", 10), 8, 2},  // claimed length cut to what is there
        {"", 0, 0},
    };
    for (const Case &c : cases) {
        // An exact-size heap copy, so that a read past the end is caught.
        std::unique_ptr<unsigned char[]> copy(new unsigned char[c.text.size() + 1]);
        std::memcpy(copy.get(), c.text.data(), c.text.size());
        unsigned char *bytes = copy.get();
        unsigned long size = c.text.size();
        ovu_WavSoundFormat::TrimWavHeader(&bytes, &size);
        EXPECT_EQ(bytes - copy.get(), c.offset) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
}

TEST(WavFormat, StructureCheckRefusesBrokenFiles)
{
    struct Case {
        const char *what;
        WavSpec spec;
        bool ok;
    };
    std::vector<Case> cases;
    cases.push_back({"pcm 16 stereo", WavSpec{}, true});
    cases.push_back({"pcm 8 mono", WavSpec{1, 1, 11025, 8, 100}, true});
    // The default spec is well formed, as the first case shows. Each broken case starts from it
    // again and spoils one field, so a refusal can have only that cause.
    WavSpec s;
    s.format = 2;
    cases.push_back({"adpcm", s, false});
    s = WavSpec{};
    s.channels = 0;
    cases.push_back({"no channels", s, false});
    s = WavSpec{};
    s.bits = 12;
    cases.push_back({"12 bits", s, false});
    s = WavSpec{};
    s.rate = 0;
    cases.push_back({"rate 0", s, false});
    s = WavSpec{};
    s.blockAlignDelta = 3;
    cases.push_back({"block alignment", s, false});
    s = WavSpec{};
    s.fmtLength = 14;
    cases.push_back({"short format", s, false});
    s = WavSpec{};
    s.withData = false;
    cases.push_back({"no data", s, false});
    s = WavSpec{};
    s.dataLengthDelta = 1;
    cases.push_back({"data runs past the end", s, false});
    s = WavSpec{};
    // Added to an offset such as 44, this passes the largest signed 32-bit value, so a check by
    // plain 32-bit addition could wrap round and accept the file.
    s.dataLengthDelta = 0x7FFFFFFF;
    cases.push_back({"huge data length", s, false});
    for (const Case &c : cases) {
        std::vector<uint8_t> wav = MakeWav(c.spec);
        EXPECT_EQ(ovu_WavSoundFormat::IsWellFormedWav(wav.data(), wav.size()), c.ok) << c.what;
    }
}

TEST(WavFormat, EveryTruncationIsCheckedInsideTheBytes)
{
    std::vector<uint8_t> wav = MakeWav(WavSpec{1, 1, 8000, 8, 40});
    // The full file is 84 bytes, a 44-byte header and 40 samples, and each shorter length from 0
    // up must be refused. After trimming, the pointer and the size together must still end within
    // the n bytes, whatever the header claims.
    for (size_t n = 0; n <= wav.size(); ++n) {
        std::unique_ptr<unsigned char[]> copy(new unsigned char[n ? n : 1]);
        std::memcpy(copy.get(), wav.data(), n);
        EXPECT_EQ(ovu_WavSoundFormat::IsWellFormedWav(copy.get(), n), n == wav.size()) << n;
        unsigned char *bytes = copy.get();
        unsigned long size = n;
        ovu_WavSoundFormat::TrimWavHeader(&bytes, &size);
        EXPECT_LE(bytes - copy.get() + long(size), long(n));
    }
}

TEST(SoundVolume, LevelsMapToHundredthsOfADecibel)
{
    // Level 0 and below is silence at -10000. Levels 1 to 5 climb from -3500 to -1500 in steps of
    // 500, and 7 stays at -1500. The last column is that volume on the mixer's scale of 0 to 128:
    // level 3 gives -2500, which gives 27.
    struct Case {
        long level;
        int32_t volume;
        int mixer;
    } cases[] = {{-2, -10000, 0}, {0, -10000, 0}, {1, -3500, 14}, {2, -3000, 19},
                 {3, -2500, 27},  {4, -2000, 36}, {5, -1500, 50}, {7, -1500, 50}};
    for (const Case &c : cases) {
        EXPECT_EQ(ovu_SdlSound::ConvertVolume(c.level), c.volume) << c.level;
        EXPECT_EQ(ovu_SdlAudioManager::ConvertVolumeFromDb(c.volume), c.mixer) << c.level;
    }
    EXPECT_EQ(ovu_SdlAudioManager::ConvertVolumeFromDb(0), 128);
    EXPECT_EQ(ovu_SdlAudioManager::ConvertVolumeFromDb(500), 128);
}

TEST(AudioManagerBase, AuxiliaryVolumeArithmetic)
{
    ovu_AudioManager manager;
    // The first argument is the top of the range: 65535 * 100 / 200 is 32767.5, and the fraction
    // is dropped. A top of zero or less gives 0 instead of a division.
    EXPECT_EQ(manager.NormalizeToAuxVolume(200, 100), 32767);
    EXPECT_EQ(manager.NormalizeToAuxVolume(0, 100), 0);
    EXPECT_EQ(manager.NormalizeToAuxVolume(-5, 100), 0);
    // The first volume fills the low 16 bits and the second the high 16.
    EXPECT_EQ(manager.CompositeAuxVolume(1, 2), 0x20001u);
    int saved = -1;
    EXPECT_EQ(manager.GetMasterAuxVolume(&saved), 0u);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(manager.Load(nullptr), nullptr);
    EXPECT_EQ(manager.UsingAudio(), 1);
}

// ---- sounds through the mixer (dummy audio driver) --------------------------------

class SoundTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        memMap = new ovu_MemMap();
        ui->RegisterObject(memMap);
        mt7_log_set_sink(&SoundTest::Capture, this);
        mt7_log_set_level(0);
    }
    // The order matters. The sound base goes before the manager whose sounds it holds, and the
    // manager before the UI and the memory map. The sink stays until both are gone, so their last
    // lines are still captured, and is removed before the log vector dies. Where a test made
    // neither, delete gets null and does nothing.
    void TearDown() override
    {
        delete base;
        delete manager;
        mt7_log_set_sink(nullptr, nullptr);
        UiFixture::TearDown();
        delete memMap;
        SDL_Quit();
    }

    // The constructor opens the mixer, so a test that changes settings or the environment does it
    // before this call.
    void StartManager(long channels = 16)
    {
        manager = new ovu_SdlAudioManager(channels);
        ui->RegisterObject(manager);
    }

    std::string Wav(const std::string &name, const WavSpec &spec = WavSpec())
    {
        return dir.write(name, AsText(MakeWav(spec)));
    }

    static void Capture(int, const char *line, void *self)
    {
        static_cast<SoundTest *>(self)->log.push_back(line);
    }

    // A successful call adds a user to the sound, to be given back with Unload. A failed load
    // stays null through the cast.
    ovu_SdlSound *LoadSound(const std::string &path)
    {
        return static_cast<ovu_SdlSound *>(manager->Load(const_cast<char *>(path.c_str())));
    }

    static unsigned long Status(ovu_SdlSound *sound)
    {
        unsigned long status = 0;
        EXPECT_EQ(sound->GetStatus(&status), 0);
        return status;
    }

    Temp_Dir dir;
    ovu_MemMap *memMap = nullptr;
    ovu_SdlAudioManager *manager = nullptr;
    ovu_SoundBase *base = nullptr;
    std::vector<std::string> log;
};

TEST_F(SoundTest, NamesPickTheirFormatByExtension)
{
    OVU_ERRCODE err = -99;
    ovu_Sound nameless(&err, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_BADARGUMENT);
    char picture[] = "click.bmp", text[] = "click.txt", bare[] = "click", upper[] = "CLICK.WAV";
    for (char *name : {picture, text, bare}) {
        ovu_Sound s(&err, name);
        EXPECT_EQ(err, OVU_ERRCODE_NOMEMORY) << name;
        EXPECT_EQ(s.Load(), OVU_ERRCODE_BADARGUMENT) << name;
    }
    // The extension is matched without regard to case, and the file need not exist: the test
    // writes none of this name.
    ovu_Sound s(&err, upper);
    EXPECT_EQ(err, 0);
    EXPECT_NE(s.GetFormat(), nullptr);
    EXPECT_STREQ(s.GetFilename(), "CLICK.WAV");
}

TEST_F(SoundTest, ShortAndBrokenFilesFailThroughTheirCodes)
{
    StartManager();
    ASSERT_TRUE(manager->UsingAudio()) << SDL_GetError();
    std::string good = Wav("good.wav", WavSpec{1, 1, 8000, 8, 100});
    // Sixteen bytes are still too short and give NOSOUND, as a missing file does. Seventeen get
    // past the length check and fail later with NOMEMORY, as the ADPCM file does.
    struct Case {
        std::string path;
        OVU_ERRCODE result;
    } cases[] = {
        {dir.write("sixteen.wav", std::string(16, 'R')), OVU_ERRCODE_NOSOUND},
        {dir.write("seventeen.wav", std::string(17, 'R')), OVU_ERRCODE_NOMEMORY},
        {dir.file("missing.wav"), OVU_ERRCODE_NOSOUND},
        {dir.write("adpcm.wav", AsText(MakeWav(WavSpec{2, 1, 8000, 8, 100}))), OVU_ERRCODE_NOMEMORY},
        {good, OVU_ERRCODE_SUCCESS},
    };
    for (const Case &c : cases) {
        ovu_WavSoundFormat format;
        // Preset to a non-null junk value, so a failing load must set it to null itself. On
        // success the caller owns the chunk and frees it.
        Mix_Chunk *chunk = reinterpret_cast<Mix_Chunk *>(1);
        EXPECT_EQ(format.LoadSoundData(const_cast<char *>(c.path.c_str()), &chunk), c.result) << c.path;
        EXPECT_EQ(chunk != nullptr, c.result == 0) << c.path;
        if (chunk)
            Mix_FreeChunk(chunk);
    }
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[0].find("sixteen.wav is corrupted"), std::string::npos) << log[0];
}

TEST_F(SoundTest, ABrokenFileIsNotCachedAndIsTriedAgain)
{
    StartManager();
    std::string path = dir.write("broken.wav", std::string(40, 'x'));
    // Had the failure been cached under the path, the load after the file is rewritten would fail
    // too.
    EXPECT_EQ(LoadSound(path), nullptr);
    EXPECT_EQ(manager->PlaySound(const_cast<char *>(path.c_str())), 0);
    Wav("broken.wav");
    ovu_SdlSound *sound = LoadSound(path);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(Status(sound), ovu_SdlSound::OVU_SOUND_LOADED);
    manager->Unload(sound);
}

TEST_F(SoundTest, NoSoundSettingLeavesTheManagerSilent)
{
    vesk_insertconfig("nosound", "1");
    StartManager();
    // The setting is read when the manager is built, so it can be put back at once and later tests
    // are not silenced.
    vesk_insertconfig("nosound", "0");
    EXPECT_EQ(manager->UsingAudio(), 0);
    EXPECT_EQ(ovu_SdlAudioManager::ActiveSounds(), 0);
    std::string path = Wav("click.wav");
    EXPECT_EQ(LoadSound(path), nullptr);
    EXPECT_EQ(manager->AttachSound(const_cast<char *>(path.c_str()), 1), nullptr);
    EXPECT_EQ(manager->PlaySound(const_cast<char *>(path.c_str())), 0);
    EXPECT_EQ(manager->AssignChannel(nullptr), -1);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
}

TEST_F(SoundTest, AMissingAudioDeviceLeavesTheManagerSilent)
{
    const char *before = getenv("SDL_AUDIODRIVER");
    // Copied because setenv may overwrite the storage getenv points to.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-device", 1);
    StartManager();
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_EQ(manager->UsingAudio(), 0);
    EXPECT_EQ(manager->LastResult(), OVU_ERRCODE_NOSOUND);
    std::string path = Wav("click.wav");
    EXPECT_EQ(LoadSound(path), nullptr);

    // Controls built on a silent manager have no sounds and play nothing.
    char *names[OVU_SOUNDBASE_COUNT] = {};
    names[OVU_SOUNDBASE_EXECUTE] = const_cast<char *>(path.c_str());
    base = new ovu_SoundBase(names);
    EXPECT_EQ(base->GetSound(OVU_SOUNDBASE_EXECUTE), nullptr);
    EXPECT_EQ(base->PlaySound(OVU_SOUNDBASE_EXECUTE), 0);
}

TEST_F(SoundTest, ZeroChannelsMeansSixteen)
{
    StartManager(0);
    ASSERT_TRUE(manager->UsingAudio());
    EXPECT_EQ(ovu_SdlAudioManager::ActiveSounds(), 16);
}

TEST_F(SoundTest, LoadingTwiceSharesOneSound)
{
    StartManager();
    std::string path = Wav("click.wav");
    ovu_SdlSound *a = LoadSound(path);
    ovu_SdlSound *b = LoadSound(path);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetPlayFlag(), 0);
    int32_t before = ovu_Base::m_baseRefCount;
    // Two loads made two users, so the first Unload leaves the object alive and the count
    // unchanged. The second, by name, removes the last user and destroys it.
    manager->Unload(a);
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
    manager->Unload(const_cast<char *>(path.c_str()));
    EXPECT_LT(ovu_Base::m_baseRefCount, before);
}

TEST_F(SoundTest, PlayTakesAChannelAndRestartsOnIt)
{
    StartManager();
    ovu_SdlSound *sound = LoadSound(Wav("hum.wav"));
    ASSERT_NE(sound, nullptr);
    sound->Play();
    int channel = sound->Channel();
    ASSERT_GE(channel, 0);
    EXPECT_EQ(ovu_SdlAudioManager::ChannelSound(channel), sound);
    unsigned long status = Status(sound);
    EXPECT_EQ(status & (ovu_SdlSound::OVU_SOUND_HASCHANNEL | ovu_SdlSound::OVU_SOUND_LOADED),
              ovu_SdlSound::OVU_SOUND_HASCHANNEL | ovu_SdlSound::OVU_SOUND_LOADED);
    EXPECT_TRUE(status & ovu_SdlSound::OVU_SOUND_PLAYING);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);  // master volume 1 is 0: silent
    sound->Play();
    EXPECT_EQ(sound->Channel(), channel);
    EXPECT_EQ(manager->AssignChannel(sound), channel);  // a held channel is kept
    sound->Stop();
    EXPECT_FALSE(Status(sound) & ovu_SdlSound::OVU_SOUND_PLAYING);
    manager->Unload(sound);
    // The table entry must go with the sound, or it would point at a destroyed object.
    EXPECT_EQ(ovu_SdlAudioManager::ChannelSound(channel), nullptr);
}

TEST_F(SoundTest, WithEveryChannelBusyTheOldestIsTaken)
{
    StartManager(2);
    ASSERT_EQ(ovu_SdlAudioManager::ActiveSounds(), 2);
    std::vector<ovu_SdlSound *> sounds;
    for (const char *name : {"one.wav", "two.wav", "three.wav"}) {
        // Looping sounds report -1 loops, which means without end, so none can finish by itself
        // and free a channel during the test. The path string is a temporary that lives to the end
        // of this statement, long enough for the call.
        ovu_SdlSound *s = manager->AttachSound(const_cast<char *>(Wav(name).c_str()), ovu_SdlSound::OVU_SOUND_LOOP);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetLoops(), -1);
        sounds.push_back(s);
    }
    sounds[0]->Play();
    // The mixer tells the oldest channel by the tick it started on.
    const Uint32 started = SDL_GetTicks();
    // Started on the same tick, the first two would tie and either could be taken.
    ASSERT_TRUE(Wait_Until([&] { return SDL_GetTicks() != started; }));
    sounds[1]->Play();
    ASSERT_TRUE(Status(sounds[0]) & ovu_SdlSound::OVU_SOUND_PLAYING);
    ASSERT_TRUE(Status(sounds[1]) & ovu_SdlSound::OVU_SOUND_PLAYING);
    int first = sounds[0]->Channel();
    sounds[2]->Play();
    EXPECT_EQ(sounds[2]->Channel(), first);
    // The sound that lost its channel has to forget the number; otherwise its next Stop could halt
    // the sound that took it over.
    EXPECT_EQ(sounds[0]->Channel(), -1);
    EXPECT_EQ(ovu_SdlAudioManager::ChannelSound(first), sounds[2]);

    // A silent channel is preferred to the oldest.
    sounds[2]->Stop();
    sounds[0]->Play();
    EXPECT_EQ(sounds[0]->Channel(), first);
    EXPECT_EQ(sounds[2]->Channel(), -1);
}

TEST_F(SoundTest, VolumeForAllReachesLoadedSoundsAndNewOnes)
{
    StartManager();
    ovu_SdlSound *before = LoadSound(Wav("a.wav"));
    ASSERT_NE(before, nullptr);
    // A new sound takes the master level: 0 gives -10000 here, and after the change 3 gives -2500,
    // which the mixer holds as 27.
    EXPECT_EQ(before->GetVolumeDb(), -10000);
    EXPECT_EQ(manager->SetVolumeForAll(3), 0);
    EXPECT_EQ(manager->GetMasterVolume1(), 3);
    EXPECT_EQ(before->GetVolumeDb(), -2500);
    ovu_SdlSound *after = LoadSound(Wav("b.wav"));
    EXPECT_EQ(after->GetVolumeDb(), -2500);
    after->Play();
    EXPECT_EQ(Mix_Volume(after->Channel(), -1), 27);
    manager->Unload(before);
    manager->Unload(after);
}

TEST_F(SoundTest, DetachingAnAttachedSoundLeavesLoadedSoundsAlone)
{
    StartManager();
    std::string path = Wav("click.wav");
    char *name = const_cast<char *>(path.c_str());
    ovu_SdlSound *loaded = LoadSound(path);
    ovu_SdlSound *attached = manager->AttachSound(name, 0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(attached, nullptr);
    // Attaching makes a separate sound instead of using the cached one, so detaching by the same
    // name has to find the right one of the two.
    EXPECT_NE(loaded, attached);
    EXPECT_EQ(manager->DetachSound(name), 0);
    EXPECT_EQ(LoadSound(path), loaded);  // still cached, now with two users
    manager->Unload(loaded);
    manager->Unload(loaded);
}

TEST_F(SoundTest, ControlSoundsComeFromTheLayoutBlock)
{
    StartManager();
    std::string click = Wav("click.wav"), tip = Wav("tip.wav");
    // The block carries the file names in one attribute per sound. The sound base finds the block
    // by its name, and a slot whose attribute is absent stays null.
    ldl_datablock *block = Block("menu.ok");
    block->AddAttribute("executesound", click.c_str());
    block->AddAttribute("tipsound", tip.c_str());
    char name[] = "menu.ok";
    base = new ovu_SoundBase(name);
    ovu_Sound *execute = base->GetSound(OVU_SOUNDBASE_EXECUTE);
    ASSERT_NE(execute, nullptr);
    EXPECT_STREQ(execute->GetFilename(), click.c_str());
    EXPECT_NE(base->GetSound(OVU_SOUNDBASE_TIP), nullptr);
    EXPECT_EQ(base->GetSound(OVU_SOUNDBASE_ACTIVATE), nullptr);
    EXPECT_EQ(base->GetSound(static_cast<OVU_SOUNDBASE_SOUND>(6)), nullptr);
    EXPECT_EQ(base->GetSound(static_cast<OVU_SOUNDBASE_SOUND>(-1)), nullptr);

    // A name that does not load keeps the previous sound.
    std::string broken = dir.write("broken.wav", std::string(8, 'x'));
    EXPECT_EQ(base->SetSound(OVU_SOUNDBASE_EXECUTE, const_cast<char *>(broken.c_str())), nullptr);
    EXPECT_EQ(base->GetSound(OVU_SOUNDBASE_EXECUTE), execute);

    EXPECT_EQ(base->PlaySound(OVU_SOUNDBASE_EXECUTE), 0);
    EXPECT_TRUE(Status(static_cast<ovu_SdlSound *>(execute)) & ovu_SdlSound::OVU_SOUND_PLAYING);

    // Setting the same sound again leaves it with its one user, the slot, so
    // clearing the slot destroys it.
    EXPECT_EQ(base->SetSound(OVU_SOUNDBASE_EXECUTE, const_cast<char *>(click.c_str())), execute);
    // Counts the live objects before the slot is cleared. SetSound returns the sound the slot
    // held, but that object is already destroyed, as the lower count shows, so the pointer may be
    // compared but not used.
    int32_t live = ovu_Base::m_baseRefCount;
    EXPECT_EQ(base->SetSound(OVU_SOUNDBASE_EXECUTE, nullptr), execute);
    EXPECT_EQ(base->GetSound(OVU_SOUNDBASE_EXECUTE), nullptr);
    EXPECT_LT(ovu_Base::m_baseRefCount, live);
}

TEST_F(SoundTest, AnUnknownBlockLeavesTheSoundsUnset)
{
    StartManager();
    char name[] = "nowhere";
    base = new ovu_SoundBase(name);
    for (int i = 0; i < OVU_SOUNDBASE_COUNT; ++i)
        EXPECT_EQ(base->GetSound(static_cast<OVU_SOUNDBASE_SOUND>(i)), nullptr);
}

TEST_F(SoundTest, PlaySoundOfANameNothingHoldsEndsAtOnce)
{
    StartManager();
    std::string path = Wav("once.wav");
    int32_t before = ovu_Base::m_baseRefCount;
    // The sound is loaded, started and released within the call. With no other user it is
    // destroyed by the time the call returns, which leaves the channel table empty.
    EXPECT_EQ(manager->PlaySound(const_cast<char *>(path.c_str())), 0);
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
    for (int c = 0; c < ovu_SdlAudioManager::ActiveSounds(); ++c)
        EXPECT_EQ(ovu_SdlAudioManager::ChannelSound(c), nullptr);
}

}  // namespace

namespace {

TEST_F(SoundTest, TheMixerReopensAtAnotherRateWithTheSameChannels)
{
    StartManager(4);
    ASSERT_TRUE(manager->UsingAudio());
    EXPECT_EQ(manager->SetSdlSoundRate(11025, 8, 1), 0);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 11025);
    EXPECT_EQ(format, AUDIO_S8);
    EXPECT_EQ(channels, 1);
    // Here -1 only asks for the number of channels. A newly opened mixer starts with its own
    // default, so the 4 had to be set up again.
    EXPECT_EQ(Mix_AllocateChannels(-1), 4);
    ovu_SdlSound *sound = LoadSound(Wav("after.wav"));
    ASSERT_NE(sound, nullptr);
    sound->Play();
    EXPECT_GE(sound->Channel(), 0);
    manager->Unload(sound);
}

TEST_F(SoundTest, ASoundWithAChannelButNoChunkReportsTheLeak)
{
    StartManager();
    std::string path = Wav("bare.wav");
    OVU_ERRCODE err = -99;
    // Built by hand, not through the manager: no chunk is loaded, and the test has to delete it.
    ovu_SdlSound *sound = new ovu_SdlSound(&err, const_cast<char *>(path.c_str()));
    ASSERT_EQ(err, 0);
    EXPECT_EQ(sound->GetStatus(nullptr), OVU_ERRCODE_BADARGUMENT);
    sound->AttachSound(3);
    EXPECT_EQ(Status(sound), ovu_SdlSound::OVU_SOUND_HASCHANNEL | ovu_SdlSound::OVU_SOUND_ODD);
    // Unload reports a channel held without a chunk by code and log line, but still gives up the
    // channel, so the second call finds nothing wrong and returns 0.
    EXPECT_EQ(sound->Unload(), OVU_ERRCODE_NOMEMORY);
    EXPECT_EQ(sound->Channel(), -1);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("memory leak detected in ovu_SdlSound::Unload()"), std::string::npos);
    EXPECT_EQ(sound->Unload(), 0);
    delete sound;
}

TEST_F(SoundTest, ADestroyedSoundLeavesNoChannelBehind)
{
    StartManager();
    std::string path = Wav("gone.wav");
    OVU_ERRCODE err = -99;
    ovu_SdlSound *sound = new ovu_SdlSound(&err, const_cast<char *>(path.c_str()));
    int channel = manager->AssignChannel(sound);  // a channel but no chunk
    ASSERT_GE(channel, 0);
    EXPECT_EQ(ovu_SdlAudioManager::ChannelSound(channel), sound);
    delete sound;
    // The destructor has to clear the channel table, which would otherwise keep a pointer to freed
    // memory.
    EXPECT_EQ(ovu_SdlAudioManager::ChannelSound(channel), nullptr);
    manager->FreeChannel(-1);
    manager->FreeChannel(1000);
    EXPECT_EQ(manager->AssignChannel(nullptr), 0);
}

}  // namespace

namespace {

TEST_F(SoundTest, ACopyOfTheManagerLeavesTheMixerToTheOriginal)
{
    StartManager(4);
    ASSERT_TRUE(manager->UsingAudio());
    {
        ovu_SdlAudioManager copy(*manager);
        EXPECT_EQ(copy.UsingAudio(), 1);
        std::string path = Wav("copy.wav");
        EXPECT_EQ(copy.Load(const_cast<char *>(path.c_str())), nullptr);  // it has no caches
    }
    // The copy's destructor ran at the end of the block and must not have closed the mixer or
    // dropped its channels.
    EXPECT_EQ(ovu_SdlAudioManager::ActiveSounds(), 4);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how many times the device has been opened, so 1 means it is still
    // open, and only once.
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
}

}  // namespace

namespace {

TEST_F(SoundTest, ASecondManagerTakesTheMixerOver)
{
    StartManager(2);
    ovu_SdlSound *old = LoadSound(Wav("old.wav"));
    ASSERT_NE(old, nullptr);
    old->Play();
    ASSERT_GE(old->Channel(), 0);
    ovu_SdlAudioManager *second = new ovu_SdlAudioManager(3);
    EXPECT_EQ(old->Channel(), -1);  // the earlier manager's sounds lose their channels
    ASSERT_TRUE(second->UsingAudio());
    EXPECT_EQ(ovu_SdlAudioManager::ActiveSounds(), 3);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("SDL mixer already open"), std::string::npos);
    delete manager;  // the first goes: the second keeps its channels and mixer
    // TearDown deletes what manager points to, so it must name the second one from here on;
    // otherwise the first would be deleted twice.
    manager = second;
    ui->RegisterObject(manager);
    EXPECT_EQ(ovu_SdlAudioManager::ActiveSounds(), 3);
    ovu_SdlSound *fresh = LoadSound(Wav("fresh.wav"));
    ASSERT_NE(fresh, nullptr);
    fresh->Play();
    EXPECT_TRUE(Status(fresh) & ovu_SdlSound::OVU_SOUND_PLAYING);
    manager->Unload(fresh);
}

}  // namespace

namespace {

TEST_F(SoundTest, AChannelOutsideTheMixerIsNeverTouched)
{
    StartManager(2);
    ovu_SdlSound *sound = LoadSound(Wav("far.wav"));
    ASSERT_NE(sound, nullptr);
    sound->AttachSound(40);  // beyond the mixer's channels
    sound->SetVolume(3);
    sound->Play();
    sound->Stop();
    // The channel number is kept but PLAYING is not set: with only 2 channels in the mixer,
    // playing on 40 started nothing.
    EXPECT_EQ(Status(sound), ovu_SdlSound::OVU_SOUND_HASCHANNEL | ovu_SdlSound::OVU_SOUND_LOADED);
    sound->DetachSound();
    manager->Unload(sound);
}

}  // namespace

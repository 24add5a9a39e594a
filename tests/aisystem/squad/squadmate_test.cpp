#include <strings.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "aisystem/squad/squad_voices.h"
#include "aisystem/squad/squadmate.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "tests/sound/sound_fixture.h"
#include "util/sim_random.h"

namespace squadmate_test {

// Every file a voice's tables name, in registration order.
std::vector<std::string> Voice_Files(unsigned int slot, unsigned int dialog_class)
{
    const SquadMate_Voice *v = SquadMate_Voice_Table(slot);
    return SquadMate_Voice_Files(v->prefix, v->cells[dialog_class]);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The item name a reserved clip of `file` carries: the cache path and the
// file's first 8 characters, lower case.
std::string Clip_Key(const std::string &file)
{
    return "sounds/" + Lower(file.substr(0, 8));
}

const unsigned int DRUX = 0, KAVU = 1, RASKO = 4, QUORRA = 8;
const double FRAME = 0.1;
const uint32_t SEED = 4242;

// A juke box on the null device whose list holds Drux's clips on the
// positional channel, a player's unit standing at PLAYER, and the dialog
// manager.
class Squadmate_Test : public Sound_Test {
protected:
    void SetUp() override
    {
        Sound_Test::SetUp();
        std::string list = LIST;
        std::set<std::string> files;
        for (unsigned int c = 0; c < SM_DIALOG_MAX; ++c)
            for (const std::string &f : Voice_Files(DRUX, c))
                files.insert(Lower(f));
        for (const std::string &f : files) {
            list += "Sound_Object {\n file: " + f + "\n channel: 2\n}\n";
            work.write(f, AsText(MakeWav(Mono())));
        }
        work.write("sounds.lst", list);
        Open();
        player = new Entity_Class(true);
        player->Transform.p[0] = PLAYER.x;
        player->Transform.p[1] = PLAYER.y;
        player->Transform.p[2] = PLAYER.z;
        mate = new Entity_Class(false);
        mate->Transform.p[0] = -300;
        Global_User_Entity = player;
        manager = new SquadMate_Dialog_Manager;
        Sim_Random_Seed(SEED);
    }

    void TearDown() override
    {
        manager->Release();
        Global_User_Entity = nullptr;
        player->Release();
        mate->Release();
        Sound_Test::TearDown();
    }

    SquadMate_Dialog_Provider *Voice(unsigned int slot)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%s", SquadMate_Voice_Name(slot));
        return manager->InitializeDialogProvider(mate, name);
    }

    // One game frame: the voice's turn, then the juke box's.
    void Frame(SquadMate_Dialog_Provider *voice, double dt = FRAME)
    {
        voice->PlayDialog(dt);
        Step();
    }

    // Ends the line in the mouth as if it had run out, and lets the juke
    // box see it.
    void Finish(SquadMate_Dialog_Provider *voice)
    {
        if (voice->Mouth())
            box->Stop(voice->Mouth());
        Step();
    }

    // The clip a class draws next with the seeded stream.
    std::string Next_Clip(unsigned int slot, unsigned int dialog_class)
    {
        const std::vector<std::string> files = Voice_Files(slot, dialog_class);
        Sim_Random_Seed(SEED);
        unsigned int n = SquadMate_Clip_Index(unsigned(files.size()), Sim_Random());
        Sim_Random_Seed(SEED);
        return files[n < files.size() ? n : 0];
    }

    // The sounds on the playing list, by item name.
    std::vector<std::string> Playing()
    {
        std::vector<std::string> names;
        for (C3DNoise *s : box->PlayingList())
            if (s->IsItPlaying() || (s->Owner && s->Owner->IsItPlaying()))
                names.push_back(s->Name);
        return names;
    }

    const Vector_3D_Class PLAYER{120, 5, -40};
    Entity_Class *player = nullptr;
    Entity_Class *mate = nullptr;
    SquadMate_Dialog_Manager *manager = nullptr;
};

// ---------------------------------------------------------------------------
// The voices' tables

TEST(SquadmateVoices, TablesNameSixHundredTwentySevenRegistrationsOfFiveHundredFortySixFiles)
{
    struct Count {
        const char *name, *prefix;
        size_t registrations, files;
    } counts[] = {
        {"Drux", "DRX", 47, 38},     {"Kavu", "KVU", 61, 53},  {"Tessaroon", "TSN", 69, 58},
        {"Ganz", "GNZ", 46, 38},     {"Rasko", "RSK", 42, 37}, {"Velcot", "VCT", 43, 35},
        {"Marovell", "MRV", 68, 63}, {"Iddro", "IDR", 53, 46}, {"Quorra", "QRA", 62, 56},
        {"Halvine", "HVN", 72, 64},  {"Brenct", "BNC", 64, 58},
    };
    size_t registrations = 0, files = 0;
    for (unsigned int slot = 0; slot < SQUADMATE_VOICES; ++slot) {
        const SquadMate_Voice *v = SquadMate_Voice_Table(slot);
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->name, counts[slot].name);
        EXPECT_STREQ(v->prefix, counts[slot].prefix);
        std::set<std::string> distinct;
        size_t n = 0;
        for (unsigned int c = 0; c < SM_DIALOG_MAX; ++c) {
            bool ok = false;
            std::vector<std::string> f = SquadMate_Voice_Files(v->prefix, v->cells[c], &ok);
            EXPECT_TRUE(ok) << v->name << " class " << c;
            EXPECT_FALSE(f.empty()) << v->name << " class " << c;
            // No class registers a file twice.
            EXPECT_EQ(std::set<std::string>(f.begin(), f.end()).size(), f.size()) << v->name << " class " << c;
            n += f.size();
            distinct.insert(f.begin(), f.end());
        }
        EXPECT_EQ(n, counts[slot].registrations) << v->name;
        EXPECT_EQ(distinct.size(), counts[slot].files) << v->name;
        registrations += n;
        files += distinct.size();
    }
    EXPECT_EQ(registrations, 627u);
    EXPECT_EQ(files, 546u);
    EXPECT_EQ(SquadMate_Voice_Table(SQUADMATE_VOICES), nullptr);
}

TEST(SquadmateVoices, CellsExpandRunsLettersAndFilesWithoutALetter)
{
    struct Case {
        const char *cell;
        std::vector<std::string> files;
        bool ok;
    } cases[] = {
        {"0010:H,B,C", {"DRX0010H.WAV", "DRX0010B.WAV", "DRX0010C.WAV"}, true},
        {"0005:A,C-E", {"DRX0005A.WAV", "DRX0005C.WAV", "DRX0005D.WAV", "DRX0005E.WAV"}, true},
        {"0007:C; 0010:I", {"DRX0007C.WAV", "DRX0010I.WAV"}, true},
        {"0012:no letter", {"DRX0012.WAV"}, true},
        {"", {}, true},
        {"0007:C; 001:A", {"DRX0007C.WAV"}, false},   // a number of three digits
        {"0007:D-B", {}, false},                      // a run backwards
        {"0007:a", {}, false},
    };
    for (const Case &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(SquadMate_Voice_Files("DRX", c.cell, &ok), c.files) << c.cell;
        EXPECT_EQ(ok, c.ok) << c.cell;
    }
}

TEST(SquadmateVoices, TheClipIndexIsUniformButTheTopDrawsTakeTheFirstClip)
{
    struct Case {
        unsigned int count;
        int32_t draw;
        unsigned int index;
    } cases[] = {
        {4, 0, 0},
        {4, SIM_RANDOM_MAX / 2, 2},
        {4, SIM_RANDOM_MAX / 4 * 3 + 1000, 3},
        {4, SIM_RANDOM_MAX, 4},        // r is 1: count, which stands for the first clip
        {4, SIM_RANDOM_MAX - 60, 4},   // rounded to float, r is 1 as well
        {1, SIM_RANDOM_MAX - 1000, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SquadMate_Clip_Index(c.count, c.draw), c.index) << c.draw;
}

// ---------------------------------------------------------------------------
// The manager

TEST_F(Squadmate_Test, TheManagerMakesTheVoiceOfTheNameInItsSlot)
{
    char quorra[] = "quorra", nobody[] = "Kestrel", drux[] = "DRUX";
    SquadMate_Dialog_Provider *q = manager->InitializeDialogProvider(mate, quorra);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(dynamic_cast<SMQuorra_Class *>(q), nullptr);
    EXPECT_EQ(q->Owner(), mate);
    EXPECT_EQ(manager->LookupDialogProvider(QUORRA), q);
    EXPECT_EQ(manager->LookupDialogProvider(quorra), q);
    EXPECT_EQ(manager->InitializeDialogProvider(mate, nobody), nullptr);
    EXPECT_EQ(manager->LookupDialogProvider(nobody), nullptr);
    for (unsigned int slot = 0; slot < SQUADMATE_VOICES; ++slot)
        EXPECT_EQ(manager->providers[slot] != nullptr, slot == QUORRA) << slot;
    // A second voice of a name takes the slot of the first.
    SquadMate_Dialog_Provider *d1 = manager->InitializeDialogProvider(mate, drux);
    SquadMate_Dialog_Provider *d2 = manager->InitializeDialogProvider(player, drux);
    EXPECT_NE(d1, d2);
    EXPECT_EQ(manager->LookupDialogProvider(DRUX), d2);
    EXPECT_EQ(manager->LookupDialogProvider(SQUADMATE_VOICES), nullptr);
    EXPECT_STREQ(manager->SquadMateName(8), "Quorra");
    EXPECT_STREQ(manager->SquadMateName(SQUADMATE_VOICES), "Drux");
}

TEST_F(Squadmate_Test, EachRegistrationReservesItsOwnCopyInTableOrder)
{
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    SquadMate_Dialog_Provider *kavu = Voice(KAVU);
    SquadMate_Dialog_Provider *rasko = Voice(RASKO);
    struct Case {
        SquadMate_Dialog_Provider *voice;
        unsigned int dialog_class;
        std::vector<std::string> files;
    } cases[] = {
        {drux, SM_DIALOG_BORED, {"DRX0010H.WAV", "DRX0010B.WAV", "DRX0010C.WAV"}},
        {drux, SM_DIALOG_ORDER_COMPLETE, {"DRX0010B.WAV", "DRX0010C.WAV", "DRX0010D.WAV"}},
        {rasko, SM_DIALOG_DECLINE_ORDER,
         {"RSK0003A.WAV", "RSK0003B.WAV", "RSK0003C.WAV", "RSK0003D.WAV", "RSK0012.WAV"}},
        {kavu, SM_DIALOG_DEATH_SCREAM, {"KVU0007B.WAV", "KVU0007C.WAV"}},
        {kavu, SM_DIALOG_WOUNDED, {"KVU0007A.WAV", "KVU0007B.WAV", "KVU0007C.WAV"}},
    };
    std::set<C3DNoise *> seen;
    for (Case &c : cases) {
        dialog_class_info_struct &info = const_cast<dialog_class_info_struct &>(c.voice->Class_Info(c.dialog_class));
        EXPECT_EQ(info.count, c.files.size());
        std::vector<std::string> names;
        for (C3DNoise **clip = info.clips.Begin(); clip; clip = info.clips.Next()) {
            names.push_back((*clip)->Name);
            EXPECT_TRUE(seen.insert(*clip).second) << (*clip)->Name << ": one copy per registration";
        }
        std::vector<std::string> keys;
        for (const std::string &f : c.files)
            keys.push_back(Clip_Key(f));
        EXPECT_EQ(names, keys);
        EXPECT_LT(info.last_time, 0.0);
    }
}

// ---------------------------------------------------------------------------
// The mouth

TEST_F(Squadmate_Test, TheDrawnClipPlaysAtThePlayersPosition)
{
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    const std::string expected = Next_Clip(DRUX, SM_DIALOG_AFFIRM_ORDER);
    drux->Squawk(SM_DIALOG_AFFIRM_ORDER);
    ASSERT_EQ(drux->Queue().size(), 1u);
    EXPECT_TRUE(Playing().empty());   // nothing before the mouth's turn
    Frame(drux);
    ASSERT_NE(drux->Mouth(), nullptr);
    EXPECT_EQ(drux->Mouth_Mode(), SM_MODE_NEXT);
    EXPECT_STREQ(drux->Mouth()->Name, Clip_Key(expected).c_str());
    EXPECT_TRUE(drux->IsMouthPlaying());
    EXPECT_EQ(Playing(), std::vector<std::string>{Clip_Key(expected)});
    // Heard where the player is, not where the squadmate stands.
    ASSERT_EQ(box->PlayingList().size(), 1u);
    C3DNoise *copy = box->PlayingList()[0];
    EXPECT_EQ(copy->GetRefObj(), nullptr);
    EXPECT_DOUBLE_EQ(copy->GetPosition().x, PLAYER.x);
    EXPECT_DOUBLE_EQ(copy->GetPosition().y, PLAYER.y);
    EXPECT_DOUBLE_EQ(copy->GetPosition().z, PLAYER.z);
    float at[3] = {};
    alGetSource3f(ALuint(copy->GetALObject().source), AL_POSITION, &at[0], &at[1], &at[2]);
    // The camera sits at the origin, unturned: the source is the listener
    // minus the player's position.
    EXPECT_FLOAT_EQ(at[0], float(-PLAYER.x));
    EXPECT_FLOAT_EQ(at[1], float(-PLAYER.y));
    EXPECT_FLOAT_EQ(at[2], float(-PLAYER.z));
    EXPECT_EQ(drux->Class_Info(SM_DIALOG_AFFIRM_ORDER).last_clip, drux->Mouth());
}

TEST_F(Squadmate_Test, ALineWaitsWhileTheMouthSpeaksAndTheClockRunsOnlyInSilence)
{
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    drux->Squawk(SM_DIALOG_AFFIRM_ORDER);
    Frame(drux);
    C3DNoise *first = drux->Mouth();
    drux->Squawk(SM_DIALOG_DECLINE_ORDER);
    Frame(drux);
    Frame(drux);
    EXPECT_EQ(drux->Mouth(), first);   // not talking over itself
    EXPECT_EQ(drux->Queue().size(), 1u);
    EXPECT_DOUBLE_EQ(drux->Clock(), FRAME);   // the first frame only
    Finish(drux);
    Frame(drux);
    EXPECT_NE(drux->Mouth(), first);
    EXPECT_TRUE(drux->IsMouthPlaying());
    EXPECT_TRUE(drux->Queue().empty());
    EXPECT_DOUBLE_EQ(drux->Clock(), 2 * FRAME);
    // A silent mouth with nothing waiting is idle.
    Finish(drux);
    Frame(drux);
    EXPECT_EQ(drux->Mouth(), nullptr);
    EXPECT_EQ(drux->Mouth_Mode(), SM_MODE_IDLE);
    EXPECT_TRUE(Playing().empty());
}

TEST_F(Squadmate_Test, ADeathScreamWaitsBehindAScriptedLineButCutsAnOrdinaryOne)
{
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    C3DNoise *radio = box->ReserveSound("voice1.wav", false);
    ASSERT_NE(radio, nullptr);
    radio->Set_Channel(JUKEBOX_POSITIONAL_CHANNEL);

    // Behind a scripted line: queued, the line goes on.
    sm_mouth_queue_struct scripted{radio, SM_MODE_SCRIPTED};
    drux->SubmitDialog(scripted);
    Frame(drux);
    ASSERT_EQ(drux->Mouth(), radio);
    EXPECT_EQ(drux->Mouth_Mode(), SM_MODE_SCRIPTED);
    drux->Squawk(SM_DIALOG_DEATH_SCREAM);
    Frame(drux);
    EXPECT_EQ(drux->Mouth(), radio);
    EXPECT_TRUE(radio->IsItPlaying());
    ASSERT_EQ(drux->Queue().size(), 1u);
    C3DNoise *scream = drux->Queue().front().sound;
    EXPECT_EQ(drux->Queue().front().mode, SM_MODE_INTERRUPT);
    Finish(drux);
    Frame(drux);
    EXPECT_EQ(drux->Mouth(), scream);
    EXPECT_TRUE(scream->IsItPlaying());

    // Over an ordinary line: it stops at once, the scream is next.
    Finish(drux);
    Frame(drux, 10.0);   // past the scream's repeat silence
    drux->Squawk(SM_DIALOG_TAUNT);
    Frame(drux);
    C3DNoise *taunt = drux->Mouth();
    ASSERT_NE(taunt, nullptr);
    ASSERT_TRUE(taunt->IsItPlaying());
    drux->Squawk(SM_DIALOG_ENGAGE);   // waiting: dropped by the scream
    drux->Squawk(SM_DIALOG_DEATH_SCREAM);
    EXPECT_EQ(drux->Mouth(), nullptr);
    EXPECT_EQ(drux->Mouth_Mode(), SM_MODE_IDLE);
    ASSERT_EQ(drux->Queue().size(), 1u);
    EXPECT_EQ(drux->Queue().front().mode, SM_MODE_INTERRUPT);
    Step();
    EXPECT_FALSE(taunt->IsItPlaying());
    Frame(drux);
    EXPECT_EQ(drux->Mouth_Mode(), SM_MODE_INTERRUPT);
    EXPECT_TRUE(drux->IsMouthPlaying());
    radio->Release();
}

TEST_F(Squadmate_Test, QueueModesOrderTheWaitingLines)
{
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    C3DNoise *radio = box->ReserveSound("voice1.wav", false);
    radio->Set_Channel(JUKEBOX_POSITIONAL_CHANNEL);
    sm_mouth_queue_struct busy{radio, SM_MODE_LAST};
    drux->SubmitDialog(busy);
    Frame(drux);
    ASSERT_TRUE(drux->IsMouthPlaying());

    // Engage then taunt, both spoken next: the taunt comes first.
    drux->Squawk(SM_DIALOG_ENGAGE);
    drux->Squawk(SM_DIALOG_TAUNT);
    ASSERT_EQ(drux->Queue().size(), 2u);
    EXPECT_EQ(drux->Queue()[0].sound, drux->Class_Info(SM_DIALOG_TAUNT).last_clip);
    EXPECT_EQ(drux->Queue()[1].sound, drux->Class_Info(SM_DIALOG_ENGAGE).last_clip);

    // Two affirmations in one frame both speak, the second ahead.
    drux->Squawk(SM_DIALOG_AFFIRM_ORDER);
    C3DNoise *a1 = drux->Class_Info(SM_DIALOG_AFFIRM_ORDER).last_clip;
    drux->Squawk(SM_DIALOG_AFFIRM_ORDER);
    C3DNoise *a2 = drux->Class_Info(SM_DIALOG_AFFIRM_ORDER).last_clip;
    ASSERT_EQ(drux->Queue().size(), 4u);
    EXPECT_EQ(drux->Queue()[0].sound, a2);
    EXPECT_EQ(drux->Queue()[1].sound, a1);

    // Mode 4 goes last; mode 2 drops the waiting lines but lets the line
    // playing finish; other modes are ignored.
    sm_mouth_queue_struct last{a1, SM_MODE_LAST}, odd{a1, 7};
    drux->SubmitDialog(last);
    drux->SubmitDialog(odd);
    ASSERT_EQ(drux->Queue().size(), 5u);
    EXPECT_EQ(drux->Queue().back().mode, SM_MODE_LAST);
    drux->Squawk(SM_DIALOG_ATTACKED);
    ASSERT_EQ(drux->Queue().size(), 1u);
    EXPECT_EQ(drux->Queue().front().mode, SM_MODE_REPLACE);
    EXPECT_EQ(drux->Mouth(), radio);
    EXPECT_TRUE(radio->IsItPlaying());

    // A scripted line cuts everything, the playing line too.
    sm_mouth_queue_struct scripted{a2, SM_MODE_SCRIPTED};
    drux->SubmitDialog(scripted);
    EXPECT_EQ(drux->Mouth(), nullptr);
    ASSERT_EQ(drux->Queue().size(), 1u);
    EXPECT_EQ(drux->Queue().front().sound, a2);
    Step();
    EXPECT_FALSE(radio->IsItPlaying());
    radio->Release();
}

TEST_F(Squadmate_Test, RepeatSilencesCountQuietSecondsPerClass)
{
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    // Lets any line waiting be spoken at once, then keeps the mouth silent
    // for `seconds` of frames.
    auto quiet = [&](double seconds) {
        do {
            Finish(drux);
            Frame(drux, 0);
        } while (drux->Mouth());
        for (int frames = int(seconds / FRAME + 0.5); frames > 0; --frames)
            Frame(drux);
    };
    struct Case {
        unsigned int dialog_class;
        double silence;
    } cases[] = {
        {SM_DIALOG_SELECTED, 0.5},  {SM_DIALOG_DECLINE_ORDER, 0.5}, {SM_DIALOG_ENGAGE, 5},
        {SM_DIALOG_ATTACKED, 5},    {SM_DIALOG_DEATH_SCREAM, 5},    {SM_DIALOG_TAUNT, 5},
        {SM_DIALOG_SHOT_BY_USER1, 2}, {SM_DIALOG_SHOT_BY_USER2, 5},
    };
    quiet(1.0);   // the clock leaves 0, where every class counts as never spoken
    for (const Case &c : cases) {
        quiet(0);
        drux->Squawk(c.dialog_class);
        EXPECT_EQ(drux->Queue().size(), 1u) << c.dialog_class;
        quiet(c.silence - 3 * FRAME);
        drux->Squawk(c.dialog_class);
        EXPECT_TRUE(drux->Queue().empty()) << c.dialog_class << ": too soon";
        quiet(4 * FRAME);
        drux->Squawk(c.dialog_class);
        EXPECT_EQ(drux->Queue().size(), 1u) << c.dialog_class << ": quiet long enough";
    }
    // Affirmations always speak; the four unspoken classes never do.
    quiet(0);
    drux->Squawk(SM_DIALOG_AFFIRM_ORDER);
    drux->Squawk(SM_DIALOG_AFFIRM_ORDER);
    EXPECT_EQ(drux->Queue().size(), 2u);
    quiet(0);
    for (unsigned int c : std::vector<unsigned int>{SM_DIALOG_ORDER_COMPLETE, SM_DIALOG_LAUGH, SM_DIALOG_BORED, SM_DIALOG_WOUNDED,
                                                    SM_DIALOG_MAX, 99u})
        drux->Squawk(c);
    EXPECT_TRUE(drux->Queue().empty());
}

TEST_F(Squadmate_Test, SelectedTwiceWhileBusySpeaksOnceUnlessTheClockIsStillAtZero)
{
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    // At clock 0 the class's time stays "never spoken": both speak.
    drux->Squawk(SM_DIALOG_SELECTED);
    drux->Squawk(SM_DIALOG_SELECTED);
    EXPECT_EQ(drux->Queue().size(), 2u);
    Frame(drux);   // the clock moves once; the mouth is then busy
    Frame(drux);
    ASSERT_TRUE(drux->IsMouthPlaying());
    drux->Squawk(SM_DIALOG_SELECTED);
    const size_t waiting = drux->Queue().size();
    drux->Squawk(SM_DIALOG_SELECTED);
    EXPECT_EQ(drux->Queue().size(), waiting);
}

// The squad raises dialog 12 when its squadmates turn on a player who keeps
// shooting them: it is heard once, not again within its silence.
TEST_F(Squadmate_Test, TheFriendlyFireProtestIsHeardOnce)
{
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    Frame(drux);   // the clock leaves 0
    const std::string expected = Next_Clip(DRUX, SM_DIALOG_SHOT_BY_USER2);
    drux->Squawk(SM_DIALOG_SHOT_BY_USER2);
    std::vector<std::string> heard;
    for (int frame = 0; frame < 30; ++frame) {
        drux->Squawk(SM_DIALOG_SHOT_BY_USER2);
        C3DNoise *before = drux->Mouth();
        Frame(drux);
        if (drux->Mouth() && drux->Mouth() != before)
            heard.push_back(drux->Mouth()->Name);
        Finish(drux);   // short lines: the mouth is silent again each frame
    }
    EXPECT_EQ(heard, std::vector<std::string>{Clip_Key(expected)});
    const std::vector<std::string> allowed = Voice_Files(DRUX, SM_DIALOG_SHOT_BY_USER2);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), expected), allowed.end());
}

TEST_F(Squadmate_Test, WithoutSoundAVoiceHasNoClipsAndSaysNothing)
{
    Close();
    Open(10000, 10000, false);
    SquadMate_Dialog_Provider *drux = Voice(DRUX);
    ASSERT_NE(drux, nullptr);
    for (unsigned int c = 0; c < SM_DIALOG_MAX; ++c)
        EXPECT_EQ(drux->Class_Info(c).count, 0u);
    drux->Squawk(SM_DIALOG_AFFIRM_ORDER);
    Frame(drux);
    EXPECT_EQ(drux->Mouth(), nullptr);
}

}  // namespace squadmate_test

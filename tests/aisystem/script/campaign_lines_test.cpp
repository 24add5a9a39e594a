// The campaign scripts' squadmate lines on OpenAL's null device: each
// mission's script, assembled from our data as the build does, starts with
// the squad the campaign gives the player (its mates named as the squad
// list names them), and the line it queues for a mate is spoken on a source
// by that mate's own voice, whose sample names begin with his voice's code.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad_voices.h"
#include "aisystem/squad/squadmate.h"
#include "cockpit/console.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/script/script_fixture.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/test_folders.h"

namespace campaign_lines_test {

namespace {

// Frames of the console and the voices until a line is heard.
constexpr int HEAR_FRAMES = 100;
constexpr double FRAME_SECONDS = 0.05;

std::string Source_File(const std::string &relative)
{
    std::ifstream in(std::string(MT7_SOURCE_DIR) + "/" + relative);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every match of the first group of `pattern` in `text`.
std::vector<std::string> All(const std::string &text, const char *pattern)
{
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

// The campaign's missions, by their files' stems, in order.
std::vector<std::string> Campaign_Missions()
{
    return All(Source_File("data/missions/campaign.lst"), "([a-z0-9]+)\\.msn");
}

// The mates the campaign offers, by name.
std::vector<std::string> Squad_Names()
{
    return All(Source_File("data/missions/squad.lst"), "\\npilot \"([^\"]+)\"");
}

// The prefix of the mate's samples ("QRA"); empty for a name of no voice.
std::string Voice_Prefix(const std::string &name)
{
    for (unsigned int slot = 0; slot < SQUADMATE_VOICES; ++slot)
        if (name == SquadMate_Voice_Name(slot))
            return SquadMate_Voice_Table(slot)->prefix;
    return "";
}

struct Mate_Voice {
    std::string prefix;
    SquadMate_Dialog_Provider *voice;
};

class Campaign_Lines : public Sound_Test {
protected:
    void SetUp() override
    {
        Sound_Test::SetUp();
        manager = new CBrain_Manager_Class;
        Global_AI_Manager = manager;
        console = new CConsole_Class(320, 380, nullptr);
        Global_Console = console;
    }
    void TearDown() override
    {
        Global_Console = nullptr;
        delete console;
        Global_AI_Manager = nullptr;
        delete manager;
        for (Stub_Unit *mate : mates)
            mate->Release();
        Close();
        Sound_Test::TearDown();
    }
    // The squad's mates, each with his voice, as the campaign names them.
    std::vector<Mate_Voice> Form_Squad()
    {
        std::vector<Mate_Voice> voices;
        for (const std::string &name : Squad_Names()) {
            mates.push_back(new Stub_Unit(static_cast<int>(mates.size()) + 1));
            std::string text = name;
            if (SquadMate_Dialog_Provider *voice =
                    Global_Dialog_Manager->InitializeDialogProvider(mates.back(), &text[0]))
                voices.push_back({Voice_Prefix(name), voice});
        }
        return voices;
    }
    // Whether the mate's mouth holds the sample and a copy of it plays on a
    // source.
    static bool Heard(EarJukeBox &box, SquadMate_Dialog_Provider *mate, const std::string &line)
    {
        C3DNoise *mouth = mate->Mouth();
        if (!mouth || !mouth->Name || !strcasestr(mouth->Name, line.c_str()))
            return false;
        for (C3DNoise *s : box.PlayingList())
            if ((s == mouth || s->Template == mouth) && s->IsItPlaying())
                return true;
        return false;
    }

    CBrain_Manager_Class *manager = nullptr;
    CConsole_Class *console = nullptr;
    std::vector<Stub_Unit *> mates;
};

}   // namespace

TEST_F(Campaign_Lines, EachMissionsOpeningLineIsSpokenByTheMateWhoseVoiceItIs)
{
    const std::vector<std::string> missions = Campaign_Missions();
    ASSERT_FALSE(missions.empty());
    for (const std::string &mission : missions) {
        SCOPED_TRACE(mission);
        const std::string text = Source_File("data/scripts/" + mission + ".s");
        // The first line the script queues, before its first state ends.
        const std::vector<std::string> lines = All(text, "qarg string:\"([A-Z]{3}[0-9]{4}[A-Z])\"");
        ASSERT_FALSE(lines.empty()) << "the mission's script speaks";
        const std::string line = lines[0];
        // The sample, under the name the voice asks for and under the
        // lower-case one the item cache may look for.
        std::string lower = line;
        for (char &c : lower)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        for (const std::string &name : {line, lower})
            work.write(name + ".wav", AsText(MakeWav(Mono())));

        EarJukeBox &box = Open();
        const std::vector<Mate_Voice> voices = Form_Squad();
        SquadMate_Dialog_Provider *speaker = nullptr;
        for (const Mate_Voice &mate : voices)
            if (mate.prefix == line.substr(0, 3))
                speaker = mate.voice;
        ASSERT_NE(speaker, nullptr) << line << ": no mate of the campaign's squad has that voice";

        Script_Fixture fx;
        Script_Class *script = fx.Add("MISSION.O", text);
        fx.Link();
        script->TriggerState(0);
        script->Execute();
        ASSERT_FALSE(script->IsBroken());
        ASSERT_EQ(console->GetQueuedDialogCount(), 1) << line << " was dropped: no such speaker in the squad";

        bool heard = false;
        for (int i = 0; i < HEAR_FRAMES && !heard; ++i) {
            console->SimulateDialog(FRAME_SECONDS);
            for (const Mate_Voice &mate : voices)
                mate.voice->PlayDialog(FRAME_SECONDS);
            Step();
            heard = Heard(box, speaker, line);
        }
        EXPECT_TRUE(heard) << line << " is never heard from its mate (his mouth holds "
                           << (speaker->Mouth() && speaker->Mouth()->Name ? speaker->Mouth()->Name : "nothing") << ", "
                           << box.PlayingList().size() << " sounds play)";
        console->FlushDialog();
        Close();
        for (Stub_Unit *mate : mates)
            mate->Release();
        mates.clear();
    }
}

}   // namespace campaign_lines_test

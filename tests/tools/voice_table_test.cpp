// The voices' text tables: the reader takes settings and lines and refuses
// what could not be spoken safely; every table in data/voices gives one line
// to each clip its squadmate's voice registers.
#include "tools/lib/voice_table.h"

#include <dirent.h>
#include <strings.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "aisystem/squad/squad_voices.h"

#include "tests/support/test_folders.h"

namespace voice_table_test {

TEST(VoiceTable, SettingsAndLinesUnderTheirClasses)
{
    const std::string text =
        "# a comment\n"
        "voice Drux\nespeak en-us+m3\npitch 32\nspeed 155\nband 300 3300\n"
        "\nclass 0 Selected\n0005A Drux here.\n"
        "class 12 ShotByUser2\n  0010I   That's it, you asked for it!  \n0012 No letter.\n";
    Voice_Table t;
    std::string error;
    ASSERT_TRUE(Voice_Table_Parse(text, "drux.txt", &t, &error)) << error;
    EXPECT_EQ(t.name, "Drux");
    EXPECT_EQ(t.espeak, "en-us+m3");
    EXPECT_EQ(t.pitch, 32);
    EXPECT_EQ(t.speed, 155);
    EXPECT_EQ(t.band_low, 300);
    EXPECT_EQ(t.band_high, 3300);
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[0].dialog_class, 0u);
    EXPECT_EQ(t.lines[0].clip, "0005A");
    EXPECT_EQ(t.lines[0].text, "Drux here.");
    EXPECT_EQ(t.lines[1].dialog_class, 12u);
    // Spaces around the text are dropped, here three after the clip and two at the end.
    EXPECT_EQ(t.lines[1].text, "That's it, you asked for it!");
    EXPECT_EQ(t.lines[1].line, 11);
    // A clip name may go without the letter at its end.
    EXPECT_EQ(t.lines[2].clip, "0012");
}

TEST(VoiceTable, FaultsAreRefusedWithTheirLine)
{
    // The message is only a part of the expected error, so a case can check the line number, as in
    // drux.txt:2, or just the wording.
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"voice Drux\n0005A early\n", "drux.txt:2: a line before its class"},
        {"voice Drux\nespeak -w/tmp/x\n", "not a voice name"},
        {"voice Drux\nespeak en;rm\n", "not a voice name"},
        {"voice Drux\npitch 120\n", "pitch is 0 to 99"},
        {"voice Drux\nspeed 20\n", "speed is 80"},
        {"voice Drux\nband 3000 300\n", "band is LOW HIGH"},
        {"voice Drux\nclass 13\n", "a dialog class is 0 to 12"},
        {"voice Drux\nclass 0\n0005A one\n0005A two\n", "drux.txt:4: clip 0005A has a line already"},
        {"voice Drux\nclass 0\n0005A \n", "a line is 1 to 200 printable"},
        {"voice Drux\nclass 0\n0005A tab\there\n", "a line is 1 to 200 printable"},
        {"voice Drux\nclass 0\n0005a lower\n", "unknown line: 0005a"},
        {"voice Drux\nclass 0\npitch 30\n", "pitch belongs before the first class"},
        {"class 0\n", "no voice line"},
        {"voice ../Drux\n", "letters and digits"},
    };
    for (const Case &c : cases) {
        Voice_Table t;
        std::string error;
        EXPECT_FALSE(Voice_Table_Parse(c.text, "drux.txt", &t, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(VoiceTable, AListEntryPutsTheClipOnThePositionalChannel)
{
    EXPECT_EQ(Voice_List_Entry("rsk0012.wav"), "Sound_Object {\n    file: rsk0012.wav\n    channel: 2\n}\n");
}

TEST(VoiceTable, EveryVoiceHasOneLineForEachOfItsClips)
{
    const std::string dir = std::string(MT7_SOURCE_DIR) + "/data/voices";
    std::set<std::string> voices;
    size_t lines = 0;
    for (unsigned int slot = 0; slot < SQUADMATE_VOICES; ++slot) {
        const SquadMate_Voice *v = SquadMate_Voice_Table(slot);
        std::string file = v->name;
        // The file is named after the voice in lower case; the cast to unsigned char keeps tolower
        // defined for characters with a negative value.
        for (char &ch : file)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        std::ifstream in(dir + "/" + file + ".txt");
        ASSERT_TRUE(in) << file;
        std::stringstream text;
        text << in.rdbuf();
        Voice_Table t;
        std::string error;
        ASSERT_TRUE(Voice_Table_Parse(text.str(), file, &t, &error)) << error;
        // Case is ignored because the table's own spelling of the name need not match the
        // registered one.
        EXPECT_EQ(strcasecmp(t.name.c_str(), v->name), 0) << file;
        // Maps each clip to the set of dialog classes it is registered under.
        std::map<std::string, std::set<unsigned int>> clips = SquadMate_Voice_Clips(*v);
        std::set<std::string> spoken;
        for (const Voice_Line &l : t.lines) {
            // The count comes first so that clips[l.clip] is not reached for an unknown clip;
            // operator[] would add an empty entry and raise clips.size(), which is compared below.
            EXPECT_TRUE(clips.count(l.clip) && clips[l.clip].count(l.dialog_class))
                << file << ":" << l.line << " clip " << l.clip << " class " << l.dialog_class;
            spoken.insert(l.clip);
        }
        // Each line's clip was checked to be registered, so equal sizes mean that no clip is left
        // without a line. Two lines for one clip would not show here, as spoken is a set; the
        // parser refuses those.
        EXPECT_EQ(spoken.size(), clips.size()) << file;
        lines += t.lines.size();
    }
    // Pins the total over all voices, so adding or removing a clip and its line means changing
    // this number too.
    EXPECT_EQ(lines, 546u);
}

}  // namespace voice_table_test

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/sdl_keynames.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_inputsystem.h"
#include "shell/data/mt7_options.h"
#include "tests/shell/gamedata_support.h"
#include "tests/shell/pref_session.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_folders.h"

namespace {

// Read each time the devices are queried, so a test can add a pad midway by raising it, as the
// round trip does before saving.
int gJoysticks = 1;
std::string gHatName;

// Both lists grow together, so index i means the same pad in each. With gJoysticks at 2 the names
// are "Test Pad 0" and "Test Pad 1", which the saved [CUSTOM] header is checked against.
mt7_BindingDevices Stand_In_Devices()
{
    mt7_BindingDevices devices;
    devices.joystickOpened = true;
    for (int i = 0; i < gJoysticks; ++i) {
        devices.deviceNames.push_back("Test Pad " + std::to_string(i));
        devices.hatNames.push_back(gHatName);
    }
    return devices;
}

// Numbers here are in file form, counted from 0. "T" appears twice on purpose: the SHIFT link
// alone keeps "Nearest Enemy" from clashing with "Target Cycle". Only "Forward" states a
// sensitivity, so a value seen on another axis comes from its slot.
const char *const BASIC_SET =
    "SYSTEM\n{\n\tBINDINGS \"SHIFT\"\tCONTROL \"Left Shift\"\n}\n"
    "MOVEMENT {\n"
    "\tBINDINGS \"Forward\"\tCONTROL \"W\"\tSENSITIVITY 0.500000\n"
    "\tBINDINGS \"Backward\"\tCONTROL \"S\"\n"
    "\tBINDINGS \"Steer Left\"\tCONTROL \"A\"\n"
    "\tBINDINGS \"Steer Right\"\tCONTROL \"D\"\n"
    "\tBINDINGS \"Jump Jets\"\tCONTROL \"J\"\n"
    "}\n"
    "TARGETING_HUD {\n"
    "\tBINDINGS \"Weapon Fire\"\tCONTROL \"Mouse Button 0\"\n"
    "\tBINDINGS \"Target Cycle\"\tCONTROL \"T\"\n"
    "\tBINDINGS \"Nearest Enemy\"\tCONTROL \"T\"\tLINK \"SHIFT\"\n"
    "\tBINDINGS \"Change Weapon\"\tCONTROL \"Joystick0 Button 0\"\n"
    "\tBINDINGS \"Target ReticleY\"\tCONTROL \"Mouse Y-Axis\"\tINVERTED\n"
    "}\n";

// The first block changes a slot's display name, the second pairs a key's file name with the name
// shown. Reading this text answers 11 rather than 0, so tests must not expect 0 from it.
const char *const TRANSLATION_FILE =
    "TRANSLATION {\n\t\"Jump Jets\" \"Jets\"\n}\n"
    "KEY_TRANSLATION {\n\t\"J\" \"Jay\"\n}\n";

// Holds the configuration by raw pointer and deletes it in TearDown. A test that replaces it has
// to delete the old one and leave a live object in its place.
struct Bindings : ::testing::Test {
    Pref_Session pref;
    // Only its address is used. Loading and saving answer 1 when m_ui is null, so it has to point
    // at something.
    int ui = 0;
    mt7_BindingsConfig *config = nullptr;

    void SetUp() override
    {
        gJoysticks = 1;
        gHatName.clear();
        mt7_QueryBindingDevices = Stand_In_Devices;
        config = new mt7_BindingsConfig;
        config->m_ui = &ui;
        // These words become part of the control texts: a cleared control reads "None" and a hat
        // direction "Joystick1 POV Up". A second configuration needs the same strings for its
        // controls to compare equal.
        config->SetStrings("POV Up", "POV Down", "POV Left", "POV Right", "None", "Mouse", "Joystick", nullptr);
        // Undo tests step back until nothing is left, so the record must be empty before the first
        // edit.
        config->FlushUndo();
    }
    void TearDown() override
    {
        config->FlushUndo();
        delete config;
    }
    // Takes the text by value because Read wants a writable buffer. The added terminator is
    // counted in the length, so even an empty text arrives as one byte.
    int Parse(std::string text)
    {
        text.push_back('\0');
        return config->Read(&text[0], static_cast<unsigned long>(text.size()));
    }
    // The slot of a registered name.
    long SlotOf(const char *command)
    {
        // The table's Token doubles as the slot index. Entries without a Keyword are skipped
        // because strcmp cannot take null.
        for (const auto &entry : BINDINGS_CONFIG_KEYS)
            if (entry.Keyword && strcmp(entry.Keyword, command) == 0)
                return entry.Token;
        // Callers hand the result to Slot unchecked, so the command has to be spelled as in the
        // table.
        return -1;
    }
    // Returns a copy, so comparisons are made on the text and a value kept by a test survives a
    // later Parse.
    std::string Control(const char *command) { return mt7_Text(config->Slot(SlotOf(command)).control); }
    // Starts from the slot as it stands, so category, axis and mate carry over. The conflict goes
    // back to -1 so an old clash mark does not travel with the new control.
    BindingsConfigNode Node(const char *command, const char *control, const char *link = "")
    {
        BindingsConfigNode node = config->Slot(SlotOf(command));
        node.control = control;
        node.link = link;
        node.conflict = -1;
        return node;
    }
    // An edit as the binding screen makes it: undo record first, then apply.
    int Edit(const char *command, const char *control, const char *link = "")
    {
        BindingsConfigNode node = Node(command, control, link);
        // AddUndo receives just the display name, so it has to run while the slot still holds the
        // old control.
        config->AddUndo(mt7_Text(node.displayName));
        // Answers 10 for a clash and 0 otherwise. The edit is stored in both cases, and a clash is
        // left for ResolveConflict or another edit.
        return config->AddConflict(config->Slot(SlotOf(command)), node);
    }
};

// Paired directions point at each other's slot, as 3 does at 4 and 7 at 8, while an axis without
// an opposite has mate -1.
TEST_F(Bindings, NewConfigurationKnowsAxesMatesAndSensitivity)
{
    const BindingsConfigNode &forward = config->Slot(3);
    EXPECT_EQ(0x10, forward.invert);
    EXPECT_EQ(1, forward.axis);
    EXPECT_EQ(4, forward.mate);   // "Backward"
    EXPECT_FLOAT_EQ(0.5f, forward.sensitivity);
    const BindingsConfigNode &sideStep = config->Slot(7);
    EXPECT_EQ(1, sideStep.axis);
    EXPECT_EQ(8, sideStep.mate);
    EXPECT_FLOAT_EQ(-1.0f, sideStep.sensitivity);
    EXPECT_EQ(-1, config->Slot(21).mate);   // "Target ReticleX"
    EXPECT_EQ(1, config->Slot(21).axis);
    EXPECT_EQ(6u, config->m_exceptionAxes.Count());

    // Starting from 199, one more step still succeeds. After it both GetBind and GetNext answer
    // 11, the sign that the walk is over.
    config->m_current = 199;
    BindingsConfigNode out;
    EXPECT_EQ(0, config->GetNext());
    EXPECT_EQ(11, config->GetBind(&out));
    EXPECT_EQ(11, config->GetNext());
}

TEST_F(Bindings, ParsedSetShowsDisplayForms)
{
    ASSERT_EQ(0, Parse(BASIC_SET));
    EXPECT_EQ("W", Control("Forward"));
    EXPECT_EQ("Mouse Y-Axis", Control("Target ReticleY"));
    // INVERTED sets the low bit on top of the 0x10 an axis slot already has, giving 0x11.
    EXPECT_EQ(0x11, config->Slot(SlotOf("Target ReticleY")).invert);
    EXPECT_EQ("SHIFT", std::string(mt7_Text(config->Slot(SlotOf("Nearest Enemy")).link)));
    EXPECT_EQ(CATEGORY_TARGETING_HUD, config->Slot(SlotOf("Weapon Fire")).category);
}

// Joysticks are numbered from 0 in the file and from 1 on screen; a number
// no joystick can have (a damaged or edited file) keeps its name as written.
TEST_F(Bindings, JoystickNumbersNoMachineHasKeepTheirNames)
{
    // The first case is the ordinary shift from 0 to 1. The others are too long for a 64-bit
    // integer, the largest 32-bit int, where adding 1 would overflow, and a negative number.
    struct Case {
        const char *file, *shown;
    } cases[] = {
        {"Joystick0 Button 1", "Joystick1 Button 1"},
        {"Joystick99999999999999999999 Button 1", "Joystick99999999999999999999 Button 1"},
        {"Joystick2147483647 Button 1", "Joystick2147483647 Button 1"},
        {"Joystick-4 Button 1", "Joystick-4 Button 1"},
    };
    for (const Case &c : cases) {
        // Created inside the loop so each case sees only its own messages.
        Log_Capture log;
        ASSERT_EQ(0, Parse(std::string("TARGETING_HUD {\n\tBINDINGS \"Change Weapon\"\tCONTROL \"") + c.file +
                           "\"\n}\n"));
        EXPECT_EQ(c.shown, Control("Change Weapon")) << c.file;
        // Compares two truths: the message must appear exactly when the name is kept as written,
        // so the valid first case also proves that nothing is logged.
        EXPECT_EQ(log.Contains("out of range"), strcmp(c.file, c.shown) == 0) << c.file;
    }
}

TEST_F(Bindings, ClashesReservedControlsAndUndo)
{
    ASSERT_EQ(0, Parse(BASIC_SET));
    // Same control and link as "Target Cycle": a clash, marked both ways.
    EXPECT_EQ(10, Edit("Jump Jets", "T"));
    EXPECT_EQ(SlotOf("Target Cycle"), config->Slot(SlotOf("Jump Jets")).conflict);
    EXPECT_EQ(SlotOf("Jump Jets"), config->Slot(SlotOf("Target Cycle")).conflict);
    // The same key with a modifier is another control.
    EXPECT_EQ(0, Edit("Jump Jets", "T", "CTRL"));

    // The CTRL edit ended the first clash, so it is made again before being resolved.
    EXPECT_EQ(10, Edit("Jump Jets", "T"));
    // The binding passed in keeps the control; the other side of the clash is set to "None".
    config->ResolveConflict(config->Slot(SlotOf("Jump Jets")));
    EXPECT_EQ("None", Control("Target Cycle"));
    EXPECT_EQ("T", Control("Jump Jets"));
    BindingsConfigNode out;
    config->Undo(&out);   // the whole resolution at once
    EXPECT_EQ("T", Control("Target Cycle"));

    // Single edits undo one at a time, newest first.
    while (config->Undo(&out) > 0) {
    }
    EXPECT_EQ("J", Control("Jump Jets"));
    // Undo answers 0 both when it takes the last step and when there was none to take. PeekUndo's
    // 9 is what shows an empty record.
    EXPECT_EQ(0, config->Undo(&out));
    EXPECT_EQ(9, config->PeekUndo(&out));

    // Reservation depends on control and link together: "3" alone is reserved, "3" with SHIFT is
    // not.
    BindingsConfigNode reserved = Node("Jump Jets", "3");
    EXPECT_TRUE(config->IsReservedBinding(&reserved));
    reserved.link = "SHIFT";
    EXPECT_FALSE(config->IsReservedBinding(&reserved));
    BindingsConfigNode seven = Node("Jump Jets", "7");
    EXPECT_FALSE(config->IsReservedBinding(&seven));
    EXPECT_FALSE(config->IsReservedBinding(nullptr));
}

TEST_F(Bindings, AxisDrivesBothDirectionsAndUndoRestoresBoth)
{
    ASSERT_EQ(0, Parse(BASIC_SET));
    EXPECT_EQ(0, Edit("Steer Right", "Joystick1 X-Axis"));
    EXPECT_EQ("Joystick1 X-Axis", Control("Steer Left"));
    EXPECT_EQ(-1, config->Slot(SlotOf("Steer Left")).conflict);   // its mate is no clash
    // A key drives a single direction, so leaving the axis clears the mate to "None" instead of
    // giving it back its earlier "A".
    Edit("Steer Right", "K");
    EXPECT_EQ("None", Control("Steer Left"));
    BindingsConfigNode out;
    // The 2 counts what remains: the first edit's saved state for both directions. The next undo
    // takes both and leaves 0.
    EXPECT_EQ(2, config->Undo(&out));
    EXPECT_EQ("Joystick1 X-Axis", Control("Steer Right"));
    EXPECT_EQ("Joystick1 X-Axis", Control("Steer Left"));
    EXPECT_EQ(0, config->Undo(&out));
    EXPECT_EQ("D", Control("Steer Right"));
    EXPECT_EQ("A", Control("Steer Left"));
}

TEST_F(Bindings, ClearAllAndDefaultsUndoInOneStep)
{
    ASSERT_EQ(0, Parse(BASIC_SET));
    // No AddUndo call comes first: ClearAll records the old set itself, and a single Undo brings
    // back every control checked below.
    config->ClearAll();
    EXPECT_EQ("None", Control("Forward"));
    BindingsConfigNode out;
    EXPECT_EQ(0, config->Undo(&out));
    EXPECT_EQ("W", Control("Forward"));
    EXPECT_EQ("Mouse Y-Axis", Control("Target ReticleY"));
}

// Lookup ignores case, so "q" finds the pairs for "Q". Translating back yields the table's
// spelling "Q", not the "q" that went in.
TEST_F(Bindings, KeyTranslationsLastAddedWins)
{
    config->m_keyTranslations->Push(new BindingsConfigKeyTranslationNode{"Q", "First"});
    config->m_keyTranslations->Push(new BindingsConfigKeyTranslationNode{"Q", "Second"});
    char name[260] = "q";
    EXPECT_EQ(1, config->TranslateKey(name, sizeof name));
    EXPECT_STREQ("Second", name);
    EXPECT_EQ(1, config->UntranslateKey(name, sizeof name));
    EXPECT_STREQ("Q", name);
    strcpy(name, "Z");
    EXPECT_EQ(0, config->TranslateKey(name, sizeof name));
    EXPECT_STREQ("Z", name);
}

// A length without room (none, or negative from a caller's sum) translates
// nothing and writes nothing, either way.
TEST_F(Bindings, KeyTranslationsWithoutRoomLeaveTheNameAlone)
{
    // "Quit Key" needs 9 bytes with its terminator, one more than the name buffer below holds, so
    // a translation that ignored the length would overrun it.
    config->m_keyTranslations->Push(new BindingsConfigKeyTranslationNode{"Q", "Quit Key"});
    for (long len : {0L, -1L, -260L}) {
        char name[8] = "q";
        EXPECT_EQ(0, config->TranslateKey(name, len)) << len;
        EXPECT_STREQ("q", name) << len;
        char shown[16] = "Quit Key";
        EXPECT_EQ(0, config->UntranslateKey(shown, len)) << len;
        EXPECT_STREQ("Quit Key", shown) << len;
    }
    EXPECT_EQ(0, config->TranslateKey(nullptr, 8));
}

TEST_F(Bindings, FileRoundTripWithCustomHeaderHatsAndButtons)
{
    // The translation file names the slots and brings the generated pairs.
    std::string translation = TRANSLATION_FILE;
    translation.push_back('\0');
    // 11 is the answer for a text with a KEY_TRANSLATION block; a text with only a TRANSLATION
    // block gives 0.
    EXPECT_EQ(11, config->Read(&translation[0], static_cast<unsigned long>(translation.size())));
    EXPECT_EQ("Jets", std::string(mt7_Text(config->Slot(SlotOf("Jump Jets")).displayName)));
    ASSERT_EQ(0, Parse(BASIC_SET));
    EXPECT_EQ("Jay", Control("Jump Jets"));
    // Both numbers move up by one here. Without the translation file only the joystick number
    // does: "Joystick0 Button 1" is then shown as "Joystick1 Button 1".
    EXPECT_EQ("Joystick1 Button 1", Control("Change Weapon"));
    EXPECT_EQ("Mouse Button 1", Control("Weapon Fire"));

    Edit("Forward", "Joystick1 POV Up");
    gJoysticks = 2;   // a second pad plugged in since
    ASSERT_EQ(0, config->SaveBindingsConfig("bindings", "DEF"));
    const std::string file = Read_File(pref.File("bindings.def"));
    // Found at position 0, so the header opens the file. It lists both pads, which shows that
    // saving asks for the devices anew.
    EXPECT_EQ(0u, file.find("[CUSTOM]\nJoystick0 = Test Pad 0\nJoystick1 = Test Pad 1\n\nSYSTEM\n{\n"));
    // Saving turns display names back into file names: "Jay" becomes "J" again, and button numbers
    // count from 0.
    EXPECT_NE(std::string::npos, file.find("\tBINDINGS \"Jump Jets\"\tCONTROL \"J\"\n"));
    EXPECT_NE(std::string::npos, file.find("\tBINDINGS \"Change Weapon\"\tCONTROL \"Joystick0 Button 0\"\n"));
    EXPECT_NE(std::string::npos, file.find("\tBINDINGS \"Weapon Fire\"\tCONTROL \"Mouse Button 0\"\n"));
    EXPECT_NE(std::string::npos, file.find("\tBINDINGS \"Nearest Enemy\"\tCONTROL \"T\"\tLINK \"SHIFT\"\n"));
    EXPECT_NE(std::string::npos,
              file.find("\tBINDINGS \"Target ReticleY\"\tCONTROL \"Mouse Y-Axis\"\tINVERTED\tSENSITIVITY 0.500000\n"));
    // An unbound command is still written, with an empty control.
    EXPECT_NE(std::string::npos, file.find("\tBINDINGS \"Abort\"\tCONTROL \"\"\n}\n"));
    // The hat binding has its own section, the other directions drive the
    // simulation's hat bindings.
    EXPECT_NE(std::string::npos,
              file.find("MOVEMENT \n{\n\tBINDINGS \"Forward\"\tCONTROL \"JOYSTICK0 POV 0\"\tSENSITIVITY 0.500000\n}\n"));
    EXPECT_EQ(std::string::npos, file.find("CONTROL \"Joystick0 POV Up\""));
    // "Forward" uses only the up direction of the first pad, so its right direction still goes to
    // the simulation, as does the left of the unused second pad.
    EXPECT_NE(std::string::npos, file.find("MOVEMENT\n{\n\tBINDINGS \"POV_RIGHT\"\tCONTROL \"JOYSTICK0 POV 0\"\n}\n"));
    EXPECT_NE(std::string::npos, file.find("MOVEMENT\n{\n\tBINDINGS \"POV_LEFT\"\tCONTROL \"JOYSTICK1 POV 0\"\n}\n"));

    // Read into a fresh configuration: the same display controls.
    delete config;
    config = new mt7_BindingsConfig;
    config->m_ui = &ui;
    config->SetStrings("POV Up", "POV Down", "POV Left", "POV Right", "None", "Mouse", "Joystick", nullptr);
    // The key pairs belonged to the deleted configuration. They have to be back before the load
    // for "J" to be shown as "Jay".
    Parse(TRANSLATION_FILE);
    ASSERT_EQ(0, config->LoadBindingsConfig("bindings", CATEGORY_BINDINGS_DEF));
    EXPECT_EQ("Joystick1 POV Up", Control("Forward"));
    EXPECT_EQ("Jay", Control("Jump Jets"));
    EXPECT_EQ("Joystick1 Button 1", Control("Change Weapon"));
    EXPECT_EQ("Mouse Button 1", Control("Weapon Fire"));
    EXPECT_EQ(0x11, config->Slot(SlotOf("Target ReticleY")).invert);
    EXPECT_EQ("SHIFT", std::string(mt7_Text(config->Slot(SlotOf("Nearest Enemy")).link)));
}

// A control read from a file is shown once in the player's numbering; the
// bindings a later file leaves out, or never reaches, keep the name they
// have, so the left button never turns into the right one's.
TEST_F(Bindings, ButtonsKeepTheirNumbersWhateverALaterFileHolds)
{
    Parse(TRANSLATION_FILE);
    ASSERT_EQ(0, Parse(BASIC_SET));
    ASSERT_EQ("Mouse Button 1", Control("Weapon Fire"));
    ASSERT_EQ("Joystick1 Button 1", Control("Change Weapon"));

    const struct {
        const char *what;
        const char *text;
        int result;
    } laterFiles[] = {
        {"a set that leaves them out", "MOVEMENT {\n\tBINDINGS \"Jump\"\tCONTROL \"Y\"\n}\n", 0},
        {"a set cut short by a damaged section",
         "MOVEMENT {\n\tBINDINGS \"Jump\"\tCONTROL \"Mouse Button 1\"\n}\nTARGETING_HUD\n\tBINDINGS \"Weapon Fire\"\n",
         8},
        {"the translation file again", TRANSLATION_FILE, 11},
    };
    // The configuration is kept between rounds, so each file meets names already in display form.
    // Renumbering those again would turn "Mouse Button 1" into "Mouse Button 2".
    for (const auto &later : laterFiles) {
        EXPECT_EQ(later.result, Parse(later.text)) << later.what;
        EXPECT_EQ("Mouse Button 1", Control("Weapon Fire")) << later.what;
        EXPECT_EQ("Joystick1 Button 1", Control("Change Weapon")) << later.what;
    }
    // What the damaged set did read is shown as the player counts it: the
    // right button, which only the right button clashes with.
    EXPECT_EQ("Mouse Button 2", Control("Jump"));
    Edit("Jump Jets", "Mouse Button 2");
    EXPECT_EQ(SlotOf("Jump"), config->Slot(SlotOf("Jump Jets")).conflict);
    // Moving off the shared button clears the mark on both bindings, not just on the edited one.
    Edit("Jump Jets", "Mouse Button 3");
    EXPECT_EQ(-1, config->Slot(SlotOf("Jump Jets")).conflict);
    EXPECT_EQ(-1, config->Slot(SlotOf("Jump")).conflict);
}

TEST_F(Bindings, DamagedFilesTakeTheirFailurePaths)
{
    ASSERT_EQ(0, Parse(BASIC_SET));
    EXPECT_EQ(8, Parse("MOVEMENT\n\tBINDINGS \"Forward\"\tCONTROL \"X\"\n"));   // no "{"
    // An unknown command makes the result 9 but does not stop the reading: "Jump" on the next line
    // still gets its "Y".
    EXPECT_EQ(9, Parse("MOVEMENT {\n\tBINDINGS \"No Such\"\tCONTROL \"X\"\n\tBINDINGS \"Jump\"\tCONTROL \"Y\"\n}\n"));
    EXPECT_EQ("Y", Control("Jump"));
    EXPECT_EQ("W", Control("Forward"));   // a set that leaves a binding out keeps it
    EXPECT_EQ(8, Parse("TRANSLATION \"Forward\" \"Go\"\n"));
    EXPECT_EQ(0, Parse("MOVEMENT {\n\tBINDINGS \"Forward\"\tCONTROL"));   // cut off
    EXPECT_EQ(0, Parse(""));

    EXPECT_EQ(3, config->LoadBindingsConfig("missing", -1));
    EXPECT_EQ(4, config->LoadBindingsConfig(nullptr, -1));
    // A name that climbs out of the folder is refused: saving answers 7, and loading reports 3 as
    // for a missing file.
    EXPECT_EQ(7, config->SaveBindingsConfig("../escape", "DFF"));
    EXPECT_EQ(3, config->LoadBindingsConfig("../escape", -1));
    // A [CUSTOM] header whose joystick line cannot be found in the text.
    FILE *f = fopen(pref.File("bindings.def").c_str(), "w");
    fputs("[custom]\njoystick0 = Pad\n\nMOVEMENT {\n}\n", f);
    fclose(f);
    EXPECT_EQ(3, config->LoadBindingsConfig("bindings", CATEGORY_BINDINGS_DEF));
    // Opening for writing and closing at once leaves an empty file, which loading also answers
    // with 3.
    f = fopen(pref.File("bindings.def").c_str(), "w");
    fclose(f);
    EXPECT_EQ(3, config->LoadBindingsConfig("bindings", CATEGORY_BINDINGS_DEF));
    int saved = config->m_ui ? 1 : 0;
    // The same load gave 3 a moment ago, so the 1 shows that m_ui is checked before the file's
    // content counts.
    config->m_ui = nullptr;
    EXPECT_EQ(1, config->LoadBindingsConfig("bindings", CATEGORY_BINDINGS_DEF));
    EXPECT_EQ(1, config->SaveBindingsConfig("bindings", "DEF"));
    EXPECT_EQ(1, saved);
}

TEST_F(Bindings, KeyNamesAreTheHostsOwn)
{
    // What the capture action stores is the host's key name; the file keeps
    // it unchanged, so the simulation finds the same key.
    ASSERT_EQ(0, Parse(BASIC_SET));
    const char *pageUp = sdl_GetDirectXKeyName(280);
    // Stops the test here if the host has no such name, before the pointer is passed on to Edit.
    ASSERT_STREQ("Page Up", pageUp);
    Edit("Jump Jets", pageUp);
    const std::string text = Stored_Form([&](FILE *f) { config->Write(f, true); });
    EXPECT_NE(std::string::npos, text.find("\tBINDINGS \"Jump Jets\"\tCONTROL \"Page Up\"\n"));
    Parse(text);
    EXPECT_EQ("Page Up", Control("Jump Jets"));
}

TEST_F(Bindings, TranslationWithoutKeyBlockAddsNoPairs)
{
    EXPECT_EQ(0, Parse("TRANSLATION {\n\t\"Forward\" \"Ahead\"\n}\n"));
    EXPECT_EQ("Ahead", std::string(mt7_Text(config->Slot(3).displayName)));
    EXPECT_EQ(0u, config->m_keyTranslations->GetCount());
}

} // namespace

namespace {

// The shipped defaults: every key is one the host names (the simulation
// finds keys by the same names), nothing clashes, and the options load.
TEST_F(Bindings, ShippedDefaultsUseSharedKeyNamesAndLoad)
{
    const std::string data = MT7_BUILD_DATA_DIR;
    std::string text = Read_File(data + "/bindings.def");
    ASSERT_FALSE(text.empty());
    std::string translation = Read_File(data + "/bindings.tra");
    ASSERT_FALSE(translation.empty());
    // The result is not checked because a translation with key pairs answers 11, not 0.
    Parse(translation);
    ASSERT_EQ(0, Parse(text));

    int bound = 0;
    for (long k = 0; k < mt7_BindingsConfig::SLOT_COUNT; ++k) {
        const BindingsConfigNode &slot = config->Slot(k);
        const std::string control = mt7_Text(slot.control);
        // Unbound slots have no control to look up, and the SYSTEM section defines modifiers such
        // as SHIFT, so neither is counted.
        if (control.empty() || slot.category == CATEGORY_SYSTEM)
            continue;
        ++bound;
        EXPECT_EQ(-1, slot.conflict) << control;
        // Mouse controls are not keys, so the host's key names are not searched for them.
        if (control.compare(0, 6, "Mouse ") == 0)
            continue;
        bool known = false;
        // Codes without a name give null and are passed over; the search ends at the first match.
        for (int key = 0; key < 512 && !known; ++key) {
            const char *name = sdl_GetDirectXKeyName(key);
            known = name && control == name;
        }
        EXPECT_TRUE(known) << mt7_Text(slot.command) << ": " << control;
    }
    // Without a minimum, a set that bound nothing would pass the loop above unnoticed.
    EXPECT_GT(bound, 60);
    // No two bindings share a control and modifier.
    BindingsConfigNode fire = config->Slot(SlotOf("Weapon Fire"));
    EXPECT_EQ(0, config->AddConflict(fire, fire));
    EXPECT_EQ("Shift", std::string(mt7_Text(config->Slot(SlotOf("Crouch")).link)));

    mt7_Options options;
    SimData sim{};
    // Defaults go in before the file is read, so options.cfg is applied over a filled structure.
    mt7_Options::SetDefaults(&sim);
    std::string cfg = Read_File(data + "/options.cfg");
    ASSERT_EQ(0, options.Read(&cfg[0], static_cast<unsigned long>(cfg.size()), &sim));
    EXPECT_EQ(800, sim.screenWidth);
    EXPECT_EQ(1, sim.videoCardSelected);
}

// The shipped defaults file (what "defaults" on the binding screen restores)
// reads as the active set and binds the same controls.
TEST_F(Bindings, ShippedDefaultsFileReadsAndMatchesTheActiveSet)
{
    const std::string data = MT7_BUILD_DATA_DIR;
    Parse(Read_File(data + "/bindings.tra"));
    std::string defaults = Read_File(data + "/defaults.dft");
    ASSERT_FALSE(defaults.empty());
    ASSERT_EQ(0, Parse(defaults));
    // Kept as copies, because the next Parse overwrites the slots they came from.
    const std::string fire = Control("Weapon Fire"), forward = Control("Forward");
    ASSERT_EQ(0, Parse(Read_File(data + "/bindings.def")));
    EXPECT_EQ(fire, Control("Weapon Fire"));
    EXPECT_EQ(forward, Control("Forward"));
    // Two unbound controls would also compare equal, so the match has to be on a real one.
    EXPECT_FALSE(forward.empty());
}

} // namespace

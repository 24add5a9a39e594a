// The front end's layout files and art: the generator writes a block for
// every window and control of the shell's tables, the files read back
// through the game's layout reader and from the packed project, and windows
// built from them draw our pictures and texts.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/core/ccache.h"
#include "common/core/ovu_blitter.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_button.h"
#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_textbox.h"
#include "host/win32_file.h"
#include "ldl/ldl.h"
#include "shell/screens/mt7_tables.h"
#include "tests/ldl/ldl_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tools/shell/lib/layout_check.h"
#include "tools/shell/lib/layout_generator.h"

// The layout-reader fixture's count of program ends (one definition a test
// program).
int LdlFileTest::ends = 0;

namespace {

// The layout generator and check run in the test program, as the tools run
// them: a program started under the sanitizers costs about a second of
// start-up alone. A few cases run the programs themselves (RunGenerator,
// RunCheck), for what their own exit statuses and reports say.

// Writes the layouts of `sheet` into the test's folder: true, or false with
// what went wrong in *report.
bool Generate(const Temp_Dir &dir, const std::string &sheet, std::string *report)
{
    std::vector<std::string> lines;
    const bool written = Generate_Layouts(sheet, dir.path(), &lines);
    report->clear();
    for (const std::string &line : lines)
        *report += line + "\n";
    return written;
}

// Runs the generator program on a sheet into the test's folder: its exit
// status, with what it reported in report.txt.
int RunGenerator(const Temp_Dir &dir, const std::string &sheet)
{
    std::string command = std::string("'") + MT7_BIN_DIR + "/mt7ldlgen' '" + sheet + "' '" + dir.path() + "' 2>" +
                          dir.file("report.txt");
    return std::system(command.c_str());
}

using ShellLayouts = LdlFileTest;

TEST_F(ShellLayouts, EveryWindowAndControlOfTheTablesHasABlockThatReadsBack)
{
    std::string report;
    ASSERT_TRUE(Generate(dir, MT7_SHELL_SHEET, &report)) << report;
    ASSERT_EQ(Read("mt7shell.ldl"), "");
    EXPECT_EQ(ends, 0);

    auto expectPlaced = [&](const char *name, bool onScreen) {
        ldl_datablock *b = Find(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_GT(b->GetInt("widthpix"), 0) << name;
        EXPECT_GT(b->GetInt("heightpix"), 0) << name;
        if (onScreen) {
            EXPECT_GE(b->GetInt("xpix"), 0) << name;
            EXPECT_GE(b->GetInt("ypix"), 0) << name;
            EXPECT_LE(b->GetInt("xpix") + b->GetInt("widthpix"), 640) << name;
            EXPECT_LE(b->GetInt("ypix") + b->GetInt("heightpix"), 480) << name;
        }
    };
    for (int w = 0; w < EWINDOW_COUNT; ++w)
        if (g_Window_LDL[w].string())
            expectPlaced(g_Window_LDL[w].string(), true);
    for (int c = 0; c < ECONTROL_COUNT; ++c)
        if (g_Control_LDL[c].string())
            expectPlaced(g_Control_LDL[c].string(), false);
    for (int m = 0; m < EMISCLDL_COUNT; ++m)
        EXPECT_NE(Find(g_Misc_LDL[m].string()), nullptr) << g_Misc_LDL[m].string();

    // What the shell's widgets require of their blocks.
    for (int a = 0; a < EACTION_COUNT; ++a) {
        if (!g_Action_Slots[a].actionClass)
            continue;
        std::string path = g_Control_LDL[g_Action_Slots[a].control].string();
        if (path.find("btn") != std::string::npos || path.find(".pane.") != std::string::npos) {
            // A multicolour button cannot be built without its text colour.
            EXPECT_NE(Find((path + ".color0").c_str()), nullptr) << path;
        }
    }
    // The menus' text boxes hold as much as one built in code: a briefing or
    // a biography is never cut at the 256 characters of a box without one.
    for (const char *box : {"dbrf_body.body", "character_initchassis_notes.tb", "ln_brf_summary.display",
                            "pilot_bio.display", "gear_notes_general.textbox"}) {
        ldl_datablock *b = Find(box);
        ASSERT_NE(b, nullptr) << box;
        EXPECT_EQ(static_cast<unsigned long>(b->GetInt("maxlength")), static_cast<unsigned long>(ovu_TextBox::kCodeMaxLength)) << box;
    }
    ldl_datablock *strings = Find("mt7_strings");
    ASSERT_NE(strings, nullptr);
    EXPECT_GE(strings->GetInt("numstrings"), 71);
    EXPECT_STREQ(strings->GetString("string34"), "Preparing instant action");
    ldl_datablock *assets = Find("mt7_asset_strings");
    ASSERT_NE(assets, nullptr);
    EXPECT_STREQ(assets->GetString("string0"), "bg_main.bmp");
    EXPECT_STREQ(assets->GetString("string5"), "menuloop.wav");
    ldl_datablock *load = Find("loadscrn");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->GetInt("widthpix"), 640);
    EXPECT_GT(load->GetInt("barwidth"), 0);
    EXPECT_STREQ(Find("splash_all_singles.btn")->GetString("text"), "Single Player");
    EXPECT_STREQ(Find("splash_single_player.enter")->GetString("text"), "Campaign");
    // The game editor's weapon row i stands for the game's flag i, which is
    // the weapon sub-class i of the weapon inventory: the rows say so.
    ldl_datablock *weapons = Find("host.weapons");
    ASSERT_NE(weapons, nullptr);
    const char *const classes[] = {"Hand-to-hand", "Projectile", "Energy", "Indirect", "Rockets", "Guided missiles"};
    ASSERT_EQ(weapons->GetInt("numstrings"), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(weapons->GetString(("string" + std::to_string(i)).c_str()), classes[i]) << i;
}

TEST_F(ShellLayouts, ABadSheetIsRefusedWithItsLine)
{
    struct Case {
        const char *sheet;
        const char *report;
    } cases[] = {
        {"style button\n    fontsize twelve\n", ":2: a value is"},
        {"window exit 1 2 3\n", ":1: a placement is"},
        {"    xpix 4\n", ":1: an attribute line outside a header"},
        {"style window\ncontrol exit.exit 0 0 10 10 nosuchstyle\n", "no style \"nosuchstyle\""},
        {"frame exit\n", ":1: unknown header"},
    };
    for (const Case &c : cases) {
        std::string sheet = dir.write("bad.sheet", c.sheet), report;
        EXPECT_FALSE(Generate(dir, sheet, &report)) << c.sheet;
        EXPECT_NE(report.find(c.report), std::string::npos) << c.sheet << " -> " << report;
    }
    // The program fails with the line on its standard error.
    const std::string sheet = dir.write("bad.sheet", cases[0].sheet);
    EXPECT_NE(RunGenerator(dir, sheet), 0);
    EXPECT_NE(Read_File(dir.file("report.txt")).find(cases[0].report), std::string::npos)
        << Read_File(dir.file("report.txt"));
}

// The layout check over the layouts in the test's folder: its status (0
// clean, 1 faults), with its report in *report.
int Check(const Temp_Dir &dir, std::string *report)
{
    return Check_Layouts(dir.file("mt7shell.ldl"), MT7_BUILD_DATA_DIR, MT7_CATALOGUE_DIR, report);
}

// Runs the layout check program over the layouts in the test's folder: its
// exit status, with its report in check.txt.
int RunCheck(const Temp_Dir &dir)
{
    std::string command = std::string("'") + MT7_BIN_DIR + "/mt7laycheck' '" + dir.file("mt7shell.ldl") + "' '" +
                          MT7_BUILD_DATA_DIR + "' '" + MT7_CATALOGUE_DIR + "' >" + dir.file("check.txt") + " 2>&1";
    return std::system(command.c_str());
}

TEST_F(ShellLayouts, OurLayoutsPassTheLayoutCheck)
{
    std::string report;
    ASSERT_TRUE(Generate(dir, MT7_SHELL_SHEET, &report)) << report;
    EXPECT_EQ(Check(dir, &report), 0) << report;
}

// Our sheet with blocks placed badly after it (a later placement of a name
// replaces the earlier): the check fails naming the screen, the control and
// the text or what it overlaps.
TEST_F(ShellLayouts, TheLayoutCheckCatchesWhatDoesNotReadCleanly)
{
    const std::string sheet = Read_File(MT7_SHELL_SHEET);
    ASSERT_FALSE(sheet.empty());
    struct Case {
        const char *what, *added, *report;
    };
    // Each case in one of three sheets, which each hold several: cases that
    // place the same block, or whose reports name the same control, go in
    // different sheets, so each report comes from its own case.
    const struct {
        int sheet;
        Case c;
    } cases[] = {
        {0,
         {"a clipped label", "control character_stats.bg.kills 12 70 30 24 label \"Kills\"\n",
          "pilots: character_stats.bg.kills: \"Kills\" is "}},
        {1,
         {"a label too low for its font", "control character_stats.bg.kills 12 70 180 6 label \"Kills\"\n",
          "\"Kills\" is taller than its 6 px box"}},
        {0,
         {"a catalogue name clipped",
          "control gear_hardpoints.name1 0 26 76 18 smallbutton \"\"\n    shows \"hardpoints\"\n",
          "gear_weapons: gear_hardpoints.name1: \"Grenade Pouch\" is "}},
        {0,
         {"a string with its value clipped",
          "control sqdl_thrtpgr_max.body 0 0 164 22 label \"\"\n    shows \"mt7_strings:48+99999999\"\n",
          "briefing: sqdl_thrtpgr_max.body: \"Limit per gear 99999999\" is "}},
        {0,
         {"wrapped text taller than its box",
          "control dlg_delete_pilot.pane.msg 20 16 70 20 label \"Delete this pilot?\"\n    wordwrap TRUE\n",
          "dlg_delete_pilot.pane.msg: \"Delete this pilot?\" wraps to "}},
        {1,
         {"a word wider than its wrapping box",
          "control dlg_delete_pilot.pane.msg 20 16 20 80 label \"Delete this pilot?\"\n    wordwrap TRUE\n",
          "has a word wider than its 20 px box"}},
        {0,
         {"overlapping windows of a screen", "window dbrf_stats 300 150 230 160 window\n",
          "debriefing: dbrf_body: overlaps dbrf_stats"}},
        {2,
         {"overlapping controls", "control character_stats.bg.kills_val 150 70 92 24 value \"0\"\n",
          "character_stats.bg.kills: overlaps character_stats.bg.kills_val"}},
        {0,
         {"a drop-down arrow over its panel's rim",
          "control escape_graphics_window.bkgnd.run_profiler_dropdown 230 300 230 24 dropdown\n",
          "run_profiler_dropdown: reaches over the edge of escape_graphics_window.bkgnd (4 px rim)"}},
        {0,
         {"a missing picture", "control low_blank_6_1.static 0 0 100 36 picture\n    image0 \"nosuch.bmp\"\n",
          "low_blank_6_1.static: picture \"nosuch.bmp\" is not in the data"}},
        {0,
         {"a screen listing no window", "screen bogus\n    nosuchwindow\n",
          "bogus: nosuchwindow: the screen lists a window that has no layout block"}},
        {0,
         {"an unknown list", "control gear_title_chassis.name 0 0 200 30 title \"\"\n    shows \"nosuchlist\"\n",
          "shows \"nosuchlist\", which names no list or string"}},
        // A list's names are drawn by its items: in the item's font (here
        // larger than the list's own), and within the narrower of the item
        // and the list's inside.
        {0,
         {"a list's names clipped in its items' font", "block gear_wpn_lb_item listitem\n    fontsize 12\n",
          "gear: gear_wpn_projectile_lb.lb: \"Medium Rocket Pack\" is "}},
        {1,
         {"a list's names clipped by its items' width",
          "block gear_wpn_lb_item listitem\n    widthpix 60\n    fontsize 10\n",
          "gear: gear_wpn_projectile_lb.lb: \"Medium Rocket Pack\" is "}},
        // The lobby's dialogs and notices, made by name as they pop up.
        {0,
         {"a lobby notice clipped",
          "block takenoverdialogboxwindow.descriptionstatictext label\n    xpix 12\n    ypix 40\n    widthpix 276\n"
          "    heightpix 44\n    wordwrap FALSE\n    text \"Your account has logged in elsewhere: this connection is "
          "closed.\"\n",
          "lobby: takenoverdialogboxwindow.descriptionstatictext: \"Your account has logged in elsewhere: this "
          "connection is closed.\" is "}},
        {1,
         {"a lobby notice wrapped taller than its box",
          "block serversilentdialogboxwindow.descriptionstatictext notice\n    xpix 12\n    ypix 40\n    widthpix 276\n"
          "    heightpix 16\n    text \"The server does not answer: it is stopped or out of reach.\"\n",
          "lobby: serversilentdialogboxwindow.descriptionstatictext: \"The server does not answer: it is stopped or "
          "out of reach.\" wraps to "}},
        {1,
         {"a label of a lobby window clipped",
          "block launchcreatewindow.threatstatictext label\n    xpix 440\n    ypix 328\n    widthpix 116\n"
          "    heightpix 22\n    wordwrap FALSE\n    text \"Team threat left\"\n",
          "lobby: launchcreatewindow.threatstatictext: \"Team threat left\" is "}},
        // A column heading that fits its column but reaches the next
        // heading's start reads as one word with it.
        {0,
         {"a list's column heading running into the next",
          "block playerstatswindow.playerstatsflaglistbox.header.switch2 columnhead\n    xpix 160\n    ypix 0\n"
          "    widthpix 76\n    heightpix 18\n    text \"As carrier\"\n",
          "lobby: playerstatswindow.playerstatsflaglistbox.header.switch2: \"As carrier\" is "}},
        {2,
         {"a lobby dialog's button text clipped",
          "block invalidweaponsmsgdialogboxwindow.button0 button\n    xpix 26\n    ypix 106\n    widthpix 130\n"
          "    heightpix 32\n    text \"Launch anyway\"\n",
          "lobby: invalidweaponsmsgdialogboxwindow.button0: \"Launch anyway\" is "}},
        {1,
         {"a slider's thumb higher than its track", "control ia_fire_teams.ranger 2 16 140 10 ranger\n",
          "ia_fire_teams.ranger: its thumb is 12 by 12 px on a 140 by 10 px track"}},
        {2,
         {"a list's item block missing",
          "control gear_wpn_projectile_lb.lb 0 0 150 300 listbox\n    shows \"weapons\"\n    items \"nosuchitem\"\n",
          "gear_wpn_projectile_lb.lb: its items' block nosuchitem does not exist"}},
    };
    for (int each = 0; each < 3; ++each) {
        std::string added;
        for (const auto &one : cases)
            if (one.sheet == each)
                added += std::string("\n") + one.c.added;
        const std::string bad = dir.write("bad.sheet", sheet + added);
        std::string report;
        ASSERT_TRUE(Generate(dir, bad, &report)) << "sheet " << each << ": " << report;
        EXPECT_EQ(Check(dir, &report), 1) << "sheet " << each;
        for (const auto &one : cases) {
            if (one.sheet == each) {
                EXPECT_NE(report.find(one.c.report), std::string::npos) << one.c.what << " -> " << report;
            }
        }
    }
    // Faults of places the rest of a layout does not touch, in one sheet:
    // each is reported by itself. The programs make and check this one: the
    // check exits 1 with the faults on its output.
    const Case apart[] = {
        // A plate stretched to its box widens its bevel with it: a text
        // that fits the box runs onto the bevel, a control at the edge of
        // its parent lies over the parent's.
        {"a text over its button's stretched bevel",
         "control splash_single_historical.enter 0 0 230 42 menubutton \"Historical Simulation\"\n    fontsize 16\n",
         "single: splash_single_historical.enter: \"Historical Simulation\" is "},
        {"a control over its parent's stretched bevel", "control pilot_0.sw.threat 496 2 103 26 value \"0\"\n",
         "pilot_0.sw.threat: reaches over the edge of pilot_0.sw ("},
        // The bottom row's places: a slot that a button covers only in part.
        {"a button over part of a slot", "window low_blank_5_3 260 436 120 36 barwindow\n",
         "briefing: low_squad: shares its place with low_blank_5_3 only in part"},
        // A list's rows start at its corner: a rim on its picture lies under
        // the highlighted row, and a row narrower than the list highlights
        // only part of the way across.
        {"a list on a rimmed picture",
         "control missions_past.lb 0 0 400 160 listbox\n    image0 \"field.bmp\"\n    imagerim 2\n",
         "past: missions_past.lb: its highlighted rows lie over its picture's 13 px rim"},
        {"a list's rows narrower than the list", "block msn_lb_item listitem\n    widthpix 240\n",
         "missions_training.lb: its rows (msn_lb_item) are 240 px wide in a 400 px list"},
        {"a movie smaller than its panel",
         "window ln_brf_video 20 40 300 184 moviewindow\ncontrol ln_brf_video.display 0 0 300 184 picture \"\"\n"
         "    plays \"ridge.mpg\"\n",
         "ln_brf_video.display: movie \"ridge.mpg\" is 288 by 176 px in a 300 by 184 px box"},
    };
    std::string added;
    for (const Case &c : apart)
        added += std::string("\n") + c.added;
    const std::string several = dir.write("several.sheet", sheet + added);
    ASSERT_EQ(RunGenerator(dir, several), 0) << Read_File(dir.file("report.txt"));
    EXPECT_EQ(RunCheck(dir), 1 << 8);
    const std::string report = Read_File(dir.file("check.txt"));
    for (const Case &c : apart)
        EXPECT_NE(report.find(c.report), std::string::npos) << c.what << " -> " << report;
    // Overlapping on purpose: a block that names its sibling in "stacks".
    const std::string stacked = dir.write(
        "stacked.sheet", sheet + "\ncontrol character_stats.bg.kills_val 150 70 92 24 value \"0\"\n    stacks \"kills\"\n");
    std::string checked;
    ASSERT_TRUE(Generate(dir, stacked, &checked)) << checked;
    EXPECT_EQ(Check(dir, &checked), 0) << checked;
}

TEST(ShellDataTree, ThePackedProjectHoldsTheLayoutsSoundsAndCredits)
{
    std::string prj = std::string(MT7_BUILD_DATA_DIR) + "/mt7shell.prj";
    std::string ini = std::string(MT7_BUILD_DATA_DIR) + "/cache.ini";
    CCache cache;
    cache.First(const_cast<char *>(prj.c_str()), const_cast<char *>(ini.c_str()));
    struct Item {
        const char *name, *type, *begins;
    } items[] = {
        {"mt7shell", "ldl", "#####"}, {"mt7menus", "ldl", "#####"}, {"mt7strs", "ldl", "#####"},
        {"accept", "wav", "RIFF"},    {"menuloop", "wav", "RIFF"},  {"brfloop", "wav", "RIFF"},
        {"CREDIT", "TXT", "<C:"},
    };
    for (const Item &i : items) {
        int size = 0;
        void *bits = cache.Use(const_cast<char *>(i.name), const_cast<char *>(i.type), &size);
        ASSERT_NE(bits, nullptr) << i.name << "." << i.type;
        EXPECT_GT(size, 16);
        EXPECT_EQ(std::memcmp(bits, i.begins, std::strlen(i.begins)), 0) << i.name;
        cache.Nuke(const_cast<char *>(i.name), const_cast<char *>(i.type));
    }
    cache.Last();
    for (const char *file : {"rim565.zfs", "rim555.zfs", "alp.zfs", "fonts/dejavusans.ttf", "fonts/dejavusans-bold.ttf"})
        EXPECT_EQ(access((std::string(MT7_BUILD_DATA_DIR) + "/" + file).c_str(), R_OK), 0) << file;
}

// Windows of the main menu, the escape menu and a dialog built with the UI
// library's own widgets from the generated layouts, in the data tree with
// its archives and fonts, drawn into their surfaces.
class ShellLayoutDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string report;
        ASSERT_TRUE(Generate(dir, MT7_SHELL_SHEET, &report)) << report;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home = cwd;
        // The game runs in its data directory: the archives and fonts are there.
        ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
        mt7_SetWindowsDirectory(MT7_BUILD_DATA_DIR);
        OVU_ERRCODE err = -99;
        std::string root = dir.file("mt7shell.ldl");
        ui = new ovu_UI(&err, nullptr, nullptr, 640, 480, 16, const_cast<char *>(root.c_str()));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        blitter.reset(new ovu_Blitter(&err));
        ui->RegisterObject(blitter.get());
        memMap.reset(new ovu_MemMap());
        ui->RegisterObject(memMap.get());
    }
    void TearDown() override
    {
        for (auto &wc : built) {
            wc.first->RemoveControl(wc.second->Id());
            delete wc.second;
        }
        for (ovu_Control *c : inner)
            delete c;
        for (ovu_Window *w : windows) {
            ui->RemoveChild(w->Id());
            delete w;
        }
        delete ui;
        mt7_SetWindowsDirectory(nullptr);
        if (!home.empty()) {
            EXPECT_EQ(chdir(home.c_str()), 0);
        }
    }

    static char *Name(const char *s) { return const_cast<char *>(s); }

    ovu_Window *MakeWindow(const char *name)
    {
        OVU_ERRCODE err = -99;
        auto *w = new ovu_Window(&err, ++ids, Name(name), 16, OVU_WINDOW_TYPE_NORMAL);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS) << name;
        ui->AddChild(w);
        windows.push_back(w);
        return w;
    }
    template <class T>
    T *Add(ovu_Window *w, T *control, OVU_ERRCODE err)
    {
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS) << control->Id();
        w->AddControl(control);
        built.push_back({w, control});
        return control;
    }

    // Pixels of the control's rectangle (window coordinates) that are not the
    // colour key, and how many distinct values they take.
    static void Look(ovu_Surface *s, long x, long y, long w, long h, int *drawn, int *shades)
    {
        unsigned long key = 0;
        s->PackColor(255, 0, 255, &key);
        tagRECT r = {int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)};
        ovu_SurfacePixels pixels(s, r);
        ASSERT_EQ(pixels.Error(), OVU_ERRCODE_SUCCESS);
        std::vector<bool> seen(65536);
        *drawn = 0;
        *shades = 0;
        for (long j = 0; j < h; ++j) {
            const uint16_t *row = reinterpret_cast<const uint16_t *>(pixels.Row(j));
            for (long i = 0; i < w; ++i) {
                uint16_t p = row[i];
                if (p != key)
                    ++*drawn;
                if (!seen[p]) {
                    seen[p] = true;
                    ++*shades;
                }
            }
        }
        pixels.Release();
    }

    Temp_Dir dir;
    std::string home;
    ovu_UI *ui = nullptr;
    std::unique_ptr<ovu_Blitter> blitter;
    std::unique_ptr<ovu_MemMap> memMap;
    std::vector<std::pair<ovu_Window *, ovu_Control *>> built;
    std::vector<ovu_Control *> inner;
    std::vector<ovu_Window *> windows;
    unsigned long ids = 100;
};

TEST_F(ShellLayoutDrawing, MenuButtonsAndADialogShowOurPicturesAndTexts)
{
    OVU_ERRCODE err = -99;
    // The main menu's buttons, each a window of one button.
    const int menu[] = {EC_SPLASH_SINGLE_PLAYER_ENTER, EC_SPLASH_INSTANT_ACTION_ENTER, EC_SPLASH_OPTIONS_ESCAPE,
                        EC_EXIT_EXIT};
    for (int c : menu) {
        ovu_Window *w = MakeWindow(g_Window_LDL[mt7_ControlWindow(c)].string());
        auto *made = new ovu_Button(&err, ++ids, Name(g_Control_LDL[c].string()), nullptr, nullptr);
        ovu_Button *b = Add(w, made, err);
        w->Show();
        w->Draw(nullptr, 0, 0);
        int drawn, shades;
        Look(w->TheSurface(), b->X(), b->Y(), b->Width(), b->Height(), &drawn, &shades);
        EXPECT_EQ(drawn, b->Width() * b->Height()) << g_Control_LDL[c].string();
        // The bevelled picture and its gradient, and the text over it.
        EXPECT_GT(shades, 12) << g_Control_LDL[c].string();
    }
    // A dialog: its pane, message and button.
    ovu_Window *dialog = MakeWindow("dlg_minsquad");
    auto *made = new ovu_Static(1, &err, ++ids, Name("dlg_minsquad.pane"));
    ovu_Static *pane = Add(dialog, made, err);
    auto *msg = new ovu_Static(1, &err, ++ids, Name("dlg_minsquad.pane.msg"));
    auto *ok = new ovu_Button(&err, ++ids, Name("dlg_minsquad.pane.ok"), nullptr, nullptr);
    pane->AddChild(msg);
    pane->AddChild(ok);
    inner = {msg, ok};
    dialog->Show();
    dialog->Draw(nullptr, 0, 0);
    int drawn, shades;
    Look(dialog->TheSurface(), 0, 0, pane->Width(), pane->Height(), &drawn, &shades);
    EXPECT_EQ(drawn, pane->Width() * pane->Height());
    Look(dialog->TheSurface(), msg->X(), msg->Y(), msg->Width(), msg->Height(), &drawn, &shades);
    EXPECT_GT(shades, 6) << "the message's text over the panel";
    pane->RemoveChild(msg->Id());
    pane->RemoveChild(ok->Id());
}

// A drop-down's open list longer than its window: the launch window's
// chassis list, with six entries where five rows fit, shows the scroll bar
// of the screens' lists inside its window, right of its rows. A click on
// the bar's down arrow brings the sixth entry into view, and a click on
// that row chooses it.
TEST_F(ShellLayoutDrawing, ADropDownsLongListShowsItsScrollBarAndReachesItsLastEntry)
{
    OVU_ERRCODE err = -99;
    ovu_Window *w = MakeWindow("launchcreatewindow");
    auto *made = new ovu_DropDown(&err, ++ids, Name("launchcreatewindow.chassisdropdown"), nullptr, nullptr, 1);
    ovu_DropDown *drop = Add(w, made, err);
    // The entries outlive the drop-down (the fixture deletes them last).
    std::vector<ovu_Item *> entries;
    for (const char *name : {"Warden", "Picket", "Veteran", "Lancer", "Mule", "Osprey"}) {
        entries.push_back(new ovu_Item(1, &err, ++ids, Name("launchcreatewindow.chassisdropdown.item"), nullptr,
                                       nullptr));
        inner.push_back(entries.back());
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        entries.back()->SetText(name, static_cast<unsigned long>(-1));
        drop->AddItem(entries.back());
    }
    w->Show();
    uint32_t time = 1000;
    const auto click = [&](long x, long y) {
        for (bool held : {true, false}) {
            ovu_MouseEvent e{};
            e.x = int32_t(x);
            e.y = int32_t(y);
            e.lbutton = held;
            e.time = time += held ? 600 : 50;
            ui->HandleMouseEvents(1, &e);
        }
    };
    click(w->X() + drop->X() + 10, w->Y() + drop->Y() + 10);  // its face
    ASSERT_TRUE(drop->IsListShown());
    ovu_Window *open = drop->GetListBoxWindow();
    ovu_ListBox *list = drop->GetListBox();
    ovu_Ranger *bar = list->GetVerticalRanger();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsHidden());
    EXPECT_EQ(bar->GetMaximumY(), 1);
    EXPECT_EQ(bar->X(), list->Width());
    EXPECT_EQ(bar->X() + bar->Width(), open->Width());
    EXPECT_TRUE(entries[5]->IsHidden());

    // The bar's own pictures stand where the rows' ground would be: the
    // arrows and the track take more shades than the one of the ground.
    open->Draw(nullptr, 0, 0);
    int drawn = 0, barShades = 0, groundShades = 0;
    Look(open->TheSurface(), bar->X(), 0, bar->Width(), open->Height(), &drawn, &barShades);
    Look(open->TheSurface(), bar->X() - bar->Width(), 0, bar->Width(), open->Height(), &drawn, &groundShades);
    EXPECT_GT(barShades, groundShades + 4) << "the scroll bar is not drawn";

    ovu_Button *down = bar->GetIncrementYButton();
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(list->Y() + bar->Y() + down->Y() + down->Height(), open->Height());
    click(open->X() + list->X() + bar->X() + down->X() + down->Width() / 2,
          open->Y() + list->Y() + bar->Y() + down->Y() + down->Height() / 2);
    EXPECT_EQ(bar->GetValueY(), 1);
    ASSERT_TRUE(drop->IsListShown());
    EXPECT_FALSE(entries[5]->IsHidden());
    EXPECT_TRUE(entries[0]->IsHidden());
    click(open->X() + list->X() + 20, open->Y() + list->Y() + entries[5]->Y() + entries[5]->Height() / 2);
    EXPECT_FALSE(drop->IsListShown());
    EXPECT_EQ(drop->GetSelectedItem(), 5);
    drop->Hide();
    for (ovu_Item *entry : entries)
        drop->RemoveItem(entry->Id());
}

}  // namespace

namespace {

// Every mission's briefing of our data, as its source file holds it: the
// campaign's, training's and the historical missions'.
std::vector<std::pair<std::string, std::string>> Mission_Briefings()
{
    std::vector<std::pair<std::string, std::string>> briefs;
    for (const char *folder : {"data/missions", "data/historical"}) {
        const std::string path = std::string(MT7_SOURCE_DIR) + "/" + folder;
        DIR *d = opendir(path.c_str());
        EXPECT_NE(d, nullptr) << path;
        if (!d)
            continue;
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".msn") != 0)
                continue;
            std::ifstream in(path + "/" + name);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const size_t brief = text.find("brief {");
            const size_t open = text.find('"', brief);
            const size_t close = text.find('"', open + 1);
            EXPECT_NE(brief, std::string::npos) << name;
            if (brief != std::string::npos && close != std::string::npos)
                briefs.push_back({name, text.substr(open + 1, close - open - 1)});
        }
        closedir(d);
    }
    return briefs;
}

}   // namespace

// The launch screen's briefing box holds every mission's briefing to its
// last word: its lines fit the rows the box shows, or the box's scroll bar
// reaches its last line.
TEST_F(ShellLayoutDrawing, EveryMissionsBriefingFitsOrScrollsToItsLastWord)
{
    OVU_ERRCODE err = -99;
    ovu_Window *w = MakeWindow("ln_brf_summary");
    auto *made = new ovu_TextBox(&err, ++ids, Name("ln_brf_summary.display"), nullptr, nullptr);
    ovu_TextBox *box = Add(w, made, err);
    w->Show();
    auto briefs = Mission_Briefings();
    ASSERT_GE(briefs.size(), 6u);
    // Every briefing at once, a text far longer than the box: the check
    // below sees a text that must scroll.
    std::string all;
    for (const auto &brief : briefs)
        all += brief.second + " ";
    all += "END";
    briefs.push_back({"all of them", all});
    for (const auto &brief : briefs) {
        SCOPED_TRACE(brief.first);
        ASSERT_EQ(box->SetText(brief.second.c_str(), static_cast<unsigned long>(-1)), OVU_ERRCODE_SUCCESS);
        w->Draw(nullptr, 0, 0);
        const long lines = box->GetLineCount();
        ASSERT_GT(lines, 0);
        ASSERT_GT(box->MaxItemHeight(), 0);
        const long rows = box->Height() / box->MaxItemHeight();
        const std::string last = box->GetLine(lines - 1)->GetText();
        const std::string lastWord = brief.second.substr(brief.second.find_last_of(' ') + 1);
        EXPECT_NE(last.find(lastWord), std::string::npos) << "the last line reads \"" << last << "\"";
        if (brief.first == "all of them") {
            EXPECT_GT(lines, rows) << "the check never meets a text that must scroll";
        }
        if (lines <= rows)
            continue;
        ovu_Ranger *bar = box->GetVerticalRanger();
        ASSERT_NE(bar, nullptr) << lines << " lines in " << rows << " rows and no scroll bar";
        EXPECT_GE(bar->GetMaximumY(), lines - rows) << "the scroll bar stops before the last line";
    }
}

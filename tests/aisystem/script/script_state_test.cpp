/*
 * Checks two ways data enters a script project from outside: saved blocks and the project file.
 * The first tests build global and static blocks with the tools' writer and hand them to the
 * loaders, which return the number of bytes used, or a negative value when a block does not fit.
 * The later ones load a project file from a temporary folder, link the scripts it names, and try
 * the project's string table and function lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aisystem/script/script.h"
#include "tests/aisystem/script/script_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/script_state_writer.h"

namespace {

// The loaders compare sizes, so the tests depend on the 8 global and 4 static bytes declared here.
// States 2 and 7 share one label; only their numbers matter.
const char SAVED_SCRIPT[] = "global 8\nstatic 4\nstate 2 S\nstate 7 S\ncode\nS:\n    fret 0\n";

TEST(ScriptState, TheWritersBlocksLoadIntoTheirScripts)
{
    Script_Fixture fx;
    Script_Class *s = fx.Add("SAVED.O", SAVED_SCRIPT);
    fx.Link();
    Script_Saved_Master master;
    master.name = "SAVED.O";
    master.global.present = true;
    master.global.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> global = Script_Write_Global_Block({master});
    EXPECT_EQ(fx.project->LoadGlobalDataSegments(reinterpret_cast<const char *>(global.data()),
                                                  uint32_t(global.size())),
              int(global.size()));
    EXPECT_EQ(s->context->image->data->bytes[7], 8);

    Script_Saved_Segment data;
    data.present = true;
    data.bytes = {9, 0, 0, 0};
    // State 7 saved disabled and pending; state 40, which the script has not, is skipped.
    const std::vector<uint8_t> local = Script_Write_Static_Block({{7, 0x03, 0}, {40, 0x04, 0}}, data);
    EXPECT_EQ(s->LoadStaticDataSegment(reinterpret_cast<const char *>(local.data()), uint32_t(local.size())),
              int(local.size()));
    EXPECT_EQ(s->context->sdata->bytes[0], 9);
    // Of the saved 0x03 only 0x01 arrives; bit 0x02 is not taken over. The state is found through
    // stateIndex, since its place in the array is not its number.
    EXPECT_EQ(s->context->states[s->context->stateIndex[7]].flags, 0x01);
}

TEST(ScriptState, BlocksOfAnotherSizeOrMasterAreRefused)
{
    Script_Fixture fx;
    Script_Class *s = fx.Add("SAVED.O", SAVED_SCRIPT);
    fx.Link();
    Log_Capture log;
    Script_Saved_Master wrongSize{"SAVED.O", {true, {1, 2, 3, 4}}};
    const std::vector<uint8_t> a = Script_Write_Global_Block({wrongSize});
    EXPECT_LT(fx.project->LoadGlobalDataSegments(reinterpret_cast<const char *>(a.data()), uint32_t(a.size())), 0);
    EXPECT_TRUE(log.Has("script SAVED.O: saved global data does not fit"));
    // The size is right this time; only the name belongs to no script of the project.
    Script_Saved_Master stranger{"OTHER.O", {true, {1, 2, 3, 4, 5, 6, 7, 8}}};
    const std::vector<uint8_t> b = Script_Write_Global_Block({stranger});
    EXPECT_LT(fx.project->LoadGlobalDataSegments(reinterpret_cast<const char *>(b.data()), uint32_t(b.size())), 0);
    const std::vector<uint8_t> c = Script_Write_Static_Block({}, {true, {1, 2}});
    EXPECT_LT(s->LoadStaticDataSegment(reinterpret_cast<const char *>(c.data()), uint32_t(c.size())), 0);
    // A block cut short is refused, never read past its end.
    const std::vector<uint8_t> d = Script_Write_Static_Block({{2, 4, 0}}, {true, {1, 2, 3, 4}});
    // The block itself is well formed and fits; only the length passed in is one byte short.
    EXPECT_LT(s->LoadStaticDataSegment(reinterpret_cast<const char *>(d.data()), uint32_t(d.size() - 1)), 0);
}

}  // namespace

namespace {

// The project file names the compiled scripts; each loads once as a master.
TEST(ScriptProject, TheProjectFileLoadsItsScripts)
{
    Temp_Dir dir;
    std::vector<uint8_t> bytes = Script_Fixture::Assemble("global 4\nstate 0 S\ncode\nS:\n    fret 0\n");
    dir.write("out/main.o", std::string(bytes.begin(), bytes.end()));
    dir.write("out/helper.o", std::string(bytes.begin(), bytes.end()));
    // Three sources are listed, but folders and extensions are dropped and case is ignored, so
    // main.scr and MAIN.scr name one script and two are loaded. The object files come from the
    // target folder, not from the sources' paths. The second Settings block's target path is
    // refused, and the earlier out stays in force.
    dir.write("mission.prj", R"(Settings { Debug Source_Path "src" Target_Path "out" }
Include_Files { "stdmt7.h" }
Definess { "X" }
Source_Files { "src/main.scr" helper.scr "other/MAIN.scr" }
Settings { Source_Path "elsewhere" Target_Path "../escape" )");
    // Read from the scripts' folder by its own name, lower-cased: the
    // folders a world puts before it are dropped.
    Script_Folder_Config config(dir.path());
    Base_Project_Class *project = new Base_Project_Class("C:\\elsewhere/../MISSION.PRJ");
    project->SetWorkingDirectory(dir.path().c_str());
    Log_Capture log;
    EXPECT_EQ(project->Load(), 1);
    EXPECT_EQ(project->debug, 0);   // the later Settings block clears it
    EXPECT_STREQ(project->GetTargetPath(), "out");
    EXPECT_TRUE(log.Contains("Target_Path ../escape is not a relative path"));
    ASSERT_EQ(project->sourceFiles.size(), 3u);
    EXPECT_EQ(project->sourceFiles[0], "main");
    ASSERT_EQ(project->scripts.size(), 2u);
    EXPECT_STREQ(project->scripts[0]->scriptName, "MAIN.O");
    EXPECT_STREQ(project->scripts[1]->scriptName, "HELPER.O");
    project->Link_User_Scripts();
    EXPECT_TRUE(project->scripts[0]->IsLinked());
    project->Release();
    // A project file that is not there makes Load return 0; the object still has to be released.
    Base_Project_Class *missing = new Base_Project_Class("none.prj");
    EXPECT_EQ(missing->Load(), 0);
    missing->Release();
}

TEST(ScriptProject, MasterStringsAndRegistries)
{
    Base_Project_Class project;
    const uint16_t first = project.Add_String("alpha");
    EXPECT_EQ(project.Add_String("alpha"), first);
    EXPECT_NE(project.Add_String("Alpha"), first);
    EXPECT_STREQ(project.Lookup_String(first), "alpha");
    // An unknown number gives an empty string, not null, so the result can be compared without a
    // check.
    EXPECT_STREQ(project.Lookup_String(60000), "");
    // Functions are told apart by exact name and variant.
    EXPECT_NE(project.lookup_XFUNC("Kill", 1), nullptr);
    EXPECT_EQ(project.lookup_XFUNC("kill", 1), nullptr);
    EXPECT_EQ(project.lookup_XDEF("anything"), nullptr);
}

}  // namespace

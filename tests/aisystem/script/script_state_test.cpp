#include <gtest/gtest.h>

#include <vector>

#include "aisystem/script/script.h"
#include "tests/aisystem/script/script_fixture.h"
#include "tests/support/log_capture.h"
#include "tools/lib/script_state_writer.h"

namespace {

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
    Script_Saved_Master stranger{"OTHER.O", {true, {1, 2, 3, 4, 5, 6, 7, 8}}};
    const std::vector<uint8_t> b = Script_Write_Global_Block({stranger});
    EXPECT_LT(fx.project->LoadGlobalDataSegments(reinterpret_cast<const char *>(b.data()), uint32_t(b.size())), 0);
    const std::vector<uint8_t> c = Script_Write_Static_Block({}, {true, {1, 2}});
    EXPECT_LT(s->LoadStaticDataSegment(reinterpret_cast<const char *>(c.data()), uint32_t(c.size())), 0);
    // A block cut short is refused, never read past its end.
    const std::vector<uint8_t> d = Script_Write_Static_Block({{2, 4, 0}}, {true, {1, 2, 3, 4}});
    EXPECT_LT(s->LoadStaticDataSegment(reinterpret_cast<const char *>(d.data()), uint32_t(d.size() - 1)), 0);
}

}  // namespace

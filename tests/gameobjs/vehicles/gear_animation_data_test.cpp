// The gears' compiled animation script in the data tree agrees with the
// numbers the code queues and reads (gear_animations.h): its sets, its
// initial state, and transitions that reach the states the code expects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameobjs/vehicles/gear_animations.h"
#include "models/animation_script.h"
#include "util/anim_set.h"

namespace gear_animation_data_test {

namespace {

std::string Data_Path(const char *name) { return std::string(MT7_BUILD_DATA_DIR) + "/objects/" + name; }

std::vector<uint8_t> Read_All(const std::string &path)
{
    std::vector<uint8_t> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return bytes;
}

// The target of the transition from `state` on `control`; -1 without one.
int Target(const ANIMATION_SCRIPT &script, int state, int control)
{
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources)
        if (s.State == state)
            for (const ANIMATION_SCRIPT_TRANSITION &t : s.Transitions)
                if (t.Control == control)
                    return t.Target_State;
    return -1;
}

}  // namespace

TEST(GearAnimationData, TheCompiledScriptMatchesTheSharedNumbers)
{
    const std::vector<uint8_t> bytes = Read_All(Data_Path("gear.ecy"));
    ASSERT_GT(bytes.size(), 8u) << "the build wrote no gear.ecy";
    ANIMATION_SCRIPT script;
    ASSERT_TRUE(Parse_Compiled_Animation_Script(bytes.data() + 8, bytes.size() - 8, script));
    EXPECT_EQ(script.Animation_Count, GEAR_ANIMATION_COUNT);
    EXPECT_EQ(script.Animation_File, "gear.xb");
    EXPECT_EQ(script.Initial_State, GEAR_ANIM_STATE_STAND);
    for (int stance = 0; stance < GEAR_STANCES; ++stance) {
        const int base = stance * GEAR_STANCE_STATES;
        struct {
            int from, control, to;
        } steps[] = {
            {GEAR_ANIM_STATE_STAND, GEAR_CONTROL_WALK, GEAR_ANIM_STATE_WALK},
            {GEAR_ANIM_STATE_STAND, GEAR_CONTROL_RUN, GEAR_ANIM_STATE_RUN},
            {GEAR_ANIM_STATE_STAND, GEAR_CONTROL_CROUCH, GEAR_ANIM_STATE_CROUCH},
            {GEAR_ANIM_STATE_CROUCH, GEAR_CONTROL_CROUCH, GEAR_ANIM_STATE_KNEEL},
            {GEAR_ANIM_STATE_STAND, GEAR_CONTROL_JUMP, GEAR_ANIM_STATE_JUMP},
            {GEAR_ANIM_STATE_STAND, GEAR_CONTROL_JET_JUMP, GEAR_ANIM_STATE_JET_JUMP},
            {GEAR_ANIM_STATE_WALK, GEAR_CONTROL_WALK_TO_SKATE, GEAR_ANIM_STATE_SKATE},
            {GEAR_ANIM_STATE_WALK, GEAR_CONTROL_IDLE, GEAR_ANIM_STATE_STAND},
        };
        for (auto s : steps)
            EXPECT_EQ(Target(script, base + s.from, s.control), base + s.to)
                << "stance " << stance << ", state " << s.from << ", control " << s.control;
    }
    // The stance events move between the stances' standing states.
    EXPECT_EQ(Target(script, 0, GEAR_CONTROL_HOLD_TWO_HANDS), GEAR_STANCE_STATES);
    EXPECT_EQ(Target(script, GEAR_STANCE_STATES, GEAR_CONTROL_HOLD_UNARMED), 3 * GEAR_STANCE_STATES);
}

TEST(GearAnimationData, TheSetsHoldOneSetPerAnimation)
{
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    std::string path = Data_Path("gear.xb");
    const int count = Load_DirectX_Animation_Array(&path[0], sets);
    EXPECT_EQ(count, GEAR_ANIMATION_COUNT);
    for (int i = 0; i < count; ++i)
        Delete_DirectX_Animation(sets[i]);
}

}  // namespace gear_animation_data_test

// The gears' compiled animation script in the data tree agrees with the
// numbers the code queues and reads (gear_animations.h): its sets, its
// initial state, transitions that reach the states the code expects and the
// melee weapons' strikes played as attacks; each walking chassis has the
// sets fitted to the rest pose of its own model and a script playing them;
// every stride in the data is long enough for its pace to follow the ground.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <string>
#include <vector>

#include "gameobjs/vehicles/gear_animations.h"
#include "models/animation_fsm.h"
#include "models/animation_script.h"
#include "gameobjs/weapons/melee.h"
#include "util/anim_set.h"
#include "util/binary_mesh.h"
#include "util/mesh_cache.h"

#include "tests/support/test_folders.h"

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

// The names of the data tree's objects ending in `suffix`.
std::vector<std::string> Data_Files(const std::string &suffix)
{
    std::vector<std::string> names;
    DIR *folder = opendir(Data_Path("").c_str());
    if (!folder)
        return names;
    while (const dirent *entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    closedir(folder);
    return names;
}

// The transition from `state` on `control`; null without one.
const ANIMATION_SCRIPT_TRANSITION *Transition(const ANIMATION_SCRIPT &script, int state, int control)
{
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources)
        if (s.State == state)
            for (const ANIMATION_SCRIPT_TRANSITION &t : s.Transitions)
                if (t.Control == control)
                    return &t;
    return nullptr;
}

// The target of the transition from `state` on `control`; -1 without one.
int Target(const ANIMATION_SCRIPT &script, int state, int control)
{
    const ANIMATION_SCRIPT_TRANSITION *t = Transition(script, state, control);
    return t ? t->Target_State : -1;
}

bool Read_Script(const char *name, ANIMATION_SCRIPT &script)
{
    const std::vector<uint8_t> bytes = Read_All(Data_Path(name));
    return bytes.size() > 8 && Parse_Compiled_Animation_Script(bytes.data() + 8, bytes.size() - 8, script);
}

// The position of the first translation key of `part` in set `number`.
bool First_Translation(HIERARCHY_ANIMATION_SET *const *sets, int number, const char *part, Vector_3D_Class &at)
{
    for (HIERARCHY_ANIMATION_SET *node = sets[number]; node; node = node->next)
        if (node->animation && node->animation->Name && std::string(node->animation->Name) == part &&
            node->animation->Translations_Key_Frames) {
            at = node->animation->Translations_Key_Frames[0].Translation;
            return true;
        }
    return false;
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

// A blade or the fists queue strikes 21 to 23: in every stance each plays
// its attack over the striking arm, the gear keeping its state (a gear whose
// first weapon is a gun holds it one-handed while its blade strikes); death
// has a control of its own.
TEST(GearAnimationData, TheMeleeStrikesPlayAttacksNotDeath)
{
    ANIMATION_SCRIPT script;
    ASSERT_TRUE(Read_Script("gear.ecy", script)) << "the build wrote no gear.ecy";
    struct {
        int control, state, animation;
        const char *part;
    } strikes[] = {
        {MELEE_EVENT_LEFT, GEAR_ANIM_STATE_ATTACK_LEFT, GEAR_ANIMATION_ATTACK_LEFT, "LAD"},
        {MELEE_EVENT_RIGHT, GEAR_ANIM_STATE_ATTACK_RIGHT, GEAR_ANIMATION_ATTACK_RIGHT, "RAD"},
        {MELEE_EVENT_HEAVY, GEAR_ANIM_STATE_ATTACK_HEAVY, GEAR_ANIMATION_ATTACK_HEAVY, "RAD"},
    };
    for (int stance = 0; stance < GEAR_STANCES; ++stance)
        for (int posture : {GEAR_ANIM_STATE_STAND, GEAR_ANIM_STATE_WALK, GEAR_ANIM_STATE_RUN}) {
            const int from = stance * GEAR_STANCE_STATES + posture;
            for (const auto &strike : strikes) {
                const ANIMATION_SCRIPT_TRANSITION *t = Transition(script, from, strike.control);
                ASSERT_NE(t, nullptr) << "state " << from << ", strike " << strike.control;
                EXPECT_EQ(t->Target_State, strike.state);
                EXPECT_EQ(t->Target_Kind, ANIMATION_KIND_OVERLAY);
                EXPECT_EQ(t->Part_Code, strike.part);
                ASSERT_EQ(t->Cycles.size(), 1u);
                EXPECT_EQ(t->Cycles[0].Animation, strike.animation);
            }
        }
    const int walk = 2 * GEAR_STANCE_STATES + GEAR_ANIM_STATE_WALK;
    EXPECT_EQ(Target(script, walk, GEAR_CONTROL_DIE), 2 * GEAR_STANCE_STATES + 32) << "the melee stance's death";
}

// Every walking chassis plays the gears' sets placed on its own model: a
// part's keys start from where the model puts the part, so the torso stays
// at the hips and the arms at the shoulders.
TEST(GearAnimationData, EachWalkingChassisHasTheSetsFittedToItsModel)
{
    for (const char *file : {"warden", "hornet", "goliath", "longstr", "lancer"}) {
        ANIMATION_SCRIPT script;
        ASSERT_TRUE(Read_Script((std::string(file) + ".ecy").c_str(), script)) << file;
        EXPECT_EQ(script.Animation_File, std::string(file) + ".xb");
        EXPECT_EQ(script.Animation_Count, GEAR_ANIMATION_COUNT);
        const std::vector<uint8_t> image = Read_All(Data_Path((std::string(file) + ".m").c_str()));
        HIERARCHY_MESH_GEOMETRY *model = Read_Binary_Mesh_Image(image.data(), image.size());
        ASSERT_NE(model, nullptr) << file;
        HIERARCHY_ANIMATION_SET *shared[ANIMATION_SET_ARRAY_SIZE] = {};
        HIERARCHY_ANIMATION_SET *fitted[ANIMATION_SET_ARRAY_SIZE] = {};
        std::string shared_path = Data_Path("gear.xb"), fitted_path = Data_Path((std::string(file) + ".xb").c_str());
        ASSERT_EQ(Load_DirectX_Animation_Array(&shared_path[0], shared), GEAR_ANIMATION_COUNT);
        ASSERT_EQ(Load_DirectX_Animation_Array(&fitted_path[0], fitted), GEAR_ANIMATION_COUNT) << file;
        for (int set : {0, 1, 2, 5, static_cast<int>(GEAR_ANIMATION_ATTACK_LEFT)})
            for (const char *part : {"LLB", "BDB", "LAD", "RAD"}) {
                Vector_3D_Class offset, at;
                if (!First_Translation(shared, set, part, offset))
                    continue;
                ASSERT_TRUE(First_Translation(fitted, set, part, at)) << file << " set " << set << " " << part;
                std::vector<HIERARCHY_MESH_GEOMETRY *> stack{model};
                HIERARCHY_MESH_GEOMETRY *node = nullptr;
                while (!stack.empty() && !node) {
                    HIERARCHY_MESH_GEOMETRY *n = stack.back();
                    stack.pop_back();
                    if (!n)
                        continue;
                    if (std::string(n->Name) == part)
                        node = n;
                    stack.push_back(n->Sibling);
                    stack.push_back(n->Child);
                }
                ASSERT_NE(node, nullptr) << file << " " << part;
                const double rest[3] = {node->Transform.p[0], node->Transform.p[1], node->Transform.p[2]};
                EXPECT_NEAR(at.x, offset.x + rest[0], 1e-4) << file << " set " << set << " " << part;
                EXPECT_NEAR(at.y, offset.y + rest[1], 1e-4) << file << " set " << set << " " << part;
                EXPECT_NEAR(at.z, offset.z + rest[2], 1e-4) << file << " set " << set << " " << part;
            }
        for (int i = 0; i < GEAR_ANIMATION_COUNT; ++i) {
            Delete_DirectX_Animation(shared[i]);
            Delete_DirectX_Animation(fitted[i]);
        }
        Delete_DirectX_Mesh(model);
    }
}

// Every transition our scripts give is one the machine can play: between
// two states played once it needs a flag (its own rate, or concatenation),
// and without one the control was dropped whenever it came (a fallen gear
// could not get up, nor fall or jump while it turned on the spot).
TEST(GearAnimationData, EveryScriptedTransitionIsOneTheMachinePlays)
{
    const std::vector<std::string> names = Data_Files(".ecy");
    EXPECT_GE(names.size(), 6u) << "the gears' scripts and the other walkers'";
    for (const std::string &name : names) {
        ANIMATION_SCRIPT script;
        ASSERT_TRUE(Read_Script(name.c_str(), script)) << name;
        for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources)
            for (const ANIMATION_SCRIPT_TRANSITION &t : s.Transitions)
                EXPECT_TRUE(Animation_Event_Handler_Class::Playable(s.Kind, t))
                    << name << ": state " << s.State << " to " << t.Target_State << " on control " << t.Control;
    }
}

// Every set that carries its unit along the ground strides at least an
// eighth of a metre a frame, in every kind's sets as fitted to each model:
// the pacing counts a shorter stride as 8 frames a metre whatever it is,
// so a unit on it covered only a share of the ground its speed said.
TEST(GearAnimationData, EveryStrideIsLongEnoughToBePaced)
{
    const std::vector<std::string> names = Data_Files(".xb");
    EXPECT_GE(names.size(), 6u) << "the gears' sets and the other walkers'";
    int strides = 0;
    for (const std::string &name : names) {
        HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
        std::string path = Data_Path(name.c_str());
        const int count = Load_DirectX_Animation_Array(&path[0], sets);
        ASSERT_GT(count, 0) << name;
        for (int i = 0; i < count; ++i) {
            // The first part of a set is the model's root, which its stride moves.
            const ANIMATION_DATA *root = sets[i] ? sets[i]->animation : nullptr;
            if (!root)
                continue;
            const Vector_3D_Class step = root->Meters_Per_Frame;
            const double ground = std::hypot(step.x, step.z);
            if (ground == 0.0)
                continue;
            ++strides;
            EXPECT_GT(ground, 0.125) << name << " set " << i << " (" << (root->Name ? root->Name : "") << ")";
        }
        for (int i = 0; i < count; ++i)
            Delete_DirectX_Animation(sets[i]);
    }
    EXPECT_GT(strides, 0);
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
